// The groups sidebar: "UNGROUPED" and the groups, or the collections of the desktop's font
// application; choosing a row lists it in the main list, families dropped on a group row join
// that group, and the button under the sidebar switches between the two.

#include "groups/GroupsSidebar.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/GroupListings.h"
#include "catalogue/ListColors.h"
#include "groups/GroupLists.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/Walk.h"
#include "platform/Window.h"
#include "shell/AutoButton.h"
#include "shell/ProjectPictures.h"
#include "shell/ScriptBridges.h"

#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The families of the font drag text: one per line, no empty entries.
QStringList draggedFamilies(const QString &dragText)
{
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    QStringList families = dragText.split(lineEnd);
    families.removeAll(QString());
    return families;
}

} // namespace

GroupsSidebar::GroupsSidebar(platform::Window *window)
    : QObject(window)
    , m_list(window->control<platform::Listbox>(QStringLiteral("groupsListbox")))
    , m_toggle(window->control<AutoButton>(QStringLiteral("Canvas10")))
    , m_title(window->control<QLabel>(QStringLiteral("StaticText1")))
    , m_collectionNames(window->control<platform::Listbox>(QStringLiteral("Listbox5")))
{
    connect(m_list, &platform::Listbox::change, this, &GroupsSidebar::groupsListbox_Change);
    connect(m_list, &platform::Listbox::dragOver, this, &GroupsSidebar::groupsListbox_DragOver);
    connect(m_list, &platform::Listbox::dragExit, this, &GroupsSidebar::groupsListbox_DragExit);
    connect(m_list, &platform::Listbox::dropObject, this, &GroupsSidebar::groupsListbox_DropObject);
    m_list->setDelegate(new platform::OwnerPaintedCells<GroupsSidebar>(
        m_list, this, &GroupsSidebar::groupsListbox_CellBackgroundPaint));
    m_list->keyDown = [this](const QString &key, Qt::KeyboardModifiers) { return groupsListbox_KeyDown(key); };
    connect(m_toggle, &AutoButton::action, this, &GroupsSidebar::Canvas10_Action);
    // Groups made, removed or renamed, here or by another program, are listed at once.
    GroupsWatcher::instance();
    connect(&CatalogueState::instance(), &CatalogueState::groupFilesChanged, this,
            &GroupsSidebar::followGroupChanges);
    // A sidebar that shows the collections asks their application to quit with the program.
    if (auto *app = platform::Application::instance()) {
        connect(app, &platform::Application::quitRequested, this, [this] {
            if (m_showsCollections)
                quitFontBook({});
        });
    }
}

void GroupsSidebar::getGroupList()
{
    // While the sidebar shows collections, its rows are collections: a group refill would
    // have a click list another collection.
    if (m_showsCollections)
        return;
    platform::Listbox *sidebar = m_list;
    const QStringList groups = GroupStore::names();
    m_filling = true;
    sidebar->deleteAllRows();
    sidebar->addRow(QStringLiteral("UNGROUPED"));
    sidebar->setRowPicture(sidebar->lastIndex(), ProjectPictures::FontDocSm());
    for (const QString &group : groups) {
        sidebar->addRow(group);
        sidebar->setRowPicture(sidebar->lastIndex(), ProjectPictures::BlueFolderSysGroups20());
    }
    m_filling = false;
}

void GroupsSidebar::followGroupChanges(const GroupChanges &changes)
{
    // The collections' rows are no groups: the groups are read when they come back.
    if (!changes.namesChanged || m_showsCollections)
        return;
    platform::Listbox *sidebar = m_list;
    const int selected = sidebar->listIndex();
    const QString chosen = selected > 0 ? sidebar->cell(selected, 0) : QString();
    const int scroll = sidebar->scrollPosition();
    getGroupList();
    int row = selected == 0 ? 0 : -1;
    if (!chosen.isEmpty()) {
        // The group of that name, its own spelling first (row 0 is never a group).
        const QStringList rows = grouplists::columnTexts(sidebar, 0);
        row = int(rows.indexOf(chosen, 1));
        if (row < 0)
            row = grouplists::indexOfName(rows, chosen, 1);
    }
    m_filling = true;
    sidebar->setListIndex(row);
    m_filling = false;
    sidebar->setScrollPosition(scroll);
    emit deletableChanged(row >= 0);
}

void GroupsSidebar::groupsListbox_Open()
{
    m_litRow = -1;
    getGroupList();
    m_list->setAcceptTextDrop(true);
}

