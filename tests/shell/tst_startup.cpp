#include "catalogue/CatalogueState.h"
#include "catalogue/FamilyRows.h"
#include "display/DisplayWindow.h"
#include "fonts/FontconfigStart.h"
#include "fonts/FontKit.h"
#include "groups/GroupEditorPanel.h"
#include "mainwindow/FavoriteFolders.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/MenuBar.h"
#include "platform/QuitSignals.h"
#include "platform/Walk.h"
#include "settings/FontURLs.h"
#include "settings/NewURLwindow.h"
#include "settings/Preferences.h"
#include "settings/SplashWindow.h"
#include "shell/App.h"
#include "shell/Menus.h"
#include "shell/Module1.h"
#include "shell/SmartWindow.h"
#include "mainwindow/NewSearchWindow.h"
#include "specimens/FontIdentityWindow.h"
#include "specimens/WysiwygListWindow.h"
#include "support/FileBytes.h"
#include "support/FileSystems.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextEdit>
#include <QWindow>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts the program built beside the tests in `env`, in `folder`, its output merged.
bool startProgram(QProcess &program, const QProcessEnvironment &env, const QString &folder)
{
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(folder);
    program.start(QStringLiteral(QUILLORY_BUILD_DIR "/quillory"), {});
    return program.waitForStarted(10000);
}

QString prefsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Quillory Prefs");
}

QString geometryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quillory_WindowData");
}

QString supportPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

using testsupport::pstrings;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(testsupport::writeBytes(path, bytes));
}

QByteArray readFile(const QString &path)
{
    return testsupport::readBytes(path);
}

// Runs start-up as the program does, and waits for the main window.
FontViewerWindow *startProgram()
{
    App::instance()->Event_Open();
    // The caller checks the answer: nullptr when the main window never came.
    if (!QTest::qWaitFor([] { return FontViewerWindow::existing() && FontViewerWindow::existing()->isVisible(); }, 5000))
        return nullptr;
    return FontViewerWindow::existing();
}

void quitProgram()
{
    auto *app = App::instance();
    if (FontViewerWindow *main = FontViewerWindow::existing()) {
        // Quit the standard way without ending the test's event loop.
        QPointer<FontViewerWindow> p = main;
        app->quitApplication();
        if (!QTest::qWaitFor([&p] { return !p; }))
            qWarning("the main window did not close at quit");
    }
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void preferences_data();
    void preferences();
    void preferencesWithoutFile();
    void readOnlyPreferencesLoad();
    void preferenceFileStaysPut();

    void dataFolder_data();
    void dataFolder();
    void dataFolderThatCannotBeMade_data();
    void dataFolderThatCannotBeMade();
    void groupsFolderThatCannotBeReadIsTold();
    void failedSaveAtQuitStandsAlone();
    void windowPositionsNotSavedAreTold_data();
    void windowPositionsNotSavedAreTold();
    void quitMakesAMissingConfigFolder();
    void quitSignals_data();
    void quitSignals();
    void signalWhileTheQuitShowsAMessage();
    void signalClosesADialogFirst();
    void programQuitsCleanlyOnSigterm();
    void quitWhileFontconfigWaitsOnANamedPipe_data();
    void quitWhileFontconfigWaitsOnANamedPipe();
    void quitDuringAnEditWaitingForAWriter_data();
    void quitDuringAnEditWaitingForAWriter();
    void installLeftoversAreRemoved_data();
    void installLeftoversAreRemoved();
    void saveLeftoversAreRemoved_data();
    void saveLeftoversAreRemoved();

    void splashHandsOverToMainWindow();
    void splashAloneOpensNoMainWindow();
    void splashIsDrawnBeforeTheListing();
    void splashNotYetOnScreenHoldsTheListing();
    void splashDrawnWhileFontsAreRead();
    void splashClosesOnceWhateverTheOrder_data();
    void splashClosesOnceWhateverTheOrder();
    void splashTimeCountsFromTheOpening();
    void geometryIsRestoredAndSaved();
    void geometryOffScreenIsBroughtBack();
    void geometryFileKeepsOtherLines();
    void unreadableGeometryFileIsKept_data();
    void unreadableGeometryFileIsKept();
    void geometryFileKeepsItsBytes();
    void geometryIsHeldToTheScreen_data();
    void geometryIsHeldToTheScreen();
    void menuBars();
    void applicationMenuCommands();
    void closingTheOnlyWindowQuits();
    void closingTheLastVisibleWindowQuits();
    void makeListKeyActsInTheDisplayWindow();
    void findKeyDoesNothingInIdentifyFonts();
};

void tst_Startup::initTestCase()
{
    // What main does before the event loop.
    _EarlyStartup();
    _NewAppInstance(App::instance());
    _ApplicationAddMenuHandlers(App::instance());
}

void tst_Startup::init()
{
    Module1::resetToLoadValues();
    Preferences::instance().resetToLoadValues();
    smartWindowsGlobals::reset();
    QFile::remove(prefsPath());
    QFile::remove(geometryPath());
    QFile::remove(supportPath() + QStringLiteral("/Quillory")); // a file standing in the data folder's place
    QDir(supportPath() + QStringLiteral("/Quillory")).removeRecursively();
    QDir(supportPath() + QStringLiteral("/QuilloryData")).removeRecursively();
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QuilloryData"))
        .removeRecursively();
}

void tst_Startup::cleanup()
{
    SplashWindow::setShowTime(testsupport::kTestSplashTime);
    platform::Walk::setRowsPerBreath(0);
    App::instance()->resetQuitting();
    if (auto *main = FontViewerWindow::existing())
        delete main;
    if (auto *splash = SplashWindow::existing())
        delete splash;
}

void tst_Startup::preferences_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("vSize");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("versionCheck");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("displaySize");
    QTest::addColumn<bool>("filterStyles");
    QTest::addColumn<bool>("filterChars");

    const QString def = QStringLiteral("Find fonts fast with Quillory.");
    QTest::newRow("all seven")
        << pstrings({"24", "false", "false", "Hello", "48", "true", "true"}) << "24" << false << false
        << "Hello" << 48 << true << true;
    QTest::newRow("small size becomes 18")
        << pstrings({"12", "true", "true", "x", "60", "false", "false"}) << "18" << true << true << "x" << 60
        << false << false;
    QTest::newRow("18 unchanged")
        << pstrings({"18", "true", "true", "x", "60", "false", "false"}) << "18" << true << true << "x" << 60
        << false << false;
    QTest::newRow("72 unchanged, flags in capitals")
        << pstrings({"72", "TRUE", "True", "x", "60", "TRUE", "tRuE"}) << "72" << true << true << "x" << 60
        << true << true;
    QTest::newRow("anything but true is false")
        << pstrings({"30", "yes", "", "x", "60", "1", "truth"}) << "30" << false << false << "x" << 60 << false
        << false;
    QTest::newRow("short file keeps defaults for the rest")
        << pstrings({"40", "false", "false"}) << "40" << false << false << def << 60 << false << false;
    QByteArray damaged = pstrings({"40", "false"});
    damaged.append(char(200));
    damaged.append("only a few bytes");
    // A file that does not read as the records keeps every default.
    QTest::newRow("length byte past the end") << damaged << "30" << true << true << def << 60 << false << false;
    QTest::newRow("empty file") << QByteArray() << "30" << true << true << def << 60 << false << false;
    // Numbers out of range are held to the sizes the program uses, or give the default.
    QTest::newRow("sizes too large")
        << pstrings({"1e20", "true", "true", "x", "1e20", "false", "false"}) << "72" << true << true << "x" << 512
        << false << false;
    QTest::newRow("sizes past an integer")
        << pstrings({"99999999999", "true", "true", "x", "99999999999", "false", "false"}) << "72" << true << true
        << "x" << 512 << false << false;
    QTest::newRow("display size below 1")
        << pstrings({"72", "true", "true", "x", "-5", "false", "false"}) << "72" << true << true << "x" << 60
        << false << false;
    QTest::newRow("display size not a number")
        << pstrings({"36", "true", "true", "x", "big", "false", "false"}) << "36" << true << true << "x" << 60
        << false << false;
}

