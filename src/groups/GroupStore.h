#pragma once

#include "platform/FolderItem.h"

#include <QHash>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_set>
#include <vector>

// The only code that touches the Groups folder: one file per group, named as the group, one
// family per line (files of the earlier product hold Pascal strings; they are read, and a
// write turns them into ordinary group files). Only visible regular files are groups, and one
// too large to be a group file is listed but not read.
//
// Group names are compared ignoring letter case: two names that differ only in case are one
// group, and no write ever replaces another group. A name must stay one visible name inside
// the Groups folder.
//
// Another program may change a group's file at any time, so a write is an edit: each says what
// it changes (add these members, remove these, move these there) and is applied to what the
// file holds when it lands, through the one write protocol for shared files (platform/SharedFile.h:
// a whole read, the change applied to it, a swap that lands only over exactly what was read).
// Every line it does not touch stays, with its bytes (a line that is not UTF-8 too) and its
// place; a list as some window shows it is never written back; a file that cannot be read is
// never written over; a result past kMaxGroupFileSize is refused. The change is announced through
// the catalogue state's groupsChanged signal. An edit's reading, waiting and writing are done on
// a thread of their own; one that takes longer than a moment lets the window breathe as a walk
// does meanwhile (platform::runAside: other walks wait, and a close or quit asked meanwhile comes
// after the edit), so that neither another program's writer nor a group of megabytes holds the
// window. The program's processes take turns on the groups (a lock on a hidden file in the
// Groups folder, held for each edit), so that their edits seldom send each other round again.
namespace GroupStore {

enum class Result {
    Ok,
    // Nothing needed writing (the edit changes nothing: the families were there already, say).
    Unchanged,
    // The name would leave the Groups folder or hide the group ("", "/", ".", "..", NUL,
    // a leading ".", a trailing "~": an editor's backup, which file managers hide).
    BadName,
    // Another group has that name (letter case ignored).
    Exists,
    // No group of that name.
    Missing,
    // The file could not be read, written, renamed or deleted: lastFailure() says why.
    Failed,
    // The change would take the group's file past kMaxGroupFileSize: nothing was written, and
    // lastFailure() says so.
    TooLarge,
};

// Why the last write that answered Failed failed, or the last read of a group's file that could
// not be done: the file or folder and the system's reason ("the file '/home/me/.local/share/
// Quillory/Groups/Sans' could not be written (Read-only file system)"); every write starts
// by clearing it.
QString lastFailure();

// The Groups folder (it may not exist; not valid when no data folder can be named).
platform::FolderItem folder();
// Whether the name can name a group file: one visible name inside the Groups folder, no
// editor's backup ("Logos~").
bool isValidName(const QString &name);

// The group names in the folder's order.
QStringList names();
// The group's name as its file spells it: the name itself when a group has it exactly, else
// the first group whose name equals it ignoring case ("" when none, or the name is not valid).
QString existingName(const QString &name);
// The group's file (not valid when the name is unsafe); the file may not exist.
platform::FolderItem file(const QString &name);
// Whether the group's file is one of the earlier product's.
bool isEarlierForm(const QString &name);

// Every entry of the group's file as written, empty ones included (an empty file gives one
// empty entry); nullopt when the group does not exist or its file cannot be read.
std::optional<QStringList> entries(const QString &name);
// The members of the group as written, in file order, empty entries left out; nullopt when
// the group does not exist or its file cannot be read.
std::optional<QStringList> members(const QString &name);
// Why the group cannot be listed, as a sentence that names it ("The group 'Sans' could not be
// read: larger than 4 MiB."; "The group 'Sans' no longer exists."); "" when its file
// reads.
QString whyUnreadable(const QString &name);
// Removes what saves cut short left in the Groups folder (done once at start).
void removeLeftovers();

// One group as read: its name and every entry of its file (nullopt when it cannot be read).
struct Group {
    QString name;
    std::optional<QStringList> entries;
};
// Every group, in folder order, each file read once.
QList<Group> allGroups();
// Every member of every group, in folder order.
QStringList allMembers();
// The groups whose files name the family (letter case ignored), in folder order, each once.
QStringList groupsHolding(const QString &family);
// Whether the list holds the family, letter case ignored.
bool holds(const QStringList &members, const QString &family);

// Names compared ignoring letter case, as holds() compares them, in a hash set: whether it
// holds a name is one look-up, whatever its size.
struct NameHash {
    // The hash of the name with every character's case folded (no folded copy is made).
    size_t operator()(const QString &name) const noexcept;
};
struct SameName {
    bool operator()(const QString &a, const QString &b) const noexcept
    {
        return QString::compare(a, b, Qt::CaseInsensitive) == 0;
    }
};
using NameSet = std::unordered_set<QString, NameHash, SameName>;

// What differs between two readings of a group's entries: the entries `from` holds more often
// (each with how many more times; 0 for one that stands in both) and those `to` holds more
// often, in its order. The entries both readings begin and end with alike are passed over
// first, then the others are paired, each with an equal one: one entry removed from a large
// group, or moved in it, is found without a look-up for each.
struct EntryChanges {
    QHash<QString, int> gone;
    QStringList added;
};
EntryChanges entryChanges(const QStringList &from, const QStringList &to);

// The program's one ascending order of names (letter case ignored; equal names keep their
// order), the one the lists sort by.
QStringList sortedAscending(QStringList names);
// The order sortedAscending() puts the names in: the index of each name, the first one first.
std::vector<qsizetype> ascendingOrder(const QStringList &names);

// Where added members go.
enum class Placement {
    // Behind the file's own lines, in the order given.
    AtEnd,
    // Among the file's lines, the whole file then sorted ascending (sortedAscending's order):
    // the rule of "Add to group:" and of families dropped on a group.
    Sorted,
};

// Adds the families the group does not hold yet (letter case ignored; one given twice is added
// once); Unchanged when none is new, the file then left byte for byte. `createMissing`: a group
// that does not exist is created with them (and the folders it needs).
Result addMembers(const QString &name, const QStringList &families, Placement placement = Placement::AtEnd,
                  bool createMissing = false);
// Another program that saves the group from what it read before an edit puts it back without
// the edit's change. For kWatchMs after an edit that answered Ok, its change stands noted: the
// families it added (which a later whole read must hold), those it removed (which it must not),
// and lines of other programs that its swap took out of the group for an instant (which it must
// hold: a program that read the group in that instant may save without them). A read that
// contradicts a noted add or removal is told once, through notices(), and the change forgotten;
// nothing is added or removed back. A line of another program that was out of the group for an
// instant and is missing from a later read is put back at the group's end (told when that cannot
// be done). A removal of the program's own, a rename and a deletion of the group forget what they
// concern. A change stands noted past kWatchMs until a whole read of its group made after them
// has been checked (other programs that keep writing the group may allow none for a while), for
// kLongestWatchMs at most.
constexpr int kWatchMs = 5000;
constexpr int kLongestWatchMs = 60000;
struct Noted {
    enum class Kind { Added, Removed, Kept };
    Kind kind = Kind::Added;
    QString group;
    // The family (Added, Removed) or the line (Kept) as text.
    QString name;
    // Kept: the line's bytes.
    QByteArray line;
    qint64 atMs = 0;
    // When, by the wall clock (ns since the epoch).
    qint64 atNs = 0;
    // How long it is watched at least.
    int watchMs = kWatchMs;
};
// How long lines put back (lines another program wrote into a file an edit took out) are watched:
// as long as the protocol waits for a writer that pauses inside a save.
constexpr int kPutBackWatchMs = 15000;
// The group's noted changes (the GUI thread; a read on another thread is then checked with
// contradicted()).
QList<Noted> notedChanges(const QString &group);
// Those of the noted changes that the group's entries (a whole read) contradict (any thread).
QList<Noted> contradicted(const QStringList &entries, const QList<Noted> &noted);
// Tells the contradicted changes that are still noted, once, and forgets them (the GUI thread).
void tellContradicted(const QString &group, const QString &path, const QList<Noted> &contradicted);
// Whether changes of the group are noted still.
bool watchesChanges(const QString &group);
// A whole read of the group was made and checked against its noted changes (the GUI thread).
void wholeReadChecked(const QString &group);
// Forgets the changes noted before a Groups folder made anew was made (the time of its birth, ns
// since the epoch; 0: every change): no group in it is one edited then.
void forgetChanges(qint64 bornNs = 0);

// What the program tells the user of a group besides an edit's own answer.
struct Notice {
    enum class Kind {
        // A change of this program's that another program's save undid: `names` were added and are
        // gone again (`added`), or were removed and are back.
        Undone,
        // Lines of another program that went to a file that is no longer the group (written into
        // the file an edit's swap replaced), or that were out of the group for an instant and are
        // missing from a later save, and that could not be put back: `names`.
        LinesLost,
        // Where the file system cannot exchange two names: another program renamed a file over
        // the group in the instant before an edit's own rename replaced it; what that program
        // saved is not known.
        SaveReplaced,
    };
    Kind kind = Kind::Undone;
    QString group;
    QString path;
    QStringList names;
    bool added = false;
    // The message as the user sees it: how many names, the first few of them.
    QString text;
    // Every name, one a line, shown under the message on the user's asking ("" when the text
    // names them all).
    QString details;
};
class Notices : public QObject
{
    Q_OBJECT
signals:
    void told(const GroupStore::Notice &notice);
};
// The one source of notices; the program shows each as a message.
Notices &notices();

// Lines another program wrote into the file an edit's swap took out (platform::shared::LateWrites):
// those it added that the group lacks are put back at its end, as an edit; told when that cannot
// be done. Called on the GUI thread.
void putBackLateLines(const QString &path, const QByteArray &held, const QByteArray &now);
// At the quit: looks once more at the files edits took out and puts back what was written there
// up to then, waiting for a writer at most kQuitLookMs for the look and kQuitPutBackWaitMs for each
// put-back, and kQuitPutBacksMs for them all, so that the quit ends within its two seconds
// however many groups wait (what a writer writes later is beyond reach).
constexpr int kQuitLookMs = 200;
constexpr int kQuitPutBackWaitMs = 500;
constexpr int kQuitPutBacksMs = 1000;
void finishAtQuit();

// Removes every line naming one of the families (letter case ignored), and no other line;
// Unchanged when no line names one.
Result removeMembers(const QString &name, const QStringList &families);
// Moves every line naming one of the families (letter case ignored; the families' lines in the
// order given, each family's lines in file order) to just before the first other line naming
// `before`; when no other line names it, to just after the last other line naming `after`; when
// neither is found, to the end. Unchanged when no line names one or the lines stand there.
Result moveMembers(const QString &name, const QStringList &families, const QString &before,
                   const QString &after = QString());
// A new empty group.
Result create(const QString &name);
// Gives the group a new name; no other group is ever replaced.
Result rename(const QString &from, const QString &to);
// A new group holding the members of another, each line as its bytes.
Result duplicate(const QString &from, const QString &to);
// Deletes the group's file.
Result remove(const QString &name);
// Whether this process deleted the group, or renamed it away, a moment ago: its file's going is
// no other program's doing.
bool wentHere(const QString &name);

namespace hooks {
// A deliberate fault, which the growth checks must catch: an edit's changes noted one family at a
// time, each with a pass over the group's noted changes (a time that grows with their square).
inline bool faultNoteEachAlone = false;
} // namespace hooks

} // namespace GroupStore
