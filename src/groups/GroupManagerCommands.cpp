// The Group Manager's buttons: copy members across, remove members, choose a side, duplicate
// and delete a group, close. Every change is written to the group's file at once.

#include "groups/GroupManager.h"

#include "groups/DeleteWarning.h"
#include "groups/GroupLists.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "platform/Listbox.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

void groupManager::rightbtn_Action() { copyInto(Right); }
void groupManager::leftbtn_Action() { copyInto(Left); }
void groupManager::del1_Action() { removeSelected(Left); }
void groupManager::del2_Action() { removeSelected(Right); }
void groupManager::RadioButton1_Action() { sideChoice(Left); }
void groupManager::RadioButton2_Action() { sideChoice(Right); }

void groupManager::copyInto(Side to)
{
    const SideControls target = side(to);
    // Only the group a list was read from is edited; a group that could not be read says why
    // nothing is added.
    if (!holdsItsGroup(to)) {
        if (showsGroup(to))
            grouplists::tellUnreadable(target.popup->currentText(), this);
        return;
    }
    platform::Listbox *from = side(other(to)).list;
    QStringList chosen;
    for (int row : from->selectedRows())
        chosen << from->cell(row, 0);
    // The list shows at once the families the group does not hold yet (one look-up each), as
    // the file gets them, sorted: they are installed, shown on the other side.
    QStringList &members = m_listedMembers[to];
    QStringList added;
    if (chosen.size() <= 8) {
        // A few are looked for in the members as they are, not through a set of them all.
        for (const QString &family : std::as_const(chosen)) {
            const auto same = [&family](const QString &other) { return GroupStore::SameName{}(family, other); };
            if (!family.isEmpty() && std::none_of(members.cbegin(), members.cend(), same)
                && std::none_of(added.cbegin(), added.cend(), same))
                added << family;
        }
    } else {
        grouplists::NameSet held(members.cbegin(), members.cend());
        for (const QString &family : std::as_const(chosen)) {
            if (!family.isEmpty() && held.insert(family).second)
                added << family;
        }
    }
    members << added;
    platform::Listbox *list = target.list;
    if (!added.isEmpty() && added.size() <= 8) {
        // Each new row after its equals, where the sort of the whole list would put it: the list
        // is kept sorted, and a few rows are placed by a binary search of its cells, not by a copy
        // of them all.
        for (const QString &family : std::as_const(added))
            list->insertRow(grouplists::sortedPlace(list, family), family);
    } else {
        list->addRows(added);
        list->sortByColumn(0);
    }
    if (!chosen.isEmpty())
        writeEdit(to, [&chosen](const QString &group) { return GroupStore::addMembers(group, chosen); });
}

void groupManager::removeSelected(Side which)
{
    const SideControls here = side(which);
    if (!holdsItsGroup(which))
        return;
    grouplists::NameSet gone;
    for (int row : here.list->selectedRows())
        gone.insert(here.list->cell(row, 0));
    if (gone.empty())
        return;
    // Every line naming a family goes from the file, whatever its letter case, and so every
    // row showing it; the other rows keep their order.
    QStringList kept = m_listedMembers[which];
    kept.removeIf([&gone](const QString &member) { return gone.count(member) > 0; });
    grouplists::showMembers(here.list, 1, m_listedMembers[which], kept);
    m_listedMembers[which] = kept;
    const QStringList families(gone.begin(), gone.end());
    writeEdit(which, [&families](const QString &group) { return GroupStore::removeMembers(group, families); });
}

void groupManager::sideChoice(Side which)
{
    if (side(which).radio->isChecked()) {
        PushButton1()->setEnabled(true);
        PushButton2()->setEnabled(true);
    } else if (!side(other(which)).radio->isEnabled()) {
        PushButton1()->setEnabled(false);
        PushButton2()->setEnabled(false);
    }
}

void groupManager::PushButton2_Action()
{
    // The side the radio buttons choose is duplicated, as Delete Group deletes it: never the
    // side clicked or changed last. A chosen side always shows a group (its button is disabled
    // otherwise), so the copy is never an empty group made in place of one.
    Side chosen;
    if (RadioButton1()->isEnabled() && RadioButton1()->isChecked())
        chosen = Left;
    else if (RadioButton2()->isEnabled() && RadioButton2()->isChecked())
        chosen = Right;
    else
        return;
    if (!showsGroup(chosen))
        return;
    const QString source = side(chosen).popup->currentText();
    newGroupWindow1 *dialog = newGroupWindow1::instance();
    connect(dialog, &newGroupWindow1::finished, this, [this, source](const QString &name) {
        if (isClosed() || name.isEmpty())
            return;
        // The group named when the button was pressed: if it went meanwhile, the copy fails
        // and says so, naming it.
        const GroupStore::Result result = GroupStore::duplicate(source, name);
        refillKeepingChoice();
        // A name refused is the new one; a copy that failed names the group being duplicated.
        if (result == GroupStore::Result::Failed)
            grouplists::tellRefusal(result, source, QStringLiteral("duplicated as '") + name + QLatin1Char('\''), this);
        else
            grouplists::tellRefusal(result, name, QStringLiteral("duplicated"), this);
    });
    dialog->showModal();
}

void groupManager::PushButton1_Action()
{
    Side chosen;
    if (RadioButton1()->isEnabled() && RadioButton1()->isChecked())
        chosen = Left;
    else if (RadioButton2()->isEnabled() && RadioButton2()->isChecked())
        chosen = Right;
    else
        return;
    const QString group = side(chosen).popup->currentText();
    connect(deleteWarning::confirmDeletion(group), &deleteWarning::finished, this, [this, chosen, group](bool deleting) {
        if (!deleting || isClosed() || !showsGroup(chosen))
            return;
        const GroupStore::Result removed = GroupStore::remove(group);
        if (removed != GroupStore::Result::Ok) {
            // The group stays: both sides show the groups and their files as they are.
            refillKeepingChoice();
            grouplists::tellRefusal(removed, group, QStringLiteral("deleted"), this);
            return;
        }
        side(chosen).list->deleteAllRows();
        m_listed[chosen].clear();
        getgroups(PopupMenu1());
        getgroups(PopupMenu2());
    });
}

void groupManager::PushButton3_Action()
{
    close();
}
