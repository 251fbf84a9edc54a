// The six script bridges and the scripts kept with the program: each bridge runs its numbered
// script with its arguments in order, and each script answers in the shape its caller reads.

#include "catalogue/GroupListings.h"
#include "shell/ScriptBridges.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>

#include <functional>
#include <utility>
#include <vector>

using testsupport::Sandbox;

namespace {

// The file information text read the way the font file information window reads it.
struct FileInfo {
    // Number of pieces the text splits into at each «; the tests expect 37 for every answer that
    // carries information, so 36 marks.
    int segments = 0;
    QString kind;
    QString version; // empty when the window would leave its version line alone
};

// Fields look like «key»:value, so piece 15 split at ':' gives the key part and "TrueType font, ",
// and chop(2) drops the trailing ", ". Pieces past the end read as empty through value(), so a
// short or empty text gives an empty kind and version instead of failing.
FileInfo readFileInfo(const QString &text)
{
    FileInfo info;
    const QStringList segments = text.split(QChar(0x00AB));
    info.segments = segments.size();
    const QStringList kind = segments.value(15).split(QLatin1Char(':'));
    info.kind = kind.value(1);
    info.kind.chop(2);
    const QStringList version = segments.value(36).split(QLatin1Char(':'));
    // With three or more colon-separated parts the third is taken, otherwise the second.
    const QString shown = version.size() >= 3 ? version.value(2) : version.value(1);
    // Any value containing "false", in any letter case, counts as no version and leaves
    // info.version empty.
    if (!shown.contains(QLatin1String("false"), Qt::CaseInsensitive))
        info.version = shown;
    return info;
}

// Collection names or fonts read the way the groups sidebar reads them.
QStringList fields(const QString &text)
{
    // Uses the sidebar's own parser, so the test splits lines and commas exactly as the program
    // will.
    return grouplistings::collectionNames(text);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The mkpath result is not checked; a folder that could not be made shows up as the open below
    // failing.
    QDir().mkpath(QFileInfo(path).path());
    // QSaveFile writes to a temporary file and renames it on commit, so the target appears whole
    // or not at all.
    QSaveFile file(path);
    // Short-circuits: the write must take every byte before commit is tried.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool writeExecutable(const QString &path, const QByteArray &body)
{
    return writeFile(path, body)
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets environment variables for one scope and puts them back.
class ScopedEnvironment
{
public:
    // keep records the value from before the change, then the variable is set.
    void set(const char *name, const QByteArray &value)
    {
        keep(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        keep(name);
        qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Restores in reverse order: if a name was changed twice, its first record holds the value
        // from before the scope, and applying it last leaves that value in place.
        for (auto it = m_kept.crbegin(); it != m_kept.crend(); ++it) {
            // A null value marks a variable that was not set before, so it is removed rather than
            // set to empty.
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }

private:
    // Only the pointer is stored, so each name must outlive this object; every call here passes a
    // string literal.
    void keep(const char *name) { m_kept.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()); }
    std::vector<std::pair<const char *, QByteArray>> m_kept;
};

// Four rows in file order, the nested "Sub" counted: a comma inside a name, padding around "
// Display ", a "children" that is a list, a lower-case family and a family with a comma.
const QByteArray kCollections = R"({"entries": {
  "Serif, mostly": {"name": "Serif, mostly", "active": true,
                    "families": ["Noto Serif", "DejaVu Serif"],
                    "children": {"Sub": {"name": "Sub", "families": ["Liberation Serif"], "children": {}}}},
  " Display ": {"name": " Display ", "families": ["Lobster", "abril Fatface"], "children": []},
  "Mono": {"name": "Mono", "families": ["DejaVu Sans Mono", "Foo, Inc Sans"], "children": {}}
}})";

} // namespace

// Each bridge must run its own numbered script with its arguments in order. File names full of
// shell syntax and the text's own marks must never run as commands. Bad positions, paths or
// collection files must give an empty answer.
class tst_ScriptBridges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bridgesRunTheirScript_data();
    void bridgesRunTheirScript();
    void fileInfoOfAFont();
    void fileInfoOfOtherFiles_data();
    void fileInfoOfOtherFiles();
    void trashMovesTheFileToTheTrash();
    void trashRefusesWhatIsNoFile_data();
    void trashRefusesWhatIsNoFile();
    void revealShowsTheFile();
    void revealFallsBackToTheFolder();
    void collectionNamesAndFonts();
    void collectionFontsRefuseBadPositions_data();
    void collectionFontsRefuseBadPositions();
    void noCollectionsFile_data();
    void noCollectionsFile();
    void quitFontBookDoesNothing();

