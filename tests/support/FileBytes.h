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
// Writes a file, creating its folder; answers whether it did.
bool writeBytes(const QString &path, const QByteArray &bytes);

} // namespace testsupport
