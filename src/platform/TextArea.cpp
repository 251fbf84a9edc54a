#include "platform/TextArea.h"

#include "platform/Desktop.h"

#include <QLocale>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {

namespace {

// Measured with the display window's text (668 pixels wide, centred): at 99 pixels a text of
// 800,000 characters lays out in 0.3 s, while the layout of a million never ends; at 60 pixels
// the same happens past 2 million. One paragraph of 500,000 characters takes 0.55 s, of a
// million 1.4 s. So a text area holds at most half a million characters after a paste.
constexpr qsizetype kPasteLimit = 500000;

} // namespace

TextArea::TextArea(QWidget *parent)
    : QTextEdit(parent)
{
}

qsizetype TextArea::pasteLimit()
{
    return kPasteLimit;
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
    QTextEdit::insertFromMimeData(source);
}

} // namespace platform
