#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// The keyboard pictures of the character maps, drawn by the program from the US layout's
// characters of each modifier layer.
namespace keyboard {

enum class Layer { Shift, Option, OptionShift };

// The characters of the four character rows typed with the layer's modifiers, one text per
// row, one character per key from the left (number row, top, home and bottom letter rows).
QStringList rows(Layer layer);
// The characters of the same keys typed alone (the keys' own legends).
QStringList plainRows();

// The picture of the layer: 650 x 221 pixels, every key showing its character of the layer and
// the layer's modifier keys lit.
QPixmap picture(Layer layer);

} // namespace keyboard