void tst_Startup::preferences()
{
    QFETCH(QByteArray, file);
    writeFile(prefsPath(), file);
    App::instance()->getPrefs();
    QTEST(Preferences::instance().vSize(), "vSize");
    QTEST(Preferences::instance().gListNestedFonts(), "nested");
    QTEST(Preferences::instance().checkForNewVersion(), "versionCheck");
    QTEST(Preferences::instance().defaultSampleText(), "sample");
    QTEST(int(Preferences::instance().gDisplayTextSize()), "displaySize");
    QTEST(Preferences::instance().filterStyles(), "filterStyles");
    QTEST(Preferences::instance().filterChars(), "filterChars");
    QVERIFY(!Preferences::instance().openingApp());
}

void tst_Startup::preferencesWithoutFile()
{
    App::instance()->getPrefs();
    QCOMPARE(Preferences::instance().vSize(), QStringLiteral("30"));
    QVERIFY(Preferences::instance().gListNestedFonts());
    QVERIFY(Preferences::instance().checkForNewVersion());
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Find fonts fast with Quillory."));
    QCOMPARE(Preferences::instance().gDisplayTextSize(), 60);
    QVERIFY(!Preferences::instance().filterStyles());
    QVERIFY(!Preferences::instance().filterChars());
}

void tst_Startup::readOnlyPreferencesLoad()
{
    writeFile(prefsPath(), pstrings({"36", "false", "true", "Read only", "50", "false", "true"}));
    QFile::setPermissions(prefsPath(), QFile::ReadOwner | QFile::ReadUser);
    App::instance()->getPrefs();
    QFile::setPermissions(prefsPath(), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(Preferences::instance().vSize(), QStringLiteral("36"));
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Read only"));
    QVERIFY(Preferences::instance().filterChars());
}

void tst_Startup::preferenceFileStaysPut()
{
    const QByteArray bytes = pstrings({"36", "false", "true", "Stay", "50", "false", "false"});
    writeFile(prefsPath(), bytes);
    // Two starts in a row read the same settings.
    for (int start = 0; start < 2; ++start) {
        Module1::resetToLoadValues();
        Preferences::instance().resetToLoadValues();
        App::instance()->getPrefs();
        App::instance()->setupDataFolderFolder();
        QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Stay"));
    }
    QCOMPARE(readFile(prefsPath()), bytes);
    QVERIFY(!QFile::exists(supportPath() + QStringLiteral("/Quillory/Quillory Prefs")));
}

void tst_Startup::dataFolder_data()
{
    QTest::addColumn<QString>("oldFolder"); // where an older data folder lies, or empty
    QTest::newRow("nothing yet") << QString();
    QTest::newRow("QuilloryData in Application Support") << supportPath() + QStringLiteral("/QuilloryData");
    QTest::newRow("QuilloryData in Preferences")
        << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QuilloryData");
}

void tst_Startup::dataFolder()
{
    QFETCH(QString, oldFolder);
    if (!oldFolder.isEmpty())
        writeFile(oldFolder + QStringLiteral("/Groups/Serif faces"), "Quillory Fixture Sans\n");
    App::instance()->setupDataFolderFolder();
    const QString current = supportPath() + QStringLiteral("/Quillory");
    QVERIFY(QFileInfo(current).isDir());
    if (oldFolder.isEmpty()) {
        // Made for the user alone.
        struct stat folder = {};
        QVERIFY(::stat(QFile::encodeName(current).constData(), &folder) == 0);
        QCOMPARE(folder.st_mode & 0777, 0700u);
    }
    if (!oldFolder.isEmpty()) {
        QVERIFY(!QFileInfo::exists(oldFolder));
        QCOMPARE(readFile(current + QStringLiteral("/Groups/Serif faces")), QByteArray("Quillory Fixture Sans\n"));
    }
}

void tst_Startup::dataFolderThatCannotBeMade_data()
{
    QTest::addColumn<bool>("shareIsAFile"); // else the data folder's own name is taken by a file
    QTest::newRow("the share folder is a file") << true;
    QTest::newRow("a file named like the data folder") << false;
}

// A file where a folder should be stops even the superuser: the start says once which folder
// could not be made and why, on the main window once it shows, and leaves the file as it is.
void tst_Startup::dataFolderThatCannotBeMade()
{
    QFETCH(bool, shareIsAFile);
    const QString share = supportPath();
    const QString aside = share + QStringLiteral(".aside");
    const QString blocker = shareIsAFile ? share : share + QStringLiteral("/Quillory");
    if (shareIsAFile)
        QVERIFY(QDir().rename(share, aside));
    auto restore = qScopeGuard([&] {
        QFile::remove(blocker);
        if (shareIsAFile)
            QDir().rename(aside, share);
    });
    writeFile(blocker, "not a folder\n");
    QStringList told;
    bool mainShownWhenTold = false;
    // Told once in all: the favourite folders' file in that folder is not told again.
    platform::hooks::messageBox = [&](const QString &text) {
        told << text;
        mainShownWhenTold = FontViewerWindow::existing() && FontViewerWindow::existing()->isVisible();
    };
    auto unhook = qScopeGuard([] { platform::hooks::messageBox = nullptr; });

    QVERIFY(startProgram());
    QTRY_COMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QLatin1Char('\'') + share + QStringLiteral("/Quillory'")), qPrintable(told.first()));
    QVERIFY2(told.first().contains(QStringLiteral("Not a directory")), qPrintable(told.first()));
    QVERIFY(mainShownWhenTold);
    QTest::qWait(50);
    QCOMPARE(told.size(), 1);
    QCOMPARE(readFile(blocker), QByteArray("not a folder\n"));
}

// A Groups folder the user may not read is said once at start, naming it and why, and is left
// as it is.
void tst_Startup::groupsFolderThatCannotBeReadIsTold()
{
    const QString groups = supportPath() + QStringLiteral("/Quillory/Groups");
    writeFile(groups + QStringLiteral("/Logos"), "Alpha Bold\n");
    const QByteArray native = QFile::encodeName(groups);
    QCOMPARE(::chmod(native.constData(), 0), 0);
    auto reopen = qScopeGuard([&native] { ::chmod(native.constData(), 0755); });
    QStringList told;
    platform::hooks::messageBox = [&](const QString &text) { told << text; };
    auto unhook = qScopeGuard([] { platform::hooks::messageBox = nullptr; });
    testsupport::PermissionsBind bind;
    QVERIFY(bind.ok());

    QVERIFY(startProgram());
    QTRY_COMPARE(told.size(), 1);
    QCOMPARE(told.first(), QStringLiteral("The folder '%1' could not be read (Permission denied). Its groups are not "
                                          "listed and cannot be changed until it can.")
                               .arg(groups));
    QTest::qWait(50);
    QCOMPARE(told.size(), 1);
    reopen.dismiss();
    QCOMPARE(::chmod(native.constData(), 0755), 0);
    QCOMPARE(readFile(groups + QStringLiteral("/Logos")), QByteArray("Alpha Bold\n"));
}

