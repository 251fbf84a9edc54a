/*
 * Puts HTML-only mime data on the application clipboard, then pastes it into a text edit through
 * the edit's own paste slot.
 */
#include "support/StyledClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextEdit>

namespace testsupport {

void offerStyled(const QString &html)
{
    auto *styled = new QMimeData;
    styled->setHtml(html);
    QApplication::clipboard()->setMimeData(styled);
}

void pasteStyled(QTextEdit *area, const QString &html)
{
    offerStyled(html);
    area->setFocus();
    area->paste();
}

} // namespace testsupport
