/*
 * Builds palettes that copy desktop themes, hands one to the running application in either of the
 * two ways a desktop does, and measures how well a painted picture reads on its ground. Palettes
 * go in through changePalette and out through restorePalette; onScreen grabs what was painted, and
 * inkOf and edgeReads judge it with platform::tones::contrast.
 */
#include "support/DesktopPalettes.h"

#include "platform/Tones.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tones = platform::tones;

namespace testsupport::palettes {

QPalette makePalette(QRgb window, QRgb windowText, QRgb base, QRgb text, QRgb highlight, QRgb highlightedText,
                     QRgb placeholder)
{
    // The two-colour constructor derives every role from the window colour, and the roles listed
    // below are then overwritten in every colour group.
    QPalette palette(QColor::fromRgb(window), QColor::fromRgb(window));
    const QList<QPair<QPalette::ColorRole, QRgb>> roles = {
        {QPalette::Window, window},       {QPalette::WindowText, windowText},
        {QPalette::Button, window},       {QPalette::ButtonText, windowText},
        {QPalette::Base, base},           {QPalette::AlternateBase, base},
        {QPalette::Text, text},           {QPalette::Highlight, highlight},
        {QPalette::HighlightedText, highlightedText}, {QPalette::PlaceholderText, placeholder},
        {QPalette::ToolTipBase, base},    {QPalette::ToolTipText, text},
    };
    for (const auto &[role, rgb] : roles)
        palette.setColor(role, QColor::fromRgba(rgb));
    return palette;
}

QPalette adwaitaDark()
{
    return makePalette(0xff323232, 0xfff0f0f0, 0xff242424, 0xfff0f0f0, 0xff308cc6, 0xfff0f0f0, 0x80f0f0f0);
}

QPalette qt6ctDarker()
{
    // The scheme's colours in the order of QPalette's roles, as qt6ct reads them.
    const QRgb active[] = {0xffffffff, 0xff424245, 0xff979797, 0xff5e5c5b, 0xff302f2e, 0xff4a4947, 0xffffffff,
                           0xffffffff, 0xffffffff, 0xff3d3d3d, 0xff222020, 0xffe7e4e0, 0xff12608a, 0xfff9f9f9,
                           0xff0986d3, 0xffa70b06, 0xff5c5b5a, 0xffffffff, 0xff3f3f36, 0xffffffff, 0x80ffffff};
    QPalette palette;
    // Each entry's index is used as the ColorRole value, so the table must follow the enum's
    // order; each colour goes into all three groups.
    for (int role = 0; role < int(std::size(active)); ++role) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::ColorRole(role), QColor::fromRgba(active[role]));
    }
    for (const QPalette::ColorRole dimmed : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                             QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, dimmed, QColor(0x80, 0x80, 0x80));
    return palette;
}

void changePalette(const QPalette &palette, Change how)
{
    QApplication::setPalette(palette);
    // With EveryWidget, each widget hears ThemeChange while it still holds its old palette. It
    // then gets the new palette set on itself, so it no longer follows the application's.
    if (how == Change::EveryWidget) {
        for (QWidget *widget : QApplication::allWidgets()) {
            QEvent themeChange(QEvent::ThemeChange);
            QApplication::sendEvent(widget, &themeChange);
            widget->setPalette(palette);
        }
    }
    // Runs the queued palette-change events so widgets have reacted before the caller inspects or
    // grabs them.
    QApplication::processEvents();
}

void restorePalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    // A default-constructed QPalette resolves no roles, so each widget goes back to inheriting the
    // application palette set just above.
    for (QWidget *widget : QApplication::allWidgets())
        widget->setPalette(QPalette());
    QApplication::processEvents();
}

double Inked::contrast() const
{
    return tones::contrast(ink, ground);
}

namespace {

QColor commonest(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++count[image.pixel(x, y)];
    }
    QRgb most = 0;
    int times = -1;
    // Strict > keeps the first colour to reach the top count. QHash order is unspecified, so a tie
    // has no fixed winner.
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        if (it.value() > times) {
            times = it.value();
            most = it.key();
        }
    }
    return QColor::fromRgb(most);
}

} // namespace

Inked inkOf(const QImage &picture, QRect area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // A null area means the whole picture, and any area is clipped to the image: QRect(90,0,20,10)
    // on a 100-wide image becomes x 90 to 99.
    if (area.isNull())
        area = image.rect();
    area &= image.rect();
    Inked inked;
    inked.ground = commonest(image, area);
    inked.ink = inked.ground;
    QSet<QRgb> seen;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Each distinct colour is measured once, and a later colour replaces ink only when its
            // contrast is strictly higher.
            if (seen.contains(pixel))
                continue;
            seen.insert(pixel);
            if (tones::contrast(QColor::fromRgb(pixel), inked.ground) > inked.contrast())
                inked.ink = QColor::fromRgb(pixel);
        }
    }
    return inked;
}

double edgeReads(const QImage &picture, const QColor &ground)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // A pixel counts as covered when its alpha is at least half. valid is false outside the image,
    // so the image border acts as uncovered.
    const auto covered = [&](int x, int y) { return image.valid(x, y) && qAlpha(image.pixel(x, y)) >= 128; };
    // A pixel's colour as the picture gives it, its smoothing aside.
    const auto reads = [&](int x, int y) {
        if (!covered(x, y))
            return false;
        const QRgb rgb = image.pixel(x, y);
        return tones::contrast(QColor(qRed(rgb), qGreen(rgb), qBlue(rgb)), ground) >= kPictureReads;
    };
    constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int edge = 0;
    int reading = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!covered(x, y))
                continue;
            bool besideGround = false;
            for (const auto &step : kSteps)
                besideGround = besideGround || !covered(x + step[0], y + step[1]);
            if (!besideGround)
                continue;
            ++edge;
            // The pixel, or one of the two inside it across from the ground (a thin line drawn
            // round a light page is read with the page).
            bool stands = reads(x, y);
            for (const auto &step : kSteps) {
                // For each direction whose opposite neighbour is uncovered, the next two pixels
                // inward are tried: a pixel whose left is uncovered also passes if x+1 or x+2
                // reads.
                if (!stands && !covered(x - step[0], y - step[1]))
                    stands = reads(x + step[0], y + step[1]) || reads(x + 2 * step[0], y + 2 * step[1]);
            }
            reading += stands ? 1 : 0;
        }
    }
    // A picture with no edge pixels scores 0; otherwise 7 reading pixels out of 10 edge pixels
    // gives 0.7.
    return edge == 0 ? 0.0 : double(reading) / edge;
}

QImage onScreen(QWidget *widget)
{
    QWidget *top = widget->window();
    const QImage screen = top->screen()->grabWindow(top->winId()).toImage();
    const qreal ratio = screen.devicePixelRatio();
    // The widget's logical position and size are scaled to device pixels: a widget at (10,20) that
    // is 30 by 40, with ratio 2, is copied from (20,40) at 60 by 80.
    const QRect at(widget->mapTo(top, QPoint(0, 0)) * ratio, widget->size() * ratio);
    return screen.copy(at);
}

} // namespace testsupport::palettes