// The favourite folders cannot be saved (the disk is full) and File > Quit is chosen: the
// message comes up while the windows are closing, stands on no window, and no window the quit
// closed is deleted while it is up (the menu that took the command is still at work).
void tst_Startup::failedSaveAtQuitStandsAlone()
{
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    auto unhook = qScopeGuard([] {
        platform::hooks::messageBox = nullptr;
        platform::hooks::folderChooser = nullptr;
    });
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    // Writes past a few bytes fail from here on, as on a full disk.
    testsupport::FileSizeLimit full(8);
    // A favourite added: its save fails as it will at quit.
    platform::hooks::folderChooser = [](const QString &, const QString &) { return QDir::tempPath(); };
    main->favoriteFolders()->addgroupbutton1_Action();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.last().startsWith(QStringLiteral("Favorite folders not saved")), qPrintable(told.last()));

    // The real message box at quit, answered as soon as it shows.
    platform::hooks::messageBox = nullptr;
    QPointer<FontViewerWindow> going = main;
    struct Shown {
        QString text;
        QString title;
        QWidget *parent;
        bool mainThere; // the main window, closed, not yet deleted under its own menu
    };
    QList<Shown> shown;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&shown, &going] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown << Shown{box->text(), box->windowTitle(), box->parentWidget(), !going.isNull()};
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    // File > Quit, clicked as the user does: the quit runs inside the menu's own handler.
    QMenuBar *bar = main->qtMenuBar();
    QMenu *file = bar->actions().first()->menu();
    QAction *quit = platform::MenuBar::action(bar, QStringLiteral("FileQuit"));
    QVERIFY(file && quit);
    file->popup(main->mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(file));
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(quit).center());
    QTRY_VERIFY(!going);
    answer.stop();
    // The favourites that failed at the add are not told again; the window positions are.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.startsWith(QStringLiteral("Window positions not saved: the file '") + geometryPath()),
             qPrintable(shown.first().text));
    QVERIFY(shown.first().text.contains(QStringLiteral("File too large")));
    // Standing alone, it bears the program's name as its title.
    QVERIFY(!shown.first().title.isEmpty());
    QCOMPARE(shown.first().title, QApplication::applicationDisplayName());
    QCOMPARE(shown.first().parent, nullptr);
    QVERIFY(shown.first().mainThere);
}

void tst_Startup::windowPositionsNotSavedAreTold_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << "full disk" << "File too large";
    QTest::newRow("config folder gone, a file in its place") << "config is a file" << "is a file, not a folder";
    QTest::newRow("read-only file") << "read-only file" << "Permission denied";
}

// Window positions that cannot be written at quit are told as every failed save is: once, the
// file and the system's reason, in a message of its own.
void tst_Startup::windowPositionsNotSavedAreTold()
{
    QFETCH(QString, blocked);
    if (blocked == QLatin1String("read-only file") && ::geteuid() == 0)
        QSKIP("the superuser writes a read-only file");
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    auto unhook = qScopeGuard([] { platform::hooks::messageBox = nullptr; });
    writeFile(geometryPath(), "Quillory;100;120;800;600\n");
    QVERIFY(startProgram());
    FontViewerWindow::existing()->move(150, 160);
    QTRY_COMPARE(FontViewerWindow::existing()->top(), 160);

    const QString config = QFileInfo(geometryPath()).path();
    const QString aside = config + QStringLiteral(".aside");
    std::unique_ptr<testsupport::FileSizeLimit> full;
    if (blocked == QLatin1String("full disk"))
        full = std::make_unique<testsupport::FileSizeLimit>(8);
    if (blocked == QLatin1String("config is a file")) {
        QVERIFY(QDir().rename(config, aside));
        writeFile(config, "not a folder\n");
    }
    if (blocked == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(geometryPath(), QFile::ReadOwner));
    auto restore = qScopeGuard([&] {
        if (QFileInfo(aside).isDir()) {
            QFile::remove(config);
            QDir().rename(aside, config);
        }
        QFile::setPermissions(geometryPath(), QFile::ReadOwner | QFile::WriteOwner);
    });
    quitProgram();
    full.reset();
    QFETCH(QString, reason);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith("Window positions not saved: the file '" + geometryPath() + "' could not be written ("),
             qPrintable(told.first()));
    QVERIFY2(told.first().contains(reason), qPrintable(told.first()));
}

// A new account has no config folder: the quit makes it, for the user alone, and writes the
// window positions there.
void tst_Startup::quitMakesAMissingConfigFolder()
{
    const QString config = QFileInfo(geometryPath()).path();
    QVERIFY(QDir(config).removeRecursively());
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    auto unhook = qScopeGuard([] { platform::hooks::messageBox = nullptr; });
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    const QByteArray line = QStringLiteral("Quillory;%1;%2;%3;%4\n")
                                .arg(main->left())
                                .arg(main->top())
                                .arg(main->contentWidth())
                                .arg(main->contentHeight())
                                .toUtf8();
    QVERIFY(!QFileInfo::exists(config));
    quitProgram();
    QCOMPARE(told, QStringList());
    QCOMPARE(readFile(geometryPath()), line);
    struct stat folder = {};
    QVERIFY(::stat(QFile::encodeName(config).constData(), &folder) == 0);
    QCOMPARE(folder.st_mode & 0777, 0700u);
}

void tst_Startup::quitSignals_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (a logout, a service manager)") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
}

// A quit signal quits as File > Quit does: the open Font Links window saves the site added in
// it, the window positions are written, and the quit runs once.
void tst_Startup::quitSignals()
{
    QFETCH(int, signal);
    platform::QuitSignals handover(App::instance());
    QVERIFY(handover.isValid());
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QPointer<FontViewerWindow> going = main;
    QFile::remove(FontURLs::sitesFile());
    FontURLs::instance()->PushButton1()->click();
    NewURLwindow *dialog = NewURLwindow::existing();
    QVERIFY(dialog);
    dialog->EditField1()->setText(QStringLiteral("Type foundry"));
    dialog->EditField2()->setText(QStringLiteral("https://types.example"));
    dialog->PushButton1()->click();
    QTRY_VERIFY(!NewURLwindow::existing());
    QVERIFY(FontURLs::existing() && FontURLs::existing()->isVisible());
    QSignalSpy quitting(App::instance(), &platform::Application::quitRequested);

    QCOMPARE(::raise(signal), 0);
    QTRY_VERIFY(!going);
    QCOMPARE(quitting.count(), 1);
    QCOMPARE(readFile(FontURLs::sitesFile()), QByteArray("Type foundry###https://types.example\n"));
    QVERIFY(readFile(geometryPath()).startsWith("Quillory;"));
}

// The disk is full: the quit a signal started tells that the window positions could not be
// written. A second signal closes that message unanswered and the quit ends, once.
void tst_Startup::signalWhileTheQuitShowsAMessage()
{
    platform::QuitSignals handover(App::instance());
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QPointer<FontViewerWindow> going = main;
    QSignalSpy quitting(App::instance(), &platform::Application::quitRequested);
    testsupport::FileSizeLimit full(8);
    QStringList shown;
    QTimer insist;
    insist.setInterval(10);
    connect(&insist, &QTimer::timeout, this, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || shown.contains(box->text()))
            return;
        shown << box->text();
        ::raise(SIGTERM);
    });
    insist.start();
    QCOMPARE(::raise(SIGTERM), 0);
    QTRY_VERIFY(!going);
    insist.stop();
    QCOMPARE(quitting.count(), 1);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("Window positions not saved")), qPrintable(shown.first()));
    QVERIFY(!QApplication::activeModalWidget());
}

