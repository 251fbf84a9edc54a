#pragma once

// Files as bytes, for tests of the program's file formats.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The texts as Pascal strings back to back: a length byte, then the UTF-8 bytes.
QByteArray pstrings(const QStringList &strings);
// The Pascal strings of a file's bytes; empty when a string runs past the end.
QList<QByteArray> pstringRecords(const QByteArray &bytes);

// A file's bytes (empty when it cannot be read).
QByteArray readBytes(const QString &path);
// Writes a file, creating its folder; answers whether it did. Bytes that a read of a shared file
// takes for a write still under way (see platform/SharedFile.h: none at all, a last line without
// its end, NUL bytes) are dated a minute back, as a file the user had before: so they read as
// whole at once rather than once they stood still.
bool writeBytes(const QString &path, const QByteArray &bytes);
// Whether a shared read takes the bytes for a write still under way (see writeBytes).
bool looksUnfinished(const QByteArray &bytes);
// Dates the file's last change a minute back; answers whether it could.
bool ageFile(const QString &path);

// For a test program run again as another program that writes a file beside the test:
// whether the test has closed this process's standard input (the sign to stop); the whole file
// as a plain read gets it (false when it cannot be read); one write of all the bytes.
bool toldToStop();
bool readPlainly(const char *path, QByteArray &bytes);
bool writeAll(int fd, const QByteArray &bytes);

} // namespace testsupport
