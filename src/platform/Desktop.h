#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QColor;
class QPrinter;
class QWidget;

// Talks to the user and the desktop: message boxes, the folder chooser and the browser.
// Tests put hooks in place of the real dialogs, which would wait for a person.
namespace platform {

// A one-button message box on the parent's window (none given: the active window). While the
// program quits, or when that window is closing, it stands alone: a message never rides on a
// window that is going away. The confirmation below does the same.
void msgBox(const QString &text, QWidget *parent = nullptr);
// The same with details under the text, behind the box's button that shows them (the message
// box's detailed text): what the text names in part, in full. Empty details: msgBox.
void detailedMsgBox(const QString &text, const QString &details, QWidget *parent = nullptr);
// The folder chooser with a prompt and a button caption; empty when the user cancels.
QString selectFolder(const QString &prompt, const QString &buttonCaption, QWidget *parent = nullptr);
// Opens a web address in the default browser. When no browser can open it (none is found, or
// the desktop's opener fails), the user is told which page could not be opened, on `parent`'s
// window (none given: the window in front when it was asked).
void showUrl(const QString &url, QWidget *parent = nullptr);
// Opens a file in the program the desktop opens its kind with; when none can, the user is
// told which file could not be opened.
void showFile(const QString &path, QWidget *parent = nullptr);
// A contextual menu of the items at the mouse ("-" is a separator); answers the chosen item's
// text, empty when none was chosen.
QString contextMenu(const QStringList &items, QWidget *parent = nullptr);
// A warning with an accepting and a cancelling button (Escape and the close box cancel);
// answers whether the accepting button was pressed.
bool confirm(const QString &text, const QString &informative, const QString &acceptCaption,
             const QString &cancelCaption, QWidget *parent = nullptr);

// Files the program keeps that could not be read or saved, named with the reason.
// Tells that the file could not be read and is left as it is.
void tellUnreadable(const QString &path, const QString &reason, QWidget *parent = nullptr);
// Before a save replaces a file that could not be read when it was opened: asks whether to
// replace it; answers false without asking while the program quits (the file stays). For a
// link to something that is not a regular file the question says that the link itself is
// replaced: the caller then saves with LinkRule::ReplaceLink.
bool confirmReplacingUnreadable(const QString &path, const QString &reason, QWidget *parent = nullptr);
// Tells that `what` was not saved: the file and the system's reason.
void tellNotSaved(const QString &what, const QString &path, const QString &reason, QWidget *parent = nullptr);
// Tells that `what` was not saved, and why: `clause` names the file and the reason ("the file
// '/x' could not be written (No space left on device)", as a shared file's edit gives it).
void tellNotSavedBecause(const QString &what, const QString &clause, QWidget *parent = nullptr);
// Before a window saves its edits over a file that could not be read when it opened (`reason`):
// answers true when the file is to be replaced (the caller saves with LinkRule::ReplaceLink).
// The user is asked only when a replacement can work and the program is not quitting. Otherwise
// one message says that `what` was not saved, naming the edits (`edits`: "the site 'Fonts'") and
// why: the folder that cannot hold the file, or the file that could not be read and is left as
// it is.
bool replaceUnreadableOrTell(const QString &what, const QString &edits, const QString &path, const QString &reason,
                             QWidget *parent = nullptr);
// Tells, with no question, that `what` was not saved over a file that could not be read
// (`reason`): the folder that cannot hold the file, or the file, left as it is, and why.
void tellNotSavedOverUnreadable(const QString &what, const QString &edits, const QString &path, const QString &reason,
                                QWidget *parent = nullptr);
// Names items for a message: "the site 'A'", "the sites 'A' and 'B'", "the 8 sites 'A', 'B', 'C',
// 'D' and 4 more"; a long name is cut.
QString namedItems(const QString &singular, const QString &plural, const QStringList &names);
// Every one of the items, one a line, for a message's details: "" when namedItems names them all
// whole.
QString itemsInFull(const QStringList &names);
// Tells that a folder the program keeps its files in could not be made, with the reason.
void tellFolderNotMade(const QString &path, const QString &reason, QWidget *parent = nullptr);

// The colour picker with a prompt, starting at `color`; answers whether the user confirmed,
// with the chosen colour in `color`.
bool selectColor(QColor &color, const QString &prompt, QWidget *parent = nullptr);

namespace hooks {
inline std::function<void(const QString &)> messageBox;
// A message with details (detailedMsgBox): when set, it goes here; otherwise messageBox gets its text.
inline std::function<void(const QString &text, const QString &details)> detailedMessageBox;
inline std::function<QString(const QString &prompt, const QString &caption)> folderChooser;
inline std::function<void(const QString &)> browser;
// Files handed to the desktop (showFile).
inline std::function<void(const QString &path)> fileOpener;
inline std::function<QString(const QStringList &items)> contextMenu;
inline std::function<bool(const QString &text)> confirm;
// The colour picker: answers whether the user confirmed, with the colour in its first argument.
inline std::function<bool(QColor &color, const QString &prompt)> colorPicker;
// The print dialog: answers whether to print; a test sets the printer's output (a PDF file).
inline std::function<bool(QPrinter &printer)> printDialog;
} // namespace hooks

} // namespace platform
