#include "groups/GroupsWatcher.h"

#include "groups/GroupFiles.h"
#include "groups/GroupMembership.h"
#include "groups/GroupStore.h"
#include "platform/Desktop.h"
#include "platform/FileNames.h"
#include "platform/ProgramEnd.h"
#include "platform/SharedFile.h"
#include "platform/Walk.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace {

// A file written this shortly before a look may be written again within the same tick of the
// file system's clock, leaving its size and time as they were: its bytes tell the change.
constexpr qint64 kRecentNs = 100'000'000;

qint64 nowNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The time by the clock the kernel stamps file times with (coarse: a file changed after this
// moment bears this time or a later one).
qint64 fileClockNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

GroupsWatcher &GroupsWatcher::instance()
{
    static QPointer<GroupsWatcher> watcher;
    if (!watcher)
        watcher = new GroupsWatcher(&CatalogueState::instance());
    return *watcher;
}

namespace {

// The path a group file is watched by: its own, or, when its name is not text (Qt's watcher
// cannot name it), a link of a text name that leads to it (the system watches the file a link
// leads to). Empty when there is none.
QString watchPath(const QString &file)
{
    const QByteArray native = platform::encodeFileName(file);
    return platform::isTextPath(native) ? file : platform::reachablePath(native);
}

} // namespace

GroupsWatcher::GroupsWatcher(QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &GroupsWatcher::settled);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &GroupsWatcher::eventSeen);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &GroupsWatcher::fileEvent);
    // The store's own write is looked at at once, so that every view shows it before the next
    // event; while a walk runs, it waits like any other change.
    connect(&CatalogueState::instance(), &CatalogueState::groupsChanged, this, [this] {
        if (platform::busy())
            eventSeen();
        else
            look(Grace::ForGroupsGone);
    });
    connect(&CatalogueState::instance(), &CatalogueState::groupWriteStarting, this, &GroupsWatcher::writeStarting);
    // What the user must know of another program's doing is told in a message, once the look or
    // edit that found it is over.
    connect(&GroupStore::notices(), &GroupStore::Notices::told, this,
            [](const GroupStore::Notice &notice) { platform::detailedMsgBox(notice.text, notice.details); },
            Qt::QueuedConnection);
    // What another program wrote into a group file that an edit's swap took out goes back in.
    connect(&platform::shared::LateWrites::instance(), &platform::shared::LateWrites::written, this,
            [](const QString &path, const QByteArray &held, const QByteArray &now) {
                GroupStore::putBackLateLines(path, held, now);
            });
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &GroupStore::finishAtQuit);
    m_clock.start();
    m_last = look();
}

GroupsWatcher::~GroupsWatcher()
{
    // The read ends by itself (it never waits for a writer).
    for (QThread *reader : m_readers) {
        reader->wait();
        delete reader;
    }
}

void GroupsWatcher::fileEvent(const QString &path)
{
    const QString file = m_watchedFiles.value(path, path);
    if (file.startsWith(m_last.folder + QLatin1Char('/')))
        m_touched.insert(file.mid(m_last.folder.size() + 1));
    if (!m_watcher.files().contains(path))
        m_watchesLost = true;
    eventSeen();
}

void GroupsWatcher::eventSeen()
{
    if (!m_settle.isActive())
        m_firstEvent.start();
    // A burst that goes on is told at the latest kLongestWaitMs after its first event.
    if (!m_settle.isActive() || m_firstEvent.elapsed() < kLongestWaitMs - kSettleMs)
        m_settle.start(kSettleMs);
}

void GroupsWatcher::settled()
{
    // A walk lists from the files as they were when it began; the change is told after it.
    if (platform::busy()) {
        m_settle.start(kSettleMs);
        return;
    }
    look(Grace::ForGroupsGone);
}

namespace {

// Changed files of up to this many bytes in all are read at the look itself, so that every view
// shows a small group's change in the same turn; larger ones are read on a thread of their own.
constexpr qint64 kReadAsideFrom = 256 * 1024;

} // namespace

GroupsWatcher::Reads GroupsWatcher::read(Reads reads)
{
    for (FileRead &file : reads) {
        if (file.forView) {
            file.read = groupfiles::readEntriesNow(file.file, &file.looks);
            // A file gone between the folder's look and its read may be in the middle of a save
            // by a backup (renamed away, made anew): it is looked at again, and the folder's look
            // tells whether it went.
            if (file.read.status == groupfiles::Whole::Failed && file.read.reason.isEmpty())
                file.read.status = groupfiles::Whole::NotYet;
        } else {
            file.read = groupfiles::readEntriesNow(file.file, nullptr);
            if (file.read.status != groupfiles::Whole::Read)
                file.read.entries.reset();
        }
        // The changes of the program's that the whole read contradicts.
        if (file.read.status == groupfiles::Whole::Read && file.read.entries)
            file.contradicted = GroupStore::contradicted(*file.read.entries, file.noted);
    }
    return reads;
}

