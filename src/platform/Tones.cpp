#include "platform/Tones.h"

#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::tones {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The colour as it shows over `ground`.
QColor over(const QColor &color, const QColor &ground)
{
    if (color.alpha() == 255 || !ground.isValid())
        return color;
    QColor shown = mix(ground, color, color.alphaF());
    shown.setAlpha(255);
    return shown;
}

} // namespace

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrast(const QColor &color, const QColor &ground)
{
    const double a = luminance(over(color, ground));
    const double b = luminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor mix(const QColor &a, const QColor &b, double amount)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    const auto channel = [amount](int from, int to) { return qBound(0, int(std::lround(from + (to - from) * amount)), 255); };
    return QColor(channel(x.red(), y.red()), channel(x.green(), y.green()), channel(x.blue(), y.blue()),
                  channel(x.alpha(), y.alpha()));
}

QPalette::ColorRole textOn(QPalette::ColorRole ground)
{
    switch (ground) {
    case QPalette::Base:
    case QPalette::AlternateBase:
        return QPalette::Text;
    case QPalette::Button:
        return QPalette::ButtonText;
    case QPalette::Highlight:
        return QPalette::HighlightedText;
    case QPalette::ToolTipBase:
        return QPalette::ToolTipText;
    default:
        return QPalette::WindowText;
    }
}

bool isDark(const QPalette &palette, QPalette::ColorRole ground)
{
    return luminance(palette.color(ground)) < luminance(palette.color(textOn(ground)));
}

QColor readable(const QColor &wanted, const QColor &ground, const QColor &strong, double ratio)
{
    const QColor first = over(wanted, ground);
    if (contrast(first, ground) >= ratio)
        return first;
    const QColor last = over(strong, ground);
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps; ++step) {
        const QColor tried = mix(first, last, double(step) / kSteps);
        if (contrast(tried, ground) >= ratio)
            return tried;
    }
    const QColor black(0, 0, 0), white(255, 255, 255);
    return contrast(black, ground) >= contrast(white, ground) ? black : white;
}

QColor readableGround(const QColor &ground, const QColor &text, double ratio)
{
    if (contrast(text, ground) >= ratio)
        return ground;
    const QColor away = luminance(text) > luminance(ground) ? QColor(0, 0, 0) : QColor(255, 255, 255);
    constexpr int kSteps = 20;
    for (int step = 1; step < kSteps; ++step) {
        const QColor tried = mix(ground, away, double(step) / kSteps);
        if (contrast(text, tried) >= ratio)
            return tried;
    }
    return away;
}

QColor ownTone(const QColor &lightLook, const QPalette &palette, QPalette::ColorRole ground)
{
    if (!lightLook.isValid() || !isDark(palette, ground))
        return lightLook;
    const QColor rgb = lightLook.toRgb();
    const double fromWhite = (255 - rgb.lightness()) / 255.0;
    QColor tone = mix(palette.color(ground), palette.color(textOn(ground)), fromWhite);
    // The colour's own hue at the new lightness, with as much colour in it as it had.
    const int chroma = std::max({rgb.red(), rgb.green(), rgb.blue()}) - std::min({rgb.red(), rgb.green(), rgb.blue()});
    if (chroma > 0 && rgb.hslHue() >= 0) {
        const double lightness = tone.lightnessF();
        const double room = 1.0 - std::abs(2.0 * lightness - 1.0);
        const double saturation = room > 0 ? std::min(1.0, chroma / 255.0 / room) : 0.0;
        tone = QColor::fromHslF(rgb.hslHueF(), float(saturation), float(lightness), rgb.alphaF());
    } else {
        tone.setAlpha(rgb.alpha());
    }
    return QColor::fromRgba(tone.rgba());
}

QColor ownText(const QColor &lightLook, const QPalette &palette, QPalette::ColorRole ground, const QColor &behind)
{
    const QColor back = behind.isValid() ? behind : palette.color(ground);
    if (lightLook.isValid() && !isDark(palette, ground) && contrast(lightLook, back) >= kTextContrast)
        return lightLook;
    const QColor text = palette.color(textOn(ground));
    return readable(text, back, text);
}

