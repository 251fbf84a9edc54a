#include "platform/TextArea.h"

#include "platform/Desktop.h"

#include <QLocale>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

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

qsizetype TextArea::pasteLength(const QMimeData *source) const
{
    if (!source)
        return 0;
    if (source->hasText())
        return source->text().size();
    if (acceptRichText() && source->hasHtml())
        return source->html().size();
    return 0;
}

bool TextArea::canInsertFromMimeData(const QMimeData *source) const
{
    return source && QTextEdit::canInsertFromMimeData(source);
}

void TextArea::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly())
        return;
    const qsizetype length = pasteLength(source);
    if (length == 0)
        return;
    // What the text would hold: its characters (the last paragraph's end aside), less the
    // selection the paste replaces, plus the paste.
    const QTextCursor selection = textCursor();
    const qsizetype after = document()->characterCount() - 1 - (selection.selectionEnd() - selection.selectionStart()) + length;
    if (after > pasteLimit()) {
        const QLocale locale;
        msgBox(QStringLiteral("The text is too long to paste here: this text holds at most %1 characters, and the "
                              "paste would make it %2.")
                   .arg(locale.toString(pasteLimit()), locale.toString(after)),
               window());
        return;
    }
    const QString text = source->hasText() ? source->text()
                                           : QTextDocumentFragment::fromHtml(source->html()).toPlainText();
    const qsizetype run = longestUnbrokenRun(text);
    if (run > runLimit()) {
        const QLocale locale;
        msgBox(QStringLiteral("The text is too long to paste here: it holds %1 characters in a row with no place to "
                              "break a line, and this text lays out at most %2.")
                   .arg(locale.toString(run), locale.toString(runLimit())),
               window());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

} // namespace platform
