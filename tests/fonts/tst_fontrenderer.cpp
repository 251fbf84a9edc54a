// Sample rows and character lines drawn from a family's own font files only: the phrase, a
// sample of the font's own script, a run of its own characters, boxes for what it lacks, its
// own bold and italic faces, and the right face of a collection file.

#include "fonts/FontKit.h"
#include "fonts/FontRenderer.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QFontDatabase>
#include <QtTest>

#include <sys/stat.h>

using fonts::FontKit;
using fonts::FontRenderer;
using fonts::RenderedSample;
using testsupport::Sandbox;
namespace FontMaker = testsupport::FontMaker;

Q_DECLARE_METATYPE(fonts::RenderedSample::Kind)

namespace {

// Requested as the sample text in most tests; a family that cannot draw all of it falls back to
// another kind of sample, so tests compare the returned text, not this string.
const QString kPhrase = QStringLiteral("Find fonts fast with Quillory.");

// Counts pixels with any alpha at all, so it only measures ink on images drawn without a ground,
// where bare pixels stay fully transparent.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(line[x]) > 0;
    }
    return count;
}

// Only the first code point of each pair is compared, and spaces are skipped, so an empty text
// passes; callers check the length separately.
bool onlyCharactersOf(const QString &text, const QList<QPair<char32_t, char32_t>> &characters)
{
    for (char32_t c : text.toUcs4()) {
        if (c == U' ')
            continue;
        if (std::none_of(characters.cbegin(), characters.cend(), [c](const auto &m) { return m.first == c; }))
            return false;
    }
    return true;
}

// Writes the user's fontconfig file (none for empty rules) and has fontconfig read its
// configuration again, as it does when the fonts change.
void setUserRules(const QByteArray &rules)
{
    // Lives under the sandbox's config directory, so no real user's configuration is read or
    // changed.
    const QString file = Sandbox::configDir() + QStringLiteral("/fontconfig/fonts.conf");
    // Removed first so that empty rules leave no file at all rather than an empty fontconfig
    // element.
    QFile::remove(file);
    if (!rules.isEmpty()) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
                  + rules + "\n</fontconfig>\n");
    }
    // Invalidating alone would leave the reload to the next caller; asking for the families right
    // away rebuilds the index now, before the next row is drawn.
    FontKit::instance().invalidate();
    FontKit::instance().families();
}

// How the glyphs of an image were drawn: only fully covered and bare pixels (no grey), and
// pixels whose colour channels differ (subpixel fringes).
struct Coverage
{
    // Pixels that differ from the ground, or that have any alpha when there is no ground.
    int inked = 0;
    // Counted only without a ground: alpha strictly between 0 and 255, i.e. antialiased edges.
    int partial = 0;
    // Counted only with a ground: red, green and blue not all equal, which grey antialiasing never
    // produces.
    int fringed = 0;
};

Coverage coverageOf(const QImage &image, const QColor &ground)
{
    Coverage c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // An invalid colour means the image was drawn on transparency, so alpha is the
            // measure; a valid one means the image is opaque and colours are compared instead.
            if (ground.isValid()) {
                c.inked += p != ground;
                c.fringed += !(p.red() == p.green() && p.green() == p.blue());
            } else {
                c.inked += p.alpha() > 0;
                c.partial += p.alpha() > 0 && p.alpha() < 255;
            }
        }
    }
    return c;
}

} // namespace

// Fonts are built and activated once in initTestCase and shared by every test, so each test only
// reads the renderer's rows for families already known to FontKit.
class TestFontRenderer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void sampleShowsOnlyTheFamilysOwnGlyphs_data();
    void sampleShowsOnlyTheFamilysOwnGlyphs();
    void boldAndItalicUseTheFamilysOwnFaces_data();
    void boldAndItalicUseTheFamilysOwnFaces();
    void collectionFileDrawsItsOwnFace();
    void missingCharactersAreBoxes();
    void rowsAreCachedUntilTheFontsChange();
    void subpixelGlyphsLieOnTheirGround();
    void drawsOnlyFromARegularFontFile_data();
    void drawsOnlyFromARegularFontFile();
    void ownCharactersShowNoDottedCircle();
    void followsTheUsersFontconfigRules_data();
    void followsTheUsersFontconfigRules();

