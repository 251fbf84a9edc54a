#pragma once

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "groups/GroupStore.h"
#include "platform/FolderItem.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <vector>

class QThread;

struct stat;

// Watches the Groups folder and its group files and tells every change of a group, this
// program's own and another program's, through the catalogue state's groupFilesChanged: which
// groups' files changed, and whether the group names did. A burst of file events (a save that
// renames its temporary file over a group is several) is told once, when it has settled; the
// store's own write is told at once, when the store announces it, and its file events then
// find nothing new, so it is told only once. A change of group files that leaves the names as
// they were carries what each changed file holds, read once at the look. The folder is watched
// from the moment it is made; a group file replaced by a rename is watched again under its name.
//
// A change is told only from a read of the file known to be whole (platform/SharedFile.h): while
// another program is rewriting a group in place, its change waits, and the file is looked at again
// every kRetryMs without waiting, so that no view shows a group empty or cut short meanwhile.
// Changed files of megabytes are read on a thread of their own, and their change told when the
// read is in (after a walk under way), the views showing the last whole read until then.
// After the program's own edit, a change that undoes it (a family added gone again, a family
// removed back) is told to the user once, naming the family, the group and its file, through
// GroupStore::notices() (GroupStore::contradicted, checked with the read); nothing is changed
// back. A group file that goes without an edit of the program's stands as it was for
// kGoneGraceMs (kBackupGraceMs when it went to its backup, as an editor saves) and is told gone
// only if it does not come back meanwhile. Editors' backups ("Logos~") are no groups.
class GroupsWatcher : public QObject
{
    Q_OBJECT
public:
    // The one watcher, owned by the catalogue state; created on first use, it watches from then
    // on. The program makes it at start; every view of a group makes sure it runs.
    static GroupsWatcher &instance();

    // Looks at the Groups folder now and tells what changed since the last look (nothing when
    // nothing did). A change is told as the groups whose files changed, never as whose write
    // it was: a write of the store's may have taken in another writer's change (it waited for
    // its turn, or met lines appended meanwhile), so every view shows what the file holds (as
    // this look read it, where it did).
    // (Every group that went is told gone at once.)
    void lookNow();
    // File events were seen and are not told yet.
    bool isPending() const { return m_settle.isActive() || !m_readers.empty() || !m_toTell.empty(); }
    // How many times changes were told (for tests and the bench).
    int announcementCount() const { return m_announcements; }
    // A large changed file is being read on a thread of its own (for tests).
    bool isReading() const { return !m_readers.empty(); }

    // A burst is told this long after its last event, and at the latest this long after its
    // first one; while a walk runs it waits for the walk's end.
    static constexpr int kSettleMs = 100;
    static constexpr int kLongestWaitMs = 500;
    // A group whose file could not be read whole yet is looked at again this soon.
    static constexpr int kRetryMs = 4;
    // ... and at most this long after, however long the writer takes.
    static constexpr int kLongestRetryMs = 250;
    // A group whose file went stands as it was this long, and is told gone only if it is not back.
    static constexpr int kGoneGraceMs = 500;
    // The same for a group whose file went to its backup since the last look ("Logos" renamed to
    // "Logos~"): an editor that saves so may take seconds before the new file is there, and the
    // group stands meanwhile as it was, for every view, when the new file comes within 5 s.
    static constexpr int kBackupGraceMs = 6000;

private:
    explicit GroupsWatcher(QObject *parent);
    ~GroupsWatcher() override;

    // What a group file was at a look: its folder entry, which file it is, its size and its
    // time. A file whose time is too recent to tell a later change in the same clock tick also
    // keeps a hash of its bytes.
    struct FileStamp {
        quint64 entryInode = 0;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool recent = false;
        bool hashed = false;
        size_t hash = 0;
        bool sameFileAs(const FileStamp &other) const
        {
            return device == other.device && inode == other.inode && size == other.size
                && modifiedNs == other.modifiedNs;
        }
    };
    // The Groups folder at a look: the group names in the folder's order and each one's file.
    struct Look {
        // When it began, by the clock of the file times (ns since the epoch).
        qint64 atNs = 0;
        QString folder;
        // Which folder it is (0: none): a number may be given again to a folder made anew, its
        // time of birth not.
        quint64 folderDevice = 0;
        quint64 folderInode = 0;
        qint64 folderBornNs = 0;
        QStringList names;
        QHash<QString, FileStamp> stamps;
    };

