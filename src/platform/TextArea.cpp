#include "platform/TextArea.h"

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Walk.h"
#include "platform/Window.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Measured with the display window's text (668 pixels wide, centred): at 99 pixels a text of
// 800,000 characters lays out in 0.3 s, while the layout of a million never ends; at 60 pixels
// the same happens past 2 million. One paragraph of 500,000 characters takes 0.55 s, of a
// million 1.4 s. So a text area holds at most half a million characters after a paste.
constexpr qsizetype kPasteLimit = 500000;

// A line's layout tries every break of a "word" wider than the line, so its time grows with the
// square of the word: at 300 pixels one run of 10,000 characters with no break takes 0.24 s, of
// 30,000 2.5 s, and of 500,000 most of a minute. Prose, and text of scripts without spaces,
// has places to break every few characters.
constexpr qsizetype kRunLimit = 10000;

// Each new font costs Qt a fontconfig match over every installed font (about 10 ms with 20,000
// installed): a paste goes in at once with up to this many fonts, else by parts in a walk
// that breathes after a part's kFontsAtOnce new fonts or kBreathMs.
constexpr int kFontsAtOnce = 16;
constexpr int kBreathMs = 50;

// Each run's format is looked up among those a document holds three times (the format given,
// the part's copy, the area's), and formats that name a list of families all look alike to
// Qt's hash, so such a run costs time with the formats already in. A paste goes in at once
// with up to this many runs, else by parts of as many runs as went in within kBreathMs at the
// last part's pace.
constexpr size_t kRunsAtOnce = 2048;
constexpr size_t kFewestRunsAtOnce = 16;

size_t runsPerBreath(size_t runs, qint64 tookNs)
{
    const qint64 perRun = std::max<qint64>(1, tookNs / qint64(std::max<size_t>(1, runs)));
    return std::clamp<size_t>(size_t(kBreathMs * 1000000LL / perRun), kFewestRunsAtOnce, kRunsAtOnce);
}

// What every tool tip this area gives a pasted element starts with: a character no text holds.
constexpr char16_t kMark = 0xFDD0;

// `html` with a tool tip of its own on every element (before the element's own attributes, so
// a title it has still wins). Qt finds a format it already holds by a hash that tells a list
// of family names only by its type, so the import compares every run in a new family with
// every earlier one, which with 4,000 families holds the window half a second; a text property
// of its own puts each format at its own place. Tags are read as Qt reads them: a quoted value
// or a comment is left alone.
QString marked(const QString &html)
{
    QString out;
    out.reserve(html.size() + html.size() / 4);
    const QStringView source(html);
    const qsizetype size = html.size();
    qsizetype copied = 0;
    qsizetype at = 0;
    int elements = 0;
    while (at < size) {
        if (html.at(at) != QLatin1Char('<')) {
            ++at;
            continue;
        }
        if (source.mid(at).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), at + 4);
            at = end < 0 ? size : end + 3;
            continue;
        }
        ++at;
        if (at < size && html.at(at).isLetter()) {
            // The name runs as far as Qt's: to a space, '<', '=', '>' or "/>".
            while (at < size) {
                const QChar c = html.at(at);
                if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('=') || c == QLatin1Char('>')
                    || (c == QLatin1Char('/') && at + 1 < size && html.at(at + 1) == QLatin1Char('>')))
                    break;
                ++at;
            }
            out += source.mid(copied, at - copied);
            out += QStringLiteral(" title=") + QChar(kMark) + QString::number(elements++) + QLatin1Char(' ');
            copied = at;
        }
        // The rest of the tag.
        QChar quote;
        for (; at < size; ++at) {
            const QChar c = html.at(at);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                ++at;
                break;
            }
        }
    }
    out += source.mid(copied);
    return out;
}

bool isMarked(const QTextFormat &format)
{
    return format.property(QTextFormat::TextToolTip).toString().startsWith(QChar(kMark));
}

