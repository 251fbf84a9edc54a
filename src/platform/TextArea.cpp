#include "platform/TextArea.h"

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FontServices.h"
#include "platform/Walk.h"
#include "platform/Window.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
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
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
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

// A plain paste longer than this, of more than one paragraph, goes in by parts of whole
// paragraphs, each laid out as it goes in: Qt lays out the text put in at once whole, before
// the window breathes again, and a text of complex scripts (each word shaped, and given its
// fallback family) costs several times the same length in Latin. The first part is about
// kFirstPlainPart characters, each next one as many as go in within kPlainPartMs at the pace
// so far (never fewer than kFewestPlainAtOnce). Half a breath: a part that costs more than
// its pace foretold (a paragraph of rarer characters, a busy machine) still holds the window
// less than a breath. The first part is short: each character's glyph is loaded the first
// time it is laid out, and the first paragraphs of a text of many scripts are mostly glyphs
// new to their fonts.
constexpr qsizetype kPlainAtOnce = 16384;
constexpr qsizetype kFirstPlainPart = 512;
constexpr qsizetype kFewestPlainAtOnce = 1024;
constexpr qint64 kPlainPartMs = kBreathMs / 2;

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

// A pasted format as it goes into the area: drawn in its own font alone, with no reading aid,
// in an installed family or the area's own font; without its text and ground colours where the
// area does not keep them. A single family is held as its name, not as a list of one name:
// Qt's format hash tells names apart but not lists, and would compare the format with every
// one the area holds in another family (the area's text reads either alike).
QTextCharFormat asPasted(QTextCharFormat format, bool colours)
{
    format.setFontStyleStrategy(QFont::NoFontMerging);
    if (!colours) {
        format.clearForeground();
        format.clearBackground();
    }
    if (isMarked(format))
        format.clearProperty(QTextFormat::TextToolTip);
    if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontFamily)) {
        const QString family = installedFamilyOf(format);
        format.clearProperty(QTextFormat::FontFamily);
        if (family.isEmpty())
            format.clearProperty(QTextFormat::FontFamilies);
        else
            format.setProperty(QTextFormat::FontFamilies, family);
    }
    return format;
}

