// The group editor panel at the main window's right edge: the pop-up that chooses a group, its
// members drawn in their own faces, and the buttons that create, rename and delete groups and
// remove members. Every change is written to the group's file at once and read back.

#include "groups/GroupEditorPanel.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/ListColors.h"
#include "catalogue/ListPainting.h"
#include "fonts/FontKit.h"
#include "fonts/NameText.h"
#include "groups/DeleteWarning.h"
#include "groups/GroupLists.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/Walk.h"
#include "platform/Window.h"
#include "platform/Text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <utility>

namespace text = platform::text;

namespace {

// The panel is writing a group and lists its groups again right after: the announcement of
// the write is not followed meanwhile.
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

// A member row: its name line, then its sample.
constexpr int kMemberNameHeight = 16;
constexpr int kMemberSampleHeight = 28;
constexpr int kMemberSampleSize = 18;
constexpr int kMemberMargin = 3;

// The families of the member rows (column 1).
QStringList familiesOf(const platform::Listbox *members, const QList<int> &rows)
{
    QStringList families;
    for (int row : rows)
        families << members->cell(row, 1);
    return families;
}

} // namespace

GroupEditorPanel::GroupEditorPanel(platform::Window *window)
    : QObject(window)
    , m_window(window)
    , m_popup(window->control<QComboBox>(QStringLiteral("PopupMenu1")))
    , m_members(window->control<platform::Listbox>(QStringLiteral("editgroupslistbox")))
    , m_count(window->control<QLabel>(QStringLiteral("StaticText21")))
    , m_memberName(window->control<QLabel>(QStringLiteral("StaticText11")))
    , m_rename(window->control<QPushButton>(QStringLiteral("editnameBtn")))
    , m_deleteGroup(window->control<QPushButton>(QStringLiteral("deletegroupbutton")))
    , m_addGroup(window->control<QPushButton>(QStringLiteral("addgroupbutton")))
    , m_removeMember(window->control<QPushButton>(QStringLiteral("deleteFont")))
{
    connect(m_popup, &QComboBox::currentIndexChanged, this, &GroupEditorPanel::PopupMenu1_Change);
    connect(m_addGroup, &QPushButton::clicked, this, &GroupEditorPanel::addgroupbutton_Action);
    connect(m_rename, &QPushButton::clicked, this, &GroupEditorPanel::editnameBtn_Action);
    connect(m_deleteGroup, &QPushButton::clicked, this, &GroupEditorPanel::deletegroupbutton_Action);
    connect(m_removeMember, &QPushButton::clicked, this, &GroupEditorPanel::deleteFont_Action);
    // A group the user chooses that cannot be read says why its list stays empty.
    connect(m_popup, &QComboBox::activated, this, [this](int row) {
        if (row > 0 && !text::equals(m_listedGroup, m_popup->itemText(row)))
            grouplists::tellUnreadable(m_popup->itemText(row), m_window);
    });

    platform::Listbox *members = m_members;
    connect(members, &platform::Listbox::change, this, &GroupEditorPanel::editgroupslistbox_Change);
    connect(members, &platform::Listbox::doubleClick, this, &GroupEditorPanel::editgroupslistbox_DoubleClick);
    connect(members, &platform::Listbox::dropObject, this,
            [this](const QString &text, int) { editgroupslistbox_DropObject(text); });
    connect(members, &platform::Listbox::rowsReordered, this,
            [this](int row) { editgroupslistbox_DragReorderRows(row); });
    members->setDelegate(new platform::OwnerPaintedCells<GroupEditorPanel>(
        members, this, &GroupEditorPanel::editgroupslistbox_CellBackgroundPaint,
        &GroupEditorPanel::editgroupslistbox_CellTextPaint));
    // Each row holds a member's name line and its sample under it.
    members->setDefaultRowHeight(kMemberNameHeight + kMemberSampleHeight);

    // The panel's chosen group is the program's current group: another window that makes a
    // group current has the panel show it.
    CatalogueState &state = CatalogueState::instance();
    connect(&state, &CatalogueState::currentGroupChanged, this, [this](const QString &group) {
        const bool shown = m_popup->currentIndex() > 0;
        if (group.isEmpty() ? !shown : (shown && text::equals(group, m_popup->currentText())))
            return;
        if (!chooseGroup(group) && !group.isEmpty()) {
            getGroups();
            chooseGroup(group);
        }
    });
    // Groups written elsewhere, in this program or another: the pop-up offers them as they are
    // now and the chosen group is read again.
    GroupsWatcher::instance();
    connect(&state, &CatalogueState::groupFilesChanged, this, &GroupEditorPanel::followGroupChanges);
    // A new sample phrase lists the panel's group again, as the Apply button did.
    connect(&state, &CatalogueState::sampleChanged, this, [this] {
        const QString sample = CatalogueState::instance().sampleText();
        if (sample == listedSampleText)
            return;
        listedSampleText = sample;
        listthegroup(m_popup->currentText());
    });
}

