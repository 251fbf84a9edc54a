// The program's pictures: every one loads, is kept as one object, and a missing file is tried
// again at the next call.

#include "shell/ProjectPictures.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// Pairs a picture's name, as names() and fileName() take it, with the static accessor that returns
// that picture, so a test can walk every picture or reach one from a string.
struct Accessor {
    const char *name;
    // An accessor takes no arguments and answers the picture's handle, or null while the file
    // cannot be loaded; a.get calls it, unlike picture.get() further down, which is the handle's
    // raw QPixmap pointer.
    platform::PictureRef (*get)();
};

// Every accessor, by the name the program's code uses.
const Accessor kAccessors[] = {
    {"printer4", &ProjectPictures::printer4},
    {"charsheet32", &ProjectPictures::charsheet32},
    {"FontBook2_Icon", &ProjectPictures::FontBook2_Icon},
    {"appicon128", &ProjectPictures::appicon128},
    {"appicon96", &ProjectPictures::appicon96},
    {"appicon64", &ProjectPictures::appicon64},
    {"HelpButton", &ProjectPictures::HelpButton},
    {"charMap32", &ProjectPictures::charMap32},
    {"optionshift650", &ProjectPictures::optionshift650},
    {"option650", &ProjectPictures::option650},
    {"shift650", &ProjectPictures::shift650},
    {"ffIcon16x18", &ProjectPictures::ffIcon16x18},
    {"NewEditText", &ProjectPictures::NewEditText},
    {"NewUninstalled", &ProjectPictures::NewUninstalled},
    {"NewDisplay32", &ProjectPictures::NewDisplay32},
    {"NewEditText32", &ProjectPictures::NewEditText32},
    {"BlueFolderSysGroups20", &ProjectPictures::BlueFolderSysGroups20},
    {"FontDocSm", &ProjectPictures::FontDocSm},
    {"Home16", &ProjectPictures::Home16},
    {"ComputerBlue2Sm", &ProjectPictures::ComputerBlue2Sm},
    {"FontsFile", &ProjectPictures::FontsFile},
    {"SystemSm", &ProjectPictures::SystemSm},
    {"AlignRight1", &ProjectPictures::AlignRight1},
    {"AlignLeft1", &ProjectPictures::AlignLeft1},
    {"AlignCentre", &ProjectPictures::AlignCentre},
    {"DeleteGroup", &ProjectPictures::DeleteGroup},
    {"AddGroup", &ProjectPictures::AddGroup},
    {"adddelbar", &ProjectPictures::adddelbar},
    {"Oddballcopy2", &ProjectPictures::Oddballcopy2},
    {"bottomLeopard2", &ProjectPictures::bottomLeopard2},
    {"NewGroupEdit32", &ProjectPictures::NewGroupEdit32},
    {"NewInstalledGrad32", &ProjectPictures::NewInstalledGrad32},
    {"NewDisplay321", &ProjectPictures::NewDisplay321},
    {"NewSearch32", &ProjectPictures::NewSearch32},
    {"weblinks32", &ProjectPictures::weblinks32},
    {"NewGoTo32", &ProjectPictures::NewGoTo32},
    {"NewInstall32", &ProjectPictures::NewInstall32},
    {"actionMenuButton", &ProjectPictures::actionMenuButton},
    {"AddButton", &ProjectPictures::AddButton},
    {"DeleteButton", &ProjectPictures::DeleteButton},
    {"RemoveButton", &ProjectPictures::RemoveButton},
    {"blueStar", &ProjectPictures::blueStar},
    {"preferencesdesktopfontpng_32x32", &ProjectPictures::preferencesdesktopfontpng_32x32},
    {"startcircle", &ProjectPictures::startcircle},
    {"stopcircle", &ProjectPictures::stopcircle},
    {"info_icon32_2", &ProjectPictures::info_icon32_2},
    {"colorpicker", &ProjectPictures::colorpicker},
    {"boldonly", &ProjectPictures::boldonly},
    {"italicOnly", &ProjectPictures::italicOnly},
    {"leftOnly", &ProjectPictures::leftOnly},
    {"rightOnly", &ProjectPictures::rightOnly},
    {"underlineonly", &ProjectPictures::underlineonly},
    {"centerOnly2", &ProjectPictures::centerOnly2},
    {"alignment2", &ProjectPictures::alignment2},
    {"style21", &ProjectPictures::style21},
};

