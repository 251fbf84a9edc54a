#pragma once

#include "platform/FolderItem.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reading the group files: one file per group in the Groups folder of the data folder, named
// as the group, one family per line. Files of the earlier product (Mac type "typr") hold
// Pascal strings instead of lines.
namespace groupfiles {

// The Groups folder, ~/.local/share/Quillory/Groups (it may not exist; not valid when the
// data folder cannot be named).
platform::FolderItem groupsFolder();

// The group files of the Groups folder in the folder's order: visible files only (hidden
// files and sidecars, and sub-folders, are no groups). Empty when the folder is missing.
QList<platform::FolderItem> groupFiles();

// The group file of that name; not valid when the name is not one name inside the Groups
// folder ("../x", "a/b", ".", "..", empty) or no data folder can be named.
platform::FolderItem groupFile(const QString &groupName);

// A group file of the earlier product: Pascal strings.
bool isEarlierForm(const platform::FolderItem &file);

enum class Read { ToEnd, UpToFirstEmpty };

// The members of a group file as written (not trimmed), empty entries included: every
// Pascal string of the earlier form, else every line (an empty file reads one empty line).
// `UpToFirstEmpty` stops before the first empty entry. `opened` says whether the file could
// be read; one that cannot gives no members.
QStringList readMembers(const platform::FolderItem &file, Read how = Read::ToEnd, bool *opened = nullptr);

// The members of every group file, in folder order, empty entries left out.
QStringList allMembers();

} // namespace groupfiles
