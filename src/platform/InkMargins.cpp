#include "platform/InkMargins.h"

#include "platform/TextArea.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QRawFont>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

// How far the ink of shaped glyphs reaches past their advances.
void addReach(QMarginsF &reach, const QTextLayout &line)
{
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
}

// The most characters shaped on one line at a time: Qt's layout of one very long line costs
// far more than that of its parts.
constexpr qsizetype kShapedAtOnce = 2000;

// How far the ink of the glyphs of the block's characters from `start` reaches past their
// advances (`length` characters, counted from the block's start). The glyphs are those the
// text is shaped into, but a word of one format is shaped once however often it comes: a
// long text repeats its words, and its shaping would cost as much as its layout.
QMarginsF overhangOf(const QTextBlock &block, int start, int length)
{
    QMarginsF reach;
    const QTextDocument *doc = block.document();
    const QString whole = block.text();
    const int end = std::min<int>(start + length, int(whole.size()));
    if (!doc || start >= end)
        return reach;
    // The runs of one format in the text, in order.
    struct Run {
        int from;
        int to;
        int index;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int from = std::max(fragment.position() - block.position(), start);
        const int to = std::min(fragment.position() - block.position() + fragment.length(), end);
        if (from < to)
            runs.push_back({from, to, fragment.charFormatIndex(), fragment.charFormat()});
    }
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    // The distinct words go into pieces of text shaped each on one line.
    QString piece;
    QList<QTextLayout::FormatRange> formats;
    int lastFormat = -1; // the format of the piece's last word
    const auto shape = [&] {
        if (piece.isEmpty())
            return;
        QTextLayout line(piece, doc->defaultFont());
        line.setFormats(formats);
        line.setTextOption(option);
        line.beginLayout();
        line.createLine();
        line.endLayout();
        addReach(reach, line);
        piece.clear();
        formats.clear();
        lastFormat = -1;
    };
    const QStringView text(whole);
    QSet<std::pair<int, QStringView>> shaped; // a word's format and characters
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, whole);
    breaks.setPosition(start);
    size_t run = 0;
    int at = start;
    while (at < end && run < runs.size()) {
        // The next word, or the part of it in one format.
        qsizetype next = breaks.toNextBoundary();
        if (next < 0 || next > end)
            next = end;
        while (at < next && run < runs.size()) {
            while (run < runs.size() && runs[run].to <= at)
                ++run;
            if (run == runs.size())
                break;
            const int to = std::min<int>(int(next), runs[run].to);
            const QStringView word = text.mid(at, to - at);
            if (!shaped.contains({runs[run].index, word})) {
                shaped.insert({runs[run].index, word});
                if (lastFormat == runs[run].index)
                    formats.last().length += int(word.size());
                else
                    formats.append({int(piece.size()), int(word.size()), runs[run].format});
                lastFormat = runs[run].index;
                piece += word;
            }
            at = to;
        }
        at = int(next);
        if (piece.size() >= kShapedAtOnce)
            shape();
    }
    shape();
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
    measureChange(from, removed, added);
    // Margins set once the change is done have the whole text laid out again: when they are to
    // change, the changed text is not laid out before them. Qt lays it out once, when they are
    // set (the page size is let go then).
    // (A scroll bar that came or went with the text held would lay it out at another width.)
    QTextDocument *doc = m_area->document();
    if (m_pageHeld || doc->pageSize().isNull() || doc->isRedoAvailable()
        || m_area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
        || m_area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return;
    if (auto *text = qobject_cast<TextArea *>(m_area); text && text->isLayoutHeld())
        return;
    const QMarginsF wanted = margins();
    const QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    if (frame.leftMargin() == wanted.left() && frame.rightMargin() == wanted.right())
        return;
    m_heldPageSize = doc->pageSize();
    m_pageHeld = true;
    doc->setPageSize(QSizeF(0, 0));
}

void InkMargins::measureChange(int from, int removed, int added)
{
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

QMarginsF InkMargins::margins() const
{
    const QMarginsF reach = overhang();
    return QMarginsF(m_base + std::ceil(reach.left()), 0, m_base + std::ceil(reach.right()), 0);
}

void InkMargins::apply()
{
    // The text held from its layout while the margins change is laid out once they are set.
    QTextDocument *doc = m_area->document();
    const auto release = [this, doc] {
        if (!m_pageHeld)
            return;
        m_pageHeld = false;
        doc->setPageSize(m_heldPageSize);
    };
    // A text that undo brought back keeps the margins undo brought back with it: a change here
    // would be a new edit, and would end the redo.
    if (m_applying || doc->isRedoAvailable()) {
        if (!m_applying)
            release();
        return;
    }
    // A paste going in by parts is laid out once it is in: so are the margins it calls for.
    if (auto *text = qobject_cast<TextArea *>(m_area); text && text->isLayoutHeld()) {
        release();
        return;
    }
    const QMarginsF wanted = margins();
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    if (frame.leftMargin() != wanted.left() || frame.rightMargin() != wanted.right()) {
        frame.setLeftMargin(wanted.left());
        frame.setRightMargin(wanted.right());
        m_applying = true;
        QTextCursor edit(doc);
        edit.joinPreviousEditBlock();
        doc->rootFrame()->setFrameFormat(frame);
        edit.endEditBlock();
        m_applying = false;
    }
    release();
}

QMarginsF InkMargins::lineInk(const QString &text, const QFont &font)
{
    QMarginsF reach;
    if (text.isEmpty())
        return reach;
    QTextLayout line(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    line.setTextOption(option);
    line.beginLayout();
    line.createLine();
    line.endLayout();
    for (const QGlyphRun &run : line.glyphRuns(0, int(text.size()))) {
        const QRawFont raw = run.rawFont();
        QList<quint32> glyphs = run.glyphIndexes();
        std::sort(glyphs.begin(), glyphs.end());
        glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
        for (const quint32 glyph : glyphs) {
            // Glyph ink is measured from the baseline, downwards positive.
            const QRectF ink = raw.boundingRect(glyph);
            if (ink.isEmpty())
                continue;
            reach.setTop(std::max(reach.top(), -ink.top() - raw.ascent()));
            reach.setBottom(std::max(reach.bottom(), ink.bottom() - raw.descent()));
        }
    }
    return reach;
}

} // namespace platform