void GroupsWatcher::lookNow()
{
    look(Grace::None);
}

void GroupsWatcher::look(Grace grace)
{
    GroupChanges changes;
    m_settle.stop();
    Look now = look();
    // A group that went a moment ago without an edit of this program's may be back at once (a
    // save with a backup): until it is, or until its grace has passed, it stands as it was, for
    // the watcher and for every reader of the store (groupfiles::setLastLook).
    if (grace == Grace::ForGroupsGone && waitsForVanished(now)) {
        for (auto gone = m_vanished.cbegin(); gone != m_vanished.cend(); ++gone)
            now.stamps.insert(gone.key(), m_last.stamps.value(gone.key()));
        now.names = groupNamesInOrder(now.stamps.keys(), m_last.names);
    } else {
        m_vanished.clear();
    }
    groupfiles::setLastLook({QSet<QString>(now.names.cbegin(), now.names.cend()),
                             QSet<QString>(m_vanished.keyBegin(), m_vanished.keyEnd()),
                             {now.folderDevice, now.folderInode, now.folderBornNs},
                             now.atNs});
    changes.namesChanged = now.names != m_last.names;
    changes.groups = changedSinceLast(now);
    // A Groups folder made anew holds no group the program added to.
    if (now.folderInode != m_last.folderInode || now.folderDevice != m_last.folderDevice
        || now.folderBornNs != m_last.folderBornNs)
        GroupStore::forgetChanges(now.folderBornNs);
    // Each changed file read once, whole, for every view of it (and the "Groups:" line's index),
    // not once by each; a change of the names has every view list its groups anew, and is told at
    // once. The groups with adds of the program's noted are read too, to tell an add that another
    // program undid.
    Reads reads;
    qint64 bytes = 0;
    const qint64 nowMs = m_clock.elapsed();
    if (!changes.namesChanged) {
        for (const QString &group : std::as_const(changes.groups)) {
            FileRead file;
            file.group = group;
            file.file = GroupStore::file(group);
            file.forView = true;
            file.since = m_unsettled.value(group, nowMs);
            file.looks = m_samples.value(group);
            file.noted = GroupStore::notedChanges(group);
            file.order = ++m_reads;
            bytes += now.stamps.value(group).size;
            reads.push_back(std::move(file));
        }
    } else {
        m_samples.clear();
        m_unsettled.clear();
        // Told without reads: every view reads the groups it shows itself, now.
        m_namesRead = ++m_reads;
        for (const QString &group : std::as_const(now.names)) {
            FileRead file;
            file.group = group;
            file.noted = GroupStore::notedChanges(group);
            if (file.noted.isEmpty())
                continue;
            file.file = GroupStore::file(group);
            bytes += now.stamps.value(group).size;
            reads.push_back(std::move(file));
        }
    }
    keep(std::move(now));
    if (changes.namesChanged) {
        tell(std::move(changes), {});
        changes = GroupChanges();
    }
    if (reads.empty())
        return;
    if (bytes < kReadAsideFrom) {
        tell(std::move(changes), read(std::move(reads)));
        return;
    }
    // Large files are read and compared on a thread of their own, the window turning meanwhile;
    // what the read found is told when it is in (the views show the last whole read until then).
    // A later look's read of the same group, told first, wins.
    auto result = std::make_shared<Reads>();
    QThread *reader = QThread::create([result, reads = std::move(reads)]() mutable {
        const platform::ProgramEnd::Leavable leavable("a read of the groups");
        *result = read(std::move(reads));
    });
    // Owned by the watcher as well, so that one whose deletion is still posted goes with it.
    reader->setParent(this);
    m_readers.push_back(reader);
    connect(reader, &QThread::finished, this, [this, reader, result, changes = std::move(changes)]() mutable {
        m_readers.erase(std::remove(m_readers.begin(), m_readers.end(), reader), m_readers.end());
        reader->deleteLater();
        m_toTell.push_back({std::move(changes), std::move(*result)});
        tellRead();
    });
    reader->start();
}

