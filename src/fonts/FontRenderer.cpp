#include "fonts/FontRenderer.h"

#include "fonts/FontSetIndex.h"
#include "platform/PathNames.h"
#include "platform/WholeFile.h"

#include <QCache>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <vector>

#include <sys/stat.h>

namespace fonts {

namespace {

constexpr int kFacesKept = 48;          // open faces, least recently used first to go
constexpr qint64 kFaceReadWholeLimit = 2 * 1024 * 1024; // larger files are mapped, not read
constexpr int kRowCacheKilobytes = 64 * 1024;
constexpr int kScriptSamples = 2;       // writing systems a script sample shows at most
constexpr int kOwnCharacters = 16;      // characters a run of the font's own shows
constexpr int kWidestImage = 4096;      // device pixels: a row is never wider on screen
constexpr double kSyntheticSlant = 0.2; // the shear of a synthesised italic
constexpr double kSpaceWidth = 0.3;     // ems: a space the font lacks
constexpr double kBoxWidth = 0.5;       // ems: the box of a missing character, and its advance
constexpr double kBoxAdvance = 0.65;

bool isBlank(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// A character a run of the font's own characters may show: not a mark, which needs a base
// to stand on, nor the dotted circle fonts hold to stand in for that base.
bool isShowable(char32_t c)
{
    if (isBlank(c) || c < 0x21 || c == 0x25CC)
        return false;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

// Whether the face's file is there to draw from, as a regular file. A face open from before
// (its bytes in memory) is not drawn once its file has gone: the row says that the file is
// not found, as every other place that names the family does.
bool fileThere(const FontFace &face)
{
    struct stat info;
    return !face.file.isEmpty() && ::stat(platform::encodePath(face.file).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

RenderedSample notFound(const FontFace &face)
{
    RenderedSample out;
    out.kind = RenderedSample::Nothing;
    out.caption = QStringLiteral("file not found");
    out.fileNotFound = true;
    out.face = face;
    return out;
}

// One open face of a file, with its shaper.
struct OpenFace
{
    QByteArray bytes; // the file, when the face is read from memory
    FT_Face ft = nullptr;
    hb_font_t *hb = nullptr;
    int pixelSize = 0;
    int loadFlags = 0;
    double scale = 1.0; // a bitmap strike drawn at another size
    QString family;     // the family it was opened for (fontconfig's rules may name it)
    QHash<int, RenderSettings> settingsBySize; // fontconfig's answer for each size drawn
    // What stands for a phrase the face lacks (worked out once per face).
    bool fallbackKnown = false;
    RenderedSample::Kind fallbackKind = RenderedSample::Nothing;
    QStringList fallbackRuns;
    QString fallbackCaption;

    ~OpenFace()
    {
        if (hb)
            hb_font_destroy(hb);
        if (ft)
            FT_Done_Face(ft);
    }
    bool has(char32_t c) const { return FT_Get_Char_Index(ft, FT_ULong(c)) != 0; }
    bool covers(const QString &text) const
    {
        for (char32_t c : text.toUcs4()) {
            if (!isBlank(c) && !has(c))
                return false;
        }
        return true;
    }
};

// A glyph ready to be laid on the row, in device pixels.
struct PlacedGlyph
{
    QImage image;     // coloured and premultiplied; for subpixel glyphs the channel coverages
    bool subpixel = false;
    QRectF rect;      // relative to the pen's origin on the baseline
};

} // namespace

RenderSettings RenderSettings::fromPattern(FcPattern *pattern)
{
    RenderSettings s;
    FcBool flag = FcTrue;
    if (FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &flag) == FcResultMatch)
        s.antialias = flag;
    int value = 0;
    if (FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &value) == FcResultMatch)
        s.hintStyle = value;
    if (FcPatternGetBool(pattern, FC_HINTING, 0, &flag) == FcResultMatch && !flag)
        s.hintStyle = 0;
    if (FcPatternGetInteger(pattern, FC_RGBA, 0, &value) == FcResultMatch)
        s.subpixel = value;
    if (FcPatternGetInteger(pattern, FC_LCD_FILTER, 0, &value) == FcResultMatch)
        s.lcdFilter = value;
    if (FcPatternGetBool(pattern, FC_AUTOHINT, 0, &flag) == FcResultMatch)
        s.autohint = flag;
    if (FcPatternGetBool(pattern, FC_EMBEDDED_BITMAP, 0, &flag) == FcResultMatch)
        s.embeddedBitmap = flag;
    return s;
}

RenderSettings RenderSettings::forFace(const QString &file, int index, const QString &family, int pixelSize)
{
    // The pattern Qt asks with for a face it loads: the face's file, its family and the size.
    // fontconfig weighs the file first, so the answer is that face with the user's rules for
    // patterns and for fonts applied ("antialias false" for every font, "hintfull" below
    // some size, "rgba rgb" for one family).
    const QByteArray path = platform::encodePath(file);
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(path.constData()));
    FcPatternAddInteger(pattern, FC_INDEX, index);
    if (!family.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FontSetIndex::instance().match(nullptr, pattern, &result);
    // A face fontconfig does not hold (it went since): the rules for patterns alone.
    FcChar8 *matched = nullptr;
    const bool same = match && FcPatternGetString(match, FC_FILE, 0, &matched) == FcResultMatch && matched
        && path == reinterpret_cast<const char *>(matched);
    const RenderSettings settings = fromPattern(same ? match : pattern);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return settings;
}

struct FontRenderer::Private
{
    FT_Library library = nullptr;
    std::optional<RenderSettings> override; // tests' settings in place of fontconfig's
    QCache<QString, OpenFace> faces{kFacesKept};
    QCache<QString, RenderedSample> rows{kRowCacheKilobytes};
    int hits = 0;
    int drawn = 0;
    int indexSeen = -1;

    // Forgets every face and row when the font kit read the fonts anew.
    void followFontKit()
    {
        const int builds = FontKit::instance().rebuildCount();
        if (builds != indexSeen) {
            rows.clear();
            faces.clear();
            indexSeen = builds;
        }
    }
    // A row drawn before with the fonts as they are, or null.
    const RenderedSample *cached(const QString &key)
    {
        followFontKit();
        return rows.object(key);
    }
    void keep(const QString &key, const RenderedSample &row)
    {
        rows.insert(key, new RenderedSample(row), std::max<qsizetype>(1, row.image.sizeInBytes() / 1024));
    }

    OpenFace *open(const FontFace &face, const QString &family);
    const RenderSettings &settingsOf(OpenFace &face, const FontFace &which, int pixelSize);
    void setSize(OpenFace &face, int pixelSize, bool subpixel, const RenderSettings &settings);
    void workOutFallback(OpenFace &face);
    RenderedSample choose(OpenFace &face, const QString &phrase, QStringList &runs);
    // `asText`: the runs are text (a phrase, a line), not characters that stand for one.
    RenderedSample draw(OpenFace &face, const FontFace &which, const QStringList &runs, int pixelSize,
                        bool embolden, bool slant, const QColor &color, const QColor &ground, qreal dpr, bool boxes,
                        bool asText);
    PlacedGlyph renderGlyph(OpenFace &face, unsigned glyph, bool embolden, bool slant, bool subpixel,
                            const RenderSettings &settings, const QColor &color);
};

FontRenderer &FontRenderer::instance()
{
    static FontRenderer renderer;
    return renderer;
}

FontRenderer::FontRenderer()
    : d(std::make_unique<Private>())
{
    if (FT_Init_FreeType(&d->library) != 0)
        d->library = nullptr;
}

FontRenderer::~FontRenderer()
{
    d->rows.clear();
    d->faces.clear();
    if (d->library)
        FT_Done_FreeType(d->library);
}

void FontRenderer::setSettings(const std::optional<RenderSettings> &settings)
{
    d->override = settings;
    clearCache();
}

RenderSettings FontRenderer::settingsFor(const QString &family, int pixelSize, bool bold, bool italic)
{
    const FontFace face = FontKit::instance().styleFace(family, bold, italic);
    d->followFontKit();
    OpenFace *open = d->open(face, family);
    return open ? d->settingsOf(*open, face, pixelSize) : RenderSettings();
}

void FontRenderer::clearCache()
{
    d->rows.clear();
    d->faces.clear();
}

int FontRenderer::cacheHits() const { return d->hits; }
int FontRenderer::rowsDrawn() const { return d->drawn; }

const RenderSettings &FontRenderer::Private::settingsOf(OpenFace &face, const FontFace &which, int pixelSize)
{
    if (override)
        return *override;
    auto it = face.settingsBySize.find(pixelSize);
    if (it == face.settingsBySize.end())
        it = face.settingsBySize.insert(pixelSize, RenderSettings::forFace(which.file, which.index, face.family, pixelSize));
    return *it;
}

OpenFace *FontRenderer::Private::open(const FontFace &face, const QString &family)
{
    if (face.file.isEmpty() || !library)
        return nullptr;
    const QString key = face.file + QLatin1Char('#') + QString::number(face.index);
    if (OpenFace *open = faces.object(key))
        return open;
    auto loaded = std::make_unique<OpenFace>();
    // Only a regular file is opened, without blocking: a font file that became a pipe or a
    // device since it was listed draws nothing. A file of usual size is read into memory: a face
    // mapped from its file is unmapped when it leaves the cache, and each unmapping stops every
    // processor the program ran on.
    QFile file;
    if (platform::openRegularFile(face.file, file) != platform::FileRead::Status::Read)
        return nullptr;
    FT_Error error = 0;
    if (file.size() <= kFaceReadWholeLimit) {
        loaded->bytes = file.readAll();
        error = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(loaded->bytes.constData()),
                                   FT_Long(loaded->bytes.size()), FT_Long(face.index), &loaded->ft);
    } else {
        error = FT_New_Face(library, platform::encodePath(face.file).constData(), FT_Long(face.index), &loaded->ft);
    }
    if (error != 0 || !loaded->ft) {
        loaded->ft = nullptr;
        return nullptr;
    }
    // A font with only a symbol character map (old symbol fonts) is read through it.
    if (!loaded->ft->charmap && loaded->ft->num_charmaps > 0)
        FT_Set_Charmap(loaded->ft, loaded->ft->charmaps[0]);
    loaded->hb = hb_ft_font_create_referenced(loaded->ft);
    loaded->family = family;
    OpenFace *result = loaded.get();
    faces.insert(key, loaded.release());
    return result;
}

void FontRenderer::Private::setSize(OpenFace &face, int pixelSize, bool subpixel, const RenderSettings &settings)
{
    // As Qt loads glyphs for the same settings: no hinting, else the hinting the target asks.
    int flags = FT_LOAD_DEFAULT;
    if (settings.hintStyle == 0)
        flags |= FT_LOAD_NO_HINTING;
    else if (!settings.antialias)
        flags |= FT_LOAD_TARGET_MONO;
    else if (settings.hintStyle == 1)
        flags |= FT_LOAD_TARGET_LIGHT;
    else if (subpixel)
        flags |= FT_LOAD_TARGET_LCD;
    if (settings.autohint && settings.hintStyle != 0)
        flags |= FT_LOAD_FORCE_AUTOHINT;
    // A font of bitmaps alone (colour emoji) keeps them.
    if (!settings.embeddedBitmap && FT_IS_SCALABLE(face.ft))
        flags |= FT_LOAD_NO_BITMAP;
    if (FT_HAS_COLOR(face.ft))
        flags |= FT_LOAD_COLOR;
    if (face.pixelSize == pixelSize && face.loadFlags == flags)
        return;
    face.pixelSize = pixelSize;
    face.loadFlags = flags;
    face.scale = 1.0;
    if (FT_IS_SCALABLE(face.ft)) {
        FT_Set_Pixel_Sizes(face.ft, 0, FT_UInt(pixelSize));
    } else if (face.ft->num_fixed_sizes > 0) {
        // A bitmap font: the smallest strike at least as large, else the largest; scaled.
        int best = -1;
        for (int i = 0; i < face.ft->num_fixed_sizes; ++i) {
            const FT_Pos ppem = face.ft->available_sizes[i].y_ppem;
            const FT_Pos bestPpem = best < 0 ? 0 : face.ft->available_sizes[best].y_ppem;
            const bool large = ppem >= pixelSize * 64;
            const bool bestLarge = bestPpem >= pixelSize * 64;
            if (best < 0 || (large && (!bestLarge || ppem < bestPpem)) || (!large && !bestLarge && ppem > bestPpem))
                best = i;
        }
        FT_Select_Size(face.ft, best);
        const double ppem = face.ft->available_sizes[best].y_ppem / 64.0;
        face.scale = ppem > 0 ? pixelSize / ppem : 1.0;
    }
    hb_ft_font_changed(face.hb);
    hb_ft_font_set_load_flags(face.hb, flags & ~FT_LOAD_COLOR);
}

// The writing systems the face has Qt's whole sample of (the other scripts before Latin),
// else a run of its own characters spread over its character map.
void FontRenderer::Private::workOutFallback(OpenFace &face)
{
    face.fallbackKnown = true;
    QList<QFontDatabase::WritingSystem> order;
    for (int ws = QFontDatabase::Latin + 1; ws < QFontDatabase::WritingSystemsCount; ++ws) {
        // Qt's "Symbol" sample is Latin letters: symbol fonts show their own characters.
        if (ws != QFontDatabase::Vietnamese && ws != QFontDatabase::Symbol)
            order << QFontDatabase::WritingSystem(ws);
    }
    order << QFontDatabase::Latin << QFontDatabase::Vietnamese;
    QStringList names;
    for (QFontDatabase::WritingSystem ws : std::as_const(order)) {
        const QString sample = QFontDatabase::writingSystemSample(ws);
        if (sample.trimmed().isEmpty() || !face.covers(sample))
            continue;
        face.fallbackRuns << sample;
        names << QFontDatabase::writingSystemName(ws);
        if (face.fallbackRuns.size() == kScriptSamples)
            break;
    }
    if (!face.fallbackRuns.isEmpty()) {
        face.fallbackKind = RenderedSample::ScriptSample;
        face.fallbackCaption = names.join(QStringLiteral(", ")) + QStringLiteral(" sample");
        return;
    }
    std::vector<char32_t> own;
    FT_UInt glyph = 0;
    for (FT_ULong c = FT_Get_First_Char(face.ft, &glyph); glyph != 0; c = FT_Get_Next_Char(face.ft, c, &glyph)) {
        if (isShowable(char32_t(c)))
            own.push_back(char32_t(c));
    }
    if (own.empty())
        return;
    QString run;
    const size_t count = std::min<size_t>(own.size(), kOwnCharacters);
    for (size_t i = 0; i < count; ++i) {
        const char32_t c = own[i * own.size() / count];
        run += QString::fromUcs4(&c, 1);
    }
    face.fallbackRuns << run;
    face.fallbackKind = RenderedSample::OwnCharacters;
    face.fallbackCaption = QStringLiteral("Its own characters");
}

PlacedGlyph FontRenderer::Private::renderGlyph(OpenFace &face, unsigned glyph, bool embolden, bool slant,
                                               bool subpixel, const RenderSettings &settings, const QColor &color)
{
    PlacedGlyph placed;
    if (FT_Load_Glyph(face.ft, glyph, face.loadFlags) != 0)
        return placed;
    FT_GlyphSlot slot = face.ft->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (slant) {
            FT_Matrix shear{0x10000, FT_Fixed(kSyntheticSlant * 0x10000), 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (embolden)
            FT_Outline_Embolden(&slot->outline, FT_MulFix(face.ft->units_per_EM, face.ft->size->metrics.y_scale) / 24);
        const FT_Render_Mode mode = !settings.antialias ? FT_RENDER_MODE_MONO
            : subpixel                                ? FT_RENDER_MODE_LCD
                                                      : FT_RENDER_MODE_NORMAL;
        if (FT_Render_Glyph(slot, mode) != 0)
            return placed;
    }
    const FT_Bitmap &bitmap = slot->bitmap;
    const int height = int(bitmap.rows);
    int width = int(bitmap.width);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD)
        width /= 3;
    if (width <= 0 || height <= 0)
        return placed;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb ink = color.rgba();
    for (int y = 0; y < height; ++y) {
        const uchar *src = bitmap.buffer + y * bitmap.pitch;
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO:
                if (src[x / 8] & (0x80 >> (x % 8)))
                    dst[x] = qPremultiply(ink);
                break;
            case FT_PIXEL_MODE_GRAY:
                dst[x] = qPremultiply(qRgba(qRed(ink), qGreen(ink), qBlue(ink), qAlpha(ink) * src[x] / 255));
                break;
            case FT_PIXEL_MODE_BGRA:
                dst[x] = qRgba(src[4 * x + 2], src[4 * x + 1], src[4 * x], src[4 * x + 3]);
                break;
            case FT_PIXEL_MODE_LCD: {
                const uchar *p = src + 3 * x;
                const bool bgr = settings.subpixel == 2;
                dst[x] = qRgba(bgr ? p[2] : p[0], p[1], bgr ? p[0] : p[2], std::max({p[0], p[1], p[2]}));
                placed.subpixel = true;
                break;
            }
            default:
                break;
            }
        }
    }
    placed.image = image;
    placed.rect = QRectF(slot->bitmap_left * face.scale, -slot->bitmap_top * face.scale, width * face.scale,
                         height * face.scale);
    return placed;
}

