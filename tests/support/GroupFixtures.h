#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Answers the deletion question showing now: notes its text in `asked` and presses "OK" or
// "Cancel". With no question showing, it does nothing.
void answerDeleteWarning(bool ok, QStringList *asked);

} // namespace testsupport::groups
