#pragma once

#include "platform/Application.h"

// The application object: its events, its menu commands and its start-up duties.
class App : public platform::Application
{
    Q_OBJECT
public:
    App(int &argc, char **argv);
    static App *instance();

    // The start once the application object exists, up to the event loop: the menu bar and the
    // menu handlers, the Open event, the interface's font.
    void start();
    // A concrete installed family for the interface, so nothing asks Qt for a missing one.
    static void useInterfaceFont();

    // The menu handlers answer whether they took the command: only "Quit" (the standard quit
    // follows) and a command with nothing to act on answer false.
    bool _AppleAboutTextStyle_Action();
    bool _HelpTheTyplixHelp_Action();
    bool _EditPreferences_Action();
    bool _FileClose_Action();
    bool _FileQuit_Action();
    bool _OptionsFontFaceViewer_Action();
    bool _OptionsFontListViewer_Action();
    bool _HelpSupportForum_Action();
    bool _WindowsDisplayWindow_Action();
    bool _SlideshowStartSlideshow_Action();
    bool _FileGroupManager_Action();
    bool _FileImportGroups_Action();
    // Make WYSIWYG List from a window other than the main one (Ctrl+1 in the display window):
    // the main window's listed families. Nothing with the printable list's own window in front.
    bool _OptionsMakeWYSIWYGList_Action();

    void getPrefs();
    void setupDataFolderFolder();

    void Event_Open();
    void Event_Activate();
    void Event_EnableMenuItems(platform::MenuBar *bar);
    void Event_Close();
    bool Event_HandleAppleEvent(const QString &eventClass, const QString &eventID);
    // Start-up is not finished: the main window has not yet run its Open to its end.
    bool isOpening() const;

protected:
    void eventOpen() override { Event_Open(); }
    void eventActivate() override { Event_Activate(); }
    void eventClose() override { Event_Close(); }
    void eventEnableMenuItems(platform::MenuBar *bar) override { Event_EnableMenuItems(bar); }
};

// Start-up steps, called by main in this order.
void _EarlyStartup();
void _NewAppInstance(App *app);
void _ApplicationAddMenuHandlers(App *app);
