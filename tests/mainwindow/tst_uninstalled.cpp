// Folders of uninstalled fonts: the first listing activates the folder's fonts for this
// program only and lists the families they add; later listings come from the activated-font
// cache, which is keyed by the folder's path.

#include "fonts/FontKit.h"
#include "mainwindow/ActivationSheet.h"
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Walk.h"
#include "settings/Preferences.h"
#include "shell/ProjectPictures.h"
#include "support/FileSystems.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QAction>
#include <QDir>
#include <QToolBar>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include <cstdio>

#include <sys/stat.h>

using namespace testsupport;

namespace {

QStringList listedPaths()
{
    QStringList paths;
    for (int row = 1; row < mainList()->listCount(); row += 2)
        paths << mainList()->cell(row, 2);
    return paths;
}

QString makeFolder(const QString &path)
{
    QDir().mkpath(path);
    return QDir(path).absolutePath();
}

} // namespace

class TestUninstalled : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void folderListing();
    void cancelChangesNothing();
    void nestedFolders_data();
    void nestedFolders();
    void laterListingFromCache();
    void copyOfAnInstalledFamily();
    void unreadableNameIsSaid();
    void filesNotPermittedAreSaid_data();
    void filesNotPermittedAreSaid();
    void sameNamedFolders();
    void symlinkLoopEnds();
    void badFilesDoNotStopTheWalk();
    void nothingNew_data();
    void nothingNew();
    void relistShowsTheFolder();
    void changedFolderListsWhatItHolds_data();
    void changedFolderListsWhatItHolds();
    void escapeStopsTheListing();
    // Last: it quits the program.
    void quitDuringTheListing();

private:
    // Lists a folder as the toolbar's "Folder" does, with the chooser answering `path`.
    void chooseFolder(const QString &path);

    QStringList m_messages;
    QString m_chosen;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUninstalled::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    platform::hooks::folderChooser = [this](const QString &, const QString &) { return m_chosen; };
    QVERIFY(ProjectPictures::ffIcon16x18());
    window();
}

void TestUninstalled::init()
{
    Sandbox::restoreFixtureFonts();
    // A fresh cache: the folders of earlier tests are no longer active.
    window()->forgetUninstalledFolders();
    window()->activatedFontList()->deleteAllRows();
    window()->listFontsFast(QStringLiteral("All"));
    Preferences::instance().setGListNestedFonts(false);
    m_messages.clear();
    m_chosen.clear();
    m_dir = std::make_unique<QTemporaryDir>(Sandbox::tempDir() + QStringLiteral("/folderXXXXXX"));
    QVERIFY(m_dir->isValid());
}

void TestUninstalled::cleanup()
{
    Preferences::instance().setGListNestedFonts(false);
    platform::Walk::setRowsPerBreath(0);
    platform::Application::instance()->resetQuitting();
}

void TestUninstalled::chooseFolder(const QString &path)
{
    m_chosen = path;
    window()->toolbarFolder_Action();
}