// A signal while a message is up (its own event loop over the main one): the message closes as
// if answered, the code that showed it goes on with its window still there, then the quit runs.
void tst_Startup::signalClosesADialogFirst()
{
    platform::QuitSignals handover(App::instance());
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QPointer<FontViewerWindow> going = main;
    bool windowThereAfterMessage = false;
    QTimer::singleShot(0, main, [&windowThereAfterMessage, &going] {
        platform::msgBox(QStringLiteral("A message of the main window."), going);
        windowThereAfterMessage = going && !going->isClosed();
    });
    // Sent while the message runs its loop.
    bool sent = false;
    QTimer signalling;
    signalling.setInterval(10);
    connect(&signalling, &QTimer::timeout, this, [&sent] {
        if (!sent && qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            sent = ::raise(SIGTERM) == 0;
    });
    signalling.start();
    QTRY_VERIFY(!going);
    QVERIFY(sent);
    QVERIFY(windowThereAfterMessage);
}

// The program itself, as a logout ends it: SIGTERM a few seconds after the start, once its main
// window is up, and more until it has ended, end it with exit code 0, having made the missing
// config folder and written the window positions there.
void tst_Startup::programQuitsCleanlyOnSigterm()
{
    QTemporaryDir home(testsupport::Sandbox::tempDir() + QStringLiteral("/sigterm-XXXXXX"));
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral("config"));
    QProcessEnvironment env = testsupport::Sandbox::processEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillory.resources.info=true"));
    QProcess program;
    QVERIFY(startProgram(program, env, home.path()));
    // The main window's toolbar pictures load when the splash hands over to it.
    QString said;
    const QDeadlineTimer deadline(30000);
    while (!said.contains(QLatin1String("NewInstall32")) && !deadline.hasExpired()
           && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        said += QString::fromUtf8(program.readAll());
    }
    QVERIFY2(said.contains(QLatin1String("NewInstall32")), qPrintable(said));
    // The splash's second is up well before this, and the main window shows.
    QTest::qWait(3000);
    // Signals in a row, as an impatient service manager sends them, until the program has
    // ended: those that come while it quits or tears down change nothing.
    const pid_t pid = pid_t(program.processId());
    QCOMPARE(::kill(pid, SIGTERM), 0);
    const QDeadlineTimer ending(30000);
    while (!program.waitForFinished(0) && !ending.hasExpired()) {
        ::kill(pid, SIGTERM);
        ::usleep(200);
    }
    QCOMPARE(program.state(), QProcess::NotRunning);
    said += QString::fromUtf8(program.readAll());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(said));
    QVERIFY2(readFile(config + QStringLiteral("/Quillory_WindowData")).startsWith("Quillory;"), qPrintable(said));
    struct stat folder = {};
    QVERIFY(::stat(QFile::encodeName(config).constData(), &folder) == 0);
    QCOMPARE(folder.st_mode & 0777, 0700u);
}

void tst_Startup::quitWhileFontconfigWaitsOnANamedPipe_data()
{
    QTest::addColumn<int>("quitSignal");
    QTest::newRow("SIGTERM (a logout)") << int(SIGTERM);
    QTest::newRow("SIGHUP (the terminal closed)") << int(SIGHUP);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

// A named pipe where a font should be: fontconfig's first reading opens it and waits for a
// writer for good, as fc-list does, and only the splash shows. A quit signal still ends the
// program within the quit's two seconds, with exit code 0: the end does not wait for the
// thread that can never be joined.
void tst_Startup::quitWhileFontconfigWaitsOnANamedPipe()
{
    QFETCH(int, quitSignal);
    QTemporaryDir home(testsupport::Sandbox::tempDir() + QStringLiteral("/pipe-XXXXXX"));
    QVERIFY(home.isValid());
    const QString fonts = home.filePath(QStringLiteral(".local/share/fonts"));
    QVERIFY(QDir().mkpath(fonts));
    const QString pipe = fonts + QStringLiteral("/pipe.ttf");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // The sandbox's fonts with their caches, and the user's folder, which has none: it is read.
    const QString conf = home.filePath(QStringLiteral("fonts.conf"));
    writeFile(conf, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
                    "  <include>" + testsupport::Sandbox::fontconfigFile().toHtmlEscaped().toUtf8() + "</include>\n"
                    "  <dir>" + fonts.toHtmlEscaped().toUtf8() + "</dir>\n</fontconfig>\n");
    QProcessEnvironment env = testsupport::Sandbox::processEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
    QProcess program;
    QVERIFY(startProgram(program, env, home.path()));
    const pid_t pid = pid_t(program.processId());
    const auto killed = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    });
    // A thread of the program waits in the pipe's open for a writer that never comes.
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const auto waitsOnThePipe = [&tasks] {
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (readFile(tasks + QLatin1Char('/') + task + QStringLiteral("/wchan")) == "wait_for_partner")
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(waitsOnThePipe(), 20000);
    // The splash is up a moment after the start.
    QTest::qWait(1000);
    QVERIFY(program.state() == QProcess::Running);
    QElapsedTimer quit;
    quit.start();
    QCOMPARE(::kill(pid, quitSignal), 0);
    // A sanitized build checks for leaks as the process ends, after the program's own end.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kEndsWithinMs = 10000;
#else
    constexpr int kEndsWithinMs = 2000;
#endif
    const bool ended = program.waitForFinished(kEndsWithinMs);
    const qint64 took = quit.elapsed();
    const QString said = QString::fromUtf8(program.readAll());
    QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after the signal: %2").arg(took).arg(said)));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(said));
    // The end says what it did not wait for.
    QVERIFY2(said.contains(QLatin1String("fontconfig's reading")), qPrintable(said));
}

void tst_Startup::quitDuringAnEditWaitingForAWriter_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+Q") << "key";
    QTest::newRow("the last window closed") << "close";
    QTest::newRow("SIGTERM (a logout)") << "signal";
}

// Another program holds a group open for writing while "Add to group:" waits for it, and the
// quit comes: the windows leave the screen while the edit is still in flight (the other program
// lets go of the file only once they have), the group ends whole with the family added, or the
// family is named in a message, and the quit comes, once.
void tst_Startup::quitDuringAnEditWaitingForAWriter()
{
    QFETCH(QString, how);
    platform::QuitSignals handover(App::instance());
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    const auto unhook = qScopeGuard([] {
        platform::hooks::messageBox = nullptr;
        App::instance()->setQuitsWithLastWindow(false);
    });
    // As the running program has it.
    App::instance()->setQuitsWithLastWindow(true);
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QPointer<FontViewerWindow> going = main;
    const QString group = QStringLiteral("Held");
    QVERIFY(testsupport::groups::writeGroup(group, "Alpha\nBeta\n"));
    int writer = ::open(QFile::encodeName(testsupport::groups::groupPath(group)).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(writer >= 0);
    const auto letGo = [&writer] {
        if (writer >= 0)
            ::close(writer);
        writer = -1;
    };
    const auto closeAtEnd = qScopeGuard(letGo);
    QSignalSpy quitting(App::instance(), &platform::Application::quitRequested);

    bool editing = false;
    bool edited = false;
    QTimer::singleShot(0, main, [&editing, &edited, main, &group] {
        editing = true;
        main->groupEditorPanel()->addtogroup(group, QStringLiteral("Added"));
        editing = false;
        edited = true;
    });
    // The quit, once the edit has waited a while for the other program.
    QTimer::singleShot(300, this, [&how, &editing, going] {
        if (!editing || !going)
            return;
        if (how == QLatin1String("key"))
            QTest::keyClick(going, Qt::Key_Q, Qt::ControlModifier);
        else if (how == QLatin1String("close"))
            going->close();
        else
            ::raise(SIGTERM);
    });
    // Whether the windows had gone from the screen while the edit was still waiting.
    std::optional<bool> hiddenWhileEditing;
    QTimer watch;
    watch.setInterval(2);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (hiddenWhileEditing || !quitting.isEmpty())
            return;
        const QList<platform::Window *> windows = App::instance()->windows();
        if (std::any_of(windows.cbegin(), windows.cend(), [](const platform::Window *w) { return w->isVisible(); }))
            return;
        hiddenWhileEditing = editing;
        letGo();
    });
    watch.start();
    QTRY_VERIFY_WITH_TIMEOUT(!going, 20000);
    watch.stop();
    QVERIFY(edited);
    QVERIFY(hiddenWhileEditing.has_value());
    QVERIFY2(*hiddenWhileEditing, "the windows stayed on the screen until the edit had ended");
    QCOMPARE(quitting.count(), 1);
    const QByteArray held = testsupport::groups::readGroup(group);
    if (told.isEmpty()) {
        QCOMPARE(held, QByteArray("Added\nAlpha\nBeta\n"));
    } else {
        QCOMPARE(held, QByteArray("Alpha\nBeta\n"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QLatin1String("'Added'")) && told.first().contains(QLatin1String("'Held'")),
                 qPrintable(told.first()));
    }
}