private:
    // Each entry is a single-file family; the file path is what a sample's face must report.
    QHash<QString, QString> m_files; // family -> file
    // For each family built from chosen characters: code point and the base letter paired with it
    // in the generated font.
    QHash<QString, QList<QPair<char32_t, char32_t>>> m_characters;
    // Keyed by the style names used in the bold and italic data ("regular", "bold", "bolditalic"),
    // each mapping to that face's own file.
    QHash<QString, QString> m_styled;
    // One .ttc path holding two faces; their order fixes the face indexes the collection test
    // expects.
    QString m_collection;
};

void TestFontRenderer::initTestCase()
{
    // All generated fonts go into the sandbox's temporary directory, away from the system's fonts.
    const QString dir = Sandbox::tempDir() + QStringLiteral("/render");
    const QString arabic = QFontDatabase::writingSystemSample(QFontDatabase::Arabic);
    QList<QPair<char32_t, char32_t>> privateUse;
    // Sixty-four private-use code points, each paired with a letter cycling A to Z: 0xE01B gives
    // 27 % 26 = 1, so 'B'.
    for (char32_t c = 0xE000; c < 0xE040; ++c)
        privateUse.append({c, U'A' + (c - 0xE000) % 26});
    QList<QPair<char32_t, char32_t>> lackingQ;
    // Every base character except 'Q', so the family lacks just one letter of the phrase.
    for (char32_t c : FontMaker::baseCharacters()) {
        if (c != U'Q')
            lackingQ.append({c, c});
    }
    m_characters = {
        {QStringLiteral("Quill Arabic"), testsupport::FontMaker::drawnWithBaseLetters(arabic)},
        {QStringLiteral("Quill Private"), privateUse},
        {QStringLiteral("Quill Lacking"), lackingQ},
    };
    // Built with the maker's defaults, unlike the families from m_characters, and so able to draw
    // the whole phrase.
    m_files.insert(QStringLiteral("Quill Latin"), FontMaker::makeFontFile(QStringLiteral("Quill Latin"), dir));
    for (auto it = m_characters.cbegin(); it != m_characters.cend(); ++it) {
        FontMaker::FaceSpec faceSpec;
        faceSpec.family = it.key();
        faceSpec.characters = it.value();
        m_files.insert(it.key(), FontMaker::makeFontFile(faceSpec, dir, FontMaker::defaultFileName(it.key())));
    }
    m_styled = FontMaker::makeLegacyNamedFamily(QStringLiteral("Quill Styled"), dir);
    FontMaker::FaceSpec second;
    second.family = QStringLiteral("Quill Second");
    second.characters = privateUse;
    // Quill First is placed first and Quill Second second, giving face indexes 0 and 1 in the
    // collection.
    m_collection = FontMaker::makeCollectionFile({FontMaker::makeFont(QStringLiteral("Quill First")), FontMaker::makeFont(second)},
                                                 dir + QStringLiteral("/Pair.ttc"));
    auto &kit = FontKit::instance();
    // activate returns 0 on success; every single file, styled face and the collection must
    // activate before any test draws.
    for (const QString &file : m_files.values() + m_styled.values() + QStringList{m_collection})
        QCOMPARE(kit.activate(file, true), 0);
}

void TestFontRenderer::sampleShowsOnlyTheFamilysOwnGlyphs_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<RenderedSample::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // Only a family that has every character of the phrase gets the phrase itself, with no
    // caption.
    QTest::newRow("Latin: the phrase") << "Quill Latin" << RenderedSample::Phrase << kPhrase << "";
    QTest::newRow("Arabic only: Qt's Arabic sample")
        << "Quill Arabic" << RenderedSample::ScriptSample << QFontDatabase::writingSystemSample(QFontDatabase::Arabic)
        << "Arabic sample";
    // The expected text is left empty because the run is chosen by the renderer; only its
    // characters are checked against the family's own.
    QTest::newRow("private use only: its own characters")
        << "Quill Private" << RenderedSample::OwnCharacters << "" << "Its own characters";
    // "Quillory" holds a 'Q', which this family lacks, so the phrase is refused and Qt's Latin
    // sample, drawable without Q, is shown instead.
    QTest::newRow("lacking Q: the Latin sample")
        << "Quill Lacking" << RenderedSample::ScriptSample << QFontDatabase::writingSystemSample(QFontDatabase::Latin)
        << "Latin sample";
}