void TestUninstalled::folderListing()
{
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Downloaded Fonts")));
    FontMaker::makeFontFile(QStringLiteral("Zebra Grotesk"), folder);
    FontMaker::makeFontFile(QStringLiteral("Apple Mono"), folder);
    FontMaker::makeFontFile(QStringLiteral("mango Serif"), folder);
    QFile readme(folder + QStringLiteral("/readme.txt"));
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.write("Three fonts for testing.\n");
    readme.close();

    // The sheet while the activation works: looked at from inside the listing's loop.
    bool sheetShown = false;
    bool sheetBusy = false;
    platform::hooks::folderChooser = [&](const QString &prompt, const QString &caption) {
        [&] {
            QCOMPARE(prompt, QStringLiteral("Select a folder of fonts"));
            QCOMPARE(caption, QStringLiteral("Select"));
        }();
        QTimer::singleShot(0, this, [&] {
            loadingWindow *sheet = loadingWindow::existing();
            sheetShown = sheet && sheet->isVisible() && sheet->parentWidget() == window();
            sheetBusy = sheet && sheet->ProgressBar1()->maximum() == 0
                && sheet->StaticText1()->text() == QStringLiteral("Activating uninstalled fonts...");
        });
        return folder;
    };
    // The font set is "uninstalled" when the selection handler first sees row 1 selected.
    QString fontSetAtSelection;
    auto selection = connect(mainList(), &platform::Listbox::change, this, [&] {
        if (fontSetAtSelection.isEmpty() && mainList()->listIndex() == 1)
            fontSetAtSelection = CatalogueState::instance().fontSetName();
    });
    window()->toolbarFolder_Action();
    disconnect(selection);
    platform::hooks::folderChooser = [this](const QString &, const QString &) { return m_chosen; };

    QVERIFY(sheetShown);
    QVERIFY(sheetBusy);
    QVERIFY(!loadingWindow::existing());
    QCOMPARE(fontSetAtSelection, QStringLiteral("uninstalled"));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("uninstalled"));
    QVERIFY(DictGlobals::uninstalledListed);
    // So "Install" is enabled with the first font selected.
    QAction *install = nullptr;
    for (QAction *action : window()->Toolbar11()->findChildren<QAction *>()) {
        if (action->objectName() == QStringLiteral("ToolItem5"))
            install = action;
    }
    QVERIFY(install);
    QVERIFY(install->isEnabled());

    const QStringList expected = {QStringLiteral("Apple Mono"), QStringLiteral("mango Serif"),
                                  QStringLiteral("Zebra Grotesk")};
    QCOMPARE(listedFamilies(), expected);
    QCOMPARE(statusLine(), QStringLiteral("Downloaded Fonts: 3"));
    QCOMPARE(mainList()->listIndex(), 1);
    QCOMPARE(mainList()->textSize(), double(window()->Slider1()->value() + 2));
    fonts::FontKit &kit = fonts::FontKit::instance();
    for (int row = 0; row < mainList()->listCount(); row += 2) {
        QCOMPARE(mainList()->rowPicture(row), ProjectPictures::ffIcon16x18());
        QCOMPARE(mainList()->cell(row + 1, 0), QStringLiteral("Sample"));
        const QString family = mainList()->cell(row, 0);
        QVERIFY(mainList()->cell(row + 1, 2).startsWith(folder + QLatin1Char('/')));
        // Drawn in its own face.
        QVERIFY(kit.hasFamily(family));
        QCOMPARE(QFontInfo(kit.fontFor(family, 20)).family(), family);
    }
    // The records of the folder, from index 1.
    QCOMPARE(DictGlobals::aFonts.size(), 4);
    QVERIFY(!DictGlobals::aFonts.at(0));
    QStringList recorded;
    for (qsizetype i = 1; i < DictGlobals::aFonts.size(); ++i) {
        recorded << DictGlobals::aFonts.at(i)->fontName;
        QCOMPARE(DictGlobals::aFonts.at(i)->folderName, QStringLiteral("Downloaded Fonts"));
    }
    recorded.sort(Qt::CaseInsensitive);
    QCOMPARE(recorded, expected);
    QVERIFY(m_messages.isEmpty());

    // Activated for this program only.
    const QStringList others = familiesOfFcList();
    QVERIFY(!others.isEmpty());
    for (const QString &family : expected)
        QVERIFY2(!others.contains(family), qPrintable(family));
}

void TestUninstalled::cancelChangesNothing()
{
    const QStringList before = listedFamilies();
    chooseFolder(QString());
    QCOMPARE(listedFamilies(), before);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
    QVERIFY(!DictGlobals::uninstalledListed);
    QVERIFY(window()->uninstalledFolders().isEmpty());
}

