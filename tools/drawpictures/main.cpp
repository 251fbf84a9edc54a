// Draws every picture the program shows into one folder: toolbar icons, list row icons,
// picture-button faces, bars, state markers, keyboard maps and the application icon.
// Flat shapes on one palette; text is set in DejaVu.
//
// Usage: QT_QPA_PLATFORM=offscreen drawpictures <output folder>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QConicalGradient>
#include <QRadialGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QtMath>

#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include <xkbcommon/xkbcommon.h>

namespace {

// Palette
const QColor kBlue(0x3b, 0x7d, 0xd8);
const QColor kBlueDark(0x2a, 0x5c, 0xa8);
const QColor kBlueLight(0xa9, 0xc9, 0xf2);
const QColor kSlate(0x34, 0x44, 0x56);
const QColor kGrey(0xb8, 0xc1, 0xcc);
const QColor kGreyLight(0xec, 0xef, 0xf3);
const QColor kGreyMid(0xd6, 0xdb, 0xe2);
const QColor kGreen(0x3f, 0xa6, 0x6b);
const QColor kRed(0xd9, 0x53, 0x4f);
const QColor kAmber(0xf0, 0xa8, 0x30);
const QColor kAmberDark(0xc9, 0x85, 0x1c);
const QColor kWhite(Qt::white);

// Set by main from the first argument before any save; every file name is resolved inside it.
QString outputFolder;
// Counted by save and by a failed keyboard read; main exits 1 when it is nonzero.
int failures = 0;

// Every picture starts here: a premultiplied ARGB canvas, filled because a new QImage holds
// uninitialised pixels. It is transparent unless a fill is given, as alignFace gives white.
QImage blank(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// Picks the writer format from the extension, not from the content: only .tif and .tiff become
// TIFF, and every other name, including preferences-desktop-font.png_32x32.png, is written as PNG.
// The image is converted to straight ARGB first, so the files carry unpremultiplied alpha.
void save(const QImage &image, const QString &fileName)
{
    const QString path = QDir(outputFolder).filePath(fileName);
    const bool tiff = fileName.endsWith(QLatin1String(".tif")) || fileName.endsWith(QLatin1String(".tiff"));
    QImageWriter writer(path, tiff ? QByteArray("tiff") : QByteArray("png"));
    if (tiff)
        writer.setCompression(1); // LZW
    // A failed write is reported and counted but does not stop the run, so the remaining pictures
    // are still drawn.
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        ++failures;
    }
}

// Sizes are in pixels, not points, so glyphs scale with the canvas alone and not with screen DPI;
// hinting is disabled so outlines are not snapped to the pixel grid.
QFont font(int pixelSize, bool bold = false, const QString &family = QStringLiteral("DejaVu Sans"))
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Called on each painter that draws curves or text, after it is opened on the image; without these
// hints edges and glyphs are drawn aliased.
void begin(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Shapes shared by several pictures

void page(QPainter &p, const QRectF &r, const QColor &fill = kWhite, const QColor &edge = kSlate)
{
    // The folded corner is a square of side 0.32 × width. For charsheet's 25-wide page starting at
    // (3.5, 1.5) it is 8 px, so the top edge stops at x 20.5 and the right edge starts at y 9.5.
    const qreal fold = r.width() * 0.32;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(edge, 1.0));
    p.setBrush(fill);
    p.drawPath(path);
    // The fold triangle is filled mid grey over the outline with the same edge pen, so it reads as
    // the corner turned down.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(kGreyMid);
    p.drawPath(corner);
}

void folder(QPainter &p, const QRectF &r, const QColor &body, const QColor &tab)
{
    // The tab is 42% of the width and each band 16% of the height. The tab and a back panel
    // starting one band down are filled in the tab colour, then the body starting two bands down
    // covers them, leaving the tab and a one-band strip of back panel above the body. For
    // uninstalledFolder's 29 × 23 rect, tabH is 3.68, so the body starts 7.36 below the top.
    const qreal tabW = r.width() * 0.42, tabH = r.height() * 0.16;
    QPainterPath back;
    back.addRoundedRect(QRectF(r.left(), r.top(), tabW, tabH * 2), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(tab);
    p.drawPath(back);
    p.drawRoundedRect(QRectF(r.left(), r.top() + tabH, r.width(), r.height() - tabH), 2, 2);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(r.left(), r.top() + tabH * 2, r.width(), r.height() - tabH * 2), 2, 2);
}

void monitor(QPainter &p, const QRectF &r, const QColor &screen)
{
    // The lower 22% holds the stand: a neck 18% of the width over the first 60% of that band and a
    // base 56% wide over its last 40%.
    const qreal standH = r.height() * 0.22;
    QRectF body(r.left(), r.top(), r.width(), r.height() - standH);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawRoundedRect(body, 2, 2);
    p.setBrush(screen);
    // The screen inset is 8% of the width but never below 1 px: 2.4 for the 30-wide toolbar
    // monitors, 1.2 for the 15-wide computer icon.
    const qreal m = qMax<qreal>(1.0, r.width() * 0.08);
    p.drawRect(body.adjusted(m, m, -m, -m));
    p.setBrush(kSlate);
    const qreal neckW = r.width() * 0.18;
    p.drawRect(QRectF(r.center().x() - neckW / 2, body.bottom(), neckW, standH * 0.6));
    p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.28, r.bottom() - standH * 0.4,
                             r.width() * 0.56, standH * 0.4), 1, 1);
}

void magnifier(QPainter &p, const QPointF &c, qreal radius, qreal width, const QColor &rim)
{
    p.setPen(QPen(rim, width));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(c, radius, radius);
    QPen handle(kSlate, width * 1.6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(handle);
    // 0.72 × radius on both axes lands near the rim on the 45° diagonal (0.707 × radius), and half
    // the rim width moves the start past the stroke. The handle ends at 1.9 × radius, so search's
    // lens of radius 9 at (13, 13) reaches (30.1, 30.1), inside the 32 px canvas.
    const qreal d = radius * 0.72 + width / 2;
    p.drawLine(QPointF(c.x() + d, c.y() + d), QPointF(c.x() + radius * 1.9, c.y() + radius * 1.9));
}

// Draws the text centred in the rectangle by default; the painter keeps this font and pen
// afterwards, and later shape calls set their own.
void glyph(QPainter &p, const QRectF &r, const QString &text, const QFont &f, const QColor &c,
           int flags = Qt::AlignCenter)
{
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, flags, text);
}