void GroupsSidebar::groupsListbox_Change()
{
    if (m_filling)
        return;
    platform::Listbox *sidebar = m_list;
    const int row = sidebar->listIndex();

    if (m_showsCollections) {
        int chosen = 0;
        if (row >= 0) {
            // A listing already walking is left to finish; this choice lists nothing.
            if (platform::busy())
                return;
            chosen = row;
            const QStringList names =
                grouplistings::collectionFontNames(GetCollectionFonts2({QString::number(row)}));
            m_collectionNames->deleteAllRows();
            m_collectionNames->addRows(names);
            emit deletableChanged(false);
            emit collectionChosen();
        }
        // The chosen row again; with none chosen, the first collection (which lists it).
        sidebar->setListIndex(chosen);
        sidebar->setFocus();
        CatalogueState::instance().setFontSet(FontSet::FontBookCollections);
        return;
    }

    if (row < 0) {
        // The main list keeps its rows, and so its font set.
        emit deletableChanged(false);
        return;
    }
    if (platform::busy())
        return;
    emit deletableChanged(true);
    if (row == 0)
        emit ungroupedChosen();
    else
        emit groupChosen(sidebar->text());
    if (sidebar->listIndex() >= 0)
        emit rowKept();
    sidebar->setFocus();
}

bool GroupsSidebar::groupsListbox_CellBackgroundPaint(platform::CellPaint &cell)
{
    if (cell.row == m_litRow) {
        cell.ground = listcolors::dropRow(cell.palette);
        cell.g->fillRect(cell.rect, cell.ground);
        cell.color = listcolors::dropText(cell.palette);
        return true;
    }
    cell.ground = listcolors::sideRow(cell.palette);
    cell.g->fillRect(cell.rect, cell.ground);
    cell.color = listcolors::sideText(cell.palette);
    return false;
}

bool GroupsSidebar::groupsListbox_DragOver(int, int, int row)
{
    platform::Listbox *sidebar = m_list;
    m_litRow = row > sidebar->listCount() - 1 ? -1 : row;
    sidebar->viewport()->update();
    return false;
}

void GroupsSidebar::groupsListbox_DragExit()
{
    m_litRow = -1;
    m_list->viewport()->update();
}

void GroupsSidebar::groupsListbox_DropObject(const QString &dragText, int row)
{
    // No drag-leave follows a drop: the highlight goes here.
    groupsListbox_DragExit();
    platform::Listbox *sidebar = m_list;
    // Only a group row takes families: not "UNGROUPED", not a collection, not below the rows.
    if (m_showsCollections || row <= 0 || row >= sidebar->listCount())
        return;
    const QString group = sidebar->cell(row, 0);
    if (!GroupStore::isValidName(group))
        return;
    // A group file that exists but cannot be read is not written over, and the user is told why.
    if (!GroupStore::existingName(group).isEmpty() && !GroupStore::members(group)) {
        grouplists::tellUnreadable(group, qobject_cast<QWidget *>(parent()));
        return;
    }

    const QStringList dropped = draggedFamilies(dragText);
    if (dropped.isEmpty())
        return;
    const GroupStore::Result saved = GroupStore::addMembers(group, dropped, GroupStore::Placement::Sorted, true);
    grouplists::tellRefusal(saved, group, QStringLiteral("changed"), qobject_cast<QWidget *>(parent()));
}

bool GroupsSidebar::groupsListbox_KeyDown(const QString &key)
{
    platform::Listbox *sidebar = m_list;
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

void GroupsSidebar::Canvas10_Action()
{
    platform::Listbox *sidebar = m_list;
    AutoButton *toggle = m_toggle;
    if (!m_showsCollections) {
        QString refusal;
        const QStringList collections = grouplistings::collectionNames(getFontCollectionNames({}, &refusal));
        m_filling = true;
        sidebar->deleteAllRows();
        for (const QString &name : collections) {
            sidebar->addRow(name);
            sidebar->setRowPicture(sidebar->lastIndex(), ProjectPictures::FontBook2_Icon());
        }
        m_filling = false;
        // The main list keeps what it shows, and its font set with it, until a collection
        // is chosen.
        m_showsCollections = true;
        emit collectionsShown(true);
        m_title->setText(QStringLiteral("Font Manager Collections"));
        toggle->setPicture(ProjectPictures::BlueFolderSysGroups20());
        toggle->setToolTip(QStringLiteral("List Quillory Groups"));
        // A collections file that cannot be read lists none, and the user is told why.
        if (!refusal.isEmpty())
            platform::msgBox(refusal, qobject_cast<QWidget *>(parent()));
        return;
    }

    m_showsCollections = false;
    getGroupList();
    quitFontBook({});
    emit collectionsShown(false);
    m_title->setText(QStringLiteral("Groups"));
    toggle->setPicture(ProjectPictures::FontBook2_Icon());
    toggle->setToolTip(QStringLiteral("List Font Manager Collections"));
}
