/*
 * Tests that the test sandbox reroutes the process's folders and fonts. Each folder Qt reports for
 * home, config, data, cache, runtime and temp, and the FONTCONFIG_FILE variable, must lie under
 * Sandbox::sandboxRoot() and exist. The runtime folder must deny all access to group and others,
 * and the primary screen must be 1920 by 1080. Child fc-list and fc-scan processes, started with
 * Sandbox::processEnvironment(), must see only fixture font files. Fonts written by FontMaker must
 * report the family, style, weight and slant they were made with, both to fontconfig and to
 * QFontDatabase.
 */
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

using testsupport::Sandbox;

class TestSandbox : public QObject
{
    Q_OBJECT
private slots:
    void foldersPointIntoTheSandbox_data();
    void foldersPointIntoTheSandbox();
    void runtimeFolderIsPrivate();
    void screenIsDesktopSized();
    void fontconfigSeesOnlyTheFixtures();
    void madeFontCarriesItsNames_data();
    void madeFontCarriesItsNames();
};

void TestSandbox::foldersPointIntoTheSandbox_data()
{
    QTest::addColumn<QString>("path");
    // Each row is a path as Qt resolves it now, so a location left outside the sandbox fails its
    // own row.
    QTest::newRow("home") << QDir::homePath();
    QTest::newRow("config") << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QTest::newRow("data") << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QTest::newRow("cache") << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QTest::newRow("runtime") << QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QTest::newRow("temp") << QDir::tempPath();
    // An unset variable gives the empty text, which fails the startsWith check below, so the
    // variable must be set.
    QTest::newRow("fontconfig") << qEnvironmentVariable("FONTCONFIG_FILE");
}

void TestSandbox::foldersPointIntoTheSandbox()
{
    QFETCH(QString, path);
    QVERIFY(!Sandbox::sandboxRoot().isEmpty());
    // The slash after the root is required, so that a sibling folder such as root "/tmp/sb" and
    // path "/tmp/sbx/home" does not count as inside.
    QVERIFY2(path.startsWith(Sandbox::sandboxRoot() + QLatin1Char('/')), qPrintable(path));
    // Pointing inside the sandbox is not enough: the folder or file must also already exist.
    QVERIFY(QFileInfo(path).exists());
}

void TestSandbox::runtimeFolderIsPrivate()
{
    const QFile::Permissions p = QFileInfo(Sandbox::runtimeDir()).permissions();
    // Only group and other bits are masked, so any owner permissions pass; a single group-read bit
    // fails the comparison.
    QCOMPARE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

void TestSandbox::screenIsDesktopSized()
{
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
}

void TestSandbox::fontconfigSeesOnlyTheFixtures()
{
    // A second process with the same environment lists the fixture fonts and nothing else.
    QProcess fcList;
    fcList.setProcessEnvironment(Sandbox::processEnvironment());
    // The format asks for the file path followed by a newline, giving one font file per output
    // line.
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral("--format"), QStringLiteral("%{file}\\n")});
    QVERIFY(fcList.waitForFinished(30000));
    // SkipEmptyParts drops the empty piece after the final newline, so the list holds only real
    // paths.
    const QStringList files = QString::fromLocal8Bit(fcList.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(files.size(), Sandbox::fixtureFamilies().size() + 1); // the fixture family has two faces
    for (const QString &file : files)
        QVERIFY2(file.startsWith(Sandbox::sandboxRoot() + QLatin1Char('/')), qPrintable(file));
}

void TestSandbox::madeFontCarriesItsNames_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("fcStyle");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("slant");
    // Weight and slant are compared with fc-scan's numeric fields, so they are on fontconfig's
    // scale: regular rows expect weight 80, bold rows 200, italic rows slant 100.
    QTest::newRow("regular") << "Made Regular" << "Regular" << "Regular" << 80 << 0;
    QTest::newRow("bold") << "Made Bold Face" << "Bold" << "Bold" << 200 << 0;
    QTest::newRow("italic") << "Made Italic" << "Italic" << "Italic" << 80 << 100;
    QTest::newRow("bold italic") << "Made BI" << "Bold Italic" << "Bold Italic" << 200 << 100;
    QTest::newRow("non-ascii") << QString::fromUtf8("Ørsted Grotesk Ünïcode") << "Regular" << "Regular" << 80 << 0;
    QTest::newRow("beyond mac roman") << QString::fromUtf8("Кириллица Sans") << "Regular" << "Regular" << 80 << 0;
}

void TestSandbox::madeFontCarriesItsNames()
{
    QFETCH(QString, family);
    QFETCH(QString, style);
    QFETCH(QString, fcStyle);
    QFETCH(int, weight);
    QFETCH(int, slant);
    // An empty path means the font could not be made; the file goes under the sandbox temp folder,
    // in "made".
    const QString file = testsupport::FontMaker::makeFontFile(family, Sandbox::tempDir() + QStringLiteral("/made"), style);
    QVERIFY(!file.isEmpty());

    QProcess scan;
    scan.setProcessEnvironment(Sandbox::processEnvironment());
    // The four properties come back on one line joined by '|', which the split below relies on.
    scan.start(QStringLiteral("fc-scan"), {QStringLiteral("--format"), QStringLiteral("%{family}|%{style}|%{weight}|%{slant}"), file});
    QVERIFY(scan.waitForFinished(30000));
    // Read as UTF-8 so that the non-ASCII family rows can compare equal to their QString.
    const QStringList fields = QString::fromUtf8(scan.readAllStandardOutput()).split(QLatin1Char('|'));
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0), family);
    QCOMPARE(fields.at(1), fcStyle);
    QCOMPARE(fields.at(2).toInt(), weight);
    QCOMPARE(fields.at(3).toInt(), slant);

    // Qt reads the same family from the file.
    const int id = QFontDatabase::addApplicationFont(file);
    QVERIFY(id >= 0);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{family});
    // Removing the font keeps one row's font out of the application font list seen by later rows.
    QFontDatabase::removeApplicationFont(id);
}

QUILLORY_TEST_MAIN(TestSandbox)
#include "tst_sandbox.moc"
