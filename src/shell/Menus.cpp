/*
 * Builds the menu bars of the main window and the display window. Each is a shared object that
 * instance() makes on first use; Constructor appends its menus left to right through build(),
 * using helpers that turn C strings into MenuItem records. Both bars use the same names for shared
 * commands such as FileClose or EditPreferences, and differ in a few items and shortcuts.
 */
#include "shell/Menus.h"

#include <QCoreApplication>
#include <QPointer>

using platform::MenuItem;

namespace {

// A menu title: shortcut and kind keep MenuItem's defaults.
MenuItem menu(const char *name, const char *text, bool autoEnable)
{
    MenuItem m;
    m.name = QString::fromLatin1(name);
    m.text = QString::fromUtf8(text);
    m.autoEnable = autoEnable;
    return m;
}

// Names and shortcuts are read as Latin-1 and shown text as UTF-8; callers pass "" for an item
// with no shortcut.
MenuItem menuItem(const char *name, const char *text, const char *shortcut, bool autoEnable,
              MenuItem::Kind kind = MenuItem::Plain)
{
    MenuItem m;
    m.name = QString::fromLatin1(name);
    m.text = QString::fromUtf8(text);
    m.keyboardShortcut = QString::fromLatin1(shortcut);
    m.autoEnable = autoEnable;
    m.kind = kind;
    return m;
}

// A separator has a name like any other item; the text "-" goes with the Separator kind.
MenuItem separator(const char *name, bool autoEnable)
{
    MenuItem m;
    m.name = QString::fromLatin1(name);
    m.text = QStringLiteral("-");
    m.autoEnable = autoEnable;
    m.kind = MenuItem::Separator;
    return m;
}

// Builds one menu: the menu first, then its items in order.
void build(platform::MenuBar *bar, const MenuItem &m, std::initializer_list<MenuItem> items)
{
    // The menu is appended before its items because each item is appended under the menu's name;
    // list order is display order.
    bar->appendMenu(m);
    for (const MenuItem &i : items)
        bar->appendItem(m.name, i);
}

} // namespace

MainMenu *MainMenu::instance()
{
    // The QPointer goes null once the bar is deleted along with the application it is parented to,
    // so a later call builds a new bar and never returns a dangling one.
    static QPointer<MainMenu> shared;
    if (!shared) {
        shared = new MainMenu;
        shared->setObjectName(QStringLiteral("MainMenu"));
        shared->setParent(QCoreApplication::instance());
        // Menus are built only after the bar has its name and its owner.
        shared->Constructor();
    }
    return shared;
}

void MainMenu::Constructor()
{
    // The call order sets the menus' order on the bar: File, Edit, Windows, Slideshow, Help.
    Untitled0();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
}

void MainMenu::Untitled0()
{
    // Quit has the QuitItem kind; App's Quit handler answers false so that the standard quit
    // follows. Make WYSIWYG List has no shortcut in this bar.
    build(this, menu("FileMenu", "File", false),
          {menuItem("FileClose", "Close", "Cmd+W", false),
           separator("UntitledMenu11", false),
           menuItem("OptionsMakeWYSIWYGList", "Make WYSIWYG List", "", true),
           menuItem("FileSaveText", "Save List As...", "", false),
           menuItem("FilePrint", "Print List...", "Cmd+P", false),
           separator("UntitledItem1", true),
           menuItem("FileImportGroups", "Import Groups...", "", true),
           separator("UntitledSeparator", true),
           menuItem("FileGroupManager", "Group Manager", "Cmd+G", true),
           separator("UntitledSeparator1", true),
           menuItem("FileQuit", "Quit", "Cmd+Q", true, MenuItem::QuitItem)});
}

void MainMenu::Untitled2()
{
    // Find holds Cmd+F in this bar, so Main Window under Windows takes Cmd+M.
    build(this, menu("UntitledMenu6", "Edit", false),
          {menuItem("EditFind", "Find", "Cmd+F", true),
           menuItem("EditCut", "Cut", "Cmd+X", false),
           menuItem("EditCopySelection", "Copy Selection", "Cmd+C", true),
           menuItem("EditPaste", "Paste", "Cmd+V", false),
           menuItem("EditClear", "Clear", "", false),
           separator("UntitledSeparator0", true),
           menuItem("EditPreferences", "Preferences...", "Cmd+,", false, MenuItem::PreferencesItem)});
}

