#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace testsupport {

// Makes real TrueType fonts with any family name for tests and the bench: a copy of the
// fixture base face (a cut-down DejaVu Sans, see tests/fixtures/fonts/LICENSE) whose 'name'
// table is rewritten (family, style, full name, PostScript name, typographic family and
// style; Windows UTF-16 and Mac Roman records) with the checksums made right again, so that
// fontconfig, FreeType and Qt all read the new family.
namespace FontMaker {

enum class Style { Regular, Bold, Italic, BoldItalic };

// "Regular", "Bold", "Italic", "Bold Italic".
QString styleName(Style style);
// "Bold" -> Bold, "Italic" -> Italic, "Bold Italic"/"BoldItalic" -> BoldItalic, else Regular.
Style styleFromName(const QString &name);

// The folder of the committed fixture fonts and the base faces in it.
QString fixtureFontsDir();
QString baseFontFile(Style style = Style::Regular);

// The bytes of a font of that family and style; empty when the base font cannot be read.
QByteArray makeFont(const QString &family, Style style = Style::Regular);

// A face described more closely: legacy names apart from the typographic ones, weight and
// width classes, and the characters it maps.
struct FaceSpec
{
    QString family;          // the typographic family (name 16)
    Style style = Style::Regular;
    QString legacyFamily;    // name 1 ("Family Condensed Medium"); the family when empty
    QString typographicStyle; // name 17 ("Condensed Medium"); the style's name when empty
    int weightClass = 0;     // OS/2 weight and width classes; the base's when 0
    int widthClass = 0;
    // When not empty, the only characters the font maps: each code point drawn with the base
    // face's glyph of the second one (so a font "has" Arabic or private-use characters).
    QList<QPair<char32_t, char32_t>> characters;
    // The line's height (ascent, descent and line gap) as a multiple of the base face's, as
    // fonts of scripts with tall stacks and marks have it.
    double lineScale = 1.0;
    // Every glyph and the line's height drawn this many times as large (the units per em
    // divided by it), as a script's fallback face with larger letters and deeper marks than
    // the interface font draws them.
    double glyphScale = 1.0;
    // When above 0, the ink of every glyph wider than three times this many font units reaches
    // this far past its advance on both sides (as a strong italic's slant does): its advance
    // shrinks and its ink moves left.
    int inkOverhang = 0;
};
QByteArray makeFont(const FaceSpec &faceSpec);
// Every character of the text mapped to a letter of the base face in turn, spaces kept: the
// characters of a face that "has" the text's script.
QList<QPair<char32_t, char32_t>> drawnWithBaseLetters(const QString &text);
QString makeFontFile(const FaceSpec &faceSpec, const QString &dir, const QString &fileName);
// The base face's characters (every code point its character map holds).
QList<char32_t> baseCharacters();
// One typographic family in four files whose legacy names differ, written into the folder:
// "regular", "medium" (legacy family "<family> Condensed Medium", weight 500, condensed),
// "bold" and "bolditalic", each key giving its file.
QHash<QString, QString> makeLegacyNamedFamily(const QString &family, const QString &dir);
// A collection file (.ttc) holding the given fonts' bytes as its faces 0, 1, ...
QString makeCollectionFile(const QList<QByteArray> &fonts, const QString &path);
// A collection file (.ttc) with a Regular face of each family, in that order: the faces share
// every table of the base face but their names, so that thousands of families take a few
// megabytes (a family's face is some 600 bytes).
QString makeFamiliesCollection(const QStringList &families, const QString &path);

// The file name makeFontFile gives when none is asked for: the family without spaces and
// characters a file name should not hold, "-" and the style without spaces, ".ttf".
QString defaultFileName(const QString &family, Style style = Style::Regular);

// Writes a font of that family into the folder (created when missing) and answers the file's
// absolute path, or "" on failure. An existing file of that name is replaced.
QString makeFontFile(const QString &family, const QString &dir, Style style = Style::Regular,
                     const QString &fileName = QString());
QString makeFontFile(const QString &family, const QString &dir, const QString &style);

// Writes bytes that are no font (random, empty, or the first `keep` bytes of a real font).
QString makeRandomFile(const QString &path, int size = 4096);
QString makeEmptyFile(const QString &path);
QString makeTruncatedFont(const QString &family, const QString &path, int keep = 600);

} // namespace FontMaker
} // namespace testsupport
