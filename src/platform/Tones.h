#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>

// The colours of what the program paints itself, all taken from the desktop's palette: how two
// colours contrast (as WCAG measures it), and the program's own light look (a layout's fills,
// lines and text colours) kept where the palette is light, its place taken by the palette's own
// colours where the palette is dark.
namespace platform::tones {

// The least contrast of text with what lies behind it (WCAG's 4.5:1 for normal text).
constexpr double kTextContrast = 4.5;

// WCAG's relative luminance: 0 for black, 1 for white.
double luminance(const QColor &color);
// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black and white). A colour that
// is not opaque is taken as drawn over the other.
double contrast(const QColor &color, const QColor &ground);

// `amount` (0 to 1) of `b` mixed into `a`.
QColor mix(const QColor &a, const QColor &b, double amount);

// The text role of a ground role: WindowText on Window, Text on Base and AlternateBase,
// ButtonText on Button, HighlightedText on Highlight, ToolTipText on ToolTipBase.
QPalette::ColorRole textOn(QPalette::ColorRole ground);

// Whether the palette's ground of that role is darker than its text (a dark style).
bool isDark(const QPalette &palette, QPalette::ColorRole ground = QPalette::Window);

// `wanted` where it contrasts with `ground` at least `ratio`; else the least mix of it toward
// `strong` (the text the ground is made for) that does; else black or white, whichever
// contrasts more with the ground.
QColor readable(const QColor &wanted, const QColor &ground, const QColor &strong, double ratio = kTextContrast);

// `ground` where `text` contrasts with it at least `ratio`; else the least mix of it away from
// the text (toward black under light text, toward white under dark text) that does: the
// palette's Highlight under its HighlightedText, say, where the two are too close.
QColor readableGround(const QColor &ground, const QColor &text, double ratio = kTextContrast);

// A fill or a line of the program's own light look, for the palette: itself where the ground
// of that role is light; where it is dark, as far from the ground toward its text as the
// colour lies from white, in the colour's own hue.
QColor ownTone(const QColor &lightLook, const QPalette &palette, QPalette::ColorRole ground = QPalette::Window);

// A text colour of the program's own light look: itself where the ground of that role is light
// and it reads on `behind` (the ground itself when not valid); else the palette's text of that
// ground, made readable on `behind`.
QColor ownText(const QColor &lightLook, const QPalette &palette, QPalette::ColorRole ground = QPalette::Window,
               const QColor &behind = QColor());

// The least contrast of a picture's parts with the ground around them (WCAG's 3:1 for what
// is not text).
constexpr double kPictureContrast = 3.0;

// A picture of the program's own, drawn on `ground`: as drawn where its parts stand out from
// the ground. The parts that meet the ground (the picture's pixels reached from its transparent
// surround through pixels too close to the ground) and stand less than kPictureContrast from
// it are moved away from it in lightness until they do, their hue kept: a dark part of little
// colour on a dark ground is turned over, as a desktop turns its symbolic icons (a grey gear, a
// slate letter), a coloured one lightened or darkened as little as it takes. A part that lies
// on another part of the picture (a letter on a white page) is left as drawn.
QPixmap readablePicture(const QPixmap &picture, const QColor &ground);
// The same on the palette's ground of that role.
QPixmap ownPicture(const QPixmap &picture, const QPalette &palette, QPalette::ColorRole ground = QPalette::Base);

// A backdrop of the program's own light look (a bar of light grey under a row of buttons), for
// the palette: itself where the window's ground is light; where it is dark, a light picture of
// little colour has each pixel as far from the ground toward its text as it lies from white (a
// bar a shade off the window), and any other is drawn as it is.
QPixmap ownBackdrop(const QPixmap &picture, const QPalette &palette);

} // namespace platform::tones