// A pasted format as it goes into the area: drawn in its own font alone, with no reading aid.
// A single family is held as its name, not as a list of one name: Qt's format hash tells
// names apart but not lists, and would compare the format with every one the area holds in
// another family (the area's text reads either alike).
QTextCharFormat asPasted(QTextCharFormat format)
{
    format.setFontStyleStrategy(QFont::NoFontMerging);
    if (isMarked(format))
        format.clearProperty(QTextFormat::TextToolTip);
    const QVariant families = format.property(QTextFormat::FontFamilies);
    if (families.userType() == QMetaType::QStringList && families.toStringList().size() == 1)
        format.setProperty(QTextFormat::FontFamilies, families.toStringList().constFirst());
    return format;
}

// Loads a font as the layout of its text does, for every script of the text.
void load(const QFont &font, const QString &text)
{
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// A run of pasted styled text: its place and format, where a part that ends with it ends (its
// paragraph's end when it is the paragraph's last run), and its font when it is the first run
// in it.
struct PastedRun {
    int start = 0;
    int length = 0;
    QTextCharFormat format;
    int end = 0;
    std::optional<QFont> newFont;
    QString text;
};

// The runs of `styled` in order, each font in its own font alone, as a document whose default
// font is `base` resolves them.
std::vector<PastedRun> runsOf(const QTextDocument &styled, const QFont &base)
{
    std::vector<PastedRun> runs;
    QSet<int> formats; // format indexes seen
    QSet<QString> keys;
    for (QTextBlock block = styled.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment run = it.fragment();
            if (!run.isValid())
                continue;
            PastedRun pasted{run.position(), run.length(), run.charFormat(), run.position() + run.length(),
                             std::nullopt, QString()};
            if (!formats.contains(run.charFormatIndex())) {
                formats.insert(run.charFormatIndex());
                QFont font = run.charFormat().font();
                font.setStyleStrategy(QFont::NoFontMerging);
                font = font.resolve(base);
                if (!keys.contains(font.key())) {
                    keys.insert(font.key());
                    pasted.newFont = font;
                    pasted.text = run.text().left(64);
                }
            }
            runs.push_back(pasted);
        }
        // The paragraph's end goes with its last run.
        if (!runs.empty() && block.next().isValid())
            runs.back().end = block.position() + block.length();
    }
    return runs;
}

// Gives the runs [first, last) of `styled`, and its paragraphs from `from` to `to` (a table
// cell's format is its first paragraph's), their formats as pasted. In one edit: Qt would
// otherwise read the whole paragraph again after each run's change to place the cursor.
void finishFormats(QTextDocument &styled, const std::vector<PastedRun> &runs, size_t first, size_t last, int from,
                   int to)
{
    QTextCursor cursor(&styled);
    cursor.beginEditBlock();
    for (QTextBlock block = styled.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        cursor.setPosition(block.position());
        cursor.setBlockCharFormat(asPasted(block.charFormat()));
    }
    for (size_t k = first; k < last; ++k) {
        cursor.setPosition(runs[k].start);
        cursor.setPosition(runs[k].start + runs[k].length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(asPasted(runs[k].format));
    }
    cursor.endEditBlock();
}

} // namespace

TextArea::TextArea(QWidget *parent)
    : QTextEdit(parent)
{
}

qsizetype TextArea::pasteLimit()
{
    return kPasteLimit;
}

qsizetype TextArea::runLimit()
{
    return kRunLimit;
}

int TextArea::fontsAtOnce()
{
    return kFontsAtOnce;
}

const QString TextArea::kLoadingText = QStringLiteral("Pasting: %p% (Esc or Ctrl+. stops)");

qsizetype TextArea::longestUnbrokenRun(const QString &text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype from = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        longest = std::max(longest, at - from);
        from = at;
    }
    return std::max(longest, text.size() - from);
}