void TestFontRenderer::sampleShowsOnlyTheFamilysOwnGlyphs()
{
    QFETCH(QString, family);
    QFETCH(RenderedSample::Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    const RenderedSample sample = FontRenderer::instance().sample(family, kPhrase, 24, false, false, Qt::black);
    QCOMPARE(sample.kind, kind);
    // Any fallback row is marked, so the user sees that the phrase was not drawn.
    QCOMPARE(sample.marked(), kind != RenderedSample::Phrase);
    QCOMPARE(sample.caption, caption);
    if (!text.isEmpty())
        QCOMPARE(sample.text, text);
    // Drawn from the family's own file, every glyph its own, and visible.
    QCOMPARE(sample.face.file, m_files.value(family));
    QCOMPARE(sample.missingGlyphs, 0);
    // Families made by the default maker have no character list, so only the built ones are
    // checked character by character.
    if (m_characters.contains(family))
        QVERIFY2(onlyCharactersOf(sample.text, m_characters.value(family)), qPrintable(sample.text));
    // More than four code points, so an empty or trivial run cannot satisfy the check above.
    QVERIFY(sample.text.toUcs4().size() > 4);
    QVERIFY(inkedPixels(sample.image) > 50);
    // At least the requested 24 pixels tall.
    QVERIFY(sample.image.height() >= 24);
}

void TestFontRenderer::boldAndItalicUseTheFamilysOwnFaces_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    // For the styled family the file must be its own face for that style, never the regular one
    // made heavier.
    QTest::addColumn<QString>("face"); // key of m_styled, or "" for the family's one file
    QTest::addColumn<bool>("emboldened");
    QTest::addColumn<bool>("slanted");
    QTest::newRow("plain") << "Quill Styled" << false << false << "regular" << false << false;
    QTest::newRow("bold: its bold file") << "Quill Styled" << true << false << "bold" << false << false;
    QTest::newRow("bold italic: its file") << "Quill Styled" << true << true << "bolditalic" << false << false;
    // A legacy-style family name still resolves to the bold file of the same family.
    QTest::newRow("legacy name, bold") << "Quill Styled Condensed Medium" << true << false << "bold" << false << false;
    // Quill Latin has one file only, so bold can come only from emboldening that face.
    QTest::newRow("one face, bold: synthesised") << "Quill Latin" << true << false << "" << true << false;
    QTest::newRow("one face, italic: synthesised") << "Quill Latin" << false << true << "" << false << true;
}

void TestFontRenderer::boldAndItalicUseTheFamilysOwnFaces()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, face);
    QFETCH(bool, emboldened);
    QFETCH(bool, slanted);
    auto &renderer = FontRenderer::instance();
    // The plain row is drawn alongside so the styled one can be compared against it at the same
    // 30-pixel size.
    const RenderedSample plain = renderer.sample(family, kPhrase, 30, false, false, Qt::black);
    const RenderedSample styled = renderer.sample(family, kPhrase, 30, bold, italic, Qt::black);
    QCOMPARE(styled.face.file, face.isEmpty() ? m_files.value(family) : m_styled.value(face));
    QCOMPARE(styled.emboldened, emboldened);
    QCOMPARE(styled.slanted, slanted);
    QCOMPARE(styled.kind, RenderedSample::Phrase);
    if (bold || italic)
        QVERIFY(styled.image != plain.image);
    if (bold)
        QVERIFY(inkedPixels(styled.image) > inkedPixels(plain.image));
}

void TestFontRenderer::collectionFileDrawsItsOwnFace()
{
    auto &renderer = FontRenderer::instance();
    const RenderedSample first = renderer.sample(QStringLiteral("Quill First"), kPhrase, 24, false, false, Qt::black);
    const RenderedSample second = renderer.sample(QStringLiteral("Quill Second"), kPhrase, 24, false, false, Qt::black);
    QCOMPARE(first.face.file, m_collection);
    QCOMPARE(second.face.file, m_collection);
    QCOMPARE(first.face.index, 0);
    // The index picks the face inside the collection; Quill Second holds only private-use
    // characters, so it shows its own characters rather than the phrase.
    QCOMPARE(second.face.index, 1);
    QCOMPARE(first.kind, RenderedSample::Phrase);
    QCOMPARE(second.kind, RenderedSample::OwnCharacters);
}

