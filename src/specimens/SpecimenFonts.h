#pragma once

#include <QFont>
#include <QString>

// The fonts the specimens draw with. Sizes are the program's points, drawn as pixels (on paper
// a pixel is a point).
namespace specimens {

// The system font ("System": the application's default family) at `size`.
QFont systemFont(int size);
// A family's own font at `size`: characters the family lacks show as its empty box, never
// in another font. Drawn from the family's own file, whatever bytes its name holds.
QFont familyFont(const QString &family, int size);
// Whether the file of the family's plain face is there to draw from: false for a family whose
// file was removed after it was listed, or that the font kit no longer knows. Such a family is
// named with kFileNotFound and not drawn (Qt would draw it in another font).
bool familyFileFound(const QString &family);
// Keeps the font loaded for the rest of the session (until the installed fonts change). Qt's
// font cache drops the fonts nothing uses one at a time, each after a walk over every font it
// holds: the thousands of family fonts of a long printable list, dropped together once the
// list goes (closed, or its build stopped), held the window for seconds at the next font Qt
// loaded. A font kept here is always in use, and a later list finds it loaded.
void keepLoaded(const QFont &font);
// The mark after such a family's name: " (file not found)".
QString markedNotFound(const QString &family);
inline constexpr const char *kFileNotFound = "file not found";

} // namespace specimens