RenderedSample FontRenderer::Private::draw(OpenFace &face, const FontFace &which, const QStringList &runs,
                                           int pixelSize, bool embolden, bool slant, const QColor &color,
                                           const QColor &ground, qreal dpr, bool boxes, bool asText)
{
    RenderedSample out;
    const int devicePixels = std::max(1, int(std::lround(pixelSize * dpr)));
    const RenderSettings settings = settingsOf(face, which, devicePixels);
    // Subpixel glyphs need the ground they lie on: on none, they are drawn in grey.
    const bool subpixel = ground.isValid() && settings.horizontalSubpixel();
    if (subpixel)
        FT_Library_SetLcdFilter(library, settings.lcdFilter == 0 ? FT_LCD_FILTER_NONE
                                         : settings.lcdFilter == 2 ? FT_LCD_FILTER_LIGHT
                                         : settings.lcdFilter == 3 ? FT_LCD_FILTER_LEGACY
                                                                   : FT_LCD_FILTER_DEFAULT);
    setSize(face, devicePixels, subpixel, settings);
    const double em = devicePixels;
    const FT_Size_Metrics &metrics = face.ft->size->metrics;
    double ascent = std::max(metrics.ascender / 64.0 * face.scale, 0.8 * em);
    double descent = std::max(-metrics.descender / 64.0 * face.scale, 0.2 * em);

    struct Item { PlacedGlyph glyph; double x; bool box; };
    std::vector<Item> items;
    double pen = 1;
    hb_buffer_t *buffer = hb_buffer_create();
    for (int r = 0; r < runs.size(); ++r) {
        if (r > 0)
            pen += em; // runs of different scripts stand apart
        const QString &run = runs.at(r);
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(run.utf16()), int(run.size()), 0,
                            int(run.size()));
        hb_buffer_guess_segment_properties(buffer);
        // What stands for a phrase is a set of the font's characters, not text: a character that
        // wants a base before it (a reph, a medial) is drawn as it is, never after a dotted
        // circle the shaper would put there.
        hb_buffer_set_flags(buffer, asText ? HB_BUFFER_FLAG_DEFAULT : HB_BUFFER_FLAG_DO_NOT_INSERT_DOTTED_CIRCLE);
        hb_shape(face.hb, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned i = 0; i < count && pen < kWidestImage; ++i) {
            if (info[i].codepoint == 0) {
                // The face has no glyph for this character: a space, or a box, never another face.
                const char32_t c = run.at(int(info[i].cluster)).unicode();
                if (isBlank(c)) {
                    pen += kSpaceWidth * em;
                } else {
                    ++out.missingGlyphs;
                    if (boxes)
                        items.push_back({{}, pen, true});
                    pen += kBoxAdvance * em;
                }
                continue;
            }
            PlacedGlyph glyph = renderGlyph(face, info[i].codepoint, embolden, slant, subpixel, settings, color);
            glyph.rect.translate(pos[i].x_offset / 64.0 * face.scale, -pos[i].y_offset / 64.0 * face.scale);
            if (!glyph.image.isNull()) {
                ascent = std::max(ascent, -glyph.rect.top());
                descent = std::max(descent, glyph.rect.bottom());
                items.push_back({glyph, pen, false});
            }
            pen += pos[i].x_advance / 64.0 * face.scale;
            if (embolden)
                pen += em / 24;
        }
    }
    hb_buffer_destroy(buffer);

    const int width = std::min(kWidestImage, int(std::ceil(pen + em * (slant ? 0.3 : 0.1))) + 1);
    const int height = int(std::ceil(ascent + descent)) + 1;
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    image.fill(subpixel ? ground : QColor(Qt::transparent));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Item &item : items) {
            const double baseline = std::ceil(ascent);
            if (item.box) {
                const double w = kBoxWidth * em, h = 0.7 * em;
                p.setPen(QPen(color, std::max(1.0, dpr)));
                p.drawRect(QRectF(item.x + 0.5, baseline - h + 0.5, w, h));
                continue;
            }
            const QRectF at = item.glyph.rect.translated(std::round(item.x), baseline);
            if (!item.glyph.subpixel) {
                p.drawImage(at, item.glyph.image);
                continue;
            }
            // Channel by channel over the known ground.
            const QImage &g = item.glyph.image;
            const int left = int(at.left()), top = int(at.top());
            for (int y = 0; y < g.height(); ++y) {
                if (top + y < 0 || top + y >= image.height())
                    continue;
                const auto *src = reinterpret_cast<const QRgb *>(g.constScanLine(y));
                auto *dst = reinterpret_cast<QRgb *>(image.scanLine(top + y));
                for (int x = 0; x < g.width(); ++x) {
                    if (left + x < 0 || left + x >= image.width())
                        continue;
                    const QRgb c = src[x], b = dst[left + x];
                    auto mix = [](int bg, int fg, int cover) { return bg + (fg - bg) * cover / 255; };
                    dst[left + x] = qRgb(mix(qRed(b), color.red(), qRed(c)), mix(qGreen(b), color.green(), qGreen(c)),
                                         mix(qBlue(b), color.blue(), qBlue(c)));
                }
            }
        }
    }
    image.setDevicePixelRatio(dpr);
    out.image = image;
    out.baseline = int(std::ceil(ascent) / dpr);
    out.text = runs.join(QLatin1Char(' '));
    ++drawn;
    return out;
}

