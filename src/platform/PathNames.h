#pragma once

#include <QByteArray>
#include <QString>

// Paths are bytes on Linux, and a file's name need not be UTF-8 (a Latin-1 name copied from
// an old disk). Text made from a path here keeps every byte that is not part of valid UTF-8 as
// a lone surrogate (U+DC80 plus the byte), so that it names the same file when it is made
// bytes again; a UTF-8 path reads exactly as QFile::decodeName reads it. Qt's own file
// classes cannot open such a path: code that opens or examines a file by a path that came
// from the file system goes through encodePath().
namespace platform {

QString decodePath(const QByteArray &bytes);
QByteArray encodePath(const QString &path);
// Whether the path holds bytes that are not UTF-8.
bool hasRawBytes(const QString &path);
// The path as a person reads it: each byte that is not UTF-8 shown as U+FFFD.
QString readablePath(const QString &path);

} // namespace platform