namespace {

// A picture's mean lightness and colour, each pixel weighed by how much it covers.
struct Look {
    double lightness = 0;
    double saturation = 0;
    bool drawn = false;
};
Look lookOf(const QImage &image)
{
    double lightness = 0, saturation = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(line[x]);
            lightness += pixel.lightnessF() * pixel.alphaF();
            saturation += pixel.hslSaturationF() * pixel.alphaF();
            weight += pixel.alphaF();
        }
    }
    if (weight <= 0)
        return {};
    return {lightness / weight, saturation / weight, true};
}

// The picture with each pixel's lightness given by `lightness` from its own; hue, colour and
// cover kept.
template<typename Lightness>
QPixmap withLightness(QImage image, qreal ratio, Lightness lightness)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = QColor::fromRgba(line[x]);
            line[x] = QColor::fromHslF(pixel.hslHueF(), pixel.hslSaturationF(),
                                       std::clamp(lightness(pixel.lightnessF()), 0.0f, 1.0f), pixel.alphaF())
                          .rgba();
        }
    }
    QPixmap shown = QPixmap::fromImage(image);
    shown.setDevicePixelRatio(ratio);
    return shown;
}

} // namespace

namespace {

// The most pictures kept drawn for a ground.
constexpr qsizetype kMostKept = 512;

// A pixel's colour at a lightness, its hue, colour and cover kept.
QColor atLightness(const QColor &pixel, double lightness)
{
    return QColor::fromHslF(pixel.hslHueF(), pixel.hslSaturationF(), float(std::clamp(lightness, 0.0, 1.0)),
                            pixel.alphaF());
}

// The pixel (taken as opaque) moved away from the ground in lightness until it stands a little
// more than kPictureContrast from it (the picture is scaled and blended as it is drawn), or as
// far as it goes. A dark pixel of little colour on a dark ground is turned over where that is
// enough.
QColor standingOut(const QColor &pixel, const QColor &ground, bool darkGround)
{
    constexpr double kMoved = kPictureContrast * 1.1;
    QColor opaque = pixel;
    opaque.setAlpha(255);
    const double lightness = pixel.lightnessF();
    if (darkGround && pixel.hslSaturationF() < 0.4 && lightness < 0.5) {
        const QColor turned = atLightness(opaque, 1.0 - lightness);
        if (contrast(turned, ground) >= kMoved)
            return atLightness(pixel, 1.0 - lightness);
    }
    constexpr int kSteps = 40;
    const double toward = darkGround ? 1.0 : 0.0;
    for (int step = 1; step <= kSteps; ++step) {
        const double tried = lightness + (toward - lightness) * step / kSteps;
        if (contrast(atLightness(opaque, tried), ground) >= kMoved)
            return atLightness(pixel, tried);
    }
    return atLightness(pixel, toward);
}

} // namespace