void GroupEditorPanel::followGroupChanges(const GroupChanges &changes)
{
    // A write that lists the groups again right after reads its group back itself; any other
    // write of the panel's is followed as every change is, since the file may hold what another
    // writer wrote while the write waited for its turn.
    if (m_listingAside) {
        // A listing under way follows a change of its own group's file once it has ended: by the
        // members the change read, where it read them (the rows of those that differ from the
        // listing's read), else by listing the group again. Another group's change is not its own.
        if (changes.namesChanged || changes.touches(m_listingGroup)) {
            m_listAgain = true;
            const QStringList *entries = changes.namesChanged ? nullptr : changes.entriesOf(m_listingGroup);
            m_changedMembers = entries ? std::optional<QStringList>(grouplists::membersOf(*entries)) : std::nullopt;
        }
        return;
    }
    if (panelWriting || m_listing)
        return;
    const QString chosen = m_popup->currentIndex() > 0 ? m_popup->currentText() : QString();
    if (changes.namesChanged) {
        if (!grouplists::refillPopupKeeping(m_popup, chosen)) {
            // Gone (deleted, or renamed): no group, quietly.
            PopupMenu1_Change();
            return;
        }
        // The name as its file spells it now.
        m_groupName = m_popup->currentIndex() > 0 ? m_popup->currentText() : QString();
        CatalogueState::instance().setCurrentGroup(m_groupName);
    }
    if (chosen.isEmpty() || !changes.touches(chosen))
        return;
    if (!grouplists::followsInOwnTurn(changes, chosen)) {
        refreshMembers(&changes);
        return;
    }
    // A large group in a turn of its own: the main list and the Group Manager follow the same
    // change in theirs, so no one turn rebuilds every view of it. The list follows the group it
    // shows then.
    grouplists::followInOwnTurn(this, [this, changes] {
        if (panelWriting || m_listing || m_popup->currentIndex() <= 0)
            return;
        if (changes.touches(m_popup->currentText()))
            refreshMembers(&changes);
    });
}

void GroupEditorPanel::refreshMembers(const GroupChanges *changes)
{
    const QString group = m_popup->currentText();
    const QStringList *entries = changes ? changes->entriesOf(group) : nullptr;
    platform::Listbox *members = m_members;
    // What the file holds as the change's look read it, else as it reads now.
    const std::optional<QStringList> read =
        entries ? std::optional<QStringList>(grouplists::membersOf(*entries)) : GroupStore::members(group);
    if (!read) {
        // It cannot be read now: no members, and no edit is written under its name.
        members->deleteAllRows();
        m_listedGroup.clear();
        m_listedMembers.clear();
    } else {
        // Only the rows of the members that changed change (after the panel's own removal, none).
        const bool listed = text::equals(m_listedGroup, group);
        grouplists::showMembers(members, 2, listed ? std::optional<QStringList>(m_listedMembers) : std::nullopt, *read,
                                entries ? changes : nullptr, group);
        m_listedGroup = group;
        m_listedMembers = *read;
    }
    if (members->listIndex() < 0)
        m_memberName->clear();
    m_count->setText(text::str(members->listCount()) + QStringLiteral(" Fonts"));
}

