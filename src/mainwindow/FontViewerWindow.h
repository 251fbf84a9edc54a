#pragma once

#include "mainwindow/EditorBtn.h"
#include "platform/FolderItem.h"
#include "platform/Layout.h"
#include "catalogue/FamilyRows.h"
#include "catalogue/ActiveFontRecords.h"
#include "platform/Listbox.h"
#include "platform/Picture.h"
#include "shell/SmartWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTextEdit>

class AutoButton;
class FavoriteFolders;
class FontLocations;
class GroupEditorPanel;
class GroupsSidebar;
class MainList;
class SampleBar;
struct GroupChanges;
namespace platform {
class RectangleControl;
class Timer;
} // namespace platform

// The main window: the font list in the middle, the sidebar on the left, the sample controls
// along the bottom, the toolbar on top and the group editor panel beyond the right edge.
class FontViewerWindow : public smartWindow
{
    Q_OBJECT
public:
    FontViewerWindow();
    static FontViewerWindow *instance();
    static FontViewerWindow *existing();
    // Answers what the other windows ask of the main window through the shared state: the
    // slideshow (a start opens the main window hidden when it is not open), a step of the list,
    // a sample phrase, a new listing. `context` ends the answering.
    static void answerRequests(QObject *context);

    // Width of the group editor panel: the window widens by it to show the panel.
    static constexpr int kGroupPanelWidth = 252;
    // The window's size in its layout.
    static constexpr int kDesignWidth = 919;
    static constexpr int kDesignHeight = 731;
    // The character display's text.
    static const char *const kCharacterText;

    void Event_Open();
    // The window's Open has run to its end (the installed fonts are listed): start-up is over.
    bool hasOpened() const { return m_opened; }
    bool Event_CancelClose(bool appQuitting);
    void Event_Moved() {}

    // The slideshow has been stopped: a pending tick of Timer1 does nothing.
    bool bail() const { return m_bail; }
    void setBail(bool stopped) { m_bail = stopped; }

    // --- Controls, in creation order.
    platform::RectangleControl *Rectangle2() const;
    QLabel *StaticText21() const;
    QLabel *StaticText11() const;
    QLabel *groupEditorLabel() const;
    QPushButton *deleteFont() const;
    QPushButton *editnameBtn() const;
    QPushButton *deletegroupbutton() const;
    QPushButton *addgroupbutton() const;
    QComboBox *PopupMenu1() const;
    platform::Listbox *editgroupslistbox() const;
    QLabel *StaticText5() const;
    platform::Listbox *MainListbox() const;
    platform::Listbox *groupsListbox() const;
    QLineEdit *EditField2() const;
    QLabel *StaticText2() const;
    AutoButton *Canvas10() const;
    platform::Listbox *preBox() const;
    QLabel *GroupText() const;
    EditorBtn *Toolbar11() const;
    QLineEdit *EditField1() const;
    platform::Timer *Timer1() const;
    QSlider *Slider1() const;
    platform::Listbox *activatedFontList() const;
    platform::Listbox *arraybox() const;
    platform::Listbox *mygroupbox() const;
    QTextEdit *styleFld() const;
    platform::Listbox *Listbox5() const;
    QLabel *StaticText1() const;
    platform::Timer *Timer2() const;
    QLabel *StaticText22() const;
    QTextEdit *displayfld() const;
    // Gives the character display's lines one height from its text size, so its five lines fit
    // whatever the face's own line spacing.
    void fitCharacterDisplay();

    // Sets the right-edge anchoring of the panel's and the list area's right-hand controls
    // again, once, after the panel was shown or hidden.
    void Timer2_Action();

    // --- The panels: the main list, the sample bar, the font libraries and the favourite
    // folders (each its own class in src/mainwindow/).
    MainList *mainList() const { return m_mainList; }
    SampleBar *sampleBar() const { return m_sampleBar; }
    FontLocations *fontLocations() const { return m_locations; }
    FavoriteFolders *favoriteFolders() const { return m_favourites; }
    // Controls that lie outside the window's visible area (the working lists, the group editor
    // panel while it is hidden) take no keyboard focus; the others keep their own policy.
    void updateFocusOfHiddenControls();

    // One slideshow step.
    void Timer1_Action();
    // Moves the selection one family down (next) or up the list; at an end the slideshow
    // stops. Answers whether it moved.
    bool stepFamily(bool next);

    // --- end of interaction

