#pragma once

// Desktop palettes as Qt takes them from the desktop, the two ways a desktop changes the
// palette while the program runs, and how well a picture's ink reads on its ground.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

class QWidget;

namespace testsupport::palettes {

// WCAG's least contrast of normal text with its ground, and of a picture's parts.
constexpr double kTextReads = 4.5;
constexpr double kPictureReads = 3.0;

QPalette makePalette(QRgb window, QRgb windowText, QRgb base, QRgb text, QRgb highlight, QRgb highlightedText,
                     QRgb placeholder);
// GNOME's Adwaita dark as Qt's GTK platform theme gives it.
QPalette adwaitaDark();
// qt6ct's "darker" colour scheme.
QPalette qt6ctDarker();

// How the desktop hands over a new palette while the program runs.
enum class Change {
    // The application's palette changes (Qt's GTK platform theme).
    Application,
    // The application's palette changes, then every widget is given the palette whole, as
    // qt6ct does when its colour scheme changes.
    EveryWidget,
};
// Changes the desktop's palette; the windows hear of it once events run.
void changePalette(const QPalette &palette, Change how);
// The application's palette back to `palette` with no widget given one whole (what the program
// sets of its own, it sets again): the end of a test that changed the palette either way.
void restorePalette(const QPalette &palette);

// The ground of a picture's area (its commonest colour) and its ink (the colour that contrasts
// most with the ground, as WCAG measures it: the ground itself where nothing is drawn).
struct Inked {
    QColor ground;
    QColor ink;
    double contrast() const;
};
Inked inkOf(const QImage &picture, QRect area = {});

// How a picture reads on a ground: the share (0 to 1) of its edge (its covered pixels beside
// uncovered ones) whose colour stands kPictureReads from the ground, the pixel's own or that of
// one of the two inside it (a thin line drawn round a light page is read with the page). A
// pixel's colour is taken as the picture gives it, its smoothing aside.
double edgeReads(const QImage &picture, const QColor &ground);

// A widget's picture as the screen shows it now (its window's last painting, not a new one).
QImage onScreen(QWidget *widget);

} // namespace testsupport::palettes
