#pragma once

#include <QByteArray>
#include <QString>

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