void tst_Startup::installLeftoversAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, folder, link (to a font), locked (a copy still running)
    QTest::addColumn<bool>("removed");
    QTest::newRow("a copy cut short") << ".quillory-copy-P4MkP0" << "file" << true;
    QTest::newRow("another") << ".quillory-copy-abc123" << "file" << true;
    QTest::newRow("a copy another start is writing") << ".quillory-copy-Lock01" << "locked" << false;
    QTest::newRow("a folder of that name") << ".quillory-copy-Fold01" << "folder" << false;
    QTest::newRow("a link of that name") << ".quillory-copy-Link01" << "link" << false;
    QTest::newRow("five random characters") << ".quillory-copy-abc12" << "file" << false;
    QTest::newRow("seven random characters") << ".quillory-copy-abc1234" << "file" << false;
    QTest::newRow("not a letter or digit") << ".quillory-copy-abc-12" << "file" << false;
    QTest::newRow("not hidden") << "quillory-copy-abc123" << "file" << false;
    QTest::newRow("a hidden font of the user's") << ".DuoFamily-Bold.ttf.P4MkP0" << "file" << false;
    QTest::newRow("a save's temporary file") << ".quillory-save-abc123" << "file" << false;
}

// The start removes from the user's Fonts folder the copies an Install cut short left, named
// exactly as its copies are named, and nothing else.
void tst_Startup::installLeftoversAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    const QString fonts = testsupport::Sandbox::userFontsDir();
    const QString path = fonts + QLatin1Char('/') + name;
    const QString font = testsupport::Sandbox::fixtureFile(QStringLiteral("User Script"));
    const QByteArray fontBytes = readFile(font);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(font, path));
    else
        writeFile(path, "part of a font");
    // Another start of the program copying into it holds a lock on it.
    QFile copying(path);
    if (kind == QLatin1String("locked")) {
        QVERIFY(copying.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(copying.handle(), LOCK_EX | LOCK_NB), 0);
    }
    auto tidy = qScopeGuard([&] {
        copying.close();
        if (kind == QLatin1String("folder"))
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    });
    App::instance()->setupDataFolderFolder();
    QCOMPARE(!QFileInfo(path).isSymLink() && !QFileInfo::exists(path), removed);
    QCOMPARE(readFile(font), fontBytes);
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inside")));
}

void tst_Startup::saveLeftoversAreRemoved_data()
{
    QTest::addColumn<QString>("folder"); // "config" or "data"
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    for (const QString folder : {QStringLiteral("config"), QStringLiteral("data")}) {
        const QByteArray in = folder.toLatin1();
        QTest::addRow("%s: a save cut short", in.constData()) << folder << ".quillory-save-a1B2c3" << true;
        QTest::addRow("%s: the user's notes", in.constData()) << folder << ".quillory-saved-notes" << false;
        QTest::addRow("%s: the user's backup", in.constData()) << folder << ".quillory-save-Logos-backup" << false;
    }
}

// The start removes from the config folder and the data folder the temporary files that saves
// cut short (the program killed while it wrote) left there, named exactly as the writer names
// them, and nothing else.
void tst_Startup::saveLeftoversAreRemoved()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, removed);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = supportPath() + QStringLiteral("/Quillory");
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(data));
    const QString path = (folder == QLatin1String("config") ? config : data) + QLatin1Char('/') + name;
    writeFile(path, "FontSite###https://half.exa");
    auto tidy = qScopeGuard([&] { QFile::remove(path); });
    App::instance()->setupDataFolderFolder();
    QCOMPARE(!QFileInfo::exists(path), removed);
}

void tst_Startup::splashHandsOverToMainWindow()
{
    // The program's own second.
    SplashWindow::setShowTime(1000);
    writeFile(prefsPath(), pstrings({"30", "true", "true", "Sample here", "60", "false", "false"}));
    QElapsedTimer clock;
    clock.start();
    App::instance()->Event_Open();
    SplashWindow *splash = SplashWindow::existing();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QVERIFY(splash->windowTitle().isEmpty());
    // No title bar, and so no buttons to minimise, maximise or close it.
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash->windowHandle()->flags() & (Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
             Qt::WindowFlags());
    QCOMPARE(splash->content()->size(), QSize(428, 168));
    QCOMPARE(splash->AppNameLabel()->text(), QStringLiteral("Quillory"));
    QCOMPARE(splash->StaticText11()->text(), QStringLiteral("Checking for newer version..."));
    QVERIFY(splash->Canvas1()->backdrop());
    QVERIFY(App::instance()->isOpening());
    // The user cannot close it.
    splash->close();
    QVERIFY(SplashWindow::existing());
    QVERIFY(!FontViewerWindow::existing());
    // Settings are in place before the main window exists.
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Sample here"));
    QVERIFY(QFileInfo(supportPath() + QStringLiteral("/Quillory")).isDir());

    QPointer<SplashWindow> gone = splash;
    // The main window shows when the splash says it closes, not before.
    bool shownAtClosing = false;
    QSignalSpy closing(splash, &SplashWindow::closing);
    connect(splash, &SplashWindow::closing, this, [&shownAtClosing] {
        shownAtClosing = FontViewerWindow::existing() && FontViewerWindow::existing()->isVisible();
    });
    // While the splash is up, the main window is built and lists the installed fonts, hidden.
    FontViewerWindow *main = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((main = FontViewerWindow::existing()), 5000);
    if (gone && gone->isVisible()) {
        QVERIFY(!main->isVisible());
        QVERIFY(main->MainListbox()->listCount() > 2);
    }
    // It shows when the splash's second is up, not before.
    QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 5000);
    QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(closing.count(), 1);
    QVERIFY(shownAtClosing);
    QTRY_VERIFY(!gone);
    QCOMPARE(main->windowTitle(), QStringLiteral("Quillory"));
    QCOMPARE(main->content()->size(), QSize(919, 731));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(main->geometry().center().x() - area.center().x()) <= 2);
    QVERIFY(!App::instance()->isOpening());
    QVERIFY(FontViewerWindow::existing() == main);
    QVERIFY(main->isOpened());
    QCOMPARE(Module1::gDirection, SlideshowDirection::Forward);
}

// The splash only says its time is up: a splash opened by anything but the start brings up no
// main window when it closes.
void tst_Startup::splashAloneOpensNoMainWindow()
{
    QPointer<SplashWindow> splash = SplashWindow::instance();
    QSignalSpy closing(splash.data(), &SplashWindow::closing);
    QTRY_VERIFY_WITH_TIMEOUT(!splash, 5000);
    QCOMPARE(closing.count(), 1);
    QVERIFY(!FontViewerWindow::existing());
}

namespace {

// Counts the paints of a widget that reach the screen (its window shown and exposed).
class PaintsOnScreen : public QObject
{
public:
    explicit PaintsOnScreen(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWindow *surface = m_widget->window()->windowHandle();
        if (watched == m_widget && event->type() == QEvent::Paint && surface && surface->isExposed())
            ++count;
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

// The splash is on screen, painted, before the main window's listing begins (with a cold
// font cache the listing keeps the program busy for seconds).
void tst_Startup::splashIsDrawnBeforeTheListing()
{
    SplashWindow::setShowTime(1000);
    SplashWindow *splash = SplashWindow::instance();
    PaintsOnScreen paints(splash->AppNameLabel());
    int paintsAtListing = -1;
    QMetaObject::Connection first = connect(&CatalogueState::instance(), &CatalogueState::listingChanged, this,
                                            [&paintsAtListing, &paints] {
                                                if (paintsAtListing < 0)
                                                    paintsAtListing = paints.count;
                                            });
    App::instance()->Event_Open();
    QTRY_VERIFY_WITH_TIMEOUT(FontViewerWindow::existing(), 5000);
    disconnect(first);
    QVERIFY2(paintsAtListing > 0, qPrintable(QString::number(paintsAtListing)));
    // The listing still runs while the splash is up.
    QVERIFY(SplashWindow::existing());
    QVERIFY(!FontViewerWindow::existing()->isVisible());
}

// A splash the screen has not shown yet holds the listing back; the start still ends with the
// main window when the splash's time is up.
void tst_Startup::splashNotYetOnScreenHoldsTheListing()
{
    // Its time well beyond the wait below, however slow the machine (the sanitizer, a load).
    SplashWindow::setShowTime(2000);
    SplashWindow *splash = SplashWindow::instance();
    splash->setAttribute(Qt::WA_DontShowOnScreen);
    App::instance()->Event_Open();
    QTest::qWait(150);
    QVERIFY(SplashWindow::existing());
    QVERIFY(!FontViewerWindow::existing());
    QTRY_VERIFY_WITH_TIMEOUT(FontViewerWindow::existing() && FontViewerWindow::existing()->isVisible(), 30000);
    QVERIFY(FontViewerWindow::existing()->MainListbox()->listCount() > 2);
}

namespace {

// Whether a widget, drawn as it is now, shows any dark pixel (text).
bool showsInk(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 110)
                return true;
        }
    }
    return false;
}

} // namespace