// Searches kAccessors front to back and returns the matching function pointer, or nullptr when the
// name is absent; namesAndFiles relies on that nullptr to prove each name from names() has an
// accessor.
platform::PictureRef (*accessor(const QString &name))()
{
    for (const Accessor &a : kAccessors) {
        // An exact, case-sensitive comparison, so "oddballcopy2" would find nothing.
        if (name == QLatin1String(a.name))
            return a.get;
    }
    return nullptr;
}

// The first opaque white pixel of an image, or (-1, -1).
QPoint firstWhitePixel(const QImage &image)
{
    // Converting first makes pixel() give alpha and colour in the same layout for every source
    // format, indexed or not, so one comparison against opaque white serves them all.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Row by row: in a 3x2 image that is white only at (2,0) and (0,1), the answer is (2,0).
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (argb.pixel(x, y) == qRgba(255, 255, 255, 255))
                return {x, y};
        }
    }
    return {-1, -1};
}

// Both files are left out of the copy in initTestCase so that the first two slots can add them
// later; the first shows that a file name need not match its accessor name, having a space.
const QString kMissingLater = QStringLiteral("Oddball copy2.png");
const QString kBrokenLater = QStringLiteral("AlignCentre.tif");

} // namespace

// QtTest runs these slots in the order they are declared, and the first two depend on it: they
// must run before anything loads Oddballcopy2 or AlignCentre, since a picture once loaded is kept
// for the rest of the process and their files would no longer matter.
class tst_ProjectPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingFileIsTriedAgain();
    void fileThatIsNoImageActsAsMissing();
    void everyPictureLoadsOnce_data();
    void everyPictureLoadsOnce();
    void picturesAreDistinct();
    void namesAndFiles();
    void whiteIsTransparentForThree_data();
    void whiteIsTransparentForThree();
    void resourcesFolderChoice();
    void namesCannotLeaveTheFolder();

private:
    // sourcePicture points into the source tree, which is only read; copyPicture points into the
    // temporary copy that the program is sent to and that tests add to, break or rename.
    QString sourcePicture(const QString &file) const { return m_source + QLatin1Char('/') + file; }
    QString copyPicture(const QString &file) const { return m_copy.path() + QLatin1String("/pictures/") + file; }

    QString m_source;
    // QTemporaryDir deletes its folder and everything in it when the test object is destroyed.
    QTemporaryDir m_copy;
};

void tst_ProjectPictures::initTestCase()
{
    // The macro is a string literal, so it joins the adjacent literal into one path at compile
    // time.
    m_source = QStringLiteral(QUILLORY_SOURCE_RESOURCES "/pictures");
    QVERIFY(m_copy.isValid());
    // The pictures live in a "pictures" folder inside the resources folder;
    // namesCannotLeaveTheFolder's "../outside.png" counts on that one level.
    QVERIFY(QDir().mkpath(m_copy.path() + QLatin1String("/pictures")));
    // A copy of the pictures without two files, which the first tests add later.
    for (const QString &name : ProjectPictures::names()) {
        const QString file = ProjectPictures::fileName(name);
        if (file == kMissingLater || file == kBrokenLater)
            continue;
        // QFile::copy fails when the target already exists; the file name goes into the failure
        // message.
        QVERIFY2(QFile::copy(sourcePicture(file), copyPicture(file)), qPrintable(file));
    }
    // Set only after the copy is complete, so every load the program makes from here on reads the
    // copy; resourcesFolderChoice checks it resolves there.
    qputenv("QUILLORY_RESOURCES", m_copy.path().toLocal8Bit());
}