void TestUninstalled::nestedFolders_data()
{
    QTest::addColumn<bool>("nested");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("top folder only") << false << QStringList{QStringLiteral("Top Family")};
    QTest::newRow("every depth") << true
                                 << QStringList{QStringLiteral("Deep Family"), QStringLiteral("Deeper Family"),
                                                QStringLiteral("Top Family")};
}

void TestUninstalled::nestedFolders()
{
    QFETCH(bool, nested);
    QFETCH(QStringList, expected);
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Nest")));
    FontMaker::makeFontFile(QStringLiteral("Top Family"), folder);
    FontMaker::makeFontFile(QStringLiteral("Deep Family"), folder + QStringLiteral("/sub"));
    FontMaker::makeFontFile(QStringLiteral("Deeper Family"), folder + QStringLiteral("/sub/sub2"));

    Preferences::instance().setGListNestedFonts(nested);
    chooseFolder(folder);
    QCOMPARE(listedFamilies(), expected);
    QCOMPARE(statusLine(), QStringLiteral("Nest: %1").arg(expected.size()));
    // What was passed over was not activated either.
    QCOMPARE(fonts::FontKit::instance().hasFamily(QStringLiteral("Deep Family")), nested);
}

void TestUninstalled::laterListingFromCache()
{
    const QString first = makeFolder(m_dir->filePath(QStringLiteral("First")));
    const QString second = makeFolder(m_dir->filePath(QStringLiteral("Second")));
    FontMaker::makeFontFile(QStringLiteral("Cache One"), first);
    FontMaker::makeFontFile(QStringLiteral("Cache Two"), first);
    FontMaker::makeFontFile(QStringLiteral("Other Three"), second);

    chooseFolder(first);
    const QStringList families = listedFamilies();
    const QStringList paths = listedPaths();
    QCOMPARE(families, (QStringList{QStringLiteral("Cache One"), QStringLiteral("Cache Two")}));
    chooseFolder(second);
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Other Three")});
    const auto recordsOfSecond = DictGlobals::aFonts;

    // The unchanged folder comes from the cache: nothing activated, no snapshot.
    fonts::FontKit &kit = fonts::FontKit::instance();
    const QStringList activated = kit.activatedFiles();
    const QStringList snapshotNames = DictGlobals::fontFamilies;

    bool sheetShown = false;
    QTimer::singleShot(0, this, [&] { sheetShown = loadingWindow::existing() != nullptr; });
    chooseFolder(first);
    QVERIFY(sheetShown);
    QCOMPARE(listedFamilies(), families);
    QCOMPARE(listedPaths(), paths);
    QCOMPARE(statusLine(), QStringLiteral("First: 2"));
    QCOMPARE(kit.activatedFiles(), activated);
    // No snapshot was taken, and the records still describe the folder listed first last.
    QCOMPARE(DictGlobals::fontFamilies, snapshotNames);
    QCOMPARE(DictGlobals::aFonts, recordsOfSecond);
    QCOMPARE(window()->uninstalledFolders().size(), 2);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("uninstalled"));
    QCOMPARE(mainList()->listIndex(), 1);

    // A file added meanwhile is seen: the cache holds only while the folder is unchanged.
    FontMaker::makeFontFile(QStringLiteral("Late Arrival"), first);
    chooseFolder(first);
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Cache One"), QStringLiteral("Cache Two"),
                                            QStringLiteral("Late Arrival")}));
    QCOMPARE(statusLine(), QStringLiteral("First: 3"));
    // And a file removed is gone from it.
    QVERIFY(QFile::remove(paths.first()));
    chooseFolder(first);
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Cache Two"), QStringLiteral("Late Arrival")}));
    QCOMPARE(window()->uninstalledFolders().size(), 2);
}