// Fills an ellipse with a vertical gradient from the top colour to the bottom colour across the
// rectangle's height, with no outline.
void roundBadge(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(r);
}

// Toolbar icons, 32 x 32

QImage charsheet()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    page(p, QRectF(3.5, 1.5, 25, 29));
    // A 21 px grid split into three 7 px cells each way; the loop draws only the two inner lines
    // per axis, with no outer border.
    const QRectF grid(5.5, 8.5, 21, 21);
    p.setPen(QPen(kGrey, 0.8));
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(grid.left(), grid.top() + i * 7), QPointF(grid.right(), grid.top() + i * 7));
        p.drawLine(QPointF(grid.left() + i * 7, grid.top()), QPointF(grid.left() + i * 7, grid.bottom()));
    }
    const QStringList cells = {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("D"), QStringLiteral("é"), QStringLiteral("f"),
                               QStringLiteral("&"), QStringLiteral("ß"), QStringLiteral("?")};
    // Cell i sits in column i % 3 and row i / 3, so i = 5 (f) is column 2 of row 1; only the first
    // cell is drawn blue.
    for (int i = 0; i < 9; ++i)
        glyph(p, QRectF(grid.left() + (i % 3) * 7, grid.top() + (i / 3) * 7, 7, 7), cells[i], font(6, true),
              i == 0 ? kBlue : kSlate);
    return img;
}

// Lays rows of keys inside the dark body with a 2.5 px margin. Every row but the last has columns
// keys; the last has three, and its middle one stretches to fill what two normal keys and their
// two gaps leave.
void keyboardShape(QPainter &p, const QRectF &r, int columns, int rows)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawRoundedRect(r, 3, 3);
    const qreal gap = 1.2;
    const QRectF inner = r.adjusted(2.5, 2.5, -2.5, -2.5);
    // For charMap's 30 × 16 body with 7 columns and 3 rows the inner area is 25 × 11, so each key
    // is (11 − 2.4) / 3 ≈ 2.87 high and (25 − 7.2) / 7 ≈ 2.54 wide, and the space bar is 25 − 5.09
    // − 2.4 ≈ 17.5 wide.
    const qreal kh = (inner.height() - gap * (rows - 1)) / rows;
    for (int row = 0; row < rows; ++row) {
        const int n = row == rows - 1 ? 3 : columns;
        const qreal kw = (inner.width() - gap * (columns - 1)) / columns;
        qreal x = inner.left();
        for (int k = 0; k < n; ++k) {
            qreal w = kw;
            if (row == rows - 1 && k == 1)
                w = inner.width() - 2 * kw - 2 * gap; // space bar
            p.setBrush(row == rows - 1 && k == 1 ? kBlueLight : kGreyLight);
            p.drawRoundedRect(QRectF(x, inner.top() + row * (kh + gap), w, kh), 0.8, 0.8);
            x += w + gap;
        }
    }
}

QImage charMap()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    // The keyboard fills the lower half; the blue key cap with the accented letter sits above it,
    // ending at y 12 before the keyboard starts at y 13.
    keyboardShape(p, QRectF(1, 13, 30, 16), 7, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(10, 1, 12, 11), 2, 2);
    glyph(p, QRectF(10, 1, 12, 11), QStringLiteral("å"), font(9, true), kWhite);
    return img;
}

QImage editText(bool large)
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    page(p, QRectF(3.5, 2.5, 20, 27));
    p.setPen(QPen(kGrey, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(7, 15 + i * 4), QPointF(i == 3 ? 14 : 19, 15 + i * 4));
    glyph(p, QRectF(5, 3, 12, 11), QStringLiteral("T"), font(large ? 11 : 10, true, QStringLiteral("DejaVu Serif")), kBlue);
    // pencil
    p.save();
    // The pencil is drawn in a frame moved to (24, 18) and turned 40°, so its parts are laid out
    // along the y axis: eraser from −14.5, body from −12 to 4, wood tip to 9, and the lead inside
    // the tip's point. Restore returns the painter to image coordinates.
    p.translate(24, 18);
    p.rotate(40);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawRect(QRectF(-2.5, -12, 5, 16));
    p.setBrush(kRed);
    p.drawRect(QRectF(-2.5, -14.5, 5, 2.5));
    p.setBrush(QColor(0xf4, 0xd7, 0xa8));
    QPainterPath tip;
    tip.moveTo(-2.5, 4);
    tip.lineTo(2.5, 4);
    tip.lineTo(0, 9);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setBrush(kSlate);
    QPainterPath lead;
    lead.moveTo(-0.9, 7.2);
    lead.lineTo(0.9, 7.2);
    lead.lineTo(0, 9);
    lead.closeSubpath();
    p.drawPath(lead);
    p.restore();
    return img;
}

QImage uninstalledFolder()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    // A folder in amber with white serif letters over its body, which starts 7.36 px below the
    // rect's top.
    folder(p, QRectF(1.5, 5, 29, 23), kAmber, kAmberDark);
    glyph(p, QRectF(1.5, 11, 29, 17), QStringLiteral("Aa"), font(12, true, QStringLiteral("DejaVu Serif")), kWhite);
    return img;
}

QImage displayCharacters()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    monitor(p, QRectF(1, 3, 30, 27), kWhite);
    // The same monitor shape as displayFont, with a white screen and a blue Ω instead of a blue
    // screen and white letters.
    glyph(p, QRectF(3, 5, 26, 17), QStringLiteral("Ω"), font(14, true, QStringLiteral("DejaVu Serif")), kBlue);
    return img;
}

QImage displayFont()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    monitor(p, QRectF(1, 3, 30, 27), kBlue);
    glyph(p, QRectF(3, 5, 26, 17), QStringLiteral("Aa"), font(13, true, QStringLiteral("DejaVu Serif")), kWhite);
    return img;
}