void GroupEditorPanel::getGroups()
{
    grouplists::fillPopup(m_popup);
    // Within a listing under way (a breath of it), that listing goes on being one.
    const bool listing = std::exchange(m_listing, true);
    PopupMenu1_Change();
    m_listing = listing;
}

bool GroupEditorPanel::chooseGroup(const QString &name, bool lastMatch)
{
    QComboBox *popup = m_popup;
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    // Row 0 is "Select Group:", never a group, whatever a group is called.
    const int row = name.isEmpty() ? -1 : grouplists::indexOfName(rows, name, 1, lastMatch);
    grouplists::chooseRow(popup, qMax(0, row), [this] { PopupMenu1_Change(); });
    return row > 0;
}

void GroupEditorPanel::PopupMenu1_Change()
{
    QComboBox *popup = m_popup;
    platform::Listbox *members = m_members;
    const bool groupChosen = popup->currentIndex() > 0;
    // A listing under way gives way to this choice.
    ++m_choice;
    if (groupChosen) {
        m_groupName = popup->currentText();
        if (!m_listing && !listthegroup(m_groupName))
            return;
        // The list holds another group's rows (a listing was under way): it shows nothing
        // rather than write them under this group's name.
        if (!text::equals(m_listedGroup, m_groupName)) {
            members->deleteAllRows();
            m_listedGroup.clear();
        }
        m_rename->setEnabled(true);
        m_deleteGroup->setEnabled(true);
    } else {
        m_groupName.clear();
        members->deleteAllRows();
        m_listedGroup.clear();
        m_rename->setEnabled(false);
        m_deleteGroup->setEnabled(false);
    }
    CatalogueState::instance().setCurrentGroup(m_groupName);

    members->sortByColumn(0);
    if (groupChosen) {
        m_count->setText(text::str(members->listCount()) + QStringLiteral(" Fonts"));
    } else {
        m_count->clear();
        m_memberName->clear();
    }
}

bool GroupEditorPanel::listthegroup(const QString &groupName)
{
    platform::Listbox *members = m_members;
    members->setTextSize(20);
    QComboBox *popup = m_popup;
    if (m_listing) {
        return true;
    }
    m_memberRow = members->listIndex();

    // A group may hold hundreds of thousands of members: its file is read on a thread of its
    // own and its rows are looked up and added a slice at a time, the window breathing between
    // (in the walk in progress, else in one of the listing's own). A group chosen meanwhile is
    // listed instead; a window closed or a quit asked meanwhile ends the listing, and the
    // window is not touched after.
    QString listing = groupName;
    while (popup->currentIndex() > 0 && !listing.isEmpty()) {
        std::optional<platform::Walk> own;
        if (!platform::Walk::current())
            own.emplace(std::initializer_list<platform::Window *>{m_window});
        platform::Walk *walk = platform::Walk::current();
        const QPointer<platform::Window> window = m_window;
        const quint64 choice = m_choice;
        // False once the listing must end: its window or the walk stopped, or another choice.
        const auto goesOn = [&] {
            if (!window || window->isClosed() || (walk && walk->stopped()))
                return false;
            return m_choice == choice;
        };
        const auto breathe = [&](qsizetype done) { return (!walk || walk->breathe(done)) && goesOn(); };

        m_listing = true;
        m_listingAside = true;
        m_listingGroup = listing;
        m_listAgain = false;
        m_changedMembers.reset();
        // Nothing is shown, and no edit written, under the group's name until its rows are in.
        members->deleteAllRows();
        m_memberName->clear();
        m_listedGroup.clear();
        m_listedMembers.clear();

        QStringList read;
        std::optional<QStringList> installed = grouplists::installedSorted(listing, goesOn, breathe, read);
        bool whole = installed.has_value();
        if (whole) {
            // Each slice is one model update.
            members->beginUpdate();
            qsizetype done = 0;
            for (const QString &family : std::as_const(*installed)) {
                members->addRow(family);
                members->setCell(members->lastIndex(), 1, family);
                ++done;
                if (done % platform::Walk::rowsPerBreath() == 0) {
                    members->endUpdate();
                    if (!breathe(done)) {
                        whole = false;
                        break;
                    }
                    members->beginUpdate();
                }
            }
            if (whole)
                members->endUpdate();
        }
        m_listing = false;
        m_listingAside = false;
        if (!window || window->isClosed() || (walk && walk->stopped()))
            return false;
        if (m_choice != choice) {
            // Another group was chosen meanwhile: it is listed instead.
            listing = popup->currentIndex() > 0 ? popup->currentText() : QString();
            members->deleteAllRows();
            continue;
        }
        if (whole) {
            m_listedGroup = listing;
            m_listedMembers = read;
        } else {
            // A group that cannot be read shows no members, and no edit is written under its
            // name until it is listed.
            members->deleteAllRows();
        }
        if (m_listAgain && whole && m_changedMembers) {
            // Its file changed meanwhile, and the change read it: only the rows of the members
            // that differ change (none when the listing read the file as it is now).
            if (*m_changedMembers != m_listedMembers) {
                grouplists::showMembers(members, 2, m_listedMembers, *m_changedMembers);
                m_listedMembers = *m_changedMembers;
            }
            m_changedMembers.reset();
            members->setFocus();
            break;
        }
        if (m_listAgain) {
            // Its file changed meanwhile: the list follows what it holds now.
            const bool stands = grouplists::refillPopupKeeping(popup, listing);
            m_groupName = popup->currentIndex() > 0 ? popup->currentText() : QString();
            if (!stands) {
                members->deleteAllRows();
                m_listedGroup.clear();
                m_listedMembers.clear();
                break;
            }
            listing = m_groupName;
            continue;
        }
        members->setFocus();
        break;
    }

    members->setListIndex(m_memberRow < members->listCount() ? m_memberRow : -1);
    return true;
}