// A folder that holds a copy of an installed family lists nothing for it, and the installed
// family keeps its own file for the rest of the run.
void TestUninstalled::copyOfAnInstalledFamily()
{
    fonts::FontKit &kit = fonts::FontKit::instance();
    const QString installed = Sandbox::fixtureFile(QStringLiteral("Library Serif"));
    QCOMPARE(kit.familyFile(QStringLiteral("Library Serif")), installed);
    // Sorted before the installed file's path, so a copy would win the family's first file.
    const QString folder = makeFolder(Sandbox::sandboxRoot() + QStringLiteral("/Copies"));
    auto removeFolder = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    QVERIFY(QFile::copy(installed, folder + QStringLiteral("/a-copy.ttf")));
    FontMaker::makeFontFile(QStringLiteral("Fresh Family"), folder);

    chooseFolder(folder);
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Fresh Family")});
    window()->listFontsFast(QStringLiteral("Library"));
    QVERIFY(listedFamilies().contains(QStringLiteral("Library Serif")));
    QCOMPARE(kit.familyFile(QStringLiteral("Library Serif")), installed);
    QCOMPARE(mainList()->cell(sampleRowOf(QStringLiteral("Library Serif")), 2), installed);
}

// A file name that is not valid text cannot be opened by name: the listing says so.
void TestUninstalled::unreadableNameIsSaid()
{
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Odd Names")));
    FontMaker::makeFontFile(QStringLiteral("Plain Name"), folder);
    const QByteArray bad = QFile::encodeName(folder) + "/caf\xe9.ttf";
    {
        const QByteArray bytes = FontMaker::makeFont(QStringLiteral("Latin One Name"));
        FILE *f = std::fopen(bad.constData(), "wb");
        QVERIFY(f);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
    chooseFolder(folder);
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Plain Name")});
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QStringLiteral("caf\\xe9.ttf")), qPrintable(m_messages.first()));
}

void TestUninstalled::filesNotPermittedAreSaid_data()
{
    QTest::addColumn<QString>("closed"); // what the user may not read
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("told");
    QTest::newRow("a font file")
        << "Locked Face" << QStringList{QStringLiteral("Closed Face"), QStringLiteral("Plain Face")}
        << "These files or folders of 'Permissions' could not be read, and their fonts are not listed: "
           "'LockedFace-Regular.ttf' (Permission denied).";
    QTest::newRow("a sub-folder")
        << "Closed" << QStringList{QStringLiteral("Locked Face"), QStringLiteral("Plain Face")}
        << "These files or folders of 'Permissions' could not be read, and their fonts are not listed: "
           "'Closed' (Permission denied).";
    QTest::newRow("the folder itself") << "Permissions" << QStringList()
                                       << "The folder 'Permissions' could not be read (Permission denied).";
}

// A font file or a folder the user may not read is left out, and the listing says which and why
// instead of leaving it out silently.
void TestUninstalled::filesNotPermittedAreSaid()
{
    QFETCH(QString, closed);
    QFETCH(QStringList, listed);
    QFETCH(QString, told);
    Preferences::instance().setGListNestedFonts(true);
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Permissions")));
    FontMaker::makeFontFile(QStringLiteral("Plain Face"), folder);
    const QString locked = FontMaker::makeFontFile(QStringLiteral("Locked Face"), folder);
    FontMaker::makeFontFile(QStringLiteral("Closed Face"), folder + QStringLiteral("/Closed"));
    const QString shut = closed == QLatin1String("Locked Face") ? locked
        : closed == QLatin1String("Closed")                     ? folder + QStringLiteral("/Closed")
                                                                : folder;
    const QByteArray native = QFile::encodeName(shut);
    QCOMPARE(::chmod(native.constData(), 0), 0);
    auto reopen = qScopeGuard([&native] { ::chmod(native.constData(), 0755); });
    testsupport::PermissionsBind bind;
    QVERIFY(bind.ok());
    chooseFolder(folder);
    QCOMPARE(listedFamilies(), listed);
    QCOMPARE(m_messages, QStringList{told});
}