QImage groupEditor()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    // A white window with a dark title band and three rows, each a small blue folder beside a bar;
    // the middle row's bar is light blue and the others grey.
    p.setPen(QPen(kSlate, 1));
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(2.5, 3.5, 27, 25), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawRect(QRectF(3, 4, 26, 4));
    for (int i = 0; i < 3; ++i) {
        folder(p, QRectF(5, 10.5 + i * 6, 6, 4.5), kBlue, kBlueDark);
        p.setBrush(i == 1 ? kBlueLight : kGreyMid);
        p.drawRoundedRect(QRectF(13, 11.5 + i * 6, 13, 3), 1, 1);
    }
    return img;
}

QImage installedFonts()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    // The same gradient disc as infoIcon and webLinks, here filling the 32 px canvas with one
    // large white serif capital.
    roundBadge(p, QRectF(1.5, 1.5, 29, 29), QColor(0x5b, 0x9b, 0xec), kBlueDark);
    glyph(p, QRectF(1.5, 2, 29, 28), QStringLiteral("A"), font(19, true, QStringLiteral("DejaVu Serif")), kWhite);
    return img;
}

QImage search()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    magnifier(p, QPointF(13, 13), 9, 2.6, kBlue);
    glyph(p, QRectF(4, 4, 18, 18), QStringLiteral("a"), font(12, true, QStringLiteral("DejaVu Serif")), kSlate);
    return img;
}

QImage webLinks()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    const QRectF r(2.5, 2.5, 27, 27);
    roundBadge(p, r, QColor(0x5b, 0x9b, 0xec), kBlueDark);
    // Over the badge, white strokes draw a globe: an inner ring, a narrow ellipse for the
    // meridian, the vertical axis and equator, and two parallels 8 px from top and bottom.
    p.setPen(QPen(QColor(255, 255, 255, 220), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    p.drawEllipse(QRectF(r.center().x() - 6, r.top() + 1.5, 12, r.height() - 3));
    p.drawLine(QPointF(r.center().x(), r.top() + 1.5), QPointF(r.center().x(), r.bottom() - 1.5));
    p.drawLine(QPointF(r.left() + 1.5, r.center().y()), QPointF(r.right() - 1.5, r.center().y()));
    p.drawLine(QPointF(r.left() + 4, r.top() + 8), QPointF(r.right() - 4, r.top() + 8));
    p.drawLine(QPointF(r.left() + 4, r.bottom() - 8), QPointF(r.right() - 4, r.bottom() - 8));
    return img;
}

void arrow(QPainter &p, const QPointF &from, const QPointF &to, qreal width, const QColor &c)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    const qreal angle = qAtan2(to.y() - from.y(), to.x() - from.x());
    const qreal head = width * 2.4;
    for (qreal side : {-1.0, 1.0}) {
        const qreal a = angle + M_PI + side * M_PI / 4;
        p.drawLine(to, QPointF(to.x() + head * qCos(a), to.y() + head * qSin(a)));
    }
}

QImage goTo()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    roundBadge(p, QRectF(1.5, 1.5, 29, 29), QColor(0x52, 0xbf, 0x80), QColor(0x2f, 0x86, 0x55));
    arrow(p, QPointF(8, 16), QPointF(23, 16), 3.2, kWhite);
    return img;
}

QImage install()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    QPainterPath tray;
    tray.addRoundedRect(QRectF(3, 19, 26, 10), 2, 2);
    p.drawPath(tray);
    p.setBrush(kGreyLight);
    p.drawRect(QRectF(9, 19, 14, 4));
    // The arrow ends at y 19, the tray's top edge, above the light slot drawn from x 9 to 23.
    arrow(p, QPointF(16, 2.5), QPointF(16, 19), 3.6, kGreen);
    return img;
}

QImage identifyFont()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    // Overlapping letters fill most of the canvas; the amber disc with the question mark is drawn
    // last, so it covers their lower right corner.
    glyph(p, QRectF(0, 0, 22, 26), QStringLiteral("A"), font(24, true, QStringLiteral("DejaVu Serif")), kSlate);
    glyph(p, QRectF(12, 4, 20, 26), QStringLiteral("a"), font(18, false, QStringLiteral("DejaVu Serif")), kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawEllipse(QRectF(19, 19, 12, 12));
    glyph(p, QRectF(19, 19, 12, 12), QStringLiteral("?"), font(10, true), kWhite);
    return img;
}

QImage colorPicker()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    // The conical gradient starts at 90° and runs through seven stops at i / 6; the first and last
    // are the same red, so the wheel has no seam where the gradient wraps from 1 back to 0.
    QConicalGradient g(QPointF(16, 16), 90);
    const QColor stops[] = {QColor(0xe5, 0x48, 0x48), QColor(0xf0, 0xa8, 0x30), QColor(0xf2, 0xd8, 0x3a),
                            QColor(0x3f, 0xa6, 0x6b), QColor(0x3b, 0x7d, 0xd8), QColor(0x7e, 0x57, 0xc2),
                            QColor(0xe5, 0x48, 0x48)};
    for (int i = 0; i < 7; ++i)
        g.setColorAt(i / 6.0, stops[i]);
    p.setPen(QPen(kSlate, 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    // A radial fade from opaque white at the centre to clear at radius 13.5, the disc's radius,
    // pales the hues toward the middle; the pen is off so the first disc's outline stays.
    QRadialGradient white(QPointF(16, 16), 13.5);
    white.setColorAt(0, QColor(255, 255, 255, 255));
    white.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    return img;
}

QImage infoIcon()
{
    // 26 px square, unlike the 32 px toolbar icons above.
    QImage img = blank(26, 26);
    QPainter p(&img);
    begin(p);
    roundBadge(p, QRectF(1.5, 1.5, 23, 23), QColor(0x5b, 0x9b, 0xec), kBlueDark);
    glyph(p, QRectF(1.5, 1.5, 23, 23), QStringLiteral("i"), font(16, true, QStringLiteral("DejaVu Serif")), kWhite);
    return img;
}

// List row icons

QImage fontBook()
{
    QImage img = blank(18, 18);
    QPainter p(&img);
    begin(p);
    // A dark back cover, a white page edge from y 14 to 16, then the red front cover from y 1 to
    // 14 over both, so the page edge shows below the front.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9c, 0x3d, 0x3a));
    p.drawRoundedRect(QRectF(2, 1, 14, 16), 1.5, 1.5);
    p.setBrush(kWhite);
    p.drawRect(QRectF(4, 14, 12, 2));
    p.setBrush(kRed);
    p.drawRoundedRect(QRectF(3.5, 1, 12.5, 13), 1.5, 1.5);
    glyph(p, QRectF(3.5, 1, 12.5, 13), QStringLiteral("A"), font(10, true, QStringLiteral("DejaVu Serif")), kWhite);
    return img;
}

QImage blueFolder()
{
    QImage img = blank(20, 20);
    QPainter p(&img);
    begin(p);
    folder(p, QRectF(1, 3, 18, 14), kBlue, kBlueDark);
    return img;
}

QImage fontDoc()
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    begin(p);
    page(p, QRectF(2.5, 0.5, 11, 15));
    glyph(p, QRectF(2.5, 4, 11, 11), QStringLiteral("A"), font(9, true, QStringLiteral("DejaVu Serif")), kBlue);
    return img;
}