// fontconfig's reading of the installed fonts, begun and held until released; at the end of
// the test it is released and its end waited for.
class HeldFontReading
{
public:
    HeldFontReading() { fonts::FontconfigStart::instance().begin([this] { m_held.acquire(); }); }
    ~HeldFontReading()
    {
        m_held.release();
        QTRY_VERIFY(!fonts::FontconfigStart::instance().isReading());
    }
    void release() { m_held.release(); }

private:
    QSemaphore m_held;
};

// While fontconfig reads the installed fonts (seconds with its caches cold) the splash is on
// screen with its icon and spinning wheel; its texts and the main window wait for the fonts,
// however long the splash's own time is.
void tst_Startup::splashDrawnWhileFontsAreRead()
{
    SplashWindow::setShowTime(100);
    HeldFontReading held;
    App::instance()->Event_Open();
    SplashWindow *splash = SplashWindow::existing();
    QVERIFY(splash);
    QTRY_VERIFY(splash->isDrawn());
    QVERIFY(!splash->textsShown());
    PaintsOnScreen wheel(splash->ProgressWheel1());
    QTest::qWait(500);
    QVERIFY(wheel.count > 1);
    QVERIFY(!showsInk(splash->AppNameLabel()));
    QVERIFY(!showsInk(splash->StaticText1()));
    QVERIFY(SplashWindow::existing());
    QVERIFY(!FontViewerWindow::existing());

    // Its time is up already: it closes as soon as its texts are drawn. They are looked at as
    // it closes, before its deferred delete.
    QPointer<SplashWindow> gone = splash;
    bool textsAtClosing = false;
    bool inkAtClosing = false;
    int sizeAtClosing = 0;
    connect(splash, &SplashWindow::closing, this, [&] {
        textsAtClosing = gone->textsShown();
        inkAtClosing = showsInk(gone->AppNameLabel());
        sizeAtClosing = gone->AppNameLabel()->font().pixelSize();
    });
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(FontViewerWindow::existing() && FontViewerWindow::existing()->isVisible(), 5000);
    QVERIFY(textsAtClosing);
    QVERIFY(inkAtClosing);
    QCOMPARE(sizeAtClosing, 32);
    QTRY_VERIFY(!gone);
}

void tst_Startup::splashClosesOnceWhateverTheOrder_data()
{
    QTest::addColumn<QString>("timer"); // when the splash's time comes
    QTest::newRow("before the fonts are ready") << "before";
    QTest::newRow("between ready and the texts shown") << "between";
    QTest::newRow("after the texts are shown") << "after";
    QTest::newRow("while the main window lists the fonts") << "listing";
}

// The splash's second counts from the opening: the short wait for the fonts before the splash
// is made (so that its first drawing has its texts) does not lengthen the start.
void tst_Startup::splashTimeCountsFromTheOpening()
{
    SplashWindow::setShowTime(60000);
    HeldFontReading held;
    QElapsedTimer opening;
    opening.start();
    App::instance()->Event_Open();
    // The fonts were held: the opening waited its whole while for them.
    QVERIFY(opening.elapsed() >= 90);
    SplashWindow *splash = SplashWindow::existing();
    QVERIFY(splash);
    QVERIFY2(splash->Timer1()->period() <= 60000 - 90, qPrintable(QString::number(splash->Timer1()->period())));
}

// The splash's timer, fontconfig's ready and the splash's texts shown (queued on ready) can
// come in any order: the splash closes once, after both its time and the fonts, and the main
// window is made once, and listed whole before the splash closes: a time that comes before the
// fonts are read, or while the main window lists them (the listing lets events run), keeps the
// splash up until then.
void tst_Startup::splashClosesOnceWhateverTheOrder()
{
    QFETCH(QString, timer);
    // The test fires the timer itself.
    SplashWindow::setShowTime(60000);
    auto &reading = fonts::FontconfigStart::instance();
    HeldFontReading held;
    App::instance()->Event_Open();
    QPointer<SplashWindow> splash = SplashWindow::existing();
    QVERIFY(splash);
    QVERIFY(!splash->textsShown());
    QTRY_VERIFY(splash->isDrawn());
    QSignalSpy closing(splash.data(), &SplashWindow::closing);
    // Until the fonts are read the application keeps the platform's generic font name; the
    // main window is laid out only after the interface font has taken its place (Qt resolves
    // the generic name by a walk over every installed family).
    const QFont interfaceFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Sans Serif")));
    const auto restoreFont = qScopeGuard([&interfaceFont] { QApplication::setFont(interfaceFont); });
    QString fontAtClosing;
    // The main window when the splash hands over to it, if it was made before: -1 when it was
    // not, else whether its list showed every family.
    int wholeAtClosing = -1;
    const int rows = 2 * int(fonts::FontKit::instance().families().size());
    connect(splash.data(), &SplashWindow::closing, this, [&fontAtClosing, &wholeAtClosing, rows] {
        fontAtClosing = QApplication::font().family();
        if (FontViewerWindow *main = FontViewerWindow::existing())
            wholeAtClosing = main->MainListbox()->model()->rowCount() == rows && main->hasOpened();
    });
    // Whether a pass of the event loop saw the main window before the splash closed.
    bool madeBeforeClosing = false;
    QTimer passes;
    passes.setInterval(0);
    connect(&passes, &QTimer::timeout, this, [&madeBeforeClosing, &closing] {
        if (FontViewerWindow::existing() && closing.isEmpty())
            madeBeforeClosing = true;
    });
    passes.start();
    bool textsAtTimer = true;
    const auto fire = [&splash, &textsAtTimer] {
        if (!splash)
            return;
        textsAtTimer = splash->textsShown();
        splash->Timer1_Action();
    };

    if (timer == QLatin1String("before")) {
        fire();
        QTest::qWait(50);
        // Its time is up, but the main window waits for the fonts.
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(closing.count(), 0);
        QVERIFY(!FontViewerWindow::existing());
        held.release();
    } else if (timer == QLatin1String("between")) {
        // Right as the reading ends, before the queued texts run.
        connect(&reading, &fonts::FontconfigStart::ready, this, fire,
                static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
        held.release();
    } else if (timer == QLatin1String("listing")) {
        // From a breath of the main window's listing, once it writes the list's rows.
        platform::Walk::setRowsPerBreath(1);
        QTimer *breath = new QTimer(this);
        breath->setInterval(0);
        connect(breath, &QTimer::timeout, this, [breath, &fire] {
            const FontViewerWindow *main = FontViewerWindow::existing();
            if (main && !main->hasOpened() && main->MainListbox()->listCount() > 2) {
                breath->deleteLater();
                breath->stop();
                fire();
            }
        });
        breath->start();
        held.release();
    } else {
        held.release();
        QTRY_VERIFY(splash && splash->textsShown());
        QTest::qWait(50);
        // The fonts are ready, but its time is not up.
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(closing.count(), 0);
        fire();
    }
    QTRY_VERIFY_WITH_TIMEOUT(FontViewerWindow::existing() && FontViewerWindow::existing()->isVisible(), 5000);
    QTRY_VERIFY(!splash);
    QCOMPARE(textsAtTimer, timer == QLatin1String("after") || timer == QLatin1String("listing"));
    QCOMPARE(closing.count(), 1);
    // Whatever came first, the splash on screen hands over to a main window made and listed
    // before it closes, never made, listed and drawn in the turn it closes.
    QCOMPARE(wholeAtClosing, 1);
    QVERIFY(madeBeforeClosing);
    QVERIFY2(fonts::FontKit::instance().hasFamily(fontAtClosing), qPrintable(fontAtClosing));
    int mainWindows = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        mainWindows += qobject_cast<FontViewerWindow *>(window) != nullptr;
    QCOMPARE(mainWindows, 1);
    QVERIFY(!App::instance()->isOpening());
}

void tst_Startup::geometryIsRestoredAndSaved()
{
    writeFile(geometryPath(), "quillory;120;140;850;600\n");
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QCOMPARE(main->left(), 120);
    QCOMPARE(main->top(), 140);
    QCOMPARE(main->content()->size(), QSize(850, 600));

    main->move(200, 220);
    main->setContentSize(900, 640);
    QTRY_COMPARE(main->top(), 220);
    quitProgram();
    // The entry keeps its own letter case.
    QCOMPARE(readFile(geometryPath()), QByteArray("quillory;200;220;900;640\n"));
}

void tst_Startup::geometryOffScreenIsBroughtBack()
{
    // Saved on a second screen that is gone now.
    writeFile(geometryPath(), "Quillory;4000;-3000;800;600\n");
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.contains(QPoint(main->left() + 10, main->top() + 10)),
             qPrintable(QStringLiteral("%1,%2").arg(main->left()).arg(main->top())));
}