void TestUninstalled::sameNamedFolders()
{
    const QString a = makeFolder(m_dir->filePath(QStringLiteral("a/Fonts")));
    const QString b = makeFolder(m_dir->filePath(QStringLiteral("b/fonts")));
    FontMaker::makeFontFile(QStringLiteral("Alpha One"), a);
    FontMaker::makeFontFile(QStringLiteral("Beta Two"), b);

    chooseFolder(a);
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Alpha One")});
    chooseFolder(b);
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Beta Two")});
    // From the cache, each its own.
    chooseFolder(a);
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Alpha One")});
    QVERIFY(listedPaths().first().startsWith(a + QLatin1Char('/')));
    chooseFolder(b);
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Beta Two")});
    QCOMPARE(statusLine(), QStringLiteral("fonts: 1"));
}

void TestUninstalled::symlinkLoopEnds()
{
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Loop")));
    FontMaker::makeFontFile(QStringLiteral("Loop Family"), folder);
    FontMaker::makeFontFile(QStringLiteral("Inner Family"), folder + QStringLiteral("/inner"));
    QVERIFY(QFile::link(folder, folder + QStringLiteral("/inner/back")));
    QVERIFY(QFile::link(folder + QStringLiteral("/inner"), folder + QStringLiteral("/again")));

    Preferences::instance().setGListNestedFonts(true);
    chooseFolder(folder);
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Inner Family"), QStringLiteral("Loop Family")}));
    QCOMPARE(statusLine(), QStringLiteral("Loop: 2"));
}

void TestUninstalled::badFilesDoNotStopTheWalk()
{
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Mixed")));
    // Named so that the bad files come first in the walk.
    FontMaker::makeRandomFile(folder + QStringLiteral("/a-random.ttf"));
    FontMaker::makeEmptyFile(folder + QStringLiteral("/b-empty.otf"));
    FontMaker::makeTruncatedFont(QStringLiteral("Cut Short"), folder + QStringLiteral("/c-truncated.ttf"));
    FontMaker::makeFontFile(QStringLiteral("Good Font"), folder, FontMaker::Style::Regular, QStringLiteral("d-good.ttf"));
    // An invisible file is activated like any other.
    FontMaker::makeFontFile(QStringLiteral("Hidden Font"), folder, FontMaker::Style::Regular, QStringLiteral(".hidden.ttf"));

    chooseFolder(folder);
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Good Font"), QStringLiteral("Hidden Font")}));
    QVERIFY(!fonts::FontKit::instance().hasFamily(QStringLiteral("Cut Short")));
    QVERIFY(m_messages.isEmpty());
}

void TestUninstalled::nothingNew_data()
{
    QTest::addColumn<QString>("family"); // "" for an empty folder
    QTest::newRow("empty folder") << QString();
    QTest::newRow("only an installed family") << QStringLiteral("Library Serif");
    QTest::newRow("only a family beginning with #") << QStringLiteral("#Hash Family");
}

void TestUninstalled::nothingNew()
{
    QFETCH(QString, family);
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Nothing New")));
    if (!family.isEmpty())
        FontMaker::makeFontFile(family, folder);
    chooseFolder(folder);
    QCOMPARE(mainList()->listCount(), 0);
    QCOMPARE(statusLine(), QStringLiteral("Nothing New: 0"));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("uninstalled"));
    // Listed from now on.
    QCOMPARE(window()->uninstalledFolders(), QStringList{QFileInfo(folder).canonicalFilePath()});
}

void TestUninstalled::relistShowsTheFolder()
{
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Relisted")));
    FontMaker::makeFontFile(QStringLiteral("Relist Family"), folder);
    chooseFolder(folder);
    const QStringList activated = fonts::FontKit::instance().activatedFiles();

    window()->listFontsFast(QStringLiteral("All"));
    QVERIFY(listedFamilies().size() > 1);
    // Showing the folder view again: the folder from its cache, never installed rows under
    // the folder view's name.
    window()->relistUninstalled();
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Relist Family")});
    QCOMPARE(statusLine(), QStringLiteral("Relisted: 1"));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("uninstalled"));
    QVERIFY(DictGlobals::uninstalledListed);
    QCOMPARE(fonts::FontKit::instance().activatedFiles(), activated);
}

