#pragma once

#include "groups/GroupStore.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QObject;
class QWidget;
namespace platform {
class Listbox;
}
struct GroupChanges;

// What the group editor panel and the Group Manager share: a group's members as their lists
// show them (installed families only), and the questions and refusals around a group's name.
namespace grouplists {

// Whether a family is installed: the font kit knows it and the file of its plain face exists.
bool isInstalled(const QString &family);

// The members of a group that are installed, as its file spells them, in file order; nullopt
// when the group does not exist or its file cannot be read. `members`, when given, gets every
// member read (the lists' rows are made from them).
std::optional<QStringList> installedMembers(const QString &group, QStringList *members = nullptr);
// The members that are installed, in their order. Each member is tested as isInstalled does;
// where many of the files lie in one folder, that folder is read once instead of asking for
// each file.
QStringList installedOf(const QStringList &members);
// The same, calling `breathe` with the count of members done after each one and giving up
// (nullopt) when it answers false.
std::optional<QStringList> installedOf(const QStringList &members, const std::function<bool(qsizetype)> &breathe);
// A group's installed members sorted as the lists show them, for a list that breathes while it
// lists a large group: the file read and the members sorted on a worker, the look-up between
// breaths (`breathe` as above); nullopt when the group cannot be read, or `goesOn` answers false
// between the steps (the list closed, another group chosen). `members` gets every member read.
std::optional<QStringList> installedSorted(const QString &group, const std::function<bool()> &goesOn,
                                           const std::function<bool(qsizetype)> &breathe, QStringList &members);
// Whether a view follows the change of a group in a turn of its own rather than at once: the
// change read a large group (from kOwnTurnFrom lines), which every view of it lists anew, so
// that no one turn rebuilds them all. A small group's views follow at once.
constexpr qsizetype kOwnTurnFrom = 1000;
bool followsInOwnTurn(const GroupChanges &changes, const QString &group);
// Has a view follow a change in a turn of the event loop of its own: the views asking follow one
// after another, the next only in the turn after the one before ran, so that the events that came
// meanwhile (the user's input, painting) run between them. Nothing runs for a context gone.
void followInOwnTurn(QObject *context, std::function<void()> follow);
// The installed ones of a changed group's members as the change read them (membersOf its
// entries): looked up once for the change and shared by every view that shows the group.
QStringList installedOfChanged(const GroupChanges &changes, const QString &group, const QStringList &members);
// A group file's members: its entries without the empty ones.
QStringList membersOf(const QStringList &entries);

// Whether a name can be given to a new group: one visible name inside the Groups folder, and
// neither a group nor any other file of that name there (letter case ignored for groups).
GroupStore::Result checkNewName(const QString &name);

// The message for a name or write the store refused ("" for Ok and Unchanged). `doing` names
// the attempt: "created", "renamed", "duplicated". A write that failed names the file and the
// system's reason (GroupStore::lastFailure).
QString refusal(GroupStore::Result result, const QString &name, const QString &doing);
// Tells the user in a message why a write of the group was not done (refusal's message);
// nothing for Ok and Unchanged. Answers whether it told.
bool tellRefusal(GroupStore::Result result, const QString &group, const QString &doing, QWidget *parent);

using GroupStore::NameSet;

// Tells the user in a message why a group cannot be listed (gone, or its file cannot be read);
// nothing when it reads. Answers whether it told.
bool tellUnreadable(const QString &group, QWidget *parent);

// The first of the names equal to `name` ignoring letter case (the last with `last`), -1
// when none; `from` is the first index looked at.
int indexOfName(const QStringList &names, const QString &name, int from = 0, bool last = false);

// Fills a group pop-up with "Select Group:" and the group names, "Select Group:" chosen,
// without raising its change handling (the caller runs it once).
void fillPopup(QComboBox *popup);
// Removes the rows from the list in one model update; the other rows keep their order, their
// first `columns` cells and the list's scroll position. Time linear in the list, however many
// rows go (one removal at a time would shift the rest each time; a few rows still go so).
void removeRows(platform::Listbox *list, const QList<int> &rows, int columns);

// Where `family` goes in a list sorted by its first column without regard to case: after its
// equals, found by a binary search of the cells.
int sortedPlace(const platform::Listbox *list, const QString &family);

// Chooses a pop-up row; the change handling runs also when the row was chosen already.
void chooseRow(QComboBox *popup, int row, const std::function<void()> &change);

// --- Following the group files (the Groups folder's watcher tells every change).
// The pop-up row of the group: the name's own spelling first, else its first match ignoring
// letter case; -1 when none (row 0, "Select Group:", is never a group).
int rowOfGroup(const QComboBox *popup, const QString &name);
// Fills a group pop-up again and chooses the group it showed, both without raising its change
// handling; answers false, leaving "Select Group:" chosen, when that group is gone.
bool refillPopupKeeping(QComboBox *popup, const QString &shown);
// The texts of one column of every row.
QStringList columnTexts(const platform::Listbox *list, int column);
// Has the list (its first `columns` cells, sorted ascending) show the installed ones of a
// group's members, where it showed those of `shown` (nullopt: unknown). Only the rows of the
// members that differ change (the other rows keep their order; a new one takes its place in
// the ascending order), unless many are new or `shown` is unknown: the rows are then made anew,
// keeping the selected families and the scroll position, unless they are those already.
// `members` as `changes` read them for `group`, when given: the installed ones come from the
// change's look-up shared with the other views (installedOfChanged).
void showMembers(platform::Listbox *list, int columns, const std::optional<QStringList> &shown,
                 const QStringList &members, const GroupChanges *changes = nullptr, const QString &group = {});
// Puts the families into the list, one per row in each of its first `columns` cells, keeping
// the families that were selected selected and the scroll position.
void replaceRowsKeepingPlace(platform::Listbox *list, const QStringList &families, int columns);

} // namespace grouplists
