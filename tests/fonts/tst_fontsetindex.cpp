// fontconfig's answers from the program's index of its font sets are fontconfig's own: the
// best match for a face's file (what Qt asks for every face it loads) and the fonts having a
// character (what the short lists of fallback families are chosen from), with fonts activated
// for the process and fonts installed during the run among them.
#include "fonts/FallbackFamilies.h"
#include "fonts/FontKit.h"
#include "fonts/FontSetIndex.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFontMetricsF>
#include <QtTest>

#include <fontconfig/fontconfig.h>

using fonts::FontKit;
using fonts::FontSetIndex;
using testsupport::Sandbox;
namespace FontMaker = testsupport::FontMaker;

namespace {

const QString kThaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780");
const QString kEthiopic = QStringLiteral(u"\u1230\u120B\u121D");

// What fontconfig answers over every font of the current configuration.
FcPattern *wholeMatch(FcPattern *pattern)
{
    FcConfig *config = FcConfigGetCurrent();
    FcFontSet *sets[2];
    int count = 0;
    for (FcSetName name : {FcSetSystem, FcSetApplication}) {
        if (FcFontSet *set = FcConfigGetFonts(config, name))
            sets[count++] = set;
    }
    FcResult result = FcResultNoMatch;
    return FcFontSetMatch(config, sets, count, pattern, &result);
}

// The pattern Qt asks fontconfig's match for when it loads a face.
FcPattern *facePattern(const QString &family, const QString &file, int index, double pixelSize)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(QFile::encodeName(file).constData()));
    FcPatternAddInteger(pattern, FC_INDEX, index);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

QString fileOf(FcPattern *font)
{
    FcChar8 *file = nullptr;
    return font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch ? QFile::decodeName(reinterpret_cast<const char *>(file)) : QString();
}

// The file of the face the program's FcFontMatch gives for a face of `file`.
QString matchedFile(const QString &file)
{
    FcPattern *pattern = facePattern(QStringLiteral("x"), file, 0, 20);
    FcResult result = FcResultNoMatch;
    FcPattern *ours = FcFontMatch(nullptr, pattern, &result);
    const QString matched = fileOf(ours);
    FcPatternDestroy(ours);
    FcPatternDestroy(pattern);
    return matched;
}

// The fonts having `ch`, as "family|file|index|style" lines in the order given.
QStringList described(FcFontSet *set)
{
    QStringList lines;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *family = nullptr, *style = nullptr;
        int index = -1;
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family);
        FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style);
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(QString::fromUtf8(reinterpret_cast<const char *>(family)), fileOf(set->fonts[i]))
                     .arg(index)
                     .arg(QString::fromUtf8(reinterpret_cast<const char *>(style)));
    }
    return lines;
}

// The fonts having `ch`, listed by the index and by fontconfig over every font.
QPair<QStringList, QStringList> listedBoth(char32_t ch)
{
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_LANG, FC_CHARSET, FC_WEIGHT,
                                            static_cast<char *>(nullptr));
    FcPattern *pattern = FcPatternCreate();
    FcCharSet *characters = FcCharSetCreate();
    FcCharSetAddChar(characters, FcChar32(ch));
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcCharSetDestroy(characters);
    FcFontSet *indexed = FontSetIndex::instance().listHaving(ch, pattern, objects);
    FcFontSet *whole = FcFontList(nullptr, pattern, objects);
    const QPair<QStringList, QStringList> both{described(indexed), described(whole)};
    if (indexed)
        FcFontSetDestroy(indexed);
    if (whole)
        FcFontSetDestroy(whole);
    FcPatternDestroy(pattern);
    FcObjectSetDestroy(objects);
    return both;
}

QString makeScriptFont(const QString &family, const QString &text, const QString &dir,
                       FontMaker::Style style = FontMaker::Style::Regular)
{
    FontMaker::FaceSpec face;
    face.family = family;
    face.style = style;
    face.characters = FontMaker::drawnWithBaseLetters(text + QLatin1Char(' '));
    return FontMaker::makeFontFile(face, dir, FontMaker::defaultFileName(family, style));
}

} // namespace

class TestFontSetIndex : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void matchIsFontconfigsOwn_data();
    void matchIsFontconfigsOwn();
    void qtLoadsFacesThroughIt();
    void activatedAndInstalledFontsAreFound();
    void fontsHavingACharacterAreFontconfigsList_data();
    void fontsHavingACharacterAreFontconfigsList();
    void shortListIsTheScriptsFamiliesInOrder();

