#pragma once

#include "platform/FolderItem.h"

#include <QString>
#include <QStringList>
#include <optional>

// The only code that touches the Groups folder: one file per group, named as the group, one
// family per line (files of the earlier product hold Pascal strings). Group names are compared
// ignoring letter case; a name must stay one name inside the Groups folder. Every write goes
// to a temporary file renamed over the group's file, and announces the change through the
// catalogue state's groupsChanged signal.
namespace GroupStore {

enum class Result {
    Ok,
    // Nothing needed writing (the family was already there).
    Unchanged,
    // The name would leave the Groups folder ("", ".", "..", "/", NUL).
    BadName,
    // Another group has that name (letter case ignored).
    Exists,
    // No group of that name.
    Missing,
    // The file could not be written, renamed or deleted.
    Failed,
};

// The Groups folder (it may not exist; not valid when no data folder can be named).
platform::FolderItem folder();
// Whether the name can name a group file: one name inside the Groups folder.
bool isValidName(const QString &name);

// The group names in the folder's order: visible regular files only.
QStringList names();
// The group's name as its file spells it, for a name equal to it ignoring case ("" when none).
QString existingName(const QString &name);
// The group's file (not valid when the name is unsafe); the file may not exist.
platform::FolderItem file(const QString &name);

// The members of the group as written, empty entries left out; nullopt when the group does
// not exist or its file cannot be read.
std::optional<QStringList> members(const QString &name);
// Every member of every group, in folder order.
QStringList allMembers();
// The groups whose files name the family (letter case ignored), in folder order.
QStringList groupsHolding(const QString &family);

// Adds the family at the end of the group unless it is there already (letter case ignored).
Result append(const QString &name, const QString &family);
// Writes the group's members whole, in the order given.
Result rewrite(const QString &name, const QStringList &members);
// A new empty group.
Result create(const QString &name);
// Gives the group a new name; no other group is ever replaced.
Result rename(const QString &from, const QString &to);
// A new group holding the members of another.
Result duplicate(const QString &from, const QString &to);
// Deletes the group's file.
Result remove(const QString &name);

} // namespace GroupStore