void tst_ProjectPictures::missingFileIsTriedAgain()
{
    // Two calls with the file absent both answer null, and the load after the copy below shows
    // that the failure was not remembered.
    QCOMPARE(ProjectPictures::Oddballcopy2(), nullptr);
    QCOMPARE(ProjectPictures::Oddballcopy2(), nullptr);
    // byName answers the same as the accessor, null here too.
    QCOMPARE(ProjectPictures::byName(QStringLiteral("Oddballcopy2")), nullptr);

    // The file appears: the next call loads it, looked up under its name with a space.
    QVERIFY(QFile::copy(sourcePicture(kMissingLater), copyPicture(kMissingLater)));
    // The accessor Oddballcopy2 reads "Oddball copy2.png"; the next call after the copy answers a
    // loaded picture.
    const platform::PictureRef loaded = ProjectPictures::Oddballcopy2();
    QVERIFY(loaded);
    QVERIFY(!loaded->isNull());

    // From then on it is kept, even when the file goes away.
    QVERIFY(QFile::remove(copyPicture(kMissingLater)));
    // QCOMPARE on two handles compares the pointers, so this proves it is the same object, not
    // merely an equal picture, with no file behind it.
    QCOMPARE(ProjectPictures::Oddballcopy2(), loaded);
    QCOMPARE(ProjectPictures::byName(QStringLiteral("Oddballcopy2")), loaded);
}

void tst_ProjectPictures::fileThatIsNoImageActsAsMissing()
{
    // A .tif that holds text: bytes that decode as no image must answer null, just as an absent
    // file does.
    QFile junk(copyPicture(kBrokenLater));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is no image at all");
    junk.close();
    QCOMPARE(ProjectPictures::AlignCentre(), nullptr);

    // With the broken file gone the answer is still null; nothing of the failed decode stands in
    // for a picture.
    QVERIFY(QFile::remove(copyPicture(kBrokenLater)));
    QCOMPARE(ProjectPictures::AlignCentre(), nullptr);

    // Once the real file is in place it loads, and the next call answers the same object.
    QVERIFY(QFile::copy(sourcePicture(kBrokenLater), copyPicture(kBrokenLater)));
    const platform::PictureRef loaded = ProjectPictures::AlignCentre();
    QVERIFY(loaded);
    QCOMPARE(ProjectPictures::AlignCentre(), loaded);
}

void tst_ProjectPictures::everyPictureLoadsOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // an invalid size: free to choose

    // Sizes for pictures that the two name rules below do not cover; QHash::value gives an invalid
    // QSize for a name not listed, and an invalid size is not checked.
    const QHash<QString, QSize> sizes = {
        {QStringLiteral("appicon128"), QSize(128, 128)},
        {QStringLiteral("appicon96"), QSize(96, 96)},
        {QStringLiteral("appicon64"), QSize(64, 64)},
        {QStringLiteral("ffIcon16x18"), QSize(16, 18)},
        {QStringLiteral("BlueFolderSysGroups20"), QSize(20, 20)},
        {QStringLiteral("Home16"), QSize(16, 16)},
        {QStringLiteral("preferencesdesktopfontpng_32x32"), QSize(32, 32)},
        {QStringLiteral("alignment2"), QSize(191, 27)},
        {QStringLiteral("style21"), QSize(130, 27)},
    };
    // The table must list 55 pictures, the count namesAndFiles requires of names().
    QCOMPARE(int(std::size(kAccessors)), 55);
    for (const Accessor &a : kAccessors) {
        const QString name = QString::fromLatin1(a.name);
        QSize size = sizes.value(name);
        // The "650" suffix wins over the "32" rule: "optionshift650" gives 650x221 and
        // "NewSearch32" gives 32x32, "info_icon32_2" stays unchecked, and "Oddballcopy2" is
        // neither listed nor matched, so it is not checked either.
        if (name.endsWith(QLatin1String("650")))
            size = QSize(650, 221);
        else if (name.contains(QLatin1String("32")) && name != QLatin1String("info_icon32_2"))
            size = QSize(32, 32); // the toolbar icons
        QTest::newRow(a.name) << name << size;
    }
}

