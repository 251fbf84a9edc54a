#pragma once

#include <QString>

class QTextEdit;

namespace testsupport {

// Styled text on the clipboard, as another program (a browser, a word processor) puts it there.
void offerStyled(const QString &html);
// The styled text offered, then pasted into the area as Edit > Paste does.
void pasteStyled(QTextEdit *area, const QString &html);

} // namespace testsupport