bool TextArea::readPaste(const QMimeData *source, QTextDocument &styled, QString &plain) const
{
    if (acceptRichText()) {
        const QStringList formats = source->formats();
        if (!formats.isEmpty() && formats.constFirst() == QLatin1String("text/markdown")) {
            styled.setMarkdown(QString::fromUtf8(source->data(QStringLiteral("text/markdown"))));
            return true;
        }
        // Parsed straight into one document, each element marked: Qt matches the formats of
        // runs in distinct families one against another, in every document the text goes through.
        if (source->hasFormat(QStringLiteral("application/x-qrichtext"))) {
            // The styled text of Qt's own text areas.
            styled.setHtml(marked(QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")
                                  + QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext")))));
            return true;
        }
        if (source->hasHtml()) {
            styled.setHtml(marked(source->html()));
            return true;
        }
    }
    if (source->hasText())
        plain = source->text();
    return false;
}

bool TextArea::canInsertFromMimeData(const QMimeData *source) const
{
    return source && QTextEdit::canInsertFromMimeData(source);
}

void TextArea::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly())
        return;
    // Read into a document of its own that is never laid out: Qt would lay a paragraph out
    // again after every change made to one of its runs.
    QTextDocument styled;
    styled.setUndoRedoEnabled(false);
    styled.setPageSize(QSizeF(0, 0));
    QString text;
    const bool isStyled = readPaste(source, styled, text);
    if (isStyled)
        text = styled.toPlainText();
    if (isStyled ? styled.isEmpty() : text.isEmpty())
        return;
    // What the text would hold: its characters (the last paragraph's end aside), less the
    // selection the paste replaces, plus the paste's.
    QTextCursor cursor = textCursor();
    const qsizetype after = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart()) + text.size();
    if (after > pasteLimit()) {
        const QLocale locale;
        msgBox(QStringLiteral("The text is too long to paste here: this text holds at most %1 characters, and the "
                              "paste would make it %2.")
                   .arg(locale.toString(pasteLimit()), locale.toString(after)),
               window());
        return;
    }
    const qsizetype run = longestUnbrokenRun(text);
    if (run > runLimit()) {
        const QLocale locale;
        msgBox(QStringLiteral("The text is too long to paste here: it holds %1 characters in a row with no place to "
                              "break a line, and this text lays out at most %2.")
                   .arg(locale.toString(run), locale.toString(runLimit())),
               window());
        return;
    }
    if (isStyled) {
        insertStyled(styled);
        return;
    }
    cursor.insertFragment(QTextDocumentFragment::fromPlainText(text));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TextArea::insertStyled(QTextDocument &styled)
{
    const std::vector<PastedRun> runs = runsOf(styled, document()->defaultFont());
    const auto newFonts = std::count_if(runs.begin(), runs.end(), [](const PastedRun &r) { return bool(r.newFont); });
    // The fonts stay loaded until the whole text is in and laid out.
    std::vector<QFont> loaded;
    loaded.reserve(size_t(newFonts));
    QTextCursor insertion = textCursor();
    const int start = insertion.selectionStart();
    bool first = true;
    size_t done = 0; // the runs in
    int from = 0;    // where the next part starts in `styled`
    const auto insertPart = [&](size_t last, int to) {
        finishFormats(styled, runs, done, last, from, to);
        QTextCursor part(&styled);
        part.setPosition(from);
        part.setPosition(to, QTextCursor::KeepAnchor);
        if (first)
            insertion.beginEditBlock();
        else
            insertion.joinPreviousEditBlock();
        insertion.insertFragment(QTextDocumentFragment(part));
        insertion.endEditBlock();
        first = false;
        done = last;
        from = to;
    };
    const int end = styled.characterCount() - 1;
    if (newFonts <= kFontsAtOnce && runs.size() <= kRunsAtOnce) {
        for (const PastedRun &pasted : runs) {
            if (pasted.newFont) {
                loaded.push_back(*pasted.newFont);
                load(*pasted.newFont, pasted.text);
            }
        }
        insertPart(runs.size(), end);
        setTextCursor(insertion);
        ensureCursorVisible();
        return;
    }

    Walk walk;
    if (!walk.started())
        return;
    walk.use(qobject_cast<Window *>(window()), Walk::Closing::Cancels);
    auto *app = Application::instance();
    // A cancel key pressed before the paste does not stop it.
    if (app)
        app->userCancelled();
    // The area takes nothing else while the paste goes in; the progress shows over its foot.
    QPointer<TextArea> self = this;
    const bool wasReadOnly = isReadOnly();
    setReadOnly(true);
    holdLayout();
    QPointer<QProgressBar> progress = new QProgressBar(viewport());
    progress->setRange(0, end);
    progress->setFormat(kLoadingText);
    // Across the area's foot, wherever the area has grown to.
    const auto place = [&] {
        if (progress && self)
            progress->setGeometry(0, std::max(0, viewport()->height() - 24), viewport()->width(), 24);
    };
    place();
    progress->show();
    // The text has been read: the window's events run before the first font loads.
    bool stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
    int partFonts = 0;
    size_t partRuns = kRunsAtOnce;
    QElapsedTimer sinceBreath;
    sinceBreath.start();
    for (size_t k = 0; k < runs.size() && !stopped; ++k) {
        const PastedRun &pasted = runs[k];
        if (pasted.newFont) {
            loaded.push_back(*pasted.newFont);
            load(*pasted.newFont, pasted.text);
            ++partFonts;
        }
        if (partFonts < kFontsAtOnce && sinceBreath.elapsed() < kBreathMs && k + 1 - done < partRuns)
            continue;
        QElapsedTimer took;
        took.start();
        const size_t inPart = k + 1 - done;
        insertPart(k + 1, std::min(pasted.end, end));
        partRuns = runsPerBreath(inPart, took.nsecsElapsed());
        place();
        if (progress)
            progress->setValue(from);
        stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
        partFonts = 0;
        sinceBreath.restart();
    }
    if (!stopped && from < end)
        insertPart(runs.size(), end);
    // One more breath before the text is laid out, so that the window waits for no part with it.
    if (!stopped) {
        if (progress)
            progress->setValue(end);
        stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
    }
    delete progress;
    if (!self)
        return;
    setReadOnly(wasReadOnly);
    // A stopped paste leaves the text as it was (taken out before the text is laid out again).
    if (stopped && !first) {
        if (document()->isUndoRedoEnabled()) {
            document()->undo(&insertion);
        } else {
            insertion.setPosition(start, QTextCursor::KeepAnchor);
            insertion.removeSelectedText();
        }
    }
    releaseLayout();
    setTextCursor(insertion);
    ensureCursorVisible();
}