QImage home()
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    QPainterPath roof;
    roof.moveTo(8, 1);
    roof.lineTo(15.5, 8);
    roof.lineTo(0.5, 8);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(kBlueDark);
    // The walls begin half a pixel above the roof's base at y 8, so the two shapes overlap with no
    // gap between them.
    p.drawRect(QRectF(3, 7.5, 10, 7.5));
    p.setBrush(kWhite);
    p.drawRect(QRectF(6.5, 10, 3, 5));
    return img;
}

QImage computer()
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    begin(p);
    monitor(p, QRectF(0.5, 1.5, 15, 13.5), kBlue);
    return img;
}

QImage fontsFile()
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    begin(p);
    page(p, QRectF(2.5, 0.5, 11, 15), kGreyLight);
    glyph(p, QRectF(2.5, 4, 11, 11), QStringLiteral("f"), font(10, true, QStringLiteral("DejaVu Serif")), kSlate);
    return img;
}

QImage systemGear()
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.translate(8, 8);
    // Eight teeth are drawn at the top and the frame turned 45° after each; eight turns make 360°,
    // so the body and hole are drawn in the same centred frame.
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-1.6, -7.5, 3.2, 4), 0.6, 0.6);
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 5.6, 5.6);
    p.setBrush(kGreyLight);
    p.drawEllipse(QPointF(0, 0), 2.2, 2.2);
    return img;
}

QImage folderFontFile()
{
    QImage img = blank(16, 18);
    QPainter p(&img);
    begin(p);
    page(p, QRectF(1.5, 0.5, 13, 17), kWhite, kAmberDark);
    glyph(p, QRectF(1.5, 5, 13, 12), QStringLiteral("F"), font(10, true, QStringLiteral("DejaVu Serif")), kAmberDark);
    return img;
}

QImage star()
{
    QImage img = blank(16, 16);
    QPainter p(&img);
    begin(p);
    QPainterPath path;
    // Ten vertices alternate between radius 7.5 (points) and 3.2 (notches), 36° apart, starting
    // straight up at −90°; with the centre at (8, 8.6) the top point lands at y 1.1.
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? 7.5 : 3.2;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(8 + r * qCos(a), 8.6 + r * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.setPen(QPen(kBlueDark, 0.8));
    p.setBrush(kBlue);
    p.drawPath(path);
    return img;
}

// Bars and button faces

void barGradient(QPainter &p, const QRectF &r)
{
    // A light-to-darker grey vertical fill with a grey line on the top row; the 0.5 offset puts
    // the 1 px line inside pixel row 0 instead of across two rows.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xf7, 0xf8, 0xfa));
    g.setColorAt(1, QColor(0xdc, 0xe1, 0xe7));
    p.fillRect(r, g);
    p.setPen(kGrey);
    p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
}

// Draws just the bar gradient and its top line; main uses it for the 256 × 21 and 2560 × 36 bars.
QImage bar(int w, int h)
{
    QImage img = blank(w, h);
    QPainter p(&img);
    barGradient(p, QRectF(0, 0, w, h));
    return img;
}

// A bar background with 1 px grey edges at both sides; the mark callback then draws its symbol
// into the whole face rectangle, placed by its centre.
QImage buttonFace(int w, int h, const std::function<void(QPainter &, const QRectF &)> &mark)
{
    QImage img = blank(w, h);
    QPainter p(&img);
    begin(p);
    barGradient(p, QRectF(0, 0, w, h));
    p.setPen(kGrey);
    p.drawLine(QPointF(w - 0.5, 0), QPointF(w - 0.5, h));
    p.drawLine(QPointF(0.5, 0), QPointF(0.5, h));
    mark(p, QRectF(0, 0, w, h));
    return img;
}

void plusMark(QPainter &p, const QRectF &r)
{
    // Flat-capped 2 px strokes 9 px long through the centre; minusMark draws only the horizontal
    // one.
    p.setPen(QPen(kSlate, 2, Qt::SolidLine, Qt::FlatCap));
    const QPointF c = r.center();
    p.drawLine(QPointF(c.x() - 4.5, c.y()), QPointF(c.x() + 4.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 4.5), QPointF(c.x(), c.y() + 4.5));
}

void minusMark(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kSlate, 2, Qt::SolidLine, Qt::FlatCap));
    const QPointF c = r.center();
    p.drawLine(QPointF(c.x() - 4.5, c.y()), QPointF(c.x() + 4.5, c.y()));
}

