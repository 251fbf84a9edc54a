#pragma once

#include <QByteArray>
#include <QString>

// File names are bytes on Linux, and not every name is UTF-8 (a folder copied from another
// machine, an archive's names). Qt reads names as UTF-8 and changes the bytes that are not,
// so such a file could be neither listed nor opened again. These give every name a text and
// the same bytes back.
namespace platform {

// A name's text: UTF-8 as QFile::decodeName reads it; a byte that is no part of valid UTF-8
// is kept as the lone surrogate U+DC80..U+DCFF, which no valid name holds.
QString decodeFileName(const QByteArray &native);
// The bytes of a name or path (the reverse of decodeFileName; UTF-8 otherwise).
QByteArray encodeFileName(const QString &name);

} // namespace platform
