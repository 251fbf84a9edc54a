#include "platform/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace platform {

void msgBox(const QString &text, QWidget *parent)
{
    if (hooks::messageBox) {
        hooks::messageBox(text);
        return;
    }
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

QString selectFolder(const QString &prompt, const QString &buttonCaption, QWidget *parent)
{
    if (hooks::folderChooser)
        return hooks::folderChooser(prompt, buttonCaption);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), prompt);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, buttonCaption);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void showUrl(const QString &url)
{
    if (hooks::browser) {
        hooks::browser(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace platform