void crossMark(QPainter &p, const QRectF &r)
{
    // Red diagonals reaching 3.5 px from the centre along each axis, with round caps.
    p.setPen(QPen(kRed, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    p.drawLine(QPointF(c.x() - 3.5, c.y() - 3.5), QPointF(c.x() + 3.5, c.y() + 3.5));
    p.drawLine(QPointF(c.x() + 3.5, c.y() - 3.5), QPointF(c.x() - 3.5, c.y() + 3.5));
}

void actionMark(QPainter &p, const QRectF &r)
{
    // The gear is drawn in a frame centred 3 px left of the face centre and turned 60° per tooth;
    // save and restore keep that turn away from the triangle, which is drawn in face coordinates 6
    // px right of centre.
    p.save();
    p.translate(r.center().x() - 3, r.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    for (int i = 0; i < 6; ++i) {
        p.drawRect(QRectF(-1.1, -6, 2.2, 3));
        p.rotate(60);
    }
    p.drawEllipse(QPointF(0, 0), 4.2, 4.2);
    p.setBrush(kGreyLight);
    p.drawEllipse(QPointF(0, 0), 1.6, 1.6);
    p.restore();
    QPainterPath tri;
    const QPointF c(r.center().x() + 6, r.center().y() + 1);
    tri.moveTo(c.x() - 2.5, c.y() - 1.5);
    tri.lineTo(c.x() + 2.5, c.y() - 1.5);
    tri.lineTo(c.x(), c.y() + 1.5);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawPath(tri);
}

void helpMark(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // A 16 px disc centred on the face; on the 24 × 22 help button it spans x 4 to 20 and y 3 to
    // 19.
    const QRectF disc(r.center().x() - 8, r.center().y() - 8, 16, 16);
    p.drawEllipse(disc);
    glyph(p, disc, QStringLiteral("?"), font(12, true), kWhite);
}

QImage oddball()
{
    QImage img = blank(32, 32);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreyLight);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    const QColor dots[] = {kBlue, kAmber, kGreen, kRed};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(dots[i]);
        // Four dots in a 2 × 2 grid: i % 2 picks the column and i / 2 the row, 12 px apart from
        // (10, 10).
        p.drawEllipse(QPointF(10 + (i % 2) * 12, 10 + (i / 2) * 12), 4, 4);
    }
    return img;
}

QImage slideshowButton(bool start)
{
    QImage img = blank(29, 27);
    QPainter p(&img);
    begin(p);
    const QRectF disc(2, 1, 25, 25);
    // A green disc with a play triangle when start is true, a red disc with a square otherwise.
    if (start)
        roundBadge(p, disc, QColor(0x52, 0xbf, 0x80), QColor(0x2f, 0x86, 0x55));
    else
        roundBadge(p, disc, QColor(0xe8, 0x6f, 0x6b), QColor(0xb0, 0x3a, 0x36));
    // roundBadge left the pen off, so the white shape has no outline.
    p.setBrush(kWhite);
    if (start) {
        QPainterPath tri;
        tri.moveTo(11.5, 7.5);
        tri.lineTo(20.5, 13.5);
        tri.lineTo(11.5, 19.5);
        tri.closeSubpath();
        p.drawPath(tri);
    } else {
        p.drawRoundedRect(QRectF(9.5, 8.5, 10, 10), 1, 1);
    }
    return img;
}

QImage printer()
{
    QImage img = blank(40, 36);
    QPainter p(&img);
    begin(p);
    p.setPen(QPen(kSlate, 1));
    p.setBrush(kWhite);
    // The input sheet is drawn first so the body covers its lower part; the output sheet with its
    // two grey lines is drawn last, over the body's bottom.
    p.drawRect(QRectF(10.5, 2.5, 19, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawRoundedRect(QRectF(3, 12, 34, 15), 3, 3);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(31, 17), 1.6, 1.6);
    p.setPen(QPen(kSlate, 1));
    p.setBrush(kWhite);
    p.drawRect(QRectF(10.5, 22.5, 19, 11));
    p.setPen(QPen(kGrey, 1.2));
    p.drawLine(QPointF(13, 26.5), QPointF(27, 26.5));
    p.drawLine(QPointF(13, 29.5), QPointF(23, 29.5));
    return img;
}

// Alignment and style strips with their highlights

void alignLines(QPainter &p, const QRectF &zone, int alignment, const QColor &c)
{
    // Alignment 1 gives left-aligned lines, 2 centred and 3 right-aligned; any other value falls
    // back to left. The four lines, 18, 11, 15 and 9 long, sit in an 18 px block centred in the
    // zone, 3.7 apart from 5.5 above the centre. With alignment 3 the 11-long line starts at left
    // + 7, so every line ends at left + 18.
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::FlatCap));
    const qreal full = 18, widths[] = {18, 11, 15, 9};
    const qreal left = zone.center().x() - full / 2;
    for (int i = 0; i < 4; ++i) {
        const qreal w = widths[i];
        qreal x = left;
        if (alignment == 2)
            x = zone.center().x() - w / 2;
        else if (alignment == 3)
            x = left + full - w;
        const qreal y = zone.center().y() - 5.5 + i * 3.7;
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
}

// A rounded frame with a soft vertical gradient; each divider is a grey line at x + 0.5, inset 1
// px at top and bottom.
void stripFrame(QPainter &p, const QRectF &r, const std::vector<qreal> &dividers)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xfb, 0xfc, 0xfd));
    g.setColorAt(1, QColor(0xe3, 0xe7, 0xec));
    p.setPen(QPen(kGrey, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
    for (qreal x : dividers)
        p.drawLine(QPointF(x + 0.5, r.top() + 1), QPointF(x + 0.5, r.bottom() - 1));
}

QImage alignmentStrip()
{
    QImage img = blank(191, 27);
    QPainter p(&img);
    begin(p);
    // Dividers at 66 and 125 split the strip into three zones, and each zone passed to alignLines
    // starts just past its divider.
    stripFrame(p, QRectF(2.5, 2.5, 187, 21), {66, 125});
    alignLines(p, QRectF(5, 3, 61, 20), 1, kSlate);
    alignLines(p, QRectF(67, 3, 58, 20), 2, kSlate);
    alignLines(p, QRectF(126, 3, 63, 20), 3, kSlate);
    return img;
}

// A blue gradient rounded rectangle of the given size with the caller's mark drawn over the whole
// of it; main passes marks drawn in white.
QImage highlight(int w, int h, const std::function<void(QPainter &, const QRectF &)> &mark)
{
    QImage img = blank(w, h);
    QPainter p(&img);
    begin(p);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x5b, 0x9b, 0xec));
    g.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, w, h), 3, 3);
    mark(p, QRectF(0, 0, w, h));
    return img;
}

