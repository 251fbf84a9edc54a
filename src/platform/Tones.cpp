#include "platform/Tones.h"

#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>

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

QPixmap ownPicture(const QPixmap &picture, const QPalette &palette, QPalette::ColorRole ground)
{
    if (picture.isNull() || !isDark(palette, ground))
        return picture;
    // Each picture is looked at, and turned, once; a null entry: drawn as it is.
    static QHash<qint64, QPixmap> turned;
    const auto found = turned.constFind(picture.cacheKey());
    if (found != turned.cend())
        return found->isNull() ? picture : *found;
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const Look look = lookOf(image);
    QPixmap shown;
    if (look.drawn && look.lightness < 0.4 && look.saturation < 0.4)
        shown = withLightness(image, picture.devicePixelRatio(), [](float lightness) { return 1.0f - lightness; });
    turned.insert(picture.cacheKey(), shown);
    return shown.isNull() ? picture : shown;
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