void TestFontRenderer::missingCharactersAreBoxes()
{
    auto &renderer = FontRenderer::instance();
    const QString line = QStringLiteral("abc xyz");
    const RenderedSample latin = renderer.text(QStringLiteral("Quill Latin"), line, 20, Qt::black);
    const RenderedSample arabic = renderer.text(QStringLiteral("Quill Arabic"), line, 20, Qt::black);
    QCOMPARE(latin.missingGlyphs, 0);
    // The six letters of "abc xyz" are all missing from the Arabic-only family; the space is not
    // counted.
    QCOMPARE(arabic.missingGlyphs, 6);
    QVERIFY(inkedPixels(arabic.image) > 0);
    // A box is the same for every character the family lacks.
    const RenderedSample a = renderer.text(QStringLiteral("Quill Arabic"), QStringLiteral("a"), 20, Qt::black);
    const RenderedSample z = renderer.text(QStringLiteral("Quill Arabic"), QStringLiteral("z"), 20, Qt::black);
    // Both "a" and "z" are missing, so each is drawn as the same box and the images match exactly.
    QCOMPARE(a.image, z.image);
    QVERIFY(a.image != renderer.text(QStringLiteral("Quill Latin"), QStringLiteral("a"), 20, Qt::black).image);
}

void TestFontRenderer::rowsAreCachedUntilTheFontsChange()
{
    auto &renderer = FontRenderer::instance();
    const QString family = QStringLiteral("Quill Latin");
    renderer.sample(family, QStringLiteral("cache me"), 33, false, false, Qt::black);
    // rowsDrawn counts real draws, so an unchanged count proves the second request came from the
    // cache.
    const int drawn = renderer.rowsDrawn();
    const RenderedSample again = renderer.sample(family, QStringLiteral("cache me"), 33, false, false, Qt::black);
    QCOMPARE(renderer.rowsDrawn(), drawn);
    // A font activated meanwhile: the index is read anew and the row drawn again.
    const QString file = FontMaker::makeFontFile(QStringLiteral("Quill Later"), Sandbox::tempDir() + QStringLiteral("/later"));
    // Activating a new font changes the index, which must drop cached rows even for families it
    // does not touch.
    QCOMPARE(FontKit::instance().activate(file, true), 0);
    QVERIFY(FontKit::instance().families().contains(QStringLiteral("Quill Later")));
    const RenderedSample later = renderer.sample(family, QStringLiteral("cache me"), 33, false, false, Qt::black);
    QCOMPARE(renderer.rowsDrawn(), drawn + 1);
    // Quill Latin itself is unchanged, so the redrawn row matches the cached one pixel for pixel.
    QCOMPARE(later.image, again.image);
}

void TestFontRenderer::subpixelGlyphsLieOnTheirGround()
{
    auto &renderer = FontRenderer::instance();
    fonts::RenderSettings lcd;
    lcd.antialias = true;
    // Settings for antialiasing with full hinting and a subpixel order; their exact numbering
    // belongs to RenderSettings.
    lcd.hintStyle = 3;
    lcd.subpixel = 1;
    renderer.setSettings(lcd);
    const QColor ground(Qt::white);
    // A ground is required: subpixel colours can only be composed onto an opaque background.
    const RenderedSample sample = renderer.sample(QStringLiteral("Quill Latin"), kPhrase, 24, false, false, Qt::black, ground);
    // Reset to the defaults before any check can fail, so later tests never draw with these
    // settings.
    renderer.setSettings(std::nullopt);
    // Opaque, the ground wherever no glyph lies, and coloured fringes where one does.
    QCOMPARE(sample.image.pixelColor(0, 0), ground);
    bool fringe = false;
    for (int y = 0; y < sample.image.height() && !fringe; ++y) {
        for (int x = 0; x < sample.image.width() && !fringe; ++x) {
            const QColor c = sample.image.pixelColor(x, y);
            QCOMPARE(c.alpha(), 255);
            // The loops stop at the first fringed pixel, so opacity is checked only up to that
            // point.
            fringe = c != ground && !(c.red() == c.green() && c.green() == c.blue());
        }
    }
    QVERIFY(fringe);
}

