#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"
#include "mainwindow/CharacterDisplayGlyphs.h"
#include "catalogue/DictGlobals.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupsSidebar.h"
#include "groups/GroupsWatcher.h"
#include "mainwindow/FavoriteFolders.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/HiddenControlsFocus.h"
#include "mainwindow/MainList.h"
#include "mainwindow/SampleBar.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/DisclosureTriangle.h"
#include "platform/Text.h"
#include "settings/Preferences.h"
#include "shell/AutoButton.h"
#include "shell/Menus.h"
#include "shell/Module1.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// The controls whose right-edge anchoring is released while the window's width changes for
// the group editor panel, and set again afterwards, in this order.
const char *const kRightLocked[] = {
    "groupEditorLabel", "PopupMenu1", "editgroupslistbox", "StaticText21", "StaticText11", "editnameBtn",
    "deleteFont",       "EditField3", "Slider1",           "ItalicBtn",    "boldBtn",      "Canvas8",
    "MainListbox",      "GroupText",  "Rectangle2",        "displayfld",
};

} // namespace

FontViewerWindow::FontViewerWindow()
    : smartWindow(QStringLiteral("FontViewerWindow"))
{
    AutoButton::registerControlClass();
    // Layout: the menu bar, then the window's own values.
    setMenuBarModel(MainMenu::instance());
    setWindowTitle(QStringLiteral("Quillory"));
    setFrame(Document);
    // The layout's rectangles belong to the window at this size.
    setContentSize(kDesignWidth, kDesignHeight);
    CreateControls();
    setMinimumContentSize(792, 477);
    // Centred on the main screen until a remembered place says otherwise.
    centreOnMainScreen();
    connectControlEvents();
    openControls();
}