// A folder whose files changed since its last listing lists what it holds now: in the same run
// (re-read where it changed, the rest from the last listing) and in a later start (nothing
// known of it).
void TestUninstalled::changedFolderListsWhatItHolds_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("laterStart");
    QTest::addColumn<QStringList>("expected");
    const QString added = QStringLiteral("Changing Added"), kept = QStringLiteral("Changing Kept"),
                  old = QStringLiteral("Changing Old"), other = QStringLiteral("Changing Other"),
                  renamed = QStringLiteral("Changing Renamed");
    for (const bool later : {false, true}) {
        const QString when = later ? QStringLiteral(", later start") : QStringLiteral(", same run");
        QTest::newRow(qPrintable(QStringLiteral("a file added") + when))
            << "added" << later << QStringList{added, kept, old, other};
        QTest::newRow(qPrintable(QStringLiteral("a file removed") + when)) << "removed" << later << QStringList{kept, other};
        QTest::newRow(qPrintable(QStringLiteral("a file now of another family") + when))
            << "other family" << later << QStringList{kept, other, renamed};
        QTest::newRow(qPrintable(QStringLiteral("a file rewritten, same family") + when))
            << "rewritten" << later << QStringList{kept, old, other};
    }
}

void TestUninstalled::changedFolderListsWhatItHolds()
{
    QFETCH(QString, change);
    QFETCH(bool, laterStart);
    QFETCH(QStringList, expected);
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Changing")));
    FontMaker::makeFontFile(QStringLiteral("Changing Kept"), folder);
    FontMaker::makeFontFile(QStringLiteral("Changing Other"), folder);
    const QString old = FontMaker::makeFontFile(QStringLiteral("Changing Old"), folder);
    chooseFolder(folder);
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Changing Kept"), QStringLiteral("Changing Old"),
                                            QStringLiteral("Changing Other")}));
    if (laterStart) {
        // As a new start finds it: nothing activated, nothing listed before.
        Sandbox::restoreFixtureFonts();
        window()->forgetUninstalledFolders();
        window()->activatedFontList()->deleteAllRows();
    }

    // A change the folder's signature sees even within the file system's time granularity.
    QTest::qWait(5);
    if (change == QLatin1String("added")) {
        FontMaker::makeFontFile(QStringLiteral("Changing Added"), folder);
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(old));
    } else {
        const QString family = change == QLatin1String("other family") ? QStringLiteral("Changing Renamed")
                                                                        : QStringLiteral("Changing Old");
        // Replaced whole, under the same name, as a newer version of a font is.
        const QString staged = FontMaker::makeFontFile(family, folder + QStringLiteral("/../staging"),
                                                       FontMaker::Style::Regular, QFileInfo(old).fileName());
        QVERIFY(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(old).constData()) == 0);
    }
    chooseFolder(folder);
    QCOMPARE(listedFamilies(), expected);
    QCOMPARE(statusLine(), QStringLiteral("Changing: %1").arg(expected.size()));
    // Every family shows a file of the folder, drawn in its own face; a family the folder no
    // longer holds is not offered.
    fonts::FontKit &kit = fonts::FontKit::instance();
    for (const QString &path : listedPaths())
        QVERIFY2(QFileInfo(path).absolutePath() == folder, qPrintable(path));
    for (const QString &family : expected)
        QCOMPARE(QFontInfo(kit.fontFor(family, 20)).family(), family);
    if (change == QLatin1String("other family") || change == QLatin1String("removed"))
        QVERIFY(!kit.hasFamily(QStringLiteral("Changing Old")));
    // Listed again unchanged: the same, from the cache.
    const QStringList activated = kit.activatedFiles();
    chooseFolder(folder);
    QCOMPARE(listedFamilies(), expected);
    QCOMPARE(kit.activatedFiles(), activated);
}

