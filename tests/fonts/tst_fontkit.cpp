/*
 * Tests the font kit singleton against a sandboxed fontconfig setup. The areas covered are listing
 * families, case-insensitive lookup, sorting paths into locations, activating fonts for this
 * process or installing them into the user's folder, re-reading the index when fonts change (also
 * inside a walk that lets events run), and making fonts Qt draws without fallback. Before each
 * test, init restores the fixture fonts and checks that only the fixture families are listed and
 * nothing is activated, so every test must take back what it activates. The helpers compare the
 * kit with three other views: fontconfig in this process, fc-list in a child process, and Qt's
 * database. rebuildCount shows when a full listing took place.
 */
#include "fonts/FontKit.h"
#include "platform/Application.h"
#include "platform/Walk.h"
#include "support/FileSystems.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <optional>

#include <fontconfig/fontconfig.h>

using fonts::FontKit;
using fonts::FontLocation;
using testsupport::Sandbox;
namespace FontMaker = testsupport::FontMaker;

// Registers FontLocation as a metatype so that location_data can use it as a QTest column type and
// location can fetch it.
Q_DECLARE_METATYPE(fonts::FontLocation)

namespace {

// The families a second process sees through fontconfig.
QStringList familiesInOtherProcess()
{
    QProcess fcList;
    // The child gets the sandbox's environment, so it reads the same fontconfig setup and caches
    // as this process, but none of this process's in-memory activations.
    fcList.setProcessEnvironment(Sandbox::processEnvironment());
    // The format prints the family of each font followed by a newline, so the output splits into
    // one entry per font.
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{family}\\n")});
    // On a 30 s timeout a single marker entry is returned instead of a family list, so no check
    // that a family is present can pass.
    if (!fcList.waitForFinished(30000))
        return {QStringLiteral("<fc-list did not finish>")};
    // SkipEmptyParts drops the empty piece after the last newline and any blank lines.
    return QString::fromUtf8(fcList.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The families fontconfig lists in this process.
QStringList fontconfigFamilies()
{
    QStringList names;
    // An empty pattern matches every font that fontconfig knows.
    FcPattern *pattern = FcPatternCreate();
    // Only the family property is asked for, so each listed pattern carries family names and
    // nothing else.
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // A null config means the current default one, which is where this process's activations are
    // added; if listing fails, the empty list is returned.
    if (FcFontSet *set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *name = nullptr;
            // Only index 0, the first family name of each font, is taken; names may repeat across
            // faces, which is harmless because callers only test contains().
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
                names << QString::fromUtf8(reinterpret_cast<const char *>(name));
        }
        // The font set, object set and pattern are all created here and freed before returning.
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

// Gives Qt's family list with any foundry suffix cut off: a name such as "Foo [Bar]" becomes
// "Foo", and a name with no " [" is kept whole.
QStringList qtFamilies()
{
    QStringList names;
    for (const QString &name : QFontDatabase::families())
        names << name.section(QStringLiteral(" ["), 0, 0);
    return names;
}

// Whether Qt draws the family with a face of its own (no fallback).
bool qtDraws(const QString &family)
{
    // A font that names only this family; QFontInfo then reports the family Qt actually matched.
    QFont font;
    font.setFamilies({family});
    // The match ignores case, since the kit may hand Qt a spelling that differs in case from the
    // family's own; a fallback face reports another family and gives false.
    return QFontInfo(font).family().compare(family, Qt::CaseInsensitive) == 0;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, such as one that was moved away, gives an empty array, so a
    // comparison with the original bytes fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without the suffix;
// init runs before every test function and every data row.
class TestFontKit : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void familiesAreTheFixturesSorted();
    void familyFileIsTheRegularFace();
    void hasFamilyIgnoresCase_data();
    void hasFamilyIgnoresCase();
    void isFontFileReadsTheFamily();
    void legacyNamesAreNoFamiliesOfTheirOwn();
    void styleFacePicksTheFamilysOwnFiles_data();
    void styleFacePicksTheFamilysOwnFiles();

    void location_data();
    void location();
    void defaultRootsClassifyTheDistributionFolders();

    void localActivationIsSeenByThisProcessOnly();
    void activationRefusesWhatIsNoFont_data();
    void activationRefusesWhatIsNoFont();
    void activationForAllProgramsInstallsIntoTheUserFolder();
    void installAfterLocalActivationDrawsFromTheNewPath();
    void installNeverReplacesAnInstalledFile();
    void installFromAnotherFileSystem_data();
    void installFromAnotherFileSystem();

    void indexIsNotRebuiltWhenNothingChanged();
    void fontInstalledByAnotherProgramIsPickedUp();
    void fontsChangedDuringAWalkAreReadWhileEventsRun();
    void everyFamilyAFontIsMadeOfIsQtsOwn_data();
    void everyFamilyAFontIsMadeOfIsQtsOwn();
    void installInsideAWalkRefreshesTheFolderWhileEventsRun();
    void activatedFontsSurviveTheReread();
    void quitDuringTheRereadEndsItCleanly();
    void takingBackNeedsNoNewListing_data();
    void takingBackNeedsNoNewListing();
    void rereadAStoppedWalkLeftIsTakenInWhileEventsRun_data();
    void rereadAStoppedWalkLeftIsTakenInWhileEventsRun();

    void resolveFamily_data();
    void resolveFamily();
    void fontForNeverNamesAMissingFamily();
    void fontForNeverNamesAFamilyWhoseFilesAreGone();
    void sampleFontDrawsNoOtherFontsGlyphs();
};

void TestFontKit::init()
{
    // Puts the sandbox's fixture fonts back, so fonts that an earlier test dropped into or removed
    // from the font folders do not carry over.
    Sandbox::restoreFixtureFonts();
    // Every test starts from the fixture list exactly, which also forces the first listing of the
    // run here.
    QCOMPARE(FontKit::instance().families(), Sandbox::fixtureFamilies());
    // Tests that activate fonts must deactivate them before they end, or the next test's init
    // fails here.
    QVERIFY(FontKit::instance().activatedFiles().isEmpty());
}

void TestFontKit::familiesAreTheFixturesSorted()
{
    auto &kit = FontKit::instance();
    const QStringList families = kit.families();
    QCOMPARE(families, Sandbox::fixtureFamilies());
    // Splits the sorted list by the location of each family's regular file; because the order is
    // kept, each subset must also equal its own sorted fixture list.
    for (auto where : {FontLocation::Users, FontLocation::System, FontLocation::Library}) {
        QStringList listed;
        for (const QString &family : families) {
            if (kit.location(kit.familyFile(family)) == where)
                listed << family;
        }
        QCOMPARE(listed, Sandbox::fixtureFamilies(where));
    }
    // Qt itself also lists generic aliases, which are no installed families.
    QVERIFY(!families.contains(QStringLiteral("Sans Serif")));
    QVERIFY(!families.contains(QStringLiteral("Monospace")));
}

void TestFontKit::familyFileIsTheRegularFace()
{
    auto &kit = FontKit::instance();
    const QString family = Sandbox::fixtureFamily();
    // The fixture family has two files, and familyFile must give the regular one for any case of
    // the name.
    QCOMPARE(kit.familyFiles(family).size(), 2);
    QCOMPARE(kit.familyFile(family), Sandbox::fixtureFile(family));
    QCOMPARE(kit.familyFile(family.toUpper()), Sandbox::fixtureFile(family));
    QCOMPARE(kit.familyFile(QStringLiteral("User Script")), Sandbox::fixtureFile(QStringLiteral("User Script")));
    // Unknown and empty names both give an empty path rather than a fallback file.
    QCOMPARE(kit.familyFile(QStringLiteral("No Such Family")), QString());
    QCOMPARE(kit.familyFile(QString()), QString());

    // A family with no regular face gives its first face.
    const QString dir = Sandbox::tempDir() + QStringLiteral("/bold-only");
    const QString bold = FontMaker::makeFontFile(QStringLiteral("Only Bold"), dir, FontMaker::Style::Bold);
    const QString italic = FontMaker::makeFontFile(QStringLiteral("Only Bold"), dir, FontMaker::Style::BoldItalic);
    // A second argument of true activates the font for this process only, and 0 means success.
    QCOMPARE(kit.activate(bold, true), 0);
    QCOMPARE(kit.activate(italic, true), 0);
    // std::min compares the two paths with QString's ordering, so the face expected is the one
    // whose path sorts first.
    QCOMPARE(kit.familyFile(QStringLiteral("Only Bold")), std::min(bold, italic));
}

void TestFontKit::hasFamilyIgnoresCase_data()
{
    QTest::addColumn<QString>("name");
    // The canonical family name familyName must return; an empty string means the name is not one
    // of the sandbox's families.
    QTest::addColumn<QString>("installed");
    QTest::newRow("exact") << "Alpha Bold" << "Alpha Bold";
    QTest::newRow("lower") << "quillory fixture sans" << "Quillory Fixture Sans";
    // The non-ASCII rows check that case is ignored beyond ASCII: É must match é.
    QTest::newRow("upper non-ascii") << QString::fromUtf8("ÉPSILON SANS") << QString::fromUtf8("Épsilon Sans");
    QTest::newRow("lower non-ascii") << QString::fromUtf8("épsilon sans") << QString::fromUtf8("Épsilon Sans");
    QTest::newRow("user folder") << "user script" << "User Script";
    // Generic aliases and a host font are refused, because only families installed in the sandbox
    // count, and "prefix only" shows that a partial name does not match.
    QTest::newRow("generic alias") << "Sans Serif" << "";
    QTest::newRow("generic monospace") << "Monospace" << "";
    QTest::newRow("host font") << "DejaVu Sans" << "";
    QTest::newRow("prefix only") << "Alpha" << "";
    QTest::newRow("empty") << "" << "";
}

void TestFontKit::hasFamilyIgnoresCase()
{
    QFETCH(QString, name);
    QFETCH(QString, installed);
    auto &kit = FontKit::instance();
    // hasFamily is true exactly when a canonical name is expected, so both calls must agree on
    // every row.
    QCOMPARE(kit.hasFamily(name), !installed.isEmpty());
    QCOMPARE(kit.familyName(name), installed);
}

void TestFontKit::isFontFileReadsTheFamily()
{
    QString family;
    // On success the out-parameter receives the family read from the file's own name table.
    QVERIFY(FontKit::isFontFile(Sandbox::fixtureFile(QString::fromUtf8("Épsilon Sans")), &family));
    QCOMPARE(family, QString::fromUtf8("Épsilon Sans"));
    const QString random = FontMaker::makeRandomFile(Sandbox::tempDir() + QStringLiteral("/random.ttf"));
    QVERIFY(!FontKit::isFontFile(random, &family));
    // family still holds "Épsilon Sans" from the call before, so this checks that a failed read
    // clears it rather than leaving it unchanged.
    QVERIFY(family.isEmpty());
    // A folder is not a font file, and the out-parameter may be left out.
    QVERIFY(!FontKit::isFontFile(Sandbox::systemFontsDir()));
}

namespace {

// One typographic family in four files whose legacy names differ (Regular, "Condensed
// Medium", Bold, Bold Italic), for activation in this process.
QHash<QString, QString> activateQuillTest()
{
    // Being static, the four files are made once per run and reused by every test and data row;
    // the hash maps "regular", "medium", "bold" and "bolditalic" to the paths.
    static const QHash<QString, QString> files = FontMaker::makeLegacyNamedFamily(
        QStringLiteral("Quill Test"), Sandbox::tempDir() + QStringLiteral("/quill-test"));
    return files;
}

} // namespace

void TestFontKit::legacyNamesAreNoFamiliesOfTheirOwn()
{
    auto &kit = FontKit::instance();
    const auto files = activateQuillTest();
    for (const QString &file : files)
        QCOMPARE(kit.activate(file, true), 0);
    const QStringList families = kit.families();
    QCOMPARE(families.count(QStringLiteral("Quill Test")), 1);
    QVERIFY(!families.contains(QStringLiteral("Quill Test Condensed Medium")));
    // Exactly one family is added for four files, so no face with a different legacy name becomes
    // a family of its own.
    QCOMPARE(families.size(), Sandbox::fixtureFamilies().size() + 1);
    // A legacy name, as a group file may hold it, finds its family.
    QVERIFY(kit.hasFamily(QStringLiteral("quill test condensed medium")));
    QCOMPARE(kit.familyName(QStringLiteral("Quill Test Condensed Medium")), QStringLiteral("Quill Test"));
    // A legacy name leads to the typographic family's regular file, not to the file that carries
    // that legacy name.
    QCOMPARE(kit.familyFile(QStringLiteral("Quill Test Condensed Medium")), files.value(QStringLiteral("regular")));
    QCOMPARE(kit.familyFiles(QStringLiteral("Quill Test")).size(), 4);
    // Qt draws the family by the name the list gives.
    QVERIFY(qtDraws(QStringLiteral("Quill Test")));
    // Deactivated so the next test's init finds no activations; the same files are activated again
    // by later tests.
    for (const QString &file : files)
        kit.deactivate(file);
}

void TestFontKit::styleFacePicksTheFamilysOwnFiles_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("expected");
    // otherWeight is true when the face chosen is expected to have a boldness different from the
    // one asked for.
    QTest::addColumn<bool>("otherWeight");
    QTest::newRow("plain: the regular, not the condensed medium") << false << false << "regular" << false;
    QTest::newRow("bold: the bold file") << true << false << "bold" << false;
    QTest::newRow("bold italic: its own file") << true << true << "bolditalic" << false;
    // There is no plain italic file, so the bold italic is chosen: a matching slant ranks above a
    // matching weight.
    QTest::newRow("italic: none; slant before weight, as fontconfig matches") << false << true << "bolditalic" << true;
}

void TestFontKit::styleFacePicksTheFamilysOwnFiles()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, expected);
    QFETCH(bool, otherWeight);
    auto &kit = FontKit::instance();
    const auto files = activateQuillTest();
    for (const QString &file : files)
        QCOMPARE(kit.activate(file, true), 0);
    // The family is given in lower case, so styleFace must also look names up without regard to
    // case.
    const fonts::FontFace face = kit.styleFace(QStringLiteral("quill test"), bold, italic);
    QCOMPARE(face.file, files.value(expected));
    QCOMPARE(face.isItalic(), italic);
    // For the italic row, asking for not-bold gives a bold face, so isBold() differs from bold and
    // otherWeight is true.
    QCOMPARE(face.isBold() != bold, otherWeight);
    for (const QString &file : files)
        kit.deactivate(file);
}

void TestFontKit::location_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FontLocation>("expected");
    const QString system = Sandbox::systemFontsDir();
    QTest::newRow("user fonts folder") << Sandbox::userFontsDir() + "/a.ttf" << FontLocation::Users;
    QTest::newRow("user nested") << Sandbox::userFontsDir() + "/sub/dir/a.otf" << FontLocation::Users;
    // Any path under the home folder counts as Users, not only paths in the fonts folder.
    QTest::newRow("elsewhere in home") << Sandbox::homeDir() + "/Downloads/b.ttf" << FontLocation::Users;
    QTest::newRow("system") << system + "/c.ttf" << FontLocation::System;
    QTest::newRow("system nested") << system + "/truetype/x/c.ttf" << FontLocation::System;
    QTest::newRow("library") << Sandbox::libraryFontsDir() + "/d.otf" << FontLocation::Library;
    // The ".." is resolved before classifying, so system/../library lands in the library root.
    QTest::newRow("unclean path") << system + "/../library/d.otf" << FontLocation::Library;
    // "system2" begins with the system root's text, but a root must match up to a folder boundary,
    // so the file is Other.
    QTest::newRow("sibling with a common prefix") << system + "2/e.ttf" << FontLocation::Other;
    // The root itself is Other; only paths inside it are classified by it.
    QTest::newRow("the root itself") << system << FontLocation::Other;
    QTest::newRow("temp") << Sandbox::tempDir() + "/f.ttf" << FontLocation::Other;
    QTest::newRow("host system folder") << "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" << FontLocation::Other;
    // Relative and empty paths never match a root.
    QTest::newRow("relative") << "fonts/system/g.ttf" << FontLocation::Other;
    QTest::newRow("empty") << "" << FontLocation::Other;
}