    // --- Toolbar, menu wiring, Edit actions and the search dialog (src/mainwindow/).
    // A click on a toolbar item, told by the item's name.
    void Toolbar11_Action(EditorBtn *toolbar, QAction *item);
    // Pushes "Installed", disables "Install" and gives "Go To" its "Jump To" menu.
    void Toolbar11_Open(EditorBtn *toolbar);
    // "Jump To" a letter: selects the sample row of the first family whose name begins with it.
    void Toolbar11_DropDownMenuAction(EditorBtn *toolbar, QAction *item, QAction *entry);
    // The family the "Characters" item shows: that of the selected sample row, else empty.
    QString characterSheetFamily() const;
    // Edit > "Copy Selection": the selected family's sample as styled text; a focused text
    // field with a selection copies its own selection instead.
    bool _EditCopySelection_Action();
    // Edit > "Find": shows the search dialog.
    bool _EditFind_Action();
    void Event_EnableMenuItems(platform::MenuBar *bar);
    void eventEnableMenuItems(platform::MenuBar *bar) override { Event_EnableMenuItems(bar); }
    // The item of the window's menu bar with that name, looked up anew (nullptr when none).
    QAction *menuItem(const QString &name) const;
    // --- end of toolbar and menus

    // --- Folders of uninstalled fonts, Install, font file operations (UninstalledFolders.cpp,
    // InstallFonts.cpp, FontFileOperations.cpp).
    // Lists the families a folder of uninstalled fonts adds to the installed ones: the first
    // time in the run by activating its fonts for this program and comparing snapshots, later
    // from the activated-font cache. Sets the font set "uninstalled" before selecting row 1.
    void listUninstalledFonts2(const platform::FolderItem &folder);
    // Activates the fonts of a folder (sub-folders while nested folders are listed) or of one
    // file for this program only.
    void activateUninstalled(const platform::FolderItem &item);
    // Shows the folder of uninstalled fonts listed last again, from the cache; the installed
    // set of the working table when none was listed.
    void relistUninstalled();
    // The key of a folder in the activated-font cache: its absolute path, symbolic links
    // resolved.
    static QString folderKey(const platform::FolderItem &folder);
    // Visits the files of a folder (each real folder once, so a symbolic link to an ancestor
    // ends), or the item itself when it is a file. Sub-folders only when `nested`.
    static void walkFolder(const platform::FolderItem &item, bool nested,
                           const std::function<void(const platform::FolderItem &)> &visitFile);
    // The folders of uninstalled fonts activated in this run (their cache keys).
    const QStringList &uninstalledFolders() const { return m_uninstalledFolders; }
    // Forgets them: the next listing of a folder activates its fonts again.
    void forgetUninstalledFolders() { m_uninstalledFolders.clear(); }
    // Toolbar "Folder": chooses a folder of fonts and lists it.
    void toolbarFolder_Action();
    // Toolbar "Install": installs the selected fonts of the folder view for all programs.
    void installSelectedFonts();

    // Font file operations.
    void trashFonts();
    void activateFontGlobal(const QString &prefix, const platform::FolderItem &folder);
    void sizeChars();
    void ListOFonts();
    // --- end of folders

    // --- Group, ungrouped and collection views (src/catalogue/GroupViews.cpp).
    // Every member of every group file, each followed by ",", in folder order ("" when there
    // are no group files).
    QString getGroupMembers();
    // The installed families that no group file names (the style filter applies).
    void listUngroupedFonts();
    // The installed members of the group file of that name, as the file spells them. A name
    // that is not one name inside the Groups folder lists nothing; a group that is gone sends
    // the groups sidebar back to its first row.
    void listGroupFonts(const QString &groupName);
    // The same from the group's entries as a change of its file read them (read now when null).
    void listGroupFontsFrom(const QString &groupName, const QStringList *entries);
    // The names the sidebar put into Listbox5 from one of the font manager's collections.
    void listFontBookCollectionFonts();
    // Follows a change of the group files: a group view of a changed group, or the Ungrouped
    // view, is listed again keeping the selected families and the scroll position; a group
    // view whose group is gone goes where a gone group's listing goes; the selected family's
    // "Groups:" line is read again.
    void followGroupChanges(const GroupChanges &changes);
    // --- end of group views

    // --- Groups sidebar (src/groups/GroupsSidebar.*).
    GroupsSidebar *groupsSidebar() const { return m_groupsSidebar; }
    void getGroupList();
    // --- end of groups sidebar

