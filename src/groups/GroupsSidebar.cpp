// The groups sidebar: "UNGROUPED" and the groups, or the collections of the desktop's font
// application; choosing a row lists it in the main list, families dropped on a group row join
// that group, and the button under the sidebar switches between the two.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/GroupListings.h"
#include "groups/GroupStore.h"
#include "mainwindow/AutoButton.h"
#include "platform/Application.h"
#include "shell/Module1.h"
#include "shell/ProjectPictures.h"
#include "shell/ScriptBridges.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Column 0 of every row of a list.
QStringList firstColumn(const platform::Listbox *list)
{
    QStringList cells;
    for (int row = 0; row < list->listCount(); ++row)
        cells << list->cell(row, 0);
    return cells;
}

// The families of the font drag text: one per line, no empty entries.
QStringList draggedFamilies(const QString &dragText)
{
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    QStringList families = dragText.split(lineEnd);
    families.removeAll(QString());
    return families;
}

} // namespace

void FontViewerWindow::connectGroupsSidebar()
{
    platform::Listbox *sidebar = groupsListbox();
    connect(sidebar, &platform::Listbox::change, this, &FontViewerWindow::groupsListbox_Change);
    connect(sidebar, &platform::Listbox::dragOver, this, &FontViewerWindow::groupsListbox_DragOver);
    connect(sidebar, &platform::Listbox::dragExit, this, &FontViewerWindow::groupsListbox_DragExit);
    connect(sidebar, &platform::Listbox::dropObject, this, &FontViewerWindow::groupsListbox_DropObject);
    sidebar->setDelegate(new platform::OwnerPaintedCells<FontViewerWindow>(
        sidebar, this, &FontViewerWindow::groupsListbox_CellBackgroundPaint));
    sidebar->keyDown = [this](const QString &key, Qt::KeyboardModifiers) { return groupsListbox_KeyDown(key); };
    connect(Canvas10(), &AutoButton::action, this, &FontViewerWindow::Canvas10_Action);
    // The main list's "Add to group:" menu asks through the shared state.
    connect(&CatalogueState::instance(), &CatalogueState::addToGroupRequested, this, &FontViewerWindow::addtogroup);
}

void FontViewerWindow::getGroupList()
{
    // While the sidebar shows collections, its rows are collections: a group refill would
    // have a click list another collection.
    if (Module1::fontbooklisted)
        return;
    platform::Listbox *sidebar = groupsListbox();
    const QStringList groups = GroupStore::names();
    fillingGroupsSidebar = true;
    sidebar->deleteAllRows();
    sidebar->addRow(QStringLiteral("UNGROUPED"));
    sidebar->setRowPicture(sidebar->lastIndex(), ProjectPictures::FontDocSm());
    for (const QString &group : groups) {
        sidebar->addRow(group);
        sidebar->setRowPicture(sidebar->lastIndex(), ProjectPictures::BlueFolderSysGroups20());
    }
    fillingGroupsSidebar = false;
}

void FontViewerWindow::loadGroupBox(const QString &groupName)
{
    platform::Listbox *box = mygroupbox();
    box->deleteAllRows();
    // Every member, installed or not: what is written back from this list keeps them all.
    for (const QString &member : GroupStore::members(groupName).value_or(QStringList())) {
        box->addRow(member);
        box->setCell(box->lastIndex(), 1, member);
    }
}

void FontViewerWindow::savetheGroup(const QString &groupName)
{
    GroupStore::rewrite(groupName, firstColumn(mygroupbox()), true);
}

void FontViewerWindow::groupsListbox_Open()
{
    litRow = -1;
    getGroupList();
    groupsListbox()->setAcceptTextDrop(true);
}

void FontViewerWindow::groupsListbox_Change()
{
    if (fillingGroupsSidebar)
        return;
    platform::Listbox *sidebar = groupsListbox();
    const int row = sidebar->listIndex();

    if (Module1::fontbooklisted) {
        int chosen = 0;
        if (row >= 0) {
            // A listing already walking is left to finish; this choice lists nothing.
            if (platform::busy())
                return;
            StaticText5()->setText(QStringLiteral("Font Book Collection"));
            GroupText()->setText(QString());
            chosen = row;
            const QStringList names =
                grouplistings::collectionFontNames(GetCollectionFonts2({QString::number(row)}));
            platform::Listbox *collection = Listbox5();
            collection->deleteAllRows();
            collection->addRows(names);
            deletegroupbutton()->setEnabled(false);
            listFontBookCollectionFonts();
        }
        // The chosen row again; with none chosen, the first collection (which lists it).
        sidebar->setListIndex(chosen);
        sidebar->setFocus();
        CatalogueState::instance().setFontSet(FontSet::FontBookCollections);
        return;
    }

    if (row < 0) {
        // The main list keeps its rows, and so its font set.
        deletegroupbutton()->setEnabled(false);
        return;
    }
    if (platform::busy())
        return;
    deletegroupbutton()->setEnabled(true);
    if (row == 0) {
        DictGlobals::uninstalledListed = false;
        Listbox4()->setListIndex(-1);
        CatalogueState::instance().setFontSet(FontSet::Ungrouped);
        listFontsFast(QStringLiteral("Ungrouped"));
    } else {
        listGroupFonts(sidebar->text());
    }
    if (sidebar->listIndex() >= 0)
        Listbox4()->setListIndex(-1);
    sidebar->setFocus();
}