    Look look();
    // Looks, and tells what changed; with ForGroupsGone, a group that went without an edit of this
    // program's is waited for a while first.
    enum class Grace { None, ForGroupsGone };
    void look(Grace grace);
    // The folders whose events tell a group made, removed or renamed, watched from now on.
    QStringList watchFolders(const platform::FolderItem &groups);
    // The group files in the folder, each with its stamp: a file looked at before is asked
    // after again only when its folder entry or its own events say it may have changed.
    void readFolder(Look &now);
    void stampFile(const QString &path, const QString &name, const struct stat &info, quint64 entryInode, Look &now) const;
    bool changed(const QString &name, const FileStamp &now) const;
    // The groups whose files changed since the last look, those gone included.
    QStringList changedSinceLast(const Look &now) const;
    // The look becomes the last one; bytes are kept only while a file's time cannot tell a change.
    void keep(Look now);
    // Before the store's write: events seen since the last look that find the folder as it was
    // then are the echo of this program's own last write, and are told no more.
    void writeStarting();
    // Watches exactly these folders and files; answers the paths watched from now on.
    QStringList watchOnly(const QStringList &folders, const QStringList &files);
    void fileEvent(const QString &path);
    // A group file to read at a look: for the views (a changed group), or only to tell an add of
    // the program's undone (`noted`: its families); and what the read found.
    struct FileRead {
        QString group;
        platform::FolderItem file;
        bool forView = false;
        qint64 since = 0;
        platform::shared::Looks looks;
        QList<GroupStore::Noted> noted;
        groupfiles::EntriesNow read;
        QList<GroupStore::Noted> contradicted;
        quint64 order = 0;
    };
    using Reads = std::vector<FileRead>;
    // Reads the files and finds the noted families each lacks; touches nothing of the watcher,
    // so that it can run on a thread of its own.
    static Reads read(Reads reads);
    // Tells the change from the reads: the groups read whole to every view, and to the user the
    // families the program added that another program's change took out. A group that another
    // program is writing is looked at again shortly.
    void tell(GroupChanges changes, Reads reads);
    // Tells what the thread read once no walk runs.
    void tellRead();
    // Whether a group file went from the folder without an edit of this program's less than
    // kGoneGraceMs ago, or kBackupGraceMs when it went to its backup (those are m_vanished): it
    // then stands as it was until it is back, or until that has passed.
    bool waitsForVanished(const Look &now);
    // The names in the folder's order; the order before when they are the same names.
    static QStringList groupNamesInOrder(QStringList names, const QStringList &before);
    void eventSeen();
    void settled();

    QFileSystemWatcher m_watcher;
    // The group files watched by another path (a name that is not text): that path -> the file.
    QHash<QString, QString> m_watchedFiles;
    // The file each watched path led to when its watch was made.
    QHash<QString, quint64> m_watchedInodes;
    QTimer m_settle;
    QElapsedTimer m_firstEvent;
    Look m_last;
    // Group files whose own events came since the last look.
    QSet<QString> m_touched;
    // A watched file left the watcher (replaced by a rename, removed): the watches are made
    // again at the next look.
    bool m_watchesLost = false;
    int m_announcements = 0;
    // Groups whose change was seen but whose files have not been read whole since, each with when
    // it was first tried (ms of m_clock), and the file as each last try read it.
    // What was last told of each group (by its case-folded name).
    QHash<QString, QStringList> m_toldEntries;
    QHash<QString, qint64> m_unsettled;
    QHash<QString, platform::shared::Looks> m_samples;
    // Groups whose files went from the folder without an edit of this program's, each with when
    // that was first seen (ms of m_clock) and how long it stands: while that has not passed they
    // stand as they were (a program that saves by renaming the old file to a backup first, or a
    // file system that hides a replaced file under another name first, leaves the name empty for
    // an instant, or a few seconds).
    struct Vanished {
        qint64 sinceMs = 0;
        int graceMs = kGoneGraceMs;
    };
    QHash<QString, Vanished> m_vanished;
    QElapsedTimer m_clock;
    // The threads reading large changed files, while they run, and what they read, until told.
    std::vector<QThread *> m_readers;
    struct Told {
        GroupChanges changes;
        Reads reads;
    };
    std::deque<Told> m_toTell;
    // Each group's reads for the views are numbered in the order the looks asked them; a read
    // older than the last one told of its group (by its name case-folded) is not told, nor one
    // asked before the last change of the names (every view read every group anew then, so it
    // would put back what a file held before, maybe a file deleted since).
    quint64 m_reads = 0;
    QHash<QString, quint64> m_toldRead;
    quint64 m_namesRead = 0;
};
