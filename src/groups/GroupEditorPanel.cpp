// The group editor panel at the main window's right edge: the pop-up that chooses a group, its
// members drawn in their own faces, and the buttons that create, rename and delete groups and
// remove members. Every change is written to the group's file at once and read back.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "display/DisplayWindow.h"
#include "groups/DeleteWarning.h"
#include "groups/GroupLists.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "platform/Walk.h"
#include "platform/Desktop.h"
#include "platform/FontKit.h"
#include "platform/Text.h"
#include "shell/Module1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace text = platform::text;

namespace {

// The panel is writing a group: the store's announcement of it is the panel's own.
bool panelWriting = false;

struct PanelWrite {
    PanelWrite() { panelWriting = true; }
    ~PanelWrite() { panelWriting = false; }
};

// The sample text the panel last listed its group for.
QString listedSampleText;

// The main list shows the Ungrouped view: told by the font set, not by the status line.
bool ungroupedShown()
{
    return CatalogueState::instance().fontSet() == FontSet::Ungrouped;
}

} // namespace

void FontViewerWindow::connectGroupEditorEvents()
{
    connect(PopupMenu1(), &QComboBox::currentIndexChanged, this, &FontViewerWindow::PopupMenu1_Change);
    connect(addgroupbutton(), &QPushButton::clicked, this, &FontViewerWindow::addgroupbutton_Action);
    connect(editnameBtn(), &QPushButton::clicked, this, &FontViewerWindow::editnameBtn_Action);
    connect(deletegroupbutton(), &QPushButton::clicked, this, &FontViewerWindow::deletegroupbutton_Action);
    connect(deleteFont(), &QPushButton::clicked, this, &FontViewerWindow::deleteFont_Action);

    platform::Listbox *members = editgroupslistbox();
    connect(members, &platform::Listbox::change, this, &FontViewerWindow::editgroupslistbox_Change);
    connect(members, &platform::Listbox::doubleClick, this, &FontViewerWindow::editgroupslistbox_DoubleClick);
    connect(members, &platform::Listbox::dropObject, this,
            [this](const QString &text, int) { editgroupslistbox_DropObject(text); });
    connect(members, &platform::Listbox::rowsReordered, this,
            [this](int row) { editgroupslistbox_DragReorderRows(row); });
    members->setDelegate(new platform::OwnerPaintedCells<FontViewerWindow>(
        members, this, &FontViewerWindow::editgroupslistbox_CellBackgroundPaint,
        &FontViewerWindow::editgroupslistbox_CellTextPaint));

    // The panel's chosen group is the program's current group: another window that makes a
    // group current has the panel show it.
    CatalogueState &state = CatalogueState::instance();
    connect(&state, &CatalogueState::currentGroupChanged, this, [this](const QString &group) {
        const bool shown = PopupMenu1()->currentIndex() > 0;
        if (group.isEmpty() ? !shown : (shown && text::equals(group, PopupMenu1()->currentText())))
            return;
        if (!chooseGroup(group) && !group.isEmpty()) {
            getGroups();
            chooseGroup(group);
        }
    });
    // Groups written elsewhere: the pop-up offers them as they are now and the chosen group
    // is read again.
    connect(&state, &CatalogueState::groupsChanged, this, [this] {
        if (panelWriting)
            return;
        const QString chosen = PopupMenu1()->currentIndex() > 0 ? PopupMenu1()->currentText() : QString();
        getGroups();
        if (!chosen.isEmpty())
            chooseGroup(chosen);
    });
    // A new sample phrase lists the panel's group again, as the Apply button did.
    connect(&state, &CatalogueState::sampleChanged, this, [this] {
        const QString sample = CatalogueState::instance().sampleText();
        if (!Module1::gmUp || sample == listedSampleText)
            return;
        listedSampleText = sample;
        listthegroup(PopupMenu1()->currentText());
    });
}

void FontViewerWindow::getGroups()
{
    grouplists::fillPopup(PopupMenu1());
    listingFonts = true;
    PopupMenu1_Change();
    listingFonts = false;
}

