#pragma once

#include <QFont>
#include <QString>

// The fonts the specimens draw with. Sizes are the program's points, drawn as pixels (on paper
// a pixel is a point).
namespace specimens {

// The system font ("System": the application's default family) at `size`.
QFont systemFont(int size);
// The system font's own face alone at `size`, loaded, for the program's own words set beside
// a sample or among characters of any script (a mark after a sample, a key's character): it
// takes on the script of the sample before it without Qt looking through other fonts.
QFont systemFaceAlone(int size);
// A family's own font at `size`, loaded: text of any script is laid out in the family's own
// face alone, and characters the family lacks show as its empty box, never in another font.
// Drawn from the family's own file, whatever bytes its name holds. Keep the font (or a
// HeldFonts holding it) as long as text laid out with it shows.
QFont familyFont(const QString &family, int size);
// Whether the file of the family's plain face is there to draw from: false for a family whose
// file was removed after it was listed, or that the font kit no longer knows. Such a family is
// named with kFileNotFound and not drawn (Qt would draw it in another font).
bool familyFileFound(const QString &family);
// The mark after such a family's name: " (file not found)".
QString markedNotFound(const QString &family);
inline constexpr const char *kFileNotFound = "file not found";

} // namespace specimens