private:
    // A command that an argument would run if it reached a shell creates this file, wherever it ran.
    static QString markerName() { return QStringLiteral("quillory-ran"); }
    // Absolute path of the marker, for arguments that name it in full.
    QString marker() const { return Sandbox::tempDir() + QLatin1Char('/') + markerName(); }
    bool commandRan() const;
    QString hostileFontFile();
    QString collectionsFile() const { return Sandbox::configDir() + QLatin1String("/font-manager/Collections.json"); }

    QTemporaryDir m_fakes;
};

void tst_ScriptBridges::initTestCase()
{
    QVERIFY(Sandbox::instance() && Sandbox::instance()->isValid());
    QVERIFY(!qEnvironmentVariableIsSet("QUILLORY_RESOURCES"));
    QVERIFY(m_fakes.isValid());
}

bool tst_ScriptBridges::commandRan() const
{
    // The hostile names call touch with a bare name, so a command that ran would leave the marker
    // in whatever folder it ran in; each likely one is checked.
    const QString places[] = {QDir::currentPath(), Sandbox::tempDir(), Sandbox::homeDir(),
                              Sandbox::homeDir() + QLatin1String("/fonts here")};
    for (const QString &place : places) {
        if (QFile::exists(place + QLatin1Char('/') + markerName()))
            return true;
    }
    return false;
}

QString tst_ScriptBridges::hostileFontFile()
{
    // A leading "-" as in an option, the « » marks the file information text splits on, $( ) and
    // backticks, and both kinds of quote.
    const QString name = QStringLiteral("-x «odd» $(touch %1); 'q\" `touch %1`.ttf").arg(markerName());
    return testsupport::FontMaker::makeFontFile(QStringLiteral("Hostile Sans"), Sandbox::homeDir() + QLatin1String("/fonts here"),
                                                testsupport::FontMaker::Style::Regular, name);
}

void tst_ScriptBridges::bridgesRunTheirScript_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QStringList>("received");

    QTest::newRow("reveal") << 171 << QVariantList{QStringLiteral("/a b/c.ttf")} << QStringList{QStringLiteral("/a b/c.ttf")};
    QTest::newRow("trash") << 172 << QVariantList{QStringLiteral("-rf")} << QStringList{QStringLiteral("-rf")};
    QTest::newRow("file info, text") << 173 << QVariantList{QStringLiteral("3")} << QStringList{QStringLiteral("3")};
    // A number arrives as its decimal text, the same as the text row above.
    QTest::newRow("file info, integer") << 173 << QVariantList{3} << QStringList{QStringLiteral("3")};
    // Mixed types keep their order; a null QString arrives as an empty argument rather than being
    // dropped.
    QTest::newRow("collection fonts, in order")
        << 174 << QVariantList{QStringLiteral("1"), -7, QString(), 2.5}
        << QStringList{QStringLiteral("1"), QStringLiteral("-7"), QString(), QStringLiteral("2.5")};
    // No arguments: the .got file is created but stays empty.
    QTest::newRow("collection names, none") << 175 << QVariantList{} << QStringList{};
    QTest::newRow("quit, none") << 176 << QVariantList{} << QStringList{};
}

