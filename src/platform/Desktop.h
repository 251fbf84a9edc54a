#pragma once

#include <QString>
#include <functional>

class QWidget;

// Talks to the user and the desktop: message boxes, the folder chooser and the browser.
// Tests put hooks in place of the real dialogs, which would wait for a person.
namespace platform {

// A one-button message box.
void msgBox(const QString &text, QWidget *parent = nullptr);
// The folder chooser with a prompt and a button caption; empty when the user cancels.
QString selectFolder(const QString &prompt, const QString &buttonCaption, QWidget *parent = nullptr);
// Opens a web address in the default browser.
void showUrl(const QString &url);

namespace hooks {
inline std::function<void(const QString &)> messageBox;
inline std::function<QString(const QString &prompt, const QString &caption)> folderChooser;
inline std::function<void(const QString &)> browser;
} // namespace hooks

} // namespace platform