void tst_Startup::geometryFileKeepsOtherLines()
{
    writeFile(geometryPath(), "Other;-20;30;100;100\nQuillory;100;40;800;600\n\nQuillory;1;2;3;4\n");
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QCOMPARE(main->top(), 40);
    // A Top of 50 or less saves nothing.
    quitProgram();
    QCOMPARE(readFile(geometryPath()), QByteArray("Other;-20;30;100;100\nQuillory;100;40;800;600\n\nQuillory;1;2;3;4\n"));

    App::instance()->resetQuitting();
    smartWindowsGlobals::reset();
    main = startProgram();
    QVERIFY(main);
    main->move(100, 51);
    QTRY_COMPARE(main->top(), 51);
    quitProgram();
    QCOMPARE(readFile(geometryPath()), QByteArray("Other;-20;30;100;100\nQuillory;100;51;800;600\nQuillory;1;2;3;4\n"));
}

void tst_Startup::unreadableGeometryFileIsKept_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("said");
    QTest::newRow("over the limit (root cannot read it either)")
        << "too large" << "could not be read (larger than";
    QTest::newRow("a folder in the file's place") << "folder" << "could not be read (";
    QTest::newRow("the config folder a file") << "config is a file" << "could not be written ('";
}

// A geometry file that is there but could not be read at start is not replaced at quit, and
// the quit tells once, in a message of its own, that the window positions were not saved and
// why; nothing is said at start.
void tst_Startup::unreadableGeometryFileIsKept()
{
    QFETCH(QString, blocked);
    QFETCH(QString, said);
    struct Told {
        QString text;
        bool quitting;
    };
    QList<Told> told;
    platform::hooks::messageBox = [&told](const QString &text) { told << Told{text, App::instance()->isQuitting()}; };
    auto unhook = qScopeGuard([] { platform::hooks::messageBox = nullptr; });
    const QString config = QFileInfo(geometryPath()).path();
    const QString aside = config + QStringLiteral(".aside");
    const QByteArray big = QByteArray("Quillory;100;60;800;600\n").repeated(200000);
    if (blocked == QLatin1String("too large"))
        writeFile(geometryPath(), big);
    if (blocked == QLatin1String("folder"))
        writeFile(geometryPath() + QStringLiteral("/inside"), "kept\n");
    if (blocked == QLatin1String("config is a file")) {
        QVERIFY(QDir().rename(config, aside));
        writeFile(config, "not a folder\n");
    }
    auto restore = qScopeGuard([&] {
        QDir(geometryPath()).removeRecursively();
        if (QFileInfo(aside).isDir()) {
            QFile::remove(config);
            QDir().rename(aside, config);
        }
    });
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    main->move(100, 80);
    QTRY_COMPARE(main->top(), 80);
    QTest::qWait(50);
    QCOMPARE(told.size(), 0);
    quitProgram();

    QCOMPARE(told.size(), 1);
    const QString text = told.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Window positions not saved. The file '") + geometryPath() + QLatin1Char('\'')),
             qPrintable(text));
    QVERIFY2(text.contains(said), qPrintable(text));
    QVERIFY(told.first().quitting);
    if (blocked == QLatin1String("too large"))
        QVERIFY(readFile(geometryPath()) == big);
    if (blocked == QLatin1String("folder"))
        QCOMPARE(readFile(geometryPath() + QStringLiteral("/inside")), QByteArray("kept\n"));
    if (blocked == QLatin1String("config is a file")) {
        QVERIFY2(text.contains(QStringLiteral("'") + config + QStringLiteral("' is a file, not a folder")), qPrintable(text));
        QCOMPARE(readFile(config), QByteArray("not a folder\n"));
    }
}

// Window data nobody changed is not written at quit; when a window moves, the other entries keep
// their bytes (a title that is not UTF-8, a field after the height) and the file its line ends.
void tst_Startup::geometryFileKeepsItsBytes()
{
    const QByteArray original("Caf\x8E;10;60;300;400\r\nQuillory;100;90;800;600;extra\r\n");
    writeFile(geometryPath(), original);
    const QDateTime before = QFileInfo(geometryPath()).lastModified();
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QCOMPARE(main->top(), 90);
    QTest::qWait(20);
    quitProgram();
    QVERIFY(readFile(geometryPath()) == original);
    QCOMPARE(QFileInfo(geometryPath()).lastModified(), before);

    App::instance()->resetQuitting();
    smartWindowsGlobals::reset();
    main = startProgram();
    QVERIFY(main);
    main->move(100, 120);
    QTRY_COMPARE(main->top(), 120);
    quitProgram();
    QCOMPARE(readFile(geometryPath()), QByteArray("Caf\x8E;10;60;300;400\r\nQuillory;100;120;800;600\r\n"));
}

void tst_Startup::geometryIsHeldToTheScreen_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("huge size") << QByteArray("Quillory;100;100;100000;100000\n");
    QTest::newRow("numbers past an integer") << QByteArray("Quillory;1e20;99999999999;1e20;99999999999\n");
    QTest::newRow("negative size") << QByteArray("Quillory;100;100;-800;-600\n");
}

void tst_Startup::geometryIsHeldToTheScreen()
{
    QFETCH(QByteArray, line);
    writeFile(geometryPath(), line);
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = main->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                  .arg(frame.width()).arg(frame.height())));
    QVERIFY(main->contentWidth() > 0 && main->contentHeight() > 0);
    // What is saved again is what the window had.
    main->move(area.left() + 10, area.top() + 60);
    QTRY_COMPARE(main->top(), area.top() + 60);
    quitProgram();
    const QList<QByteArray> saved = readFile(geometryPath()).trimmed().split(';');
    QCOMPARE(saved.size(), 5);
    QVERIFY(saved[3].toInt() <= area.width());
    QVERIFY(saved[4].toInt() <= area.height());
}