// Esc stops a folder listing part-way: what it activated is taken back, the folder is not
// recorded, and the installed families are listed again; the sheet's bar showed how far it had
// come. Listed again, the folder lists whole.
void TestUninstalled::escapeStopsTheListing()
{
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Stopped")));
    QStringList families;
    for (int i = 0; i < 24; ++i) {
        families << QStringLiteral("Stopped %1").arg(QChar(u'A' + i));
        FontMaker::makeFontFile(families.constLast(), folder);
    }
    const QStringList installed = listedFamilies();
    fonts::FontKit &kit = fonts::FontKit::instance();
    const QStringList activatedBefore = kit.activatedFiles();
    platform::Walk::setRowsPerBreath(1);

    QList<int> values;
    int maximum = 0;
    bool pressed = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        loadingWindow *sheet = loadingWindow::existing();
        if (!sheet || !sheet->isVisible())
            return;
        maximum = sheet->ProgressBar1()->maximum();
        const int value = sheet->ProgressBar1()->value();
        if (values.isEmpty() || values.constLast() != value)
            values << value;
        // Halfway through the files' activation.
        if (!pressed && maximum > 0 && value >= 24 + 12) {
            pressed = true;
            QTest::keyClick(sheet, Qt::Key_Escape);
        }
    });
    watch.start();
    chooseFolder(folder);
    watch.stop();

    QVERIFY(pressed);
    QCOMPARE(maximum, 2 * 24); // each file read, then activated
    QVERIFY2(values.size() > 10, qPrintable(QString::number(values.size())));
    QVERIFY(!loadingWindow::existing());
    QVERIFY(window()->uninstalledFolders().isEmpty());
    QCOMPARE(kit.activatedFiles(), activatedBefore);
    for (const QString &family : std::as_const(families))
        QVERIFY2(!kit.hasFamily(family), qPrintable(family));
    QTRY_COMPARE(listedFamilies(), installed);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));

    // Listed again to its end: every family.
    chooseFolder(folder);
    QCOMPARE(listedFamilies(), families);
    QCOMPARE(window()->uninstalledFolders().size(), 1);
}

// The quit asked while the folder's files are activated (Ctrl+Q, a logout's signal) is answered
// at the next breath: the listing stops there and the program quits.
void TestUninstalled::quitDuringTheListing()
{
    const QString folder = makeFolder(m_dir->filePath(QStringLiteral("Quitting")));
    for (int i = 0; i < 24; ++i)
        FontMaker::makeFontFile(QStringLiteral("Quitting %1").arg(QChar(u'A' + i)), folder);
    fonts::FontKit &kit = fonts::FontKit::instance();
    const QStringList activatedBefore = kit.activatedFiles();
    platform::Walk::setRowsPerBreath(1);
    auto *app = platform::Application::instance();
    QSignalSpy quit(app, &platform::Application::quitRequested);

    bool asked = false;
    int activatedWhenAsked = -1;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&] {
        loadingWindow *sheet = loadingWindow::existing();
        if (!asked && sheet && sheet->ProgressBar1()->maximum() > 0 && sheet->ProgressBar1()->value() >= 24 + 6) {
            asked = true;
            activatedWhenAsked = int(kit.activatedFiles().size() - activatedBefore.size());
            app->quitApplication();
        }
    });
    watch.start();
    chooseFolder(folder);
    watch.stop();

    QVERIFY(asked);
    QVERIFY2(activatedWhenAsked > 0 && activatedWhenAsked < 24, qPrintable(QString::number(activatedWhenAsked)));
    // Nothing more was activated after the quit was asked, and what was is taken back.
    QCOMPARE(kit.activatedFiles(), activatedBefore);
    QVERIFY(window()->uninstalledFolders().isEmpty());
    QVERIFY(!loadingWindow::existing());
    QTRY_COMPARE(quit.count(), 1);
}

QUILLORY_TEST_MAIN(TestUninstalled)
#include "tst_uninstalled.moc"