QPixmap readablePicture(const QPixmap &picture, const QColor &ground)
{
    if (picture.isNull() || !ground.isValid())
        return picture;
    // Each picture is looked at, and mended, once for each ground; a null entry: drawn as it is.
    static QHash<std::pair<qint64, QRgb>, QPixmap> mended;
    const auto key = std::make_pair(picture.cacheKey(), ground.rgb());
    const auto found = mended.constFind(key);
    if (found != mended.cend())
        return found->isNull() ? picture : *found;
    // Pictures made anew (a button's looks at each change of its picture) are not kept forever.
    if (mended.size() >= kMostKept)
        mended.clear();

    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const bool darkGround = contrast(QColor(255, 255, 255), ground) > contrast(QColor(0, 0, 0), ground);
    // A pixel of the picture (a quarter covered at least) too close to the ground, and the pixels
    // of its surround (less than half covered).
    constexpr int kDrawn = 64;
    constexpr int kSurround = 128;
    const auto alphaAt = [&](int x, int y) {
        return x < 0 || y < 0 || x >= width || y >= height ? -1 : qAlpha(image.pixel(x, y));
    };
    std::vector<char> close(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb rgb = image.pixel(x, y);
            close[size_t(y) * width + x] =
                qAlpha(rgb) >= kDrawn && contrast(QColor::fromRgb(qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb))), ground)
                                             < kPictureContrast;
        }
    }
    // The parts that meet the ground: from the close pixels beside the surround, through close
    // pixels.
    std::vector<char> meets(close.size(), 0);
    std::vector<std::pair<int, int>> reached;
    constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!close[size_t(y) * width + x])
                continue;
            for (const auto &step : kSteps) {
                const int beside = alphaAt(x + step[0], y + step[1]);
                if (beside >= 0 && beside < kSurround) {
                    meets[size_t(y) * width + x] = 1;
                    reached.emplace_back(x, y);
                    break;
                }
            }
        }
    }
    // A part is of one colour, give or take its shading: a white letter on an amber folder is a
    // part of its own, lying on the folder, not one with it.
    const auto opaqueAt = [&](int x, int y) {
        const QRgb rgb = image.pixel(x, y);
        return QColor::fromRgb(qRgb(qRed(rgb), qGreen(rgb), qBlue(rgb)));
    };
    // Each part is measured by the colour where it meets the surround, so that the shading
    // from one part into the next (the edge of a letter on a folder) leads no further.
    constexpr double kOnePart = 1.8;
    std::vector<QRgb> partOf(close.size(), 0);
    for (const auto &[x, y] : reached)
        partOf[size_t(y) * width + x] = opaqueAt(x, y).rgb();
    while (!reached.empty()) {
        const auto [x, y] = reached.back();
        reached.pop_back();
        const QRgb part = partOf[size_t(y) * width + x];
        for (const auto &step : kSteps) {
            const int nx = x + step[0], ny = y + step[1];
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            const size_t at = size_t(ny) * width + nx;
            if (close[at] && !meets[at] && contrast(opaqueAt(nx, ny), QColor::fromRgb(part)) < kOnePart) {
                meets[at] = 1;
                partOf[at] = part;
                reached.emplace_back(nx, ny);
            }
        }
    }
    bool changed = false;
    QHash<QRgb, QRgb> moved;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (!meets[size_t(y) * width + x])
                continue;
            auto it = moved.constFind(line[x]);
            if (it == moved.cend())
                it = moved.insert(line[x], standingOut(QColor::fromRgba(line[x]), ground, darkGround).rgba());
            line[x] = *it;
            changed = true;
        }
    }
    QPixmap shown;
    if (changed) {
        shown = QPixmap::fromImage(image);
        shown.setDevicePixelRatio(picture.devicePixelRatio());
    }
    mended.insert(key, shown);
    return shown.isNull() ? picture : shown;
}

QPixmap ownPicture(const QPixmap &picture, const QPalette &palette, QPalette::ColorRole ground)
{
    return readablePicture(picture, palette.color(ground));
}

QPixmap ownBackdrop(const QPixmap &picture, const QPalette &palette)
{
    if (picture.isNull() || !isDark(palette, QPalette::Window))
        return picture;
    const QColor ground = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // Each picture is looked at, and turned, once for each palette; a null entry: drawn as it is.
    static QHash<std::pair<qint64, std::pair<QRgb, QRgb>>, QPixmap> turned;
    const auto key = std::make_pair(picture.cacheKey(), std::make_pair(ground.rgb(), text.rgb()));
    const auto found = turned.constFind(key);
    if (found != turned.cend())
        return found->isNull() ? picture : *found;
    if (turned.size() >= kMostKept)
        turned.clear();
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const Look look = lookOf(image);
    QPixmap shown;
    if (look.drawn && look.lightness > 0.6 && look.saturation < 0.25) {
        const float from = ground.lightnessF();
        const float toward = text.lightnessF() - from;
        shown = withLightness(image, picture.devicePixelRatio(),
                              [from, toward](float lightness) { return from + toward * (1.0f - lightness); });
    }
    turned.insert(key, shown);
    return shown.isNull() ? picture : shown;
}

} // namespace platform::tones
