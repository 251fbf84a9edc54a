#include "groups/GroupsWatcher.h"

#include "groups/GroupFiles.h"
#include "groups/GroupMembership.h"
#include "groups/GroupStore.h"
#include "platform/Walk.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QPointer>
#include <QSet>

#include <sys/stat.h>
#include <time.h>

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

} // namespace

GroupsWatcher &GroupsWatcher::instance()
{
    static QPointer<GroupsWatcher> watcher;
    if (!watcher)
        watcher = new GroupsWatcher(&CatalogueState::instance());
    return *watcher;
}

GroupsWatcher::GroupsWatcher(QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &GroupsWatcher::settled);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &GroupsWatcher::eventSeen);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &GroupsWatcher::eventSeen);
    // The store's own write is looked at at once, so that every view shows it before the next
    // event; while a walk runs, it waits like any other change.
    connect(&CatalogueState::instance(), &CatalogueState::groupsChanged, this, [this] {
        if (platform::busy())
            eventSeen();
        else
            lookNow();
    });
    m_last = look();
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
    lookNow();
}

void GroupsWatcher::lookNow()
{
    m_settle.stop();
    const Look now = look();
    GroupChanges changes;
    changes.namesChanged = now.names != m_last.names;
    for (const QString &name : now.names) {
        if (changed(name, now.stamps.value(name)))
            changes.groups << name;
    }
    const QSet<QString> present(now.names.cbegin(), now.names.cend());
    for (const QString &name : std::as_const(m_last.names)) {
        if (!present.contains(name))
            changes.groups << name;
    }
    m_last = now;
    if (changes.isEmpty())
        return;
    ++m_announcements;
    // The "Groups:" line's index first, so that every view that asks it hears the change.
    GroupMembership::instance().follow(changes);
    CatalogueState::instance().announceGroupFiles(changes);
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
    const platform::FolderItem groups = GroupStore::folder();
    if (!groups.isValid()) {
        watchOnly({}, {});
        return now;
    }
    QStringList folders;
    QStringList files;
    const bool present = groups.isFolder();
    if (present) {
        folders << groups.absolutePath();
        now.names = GroupStore::names();
        for (const QString &name : std::as_const(now.names))
            files << GroupStore::file(name).absolutePath();
    }
    // The data folder, or the folder it is made in when it is missing: where the Groups folder
    // (or the data folder) is made, removed or renamed.
    const platform::FolderItem data = groups.parent();
    if (data.isFolder())
        folders << data.absolutePath();
    else if (data.parent().isFolder())
        folders << data.parent().absolutePath();
    // Watched before the files are looked at: a change after the look is an event.
    watchOnly(folders, files);
    for (int i = 0; i < now.names.size(); ++i)
        now.stamps.insert(now.names.at(i), stampOf(now.names.at(i), files.at(i)));
    return now;
}

GroupsWatcher::FileStamp GroupsWatcher::stampOf(const QString &name, const QString &path) const
{
    FileStamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.present = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    // The bytes of a file written just now, and of one whose bytes were kept at the last look
    // (to compare them with).
    const auto before = m_last.stamps.constFind(name);
    if (nowNs() - stamp.modifiedNs < kRecentNs || (before != m_last.stamps.constEnd() && before->hashed)) {
        const platform::FileRead read = platform::readWholeFile(path, groupfiles::kMaxGroupFileSize);
        stamp.hashed = true;
        stamp.hash = read.isRead() ? qHash(read.bytes) : 0;
    }
    return stamp;
}

void GroupsWatcher::watchOnly(const QStringList &folders, const QStringList &files)
{
    // A file replaced by a rename, or removed, has left the watcher: it is added again.
    const QStringList watchedFolders = m_watcher.directories();
    const QStringList watchedFiles = m_watcher.files();
    const QSet<QString> wanted = QSet<QString>(folders.cbegin(), folders.cend()) + QSet<QString>(files.cbegin(), files.cend());
    QStringList gone;
    for (const QString &path : watchedFolders + watchedFiles) {
        if (!wanted.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    const QSet<QString> watched = QSet<QString>(watchedFolders.cbegin(), watchedFolders.cend())
        + QSet<QString>(watchedFiles.cbegin(), watchedFiles.cend());
    for (const QString &path : folders + files) {
        if (!watched.contains(path))
            added << path;
    }
    // A path that cannot be watched (the system's limit of watches reached) is left out: the
    // folder's own events still tell a group made, removed or replaced.
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}
