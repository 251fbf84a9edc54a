#pragma once

#include "fonts/FontKit.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

struct _FcPattern;
typedef struct _FcPattern FcPattern;

namespace fonts {

// How the desktop wants a face's glyphs drawn: fontconfig's answer for that face at that size,
// the user's own rules (a family, a size, the whole desktop) taken in, as Qt's own text gets it.
struct RenderSettings
{
    bool antialias = true;
    int hintStyle = 1;      // 0 none, 1 slight, 2 medium, 3 full
    int subpixel = 0;       // fontconfig's rgba: 0 unknown, 1 rgb, 2 bgr, 3 vrgb, 4 vbgr, 5 none
    int lcdFilter = 1;      // fontconfig's lcdfilter: 0 none, 1 default, 2 light, 3 legacy
    bool autohint = false;
    bool embeddedBitmap = true;
    // What a pattern fontconfig answered says (the defaults above where it says nothing).
    static RenderSettings fromPattern(FcPattern *pattern);
    // fontconfig's answer for the face of `file` (its `index`) at `pixelSize`.
    static RenderSettings forFace(const QString &file, int index, const QString &family, int pixelSize);
    bool horizontalSubpixel() const { return antialias && (subpixel == 1 || subpixel == 2); }
    bool operator==(const RenderSettings &) const = default;
};

// What a sample row shows. The phrase when the family has every character of it; else a
// sample of the writing systems the font supports; else a run of the font's own characters
// (symbols, icons, emoji). Anything but the phrase is marked for the user.
struct RenderedSample
{
    enum Kind { Phrase, ScriptSample, OwnCharacters, Nothing };
    Kind kind = Nothing;
    QString text;        // what was drawn
    QString caption;     // for a marked row: what it shows ("Arabic sample", "Its own characters",
                         // "file not found")
    QImage image;        // the glyphs, device pixels (devicePixelRatio set)
    int baseline = 0;    // the baseline's y in the image, device-independent pixels
    FontFace face;       // the one face every glyph came from
    bool emboldened = false; // bold asked of a family with no bold face
    bool slanted = false;    // italic asked of a family with no italic face
    int missingGlyphs = 0;   // glyphs the face lacks among those drawn (boxes)
    // The face's file is not there (removed since the fonts were listed, or no longer a
    // regular file): nothing is drawn, and the caption says so.
    bool fileNotFound = false;
    bool marked() const { return kind != Phrase; }
};

// Draws text from one family's own font files, and from nothing else: FreeType renders,
// HarfBuzz shapes; fontconfig is asked only how the desktop wants each face drawn. Rows are
// cached.
class FontRenderer
{
public:
    static FontRenderer &instance();
    ~FontRenderer();

    // A sample row of the family: the phrase or what stands for it (above), in `color` on a
    // transparent ground (on `ground` when it is valid and the desktop draws subpixel glyphs).
    RenderedSample sample(const QString &family, const QString &phrase, int pixelSize, bool bold, bool italic,
                          const QColor &color, const QColor &ground = QColor(), qreal dpr = 1.0);
    // What sample() shows of the family, without drawing it: its kind, text (the runs joined
    // by a space) and caption; no image.
    RenderedSample shown(const QString &family, const QString &phrase, bool bold = false, bool italic = false);
    // The text in the family's glyphs, a box in place of every character the family lacks (on
    // `ground` when it is valid and the desktop draws subpixel glyphs).
    RenderedSample text(const QString &family, const QString &text, int pixelSize, const QColor &color,
                        qreal dpr = 1.0, const QColor &ground = QColor());
    // Whether the family's plain face has a glyph for every character of the text (spaces
    // and controls aside).
    bool covers(const QString &family, const QString &text);
    // Whether the file of the family's plain face is there to draw from (a regular file):
    // false for a family whose file was removed after it was listed, or that the font kit no
    // longer knows. Such a family is named with "(file not found)", never drawn in another font.
    bool fileFound(const QString &family);

    // The settings the family's face is drawn with at `pixelSize` (device pixels).
    RenderSettings settingsFor(const QString &family, int pixelSize, bool bold = false, bool italic = false);
    // Every face drawn with `settings` in place of fontconfig's (for tests); nullopt: fontconfig's.
    void setSettings(const std::optional<RenderSettings> &settings);

    void clearCache();
    // Rows answered from the cache and rows drawn (for the benchmark).
    int cacheHits() const;
    int rowsDrawn() const;

    struct Private;

private:
    FontRenderer();
    std::unique_ptr<Private> d;
};

} // namespace fonts