// The one rule of what a sample row shows: the phrase when the face has its characters, else
// what stands for it. Fills `runs` with the texts to draw; answers the kind, text and caption.
RenderedSample FontRenderer::Private::choose(OpenFace &face, const QString &phrase, QStringList &runs)
{
    RenderedSample out;
    if (!phrase.trimmed().isEmpty() && face.covers(phrase)) {
        runs = {phrase};
        out.kind = RenderedSample::Phrase;
    } else {
        if (!face.fallbackKnown)
            workOutFallback(face);
        runs = face.fallbackRuns;
        out.kind = runs.isEmpty() ? RenderedSample::Nothing : face.fallbackKind;
        out.caption = face.fallbackCaption;
    }
    out.text = runs.join(QLatin1Char(' '));
    return out;
}

// A row from the cache, or drawn by `make` from the face's file and kept.
template<typename Make>
static RenderedSample cachedRow(FontRenderer::Private &d, const QString &key, const FontFace &face,
                                const QString &family, Make make)
{
    if (const RenderedSample *cached = d.cached(key)) {
        ++d.hits;
        return *cached;
    }
    OpenFace *open = d.open(face, family);
    if (!open)
        return {};
    RenderedSample out = make(*open);
    out.face = face;
    d.keep(key, out);
    return out;
}