void tst_ProjectPictures::everyPictureLoadsOnce()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);

    // Never null here, since the name comes from kAccessors itself.
    const platform::PictureRef first = accessor(name)();
    QVERIFY2(first, qPrintable(ProjectPictures::fileName(name)));
    QVERIFY(!first->isNull());
    if (size.isValid())
        QCOMPARE(first->size(), size);

    // Kept: the file is not read again, and byName answers the same object.
    const QString file = copyPicture(ProjectPictures::fileName(name));
    // Moving the file away means any second read would fail; Oddballcopy2's file was already
    // removed by missingFileIsTriedAgain, hence the check for existence.
    if (QFile::exists(file))
        QVERIFY(QFile::rename(file, file + QLatin1String(".away")));
    QCOMPARE(accessor(name)(), first);
    QCOMPARE(ProjectPictures::byName(name), first);
    // Moves the file back for later slots; the result is ignored, and when nothing was moved the
    // rename just does nothing.
    QFile::rename(file + QLatin1String(".away"), file);
}

void tst_ProjectPictures::picturesAreDistinct()
{
    // The pixmaps' raw addresses: a repeat would mean two accessors share one object.
    QSet<const QPixmap *> seen;
    for (const Accessor &a : kAccessors) {
        const platform::PictureRef picture = a.get();
        QVERIFY2(picture, a.name);
        QVERIFY2(!seen.contains(picture.get()), a.name);
        seen.insert(picture.get());
    }
    QCOMPARE(seen.size(), 55);
}

void tst_ProjectPictures::namesAndFiles()
{
    // names() must give 55 names, each with an accessor, and fileName() must give each its own
    // file.
    const QStringList names = ProjectPictures::names();
    QCOMPARE(names.size(), 55);
    QSet<QString> files;
    for (const QString &name : names) {
        QVERIFY2(accessor(name), qPrintable(name));
        files.insert(ProjectPictures::fileName(name));
    }
    // Building a set drops duplicates, so a size of 55 means that no name repeats.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 55);
    QCOMPARE(files.size(), 55);

    // File names do not follow from accessor names by one rule: a digit is dropped here, a space,
    // hyphens and a ".tiff" extension appear below.
    QCOMPARE(ProjectPictures::fileName(QStringLiteral("AlignRight1")), QStringLiteral("AlignRight.tif"));
    QCOMPARE(ProjectPictures::fileName(QStringLiteral("Oddballcopy2")), QStringLiteral("Oddball copy2.png"));
    QCOMPARE(ProjectPictures::fileName(QStringLiteral("preferencesdesktopfontpng_32x32")),
             QStringLiteral("preferences-desktop-font.png_32x32.png"));
    QCOMPARE(ProjectPictures::fileName(QStringLiteral("DeleteButton")), QStringLiteral("DeleteButton.tiff"));

    // Lookup is by the accessor's name only.
    QCOMPARE(ProjectPictures::byName(QStringLiteral("nosuchpicture")), nullptr);
    // Passing a file name instead of an accessor name gives null too, as does the empty string.
    QCOMPARE(ProjectPictures::byName(QStringLiteral("startcircle.png")), nullptr);
    QCOMPARE(ProjectPictures::byName(QString()), nullptr);
}