// The rules of the user's fontconfig file reach the glyphs: for every font, for the pattern
// (as a desktop's settings daemon writes them), for one family, and for sizes.
void TestFontRenderer::followsTheUsersFontconfigRules_data()
{
    QTest::addColumn<QByteArray>("rules");
    // "mono" means no partial alpha, "subpixel" means coloured fringes on a ground, and "changed"
    // means only that the image differs.
    QTest::addColumn<QString>("expect");  // "mono", "subpixel", "changed"
    QTest::addColumn<bool>("otherFamilyToo");
    const QByteArray noAntialias = "<edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>";
    QTest::newRow("antialias off for every font")
        << "<match target=\"font\">" + noAntialias + "</match>" << "mono" << true;
    QTest::newRow("antialias off in the pattern")
        << "<match target=\"pattern\">" + noAntialias + "</match>" << "mono" << true;
    QTest::newRow("antialias off for one family")
        << "<match target=\"font\"><test name=\"family\"><string>Quill Latin</string></test>" + noAntialias
               + "</match>"
        << "mono" << false;
    // Samples here are drawn at 24 pixels, below 30, so this size-conditional rule applies.
    QTest::newRow("antialias off below 30 pixels")
        << "<match target=\"font\"><test name=\"pixelsize\" compare=\"less\"><double>30</double></test>"
               + noAntialias + "</match>"
        << "mono" << true;
    QTest::newRow("subpixel order rgb")
        << QByteArray("<match target=\"font\"><edit name=\"rgba\" mode=\"assign\"><const>rgb</const></edit>"
                      "<edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit></match>")
        << "subpixel" << true;
    QTest::newRow("no hinting")
        << QByteArray("<match target=\"font\"><edit name=\"hinting\" mode=\"assign\"><bool>false</bool></edit>"
                      "</match>")
        << "changed" << true;
}

void TestFontRenderer::followsTheUsersFontconfigRules()
{
    QFETCH(QByteArray, rules);
    QFETCH(QString, expect);
    QFETCH(bool, otherFamilyToo);
    auto &renderer = FontRenderer::instance();
    const QString family = QStringLiteral("Quill Latin");
    const QString other = QStringLiteral("Library Serif");
    const QString phrase = QStringLiteral("Find fonts fast with Quillory");
    const QColor ground(Qt::white);
    // Only the subpixel case is drawn on a white ground; the others stay transparent so partial
    // alpha can be counted.
    const bool onGround = expect == QLatin1String("subpixel");
    auto draw = [&](const QString &which) {
        return renderer.sample(which, phrase, 24, false, false, Qt::black, onGround ? ground : QColor()).image;
    };
    setUserRules({});
    const QImage before = draw(family);
    const QImage otherBefore = draw(other);
    // Under the defaults the edges are antialiased, so a mono result afterwards shows that the
    // rule took effect.
    QVERIFY(coverageOf(before, QColor()).partial > 0 || onGround); // the defaults antialias
    setUserRules(rules);
    const QImage after = draw(family);
    const QImage otherAfter = draw(other);
    // The rules are cleared before any check, so a failing row cannot leave them in place for the
    // rows after it.
    setUserRules({});

    const Coverage c = coverageOf(after, onGround ? ground : QColor());
    QVERIFY(c.inked > 100);
    if (expect == QLatin1String("mono")) {
        QCOMPARE(c.partial, 0);
        // Library Serif is mono only when the rule covers every font, not when it names Quill
        // Latin alone.
        QCOMPARE(coverageOf(otherAfter, QColor()).partial == 0, otherFamilyToo);
    } else if (expect == QLatin1String("subpixel")) {
        // Without the rules the same grounded row has no fringes, so any fringe after them comes
        // from the rules.
        QCOMPARE(coverageOf(before, ground).fringed, 0);
        QVERIFY(c.fringed > 0);
    } else {
        QVERIFY(after != before);
    }
    if (!otherFamilyToo)
        QCOMPARE(otherAfter, otherBefore);
    // Back to the defaults: drawn as before.
    QCOMPARE(draw(family), before);
}

void TestFontRenderer::drawsOnlyFromARegularFontFile_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::newRow("removed") << "removed";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a link to /dev/zero") << "device";
    QTest::newRow("a folder") << "folder";
}

