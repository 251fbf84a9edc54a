#pragma once

#include "platform/FolderItem.h"
#include "platform/Layout.h"
#include "platform/Listbox.h"
#include "platform/Picture.h"
#include "shell/SmartWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

class AutoButton;
namespace platform {
class Canvas;
class DisclosureTriangle;
class LineControl;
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

    // Width of the group editor panel: the window widens by it to show the panel.
    static constexpr int kGroupPanelWidth = 252;
    // The window's size in its layout.
    static constexpr int kDesignWidth = 919;
    static constexpr int kDesignHeight = 731;
    // The character display's text.
    static const char *const kCharacterText;

    void Event_Open();
    void Event_Close();
    bool Event_CancelClose(bool appQuitting);
    void Event_Moved() {}

    // --- Properties of the window.
    // The slideshow has been stopped: a pending tick of Timer1 does nothing.
    bool bail = false;
    // Row of the group pop-up kept while the panel's group is listed again.
    qint32 currentGroupIndex = 0;
    // A group list is being filled; the change handlers of the pop-up and the main list wait.
    bool listingFonts = false;
    // Sample rows drawn bold, italic.
    bool tBold = false;
    bool tItalic = false;
    // Main-list row of the last selection, where the arrow keys start.
    qint32 listRow = 0;
    // The group file being rewritten in sorted order.
    QString gGroupName;
    // Folders of uninstalled fonts already activated in this run.
    QStringList uninstalledFolders;
    // SelectMultiple is re-selecting rows; the selection is not recorded meanwhile.
    bool selectingMultiple = false;
    // Groups sidebar row under a drag (-1 for none).
    qint32 litRow = 0;
    // The group file listed last (not valid: none).
    platform::FolderItem currentGroup;
    // The group chosen in the panel's pop-up (empty for "Select Group:").
    QString theGroupName;
    // The group editor panel is shown.
    bool groupEdit = false;

    // --- Controls, in creation order.
    platform::Canvas *Canvas7() const;
    platform::LineControl *Line2() const;
    platform::RectangleControl *Rectangle2() const;
    QLabel *StaticText21() const;
    QLabel *StaticText11() const;
    QLabel *groupEditorLabel() const;
    QPushButton *deleteFont() const;
    QPushButton *editnameBtn() const;
    QPushButton *deletegroupbutton() const;
    QPushButton *addgroupbutton() const;
    QComboBox *PopupMenu1() const;
    QFrame *Separator7() const;
    platform::Listbox *editgroupslistbox() const;
    platform::Canvas *Canvas2() const;
    QLabel *StaticText5() const;
    platform::Listbox *MainListbox() const;
    QTextEdit *EditField4() const;
    QLineEdit *EditField3() const;
    platform::Listbox *groupsListbox() const;
    QPushButton *PushButton1() const;
    QLineEdit *EditField2() const;
    platform::Listbox *Listbox4() const;
    QLabel *StaticText2() const;
    platform::Canvas *Canvas6() const;
    AutoButton *Canvas10() const;
    QFrame *Separator4() const;
    platform::Listbox *preBox() const;
    QLabel *GroupText() const;
    QToolBar *Toolbar11() const;
    QLineEdit *EditField1() const;
    platform::Timer *Timer1() const;
    AutoButton *Canvas8() const;
    platform::Listbox *alphabox() const;
    QSlider *Slider1() const;
    platform::Listbox *ListboxT() const;
    platform::Listbox *activatedFontList() const;
    platform::Listbox *arraybox() const;
    platform::Listbox *mygroupbox() const;
    QTextEdit *styleFld() const;
    platform::Listbox *Listbox5() const;
    QLabel *StaticText1() const;
    platform::Timer *Timer2() const;
    QToolButton *boldBtn() const;
    QToolButton *ItalicBtn() const;
    QLabel *italicLabel() const;
    platform::Listbox *favsBox() const;
    platform::Canvas *Canvas11() const;
    AutoButton *deleteFavBtn() const;
    QFrame *Separator5() const;
    AutoButton *addgroupbutton1() const;
    QFrame *Separator6() const;
    QLabel *StaticText22() const;
    QTextEdit *displayfld() const;
    platform::DisclosureTriangle *DisclosureTriangle1() const;
    QFrame *Separator1() const;

    // --- Group methods this window calls (filled in by the font groups).
    // Fills the group editor panel's pop-up with "Select Group:" and the group names.
    void getGroups();
    // Sets the right-edge anchoring of the panel's and the list area's right-hand controls
    // again, once, after the panel was shown or hidden.
    void Timer2_Action();

    // --- Main list interaction, sample phrase, slideshow step (src/catalogue/ListInteraction*.cpp,
    // SamplePhrase.cpp, Slideshow.cpp).
    void connectInteractionEvents();
    bool MainListbox_CellTextPaint(platform::CellPaint &cell);
    bool MainListbox_CellBackgroundPaint(platform::CellPaint &cell);
    // --- end of interaction

    // --- Toolbar, menu wiring, Edit actions and the search dialog (src/mainwindow/).
    void connectToolbarAndMenus();
    // --- end of toolbar and menus

    // --- Folders of uninstalled fonts, Install, favourite folders, font file operations
    // (src/catalogue/Uninstalled*.cpp, FavoriteFolders.cpp, FontFileOperations.cpp, and
    // src/mainwindow/InstallFonts.cpp).
    void connectFolderEvents();
    // --- end of folders

    // --- Listings of the main list and the handlers of the controls that start them.
    // (Implemented under src/catalogue/.)
    void listFontsFast(const QString &fontSet);
    void preListFonts();
    void listUFonts();
    void listSFonts();
    void listLFonts();
    void searchfonts(const QString &findText);
    platform::PictureRef getIcon(const QString &path);
    bool checkChars(const QString &name);
    static bool isStyleVariant(const QString &name);
    void Listbox4_Open();
    void Listbox4_Change();
    bool Listbox4_CellBackgroundPaint(platform::CellPaint &cell);
    void Slider1_Open();
    void Slider1_ValueChanged();
    void boldBtn_Action();
    void ItalicBtn_Action();
    // Redraws the sample rows after B or I changed, keeping the selection and scroll place.
    void relistForStyle();
    // The installed set the working table holds ("All", "Users", "System", "Library",
    // "Search"; empty before the first listing).
    QString preBoxSet;
    // --- end of listings

protected:
    void Open() override { Event_Open(); }
    void Close() override { Event_Close(); }
    bool eventCancelClose(bool appQuitting) override { return Event_CancelClose(appQuitting); }
    void eventMoved() override { Event_Moved(); }

    // Releases the right-edge anchoring of the controls that Timer2_Action anchors again.
    void unlockRight();
    // Member-list row kept while the panel's member list is filled again.
    qint32 groupListIndex1 = 0;

private:
    // The controls in creation order, each with its events bound to the window's handlers.
    void CreateControls();
    void connectControlEvents();
    // The controls' own Open events, in creation order, before the window's Open.
    void openControls();
};

// The main window's layout table.
const platform::LayoutTable &fontViewerWindowLayout();
