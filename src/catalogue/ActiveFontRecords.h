#pragma once

#include <QString>

namespace DictGlobals {

// Drops the first record of the family from aFonts, searching from index 1; nothing happens
// when no record has that name.
void dropActiveFontRecord(const QString &family);

} // namespace DictGlobals
