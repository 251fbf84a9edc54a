#include "shell/App.h"

#include "display/DisplayWindow.h"
#include "fonts/FirstPaintFonts.h"
#include "fonts/FontconfigStart.h"
#include "fonts/FontKit.h"
#include "fonts/PlatformFontServices.h"
#include "groups/GroupManager.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/QuitSignals.h"
#include "platform/WholeFile.h"
#include "settings/AboutWindow.h"
#include "settings/DialogHelpers.h"
#include "settings/PreferenceFile.h"
#include "settings/Preferences.h"
#include "settings/PrefWindow.h"
#include "settings/SplashWindow.h"
#include "settings/VersionCheck.h"
#include "shell/DesktopIdentity.h"
#include "shell/FileTypes.h"
#include "shell/Menus.h"
#include "shell/ProjectPictures.h"
#include "shell/ScriptBridges.h"
#include "shell/SmartWindow.h"

#include <QDebug>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

App::App(int &argc, char **argv)
    : platform::Application(argc, argv)
{
    // A double click in a list shows its family in the display window.
    displayWindow::answerDisplayRequests(this);
    // The slideshow, the favourite phrases and the preferences ask the main window.
    FontViewerWindow::answerRequests(this);
}

namespace {

// How long the start waits for fontconfig before it shows the splash (milliseconds).
constexpr int kFontWaitBeforeSplash = 100;

} // namespace

App *App::instance()
{
    return qobject_cast<App *>(platform::Application::instance());
}

void App::start()
{
    // A logout, a service manager or Ctrl+C in a terminal quits as File > Quit does.
    new platform::QuitSignals(this);
    // fontconfig reads the installed fonts on a thread of its own (seconds when its caches are
    // cold), while the splash goes on screen.
    fonts::FontconfigStart::instance().begin();
    _NewAppInstance(this);
    _ApplicationAddMenuHandlers(this);
    // Closing the last visible window quits, whichever window it is.
    setQuitsWithLastWindow(true);
    // The Open event first: the splash's second starts with it, and the rest of the start
    // (the main window and its listing) is done while the splash is up.
    open();
}

void App::useInterfaceFont()
{
    fonts::FontKit &kit = fonts::FontKit::instance();
    setFont(kit.fontFor(kit.defaultFamily()));
}

void _EarlyStartup()
{
    FileTypes::_Initialize();
    // The layout tables' pictures, for the platform layer's controls.
    platform::setPictureResolver(&ProjectPictures::byName);
    // The program's fonts, for the platform layer's controls and application object.
    fonts::registerPlatformFontServices();
}

void _NewAppInstance(App *app)
{
    // The application's menu bar is the shared MainMenu; each window shows it as its own bar.
    MainMenu::instance();
    // Every window shows the application's icon.
    DesktopIdentity::apply();
    Q_UNUSED(app);
}

void _ApplicationAddMenuHandlers(App *app)
{
    app->addMenuHandler(QStringLiteral("AppleAboutTextStyle"), [app] { return app->_AppleAboutTextStyle_Action(); });
    app->addMenuHandler(QStringLiteral("HelpTheTyplixHelp"), [app] { return app->_HelpTheTyplixHelp_Action(); });
    app->addMenuHandler(QStringLiteral("EditPreferences"), [app] { return app->_EditPreferences_Action(); });
    app->addMenuHandler(QStringLiteral("FileClose"), [app] { return app->_FileClose_Action(); });
    app->addMenuHandler(QStringLiteral("FileQuit"), [app] { return app->_FileQuit_Action(); });
    app->addMenuHandler(QStringLiteral("OptionsFontFaceViewer"), [app] { return app->_OptionsFontFaceViewer_Action(); });
    app->addMenuHandler(QStringLiteral("OptionsFontListViewer"), [app] { return app->_OptionsFontListViewer_Action(); });
    app->addMenuHandler(QStringLiteral("HelpSupportForum"), [app] { return app->_HelpSupportForum_Action(); });
    app->addMenuHandler(QStringLiteral("WindowsDisplayWindow"), [app] { return app->_WindowsDisplayWindow_Action(); });
    app->addMenuHandler(QStringLiteral("SlideshowStartSlideshow"), [app] { return app->_SlideshowStartSlideshow_Action(); });
    app->addMenuHandler(QStringLiteral("FileGroupManager"), [app] { return app->_FileGroupManager_Action(); });
    app->addMenuHandler(QStringLiteral("FileImportGroups"), [app] { return app->_FileImportGroups_Action(); });
    app->addMenuHandler(QStringLiteral("OptionsMakeWYSIWYGList"), [app] { return app->_OptionsMakeWYSIWYGList_Action(); });
}

// Menu commands of the application.

bool App::_AppleAboutTextStyle_Action()
{
    settings::showInFront(AboutWindow::instance());
    return true;
}

bool App::_HelpTheTyplixHelp_Action()
{
    platform::showUrl(VersionCheck::makerServer() + QStringLiteral("/docs/QuilloryGuide.pdf"));
    return true;
}