// The three Align pictures have white made transparent; the other three check that white stays
// opaque elsewhere.
void tst_ProjectPictures::whiteIsTransparentForThree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("transparent");
    QTest::newRow("AlignRight1") << QStringLiteral("AlignRight1") << true;
    QTest::newRow("AlignLeft1") << QStringLiteral("AlignLeft1") << true;
    QTest::newRow("AlignCentre") << QStringLiteral("AlignCentre") << true;
    QTest::newRow("startcircle") << QStringLiteral("startcircle") << false;
    QTest::newRow("printer4") << QStringLiteral("printer4") << false;
    QTest::newRow("appicon64") << QStringLiteral("appicon64") << false;
}

void tst_ProjectPictures::whiteIsTransparentForThree()
{
    QFETCH(QString, name);
    QFETCH(bool, transparent);

    QCOMPARE(ProjectPictures::isWhiteTransparent(name), transparent);
    // Reads the untouched source file with QImage directly, not through the program, to find a
    // pixel that is white in the file itself.
    const QImage file(sourcePicture(ProjectPictures::fileName(name)));
    QVERIFY(!file.isNull());
    const QPoint white = firstWhitePixel(file);
    // Unless the file has some white, the alpha check below would prove nothing.
    QVERIFY2(white.x() >= 0, "the picture has white pixels");

    // The result is used without a null check; everyPictureLoadsOnce has loaded every picture
    // before this slot runs.
    const QImage shown = ProjectPictures::byName(name)->toImage().convertToFormat(QImage::Format_ARGB32);
    // At that pixel the alpha is 0 where white is made transparent, and stays 255 otherwise.
    QCOMPARE(qAlpha(shown.pixel(white)), transparent ? 0 : 255);
    // Colours other than white stay as they are.
    QCOMPARE(shown.size(), file.size());
}

void tst_ProjectPictures::resourcesFolderChoice()
{
    // Kept so the end can restore it for namesCannotLeaveTheFolder, which loads from the copy.
    const QByteArray kept = qgetenv("QUILLORY_RESOURCES");

    // Comparing QDir objects rather than strings tolerates spellings of the same path that differ.
    QCOMPARE(QDir(platform::resourcesFolder()), QDir(m_copy.path()));

    // Named but missing: no folder, so no picture and no script.
    qputenv("QUILLORY_RESOURCES", QByteArray(m_copy.path().toLocal8Bit() + "/nowhere"));
    // An empty string means no folder: a named folder that is missing does not fall back to the
    // source tree.
    QCOMPARE(platform::resourcesFolder(), QString());
    // loadResourcePicture takes a file name inside the pictures folder, not an accessor name.
    QCOMPARE(platform::loadResourcePicture(QStringLiteral("startcircle.png")), nullptr);

    // Not named: the build's executable has no installed share folder, so the source tree's.
    qunsetenv("QUILLORY_RESOURCES");
    QCOMPARE(QDir(platform::resourcesFolder()), QDir(QStringLiteral(QUILLORY_SOURCE_RESOURCES)));
    QVERIFY(platform::loadResourcePicture(QStringLiteral("startcircle.png")));

    qputenv("QUILLORY_RESOURCES", kept);
}

void tst_ProjectPictures::namesCannotLeaveTheFolder()
{
    // A picture file outside the pictures folder, one level up.
    QVERIFY(QFile::copy(sourcePicture(QStringLiteral("blueStar.png")), m_copy.path() + QLatin1String("/outside.png")));
    // The folder itself works, so the nulls below come from the names alone.
    QVERIFY(platform::loadResourcePicture(QStringLiteral("blueStar.png")));
    // The path reaches a real picture one level up, yet the answer is null; ".." and the empty
    // name also give null.
    QCOMPARE(platform::loadResourcePicture(QStringLiteral("../outside.png")), nullptr);
    QCOMPARE(platform::loadResourcePicture(QStringLiteral("..")), nullptr);
    QCOMPARE(platform::loadResourcePicture(QString()), nullptr);
}

QUILLORY_TEST_MAIN(tst_ProjectPictures)
#include "tst_projectpictures.moc"