void styleLetter(QPainter &p, const QRectF &zone, int style, const QColor &c)
{
    // Style 1 draws a bold B, 2 an italic I, and any other value a U, underlined only when style
    // is 3.
    QFont f = font(14, style == 1, QStringLiteral("DejaVu Serif"));
    f.setItalic(style == 2);
    f.setUnderline(style == 3);
    glyph(p, zone, style == 1 ? QStringLiteral("B") : style == 2 ? QStringLiteral("I") : QStringLiteral("U"), f, c);
}

QImage styleStrip()
{
    QImage img = blank(130, 27);
    QPainter p(&img);
    begin(p);
    // Dividers at 43 and 85 give three 41 px zones, one per letter.
    stripFrame(p, QRectF(1.5, 2.5, 126, 21), {43, 85});
    styleLetter(p, QRectF(2, 3, 41, 20), 1, kSlate);
    styleLetter(p, QRectF(44, 3, 41, 20), 2, kSlate);
    styleLetter(p, QRectF(86, 3, 41, 20), 3, kSlate);
    return img;
}

// Three small alignment faces on white, shown with white as transparent
QImage alignFace(int alignment)
{
    // Three 20 px cells at x 1, 21 and 41 on a white canvas. The chosen alignment's cell gets a
    // light blue background and dark blue lines, the others grey lines; for alignFace(2) the
    // background sits at x 21.
    QImage img = blank(60, 20, kWhite);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlueLight);
    p.drawRoundedRect(QRectF(1 + (alignment - 1) * 20, 1, 18, 18), 3, 3);
    for (int a = 1; a <= 3; ++a)
        alignLines(p, QRectF(1 + (a - 1) * 20, 1, 18, 18), a, a == alignment ? kBlueDark : kGrey);
    return img;
}

// Keyboard maps, 650 x 221: what a PC keyboard types on Linux with the layout "English (US,
// intl., with AltGr dead keys)" (xkb layout us, variant altgr-intl), read from xkeyboard-config
// through libxkbcommon.

// The character keys of the four rows, by their xkb names.
const char *const kKeyNames[4][13] = {
    {"TLDE", "AE01", "AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08", "AE09", "AE10", "AE11", "AE12"},
    {"AD01", "AD02", "AD03", "AD04", "AD05", "AD06", "AD07", "AD08", "AD09", "AD10", "AD11", "AD12", "BKSL"},
    {"AC01", "AC02", "AC03", "AC04", "AC05", "AC06", "AC07", "AC08", "AC09", "AC10", "AC11"},
    {"AB01", "AB02", "AB03", "AB04", "AB05", "AB06", "AB07", "AB08", "AB09", "AB10"},
};

// A dead key shows its accent: the spacing accent, or the combining mark on a dotted circle
// where Unicode has no spacing form.
QString deadKeyFace(const char *name)
{
    // Keysym names paired with the text shown on the cap; the entries with a dotted circle pair it
    // with a combining mark.
    static const struct {
        const char *name;
        const char16_t *face;
    } accents[] = {
        {"dead_grave", u"`"},           {"dead_acute", u"\u00B4"},      {"dead_circumflex", u"^"},
        {"dead_tilde", u"~"},           {"dead_diaeresis", u"\u00A8"},  {"dead_abovering", u"\u02DA"},
        {"dead_macron", u"\u00AF"},     {"dead_breve", u"\u02D8"},      {"dead_abovedot", u"\u02D9"},
        {"dead_caron", u"\u02C7"},      {"dead_cedilla", u"\u00B8"},    {"dead_ogonek", u"\u02DB"},
        {"dead_doubleacute", u"\u02DD"}, {"dead_horn", u"\u25CC\u031B"}, {"dead_hook", u"\u25CC\u0309"},
        {"dead_belowdot", u"\u25CC\u0323"},
    };
    // Linear search by keysym name; a dead key missing from the table yields an empty string,
    // which layoutLayer reports as a key with no character and so rejects the whole layer.
    for (const auto &accent : accents)
        if (qstrcmp(accent.name, name) == 0)
            return QString::fromUtf16(accent.face);
    return QString();
}

// What one key cap shows: an empty text means nothing could be read for it, and dead makes
// keyboardMap tint the cap and colour the text amber.
struct KeyFace {
    QString text;
    bool dead = false;
};

// Four rows of faces in the order of kKeyNames, plus whether the map lights its Shift and AltGr
// keys.
struct Layer {
    QList<KeyFace> rows[4];
    bool shift;
    bool altGr;
};

// The faces of the character keys at one shift level (0 alone, 1 Shift, 2 AltGr, 3 AltGr +
// Shift); nothing when the layout cannot be read or a key has no character there.
std::optional<Layer> layoutLayer(int level, bool shift, bool altGr)
{
    // A fresh context and keymap are built on each call and released before returning, on success
    // and on failure alike; main calls this once per level.
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return std::nullopt;
    // Rules evdev, model pc105, layout us, variant altgr-intl, default options.
    const xkb_rule_names names{"evdev", "pc105", "us", "altgr-intl", nullptr};
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return std::nullopt;
    }
    // The modifier flags are fixed here; only the rows are filled below.
    Layer layer{{}, shift, altGr};
    bool whole = true;
    for (int row = 0; row < 4; ++row) {
        for (const char *name : kKeyNames[row]) {
            // Rows shorter than 13 keys end in null entries from the aggregate initialiser; the
            // first one stops that row.
            if (!name)
                break;
            const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, name);
            const xkb_keysym_t *syms = nullptr;
            KeyFace face;
            // Layout index 0; a key counts only when the level yields exactly one keysym, so an
            // unknown name or a level with none or several leaves the face empty.
            if (key != XKB_KEYCODE_INVALID && xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms) == 1) {
                char symName[64];
                xkb_keysym_get_name(syms[0], symName, sizeof symName);
                // Dead keys are recognised by the dead_ prefix of the keysym name, and their face
                // comes from deadKeyFace instead of the keysym's character.
                face.dead = QByteArray(symName).startsWith("dead_");
                const char32_t code = xkb_keysym_to_utf32(syms[0]);
                // xkb_keysym_to_utf32 returns 0 for a keysym with no character, which leaves the
                // face empty.
                face.text = face.dead ? deadKeyFace(symName)
                                      : (code ? QString::fromUcs4(&code, 1) : QString());
            }
            // A missing character is reported but the loops go on, so one run lists every missing
            // key before the layer is discarded.
            if (face.text.isEmpty()) {
                std::fprintf(stderr, "no character for key %s at level %d\n", name, level + 1);
                whole = false;
            }
            // Faces are appended even when empty, so each row stays aligned by index with
            // kKeyNames and with the plain layer's legends.
            layer.rows[row] << face;
        }
    }
    // Both objects are released before the result is chosen, so the incomplete case leaks nothing
    // either.
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    if (!whole)
        return std::nullopt;
    return layer;
}

