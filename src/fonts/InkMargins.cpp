#include "fonts/InkMargins.h"

#include "platform/Text.h"
#include "platform/TextArea.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace fonts {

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

// How far the ink of one font's glyphs reaches past their advances, character by character,
// measured once for each character the font draws.
class FontInk
{
public:
    explicit FontInk(const QFont &font)
        : m_font(QRawFont::fromFont(font))
    {
    }

    // Widens `reach` by the glyph the font draws `ch` with.
    void add(QMarginsF &reach, char32_t ch)
    {
        if (ch < m_ascii.size()) {
            if (!m_asciiKnown[ch]) {
                m_ascii[ch] = measure(ch);
                m_asciiKnown[ch] = true;
            }
            reach.setLeft(std::max(reach.left(), qreal(m_ascii[ch].first)));
            reach.setRight(std::max(reach.right(), qreal(m_ascii[ch].second)));
            return;
        }
        auto it = m_reach.constFind(ch);
        if (it == m_reach.constEnd())
            it = m_reach.insert(ch, measure(ch));
        reach.setLeft(std::max(reach.left(), qreal(it->first)));
        reach.setRight(std::max(reach.right(), qreal(it->second)));
    }

private:
    std::pair<float, float> measure(char32_t ch) const
    {
        if (!m_font.isValid())
            return {0, 0};
        quint32 glyph = 0;
        int glyphs = 1;
        QChar units[2];
        int size = 1;
        if (QChar::requiresSurrogates(ch)) {
            units[0] = QChar(QChar::highSurrogate(ch));
            units[1] = QChar(QChar::lowSurrogate(ch));
            size = 2;
        } else {
            units[0] = QChar(char16_t(ch));
        }
        if (!m_font.glyphIndexesForChars(units, size, &glyph, &glyphs) || glyphs != 1 || glyph == 0)
            return {0, 0};
        QPointF advance;
        if (!m_font.advancesForGlyphIndexes(&glyph, &advance, 1))
            return {0, 0};
        // A mark drawn over the glyph before it takes no room of its own.
        if (advance.x() <= 0)
            return {0, 0};
        const QRectF ink = m_font.boundingRect(glyph);
        if (ink.isEmpty())
            return {0, 0};
        return {float(std::max<qreal>(0, -ink.left())), float(std::max<qreal>(0, ink.right() - advance.x()))};
    }

    QRawFont m_font;
    // The reach of the first 128 characters, and of the others.
    std::array<std::pair<float, float>, 128> m_ascii{};
    std::bitset<128> m_asciiKnown;
    QHash<char32_t, std::pair<float, float>> m_reach;
};

// The fonts' ink, found by the font (its family, size and style): each font once, however many
// of the text's characters it draws.
class InkOfFonts
{
public:
    FontInk &of(const QFont &font)
    {
        auto it = m_fonts.find(font);
        if (it == m_fonts.end()) {
            // A text in many fonts: those of the text measured now are found again at once.
            if (m_fonts.size() >= kMostFonts)
                m_fonts.clear();
            it = m_fonts.insert(font, std::make_shared<FontInk>(font));
        }
        return **it;
    }

private:
    static constexpr qsizetype kMostFonts = 512;
    QHash<QFont, std::shared_ptr<FontInk>> m_fonts;
};

InkOfFonts &inkOfFonts()
{
    static InkOfFonts ink;
    return ink;
}

// How far the ink of the glyphs of the block's characters from `start` reaches past their
// advances (`length` characters, counted from the block's start). Each character is drawn in
// its run's font, or in the fallback family a layout format of the block (the fallback
// highlighting) gives it; the glyph is the one that font has for the character, its ink and
// advance read once for each font. The text is not shaped: that is Qt's layout's work, done
// once.
QMarginsF overhangOf(const QTextBlock &block, int start, int length)
{
    QMarginsF reach;
    const QTextDocument *doc = block.document();
    const QString whole = block.text();
    const int end = std::min<int>(start + length, int(whole.size()));
    if (!doc || start >= end)
        return reach;
    // The layout's formats over the text, in order and apart (as the highlighting gives them).
    QList<QTextLayout::FormatRange> over;
    if (const QTextLayout *layout = block.layout())
        over = layout->formats();
    std::sort(over.begin(), over.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    const QFont base = doc->defaultFont();
    InkOfFonts &fonts = inkOfFonts();
    const auto measureSpan = [&](const QFont &font, int from, int to) {
        FontInk &ink = fonts.of(font);
        for (qsizetype i = from; i < to;) {
            const char32_t ch = platform::text::nextCodePoint(whole, i, to);
            if (ch > U' ')
                ink.add(reach, ch);
        }
    };
    qsizetype next = 0; // the first layout format that may reach the run
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int from = std::max(fragment.position() - block.position(), start);
        const int to = std::min(fragment.position() - block.position() + fragment.length(), end);
        if (from >= to)
            continue;
        const QFont font = fragment.charFormat().font().resolve(base);
        while (next < over.size() && over.at(next).start + over.at(next).length <= from)
            ++next;
        int at = from;
        for (qsizetype k = next; k < over.size() && over.at(k).start < to; ++k) {
            const QTextLayout::FormatRange &range = over.at(k);
            const int rangeFrom = std::max(range.start, at);
            const int rangeTo = std::min(range.start + range.length, to);
            if (rangeFrom >= rangeTo)
                continue;
            if (at < rangeFrom)
                measureSpan(font, at, rangeFrom);
            QFont drawn = font;
            if (range.format.hasProperty(QTextFormat::FontFamilies))
                drawn.setFamilies(range.format.fontFamilies().toStringList());
            if (range.format.hasProperty(QTextFormat::FontStyleStrategy))
                drawn.setStyleStrategy(range.format.fontStyleStrategy());
            measureSpan(drawn, rangeFrom, rangeTo);
            at = rangeTo;
        }
        if (at < to)
            measureSpan(font, at, to);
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
    if (auto *text = qobject_cast<platform::TextArea *>(area))
        connect(text, &platform::TextArea::aboutToLayOutHeldText, this, &InkMargins::apply);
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
    // A paste going in by parts is measured once it is in, in the fallback families its
    // characters are given then: its paragraphs are forgotten until then.
    if (auto *text = qobject_cast<platform::TextArea *>(m_area); text && text->isPasteGoingIn()) {
        for (QTextBlock block = m_area->document()->findBlock(from); block.isValid() && block.position() <= from + added;
             block = block.next())
            block.setUserData(nullptr);
        return;
    }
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
    if (auto *text = qobject_cast<platform::TextArea *>(m_area); text && text->isLayoutHeld())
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
    // A paste going in by parts: the margins it calls for are set once it is in.
    if (auto *text = qobject_cast<platform::TextArea *>(m_area); text && text->isPasteGoingIn()) {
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

} // namespace fonts