bool App::_EditPreferences_Action()
{
    settings::showInFront(PrefWindow::instance());
    return true;
}

bool App::_FileClose_Action()
{
    platform::Window *front = frontmostWindow();
    if (!front)
        return false;
    front->close();
    return true;
}

bool App::_FileQuit_Action()
{
    // Not taken: the standard quit follows.
    return false;
}

bool App::_OptionsFontFaceViewer_Action()
{
    FontViewerWindow *w = FontViewerWindow::instance();
    w->setVisible(true);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

bool App::_OptionsFontListViewer_Action()
{
    return false;
}

bool App::_HelpSupportForum_Action()
{
    platform::showUrl(VersionCheck::makerServer() + QStringLiteral("/support.html"));
    return true;
}

bool App::_WindowsDisplayWindow_Action()
{
    displayWindow::instance()->bringUp();
    return true;
}

bool App::_SlideshowStartSlideshow_Action()
{
    displayWindow::instance()->doSlideshow();
    return true;
}

bool App::_FileGroupManager_Action()
{
    groupManager *manager = groupManager::instance();
    manager->show();
    manager->raise();
    manager->activateWindow();
    return true;
}

bool App::_FileImportGroups_Action()
{
    platform::showUrl(VersionCheck::makerServer() + QStringLiteral("/quillory-groups-migration/"));
    return true;
}

bool App::_OptionsMakeWYSIWYGList_Action()
{
    // The main window answers the command itself while it is in front. With the printable
    // list's own window in front the command does nothing: the list keeps its entries.
    FontViewerWindow *main = FontViewerWindow::existing();
    if (!main || isOpening())
        return false;
    if (platform::Window *front = frontmostWindow(); front && front->inherits("wysiwygListWindow"))
        return false;
    main->makeWysiwygList();
    return true;
}

// Events.

void App::Event_Open()
{
    // A warm font cache is read in a few milliseconds: the splash's first drawing then has its
    // texts. A cold one is not waited for: the splash shows its icon and wheel meanwhile. The
    // splash's second counts from here, so that this wait does not lengthen the start.
    QElapsedTimer opened;
    opened.start();
    fonts::FontconfigStart::instance().waitFor(kFontWaitBeforeSplash);
    SplashWindow::countFrom(opened);
    // The interface font first, before anything queued on the fonts' reading (the splash's
    // texts, the main window that comes up as the splash closes): until then the application's
    // font is the platform's generic name, which Qt can only resolve by a walk over every
    // installed family (seconds at a large collection).
    fonts::FontconfigStart::instance().whenReady(this, [] { useInterfaceFont(); });
    SplashWindow *splash = SplashWindow::instance();
    // A splash made before (the tests make one themselves) kept its own count.
    SplashWindow::countFrom(QElapsedTimer());
    // When the splash's time is up, the main window comes up (created now if it is not yet).
    connect(splash, &SplashWindow::closing, this, [this] {
        if (!isQuitting())
            FontViewerWindow::instance()->show();
    });
    splash->show();
    smartWindowsGlobals::getWindowSpecs();
    getPrefs();
    setupDataFolderFolder();
    // While the splash is up, the main window is built and lists the installed fonts, hidden,
    // and is made ready to be drawn: when the splash's time is up, it is only shown. The
    // listing starts once the splash is painted on screen: with fontconfig's cache cold it
    // keeps the program busy for seconds, and the splash must not stand there unpainted.
    // It also waits for fontconfig's first reading, which the main window needs.
    // Every step below belongs to this splash: one still queued from a start whose splash has
    // gone (the tests start the program again and again) does nothing.
    const auto makeMainWindow = [this, splash] {
        if (SplashWindow::existing() != splash)
            return;
        if (FontViewerWindow::existing() || isQuitting()) {
            splash->releaseClose();
            return;
        }
        // Made and listed (the listing breathes), then made ready to be drawn in a turn of
        // its own, so that neither holds the splash's wheel with the other. The splash stays
        // until then, should its time come meanwhile: the main window shows with its list.
        QPointer<FontViewerWindow> main = FontViewerWindow::instance();
        // The fallback families its names call for are loaded first, a script at a time: their
        // first loads would otherwise all come in its first paint.
        fonts::FirstPaintFonts::prepare(main, splash, [this, splash, main] {
            // A splash whose time is up hands over at once: the show draws the window anyway.
            if (main && !isQuitting() && !splash->timeIsUp())
                main->prepareFirstShow();
            splash->releaseClose();
        });
    };
    // In a turn after the one the fonts' reading ends in (the interface font and the splash's
    // texts come in that one), so that the wheel turns between them.
    const auto prepareMainWindow = [splash, makeMainWindow] {
        // The splash stays from here until the main window is made ready, even when its time
        // is up as the fonts' reading ends (its texts then close it at once): it would
        // otherwise make, list and draw the main window in that one turn.
        splash->holdClose();
        fonts::FontconfigStart::instance().whenReady(splash, [splash, makeMainWindow] {
            QTimer::singleShot(0, splash, makeMainWindow);
        });
    };
    if (splash->isDrawn())
        QTimer::singleShot(0, splash, prepareMainWindow);
    else
        connect(splash, &SplashWindow::drawn, splash, prepareMainWindow, Qt::SingleShotConnection);
}

bool App::isOpening() const
{
    const FontViewerWindow *main = FontViewerWindow::existing();
    return !main || !main->hasOpened();
}

void App::Event_Activate()
{
    if (!isOpening() && windowCount() == 1) {
        FontViewerWindow *w = FontViewerWindow::instance();
        w->setVisible(true);
        w->show();
    }
}

void App::Event_EnableMenuItems(platform::MenuBar *bar)
{
    // The application's items, in whichever bar is in front (both bars hold them).
    bar->setEnabled(QStringLiteral("AppleAboutTextStyle"), true);
    bar->setEnabled(QStringLiteral("HelpTheTyplixHelp"), true);
    bar->setEnabled(QStringLiteral("EditPreferences"), true);
    if (windowCount() > 0)
        bar->setEnabled(QStringLiteral("FileClose"), true);
    bar->setEnabled(QStringLiteral("SlideshowStartSlideshow"), true);
}

void App::Event_Close()
{
    // The groups sidebar that shows the font manager's collections asks that application to quit.
}

bool App::Event_HandleAppleEvent(const QString &, const QString &)
{
    return false;
}

// The preference file: seven Pascal strings in the Preferences folder.

void App::getPrefs()
{
    const QString path = prefs::path();
    if (path.isEmpty())
        return;
    Preferences &settings = Preferences::instance();
    settings.setOpeningApp(true);
    settings.assignDefaults();
    // A file that is there but could not be read, or does not read as the records, keeps the
    // defaults and is left as it is; a short file keeps the defaults for what it lacks.
    prefs::assign(prefs::read(path), settings);
    if (!prefs::unreadableReason().isEmpty())
        qWarning().noquote() << "could not read" << path << "-" << prefs::unreadableReason()
                             << "(the default settings are used; the file is left as it is)";
    settings.setOpeningApp(false);
}

void App::setupDataFolderFolder()
{
    const platform::FolderItem support = platform::applicationSupportFolder();
    const platform::FolderItem prefs = platform::preferencesFolder();
    if (!support.isValid())
        return;

    // Oldest location: the Preferences folder.
    if (prefs.isValid()) {
        platform::FolderItem oldest = prefs.child(QStringLiteral("QuilloryData"));
        if (oldest.exists()) {
            if (!support.exists())
                platform::makeFolders(support.absolutePath());
            oldest.moveTo(support);
        }
    }
    // The preference file stays in the Preferences folder, where it is read and written.

    // Older location: Application Support/QuilloryData.
    platform::FolderItem older = support.child(QStringLiteral("QuilloryData"));
    if (older.exists())
        older.setName(QStringLiteral("Quillory"));

    platform::FolderItem current = support.child(QStringLiteral("Quillory"));
    // Told once, on the main window when the splash hands over to it (a message behind it would
    // hold a window that does not answer), or at once when no splash is up.
    const auto tellOnceShown = [this](const std::function<void()> &message) {
        const auto tell = [this, message] { QTimer::singleShot(0, this, message); };
        if (SplashWindow *splash = SplashWindow::existing(); splash && !splash->isClosed())
            connect(splash, &SplashWindow::closing, this, tell, Qt::SingleShotConnection);
        else
            tell();
    };
    QString reason;
    if (!current.isFolder() && !platform::makeFolders(current.absolutePath(), &reason)) {
        const QString path = current.absolutePath();
        tellOnceShown([path, reason] { platform::tellFolderNotMade(path, reason, FontViewerWindow::existing()); });
    } else if (const platform::FolderItem groups = GroupStore::folder(); groups.isValid()) {
        // A Groups folder the user may not read lists no group: said, not left empty silently.
        const QString path = groups.absolutePath();
        if (const QString why = platform::folderUnreadable(path); !why.isEmpty()) {
            tellOnceShown([path, why] {
                qWarning().noquote() << "could not read" << path << "-" << why;
                platform::msgBox(QStringLiteral("The folder '%1' could not be read (%2). Its groups are not listed "
                                                "and cannot be changed until it can.")
                                     .arg(path, why),
                                 FontViewerWindow::existing());
            });
        }
    }
    // A save cut short (a crash, a kill, a full disk) leaves its temporary file beside the file
    // it was to replace: in the config folder, the data folder and the Groups folder.
    if (prefs.isValid())
        platform::removeSaveLeftovers(prefs.absolutePath());
    platform::removeSaveLeftovers(current.absolutePath());
    GroupStore::removeLeftovers();
    // An Install killed while it copied a font from another file system leaves its copy.
    platform::removeCopyLeftovers(fonts::FontKit::instance().userFontsFolder());
    // From now on every change of a group, the program's own or another's, reaches the views.
    GroupsWatcher::instance();
}
