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

// The name row's band inside a cell: 18 pixels high across the cell, its top at half the
// sample size less 5.
QRect nameBand(const QRect &cell, int sampleSize);
// The name row's text: the interface font at 12, plain.
QFont nameRowFont();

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