    // --- Specimens: the printable list's build and the wiring of the specimen windows
    // (src/specimens/).
    // File > "Make WYSIWYG List": builds the printable list; answers true, the command taken.
    bool _OptionsMakeWYSIWYGList_Action();
    // The build itself: answers true when the user cancelled it.
    bool makeWysiwygList();
    // --- end of specimens

    // --- Listings of the main list (FontSets.cpp, StyleRelisting.cpp).
    void listFontsFast(const QString &fontSet);
    void searchfonts(const QString &findText);
    platform::PictureRef getIcon(const QString &path);
    bool checkChars(const QString &name);
    static bool isStyleVariant(const QString &name);
    // Lists again the installed set the working table holds (all fonts before any listing).
    void relistInstalled();
    // --- end of listings

    // --- Group editor panel (src/groups/GroupEditorPanel.*) and its toggle
    // (src/mainwindow/GroupEditorToggle.cpp).
    GroupEditorPanel *groupEditorPanel() const { return m_groupEditor; }
    // Forwards for the group dialogs.
    void getGroups();
    bool chooseGroup(const QString &name, bool lastMatch = false);
    // The toolbar item "Group Editor": widens the window over the panel or narrows it back.
    void toggleGroupEditor();
    // --- end of group editor panel

protected:
    void Open() override { Event_Open(); }
    bool eventCancelClose(bool appQuitting) override { return Event_CancelClose(appQuitting); }
    bool hidesOnClose() const override { return true; }
    void eventMoved() override { Event_Moved(); }

    // Releases the right-edge anchoring of the controls that Timer2_Action anchors again.
    void unlockRight();

private:
    // Wiring and listings only the window's own parts use.
    // Makes the main list and the sample bar.
    void connectInteractionEvents();
    void connectToolbarAndMenus();
    // Binds "Copy Selection" and "Find" to the window.
    void connectEditActions();
    // Lists the group view (the sidebar's selected group, from its file) or the collection
    // view again when it is shown and `fontSet` names it; answers whether it did.
    bool relistGroupView(const QString &fontSet);
    // Shows a group's or a collection's rows under that font set, row 1 selected.
    void showGroupView(const FamilyRows &rows, const QString &fontSet);
    // Where the main list stands: its selected families and its scroll position.
    struct ListPlace {
        QStringList families;
        int row = -1;
        int scroll = 0;
    };
    // Lists a view again where the list stands now (see followGroupChanges).
    void relistKeepingPlace(const std::function<void()> &relist);
    // Selects row 1 and scrolls to the top, or selects the kept place's families again.
    void placeSelection();
    // Binds "Make WYSIWYG List" and opens the file information window on the info button's
    // request.
    void connectSpecimens();
    void preListFonts();
    void listUFonts();
    void listSFonts();
    void listLFonts();
    // Redraws the sample rows after B or I changed, keeping the selection and scroll place
    // (the sample bar's request).
    void relistForStyle();
    // The controls in creation order, each with its events bound to the window's handlers.
    void CreateControls();
    void connectControlEvents();
    // The controls' own Open events, in creation order, before the window's Open.
    void openControls();
    void connectGroupsSidebar();

    void connectGroupEditorPanel();
    void connectLocationsAndFavourites();
    // Lists a folder of uninstalled fonts as the font set "uninstalled".
    void listFolder(const platform::FolderItem &folder);

    bool m_opened = false;
    // The slideshow has been stopped.
    bool m_bail = false;
    // The installed set the working table holds ("All", "Users", "System", "Library",
    // "Search"; empty before the first listing).
    QString m_preBoxSet;
    // Folders of uninstalled fonts already activated in this run.
    QStringList m_uninstalledFolders;
    // The cache key of the folder the main list shows ("" when it shows no folder).
    QString m_uninstalledFolderShown;
    // The activated-font cache: what each folder listed in this run lists, with its files.
    folderfonts::ActivatedFontCache m_activatedFonts;

    // The group the group view lists (as the sidebar named it).
    QString m_groupShown;
    // The place a listing keeps (nullptr: a listing starts at row 1).
    const ListPlace *m_keptPlace = nullptr;

    MainList *m_mainList = nullptr;
    SampleBar *m_sampleBar = nullptr;
    FontLocations *m_locations = nullptr;
    FavoriteFolders *m_favourites = nullptr;
    GroupsSidebar *m_groupsSidebar = nullptr;
    GroupEditorPanel *m_groupEditor = nullptr;
    // The panel toggle's width steps are running.
    bool m_togglingGroupEditor = false;
};

// The main window's layout table.
const platform::LayoutTable &fontViewerWindowLayout();