private:
    QString m_dir;
    QString m_collection;
};

void TestFontSetIndex::initTestCase()
{
    m_dir = Sandbox::systemFontsDir() + QStringLiteral("/index");
    QVERIFY(!makeScriptFont(QStringLiteral("Index Thaana"), kThaana, m_dir).isEmpty());
    // Bold: fontconfig ranks it after the regular one, whatever order it reads them in.
    QVERIFY(!makeScriptFont(QStringLiteral("Index Thaana Second"), kThaana, m_dir, FontMaker::Style::Bold).isEmpty());
    QVERIFY(!makeScriptFont(QStringLiteral("Index Ethiopic"), kEthiopic, m_dir).isEmpty());
    // Two families in one collection file: the face asked for is told apart by its index.
    m_collection = FontMaker::makeCollectionFile(
        {FontMaker::makeFont(QStringLiteral("Index Pair One")), FontMaker::makeFont(QStringLiteral("Index Pair Two"), FontMaker::Style::Bold)},
        m_dir + QStringLiteral("/IndexPair.ttc"));
    QVERIFY(!m_collection.isEmpty());
    for (int k = 0; k < 40; ++k)
        QVERIFY(!FontMaker::makeFontFile(QStringLiteral("Index Other %1").arg(k), m_dir + QStringLiteral("/others")).isEmpty());
    FontKit::instance().invalidate();
    QVERIFY(FontKit::instance().families().contains(QStringLiteral("Index Pair Two")));
}

void TestFontSetIndex::cleanupTestCase()
{
    QDir(m_dir).removeRecursively();
    FontKit::instance().invalidate();
    FontKit::instance().families();
}

void TestFontSetIndex::matchIsFontconfigsOwn_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("byFile"); // found among the file's faces alone
    QTest::newRow("fixture") << Sandbox::fixtureFamily() << Sandbox::fixtureFile(Sandbox::fixtureFamily()) << 0 << true;
    QTest::newRow("bold face") << Sandbox::fixtureFamily() << Sandbox::fixtureBoldFile() << 0 << true;
    QTest::newRow("script font") << QStringLiteral("Index Thaana") << m_dir + QStringLiteral("/IndexThaana-Regular.ttf") << 0 << true;
    QTest::newRow("collection, first face") << QStringLiteral("Index Pair One") << m_collection << 0 << true;
    QTest::newRow("collection, second face") << QStringLiteral("Index Pair Two") << m_collection << 1 << true;
    QTest::newRow("not installed") << QStringLiteral("Index Thaana") << m_dir + QStringLiteral("/gone.ttf") << 0 << false;
}

// The best match for a pattern naming a file is the one fontconfig finds over every font,
// with the same rendering settings; a file that is not installed is matched over every font.
void TestFontSetIndex::matchIsFontconfigsOwn()
{
    QFETCH(QString, family);
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(bool, byFile);
    for (const double size : {12.0, 33.5}) {
        FcPattern *pattern = facePattern(family, file, index, size);
        const int before = FontSetIndex::instance().fileMatches();
        FcResult result = FcResultNoMatch;
        FcPattern *ours = FcFontMatch(nullptr, pattern, &result);
        QCOMPARE(FontSetIndex::instance().fileMatches() - before, byFile ? 1 : 0);
        FcPattern *whole = wholeMatch(pattern);
        QVERIFY(ours && whole);
        QCOMPARE(result, FcResultMatch);
        if (byFile)
            QCOMPARE(fileOf(ours), file);
        QVERIFY2(FcPatternEqual(ours, whole), qPrintable(fileOf(ours) + QStringLiteral(" / ") + fileOf(whole)));
        FcPatternDestroy(ours);
        FcPatternDestroy(whole);
        FcPatternDestroy(pattern);
    }
}

// Every face Qt loads asks the match by file (the program's FcFontMatch is the one Qt calls).
void TestFontSetIndex::qtLoadsFacesThroughIt()
{
    const int before = FontSetIndex::instance().fileMatches();
    QFont font(Sandbox::fixtureFamily());
    font.setPixelSize(57);
    font.setStyleStrategy(QFont::NoFontMerging);
    QVERIFY(QFontMetricsF(font).height() > 0);
    QVERIFY(FontSetIndex::instance().fileMatches() > before);
}