// A listed font whose file was removed or replaced since, its row drawn before: the row is left
// empty at once (without waiting on a pipe or reading a device) and says that the file is not
// found, on the list's ground and selected, never drawn from the face read before.
void TestFontRenderer::drawsOnlyFromARegularFontFile()
{
    QFETCH(QString, replacement);
    // Each data row gets its own family and file, so rows do not share cached samples.
    const QString family = QStringLiteral("Quill Replaced ") + replacement;
    const QString file = FontMaker::makeFontFile(family, Sandbox::tempDir() + QStringLiteral("/replaced"));
    QCOMPARE(FontKit::instance().activate(file, true), 0);
    QVERIFY(FontKit::instance().families().contains(family));
    auto &renderer = FontRenderer::instance();
    // Drawn once while the file is intact, so a cached row and a read face exist before the file
    // changes.
    QCOMPARE(renderer.sample(family, kPhrase, 24, false, false, Qt::black, Qt::white).kind, RenderedSample::Phrase);
    QVERIFY(QFile::remove(file));
    const QByteArray path = QFile::encodeName(file);
    // Each replacement sits at the same path: a FIFO that would block a reader, a symlink to an
    // endless device, or a directory.
    if (replacement == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (replacement == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    else if (replacement == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(file));
    // Checked with a ground and without, since both are drawn and cached separately.
    for (const QColor &ground : {QColor(Qt::white), QColor()}) {
        const RenderedSample row = renderer.sample(family, kPhrase, 24, false, false, Qt::black, ground);
        QCOMPARE(row.kind, RenderedSample::Nothing);
        QVERIFY(row.image.isNull());
        QVERIFY(row.fileNotFound);
        QCOMPARE(row.caption, QStringLiteral("file not found"));
    }
    // shown reports the row's last state, here the missing file.
    QVERIFY(renderer.shown(family, kPhrase).fileNotFound);
    // Plain text lines for the family must also refuse to draw.
    QVERIFY(renderer.text(family, QStringLiteral("abc"), 20, Qt::black).image.isNull());
}

// A run of a font's own characters never starts with, nor holds, a dotted circle: neither
// the font's own (a placeholder for marks) nor one the shaper would put before a character
// that needs a base (a dot reph first, in a font whose layout names no script).
void TestFontRenderer::ownCharactersShowNoDottedCircle()
{
    const QString dir = Sandbox::tempDir() + QStringLiteral("/circle");
    // 0x0D4E paired with 'I', followed below by fifteen private-use points paired with 'A' to 'O'.
    QList<QPair<char32_t, char32_t>> characters{{0x0D4E, U'I'}};
    for (char32_t c = 0xE000; c < 0xE00F; ++c)
        characters.append({c, U'A' + (c - 0xE000)});
    QStringList families;
    for (const bool circle : {false, true}) {
        FontMaker::FaceSpec face;
        face.family = circle ? QStringLiteral("Quill Reph Circle") : QStringLiteral("Quill Reph");
        face.characters = characters;
        // Only the second family holds U+25CC; otherwise the two are built from the same
        // characters.
        if (circle)
            face.characters.append({0x25CC, U'W'});
        QByteArray bytes = FontMaker::makeFont(face);
        // Its glyph substitutions named by no script: the shaper picks by the text's script.
        const int tables = (uchar(bytes.at(4)) << 8) | uchar(bytes.at(5));
        for (int i = 0; i < tables; ++i) {
            // Table records start at offset 12, sixteen bytes each, with the four-byte tag first;
            // a changed tag means the table is no longer found as GSUB.
            if (bytes.mid(12 + 16 * i, 4) == "GSUB")
                bytes.replace(12 + 16 * i, 4, "GSUA");
        }
        const QString file = dir + QLatin1Char('/') + FontMaker::defaultFileName(face.family);
        QDir().mkpath(dir);
        QFile out(file);
        // The write must return the full size, or the file would be a truncated font.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        QCOMPARE(FontKit::instance().activate(file, true), 0);
        families << face.family;
    }
    auto &renderer = FontRenderer::instance();
    const RenderedSample plain = renderer.sample(families.at(0), kPhrase, 24, false, false, Qt::black);
    const RenderedSample withCircle = renderer.sample(families.at(1), kPhrase, 24, false, false, Qt::black);
    QCOMPARE(withCircle.kind, RenderedSample::OwnCharacters);
    QVERIFY(withCircle.text.startsWith(QChar(0x0D4E)));
    QVERIFY(!withCircle.text.contains(QChar(0x25CC)));
    // Drawn as the same font without a dotted circle draws it.
    QCOMPARE(withCircle.text, plain.text);
    QCOMPARE(withCircle.image, plain.image);
}

QUILLORY_TEST_MAIN(TestFontRenderer)

#include "tst_fontrenderer.moc"