// Draws each character key with layer's character large and plain's as its small legend; the
// legends are read by the same index as the faces, so both layers need rows of equal length, which
// layoutLayer gives for one keymap.
QImage keyboardMap(const Layer &layer, const Layer &plain)
{
    QImage img = blank(650, 221);
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kSlate);
    p.drawRoundedRect(QRectF(1, 1, 648, 219), 10, 10);

    // u is one key width. The rows span 14.5 units plus 13 gaps: 14.5 × 40 + 13 × 4 = 632 px, so
    // every row runs from x 9 to 641 inside the 648 px background.
    const qreal u = 40, gap = 4, left = 9, top = 7, keyH = 38;
    const qreal rowWidth = 14.5 * u + 13 * gap;

    // A character key shows its own legend small at the top left and the layer's character
    // large; a dead key's cap is tinted. A modifier shows its label, lit when the layer holds it.
    auto key = [&](qreal x, qreal y, qreal w, const KeyFace &face, const QString &legend, bool modifierOn) {
        const QRectF r(x, y, w, keyH);
        p.setPen(Qt::NoPen);
        p.setBrush(modifierOn ? kBlue : face.dead ? QColor(0xfb, 0xe3, 0xb8) : kGreyLight);
        p.drawRoundedRect(r, 4, 4);
        if (!legend.isEmpty()) {
            glyph(p, r.adjusted(4, 2, -2, -2), legend, font(9), kGrey, Qt::AlignLeft | Qt::AlignTop);
            glyph(p, r.adjusted(0, 4, 0, 0), face.text, font(19, false, QStringLiteral("DejaVu Sans")),
                  face.dead ? kAmberDark : kSlate);
        } else {
            // Modifier keys have no legend and show their label in 10 px text, bold and white when
            // lit.
            glyph(p, r.adjusted(2, 0, -2, 0), face.text, font(10, modifierOn), modifierOn ? kWhite : kSlate);
        }
    };
    // Wraps a modifier's label as a key face so key can draw it; it is never dead.
    auto label = [](const char *text) { return KeyFace{QString::fromLatin1(text), false}; };

    // Draws one of the four character rows: an optional modifier on the left, leftW units wide,
    // then the character keys, then whatever closes the row on the right.
    auto row = [&](int index, const char *leftLabel, qreal leftW, const char *rightLabel, bool modifiersOn) {
        const qreal y = top + index * (keyH + gap);
        const QList<KeyFace> &faces = layer.rows[index];
        const QList<KeyFace> &legends = plain.rows[index];
        const int n = int(faces.size());
        qreal x = left;
        if (leftW > 0) {
            key(x, y, leftW * u, label(leftLabel), QString(), modifiersOn);
            x += leftW * u + gap;
        }
        // Without a label on the right, the last character key takes the rest of the row.
        const int sized = *rightLabel ? n : n - 1;
        for (int i = 0; i < sized; ++i) {
            key(x, y, u, faces.at(i), legends.at(i).text, false);
            x += u + gap;
        }
        // Row 1 worked through: Tab takes 60 px, so x starts at 73, twelve keys end at 73 + 12 ×
        // 44 = 601, and the backslash key takes 641 − 601 = 40 px. In row 0 all thirteen keys are
        // 1 unit, ending at 581, and Backspace takes 60 px.
        const qreal rest = left + rowWidth - x;
        if (*rightLabel)
            key(x, y, rest, label(rightLabel), QString(), modifiersOn);
        else
            key(x, y, rest, faces.at(n - 1), legends.at(n - 1).text, false);
    };

    // Caps Lock at 70 px leaves Enter 74 px after eleven keys, and Shift at 90 px leaves the right
    // Shift 98 px after ten; only the Shift row lights with the layer.
    row(0, "", 0, "Backspace", false);
    row(1, "Tab", 1.5, "", false);
    row(2, "Caps Lock", 1.75, "Enter", false);
    row(3, "Shift", 2.25, "Shift", layer.shift);

    // Bottom row: Ctrl, Super, Alt, space, AltGr, Super, Menu, Ctrl
    const qreal y = top + 4 * (keyH + gap);
    const struct {
        const char *label;
        qreal width;
        bool on;
    } bottom[] = {{"Ctrl", 1.25, false},  {"Super", 1.25, false}, {"Alt", 1.25, false},
                  {"", 0, false},         {"AltGr", 1.25, layer.altGr}, {"Super", 1.25, false},
                  {"Menu", 1.25, false}, {"Ctrl", 1.25, false}};
    qreal fixed = 0;
    for (const auto &k : bottom)
        fixed += k.width * u;
    // The space bar, marked by width 0, takes what the seven 50 px keys and seven gaps leave: 632
    // − 350 − 28 = 254 px.
    const qreal space = rowWidth - fixed - (std::size(bottom) - 1) * gap;
    qreal x = left;
    for (const auto &k : bottom) {
        const qreal w = k.width > 0 ? k.width * u : space;
        key(x, y, w, label(k.label), QString(), k.on);
        x += w + gap;
    }
    return img;
}

// Application icon