bool FontViewerWindow::groupsListbox_CellBackgroundPaint(platform::CellPaint &cell)
{
    cell.g->fillRect(cell.rect, QColor(223, 228, 234));
    if (cell.row == litRow) {
        cell.g->fillRect(cell.rect, QColor(98, 159, 214));
        return true;
    }
    return false;
}

bool FontViewerWindow::groupsListbox_DragOver(int, int, int row)
{
    platform::Listbox *sidebar = groupsListbox();
    litRow = row > sidebar->listCount() - 1 ? -1 : row;
    sidebar->viewport()->update();
    return false;
}

void FontViewerWindow::groupsListbox_DragExit()
{
    litRow = -1;
    groupsListbox()->viewport()->update();
}

void FontViewerWindow::groupsListbox_DropObject(const QString &dragText, int row)
{
    // No drag-leave follows a drop: the highlight goes here.
    groupsListbox_DragExit();
    platform::Listbox *sidebar = groupsListbox();
    // Only a group row takes families: not "UNGROUPED", not a collection, not below the rows.
    if (Module1::fontbooklisted || row <= 0 || row >= sidebar->listCount())
        return;
    const QString group = sidebar->cell(row, 0);
    if (!GroupStore::isValidName(group))
        return;
    // A group file that exists but cannot be read is not written over.
    if (!GroupStore::existingName(group).isEmpty() && !GroupStore::members(group))
        return;

    loadGroupBox(group);
    platform::Listbox *box = mygroupbox();
    QStringList held = firstColumn(box);
    bool added = false;
    for (const QString &family : draggedFamilies(dragText)) {
        // A family the group holds already, in any letter case, is not written again.
        if (GroupStore::holds(held, family))
            continue;
        box->addRow(family);
        held << family;
        added = true;
    }
    if (!added)
        return;
    box->sortByColumn(0);
    savetheGroup(group);
}

bool FontViewerWindow::groupsListbox_KeyDown(const QString &key)
{
    platform::Listbox *sidebar = groupsListbox();
    const int selected = sidebar->listIndex();
    if (key == QLatin1String("down")) {
        if (selected + 1 <= sidebar->listCount() - 1)
            sidebar->setListIndex(selected + 1);
    } else if (key == QLatin1String("up")) {
        if (selected - 1 >= 0)
            sidebar->setListIndex(selected - 1);
    } else if (key == QLatin1String("tab") || key == QLatin1String("backtab")) {
        // The keyboard focus still moves on.
        return false;
    }
    return true;
}

void FontViewerWindow::Canvas10_Action()
{
    platform::Listbox *sidebar = groupsListbox();
    AutoButton *toggle = Canvas10();
    if (!Module1::fontbooklisted) {
        const QStringList collections = grouplistings::collectionNames(getFontCollectionNames({}));
        fillingGroupsSidebar = true;
        sidebar->deleteAllRows();
        for (const QString &name : collections) {
            sidebar->addRow(name);
            sidebar->setRowPicture(sidebar->lastIndex(), ProjectPictures::FontBook2_Icon());
        }
        fillingGroupsSidebar = false;
        // The main list keeps what it shows, and its font set with it, until a collection
        // is chosen.
        Toolbar11()->setItemEnabled(toolitems::Install, false);
        Toolbar11()->setItemEnabled(toolitems::GroupEditor, false);
        Module1::fontbooklisted = true;
        StaticText1()->setText(QStringLiteral("Font Book Collections"));
        toggle->setPicture(ProjectPictures::BlueFolderSysGroups20());
        toggle->setToolTip(QStringLiteral("List Quillory Groups"));
        return;
    }

    Module1::fontbooklisted = false;
    getGroupList();
    quitFontBook({});
    Toolbar11()->setItemEnabled(toolitems::GroupEditor, true);
    StaticText1()->setText(QStringLiteral("Groups"));
    toggle->setPicture(ProjectPictures::FontBook2_Icon());
    toggle->setToolTip(QStringLiteral("List Font Book Collections"));
}