void GroupsWatcher::tellRead()
{
    // A walk lists from the files as they were when it began; the change is told after it.
    if (m_toTell.empty())
        return;
    if (platform::busy()) {
        QTimer::singleShot(kSettleMs, this, &GroupsWatcher::tellRead);
        return;
    }
    while (!m_toTell.empty()) {
        Told told = std::move(m_toTell.front());
        m_toTell.pop_front();
        tell(std::move(told.changes), std::move(told.reads));
    }
}

void GroupsWatcher::tell(GroupChanges changes, Reads reads)
{
    std::vector<std::pair<FileRead *, QString>> contradicting;
    for (FileRead &file : reads) {
        if (file.forView) {
            const QString key = file.group.toCaseFolded();
            if (file.order <= m_namesRead || m_toldRead.value(key) > file.order) {
                // A later read of the group was told already, or every view read it anew since.
                changes.groups.removeAll(file.group);
                continue;
            }
            m_toldRead.insert(key, file.order);
            // A file that another program is writing is not told yet: it is looked at again shortly.
            // Only the program's own edit that landed since the last whole read told is: what it
            // placed was the whole file then.
            if (file.read.status == groupfiles::Whole::NotYet) {
                m_unsettled.insert(file.group, file.since);
                m_samples.insert(file.group, file.looks);
                const std::optional<QStringList> placed = groupfiles::lastWholeRead(file.file);
                if (placed && m_toldEntries.value(key) != *placed) {
                    m_toldEntries.insert(key, *placed);
                    changes.entries.insert(file.group, *placed);
                } else {
                    changes.groups.removeAll(file.group);
                }
                continue;
            }
            m_unsettled.remove(file.group);
            m_samples.remove(file.group);
            if (file.read.entries) {
                m_toldEntries.insert(key, *file.read.entries);
                changes.entries.insert(file.group, std::move(*file.read.entries));
            }
        }
        if (!file.contradicted.isEmpty())
            contradicting.emplace_back(&file, file.file.absolutePath());
    }
    if (!m_unsettled.isEmpty() && !m_settle.isActive()) {
        // Looked at again soon, and less often the longer a writer takes (one that keeps the file
        // open for minutes is not read every few milliseconds).
        const qint64 waited = m_clock.elapsed() - *std::min_element(m_unsettled.cbegin(), m_unsettled.cend());
        m_settle.start(int(std::clamp<qint64>(waited / 8, kRetryMs, kLongestRetryMs)));
    }
    if (!changes.isEmpty()) {
        ++m_announcements;
        // The "Groups:" line's index first, so that every view that asks it hears the change.
        GroupMembership::instance().follow(changes);
        CatalogueState::instance().announceGroupFiles(changes);
    }
    // The program's changes that another program's save undid, each told once (the message is
    // shown once the look is over, never from within an edit that announced it).
    for (const auto &[file, path] : contradicting)
        GroupStore::tellContradicted(file->group, path, file->contradicted);
    for (const FileRead &file : reads) {
        if (file.read.status == groupfiles::Whole::Read && file.read.entries)
            GroupStore::wholeReadChecked(file.group);
    }
}

bool GroupsWatcher::waitsForVanished(const Look &now)
{
    // A Groups folder made anew brings its groups with it.
    if (now.folderDevice != m_last.folderDevice || now.folderInode != m_last.folderInode
        || now.folderBornNs != m_last.folderBornNs || now.folder != m_last.folder) {
        m_vanished.clear();
        return false;
    }
    const qint64 nowMs = m_clock.elapsed();
    const QSet<QString> present(now.names.cbegin(), now.names.cend());
    // A file renamed to another name counts as gone too: an editor's save renames the old file to
    // a backup and makes a new one of the name.
    QHash<QString, Vanished> vanished;
    for (const QString &name : std::as_const(m_last.names)) {
        if (present.contains(name) || GroupStore::wentHere(name))
            continue;
        const auto seen = m_vanished.constFind(name);
        const Vanished gone = seen != m_vanished.constEnd()
            ? *seen
            : Vanished{nowMs, groupfiles::wentToBackupSince(m_last.folder + QLatin1Char('/') + name, m_last.atNs)
                                  ? kBackupGraceMs
                                  : kGoneGraceMs};
        if (nowMs - gone.sinceMs < gone.graceMs)
            vanished.insert(name, gone);
    }
    m_vanished = vanished;
    if (vanished.isEmpty())
        return false;
    QTimer::singleShot(kGoneGraceMs / 5, this, [this] {
        if (!m_vanished.isEmpty())
            eventSeen();
    });
    return true;
}