void MainMenu::Untitled3()
{
    build(this, menu("UntitledMenu1", "Windows", false),
          {menuItem("OptionsFontFaceViewer", "Main Window", "Cmd+M", true),
           menuItem("WindowsDisplayWindow", "Display Window", "Cmd+D", true)});
}

void MainMenu::Untitled4()
{
    // The Slideshow menu auto-enables, while its only item does not.
    build(this, menu("SlideshowMenu", "Slideshow", true),
          {menuItem("SlideshowStartSlideshow", "Start/Stop/Resume Slideshow", "Cmd+B", false)});
}

void MainMenu::Untitled5()
{
    build(this, menu("UntitledMenu0", "Help", false),
          {menuItem("HelpTheTyplixHelp", "User's Guide", "", false),
           menuItem("HelpSupportForum", "Support Form", "", true),
           menuItem("AppleAboutTextStyle", "About Quillory...", "", false, MenuItem::AboutItem)});
}

DisplayMenu *DisplayMenu::instance()
{
    static QPointer<DisplayMenu> shared;
    if (!shared) {
        shared = new DisplayMenu;
        shared->setObjectName(QStringLiteral("DisplayMenu"));
        shared->setParent(QCoreApplication::instance());
        shared->Constructor();
    }
    return shared;
}

// Untitled1 builds this bar's Edit menu; the menus come in the same order as in the main bar.
void DisplayMenu::Constructor()
{
    Untitled0();
    Untitled1();
    Untitled3();
    Untitled4();
    Untitled5();
}

void DisplayMenu::Untitled0()
{
    // Unlike the main bar, Make WYSIWYG List has Cmd+1 here, and there is no Group Manager.
    build(this, menu("UntitledMenu8", "File", false),
          {menuItem("FileClose", "Close", "Cmd+W", false),
           separator("UntitledMenu11", false),
           menuItem("OptionsMakeWYSIWYGList", "Make WYSIWYG List", "Cmd+1", true),
           menuItem("FileSaveText", "Save List As...", "", false),
           menuItem("FilePrint", "Print List...", "Cmd+P", false),
           separator("UntitledMenu9", false),
           menuItem("ImportTyplixGroups", "Import Typlix Groups", "", true),
           separator("UntitledSeparator", true),
           menuItem("FileQuit", "Quit", "Cmd+Q", true, MenuItem::QuitItem)});
}

void DisplayMenu::Untitled1()
{
    build(this, menu("UntitledMenu6", "Edit", false),
          {menuItem("EditCut", "Cut", "Cmd+X", false),
           menuItem("EditCopy", "Copy", "Cmd+C", true),
           menuItem("EditPaste", "Paste", "Cmd+V", false),
           menuItem("EditClear", "Clear", "", false),
           menuItem("EditSelectAll", "Select All", "Cmd+A", false),
           menuItem("EditPreferences", "Preferences...", "Cmd+,", false, MenuItem::PreferencesItem)});
}

void DisplayMenu::Untitled3()
{
    // This bar has no Find, so Main Window takes Cmd+F; Cmd+2 and Cmd+3 go to items found only
    // here.
    build(this, menu("UntitledMenu1", "Windows", false),
          {menuItem("OptionsFontFaceViewer", "Main Window", "Cmd+F", true),
           menuItem("WindowsDisplayWindow", "Display Window", "Cmd+D", true),
           menuItem("OptionsMacFonts", "Font Links", "Cmd+2", false),
           menuItem("OptionsGetFontName", "Get Font Name", "Cmd+3", true)});
}

void DisplayMenu::Untitled4()
{
    build(this, menu("SlideshowMenu", "Slideshow", true),
          {menuItem("SlideshowStartSlideshow", "Start/Stop/Resume Slideshow", "Cmd+B", false)});
}

void DisplayMenu::Untitled5()
{
    build(this, menu("UntitledMenu0", "Help", false),
          {menuItem("HelpTheTyplixHelp", "User's Guide", "", false),
           menuItem("HelpSupportForum", "Support Forum", "", true),
           menuItem("AppleAboutTextStyle", "About Quillory...", "", false, MenuItem::AboutItem)});
}