void tst_ScriptBridges::bridgesRunTheirScript()
{
    QFETCH(int, number);
    QFETCH(QVariantList, arguments);
    QFETCH(QStringList, received);

    // Stand-in scripts that write down what they were given.
    const QString folder = m_fakes.path();
    // Each script truncates its own .got file, appends each argument followed by a NUL byte, and
    // prints "result of N".
    for (int n = 171; n <= 176; ++n) {
        QVERIFY(writeExecutable(folder + QLatin1String("/scripts/") + QString::number(n),
                                "#!/bin/sh\n: > \"$0.got\"\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$0.got\"; done\n"
                                "printf 'result of %s' \"$(basename \"$0\")\"\n"));
    }
    ScopedEnvironment environment;
    environment.set("QUILLORY_RESOURCES", folder.toLocal8Bit());

    // Ordered 171 to 176 so that number - 171 indexes it; reveal and trash return nothing, so
    // their lambdas answer an empty string.
    const std::function<QString(const QVariantList &)> bridges[] = {
        [](const QVariantList &a) { revealInFinder2(a); return QString(); },
        [](const QVariantList &a) { trashItem(a); return QString(); },
        getFullFileInfo, [](const QVariantList &a) { return GetCollectionFonts2(a); },
        [](const QVariantList &a) { return getFontCollectionNames(a); }, quitFontBook,
    };
    // For example, 174 selects bridges[3], GetCollectionFonts2.
    const QString result = bridges[number - 171](arguments);
    // Only 173 and above return the script's output.
    if (number >= 173)
        QCOMPARE(result, QStringLiteral("result of %1").arg(number));

    QFile got(folder + QLatin1String("/scripts/") + QString::number(number) + QLatin1String(".got"));
    QVERIFY2(got.open(QIODevice::ReadOnly), "the bridge ran its own script");
    // Every argument ends with a NUL, so "1\0-7\0\0" + "2.5\0" splits into five pieces, the last
    // always empty; with no arguments the empty file gives one empty piece.
    QStringList arrived = QString::fromUtf8(got.readAll()).split(QChar(0));
    // Removing that final empty piece also proves the last argument was complete.
    QCOMPARE(arrived.takeLast(), QString());
    QCOMPARE(arrived, received);
}

void tst_ScriptBridges::fileInfoOfAFont()
{
    const QString font = Sandbox::fixtureFile(Sandbox::fixtureFamily());
    QVERIFY(QFileInfo::exists(font));
    const QString text = getFullFileInfo({font});
    const FileInfo info = readFileInfo(text);
    // Only the font's own name, family and size are checked beyond the three fields the window
    // reads.
    QCOMPARE(info.segments, 37);
    QCOMPARE(info.kind, QStringLiteral("TrueType font"));
    QCOMPARE(info.version, QStringLiteral("Version 2.37"));
    QVERIFY(text.contains(QStringLiteral("«name»:%1, ").arg(QFileInfo(font).fileName())));
    QVERIFY(text.contains(QStringLiteral("«family»:%1, ").arg(Sandbox::fixtureFamily())));
    QVERIFY(text.contains(QStringLiteral("«size»:%1, ").arg(QFileInfo(font).size())));

    // A name full of shell syntax and the text's own marks: read as a name, and the fields
    // the window reads stay in their places.
    const QString hostile = hostileFontFile();
    QVERIFY(!hostile.isEmpty());
    const QString hostileText = getFullFileInfo({hostile});
    const FileInfo hostileInfo = readFileInfo(hostileText);
    QCOMPARE(hostileInfo.segments, 37);
    QCOMPARE(hostileInfo.kind, QStringLiteral("TrueType font"));
    QCOMPARE(hostileInfo.version, QStringLiteral("Version 2.37"));
    QVERIFY(hostileText.contains(QStringLiteral("«family»:Hostile Sans, ")));
    // A command substitution in the name would have left the marker in one of the checked folders.
    QVERIFY2(!commandRan(), "the file name ran as a command");
}

void tst_ScriptBridges::fileInfoOfOtherFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind"); // empty: no information at all

    const QString dir = Sandbox::homeDir() + QLatin1String("/others");
    QVERIFY(writeFile(dir + QLatin1String("/notes.txt"), "plain text\n"));
    // Random bytes named .ttf: the kind follows the file name's extension ("TTF document"), not
    // its content.
    testsupport::FontMaker::makeRandomFile(dir + QLatin1String("/broken.ttf"));
    testsupport::FontMaker::makeTruncatedFont(QStringLiteral("Cut Sans"), dir + QLatin1String("/cut.otf"));

    QTest::newRow("text file") << dir + QLatin1String("/notes.txt") << QStringLiteral("TXT document");
    QTest::newRow("random bytes") << dir + QLatin1String("/broken.ttf") << QStringLiteral("TTF document");
    QTest::newRow("truncated font") << dir + QLatin1String("/cut.otf") << QStringLiteral("OTF document");
    QTest::newRow("folder") << dir << QStringLiteral("Folder");
    QTest::newRow("missing") << dir + QLatin1String("/gone.ttf") << QString();
    // A relative path that looks like an option gets no information, the same as a missing file.
    QTest::newRow("relative") << QStringLiteral("-rf") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_ScriptBridges::fileInfoOfOtherFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);

    const QString text = getFullFileInfo({path});
    // No information means an empty answer, not a text of empty fields.
    if (kind.isEmpty()) {
        QCOMPARE(text, QString());
        return;
    }
    const FileInfo info = readFileInfo(text);
    QCOMPARE(info.segments, 37);
    QCOMPARE(info.kind, kind);
    QCOMPARE(info.version, QString()); // "false": no version shown
}