QStringList GroupsWatcher::changedSinceLast(const Look &now) const
{
    QStringList groups;
    for (const QString &name : std::as_const(now.names)) {
        if (m_unsettled.contains(name) || changed(name, now.stamps.value(name)))
            groups << name;
    }
    const QSet<QString> present(now.names.cbegin(), now.names.cend());
    for (const QString &name : std::as_const(m_last.names)) {
        if (!present.contains(name))
            groups << name;
    }
    return groups;
}

void GroupsWatcher::keep(Look now)
{
    for (FileStamp &stamp : now.stamps) {
        if (!stamp.recent)
            stamp.hashed = false;
    }
    m_last = std::move(now);
}

void GroupsWatcher::writeStarting()
{
    // Nothing waits, or a walk holds the changes back until its end.
    if (!m_settle.isActive() || platform::busy())
        return;
    const QSet<QString> touched = m_touched;
    Look now = look();
    if (now.names != m_last.names || !changedSinceLast(now).isEmpty()) {
        // Another program's change: told with the write, which is then not the write alone.
        m_touched = touched;
        return;
    }
    m_settle.stop();
    keep(std::move(now));
}

bool GroupsWatcher::changed(const QString &name, const FileStamp &now) const
{
    const auto before = m_last.stamps.constFind(name);
    if (before == m_last.stamps.constEnd())
        return true;
    if (!before->sameFileAs(now))
        return true;
    return before->hashed && now.hashed && before->hash != now.hash;
}

GroupsWatcher::Look GroupsWatcher::look()
{
    Look now;
    now.atNs = fileClockNs();
    const platform::FolderItem groups = GroupStore::folder();
    if (!groups.isValid()) {
        watchOnly({}, {});
        m_touched.clear();
        return now;
    }
    now.folder = groups.absolutePath();
    struct statx folderInfo {};
    if (::statx(AT_FDCWD, platform::encodeFileName(now.folder).constData(), 0, STATX_INO | STATX_BTIME, &folderInfo) == 0) {
        now.folderDevice = (quint64(folderInfo.stx_dev_major) << 32) | folderInfo.stx_dev_minor;
        now.folderInode = quint64(folderInfo.stx_ino);
        if (folderInfo.stx_mask & STATX_BTIME)
            now.folderBornNs = qint64(folderInfo.stx_btime.tv_sec) * 1'000'000'000 + folderInfo.stx_btime.tv_nsec;
    }
    const QStringList folders = watchFolders(groups);
    readFolder(now);
    m_touched.clear();
    // A watch follows the file it was made on: one whose name leads to another file now (another
    // file renamed over it, while something still holds the old one open) is made again.
    QStringList moved;
    for (auto watched = m_watchedFiles.cbegin(); watched != m_watchedFiles.cend(); ++watched) {
        const QString &file = watched.value();
        if (!file.startsWith(now.folder + QLatin1Char('/')))
            continue;
        const auto stamp = now.stamps.constFind(file.mid(now.folder.size() + 1));
        if (stamp != now.stamps.constEnd() && m_watchedInodes.value(watched.key(), stamp->inode) != stamp->inode)
            moved << watched.key();
    }
    if (!moved.isEmpty()) {
        m_watcher.removePaths(moved);
        m_watchesLost = true;
    }
    // The file watches, when a group came or went, a watched file left the watcher or a folder
    // is watched no longer. A file watched from now on is looked at again: a change made
    // before its watch began is in its stamp.
    const QStringList watchedFolders = m_watcher.directories();
    const bool foldersMoved = QSet<QString>(folders.cbegin(), folders.cend())
        != QSet<QString>(watchedFolders.cbegin(), watchedFolders.cend());
    if (now.names != m_last.names || m_watchesLost || foldersMoved || now.folder != m_last.folder) {
        m_watchesLost = false;
        QStringList files;
        for (const QString &name : std::as_const(now.names))
            files << now.folder + QLatin1Char('/') + name;
        for (const QString &path : watchOnly(folders, files)) {
            const QString name = path.mid(now.folder.size() + 1);
            struct stat info {};
            if (now.stamps.contains(name) && ::stat(platform::encodeFileName(path).constData(), &info) == 0)
                stampFile(path, name, info, now.stamps.value(name).entryInode, now);
        }
    }
    return now;
}