void GroupEditorPanel::writeEdit(const std::function<GroupStore::Result(const QString &)> &edit, bool relist)
{
    // Only the group whose file the list was read from is ever edited.
    if (m_groupName.isEmpty() || !text::equals(m_listedGroup, m_groupName))
        return;
    const QString written = m_groupName;
    GroupStore::Result result;
    {
        // A write listed again below is not followed meanwhile; any other is.
        std::optional<PanelWrite> own;
        if (relist)
            own.emplace();
        result = edit(written);
    }
    const bool done = result == GroupStore::Result::Ok || result == GroupStore::Result::Unchanged;
    if (done && !relist)
        return;
    // The list shows what the file holds, written or not; a write that failed is then told.
    getGroups();
    chooseGroup(written);
    m_listing = false;
    if (!done)
        grouplists::tellRefusal(result, written, QStringLiteral("changed"), m_window);
}

void GroupEditorPanel::deleteFont_Action()
{
    grouplists::NameSet gone;
    for (int row : m_members->selectedRows())
        gone.insert(m_members->cell(row, 1));
    if (gone.empty() || !text::equals(m_listedGroup, m_groupName))
        return;
    // Every line naming a selected family goes from the file, whatever its letter case, and so
    // every row showing it. The list is not read again: the write's announcement brings it to
    // what the file then holds, and when the write fails, it shows the file as it is.
    QStringList kept = m_listedMembers;
    kept.removeIf([&gone](const QString &member) { return gone.count(member) > 0; });
    grouplists::showMembers(m_members, 2, m_listedMembers, kept);
    m_listedMembers = kept;
    m_memberName->clear();
    const QStringList families(gone.begin(), gone.end());
    writeEdit([&families](const QString &group) { return GroupStore::removeMembers(group, families); }, false);
    m_count->setText(text::str(m_members->listCount()) + QStringLiteral(" Fonts"));
}