bool FontViewerWindow::chooseGroup(const QString &name, bool lastMatch)
{
    QComboBox *popup = PopupMenu1();
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    // Row 0 is "Select Group:", never a group, whatever a group is called.
    const int row = name.isEmpty() ? -1 : grouplists::indexOfName(rows, name, 1, lastMatch);
    grouplists::chooseRow(popup, qMax(0, row), [this] { PopupMenu1_Change(); });
    return row > 0;
}

void FontViewerWindow::PopupMenu1_Change()
{
    QComboBox *popup = PopupMenu1();
    platform::Listbox *members = editgroupslistbox();
    const bool groupChosen = popup->currentIndex() > 0;
    if (groupChosen) {
        theGroupName = popup->currentText();
        if (!listingFonts)
            listthegroup(theGroupName);
        // The list holds another group's rows (a listing was under way): it shows nothing
        // rather than write them under this group's name.
        if (!text::equals(listedGroup, theGroupName)) {
            members->deleteAllRows();
            listedGroup.clear();
        }
        editnameBtn()->setEnabled(true);
        deletegroupbutton()->setEnabled(true);
    } else {
        theGroupName.clear();
        members->deleteAllRows();
        listedGroup.clear();
        editnameBtn()->setEnabled(false);
        deletegroupbutton()->setEnabled(false);
    }
    CatalogueState::instance().setCurrentGroup(theGroupName);

    members->sortByColumn(0);
    if (groupChosen) {
        StaticText21()->setText(text::str(members->listCount()) + QStringLiteral(" Fonts"));
    } else {
        StaticText21()->clear();
        StaticText11()->clear();
    }
}

void FontViewerWindow::listthegroup(const QString &groupName)
{
    platform::Listbox *members = editgroupslistbox();
    members->setTextSize(20);
    QComboBox *popup = PopupMenu1();
    if (listingFonts) {
        currentGroupIndex = popup->currentIndex();
        return;
    }
    groupListIndex1 = members->listIndex();

    if (popup->currentIndex() > 0 && !groupName.isEmpty()) {
        listingFonts = true;
        const std::optional<QStringList> installed = grouplists::installedMembers(groupName);
        members->deleteAllRows();
        StaticText11()->clear();
        if (installed) {
            for (const QString &family : *installed) {
                members->addRow(family);
                members->setCell(members->lastIndex(), 1, family);
            }
            listedGroup = groupName;
        } else {
            // A group that cannot be read shows no members, and no edit is written under its
            // name until it is listed.
            listedGroup.clear();
        }
        members->setFocus();
        listingFonts = false;
    }

    members->setListIndex(groupListIndex1 < members->listCount() ? groupListIndex1 : -1);
    currentGroupIndex = popup->currentIndex();
}

void FontViewerWindow::saveTheList()
{
    // Only the rows read from the chosen group's own file are ever written under its name.
    if (theGroupName.isEmpty() || !text::equals(listedGroup, theGroupName))
        return;
    const QString written = theGroupName;
    platform::Listbox *members = editgroupslistbox();
    QStringList families;
    for (int row = 0; row < members->listCount(); ++row)
        families << members->cell(row, 1);
    {
        PanelWrite own;
        grouplists::saveShown(written, families);
    }
    getGroups();
    chooseGroup(written);
    listingFonts = false;
}

void FontViewerWindow::deleteFont_Action()
{
    platform::Listbox *members = editgroupslistbox();
    const QList<int> selected = members->selectedRows();
    for (auto row = selected.crbegin(); row != selected.crend(); ++row)
        members->removeRow(*row);
    saveTheList();
}