QStringList GroupsWatcher::watchFolders(const platform::FolderItem &groups)
{
    // The folder, and the data folder above it (or the folder that is made in when it is
    // missing): where the Groups folder is made, removed or renamed.
    QStringList folders;
    if (groups.isFolder())
        folders << groups.absolutePath();
    const platform::FolderItem data = groups.parent();
    if (data.isFolder())
        folders << data.absolutePath();
    else if (data.parent().isFolder())
        folders << data.parent().absolutePath();
    // Watched before the folder is read: a group made meanwhile is an event.
    QStringList unwatched;
    const QStringList watched = m_watcher.directories();
    for (const QString &folder : std::as_const(folders)) {
        if (!watched.contains(folder))
            unwatched << folder;
    }
    if (!unwatched.isEmpty())
        m_watcher.addPaths(unwatched);
    return folders;
}

void GroupsWatcher::readFolder(Look &now)
{
    // The store's listing rule: every visible regular file (after links) but an editor's backup is
    // a group.
    DIR *dir = ::opendir(platform::encodeFileName(now.folder).constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = platform::decodeFileName(QByteArray(entry->d_name));
        if (groupfiles::isBackupName(name))
            continue;
        // The store's writes put a new file in place (another entry); another program's
        // writes in place are the file's own events. Anything else keeps its stamp.
        const auto before = m_last.stamps.constFind(name);
        if (entry->d_type == DT_REG && before != m_last.stamps.constEnd() && before->entryInode == entry->d_ino
            && !before->recent && !m_touched.contains(name) && now.folder == m_last.folder) {
            now.stamps.insert(name, *before);
            continue;
        }
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
            continue;
        stampFile(now.folder + QLatin1Char('/') + name, name, info, entry->d_ino, now);
    }
    ::closedir(dir);
    now.names = groupNamesInOrder(now.stamps.keys(), m_last.names);
}

QStringList GroupsWatcher::groupNamesInOrder(QStringList names, const QStringList &before)
{
    // The same groups as before stand in the same order.
    if (names.size() == before.size() && QSet<QString>(names.cbegin(), names.cend()) == QSet<QString>(before.cbegin(), before.cend()))
        return before;
    // In the folder's order, as the store lists the groups.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

void GroupsWatcher::stampFile(const QString &path, const QString &name, const struct stat &info, quint64 entryInode,
                              Look &now) const
{
    FileStamp stamp;
    stamp.entryInode = entryInode;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.recent = nowNs() - stamp.modifiedNs < kRecentNs;
    // The bytes of a file written just now, and of one whose bytes were kept at the last look
    // (to compare them with).
    const auto before = m_last.stamps.constFind(name);
    if (stamp.recent || (before != m_last.stamps.constEnd() && before->hashed)) {
        const platform::FileRead read = platform::readWholeFile(path, groupfiles::kMaxGroupFileSize);
        stamp.hashed = true;
        stamp.hash = read.isRead() ? qHash(read.bytes) : 0;
    }
    now.stamps.insert(name, stamp);
}

QStringList GroupsWatcher::watchOnly(const QStringList &folders, const QStringList &files)
{
    // Each file by the path it is watched by.
    QHash<QString, QString> watchedAs;
    QStringList wantedPaths = folders;
    for (const QString &file : files) {
        const QString path = watchPath(file);
        if (path.isEmpty())
            continue;
        watchedAs.insert(path, file);
        wantedPaths << path;
    }
    // A file replaced by a rename, or removed, has left the watcher: it is added again.
    const QStringList watchedFolders = m_watcher.directories();
    const QStringList watchedFiles = m_watcher.files();
    const QSet<QString> wanted(wantedPaths.cbegin(), wantedPaths.cend());
    QStringList gone;
    for (const QString &path : watchedFolders + watchedFiles) {
        if (!wanted.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    m_watchedFiles = watchedAs;
    QStringList added;
    const QSet<QString> watched = QSet<QString>(watchedFolders.cbegin(), watchedFolders.cend())
        + QSet<QString>(watchedFiles.cbegin(), watchedFiles.cend());
    for (const QString &path : std::as_const(wantedPaths)) {
        if (!watched.contains(path))
            added << path;
    }
    // A path that cannot be watched (the system's limit of watches reached) is left out: the
    // folder's own events still tell a group made, removed or replaced.
    if (!added.isEmpty())
        m_watcher.addPaths(added);
    for (const QString &path : std::as_const(added)) {
        struct stat info {};
        if (::stat(platform::encodeFileName(path).constData(), &info) == 0)
            m_watchedInodes.insert(path, quint64(info.st_ino));
    }
    for (const QString &path : std::as_const(gone))
        m_watchedInodes.remove(path);
    QStringList addedFiles;
    for (const QString &path : std::as_const(added))
        addedFiles << watchedAs.value(path, path);
    return addedFiles;
}