RenderedSample FontRenderer::sample(const QString &family, const QString &phrase, int pixelSize, bool bold,
                                    bool italic, const QColor &color, const QColor &ground, qreal dpr)
{
    const QString key = QStringLiteral("s|%1|%2|%3|%4|%5|%6|%7")
                            .arg(family, phrase)
                            .arg(pixelSize)
                            .arg(int(bold) * 2 + int(italic))
                            .arg(color.rgba())
                            .arg(ground.isValid() ? ground.rgba() : 0)
                            .arg(dpr);
    const FontFace face = FontKit::instance().styleFace(family, bold, italic);
    if (!fileThere(face))
        return notFound(face);
    return cachedRow(*d, key, face, family, [&](OpenFace &open) {
        QStringList runs;
        const RenderedSample choice = d->choose(open, phrase, runs);
        const bool embolden = bold && !face.isBold();
        const bool slant = italic && !face.isItalic();
        RenderedSample out;
        if (!runs.isEmpty())
            out = d->draw(open, face, runs, pixelSize, embolden, slant, color, ground, dpr, false,
                          choice.kind == RenderedSample::Phrase);
        out.kind = choice.kind;
        out.caption = choice.caption;
        out.emboldened = embolden;
        out.slanted = slant;
        return out;
    });
}