void tst_Startup::menuBars()
{
    QCOMPARE(MainMenu::instance(), MainMenu::instance());
    QCOMPARE(DisplayMenu::instance(), DisplayMenu::instance());
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QMenuBar *bar = main->qtMenuBar();
    QVERIFY(bar);
    QStringList menus;
    for (QAction *a : bar->actions())
        menus << a->text();
    QCOMPARE(menus, QStringList({"File", "Edit", "Windows", "Slideshow", "Help"}));

    struct Expect { const char *name; const char *text; const char *keys; };
    const Expect main_[] = {
        {"FileClose", "Close", "Ctrl+W"}, {"OptionsMakeWYSIWYGList", "Make WYSIWYG List", ""},
        {"FileSaveText", "Save List As...", ""}, {"FilePrint", "Print List...", "Ctrl+P"},
        {"FileImportGroups", "Import Groups...", ""}, {"FileGroupManager", "Group Manager", "Ctrl+G"},
        {"FileQuit", "Quit", "Ctrl+Q"}, {"EditFind", "Find", "Ctrl+F"}, {"EditCut", "Cut", "Ctrl+X"},
        {"EditCopySelection", "Copy Selection", "Ctrl+C"}, {"EditPaste", "Paste", "Ctrl+V"},
        {"EditClear", "Clear", ""}, {"EditPreferences", "Preferences...", "Ctrl+,"},
        {"OptionsFontFaceViewer", "Main Window", "Ctrl+M"}, {"WindowsDisplayWindow", "Display Window", "Ctrl+D"},
        {"SlideshowStartSlideshow", "Start/Stop/Resume Slideshow", "Ctrl+B"},
        {"HelpTheTyplixHelp", "User's Guide", ""}, {"HelpSupportForum", "Support Form", ""},
        {"AppleAboutTextStyle", "About Quillory...", ""}};
    for (const Expect &e : main_) {
        QAction *a = platform::MenuBar::action(bar, QString::fromLatin1(e.name));
        QVERIFY2(a, e.name);
        QCOMPARE(a->text(), QString::fromUtf8(e.text));
        QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(e.keys)));
    }
    QCOMPARE(platform::MenuBar::action(bar, "FileQuit")->menuRole(), QAction::QuitRole);
    QCOMPARE(platform::MenuBar::action(bar, "EditPreferences")->menuRole(), QAction::PreferencesRole);
    QCOMPARE(platform::MenuBar::action(bar, "AppleAboutTextStyle")->menuRole(), QAction::AboutRole);
    // The File menu: four separators where the bar has them.
    QMenu *file = bar->actions().first()->menu();
    int separators = 0;
    for (QAction *a : file->actions())
        separators += a->isSeparator();
    QCOMPARE(separators, 4);

    // Items are decided when the menus are prepared.
    App::instance()->updateMenuItems(MainMenu::instance());
    QVERIFY(MainMenu::instance()->isEnabled("FileClose"));
    QVERIFY(MainMenu::instance()->isEnabled("EditPreferences"));
    QVERIFY(MainMenu::instance()->isEnabled("SlideshowStartSlideshow"));
    QVERIFY(!MainMenu::instance()->isEnabled("FileSaveText"));
    QVERIFY(!MainMenu::instance()->isEnabled("FilePrint"));
    QVERIFY(!MainMenu::instance()->isEnabled("EditCut"));
    QVERIFY(MainMenu::instance()->isEnabled("EditFind"));

    // The display bar differs where it should.
    const platform::MenuItem *find = DisplayMenu::instance()->item("OptionsFontFaceViewer");
    QCOMPARE(find->keyboardShortcut, QStringLiteral("Cmd+F"));
    QVERIFY(!DisplayMenu::instance()->item("EditFind"));
    QVERIFY(!DisplayMenu::instance()->item("EditCopySelection"));
    QCOMPARE(DisplayMenu::instance()->item("HelpSupportForum")->text, QStringLiteral("Support Forum"));
    QCOMPARE(DisplayMenu::instance()->item("OptionsMakeWYSIWYGList")->keyboardShortcut, QStringLiteral("Cmd+1"));
}

void tst_Startup::applicationMenuCommands()
{
    QStringList opened;
    platform::hooks::browser = [&](const QString &url) { opened << url; };
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    QVERIFY(App::instance()->dispatchMenuCommand("HelpTheTyplixHelp"));
    App::instance()->dispatchMenuCommand("HelpSupportForum");
    QVERIFY(App::instance()->dispatchMenuCommand("FileImportGroups"));
    QCOMPARE(opened.size(), 3);
    QVERIFY(opened[0].endsWith("/docs/QuilloryGuide.pdf"));
    QVERIFY(opened[1].endsWith("/support.html"));
    QVERIFY(opened[2].endsWith("quillory-groups-migration/"));
    platform::hooks::browser = nullptr;

    // Every Apple event is answered false.
    QVERIFY(!App::instance()->Event_HandleAppleEvent("aevt", "odoc"));

    // "Close" on the main window hides it while another window is up; "Main Window" brings it back.
    platform::Window other(QStringLiteral("Other"));
    other.show();
    main->activateWindow();
    main->close();
    QVERIFY(!main->isVisible());
    QVERIFY(FontViewerWindow::existing());
    App::instance()->dispatchMenuCommand("OptionsFontFaceViewer");
    QVERIFY(main->isVisible());
    // Activation with the main window the only window left shows it again.
    other.close();
    main->hide();
    App::instance()->Event_Activate();
    QVERIFY(main->isVisible());
}

void tst_Startup::closingTheOnlyWindowQuits()
{
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    App::instance()->setQuitsWithLastWindow(true);
    QSignalSpy quitting(App::instance(), &platform::Application::quitRequested);
    main->close();
    QTRY_COMPARE(quitting.count(), 1);
    // The quit went the standard way: geometry saved, main window closed.
    QTRY_VERIFY(!FontViewerWindow::existing());
    App::instance()->setQuitsWithLastWindow(false);
}

// The display window open, the main window hidden with Ctrl+W, the display window closed: no
// window is left, and the program quits.
void tst_Startup::closingTheLastVisibleWindowQuits()
{
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    App::instance()->setQuitsWithLastWindow(true);
    QSignalSpy quitting(App::instance(), &platform::Application::quitRequested);
    displayWindow *display = displayWindow::instance();
    display->bringUp();
    QVERIFY(QTest::qWaitForWindowExposed(display));
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!main->isVisible());
    QCOMPARE(quitting.count(), 0);
    display->close();
    QTRY_COMPARE(quitting.count(), 1);
    QTRY_VERIFY(!FontViewerWindow::existing());
    App::instance()->setQuitsWithLastWindow(false);
}

// Ctrl+1, which the display window's File menu lists for Make WYSIWYG List, builds the
// printable list of the main window's families from there.
void tst_Startup::makeListKeyActsInTheDisplayWindow()
{
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    const int families = familypair::familyCount(main->MainListbox()->listCount());
    QVERIFY(families > 2);
    displayWindow *display = displayWindow::instance();
    display->bringUp();
    display->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(display));
    QVERIFY(!wysiwygListWindow::existing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    wysiwygListWindow *list = wysiwygListWindow::existing();
    QVERIFY(list);
    const QString text = list->TextArea1()->toPlainText();
    for (int family = 0; family < families; ++family) {
        const QString name = main->MainListbox()->cell(familypair::sampleRow(family), 1);
        QVERIFY2(text.contains(name), qPrintable(name));
    }
    list->close();
    display->close();
}

// Ctrl+F, which Identify Fonts lists for Find, does nothing there: Find is the main window's
// own command, and no window comes up or to the front.
void tst_Startup::findKeyDoesNothingInIdentifyFonts()
{
    FontViewerWindow *main = startProgram();
    QVERIFY(main);
    FontIdentityWindow *identify = FontIdentityWindow::instance();
    identify->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(identify));
    QSignalSpy handlers(App::instance(), &platform::Application::menuHandlerRan);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(handlers.count(), 0);
    QVERIFY(!newSearchWindow::existing());
    QCOMPARE(QApplication::activeWindow(), identify);
    // From the main window, Find shows its search dialog.
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(newSearchWindow::existing() && newSearchWindow::existing()->isVisible());
    newSearchWindow::existing()->close();
    identify->close();
}

QUILLORY_TEST_MAIN_APP(tst_Startup, App)
#include "tst_startup.moc"
