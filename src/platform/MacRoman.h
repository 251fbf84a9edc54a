#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The Mac OS Roman character set: bytes 0x00-0x7F are ASCII, 0x80-0xFF its own table.
QString macRomanToUnicode(const QByteArray &bytes);
// Characters that Mac Roman lacks become '?'; `ok` (when given) tells whether none was lost.
QByteArray unicodeToMacRoman(const QString &text, bool *ok = nullptr);

bool isValidUtf8(const QByteArray &bytes);
// UTF-8 when the bytes are valid UTF-8, else Mac Roman (texts of the earlier product).
QString decodeUtf8OrMacRoman(const QByteArray &bytes);

} // namespace platform