void TextArea::holdLayout()
{
    m_heldView = viewport()->grab();
    m_heldPageSize = document()->pageSize();
    m_resizedWhileHeld = false;
    m_layoutHeld = true;
    // A document with no page size is not laid out.
    document()->setPageSize(QSizeF(0, 0));
}

void TextArea::releaseLayout()
{
    if (!m_layoutHeld)
        return;
    // A long text brings the scroll bar, which narrows the area and has the text laid out
    // again: shown before, it has the text laid out once (a text that turns out short is laid
    // out again at the whole width, which costs little).
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !verticalScrollBar()->isVisible())
        verticalScrollBar()->setRange(0, 1);
    m_layoutHeld = false;
    m_heldView = QPixmap();
    if (m_resizedWhileHeld && lineWrapMode() != FixedPixelWidth) {
        // Qt lays the text out at the area's width when that width changes.
        QResizeEvent resized(viewport()->size(), QSize(-1, -1));
        QTextEdit::resizeEvent(&resized);
    } else {
        document()->setPageSize(m_heldPageSize);
    }
    viewport()->update();
}

void TextArea::paintEvent(QPaintEvent *event)
{
    if (!m_layoutHeld) {
        QTextEdit::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().brush(QPalette::Base));
    painter.drawPixmap(0, 0, m_heldView);
}

void TextArea::resizeEvent(QResizeEvent *event)
{
    if (m_layoutHeld)
        m_resizedWhileHeld = true;
    else
        QTextEdit::resizeEvent(event);
}

bool TextArea::viewportEvent(QEvent *event)
{
    // A click or a drag would find its place in text that is not laid out.
    if (m_layoutHeld) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            break;
        }
    }
    return QTextEdit::viewportEvent(event);
}

void TextArea::keyPressEvent(QKeyEvent *event)
{
    if (m_layoutHeld)
        event->ignore();
    else
        QTextEdit::keyPressEvent(event);
}

} // namespace platform