void FontViewerWindow::editgroupslistbox_DropObject(const QString &dragText)
{
    if (theGroupName.isEmpty())
        return;
    platform::Listbox *members = editgroupslistbox();
    if (!dragText.isNull() && text::equals(listedGroup, theGroupName)) {
        QString addedLast;
        for (const QString &family : dragText.split(QLatin1Char('\r'))) {
            if (family.isEmpty())
                continue;
            bool member = false;
            for (int row = 0; row < members->listCount() && !member; ++row)
                member = text::equals(members->cell(row, 1), family);
            if (member)
                continue;
            members->addRow(family);
            members->setCell(members->lastIndex(), 1, family);
            addedLast = family;
        }
        // Families that are members already change nothing.
        if (!addedLast.isEmpty()) {
            members->sortByColumn(0);
            saveTheList();
            for (int row = 0; row < members->listCount(); ++row) {
                if (text::equals(members->cell(row, 1), addedLast)) {
                    members->setListIndex(row);
                    break;
                }
            }
        }
    }
    if (ungroupedShown() && !platform::busy()) {
        platform::Listbox *list = MainListbox();
        const int scroll = list->scrollPosition();
        listUngroupedFonts();
        list->setScrollPosition(scroll);
    }
    if (PopupMenu1()->currentIndex() > 0)
        StaticText21()->setText(text::str(members->listCount()) + QStringLiteral(" Fonts"));
}

bool FontViewerWindow::editgroupslistbox_DragReorderRows(int)
{
    // The list reports the reorder once the rows stand in their new places.
    saveTheList();
    return false;
}

void FontViewerWindow::editgroupslistbox_DoubleClick()
{
    platform::Listbox *members = editgroupslistbox();
    const int row = members->listIndex();
    if (row >= 0)
        CatalogueState::instance().requestDisplay(members->cell(row, 1));
}

void FontViewerWindow::editgroupslistbox_Change()
{
    platform::Listbox *members = editgroupslistbox();
    const int row = members->listIndex();
    if (row < 0) {
        deleteFont()->setEnabled(false);
        return;
    }
    const QString family = members->cell(row, 1);
    // An open display window shows the member; it is not brought forward, so the keys stay
    // with the member list.
    if (displayWindow *display = displayWindow::existing(); display && Module1::charwindowUp)
        display->showFamily(family);
    StaticText11()->setText(family);
    deleteFont()->setEnabled(true);
}

void FontViewerWindow::editgroupslistbox_Open()
{
    editgroupslistbox()->setAcceptTextDrop(true);
    editgroupslistbox()->setHeading(0, QStringLiteral(" "));
}

bool FontViewerWindow::editgroupslistbox_CellBackgroundPaint(platform::CellPaint &cell)
{
    cell.g->fillRect(cell.rect, QColor(223, 228, 234));
    return false;
}

bool FontViewerWindow::editgroupslistbox_CellTextPaint(platform::CellPaint &cell)
{
    // Each member in its own face.
    cell.font = platform::FontKit::instance().fontFor(editgroupslistbox()->cell(cell.row, 1), 18);
    cell.g->setFont(cell.font);
    return false;
}

void FontViewerWindow::deletegroupbutton_Action()
{
    QComboBox *popup = PopupMenu1();
    if (popup->currentIndex() <= 0)
        return;
    const QString group = popup->currentText();
    if (!deleteWarning::confirmDeletion(group))
        return;
    GroupStore::Result removed;
    {
        PanelWrite own;
        removed = GroupStore::remove(group);
    }
    if (removed != GroupStore::Result::Ok)
        return;
    getGroups();
    getGroupList();
    if (!platform::busy())
        listFontsFast(QStringLiteral("All"));
}

void FontViewerWindow::addgroupbutton_Action()
{
    if (DictGlobals::uninstalledListed) {
        platform::msgBox(QStringLiteral("Uninstalled fonts cannot be added to groups."), this);
        return;
    }
    newGroupWindow *dialog = newGroupWindow::instance();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void FontViewerWindow::editnameBtn_Action()
{
    renameGroupWindow *dialog = renameGroupWindow::instance();
    // The dialog renames the group chosen now, whatever the pop-up shows when OK is pressed.
    dialog->groupName = PopupMenu1()->currentText();
    QLineEdit *field = dialog->EditField1();
    field->setText(dialog->groupName);
    field->setSelection(0, int(dialog->groupName.size()));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