RenderedSample FontRenderer::shown(const QString &family, const QString &phrase, bool bold, bool italic)
{
    const FontFace face = FontKit::instance().styleFace(family, bold, italic);
    if (!fileThere(face))
        return notFound(face);
    d->followFontKit();
    OpenFace *open = d->open(face, family);
    if (!open)
        return {};
    QStringList runs;
    RenderedSample out = d->choose(*open, phrase, runs);
    out.face = face;
    return out;
}

RenderedSample FontRenderer::text(const QString &family, const QString &text, int pixelSize, const QColor &color,
                                  qreal dpr, const QColor &ground)
{
    if (text.isEmpty())
        return {};
    const QString key = QStringLiteral("t|%1|%2|%3|%4|%5|%6")
                            .arg(family, text)
                            .arg(pixelSize)
                            .arg(color.rgba())
                            .arg(dpr)
                            .arg(ground.isValid() ? ground.rgba() : 0);
    const FontFace face = FontKit::instance().styleFace(family, false, false);
    if (!fileThere(face))
        return notFound(face);
    return cachedRow(*d, key, face, family, [&](OpenFace &open) {
        RenderedSample out = d->draw(open, face, {text}, pixelSize, false, false, color, ground, dpr, true, true);
        out.kind = RenderedSample::Phrase;
        return out;
    });
}

bool FontRenderer::fileFound(const QString &family)
{
    return fileThere(FontKit::instance().styleFace(family, false, false));
}

bool FontRenderer::covers(const QString &family, const QString &text)
{
    const FontFace face = FontKit::instance().styleFace(family, false, false);
    d->followFontKit();
    OpenFace *open = d->open(face, family);
    return open && open->covers(text);
}

} // namespace fonts