void FontViewerWindow::fitCharacterDisplay()
{
    QTextEdit *display = displayfld();
    const int size = display->font().pixelSize() > 0 ? display->font().pixelSize() : 20;
    QTextCursor all(display->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(qRound(size * 1.25), QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(lines);
}

FontViewerWindow *FontViewerWindow::instance()
{
    return platform::SharedInstance<FontViewerWindow>::get();
}

FontViewerWindow *FontViewerWindow::existing()
{
    return platform::SharedInstance<FontViewerWindow>::existing();
}

void FontViewerWindow::CreateControls()
{
    // The toolbar is the window's own, across its top; every other control lies in the content
    // area.
    applyLayoutWithToolbars(fontViewerWindowLayout(), "EditorBtn",
                            [this](const platform::ControlSpec &) { return new EditorBtn(this); });

    // The main list's initial row: two spaces (replaced by the first listing).
    MainListbox()->addRow(QStringLiteral("  "));

    // The character display: read-only, centred, the text as the table gives it.
    QTextEdit *display = displayfld();
    display->setPlainText(QString::fromUtf8(kCharacterText));
    QTextCursor all(display->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    // A field, not a document: no scroll bars.
    display->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    display->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitCharacterDisplay();
    // Its characters are drawn in the selected family's own glyphs only.
    CharacterDisplayGlyphs::install(display);

    // Keyboard focus order.
    const char *const order[] = {
        "MainListbox",       "EditField3", "groupsListbox",     "Slider1",        "PushButton1",
        "EditField2",        "Listbox4",   "deleteFont",        "editnameBtn",    "deletegroupbutton",
        "addgroupbutton",    "PopupMenu1", "editgroupslistbox", "favsBox",        "displayfld",
    };
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget *before = control<QWidget>(QString::fromLatin1(order[i - 1]));
        QWidget *after = control<QWidget>(QString::fromLatin1(order[i]));
        if (before && after)
            setTabOrder(before, after);
    }
}

void FontViewerWindow::connectInteractionEvents()
{
    new HiddenControlsFocus(this, content());
    updateFocusOfHiddenControls();
    m_mainList = new MainList(this);
    m_sampleBar = new SampleBar(this, m_mainList);
    connect(m_sampleBar, &SampleBar::styleChanged, this, &FontViewerWindow::relistForStyle);
    connect(Timer1(), &platform::Timer::action, this, &FontViewerWindow::Timer1_Action);
    m_sampleBar->EditField3_Open();
}

void FontViewerWindow::updateFocusOfHiddenControls()
{
    HiddenControlsFocus::apply(content());
}

void FontViewerWindow::connectControlEvents()
{
    connect(Timer2(), &platform::Timer::action, this, &FontViewerWindow::Timer2_Action);
    connectInteractionEvents();
    connectToolbarAndMenus();
    connectLocationsAndFavourites();
    connectGroupsSidebar();
    connectGroupEditorPanel();
}

void FontViewerWindow::connectLocationsAndFavourites()
{
    m_locations = new FontLocations(this);
    connect(m_locations, &FontLocations::locationChosen, this, [this](FontSet set) {
        if (set != FontSet::None) {
            groupsListbox()->setListIndex(-1);
            listFontsFast(fontsets::name(set));
        }
        Toolbar11()->setItemPushed(toolitems::Installed, false);
        Toolbar11()->setItemPushed(toolitems::Folder, false);
    });

    m_favourites = new FavoriteFolders(this);
    connect(m_favourites, &FavoriteFolders::folderChosen, this, &FontViewerWindow::listFolder);
    // The main list is emptied only when it shows the folder that left the favourites.
    connect(m_favourites, &FavoriteFolders::favouriteRemoved, this, [this](const platform::FolderItem &removed) {
        const bool showsIt = DictGlobals::uninstalledListed
            && CatalogueState::instance().fontSet() == FontSet::Uninstalled && removed.isValid()
            && !m_uninstalledFolderShown.isEmpty() && folderKey(removed) == m_uninstalledFolderShown;
        if (!showsIt)
            return;
        MainListbox()->deleteAllRows();
        // Nothing is listed any more: the status line names no folder, and the listing is empty.
        StaticText5()->clear();
        CatalogueState::instance().setListing(FontSet::Uninstalled, {});
        // The list no longer shows that folder: a later re-list must not bring it back.
        m_uninstalledFolderShown.clear();
    });
}

void FontViewerWindow::connectGroupsSidebar()
{
    m_groupsSidebar = new GroupsSidebar(this);
    GroupsSidebar *sidebar = m_groupsSidebar;
    connect(sidebar, &GroupsSidebar::ungroupedChosen, this, [this] {
        DictGlobals::uninstalledListed = false;
        m_locations->clearChoice();
        CatalogueState::instance().setFontSet(FontSet::Ungrouped);
        listFontsFast(QStringLiteral("Ungrouped"));
    });
    connect(sidebar, &GroupsSidebar::groupChosen, this, &FontViewerWindow::listGroupFonts);
    connect(sidebar, &GroupsSidebar::collectionChosen, this, [this] {
        StaticText5()->setText(QStringLiteral("Font Manager Collection"));
        GroupText()->setText(QString());
        listFontBookCollectionFonts();
    });
    connect(sidebar, &GroupsSidebar::deletableChanged, deletegroupbutton(), &QPushButton::setEnabled);
    connect(sidebar, &GroupsSidebar::rowKept, m_locations, &FontLocations::clearChoice);
    // While the sidebar shows collections, neither Install nor the group editor applies.
    connect(sidebar, &GroupsSidebar::collectionsShown, this, [this](bool shown) {
        if (shown)
            Toolbar11()->setItemEnabled(toolitems::Install, false);
        Toolbar11()->setItemEnabled(toolitems::GroupEditor, !shown);
    });
    // The main list follows the group files after the sidebar has.
    GroupsWatcher::instance();
    connect(&CatalogueState::instance(), &CatalogueState::groupFilesChanged, this,
            &FontViewerWindow::followGroupChanges);
}

void FontViewerWindow::connectGroupEditorPanel()
{
    m_groupEditor = new GroupEditorPanel(this);
    connect(m_groupEditor, &GroupEditorPanel::groupDeleted, this, [this] {
        m_groupsSidebar->getGroupList();
        if (!platform::busy())
            listFontsFast(QStringLiteral("All"));
    });
    connect(m_groupEditor, &GroupEditorPanel::groupNamesChanged, m_groupsSidebar, &GroupsSidebar::getGroupList);
    // Families dropped on the panel while the Ungrouped view is shown leave it through the
    // group file's change (followGroupChanges), which keeps the list where it stands.
    // The main list's "Add to group:" menu asks through the shared state.
    connect(&CatalogueState::instance(), &CatalogueState::addToGroupRequested, m_groupEditor,
            &GroupEditorPanel::addtogroup);
}

void FontViewerWindow::getGroups()
{
    m_groupEditor->getGroups();
}

bool FontViewerWindow::chooseGroup(const QString &name, bool lastMatch)
{
    return m_groupEditor->chooseGroup(name, lastMatch);
}

void FontViewerWindow::getGroupList()
{
    m_groupsSidebar->getGroupList();
}

void FontViewerWindow::openControls()
{
    m_locations->Listbox4_Open();
    m_groupsSidebar->groupsListbox_Open();
    Canvas10()->Event_Open();
    m_sampleBar->Canvas8()->Event_Open();
    m_sampleBar->Slider1_Open();
    m_favourites->deleteFavBtn()->Event_Open();
    m_favourites->addgroupbutton1()->Event_Open();
    m_groupEditor->editgroupslistbox_Open();
}

void FontViewerWindow::Event_Open()
{
    EditField2()->setText(Preferences::instance().defaultSampleText());
    CatalogueState::instance().setSampleText(EditField2()->text());
    listFontsFast(QStringLiteral("All"));
    CatalogueState::instance().setFontSet(FontSet::All);
    Module1::gDirection = SlideshowDirection::Forward;
    getGroups();
    m_opened = true;
}


bool FontViewerWindow::Event_CancelClose(bool appQuitting)
{
    if (appQuitting) {
        // The geometry is saved without the group editor panel.
        if (m_groupEditor->isShown()) {
            unlockRight();
            // The panel raised the minimum width; the narrower window must be allowed.
            setMinimumContentSize(792, 477);
            setContentWidth(contentWidth() - kGroupPanelWidth);
            Timer2()->setMode(platform::Timer::Single);
        }
        return false;
    }
    // A user's close hides the main window; with no other window of the program on screen the
    // program then quits (the application's last-window rule).
    hide();
    return true;
}

void FontViewerWindow::unlockRight()
{
    for (const char *name : kRightLocked) {
        const QString n = QString::fromUtf8(name);
        setLocks(n, locks(n) & ~platform::LockRight);
    }
}

void FontViewerWindow::Timer2_Action()
{
    // Each control gets back the anchoring its layout gave it: a control anchored on the left
    // only would otherwise stretch with every later change of the window's width.
    for (const char *name : kRightLocked) {
        for (const platform::ControlSpec &decl : fontViewerWindowLayout()) {
            if (qstrcmp(decl.name, name) == 0)
                setLocks(QString::fromUtf8(name), decl.locks);
        }
    }
}

// Control accessors: each control found by its name.
platform::RectangleControl *FontViewerWindow::Rectangle2() const
{
    return control<platform::RectangleControl>(QStringLiteral("Rectangle2"));
}
QLabel *FontViewerWindow::StaticText21() const { return control<QLabel>(QStringLiteral("StaticText21")); }
QLabel *FontViewerWindow::StaticText11() const { return control<QLabel>(QStringLiteral("StaticText11")); }
QLabel *FontViewerWindow::groupEditorLabel() const { return control<QLabel>(QStringLiteral("groupEditorLabel")); }
QPushButton *FontViewerWindow::deleteFont() const { return control<QPushButton>(QStringLiteral("deleteFont")); }
QPushButton *FontViewerWindow::editnameBtn() const { return control<QPushButton>(QStringLiteral("editnameBtn")); }
QPushButton *FontViewerWindow::deletegroupbutton() const
{
    return control<QPushButton>(QStringLiteral("deletegroupbutton"));
}
QPushButton *FontViewerWindow::addgroupbutton() const { return control<QPushButton>(QStringLiteral("addgroupbutton")); }
QComboBox *FontViewerWindow::PopupMenu1() const { return control<QComboBox>(QStringLiteral("PopupMenu1")); }
platform::Listbox *FontViewerWindow::editgroupslistbox() const
{
    return control<platform::Listbox>(QStringLiteral("editgroupslistbox"));
}
QLabel *FontViewerWindow::StaticText5() const { return control<QLabel>(QStringLiteral("StaticText5")); }
platform::Listbox *FontViewerWindow::MainListbox() const { return control<platform::Listbox>(QStringLiteral("MainListbox")); }
platform::Listbox *FontViewerWindow::groupsListbox() const
{
    return control<platform::Listbox>(QStringLiteral("groupsListbox"));
}
QLineEdit *FontViewerWindow::EditField2() const { return control<QLineEdit>(QStringLiteral("EditField2")); }
QLabel *FontViewerWindow::StaticText2() const { return control<QLabel>(QStringLiteral("StaticText2")); }
AutoButton *FontViewerWindow::Canvas10() const { return control<AutoButton>(QStringLiteral("Canvas10")); }
platform::Listbox *FontViewerWindow::preBox() const { return control<platform::Listbox>(QStringLiteral("preBox")); }
QLabel *FontViewerWindow::GroupText() const { return control<QLabel>(QStringLiteral("GroupText")); }
EditorBtn *FontViewerWindow::Toolbar11() const
{
    return findChild<EditorBtn *>(QStringLiteral("Toolbar11"), Qt::FindDirectChildrenOnly);
}
QLineEdit *FontViewerWindow::EditField1() const { return control<QLineEdit>(QStringLiteral("EditField1")); }
platform::Timer *FontViewerWindow::Timer1() const { return control<platform::Timer>(QStringLiteral("Timer1")); }
QSlider *FontViewerWindow::Slider1() const { return control<QSlider>(QStringLiteral("Slider1")); }
platform::Listbox *FontViewerWindow::activatedFontList() const
{
    return control<platform::Listbox>(QStringLiteral("activatedFontList"));
}
platform::Listbox *FontViewerWindow::arraybox() const { return control<platform::Listbox>(QStringLiteral("arraybox")); }
platform::Listbox *FontViewerWindow::mygroupbox() const { return control<platform::Listbox>(QStringLiteral("mygroupbox")); }
QTextEdit *FontViewerWindow::styleFld() const { return control<QTextEdit>(QStringLiteral("styleFld")); }
platform::Listbox *FontViewerWindow::Listbox5() const { return control<platform::Listbox>(QStringLiteral("Listbox5")); }
QLabel *FontViewerWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
platform::Timer *FontViewerWindow::Timer2() const { return control<platform::Timer>(QStringLiteral("Timer2")); }
QLabel *FontViewerWindow::StaticText22() const { return control<QLabel>(QStringLiteral("StaticText22")); }
QTextEdit *FontViewerWindow::displayfld() const { return control<QTextEdit>(QStringLiteral("displayfld")); }
