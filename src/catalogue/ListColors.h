#pragma once

#include <QColor>

class QPalette;

// The colours of the lists the program paints itself (the main list's bands and rows, the side
// lists, the group editor's members), every one of them from the desktop's palette: the
// program's own light look where the palette is light and its text reads on it (light blue
// name bands, grey-blue side rows), a tone of the palette's own where it is dark or where its
// text would not read on that look. Every text colour here contrasts with its ground as WCAG
// asks of normal text.
namespace listcolors {

// Behind a sample row: the palette's Base.
QColor sampleGround(const QPalette &palette);

// A name row's band, and the name on it.
QColor nameBand(const QPalette &palette);
QColor nameText(const QPalette &palette);

// A row of the side lists (groups, font libraries, favourite folders) and of the group editor,
// and its text.
QColor sideRow(const QPalette &palette);
QColor sideText(const QPalette &palette);

// A side row lit while a drag is over it, and its text.
QColor dropRow(const QPalette &palette);
QColor dropText(const QPalette &palette);

// Lesser text, the program's greys where the palette is light and the palette's
// PlaceholderText where it is dark, made darker or lighter until it reads on its ground: a
// sample row's mark on `ground`, a group member's name on its side row.
QColor markText(const QPalette &palette, const QColor &ground);
QColor memberNameText(const QPalette &palette);

} // namespace listcolors