void tst_ScriptBridges::trashMovesTheFileToTheTrash()
{
    const QString file = hostileFontFile();
    QVERIFY(QFileInfo::exists(file));
    trashItem({file});
    QVERIFY2(!QFileInfo::exists(file), "gio trash moved the file");
    // The file lands in the sandbox's Trash/files under its own name, the freedesktop trash
    // layout.
    QVERIFY(QFileInfo::exists(Sandbox::dataDir() + QLatin1String("/Trash/files/") + QFileInfo(file).fileName()));
    QVERIFY2(!commandRan(), "the file name ran as a command");
}

void tst_ScriptBridges::trashRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("none") << QVariantList{};
    QTest::newRow("relative, like an option") << QVariantList{QStringLiteral("-rf")};
    QTest::newRow("missing") << QVariantList{Sandbox::homeDir() + QLatin1String("/gone.ttf")};
    QTest::newRow("empty") << QVariantList{QString()};
}

void tst_ScriptBridges::trashRefusesWhatIsNoFile()
{
    QFETCH(QVariantList, arguments);
    // Hidden entries are listed too, so any file or folder added to or removed from home, dotfiles
    // included, changes the comparison.
    const QStringList before = QDir(Sandbox::homeDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    trashItem(arguments);
    QCOMPARE(QDir(Sandbox::homeDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

void tst_ScriptBridges::revealShowsTheFile()
{
    // A stand-in gdbus on the PATH writes down the call it was asked to make.
    const QString bin = m_fakes.path() + QLatin1String("/bin-gdbus");
    const QString record = m_fakes.path() + QLatin1String("/gdbus.got");
    QVERIFY(writeExecutable(bin + QLatin1String("/gdbus"),
                            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + record.toUtf8() + "\"\n"));
    ScopedEnvironment environment;
    environment.set("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));

    const QString file = hostileFontFile();
    revealInFinder2({file});

    QFile got(record);
    QVERIFY(got.open(QIODevice::ReadOnly));
    const QStringList call = QString::fromUtf8(got.readAll()).split(QChar(0));
    QVERIFY(call.contains(QStringLiteral("org.freedesktop.FileManager1.ShowItems")));
    // Every byte except '/' and unreserved characters is percent-encoded, so "/fonts here" becomes
    // "/fonts%20here" and the « » marks, $ and quotes are encoded as well.
    const QString uri = QString::fromUtf8(QUrl::toPercentEncoding(file, "/")).prepend(QStringLiteral("file://"));
    // The item list is one argument, a bracketed list of one quoted URI.
    QVERIFY2(call.contains(QStringLiteral("['%1']").arg(uri)), qPrintable(call.join(QLatin1Char('|'))));
    QVERIFY(!commandRan());
}

void tst_ScriptBridges::revealFallsBackToTheFolder()
{
    // No session bus to reach: the folder is opened instead, by a stand-in xdg-open.
    const QString bin = m_fakes.path() + QLatin1String("/bin-open");
    const QString record = m_fakes.path() + QLatin1String("/open.got");
    QVERIFY(writeExecutable(bin + QLatin1String("/xdg-open"),
                            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"" + record.toUtf8() + "\"\n"));
    ScopedEnvironment environment;
    environment.set("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
    // A socket path that does not exist, so the ShowItems call has no bus to reach.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Sandbox::runtimeDir().toLocal8Bit() + "/no-bus");
    environment.unset("DISPLAY");
    environment.unset("WAYLAND_DISPLAY");

    const QString file = hostileFontFile();
    QElapsedTimer clock;
    clock.start();
    revealInFinder2({file});
    // The failed bus call must not hold the reveal: the fallback has to come within 20 seconds.
    QVERIFY(clock.elapsed() < 20000);

    QFile got(record);
    QVERIFY(got.open(QIODevice::ReadOnly));
    // xdg-open receives exactly one argument, the absolute folder holding the file, not the file
    // itself.
    QCOMPARE(QString::fromUtf8(got.readAll()), QFileInfo(file).absolutePath() + QChar(0));

    // Nothing to show: no file manager is asked.
    QVERIFY(QFile::remove(record));
    revealInFinder2({QStringLiteral("-rf")});
    revealInFinder2({Sandbox::homeDir() + QLatin1String("/gone.ttf")});
    revealInFinder2({});
    QVERIFY(!QFile::exists(record));
}

void tst_ScriptBridges::collectionNamesAndFonts()
{
    // Written where collectionsFile points, in the sandbox's config folder.
    QVERIFY(writeFile(collectionsFile(), kCollections));

    // One line per collection, a collection inside another right after it; a comma inside a
    // name is part of it.
    const QStringList names = fields(getFontCollectionNames({}));
    QCOMPARE(names, (QStringList{QStringLiteral("Serif, mostly"), QStringLiteral("Sub"),
                                 QStringLiteral("Display"), QStringLiteral("Mono")}));

    // Positions as the sidebar passes them: its row index as text.
    QCOMPARE(fields(GetCollectionFonts2({QStringLiteral("0")})),
             (QStringList{QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif"), QStringLiteral("Noto Serif")}));
    QCOMPARE(fields(GetCollectionFonts2({QStringLiteral("1")})), QStringList{QStringLiteral("Liberation Serif")});
    // "abril Fatface" before "Lobster": the sort ignores letter case.
    QCOMPARE(fields(GetCollectionFonts2({QStringLiteral("2")})),
             (QStringList{QStringLiteral("abril Fatface"), QStringLiteral("Lobster")}));
    // A family name with a comma stays one name.
    QCOMPARE(GetCollectionFonts2({QStringLiteral("3")}), QStringLiteral("DejaVu Sans Mono\nFoo, Inc Sans"));
    // An integer position answers the same as its text.
    QCOMPARE(GetCollectionFonts2({3}), QStringLiteral("DejaVu Sans Mono\nFoo, Inc Sans"));
}

void tst_ScriptBridges::collectionFontsRefuseBadPositions_data()
{
    QTest::addColumn<QVariantList>("arguments");
    // Four rows make 3 the last valid position.
    QTest::newRow("past the end") << QVariantList{QStringLiteral("4")};
    QTest::newRow("negative") << QVariantList{QStringLiteral("-1")};
    QTest::newRow("not a number") << QVariantList{QStringLiteral("Mono")};
    QTest::newRow("shell syntax") << QVariantList{QStringLiteral("1; touch %1").arg(marker())};
    QTest::newRow("none") << QVariantList{};
}

void tst_ScriptBridges::collectionFontsRefuseBadPositions()
{
    QFETCH(QVariantList, arguments);
    QVERIFY(writeFile(collectionsFile(), kCollections));
    // Every bad position gives an empty answer, never the fonts of some other row.
    QCOMPARE(GetCollectionFonts2(arguments), QString());
    QVERIFY(!commandRan());
}

void tst_ScriptBridges::noCollectionsFile_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("not JSON") << QByteArray("{\"entries\": {\"A\": ");
    QTest::newRow("no entries") << QByteArray("{\"other\": 1}");
    QTest::newRow("a list") << QByteArray("[1, 2]");
}

void tst_ScriptBridges::noCollectionsFile()
{
    QFETCH(QByteArray, content);
    // A file left by earlier tests is removed first; for the no-file row nothing is written after
    // this.
    QFile::remove(collectionsFile());
    // QByteArray("") is empty but not null, so the empty-file row still writes a zero-byte file.
    if (!content.isNull())
        QVERIFY(writeFile(collectionsFile(), content));
    QCOMPARE(getFontCollectionNames({}), QString());
    // With no collections, even position 0 has nothing to answer.
    QCOMPARE(GetCollectionFonts2({QStringLiteral("0")}), QString());
}

void tst_ScriptBridges::quitFontBookDoesNothing()
{
    // Quitting is a no-op bridge: it answers an empty string.
    QCOMPARE(quitFontBook({}), QString());
}

QUILLORY_TEST_MAIN(tst_ScriptBridges)
#include "tst_scriptbridges.moc"