void GroupEditorPanel::editgroupslistbox_DropObject(const QString &dragText)
{
    if (m_groupName.isEmpty())
        return;
    platform::Listbox *members = m_members;
    if (!dragText.isNull() && text::equals(m_listedGroup, m_groupName)) {
        // The families the list does not show yet, each once, in the order dropped.
        grouplists::NameSet listed;
        listed.reserve(members->listCount());
        for (int row = 0; row < members->listCount(); ++row)
            listed.insert(members->cell(row, 1));
        QStringList dropped;
        for (const QString &family : dragText.split(QLatin1Char('\r'))) {
            if (!family.isEmpty() && listed.insert(family).second)
                dropped << family;
        }
        // Families that are members already change nothing. The others join the file as it
        // is now, which is written sorted, and the list shows it with the last one selected.
        if (!dropped.isEmpty()) {
            writeEdit([&dropped](const QString &group) {
                return GroupStore::addMembers(group, dropped, GroupStore::Placement::Sorted);
            });
            for (int row = 0; row < members->listCount(); ++row) {
                if (text::equals(members->cell(row, 1), dropped.constLast())) {
                    members->setListIndex(row);
                    break;
                }
            }
        }
    } else if (!dragText.isNull()) {
        // The group could not be read: nothing is added, and the user is told why.
        grouplists::tellUnreadable(m_groupName, m_window);
    }
    if (ungroupedShown() && !platform::busy())
        emit ungroupedChanged();
    if (m_popup->currentIndex() > 0)
        m_count->setText(text::str(members->listCount()) + QStringLiteral(" Fonts"));
}

bool GroupEditorPanel::editgroupslistbox_DragReorderRows(int row)
{
    // The list reports the reorder once the rows stand in their new places, still selected.
    // In the file they move to just before the member that now follows them in the list (just
    // after the one before them when none follows); the members the list does not show, and
    // every other line, stay where they are.
    const QList<int> moved = m_members->selectedRows();
    const int first = moved.isEmpty() ? row : moved.constFirst();
    const int last = moved.isEmpty() ? row : moved.constLast();
    const QString before = last + 1 < m_members->listCount() ? m_members->cell(last + 1, 1) : QString();
    const QString after = first > 0 ? m_members->cell(first - 1, 1) : QString();
    const QStringList families = familiesOf(m_members, moved);
    writeEdit([&](const QString &group) {
        return families.isEmpty() ? GroupStore::Result::Unchanged
                                  : GroupStore::moveMembers(group, families, before, after);
    });
    return false;
}

void GroupEditorPanel::editgroupslistbox_DoubleClick()
{
    platform::Listbox *members = m_members;
    const int row = members->listIndex();
    if (row >= 0)
        CatalogueState::instance().requestDisplay(members->cell(row, 1));
}

void GroupEditorPanel::editgroupslistbox_Change()
{
    platform::Listbox *members = m_members;
    const int row = members->listIndex();
    if (row < 0) {
        m_removeMember->setEnabled(false);
        return;
    }
    const QString family = members->cell(row, 1);
    // An open display window shows the member; it is not brought forward, so the keys stay
    // with the member list.
    CatalogueState::instance().requestPreview(family);
    m_memberName->setText(family);
    m_removeMember->setEnabled(true);
}

void GroupEditorPanel::editgroupslistbox_Open()
{
    m_members->setAcceptTextDrop(true);
    m_members->setHeading(0, QStringLiteral(" "));
}

bool GroupEditorPanel::editgroupslistbox_CellBackgroundPaint(platform::CellPaint &cell)
{
    cell.ground = listcolors::sideRow(cell.palette);
    cell.g->fillRect(cell.rect, cell.ground);
    cell.color = listcolors::sideText(cell.palette);
    return false;
}

bool GroupEditorPanel::editgroupslistbox_CellTextPaint(platform::CellPaint &cell)
{
    // Each member readably, as the main list shows a family: its name in the interface font
    // (what that lacks falls back through the short list), and under it a sample in its own
    // face alone (the name where the face has its letters, else what the face has, marked).
    const QString family = m_members->cell(cell.row, 1);
    const QRect nameLine(cell.rect.left() + kMemberMargin, cell.rect.top(), cell.rect.width() - 2 * kMemberMargin,
                         kMemberNameHeight);
    cell.g->setFont(listpainting::nameRowFont());
    cell.g->setPen(cell.selected ? cell.color : listcolors::memberNameText(cell.palette));
    fonts::NameText::draw(cell.g, nameLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          m_members->cell(cell.row, 0));
    listpainting::Sample sample;
    sample.family = family;
    sample.text = family;
    sample.size = kMemberSampleSize;
    sample.selected = cell.selected;
    sample.color = cell.color;
    sample.background = listcolors::sideRow(cell.palette);
    sample.markColor = listcolors::markText(cell.palette, sample.background);
    listpainting::drawSample(cell.g, QRect(cell.rect.left(), cell.rect.top() + kMemberNameHeight, cell.rect.width(),
                                           cell.rect.height() - kMemberNameHeight),
                             sample);
    return true;
}

