#pragma once

#include <QFont>
#include <QString>

// The fonts the specimens draw with. Sizes are the program's points, drawn as pixels (on paper
// a pixel is a point).
namespace specimens {

// The system font ("System": the application's default family) at `size`.
QFont systemFont(int size);
// A family's own font at `size`: characters the family lacks show as its empty box, never
// in another font.
QFont familyFont(const QString &family, int size);

} // namespace specimens
