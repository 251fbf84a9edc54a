#pragma once

#include "platform/FolderItem.h"
#include "platform/SharedFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>


// The group files as they lie in the Groups folder: one file per group, named as the group,
// one family per line. Files of the earlier product (Mac type "typr") hold Pascal strings
// instead of lines. Only the group store uses this.
namespace groupfiles {

// A group file larger than this is listed as a group but not read.
constexpr qint64 kMaxGroupFileSize = 4 * 1024 * 1024;

// The Groups folder, ~/.local/share/Quillory/Groups (it may not exist; not valid when the
// data folder cannot be named).
platform::FolderItem groupsFolder();

// Whether a name is an editor's backup ("Logos~"): a file the desktop's file managers hide, as
// they hide dot files. A backup is no group: never listed, read, written, renamed or deleted.
bool isBackupName(const QString &name);

// Whether a folder item is a group: a visible regular file (no dot file, so no AppleDouble
// sidecar; no folder, pipe, device or link to one) that is no editor's backup.
bool isGroupFile(const platform::FolderItem &item);

// The group files of the Groups folder in the folder's order: every visible regular file but
// backups, whatever its name ("Logos.2024v2" beside "Logos" is a group). Empty when the folder is
// missing. Names keep their bytes, UTF-8 or not.
QList<platform::FolderItem> groupFiles();

// Which Groups folder it is: a folder removed and made anew is another one, though the system
// may give it the same number (its time of birth differs).
struct FolderIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bornNs = 0;
    bool operator==(const FolderIdentity &) const = default;
};
FolderIdentity groupsFolderIdentity();

// What the watcher's last look found in the Groups folder: the groups it lists (those it waits
// for among them), those it waits for (gone without an edit of the program's, maybe for a moment:
// see GroupsWatcher), the folder, and when the look began, by the clock of the file times (ns
// since the epoch). A group it lists whose name is empty now is gone for a moment when the
// watcher waits for it, or when its file went to its backup since the look (an editor's save
// renames it to "Logos~", then makes it anew; the watcher has not looked since): it is listed
// still, and read as it was last read whole, as long as the Groups folder is that one. So a list
// made in the instant of such a save (the "Add to group:" menu, a pop-up) holds the group.
struct LastLook {
    QSet<QString> names;
    QSet<QString> waitedFor;
    FolderIdentity folder;
    qint64 atNs = 0;
};
void setLastLook(LastLook look);
// The program deleted the group or renamed it away: it is not listed in its absence.
void forgetLooked(const QString &groupName);
// Whether the file at `path` went to its backup (`path` and "~") at `sinceNs` or later: a regular
// file of the backup's name renamed (or written) since, by the clock of the file times.
bool wentToBackupSince(const QString &path, qint64 sinceNs);

// Removes what cut-short saves left in the Groups folder: regular files named exactly as the
// whole-file writer names its temporary files (hidden, so never listed as groups) that no running
// save holds locked, and nothing else: no link, folder or other hidden file, whatever its name
// begins with.
void removeLeftovers();

// The file in the Groups folder that the program's processes take turns on before they change
// a group. Hidden, and a name no group can have, so it is never listed as a group; it is made
// once and never removed (a process waiting for it would then wait on a file that is gone).
inline constexpr char kTurnFileName[] = ".quillory-lock";
// How long a process waits for its turn. A process that holds it longer is stopped or hung: the
// edit then goes on without it, still applied to what the file holds when it is written.
inline constexpr int kTurnWaitMs = 5000;
// Waits for this process's turn to change groups (an exclusive lock on the turn file) and
// answers the lock's descriptor; -1 when there is no Groups folder, the turn file cannot be
// opened or made (a read-only folder), or the wait was too long.
int takeTurn();
// Ends the turn the descriptor holds (-1: nothing to end).
void endTurn(int turn);

// The file of that name in the Groups folder; not valid when the name is not one name inside
// it or no data folder can be named.
platform::FolderItem groupFile(const QString &groupName);

// A group file of the earlier product: Pascal strings.
bool isEarlierForm(const platform::FolderItem &file);

// Another program may rewrite a group's file at any moment, and the file is then empty or half
// written for a while: a read of it is taken only when it is known to be whole (see
// platform/SharedFile.h: under a read lease, or once it stood still).
enum class Whole {
    Read,
    // A program is writing the file, or it has not stood still long enough: not read yet.
    NotYet,
    // It cannot be read, or holds more than kMaxGroupFileSize bytes.
    Failed,
};

// Whether a group file's bytes end where a writer that was not cut short ends them: a line end,
// or the end of the earlier form's last string.
bool endsWhole(const QByteArray &bytes, bool earlier);

// The entries of a group file's bytes as written (not trimmed), empty ones included: every Pascal
// string of the earlier form (one string is read before the first end test, so an empty file
// gives one empty entry), else every line, whatever its line end (an empty file gives one empty
// line; a last line without a line end counts). Lines keep the earlier product's rule: UTF-8, or
// Mac Roman when not valid UTF-8.
QStringList entriesOf(const QByteArray &bytes, bool earlier);

// The Pascal strings of an earlier-form file's bytes, as entriesOf() reads them.
QStringList earlierEntries(const QByteArray &bytes);

// A group file's entries (entriesOf) from a read known to be whole. Read through the guarded
// reader: nothing when the file is gone, is no regular file, cannot be read or is larger than
// kMaxGroupFileSize; `reason` then says why ("" for a file that is gone). While another program
// is writing the file, the entries of its last whole read in this process stand for it, and
// `whole` (when given) says false; a file never read whole here is waited for (kViewWaitMs), and
// answers nothing, with the reason, when no whole read comes.
inline constexpr int kViewWaitMs = 200;
std::optional<QStringList> readEntries(const platform::FolderItem &file, QString *reason = nullptr, bool *whole = nullptr);

// One look at a group file without waiting, for a view that can look again later (`looks` keeps
// what the next look needs).
struct EntriesNow {
    Whole status = Whole::Failed;
    // Read: the file's entries. Failed: nothing (gone: an empty reason).
    std::optional<QStringList> entries;
    QString reason;
};
EntriesNow readEntriesNow(const platform::FolderItem &file, platform::shared::Looks *looks);
// What the program's own edit placed in the group's file counts as its last whole read: while
// another program holds the file open for writing (no read of it is whole), the views show that.
void noteWholeRead(const platform::FolderItem &file, const QStringList &entries);
// The group's last whole read (nullopt when none is known).
std::optional<QStringList> lastWholeRead(const platform::FolderItem &file);

} // namespace groupfiles