// A font activated for the process after the index was made, and one installed while the
// program runs, are matched by their files and listed for their characters; a font taken back
// is no longer.
void TestFontSetIndex::activatedAndInstalledFontsAreFound()
{
    FontKit &kit = FontKit::instance();
    const char32_t ethiopic = kEthiopic.toUcs4().first();
    const QString loose = makeScriptFont(QStringLiteral("Index Loose Ethiopic"), kEthiopic, Sandbox::tempDir() + QStringLiteral("/loose"));
    QVERIFY(!loose.isEmpty());
    QVERIFY(listedBoth(ethiopic).first.join(QLatin1Char('\n')).count(QLatin1String("Index Loose Ethiopic")) == 0);
    QCOMPARE(kit.activate(loose, true), 0);
    for (const QString &file : {loose, m_dir + QStringLiteral("/IndexEthiopic-Regular.ttf")})
        QCOMPARE(matchedFile(file), file);
    auto [indexed, whole] = listedBoth(ethiopic);
    QCOMPARE(indexed, whole);
    QVERIFY(indexed.join(QLatin1Char('\n')).contains(QLatin1String("Index Loose Ethiopic")));
    QCOMPARE(kit.deactivate(loose), 0);
    std::tie(indexed, whole) = listedBoth(ethiopic);
    QCOMPARE(indexed, whole);
    QVERIFY(!indexed.join(QLatin1Char('\n')).contains(QLatin1String("Index Loose Ethiopic")));

    // Installed during the run: fontconfig reads its folders again.
    const QString installed = makeScriptFont(QStringLiteral("Index Late Ethiopic"), kEthiopic, m_dir + QStringLiteral("/late"));
    QVERIFY(!installed.isEmpty());
    kit.invalidate();
    QVERIFY(kit.families().contains(QStringLiteral("Index Late Ethiopic")));
    std::tie(indexed, whole) = listedBoth(ethiopic);
    QCOMPARE(indexed, whole);
    QVERIFY(indexed.join(QLatin1Char('\n')).contains(QLatin1String("Index Late Ethiopic")));
    QCOMPARE(matchedFile(installed), installed);
}

void TestFontSetIndex::fontsHavingACharacterAreFontconfigsList_data()
{
    QTest::addColumn<uint>("ch");
    QTest::addColumn<int>("least"); // how many fonts have it, at least
    QTest::newRow("thaana") << uint(kThaana.toUcs4().first()) << 2;
    QTest::newRow("ethiopic") << uint(kEthiopic.toUcs4().first()) << 1;
    QTest::newRow("latin") << uint(U'Q') << 40;
    QTest::newRow("no font has it") << uint(0x10FF0) << 0;
}

// The fonts having a character, from the index, are fontconfig's own list, in its order.
void TestFontSetIndex::fontsHavingACharacterAreFontconfigsList()
{
    QFETCH(uint, ch);
    QFETCH(int, least);
    const auto [indexed, whole] = listedBoth(char32_t(ch));
    QCOMPARE(indexed, whole);
    QVERIFY(indexed.size() >= least);
}

// A script's short list: the installed families having its characters, in fontconfig's order
// for its language, the same as fontconfig's sort of every font gives.
void TestFontSetIndex::shortListIsTheScriptsFamiliesInOrder()
{
    fonts::FallbackFamilies::instance().clear();
    const char32_t thaana = kThaana.toUcs4().first();
    const QStringList list = fonts::FallbackFamilies::instance().familiesFor(thaana);
    FcPattern *pattern = FcPatternCreate();
    FcCharSet *characters = FcCharSetCreate();
    FcCharSetAddChar(characters, FcChar32(thaana));
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcCharSetDestroy(characters);
    FcLangSet *languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8 *>("dv"));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcLangSetDestroy(languages);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet *sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    QStringList expected;
    for (int i = 0; sorted && i < sorted->nfont && expected.size() < fonts::FallbackFamilies::kShortList; ++i) {
        FcCharSet *has = nullptr;
        FcChar8 *family = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, thaana)
            || FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(family));
        if (!expected.contains(name))
            expected << name;
    }
    if (sorted)
        FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    QCOMPARE(list, expected);
    QCOMPARE(list, (QStringList{QStringLiteral("Index Thaana"), QStringLiteral("Index Thaana Second")}));
}

QUILLORY_TEST_MAIN(TestFontSetIndex)
#include "tst_fontsetindex.moc"