// Loads a font as the layout of its text does, for every script of the text: first for the
// common script, so that Qt keeps that face for every script (see FallbackFamilies).
void load(const QFont &font, const QString &text)
{
    fontServices().primeFont(font);
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

// A run of pasted styled text: its place and format as it goes into the area, where a part
// that ends with it ends (its paragraph's end when it is the paragraph's last run), and its
// font when it is the first run in it.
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
std::vector<PastedRun> runsOf(const QTextDocument &styled, const QFont &base, bool colours)
{
    std::vector<PastedRun> runs;
    QHash<int, QTextCharFormat> formats; // format index -> the format as pasted
    QSet<QString> keys;
    for (QTextBlock block = styled.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment run = it.fragment();
            if (!run.isValid())
                continue;
            auto known = formats.constFind(run.charFormatIndex());
            const bool isNew = known == formats.constEnd();
            if (isNew)
                known = formats.insert(run.charFormatIndex(), asPasted(run.charFormat(), colours));
            PastedRun pasted{run.position(), run.length(), *known, run.position() + run.length(), std::nullopt,
                             QString()};
            if (isNew) {
                QFont font = known->font();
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
                   int to, bool colours)
{
    QTextCursor cursor(&styled);
    cursor.beginEditBlock();
    for (QTextBlock block = styled.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        cursor.setPosition(block.position());
        cursor.setBlockCharFormat(asPasted(block.charFormat(), colours));
        if (!colours && (block.blockFormat().hasProperty(QTextFormat::BackgroundBrush)
                         || block.blockFormat().hasProperty(QTextFormat::ForegroundBrush))) {
            QTextBlockFormat uncoloured = block.blockFormat();
            uncoloured.clearBackground();
            uncoloured.clearForeground();
            cursor.setBlockFormat(uncoloured);
        }
    }
    for (size_t k = first; k < last; ++k) {
        cursor.setPosition(runs[k].start);
        cursor.setPosition(runs[k].start + runs[k].length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(runs[k].format);
    }
    cursor.endEditBlock();
}

// A text longer than this brings the vertical scroll bar of any area it goes into.
constexpr qsizetype kLongText = 10000;

// A long text brings the vertical scroll bar, which narrows the area and has Qt lay the whole
// text out again: for a long paste going in at once the bar comes first, so that the text is
// laid out once (a text that turns out short is laid out again at the whole width, which
// costs little).
class ScrollBarFirst
{
public:
    ScrollBarFirst(QTextEdit *area, qsizetype characters)
        : m_area(area)
    {
        if (characters < kLongText || !area->isVisible() || area->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded
            || area->verticalScrollBar()->isVisible())
            return;
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_shown = true;
    }
    ~ScrollBarFirst()
    {
        if (m_shown && m_area)
            m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    ScrollBarFirst(const ScrollBarFirst &) = delete;
    ScrollBarFirst &operator=(const ScrollBarFirst &) = delete;

private:
    QPointer<QTextEdit> m_area;
    bool m_shown = false;
};

// A paste's progress across the area's foot, wherever the area has grown to.
void placeProgress(QAbstractScrollArea *area, QProgressBar *progress)
{
    if (progress)
        progress->setGeometry(0, std::max(0, area->viewport()->height() - 24), area->viewport()->width(), 24);
}

QPointer<QProgressBar> showProgress(QAbstractScrollArea *area, int total)
{
    QPointer<QProgressBar> progress = new QProgressBar(area->viewport());
    progress->setRange(0, total);
    progress->setFormat(TextArea::kLoadingText);
    placeProgress(area, progress);
    progress->show();
    return progress;
}

// A paste by parts runs in a walk of its own: a close of the area's window stops it, and a
// cancel key pressed before the paste does not. False when no walk could start.
bool beginPasteWalk(QWidget *area, Walk &walk)
{
    if (!walk.started())
        return false;
    walk.use(qobject_cast<Window *>(area->window()), Walk::Closing::Cancels);
    if (auto *app = Application::instance())
        app->userCancelled();
    return true;
}

// A stopped paste leaves the text as it was: the paste's edit taken back.
void takeBackPaste(QTextDocument *document, QTextCursor &insertion, int start)
{
    if (document->isUndoRedoEnabled()) {
        document->undo(&insertion);
    } else {
        insertion.setPosition(start, QTextCursor::KeepAnchor);
        insertion.removeSelectedText();
    }
}

} // namespace

QString installedFamilyOf(const QTextCharFormat &format)
{
    const QVariant families = format.property(QTextFormat::FontFamilies);
    QStringList names;
    if (families.userType() == QMetaType::QStringList)
        names = families.toStringList();
    else if (families.userType() == QMetaType::QString)
        names << families.toString();
    if (format.hasProperty(QTextFormat::FontFamily))
        names << format.stringProperty(QTextFormat::FontFamily);
    for (const QString &name : std::as_const(names)) {
        const QString installed = fontServices().installedFamily(name.trimmed());
        if (!installed.isEmpty())
            return installed;
    }
    return QString();
}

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

qsizetype TextArea::unbrokenRunAt(int start, int end, const QString &inserted, qsizetype reach) const
{
    if (reach < 0)
        reach = std::numeric_limits<int>::max();
    QTextDocument *doc = document();
    const auto textBetween = [doc](int from, int to) {
        if (to <= from)
            return QString();
        QTextCursor range(doc);
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        return range.selectedText();
    };
    const QTextBlock first = doc->findBlock(start);
    const QTextBlock last = doc->findBlock(end);
    const QString before =
        first.isValid() ? textBetween(int(std::max<qsizetype>(first.position(), start - reach)), start) : QString();
    const QString after =
        last.isValid()
            ? textBetween(end, int(std::min<qsizetype>(last.position() + last.length() - 1, end + reach)))
            : QString();
    const QString joined = before + inserted + after;
    // A line always breaks after a paragraph's end, so no run is longer than the longest
    // paragraph: text whose paragraphs all keep the limit needs no look for line breaks, which
    // in complex scripts (a dictionary's word breaks for Thai) costs several times Latin's.
    if (reach <= kRunLimit + 16) {
        qsizetype paragraph = 0;
        qsizetype longestParagraph = 0;
        for (const QChar c : joined) {
            if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
                longestParagraph = std::max(longestParagraph, paragraph);
                paragraph = 0;
            } else {
                ++paragraph;
            }
        }
        if (std::max(longestParagraph, paragraph) <= runLimit())
            return std::max(longestParagraph, paragraph);
    }
    const qsizetype from = before.size();
    const qsizetype to = from + inserted.size();
    // The runs that hold a character of the inserted text; with nothing inserted, the run the
    // text on either side then makes.
    const auto touches = [&](qsizetype runStart, qsizetype runEnd) {
        return inserted.isEmpty() ? runStart < from && runEnd > from : runStart < to && runEnd > from;
    };
    // A run's length leaves out the spaces it ends with: a line ends after them.
    qsizetype longest = 0;
    const auto count = [&](qsizetype runStart, qsizetype runEnd) {
        if (runEnd <= runStart || !touches(runStart, runEnd))
            return;
        while (runEnd > runStart && joined.at(runEnd - 1).isSpace())
            --runEnd;
        longest = std::max(longest, runEnd - runStart);
    };
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, joined);
    qsizetype runStart = 0;
    for (qsizetype runEnd = breaks.toNextBoundary(); runEnd >= 0 && runStart <= to; runEnd = breaks.toNextBoundary()) {
        count(runStart, runEnd);
        runStart = runEnd;
    }
    if (runStart < joined.size())
        count(runStart, joined.size());
    return longest;
}

QString TextArea::runRefusal(const QTextCursor &at, const QString &inserted) const
{
    const int start = at.selectionStart();
    const int end = at.selectionEnd();
    // The text on either side as far as a run over the limit could reach, and a little more
    // for the rules that look at a character's neighbours: only that much is read, however
    // long the paragraphs are.
    if (unbrokenRunAt(start, end, inserted, runLimit() + 16) <= runLimit())
        return QString();
    // Over the limit: the whole run is counted, for the message to name it.
    const qsizetype run = unbrokenRunAt(start, end, inserted, -1);
    // A run already longer (text the program set) may still be shortened or broken up.
    if (run <= unbrokenRunAt(start, end, at.selectedText(), -1))
        return QString();
    const QLocale locale;
    return QStringLiteral("The text is too long here: it would hold %1 characters in a row with no place to break "
                          "a line, and this text lays out at most %2.")
        .arg(locale.toString(run), locale.toString(runLimit()));
}

bool TextArea::keepsRunLimit(const QTextCursor &at, const QString &inserted, bool typed)
{
    const QString message = runRefusal(at, inserted);
    if (message.isEmpty())
        return true;
    if (typed)
        tellRunLater(message);
    else
        msgBox(message, window());
    return false;
}

void TextArea::tellRunLater(const QString &message)
{
    // A key is refused at once and told after it (a key held down is told once): the key may
    // have come inside an edit of the text.
    if (m_runMessagePending)
        return;
    m_runMessagePending = true;
    QTimer::singleShot(0, this, [this, message] {
        m_runMessagePending = false;
        msgBox(message, window());
    });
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
    // selection the paste replaces, plus the paste's. A move within the area was checked whole
    // before its text was taken away, and keeps the length.
    QTextCursor cursor = textCursor();
    if (m_movingWithin) {
        if (isStyled) {
            insertStyled(styled);
            return;
        }
        cursor.insertFragment(QTextDocumentFragment::fromPlainText(text));
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    const qsizetype after = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart()) + text.size();
    if (after > pasteLimit()) {
        const QLocale locale;
        msgBox(QStringLiteral("The text is too long to paste here: this text holds at most %1 characters, and the "
                              "paste would make it %2.")
                   .arg(locale.toString(pasteLimit()), locale.toString(after)),
               window());
        return;
    }
    // The run the paste joins at the cursor counts with it.
    if (!keepsRunLimit(cursor, text, false))
        return;
    if (isStyled) {
        insertStyled(styled);
        return;
    }
    insertPlain(text);
}

void TextArea::insertPlain(const QString &text)
{
    QTextCursor insertion = textCursor();
    // A part's end: the end of the paragraph where `from` + `length` falls (a line end is
    // never parted from the return before it).
    const auto partEnd = [&text](qsizetype from, qsizetype length) {
        if (from + length >= text.size())
            return text.size();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from + length - 1);
        return lineEnd < 0 ? text.size() : lineEnd + 1;
    };
    if (text.size() <= kPlainAtOnce || partEnd(0, kFirstPlainPart) >= text.size()) {
        const ScrollBarFirst bar(this, text.size());
        insertion.insertFragment(QTextDocumentFragment::fromPlainText(text));
        setTextCursor(insertion);
        ensureCursorVisible();
        return;
    }

    Walk walk;
    if (!beginPasteWalk(this, walk))
        return;
    auto *app = Application::instance();
    QPointer<TextArea> self = this;
    const bool wasReadOnly = isReadOnly();
    setReadOnly(true);
    const ScrollBarFirst bar(this, text.size());
    const QPointer<QProgressBar> progress = showProgress(this, int(text.size()));
    const auto place = [&] {
        if (self)
            placeProgress(this, progress);
    };
    const int start = insertion.selectionStart();
    // Every part takes the format the whole text would have taken at the cursor: a part put
    // in at a paragraph's start would otherwise take the format of the text that follows it.
    QTextCharFormat format;
    // The fonts each part's scripts call for are found and loaded before it goes in, a breath at
    // a time: a script's first words would otherwise load its fonts inside the part's layout,
    // and the first paragraphs of a text of many scripts load them all.
    const auto &prepareFallback = fontServices().prepareFallback;
    const QFont drawnIn = insertion.charFormat().font();
    QSet<quint32> scriptsSeen;
    qsizetype prepared = 0;
    bool stopped = false;
    qsizetype from = 0;
    qsizetype partLength = kFirstPlainPart;
    qint64 insertedNs = 0; // the time the parts took to go in
    while (from < text.size() && !stopped) {
        const qsizetype to = partEnd(from, partLength);
        if (prepared < to) {
            const qsizetype found = scriptsSeen.size();
            prepared = prepareFallback(text, prepared, to, drawnIn, document()->defaultFont(), scriptsSeen,
                                       QDeadlineTimer(kPlainPartMs / 2), false);
            if (scriptsSeen.size() > found) {
                stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
                continue;
            }
        }
        QElapsedTimer took;
        took.start();
        // One edit, which undo takes back whole.
        if (from == 0) {
            insertion.beginEditBlock();
            insertion.removeSelectedText();
            format = insertion.charFormat();
        } else {
            insertion.joinPreviousEditBlock();
        }
        insertion.setCharFormat(format);
        insertion.insertFragment(QTextDocumentFragment::fromPlainText(text.mid(from, to - from)));
        insertion.endEditBlock();
        // The next part as long as goes in within kPlainPartMs at this part's pace, or at the
        // paste's so far when that is slower: a part quicker than its text's usual (a run of
        // paragraphs in cheaper scripts) does not make the next one too long.
        insertedNs += took.nsecsElapsed();
        const qint64 perCharacter =
            std::max<qint64>({1, took.nsecsElapsed() / std::max<qsizetype>(1, to - from), insertedNs / to});
        partLength = std::max<qsizetype>(kPlainPartMs * 1000000LL / perCharacter, kFewestPlainAtOnce);
        from = to;
        place();
        if (progress)
            progress->setValue(int(from));
        stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
    }
    delete progress;
    if (!self)
        return;
    setReadOnly(wasReadOnly);
    // Stopped while the first part's fonts were loaded, the text has not changed.
    if (stopped && from > 0)
        takeBackPaste(document(), insertion, start);
    setTextCursor(insertion);
    ensureCursorVisible();
}

void TextArea::insertStyled(QTextDocument &styled)
{
    // A table or frame of the paste brings no ground of its own where the area keeps no colours.
    if (!m_pastedColoursKept) {
        std::vector<QTextFrame *> frames{styled.rootFrame()};
        while (!frames.empty()) {
            QTextFrame *frame = frames.back();
            frames.pop_back();
            for (QTextFrame *child : frame->childFrames())
                frames.push_back(child);
            if (frame != styled.rootFrame() && frame->frameFormat().hasProperty(QTextFormat::BackgroundBrush)) {
                QTextFrameFormat uncoloured = frame->frameFormat();
                uncoloured.clearBackground();
                frame->setFrameFormat(uncoloured);
            }
        }
    }
    // A paste of more runs than go in at once goes in by parts whatever its fonts: its runs are
    // read after the first breath, the text's reading having held the window already.
    size_t fragments = 0;
    for (QTextBlock block = styled.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragments += it.fragment().isValid() ? 1 : 0;
    }
    const bool manyRuns = fragments > kRunsAtOnce;
    std::vector<PastedRun> runs;
    if (!manyRuns)
        runs = runsOf(styled, document()->defaultFont(), m_pastedColoursKept);
    const auto newFonts = std::count_if(runs.begin(), runs.end(), [](const PastedRun &r) { return bool(r.newFont); });
    // The fonts stay loaded until the whole text is in and laid out.
    std::vector<QFont> loaded;
    QTextCursor insertion = textCursor();
    const int start = insertion.selectionStart();
    bool first = true;
    size_t done = 0; // the runs in
    int from = 0;    // where the next part starts in `styled`
    const auto insertPart = [&](size_t last, int to) {
        finishFormats(styled, runs, done, last, from, to, m_pastedColoursKept);
        // Selected inside an edit block: a cursor moved outside one finds its place among the
        // paragraph's lines, and itemizes the whole paragraph for it at every part.
        QTextCursor part(&styled);
        part.beginEditBlock();
        part.setPosition(from);
        part.setPosition(to, QTextCursor::KeepAnchor);
        const QTextDocumentFragment fragment(part);
        part.endEditBlock();
        if (first)
            insertion.beginEditBlock();
        else
            insertion.joinPreviousEditBlock();
        insertion.insertFragment(fragment);
        insertion.endEditBlock();
        first = false;
        done = last;
        from = to;
    };
    const int end = styled.characterCount() - 1;
    if (!manyRuns && newFonts <= kFontsAtOnce) {
        const ScrollBarFirst bar(this, end);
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
    if (!beginPasteWalk(this, walk))
        return;
    auto *app = Application::instance();
    // The area takes nothing else while the paste goes in; the progress shows over its foot.
    QPointer<TextArea> self = this;
    const bool wasReadOnly = isReadOnly();
    setReadOnly(true);
    holdLayout();
    m_pasteGoingIn = true;
    const QPointer<QProgressBar> progress = showProgress(this, end);
    const auto place = [&] {
        if (self)
            placeProgress(this, progress);
    };
    // The text has been read: the window's events run before the first font loads.
    bool stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
    QElapsedTimer sinceBreath;
    sinceBreath.start();
    if (manyRuns && !stopped)
        runs = runsOf(styled, document()->defaultFont(), m_pastedColoursKept);
    // The short lists of fallback families the paste's scripts call for, found and loaded a
    // script at a time between breaths, as a plain paste's are: once the paste is in, its
    // fallback families are set in one pass over it, which would otherwise find them all.
    {
        const auto &prepareFallback = fontServices().prepareFallback;
        const QString plain = styled.toPlainText();
        const QFont base = document()->defaultFont();
        QSet<quint32> scriptsSeen;
        qsizetype at = 0;
        for (size_t k = 0; k < runs.size() && !stopped;) {
            const qsizetype runEnd = std::min<qsizetype>(runs[k].start + runs[k].length, plain.size());
            at = prepareFallback(plain, std::max<qsizetype>(at, runs[k].start), runEnd, runs[k].format.font(), base,
                                 scriptsSeen, QDeadlineTimer(kPlainPartMs), true);
            if (at >= runEnd)
                ++k;
            if (at < runEnd || sinceBreath.elapsed() >= kPlainPartMs) {
                stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
                sinceBreath.restart();
            }
        }
    }
    int partFonts = 0;
    size_t partRuns = kRunsAtOnce;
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
    // The pasted document is taken apart now, at the end of a part's turn: with thousands of
    // runs, that takes as long as a part.
    styled.clear();
    // One more breath before what follows the text is set, so that the window waits for no
    // part with it.
    if (!stopped) {
        if (progress)
            progress->setValue(end);
        stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
    }
    if (!self)
        return;
    // A stopped paste leaves the text as it was (taken out before the text is laid out again).
    if (stopped && !first)
        takeBackPaste(document(), insertion, start);
    m_pasteGoingIn = false;
    emit aboutToLayOutHeldText();
    // The text is laid out at a breath of its own: setting its fallback families and margins
    // goes over every run of it, and Qt's layout of a paragraph goes over it whole again.
    if (!stopped) {
        stopped = !walk.breatheNow() || !self || (app && app->userCancelled());
        if (!self)
            return;
        // What follows the text follows the paste's removal as any edit.
        if (stopped && !first)
            takeBackPaste(document(), insertion, start);
    }
    delete progress;
    releaseLayout();
    // Once laid out: the caret it shows again is placed in the layout just made, where before
    // the layout it would have Qt itemize the text for it alone.
    setReadOnly(wasReadOnly);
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
    // again: shown before, while the layout is still held, it has the text laid out once, at
    // the narrower width (a text that turns out short is laid out again at the whole width,
    // which costs little). Qt shows a bar for its range only in a later turn.
    const ScrollBarFirst bar(this, document()->characterCount());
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

bool TextArea::editOfKey(const QKeyEvent *event, QTextCursor &at, QString &inserted) const
{
    // In the order Qt's text control reads the keys.
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy))
        return false;
    at = textCursor();
    inserted.clear();
    const bool selected = at.hasSelection();
    // Takes the character before the caret: one character, both halves of a surrogate pair.
    const auto previousCharacter = [this, &at] {
        const int position = at.position();
        if (position <= 0)
            return;
        const QTextDocument *doc = document();
        int from = position - 1;
        if (from > 0 && doc->characterAt(from).isLowSurrogate() && doc->characterAt(from - 1).isHighSurrogate())
            --from;
        at.setPosition(from, QTextCursor::KeepAnchor);
    };
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        // At a paragraph's start a list item or an indent goes first, taking no text.
        if (!selected && at.atBlockStart() && (at.currentList() || at.blockFormat().indent() > 0))
            return false;
        if (!selected)
            previousCharacter();
        return at.hasSelection();
    }
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)
        || event->matches(QKeySequence::Paste))
        return false;
    if (event->matches(QKeySequence::Cut))
        return selected;
    if (event->matches(QKeySequence::Delete)) {
        if (!selected)
            at.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    } else if (event->matches(QKeySequence::Backspace)) {
        if (!selected)
            previousCharacter();
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (!selected)
            at.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        if (!selected)
            at.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        const QTextBlock block = at.block();
        if (at.position() == block.position() + block.length() - 2)
            at.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        else
            at.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !event->text().isEmpty()
               && event->text().at(0).isPrint()) {
        inserted = event->text();
        if (overwriteMode() && !selected && !at.atBlockEnd())
            at.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        return true;
    } else {
        return false;
    }
    return at.hasSelection();
}

