#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

// How the main list draws its two kinds of rows, apart from any widget: a family's name row on
// a band in the interface font, its sample row in the family's own glyphs (the colours are
// ListColors').
namespace listpainting {

// The name row's text: the interface font at 12, plain.
QFont nameRowFont();
// How a name lies on its band: the band 18 pixels high, or as high as the name's line (the
// interface font's ascent and descent and those of the fallback families its characters take)
// when that is more, and the line centred in it. The name is drawn in a room as high as the
// band, `offset` pixels below its top, placed there as the interface font alone would be
// centred (what draws a name in a list cell does so). `font` is the name row's font, which a
// caller asking for many names gives once.
struct NamePlace {
    int height = 0;
    int offset = 0;
};
NamePlace namePlace(const QString &name, const QFont &font = nameRowFont());
// The name row's band of that height inside a cell, across it: its top at half the sample size
// less 5, moved up as far as the band needs to stay whole in the cell.
QRect nameBand(const QRect &cell, int sampleSize, int bandHeight);

// A sample row as it is drawn.
struct Sample {
    QString family;
    QString text;
    int size = 0; // the sample size, in points drawn as pixels
    bool bold = false;
    bool italic = false;
    bool selected = false;
    QColor color; // the text colour
    QColor background; // behind an unselected row's sample (invalid: not known)
    QColor markColor; // the mark's on an unselected row
};

// Draws the sample in its family's own glyphs only, in the family's own bold or italic face
// where it has one, in the cell; a family that lacks characters of the phrase shows what it
// has instead, marked at the row's right end.
void drawSample(QPainter *g, const QRect &cell, const Sample &sample);

// What a family's plain sample row shows as text, and its mark ("(Arabic sample)"; empty when
// it shows the phrase): the rule drawSample() draws by, for a copy of the row in a document.
struct ShownSample {
    QString text;
    QString mark;
};
ShownSample shownSample(const QString &family, const QString &phrase);

} // namespace listpainting