void GroupEditorPanel::deletegroupbutton_Action()
{
    QComboBox *popup = m_popup;
    if (popup->currentIndex() <= 0)
        return;
    const QString group = popup->currentText();
    connect(deleteWarning::confirmDeletion(group), &deleteWarning::finished, this, [this, group](bool deleting) {
        if (!deleting)
            return;
        GroupStore::Result removed;
        {
            PanelWrite own;
            removed = GroupStore::remove(group);
        }
        if (removed != GroupStore::Result::Ok) {
            grouplists::tellRefusal(removed, group, QStringLiteral("deleted"), m_window);
            return;
        }
        getGroups();
        emit groupDeleted();
    });
}

void GroupEditorPanel::addgroupbutton_Action()
{
    if (DictGlobals::uninstalledListed) {
        platform::msgBox(QStringLiteral("Uninstalled fonts cannot be added to groups."), m_window);
        return;
    }
    newGroupWindow *dialog = newGroupWindow::instance(m_window);
    connect(dialog, &newGroupWindow::created, this, &GroupEditorPanel::showCreatedGroup, Qt::UniqueConnection);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void GroupEditorPanel::editnameBtn_Action()
{
    renameGroupWindow *dialog = renameGroupWindow::instance(m_window);
    connect(dialog, &renameGroupWindow::renamed, this, &GroupEditorPanel::showRenamedGroup, Qt::UniqueConnection);
    // The dialog renames the group chosen now, whatever the pop-up shows when OK is pressed.
    dialog->groupName = m_popup->currentText();
    QLineEdit *field = dialog->EditField1();
    field->setText(dialog->groupName);
    field->setSelection(0, int(dialog->groupName.size()));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void GroupEditorPanel::showCreatedGroup(const QString &name)
{
    m_popup->setCurrentIndex(0);
    getGroups();
    emit groupNamesChanged();
    // Where several rows match, the last one is chosen.
    chooseGroup(name, true);
}

void GroupEditorPanel::showRenamedGroup(const QString &name)
{
    getGroups();
    chooseGroup(name);
    emit groupNamesChanged();
}

void GroupEditorPanel::addtogroup(const QString &groupName, const QString &family)
{
    // The group must exist (nothing is created here), and a family it holds already, in any
    // letter case, leaves its file as it was. Every member stays, installed or not; the file
    // is written sorted, whatever form it had.
    const GroupStore::Result added = GroupStore::addMembers(groupName, {family}, GroupStore::Placement::Sorted);
    if (added == GroupStore::Result::Missing || added == GroupStore::Result::Failed
        || added == GroupStore::Result::TooLarge) {
        // Nothing was added: the group is gone, cannot be read, would grow past its limit, or its
        // file could not be written. The message names the family, the group, its file and why.
        const QString why = GroupStore::lastFailure();
        platform::msgBox(QStringLiteral("'") + family + QStringLiteral("' could not be added to the group '") + groupName
                             + QLatin1Char('\'') + (why.isEmpty() ? QString() : QStringLiteral(": ") + why)
                             + QLatin1Char('.'),
                         m_window);
        return;
    }
    if (added != GroupStore::Result::Ok)
        return;
    if (!m_shown)
        return;
    // The panel goes to the group; when it shows it already, it follows the change of the
    // group's file (followGroupChanges).
    if (text::equals(m_popup->currentText(), groupName))
        return;
    for (int i = 0; i < m_popup->count(); ++i) {
        if (text::equals(m_popup->itemText(i), groupName))
            m_popup->setCurrentIndex(i);
    }
}