void TextArea::keyPressEvent(QKeyEvent *event)
{
    if (m_layoutHeld) {
        event->ignore();
        return;
    }
    // A key that would make a run with no place to break a line longer than a paste may bring
    // is refused: a printing key that lengthens a run, an erasing key or a cut that joins two.
    QTextCursor at;
    QString typed;
    if (!isReadOnly() && editOfKey(event, at, typed) && !keepsRunLimit(at, typed, true)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TextArea::inputMethodEvent(QInputMethodEvent *event)
{
    if (!m_layoutHeld && !isReadOnly() && (!event->commitString().isEmpty() || event->replacementLength() > 0)) {
        // What the input method puts in: in place of the selection, or of the characters it
        // names around the caret.
        QTextCursor at = textCursor();
        if (!at.hasSelection() && event->replacementLength() > 0) {
            const int from = std::clamp(at.position() + event->replacementStart(), 0, document()->characterCount() - 1);
            at.setPosition(from);
            at.setPosition(std::min(from + event->replacementLength(), document()->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        }
        if (!keepsRunLimit(at, event->commitString(), true)) {
            event->accept();
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
}

void TextArea::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_layoutHeld)
        return;
    QMenu *menu = createStandardContextMenu(event->pos());
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Cut and Delete take the selection away as the keys do: held to the run limit first.
    QObject *control = nullptr;
    for (QObject *child : children()) {
        if (child->inherits("QWidgetTextControl"))
            control = child;
    }
    const std::pair<const char *, std::function<void()>> removals[] = {
        {"edit-cut", [this] { cut(); }},
        {"edit-delete", [this] { textCursor().removeSelectedText(); }},
    };
    for (const auto &[name, remove] : removals) {
        QAction *action = menu->findChild<QAction *>(QLatin1String(name));
        if (!action || !control)
            continue;
        QObject::disconnect(action, nullptr, control, nullptr);
        connect(action, &QAction::triggered, this, [this, remove = remove] {
            if (isReadOnly() || m_layoutHeld || !textCursor().hasSelection())
                return;
            if (keepsRunLimit(textCursor(), QString(), false))
                remove();
        });
    }
    menu->popup(event->globalPos());
}

void TextArea::mouseMoveEvent(QMouseEvent *event)
{
    // A drag begins inside Qt's handling of the move, and ends there.
    m_mayStartDrag = true;
    m_dragCopiesOnly = false;
    QTextEdit::mouseMoveEvent(event);
    m_mayStartDrag = false;
    if (m_dragCopiesOnly) {
        m_dragCopiesOnly = false;
        setTextInteractionFlags(textInteractionFlags() | Qt::TextEditable);
        if (!m_dragMessage.isEmpty())
            tellRunLater(std::exchange(m_dragMessage, QString()));
    }
}

QMimeData *TextArea::createMimeDataFromSelection() const
{
    // A drag that would move the selection out, joining the text on either side into a run
    // past the limit, copies it instead (and tells so once it is over): Qt would take the text
    // away once it is dropped.
    if (m_mayStartDrag && !isReadOnly() && !m_layoutHeld) {
        const QString message = runRefusal(textCursor(), QString());
        if (!message.isEmpty()) {
            auto *self = const_cast<TextArea *>(this);
            self->m_dragCopiesOnly = true;
            self->m_dragMessage = message;
            self->setTextInteractionFlags(textInteractionFlags() & ~Qt::TextEditable);
        }
    }
    return QTextEdit::createMimeDataFromSelection();
}

void TextArea::dropEvent(QDropEvent *event)
{
    // A move within the area (Qt's drag comes from the viewport): Qt takes the selection away
    // and then puts it in at the drop. The text as it would be after both is checked first, and
    // the length does not change.
    if (event->source() == viewport() && event->dropAction() == Qt::MoveAction && !isReadOnly() && !m_layoutHeld
        && textCursor().hasSelection() && canInsertFromMimeData(event->mimeData())) {
        QTextDocument styled;
        styled.setUndoRedoEnabled(false);
        QString moved;
        if (readPaste(event->mimeData(), styled, moved))
            moved = styled.toPlainText();
        const QTextCursor selection = textCursor();
        const int start = selection.selectionStart();
        const int end = selection.selectionEnd();
        const int drop = cursorForPosition(event->position().toPoint()).position();
        const auto textBetween = [this](int from, int to) {
            QTextCursor range(document());
            range.setPosition(from);
            range.setPosition(to, QTextCursor::KeepAnchor);
            return range.selectedText();
        };
        // The text from the drop to the far end of the selection, as the move leaves it.
        QTextCursor changed(document());
        QString becomes = moved;
        if (drop < start) {
            changed.setPosition(drop);
            changed.setPosition(end, QTextCursor::KeepAnchor);
            becomes = moved + textBetween(drop, start);
        } else if (drop > end) {
            changed.setPosition(start);
            changed.setPosition(drop, QTextCursor::KeepAnchor);
            becomes = textBetween(end, drop) + moved;
        } else {
            changed = selection;
        }
        if (!keepsRunLimit(changed, becomes, false)) {
            event->setDropAction(Qt::IgnoreAction);
            event->accept();
            // The drop's caret goes.
            QDragLeaveEvent leave;
            QTextEdit::dragLeaveEvent(&leave);
            return;
        }
        m_movingWithin = true;
        QTextEdit::dropEvent(event);
        m_movingWithin = false;
        return;
    }
    QTextEdit::dropEvent(event);
}

} // namespace platform