QImage appIcon(int size)
{
    // Everything is proportional to size, so the 128, 96 and 64 px icons are one drawing scaled.
    // At 128 the background spans 5.12 to 122.88 with corner radius 25.6, and the Q is set at
    // qRound(53.76) = 54 px.
    QImage img = blank(size, size);
    QPainter p(&img);
    begin(p);
    const qreal s = size;
    const QRectF r(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x5b, 0x9b, 0xec));
    g.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, s * 0.2, s * 0.2);
    // a white sheet with a large letter and a quill stroke
    const QRectF sheet(s * 0.2, s * 0.16, s * 0.6, s * 0.68);
    p.setBrush(kWhite);
    p.drawRoundedRect(sheet, s * 0.04, s * 0.04);
    // The letter's rectangle is the sheet raised by 4% of the size at the top and cut by 10% at
    // the bottom, above the amber stroke 11% over the sheet's foot.
    glyph(p, sheet.adjusted(0, -s * 0.04, 0, -s * 0.1), QStringLiteral("Q"),
          font(qRound(s * 0.42), true, QStringLiteral("DejaVu Serif")), kSlate);
    p.setPen(QPen(kAmber, s * 0.045, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(sheet.left() + s * 0.1, sheet.bottom() - s * 0.11),
               QPointF(sheet.right() - s * 0.1, sheet.bottom() - s * 0.11));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // The application object comes first because fonts and text drawing need it; with
    // QT_QPA_PLATFORM=offscreen no display is used.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: drawpictures <output folder>\n");
        // Exit code 2 for bad usage, apart from 1 for failed pictures.
        return 2;
    }
    outputFolder = QString::fromLocal8Bit(argv[1]);
    // Creates the folder and any missing parents before the first save.
    QDir().mkpath(outputFolder);

    // Each picture is drawn and written in turn; the file name alone decides its format in save.
    save(printer(), "printer4.tiff");
    save(charsheet(), "charsheet32.png");
    save(fontBook(), "FontBook2_Icon.png");
    save(appIcon(128), "appicon128.png");
    save(appIcon(96), "appicon96.png");
    save(appIcon(64), "appicon64.png");
    save(buttonFace(24, 22, helpMark), "HelpButton.tif");
    save(charMap(), "charMap32.png");

    // Levels 0 to 3 are plain, Shift, AltGr and AltGr + Shift; the plain layer gets no map of its
    // own and supplies the legends of all three maps.
    const std::optional<Layer> plain = layoutLayer(0, false, false);
    const std::optional<Layer> shift = layoutLayer(1, true, false);
    const std::optional<Layer> altGr = layoutLayer(2, false, true);
    const std::optional<Layer> altGrShift = layoutLayer(3, true, true);
    // All three maps are skipped if any layer is incomplete, and that counts as a single failure.
    if (plain && shift && altGr && altGrShift) {
        save(keyboardMap(*altGrShift, *plain), "optionshift650.png");
        save(keyboardMap(*altGr, *plain), "option650.png");
        save(keyboardMap(*shift, *plain), "shift650.png");
    } else {
        std::fprintf(stderr, "cannot read the keyboard layout us(altgr-intl)\n");
        ++failures;
    }

    save(folderFontFile(), "ffIcon16x18.png");
    save(editText(false), "NewEditText.png");
    save(uninstalledFolder(), "NewUninstalled.png");
    save(displayCharacters(), "NewDisplay32.png");
    save(editText(true), "NewEditText32.png");
    save(blueFolder(), "BlueFolderSysGroups20.png");
    save(fontDoc(), "FontDocSm.png");
    save(home(), "Home16.png");
    save(computer(), "ComputerBlue2Sm.png");
    save(fontsFile(), "FontsFile.png");
    save(systemGear(), "SystemSm.png");
    save(alignFace(3), "AlignRight.tif");
    save(alignFace(1), "AlignLeft.tif");
    save(alignFace(2), "AlignCentre.tif");
    save(buttonFace(29, 21, minusMark), "DeleteGroup.tif");
    save(buttonFace(29, 21, plusMark), "AddGroup.tif");
    save(bar(256, 21), "adddelbar.tif");
    save(oddball(), "Oddball copy2.png");
    save(bar(2560, 36), "bottomLeopard2.png");
    save(groupEditor(), "NewGroupEdit32.png");
    save(installedFonts(), "NewInstalledGrad32.png");
    save(displayFont(), "NewDisplay321.png");
    save(search(), "NewSearch32.png");
    save(webLinks(), "weblinks32.png");
    save(goTo(), "NewGoTo32.png");
    save(install(), "NewInstall32.png");
    save(buttonFace(24, 22, actionMark), "actionMenuButton.tif");
    save(buttonFace(24, 22, plusMark), "AddButton.tif");
    save(buttonFace(24, 22, crossMark), "DeleteButton.tiff");
    save(buttonFace(24, 22, minusMark), "RemoveButton.tif");
    save(star(), "blueStar.png");
    save(identifyFont(), "preferences-desktop-font.png_32x32.png");
    save(slideshowButton(true), "startcircle.png");
    save(slideshowButton(false), "stopcircle.png");
    save(infoIcon(), "info_icon32_2.png");
    save(colorPicker(), "colorpicker.png");
    save(highlight(42, 20, [](QPainter &p, const QRectF &r) { styleLetter(p, r, 1, kWhite); }), "boldonly.png");
    save(highlight(44, 20, [](QPainter &p, const QRectF &r) { styleLetter(p, r, 2, kWhite); }), "italicOnly.png");
    save(highlight(63, 20, [](QPainter &p, const QRectF &r) { alignLines(p, r, 1, kWhite); }), "leftOnly.png");
    save(highlight(65, 20, [](QPainter &p, const QRectF &r) { alignLines(p, r, 3, kWhite); }), "rightOnly.png");
    save(highlight(42, 20, [](QPainter &p, const QRectF &r) { styleLetter(p, r, 3, kWhite); }), "underlineonly.png");
    save(highlight(59, 20, [](QPainter &p, const QRectF &r) { alignLines(p, r, 2, kWhite); }), "centerOnly2.png");
    save(alignmentStrip(), "alignment2.png");
    save(styleStrip(), "style21.png");

    // Nonzero when any write or the keyboard read failed, though every other picture was still
    // attempted.
    return failures == 0 ? 0 : 1;
}
