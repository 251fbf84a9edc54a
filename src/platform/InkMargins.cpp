#include "platform/InkMargins.h"

#include "platform/TextArea.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A block's overhang, measured when the block last changed.
class MeasuredBlock : public QTextBlockUserData
{
public:
    explicit MeasuredBlock(const QMarginsF &overhang)
        : overhang(overhang)
    {
    }
    const QMarginsF overhang;
};

void measureBlock(QTextBlock block)
{
    block.setUserData(new MeasuredBlock(InkMargins::blockOverhang(block)));
}

// How far the ink of the glyphs of the block's characters from `start` reaches past their
// advances (`length` characters, counted from the block's start; shaped on one line).
QMarginsF overhangOf(const QTextBlock &block, int start, int length)
{
    QMarginsF reach;
    const QString text = block.text().mid(start, length);
    if (text.isEmpty() || !block.document())
        return reach;
    QList<QTextLayout::FormatRange> formats;
    const int end = start + int(text.size());
    for (const QTextLayout::FormatRange &range : block.textFormats()) {
        const int from = std::max(range.start, start);
        const int to = std::min(range.start + range.length, end);
        if (from < to)
            formats.append({from - start, to - from, range.format});
    }
    QTextLayout line(text, block.document()->defaultFont());
    line.setFormats(formats);
    QTextOption option = block.document()->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    line.setTextOption(option);
    line.beginLayout();
    line.createLine();
    line.endLayout();
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        QList<quint32> glyphs = run.glyphIndexes();
        std::sort(glyphs.begin(), glyphs.end());
        glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        for (qsizetype i = 0; i < glyphs.size() && i < advances.size(); ++i) {
            const qreal advance = advances.at(i).x();
            // A mark drawn over the glyph before it takes no room of its own.
            if (advance <= 0)
                continue;
            const QRectF ink = font.boundingRect(glyphs.at(i));
            if (ink.isEmpty())
                continue;
            reach.setLeft(std::max(reach.left(), -ink.left()));
            reach.setRight(std::max(reach.right(), ink.right() - advance));
        }
    }
    return reach;
}

QMarginsF measuredOverhang(const QTextBlock &block)
{
    if (const auto *measured = dynamic_cast<const MeasuredBlock *>(block.userData()))
        return measured->overhang;
    measureBlock(block);
    return static_cast<const MeasuredBlock *>(block.userData())->overhang;
}

} // namespace

InkMargins::InkMargins(QTextEdit *area)
    : QObject(area)
    , m_area(area)
    , m_base(area->document()->documentMargin())
{
    QTextDocument *doc = area->document();
    // The blocks are measured as they change, while the change is told; the margins are set
    // once the whole change is done, as a part of it.
    connect(doc, &QTextDocument::contentsChange, this, &InkMargins::measure);
    connect(doc, &QTextDocument::contentsChanged, this, &InkMargins::apply);
    // A paste by parts: once it is in, before its one layout.
    if (auto *text = qobject_cast<TextArea *>(area))
        connect(text, &TextArea::aboutToLayOutHeldText, this, &InkMargins::apply);
    area->installEventFilter(this);
    apply();
}

bool InkMargins::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area || event->type() != QEvent::KeyPress || m_typing || m_area->isReadOnly())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    Typing typing = Typing::Prints;
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        typing = Typing::Erases;
    else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        typing = Typing::BreaksLine;
    else if (key->text().isEmpty() || !key->text().at(0).isPrint())
        return false;
    // The key goes to the area inside an edit of its own, or of the typing before it: the
    // margins its glyphs call for join that edit.
    QTextDocument *doc = m_area->document();
    const bool replacesSelection = m_area->textCursor().hasSelection();
    // At the caret: undo puts the caret back where the edit began.
    QTextCursor edit = m_area->textCursor();
    if (typingGoesOn(typing))
        edit.joinPreviousEditBlock();
    else
        edit.beginEditBlock();
    m_typing = true;
    QCoreApplication::sendEvent(m_area, key);
    m_typing = false;
    edit.endEditBlock();
    m_area->ensureCursorVisible();
    m_typed = {doc->revision(), m_area->textCursor().position(), typing, replacesSelection};
    return true;
}

bool InkMargins::typingGoesOn(Typing typing) const
{
    const QTextCursor caret = m_area->textCursor();
    return m_typed.revision == m_area->document()->revision() && m_typed.position == caret.position()
        && !caret.hasSelection() && typing == m_typed.typing && typing != Typing::BreaksLine
        && !m_typed.replacedSelection;
}

QMarginsF InkMargins::blockOverhang(const QTextBlock &block)
{
    return overhangOf(block, 0, block.length());
}

QMarginsF InkMargins::overhang() const
{
    QMarginsF reach;
    const QTextDocument *doc = m_area->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QMarginsF own = measuredOverhang(block);
        reach.setLeft(std::max(reach.left(), own.left()));
        reach.setRight(std::max(reach.right(), own.right()));
    }
    return reach;
}

void InkMargins::measure(int from, int removed, int added)
{
    if (m_applying)
        return;
    const QTextDocument *doc = m_area->document();
    QTextBlock block = doc->findBlock(from);
    // Characters put into a paragraph, none taken away and no line break among them: the
    // paragraph's glyphs are those it had and the new ones, and only the new are measured. A
    // long paste goes in by parts, and its paragraph measured whole after each part would
    // cost the square of its length.
    if (removed == 0 && added > 0 && block.isValid() && from + added < block.position() + block.length()) {
        if (const auto *measured = dynamic_cast<const MeasuredBlock *>(block.userData())) {
            const QMarginsF own = measured->overhang;
            const QMarginsF more = overhangOf(block, from - block.position(), added);
            block.setUserData(new MeasuredBlock(QMarginsF(std::max(own.left(), more.left()), 0,
                                                          std::max(own.right(), more.right()), 0)));
            return;
        }
    }
    for (; block.isValid() && block.position() <= from + added; block = block.next())
        measureBlock(block);
}

void InkMargins::apply()
{
    // A text that undo brought back keeps the margins undo brought back with it: a change here
    // would be a new edit, and would end the redo.
    if (m_applying || m_area->document()->isRedoAvailable())
        return;
    // A paste going in by parts is laid out once it is in: so are the margins it calls for.
    if (auto *text = qobject_cast<TextArea *>(m_area); text && text->isLayoutHeld())
        return;
    const QMarginsF reach = overhang();
    const qreal left = m_base + std::ceil(reach.left());
    const qreal right = m_base + std::ceil(reach.right());
    QTextDocument *doc = m_area->document();
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    if (frame.leftMargin() == left && frame.rightMargin() == right)
        return;
    frame.setLeftMargin(left);
    frame.setRightMargin(right);
    m_applying = true;
    QTextCursor edit(doc);
    edit.joinPreviousEditBlock();
    doc->rootFrame()->setFrameFormat(frame);
    edit.endEditBlock();
    m_applying = false;
}

} // namespace platform
