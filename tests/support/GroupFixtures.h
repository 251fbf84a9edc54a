#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>

namespace platform {
class Listbox;
}

// Group files in the sandbox's Groups folder, as tests lay them out.
namespace testsupport::groups {

// The sandbox's Groups folder and a file in it.
QString groupsDir();
QString groupPath(const QString &name);

// Writes a file whole (its folders made first); false when it could not.
bool writeFile(const QString &path, const QByteArray &bytes);
// A file's bytes, empty when it cannot be read.
QByteArray readFile(const QString &path);
// A file of that size with nothing written in it (sparse where the file system allows).
bool makeLargeFile(const QString &path, qint64 size);

// One Pascal string: a length byte, then the bytes.
QByteArray pascal(const QByteArray &bytes);
// An AppleDouble sidecar holding only Finder info with the given type and creator ("typrtyff").
QByteArray appleDoubleFinderInfo(const QByteArray &typeAndCreator);
// Writes a group file of the earlier product: the bytes, and its Mac type in a sidecar.
bool writeEarlierGroup(const QString &name, const QByteArray &bytes);

// A group file written whole from bytes; a group file's bytes, "<missing>" when it cannot be
// read (so that an empty group and no group differ).
bool writeGroup(const QString &name, const QByteArray &bytes);
QByteArray readGroup(const QString &name);

// Drops on a list as a drag inside the program would, at a point of its viewport: the font drag
// text (copied), or with a null text the list's own selected rows (moved: a reorder).
void dropOnList(platform::Listbox *list, const QString &text, const QPoint &at = QPoint(20, 20));

// Types the name into the group name dialog showing now (newGroupWindow, renameGroupWindow,
// newGroupWindow1) and presses "OK".
template <class Dialog>
void answerNameDialog(const QString &name)
{
    Dialog *dialog = Dialog::existing();
    QVERIFY(dialog);
    dialog->EditField1()->setText(name);
    QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
}

// Answers the deletion question showing now: notes its text in `asked` and presses "OK" or
// "Cancel". With no question showing, it does nothing.
void answerDeleteWarning(bool ok, QStringList *asked);

} // namespace testsupport::groups