void TestFontKit::location()
{
    QFETCH(QString, path);
    QFETCH(FontLocation, expected);
    QCOMPARE(FontKit::instance().location(path), expected);
}

void TestFontKit::defaultRootsClassifyTheDistributionFolders()
{
    auto &kit = FontKit::instance();
    // The current roots are saved and put back at the end, because the instance is shared by every
    // later test.
    const fonts::FontRoots saved = kit.roots();
    fonts::FontRoots roots = fonts::FontRoots::defaults();
    // Only home is replaced in the defaults, so the user's folders resolve under /home/ann.
    roots.home = QStringLiteral("/home/ann");
    kit.setRoots(roots);
    QCOMPARE(kit.location("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), FontLocation::System);
    QCOMPARE(kit.location("/usr/share/X11/fonts/Type1/a.pfb"), FontLocation::System);
    QCOMPARE(kit.location("/usr/local/share/fonts/b.otf"), FontLocation::Library);
    QCOMPARE(kit.location("/home/ann/.local/share/fonts/c.ttf"), FontLocation::Users);
    // Another user's home gives Other, not Users.
    QCOMPARE(kit.location("/home/bob/.fonts/c.ttf"), FontLocation::Other);
    QCOMPARE(kit.location("/opt/fonts/d.ttf"), FontLocation::Other);
    kit.setRoots(saved);
}

void TestFontKit::localActivationIsSeenByThisProcessOnly()
{
    auto &kit = FontKit::instance();
    const QString family = QStringLiteral("Omega Activated");
    const QString file = FontMaker::makeFontFile(family, Sandbox::tempDir() + QStringLiteral("/activate"));
    QVERIFY(!kit.hasFamily(family));

    QCOMPARE(kit.activate(file, true), 0);
    QVERIFY(kit.isActivated(file));
    QVERIFY(kit.families().contains(family));
    QCOMPARE(kit.familyFile(family), file);
    QVERIFY(qtFamilies().contains(family));
    QVERIFY(qtDraws(family));
    // The activation lives in this process's fontconfig only, so a child process's fc-list does
    // not list the family.
    QVERIFY(!familiesInOtherProcess().contains(family));
    // Activating the same file again still returns 0 and does not add a second entry.
    QCOMPARE(kit.activate(file, true), 0); // again: nothing changes
    QCOMPARE(kit.activatedFiles(), QStringList{file});

    QCOMPARE(kit.deactivate(file, true), 0);
    QVERIFY(!kit.families().contains(family));
    QCOMPARE(kit.familyFile(family), QString());
    // Qt keeps the family (its whole database would be read again otherwise); fontconfig,
    // whose lists the program and Qt's fallbacks go by, forgets it.
    QVERIFY(!fontconfigFamilies().contains(family));
    // Deactivating a file that is not activated returns a nonzero code.
    QVERIFY(kit.deactivate(file, true) != 0);
    // Once it is taken back, the list is exactly the fixtures again.
    QCOMPARE(kit.families(), Sandbox::fixtureFamilies());
    // Activated again, the family is the program's and Qt's as before.
    QCOMPARE(kit.activate(file, true), 0);
    QVERIFY(kit.families().contains(family));
    QVERIFY(qtDraws(family));
    QCOMPARE(kit.deactivate(file, true), 0);
    QVERIFY(!fontconfigFamilies().contains(family));
}

void TestFontKit::activationRefusesWhatIsNoFont_data()
{
    QTest::addColumn<QString>("file");
    const QString dir = Sandbox::tempDir() + QStringLiteral("/bad/");
    QTest::newRow("random bytes") << FontMaker::makeRandomFile(dir + "random.ttf");
    QTest::newRow("empty file") << FontMaker::makeEmptyFile(dir + "empty.ttf");
    QTest::newRow("truncated header") << FontMaker::makeTruncatedFont("Cut Short", dir + "cut.ttf", 600);
    // Half the byte size of a complete font, so this file keeps its start but loses the rest of
    // its data.
    const int half = int(FontMaker::makeFont(QStringLiteral("Cut In Half")).size() / 2);
    QTest::newRow("truncated half") << FontMaker::makeTruncatedFont("Cut In Half", dir + "half.ttf", half);
    // A path where no file exists.
    QTest::newRow("missing") << dir + "missing.ttf";
    QTest::newRow("folder") << Sandbox::systemFontsDir();
    QTest::newRow("no name") << "";
}

void TestFontKit::activationRefusesWhatIsNoFont()
{
    QFETCH(QString, file);
    auto &kit = FontKit::instance();
    const QStringList qtBefore = qtFamilies();
    // Each bad input is refused both for this process (true) and for installation for all programs
    // (false).
    QVERIFY(kit.activate(file, true) != 0);
    QVERIFY(kit.activate(file, false) != 0);
    QCOMPARE(kit.families(), Sandbox::fixtureFamilies());
    // A refused file must not reach Qt's database either.
    QCOMPARE(qtFamilies(), qtBefore);
    QVERIFY(kit.activatedFiles().isEmpty());
    // The user's fonts folder still holds only its single fixture file, so a refused install
    // leaves no copy there.
    QCOMPARE(QDir(Sandbox::userFontsDir()).entryList(QDir::Files).size(), 1);
}

void TestFontKit::activationForAllProgramsInstallsIntoTheUserFolder()
{
    auto &kit = FontKit::instance();
    const QString family = QStringLiteral("Sigma Installed");
    const QString file = FontMaker::makeFontFile(family, Sandbox::tempDir() + QStringLiteral("/install"));
    QVERIFY(!familiesInOtherProcess().contains(family));

    QString installed;
    // false installs the font for all programs, and the third argument receives the path the file
    // ended up at.
    QCOMPARE(kit.activate(file, false, &installed), 0);
    // The installed file keeps its name and sits directly in the user's fonts folder.
    QCOMPARE(installed, Sandbox::userFontsDir() + QLatin1Char('/') + QFileInfo(file).fileName());
    // The source is moved, not copied: it no longer exists at its old path.
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(QFileInfo::exists(installed));
    QVERIFY(familiesInOtherProcess().contains(family));
    QVERIFY(kit.families().contains(family));
    QCOMPARE(kit.familyFile(family), installed);
    QCOMPARE(kit.location(kit.familyFile(family)), FontLocation::Users);
    QVERIFY(qtDraws(family));

    // A file already in the user's folder is only made known again.
    QCOMPARE(kit.activate(installed, false, &installed), 0);
    QCOMPARE(kit.familyFile(family), installed);
}

void TestFontKit::installAfterLocalActivationDrawsFromTheNewPath()
{
    auto &kit = FontKit::instance();
    const QString family = QStringLiteral("Tau Moved");
    const QString file = FontMaker::makeFontFile(family, Sandbox::tempDir() + QStringLiteral("/moved"));
    QCOMPARE(kit.activate(file, true), 0);
    QCOMPARE(kit.familyFile(family), file);

    QString installed;
    // Installing a file that is activated only for this process moves it to the user's folder.
    QCOMPARE(kit.activate(file, false, &installed), 0);
    QCOMPARE(kit.familyFile(family), installed);
    // Only the new path is listed for the family; the old local path is gone.
    QCOMPARE(kit.familyFiles(family), QStringList{installed});
    // The local activation is dropped along with the old path.
    QVERIFY(kit.activatedFiles().isEmpty());
    QVERIFY(qtDraws(family));

    // Drawing with the family after fontconfig was read again works from the new file.
    QImage image(200, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // fontFor gives the font the kit makes for the family at a size of 24.
    painter.setFont(kit.fontFor(family, 24));
    painter.drawText(image.rect(), QStringLiteral("Tau"));
    painter.end();
    QVERIFY(image != QImage(200, 50, QImage::Format_ARGB32));
    // Scans until the first pixel that is not white; any ink shows that glyphs were drawn from the
    // moved file.
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = image.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(inked);
}

void TestFontKit::installNeverReplacesAnInstalledFile()
{
    auto &kit = FontKit::instance();
    const QString installed = Sandbox::fixtureFile(QStringLiteral("User Script"));
    // The impostor font gets the same file name as the installed fixture file, so installing it
    // would collide.
    const QString other = FontMaker::makeFontFile(QStringLiteral("Impostor"), Sandbox::tempDir() + QStringLiteral("/same-name"),
                                                  FontMaker::Style::Regular, QFileInfo(installed).fileName());
    // The installed file's bytes, kept for comparison after the refused install.
    const QByteArray before = [&] { QFile f(installed); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The install is refused rather than overwriting the existing file.
    QVERIFY(kit.activate(other, false) != 0);
    // The refused source stays where it was.
    QVERIFY(QFileInfo::exists(other));
    QFile f(installed);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The impostor's family never becomes known.
    QVERIFY(!kit.hasFamily(QStringLiteral("Impostor")));
}

void TestFontKit::installFromAnotherFileSystem_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("room for it") << false;
    QTest::newRow("disk full") << true;
}

// Across file systems the file is copied: it appears in the Fonts folder only whole and keeps
// its date, and the original goes only then. A copy that fails leaves nothing in the folder,
// not even a hidden part, and the original as it was.
void TestFontKit::installFromAnotherFileSystem()
{
    QFETCH(bool, diskFull);
    // Gives a folder on a file system other than the user's fonts folder, or nothing, in which
    // case the test is skipped.
    const auto other = testsupport::folderOnAnotherFileSystem(Sandbox::userFontsDir());
    if (!other)
        QSKIP("no second file system to install from");
    auto &kit = FontKit::instance();
    const QString family = diskFull ? QStringLiteral("Upsilon Full") : QStringLiteral("Upsilon Copied");
    const QString file = FontMaker::makeFontFile(family, other->path());
    // Setting the time 30 days back lets the later check tell a preserved date from the time of
    // the copy.
    const QDateTime made = QDateTime::currentDateTime().addDays(-30);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(made, QFileDevice::FileModificationTime));
    }
    const QByteArray bytes = bytesOf(file);
    const QDir fonts(Sandbox::userFontsDir());
    // Hidden and system entries are included, so a leftover temporary part of a failed copy would
    // show in the listing.
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = fonts.entryList(everything, QDir::Name);
    const QString target = fonts.filePath(QFileInfo(file).fileName());

    QString installed;
    QString reason;
    int result = -1;
    {
        // The limit applies only within this block; at half the font's size, the copy cannot
        // finish.
        std::optional<testsupport::FileSizeLimit> full;
        if (diskFull)
            full.emplace(bytes.size() / 2);
        // moveIntoUserFonts returns a FontKit result code and fills in the installed path, or on
        // failure the reason.
        result = kit.moveIntoUserFonts(file, &installed, &reason);
    }
    if (diskFull) {
        QCOMPARE(result, int(FontKit::MoveFailed));
        // The reason expected is the system's message for a write that goes over the file size
        // limit.
        QCOMPARE(reason, QStringLiteral("File too large"));
        QVERIFY(installed.isEmpty());
        QCOMPARE(fonts.entryList(everything, QDir::Name), before);
        QCOMPARE(bytesOf(file), bytes);
        return;
    }
    QCOMPARE(result, int(FontKit::Success));
    QCOMPARE(installed, target);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(bytesOf(target), bytes);
    // Whole seconds are compared, since file systems may store the time with different sub-second
    // precision.
    QCOMPARE(QFileInfo(target).lastModified().toSecsSinceEpoch(), made.toSecsSinceEpoch());
    QStringList expected = before;
    expected << QFileInfo(file).fileName();
    const QStringList after = fonts.entryList(everything);
    // The entries are compared as sets, because the order of entries in this listing is not fixed.
    QCOMPARE(QSet<QString>(after.cbegin(), after.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
    // installsDone receives each (old path, new path) pair; only after this call does the child
    // process see the family.
    kit.installsDone({{file, installed}});
    QVERIFY(familiesInOtherProcess().contains(family));
}

void TestFontKit::indexIsNotRebuiltWhenNothingChanged()
{
    auto &kit = FontKit::instance();
    // A first listing brings the index up to date, so the baseline count does not include a
    // pending rebuild.
    kit.families();
    const int builds = kit.rebuildCount();
    kit.families();
    kit.familyFile(Sandbox::fixtureFamily());
    kit.hasFamily(QStringLiteral("Alpha Bold"));
    // Lookups and repeated listings with nothing changed answer from the index and do not add to
    // rebuildCount.
    kit.families();
    QCOMPARE(kit.rebuildCount(), builds);

    // An activation lists again, once.
    const QString file = FontMaker::makeFontFile(QStringLiteral("Upsilon"), Sandbox::tempDir() + QStringLiteral("/once"));
    QCOMPARE(kit.activate(file, true), 0);
    kit.families();
    kit.families();
    // Two listings after one activation add a single rebuild.
    QCOMPARE(kit.rebuildCount(), builds + 1);
}

void TestFontKit::fontInstalledByAnotherProgramIsPickedUp()
{
    auto &kit = FontKit::instance();
    const QString family = QStringLiteral("Phi From Elsewhere");
    // Listing first makes the baseline count include any pending rebuild, so the font dropped in
    // afterwards accounts for exactly one more.
    kit.families();
    const int builds = kit.rebuildCount();
    // Another program installs a font and refreshes the cache (as fc-cache would).
    const QString file = FontMaker::makeFontFile(family, Sandbox::userFontsDir() + QStringLiteral("/other"));
    QProcess fcCache;
    fcCache.setProcessEnvironment(Sandbox::processEnvironment());
    fcCache.start(QStringLiteral("fc-cache"), {Sandbox::userFontsDir()});
    QVERIFY(fcCache.waitForFinished(30000));

    QVERIFY(kit.families().contains(family));
    // One rebuild takes in the new font.
    QCOMPARE(kit.rebuildCount(), builds + 1);
    QCOMPARE(kit.familyFile(family), file);
    QVERIFY(qtFamilies().contains(family));
    QVERIFY(qtDraws(family));

    // And removed by another program: gone from the list at the next look.
    QVERIFY(QFile::remove(file));
    // Once the file is removed, the next listing drops the family, and familyFile then gives
    // nothing.
    QVERIFY(!kit.families().contains(family));
    QCOMPARE(kit.familyFile(family), QString());
}

// Another program drops fonts into the user's Fonts folder and takes one away, with no cache
// refresh; each listing made inside a walk sees the change. Its wait lets events run: a lookup
// from an event answers from the last index (so no font is made for a family Qt does not yet
// know), and a listing from an event shares the re-read.
void TestFontKit::fontsChangedDuringAWalkAreReadWhileEventsRun()
{
    auto &kit = FontKit::instance();
    const QString first = QStringLiteral("Chi Dropped In");
    const QString second = QStringLiteral("Psi Dropped In");
    const QString firstFile = FontMaker::makeFontFile(first, Sandbox::userFontsDir());
    const QString secondFile = FontMaker::makeFontFile(second, Sandbox::userFontsDir() + QStringLiteral("/nested"));
    // Both files are made before the count is read, so the listing inside the walk takes in both
    // at once.
    const int builds = kit.rebuildCount();

    platform::Walk walk;
    QVERIFY(walk.started());
    bool ran = false;
    bool knownDuringTheWait = true;
    QStringList listedFromTheEvent;
    // A zero-delay timer fires only when events are processed, so ran being true shows that the
    // listing's wait let events run.
    QTimer::singleShot(0, [&] {
        ran = true;
        knownDuringTheWait = kit.hasFamily(first);
        listedFromTheEvent = kit.families();
    });
    const QStringList listed = kit.families();
    QVERIFY(ran);
    // The lookup made during the wait still answers from the index as it was before the new files.
    QVERIFY(!knownDuringTheWait);
    QCOMPARE(listedFromTheEvent, listed);
    // The listing from the event and the outer listing share one rebuild.
    QCOMPARE(kit.rebuildCount(), builds + 1);
    QVERIFY(listed.contains(first));
    QVERIFY(listed.contains(second));
    QCOMPARE(kit.familyFile(second), secondFile);
    QVERIFY(qtFamilies().contains(first));
    QVERIFY(qtDraws(first));
    QVERIFY(qtDraws(second));
    QVERIFY(familiesInOtherProcess().contains(second));

    // Taken away again: gone at the next listing, the other one kept.
    QVERIFY(QFile::remove(firstFile));
    const QStringList after = kit.families();
    QVERIFY(!after.contains(first));
    QVERIFY(after.contains(second));
    QCOMPARE(kit.familyFile(first), QString());
    // Removing a file adds a second rebuild at the next listing.
    QCOMPARE(kit.rebuildCount(), builds + 2);
    // Neither change stopped the walk.
    QVERIFY(!walk.stopped());
}

// Install's refresh of the Fonts folder inside a walk lets events run; a lookup from an
// event does not know the new family yet, and afterwards this process, Qt and other programs
// all see it. The files moved away leave the activations in one go.
void TestFontKit::installInsideAWalkRefreshesTheFolderWhileEventsRun()
{
    auto &kit = FontKit::instance();
    const QString folder = Sandbox::tempDir() + QStringLiteral("/walked in");
    QStringList families, files;
    for (int i = 0; i < 3; ++i) {
        families << QStringLiteral("Kappa Walked In %1").arg(i);
        files << FontMaker::makeFontFile(families.last(), folder);
        // Three fonts are activated for this process from a temporary folder, so the later move
        // must also drop their activations.
        QCOMPARE(kit.activate(files.last(), true), 0);
    }
    // A fourth font stays activated, so it can be checked that only the moved files leave the
    // activations.
    const QString kept = FontMaker::makeFontFile(QStringLiteral("Kappa Stays"), Sandbox::tempDir() + QStringLiteral("/stays"));
    QCOMPARE(kit.activate(kept, true), 0);
    // Listing now makes the index current before the moves.
    kit.families();

    QList<QPair<QString, QString>> moved;
    // Every file is moved first; installsDone then takes in all of them together.
    for (const QString &file : std::as_const(files)) {
        QString installed;
        QCOMPARE(kit.moveIntoUserFonts(file, &installed), int(FontKit::Success));
        moved.append({file, installed});
    }
    platform::Walk walk;
    QVERIFY(walk.started());
    bool ran = false;
    bool knownDuringTheWait = true;
    QTimer::singleShot(0, [&] {
        ran = true;
        // True only if the event already sees the first family at its new path.
        knownDuringTheWait = kit.familyFile(families.first()) == moved.first().second;
    });
    // The folder is refreshed while events run, so the timer above fires during this call.
    kit.installsDone(moved);
    QVERIFY(ran);
    QVERIFY(!knownDuringTheWait);
    QVERIFY(!walk.stopped());
    // The three moved files have left the activations in one go, and only the kept font remains.
    QCOMPARE(kit.activatedFiles(), QStringList{kept});
    const QStringList listed = kit.families();
    const QStringList elsewhere = familiesInOtherProcess();
    for (qsizetype i = 0; i < families.size(); ++i) {
        QVERIFY(listed.contains(families.at(i)));
        QCOMPARE(kit.familyFile(families.at(i)), moved.at(i).second);
        QVERIFY(qtDraws(families.at(i)));
        QVERIFY(elsewhere.contains(families.at(i)));
    }
    // The kept font is taken back so the next test's init finds no activations.
    QCOMPARE(kit.deactivate(kept), 0);
}

// The fonts activated for this process are no files of the font folders: a re-read carries
// them over, with Qt drawing them still, and they can be taken back afterwards.
void TestFontKit::everyFamilyAFontIsMadeOfIsQtsOwn_data()
{
    QTest::addColumn<bool>("cut");
    // In the cut row, a truncated font is written over the file Qt has read, as if a copy had
    // stopped partway.
    QTest::newRow("a whole font") << false;
    QTest::newRow("a cut-short font") << true;
}

// Another program puts a new font in place of one Qt has read (a copy over it, whole or cut
// short as by a copy that stopped) and takes another away; the next listing lists what
// fontconfig reads. A font the kit makes for any family it lists is one Qt's own database
// holds and draws: Qt's search for a name it does not hold goes over every installed family.
void TestFontKit::everyFamilyAFontIsMadeOfIsQtsOwn()
{
    QFETCH(bool, cut);
    auto &kit = FontKit::instance();
    kit.families();
    const QString dir = Sandbox::userFontsDir() + (cut ? QStringLiteral("/cut") : QStringLiteral("/whole"));
    const QString before = cut ? QStringLiteral("Omega Uncut") : QStringLiteral("Omega Before");
    // The fixed name "added.ttf" makes the second font land on the same path, in place of the
    // first.
    const QString file = FontMaker::makeFontFile(before, dir, FontMaker::Style::Regular, QStringLiteral("added.ttf"));
    const QString gone = FontMaker::makeFontFile(cut ? QStringLiteral("Omega Taken") : QStringLiteral("Omega Gone"), dir);
    // Makes the kit read the new folder, so Qt holds the first font before it is replaced.
    QVERIFY(kit.refreshFolder(dir));
    QVERIFY(kit.families().contains(before));
    QVERIFY(qtDraws(before));

    const QString family = cut ? QStringLiteral("Omega Cut") : QStringLiteral("Omega After");
    if (cut)
        QCOMPARE(FontMaker::makeTruncatedFont(family, file, 3000), file);
    else
        QCOMPARE(FontMaker::makeFontFile(family, dir, FontMaker::Style::Regular, QStringLiteral("added.ttf")), file);
    QVERIFY(QFile::remove(gone));
    QProcess fcCache;
    fcCache.setProcessEnvironment(Sandbox::processEnvironment());
    // fc-cache refreshes the folder's cache, as another program would after changing its fonts.
    fcCache.start(QStringLiteral("fc-cache"), {dir});
    QVERIFY(fcCache.waitForFinished(30000));

    const QStringList listed = kit.families();
    // The replaced family and the removed one are both gone from the list.
    QVERIFY(!listed.contains(before));
    QVERIFY(!listed.contains(QStringLiteral("Omega Gone")) && !listed.contains(QStringLiteral("Omega Taken")));
    // A cut font may or may not be listed, but a whole replacement must be.
    if (!cut)
        QVERIFY(listed.contains(family));
    // Qt draws each font from the family it is given: it searched for no other.
    for (const QString &name : listed) {
        const QFont font = kit.fontFor(name, 12);
        QCOMPARE(font.families().size(), 1);
        const QString asked = font.families().first();
        QVERIFY2(QFontInfo(font).family().compare(asked, Qt::CaseInsensitive) == 0,
                 qPrintable(asked + QStringLiteral(" drawn in ") + QFontInfo(font).family()));
    }
    // Removing the file and listing again leave the folder without the test's fonts.
    QVERIFY(QFile::remove(file));
    kit.families();
}

void TestFontKit::activatedFontsSurviveTheReread()
{
    auto &kit = FontKit::instance();
    const QString activated = QStringLiteral("Omega Carried");
    const QString file = FontMaker::makeFontFile(activated, Sandbox::tempDir() + QStringLiteral("/carried"));
    // A font activated for this process only; it must survive re-reads that are caused by files
    // dropped into the folders.
    QCOMPARE(kit.activate(file, true), 0);
    QVERIFY(kit.families().contains(activated));

    // Two rounds, each dropping a new file and then listing inside a walk.
    for (const QString &dropped : {QStringLiteral("Rho Dropped In"), QStringLiteral("Tau Dropped In")}) {
        FontMaker::makeFontFile(dropped, Sandbox::userFontsDir());
        platform::Walk walk;
        const QStringList listed = kit.families();
        QVERIFY(listed.contains(dropped));
        QVERIFY(listed.contains(activated));
        QCOMPARE(kit.familyFile(activated), file);
        QVERIFY(kit.isActivated(file));
        QVERIFY(qtDraws(activated));
        // After each re-read the activation is still local: a child process does not list it.
        QVERIFY(!familiesInOtherProcess().contains(activated));
    }

    QCOMPARE(kit.deactivate(file), 0);
    QVERIFY(!kit.families().contains(activated));
    // Taking the activation back does not drop a family that came from the folders.
    QVERIFY(kit.families().contains(QStringLiteral("Tau Dropped In")));
}

// The quit asked while a listing waits for the re-read: the wait ends at once (the listing
// gets the last index) and the walk tells its caller to stop; the next listing takes in that
// same re-read, Qt knowing the new file.
void TestFontKit::quitDuringTheRereadEndsItCleanly()
{
    auto &kit = FontKit::instance();
    auto *app = platform::Application::instance();
    QVERIFY(app);
    // The scope guard clears the quit state on every way out of the test, so later tests do not
    // start in a quitting state.
    const auto reset = qScopeGuard([app] { app->resetQuitting(); });
    const QString family = QStringLiteral("Sigma Dropped In");
    const QString file = FontMaker::makeFontFile(family, Sandbox::userFontsDir());
    const int builds = kit.rebuildCount();
    {
        platform::Walk walk;
        QVERIFY(walk.started());
        // The quit request runs from the event loop during the listing's wait.
        QTimer::singleShot(0, [app] { app->quitApplication(); });
        kit.families();
        // After the quit, the walk reports that its caller must stop.
        QVERIFY(walk.stopped());
    }
    // Once the walk is destroyed, nothing is reported busy.
    QVERIFY(!platform::busy());
    QVERIFY(kit.families().contains(family));
    // The re-read that began during the quit listing is counted once, at this later listing.
    QCOMPARE(kit.rebuildCount(), builds + 1);
    QCOMPARE(kit.familyFile(family), file);
    QVERIFY(qtDraws(family));
}

void TestFontKit::takingBackNeedsNoNewListing_data()
{
    QTest::addColumn<bool>("listedFirst");
    QTest::addColumn<QStringList>("takenBack");
    // The number of rebuilds expected while the answers are gathered after taking fonts back.
    QTest::addColumn<int>("listings");
    const QStringList all{QStringLiteral("regular"), QStringLiteral("medium"), QStringLiteral("bold"),
                          QStringLiteral("bolditalic")};
    QTest::newRow("listed, every face taken back") << true << all << 0;
    QTest::newRow("listed, the face with a legacy name of its own taken back") << true
        << QStringList{QStringLiteral("medium")} << 0;
    QTest::newRow("listed, the regular face taken back") << true << QStringList{QStringLiteral("regular")} << 0;
    // Nothing is listed before all faces are taken back, so no listing is needed.
    QTest::newRow("taken back before any listing (Esc on an activation)") << false << all << 0;
    QTest::newRow("some taken back before any listing: the others are listed") << false
        << QStringList{QStringLiteral("bold")} << 1;
}

// Fonts taken back leave the index as a listing without them would, without listing every
// installed font again (a second with 20,000 installed, on a lookup that is no listing).
void TestFontKit::takingBackNeedsNoNewListing()
{
    QFETCH(bool, listedFirst);
    QFETCH(QStringList, takenBack);
    QFETCH(int, listings);
    auto &kit = FontKit::instance();
    const auto files = activateQuillTest();
    for (const QString &file : files)
        QCOMPARE(kit.activate(file, true), 0);
    if (listedFirst)
        QCOMPARE(kit.familyFiles(QStringLiteral("Quill Test")).size(), 4);
    const int builds = kit.rebuildCount();
    QStringList gone;
    for (const QString &face : std::as_const(takenBack))
        gone << files.value(face);
    // deactivateFiles takes back several files with one call.
    kit.deactivateFiles(gone);

    const QStringList names{QStringLiteral("Quill Test"), QStringLiteral("quill test condensed medium"),
                            QStringLiteral("Quill Test Bold"), Sandbox::fixtureFamily()};
    // Gathers the family list and, for each name, its canonical name, files and regular file, so
    // the whole visible state can be compared with one call.
    const auto answers = [&] {
        QStringList found{kit.families().join(QLatin1Char('|'))};
        for (const QString &name : names)
            found << kit.familyName(name) + QLatin1Char(':') + kit.familyFiles(name).join(QLatin1Char(','))
                         + QLatin1Char(':') + kit.familyFile(name);
        return found;
    };
    const QStringList answered = answers();
    QCOMPARE(kit.rebuildCount(), builds + listings);
    // invalidate makes the next answers come from a full listing of fontconfig, which the answers
    // gathered without one must equal.
    kit.invalidate();
    QCOMPARE(answered, answers()); // what a listing of fontconfig gives
    // The family stays known while at least one of its four faces is still activated.
    QCOMPARE(kit.hasFamily(QStringLiteral("Quill Test")), takenBack.size() < files.size());
    // Takes back whatever remains activated, leaving none for the next test's init.
    kit.deactivateFiles(kit.activatedFiles());
}

void TestFontKit::rereadAStoppedWalkLeftIsTakenInWhileEventsRun_data()
{
    QTest::addColumn<bool>("takenBack");
    QTest::newRow("activations kept") << false;
    QTest::newRow("what the walk activated taken back") << true;
}

// A walk stopped (Esc on a folder listing) while the re-read of a few hundred new fonts runs
// leaves it running; the next walk's listing takes it in breathing, a lookup from an event
// answering from the last index, and lists what fontconfig holds, without what the stopped
// walk activated once that is taken back.
void TestFontKit::rereadAStoppedWalkLeftIsTakenInWhileEventsRun()
{
    QFETCH(bool, takenBack);
    auto &kit = FontKit::instance();
    const QString activated = QStringLiteral("Upsilon Activated");
    const QString activatedFile = FontMaker::makeFontFile(activated, Sandbox::tempDir() + QStringLiteral("/activated"));
    QCOMPARE(kit.activate(activatedFile, true), 0);
    const QString dir = Sandbox::userFontsDir() + QStringLiteral("/many");
    // The numbers are padded to three digits, 000 to 299, so "Phi Dropped In 299" is the last of
    // the 300 fonts.
    for (int i = 0; i < 300; ++i)
        FontMaker::makeFontFile(QStringLiteral("Phi Dropped In %1").arg(i, 3, 10, QLatin1Char('0')), dir);
    const QString dropped = QStringLiteral("Phi Dropped In 299");
    const int builds = kit.rebuildCount();
    {
        platform::Walk walk;
        QVERIFY(walk.started());
        // Stopping the walk from an event makes the listing return during its wait.
        QTimer::singleShot(0, [&walk] { walk.stop(); });
        kit.families();
        QVERIFY(walk.stopped());
    }
    // The count is unchanged because the stopped listing returned before the re-read finished.
    QCOMPARE(kit.rebuildCount(), builds); // the re-read still runs
    if (takenBack)
        QCOMPARE(kit.deactivate(activatedFile), 0);

    platform::Walk walk;
    QVERIFY(walk.started());
    bool ran = false;
    bool knownDuringTheWait = true;
    QTimer::singleShot(0, [&] {
        ran = true;
        knownDuringTheWait = kit.hasFamily(dropped);
    });
    const QStringList listed = kit.families();
    QVERIFY(ran);
    QVERIFY(!knownDuringTheWait);
    QVERIFY(!walk.stopped());
    QVERIFY(listed.contains(dropped));
    // A single rebuild takes in both the earlier re-read and the taking back.
    QCOMPARE(kit.rebuildCount(), builds + 1); // the fonts taken back need no listing of their own
    // The activated family is listed only if it was not taken back.
    QCOMPARE(listed.contains(activated), !takenBack);
    QCOMPARE(kit.hasFamily(activated), !takenBack);
    QVERIFY(qtDraws(dropped));
    if (!takenBack)
        QCOMPARE(kit.deactivate(activatedFile), 0);
}

void TestFontKit::resolveFamily_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("expected");
    // The sandbox's fontconfig falls back to its sans-serif, the fixture family.
    const QString fixture = Sandbox::fixtureFamily();
    // Names not installed in the sandbox resolve to the fixture family, which is the sandbox's
    // sans-serif fallback.
    QTest::newRow("Lucida Grande") << "Lucida Grande" << fixture;
    QTest::newRow("lucida grande") << "lucida grande" << fixture;
    QTest::newRow("Lucida Grande CY") << "Lucida Grande CY" << fixture;
    QTest::newRow("Geneva") << "Geneva" << fixture;
    QTest::newRow("Verdana") << "Verdana" << fixture;
    QTest::newRow("System") << "System" << fixture;
    // An installed family given in another case resolves to its own spelling.
    QTest::newRow("installed, other case") << "delta light" << "Delta Light";
    QTest::newRow("generic alias") << "Sans Serif" << fixture;
}

void TestFontKit::resolveFamily()
{
    QFETCH(QString, requested);
    QFETCH(QString, expected);
    auto &kit = FontKit::instance();
    QCOMPARE(kit.resolveFamily(requested), expected);
    // Asked a second time, the answer must match the first.
    QCOMPARE(kit.resolveFamily(requested), expected);
}

void TestFontKit::fontForNeverNamesAMissingFamily()
{
    auto &kit = FontKit::instance();
    // A family that is missing is replaced by the fixture family, keeping the 12 px size and the
    // bold style.
    const QFont missing = kit.fontFor(QStringLiteral("Geneva"), 12, true, false);
    QCOMPARE(missing.families(), QStringList{Sandbox::fixtureFamily()});
    QCOMPARE(missing.pixelSize(), 12);
    QVERIFY(missing.bold());
    // A size of -1 is accepted, and the family name is given its installed case.
    const QFont present = kit.fontFor(QStringLiteral("zeta 2"), -1, false, true);
    QCOMPARE(present.families(), QStringList{QStringLiteral("Zeta 2")});
    QVERIFY(present.italic());
    // defaultFamily is also the fixture family.
    QCOMPARE(kit.defaultFamily(), Sandbox::fixtureFamily());
}

// A family whose only file another program removed since the last listing is not handed to Qt:
// Qt would fail to load it and try every installed family in turn.
void TestFontKit::fontForNeverNamesAFamilyWhoseFilesAreGone()
{
    auto &kit = FontKit::instance();
    FontMaker::FaceSpec faceSpec;
    faceSpec.family = QStringLiteral("Gone Soon");
    const QString file = FontMaker::makeFontFile(faceSpec, Sandbox::tempDir() + QStringLiteral("/gone"), QStringLiteral("gone.ttf"));
    QCOMPARE(kit.activate(file, true), 0);
    QVERIFY(kit.families().contains(faceSpec.family));
    // While the file exists, the font names the activated family.
    QCOMPARE(kit.fontFor(faceSpec.family, 12).families(), QStringList{faceSpec.family});
    // The file is removed with no new listing, so the index still holds the family.
    QVERIFY(QFile::remove(file));
    const QFont gone = kit.fontFor(faceSpec.family, 12, true, false);
    // The font falls back to the default family instead of naming the family whose file is gone,
    // and keeps the size and bold.
    QCOMPARE(gone.families(), QStringList{kit.defaultFamily()});
    QCOMPARE(gone.pixelSize(), 12);
    QVERIFY(gone.bold());
    // The deactivation's result is not checked, since the file is already gone.
    kit.deactivate(file);
}


// Qt's text in a sample font, or in any font the kit makes, takes every glyph from the family,
// a missing one included.
void TestFontKit::sampleFontDrawsNoOtherFontsGlyphs()
{
    auto &kit = FontKit::instance();
    FontMaker::FaceSpec faceSpec;
    faceSpec.family = QStringLiteral("Only Bee");
    // The face maps only the range from 'b' to 'b', so "a" and "c" have no glyphs in it.
    faceSpec.characters = {{U'b', U'b'}};
    const QString file = FontMaker::makeFontFile(faceSpec, Sandbox::tempDir() + QStringLiteral("/bee"), QStringLiteral("bee.ttf"));
    QCOMPARE(kit.activate(file, true), 0);
    // Lays out "abc" in the given font and collects the family of every glyph run; a fallback for
    // the missing "a" or "c" would add another family.
    auto families = [](const QFont &font) {
        QTextLayout layout(QStringLiteral("abc"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList names;
        for (const QGlyphRun &run : layout.glyphRuns())
            names << run.rawFont().familyName();
        names.removeDuplicates();
        return names;
    };
    // The sample font draws the missing characters from its own family too, not from a fallback.
    QCOMPARE(families(kit.sampleFont(faceSpec.family, 20)), QStringList{faceSpec.family});
    // Every font the program makes draws its own glyphs alone: Qt's merging is never asked.
    QCOMPARE(families(kit.fontFor(faceSpec.family, 20)), QStringList{faceSpec.family});
    // Taken back so the next test's init finds no activations.
    kit.deactivate(file);
}

QUILLORY_TEST_MAIN(TestFontKit)
#include "tst_fontkit.moc"
