#include "groups/GroupFiles.h"

#include "platform/BinaryStream.h"
#include "platform/TextStreams.h"
#include "platform/FileNames.h"
#include "platform/WholeFile.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace groupfiles {

platform::FolderItem groupsFolder()
{
    const platform::FolderItem support = platform::applicationSupportFolder();
    if (!support.isValid())
        return {};
    return support.child(QStringLiteral("Quillory")).child(QStringLiteral("Groups"));
}

bool isBackupName(const QString &name)
{
    return name.endsWith(QLatin1Char('~'));
}

bool isGroupFile(const platform::FolderItem &item)
{
    // A link to a regular file is one; a link to a device or a pipe is not.
    return item.isValid() && item.isVisible() && !isBackupName(item.name()) && item.isRegularFile();
}

namespace {

// The watcher's last look (see setLastLook); read on other threads too.
QMutex lookMutex;
LastLook lastLook;

// The last look, when the Groups folder is still the one looked at.
LastLook lookedNow()
{
    LastLook looked;
    {
        const QMutexLocker lock(&lookMutex);
        looked = lastLook;
    }
    if (looked.names.isEmpty() || !(groupsFolderIdentity() == looked.folder))
        return {};
    return looked;
}

// Whether a group of the last look whose file is gone went for a moment: the watcher waits for
// it, or its file went to its backup since that look.
bool goneForAMoment(const LastLook &looked, const QString &name, const platform::FolderItem &file)
{
    return looked.waitedFor.contains(name)
        || (looked.names.contains(name) && wentToBackupSince(file.absolutePath(), looked.atNs));
}

// A file of the Groups folder that is gone, of a group gone for a moment.
bool isGoneForAMoment(const platform::FolderItem &file)
{
    if (file.parent().absolutePath() != groupsFolder().absolutePath())
        return false;
    const LastLook looked = lookedNow();
    return !looked.names.isEmpty() && goneForAMoment(looked, file.name(), file);
}

} // namespace

bool wentToBackupSince(const QString &path, qint64 sinceNs)
{
    struct stat info {};
    const QByteArray backup = platform::encodeFileName(path + QLatin1Char('~'));
    if (::lstat(backup.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // A rename sets the file's change time.
    return qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec >= sinceNs;
}

FolderIdentity groupsFolderIdentity()
{
    FolderIdentity identity;
    const platform::FolderItem groups = groupsFolder();
    struct statx info {};
    if (!groups.isValid()
        || ::statx(AT_FDCWD, platform::encodeFileName(groups.absolutePath()).constData(), 0, STATX_INO | STATX_BTIME, &info) != 0)
        return identity;
    identity.device = (quint64(info.stx_dev_major) << 32) | info.stx_dev_minor;
    identity.inode = quint64(info.stx_ino);
    if (info.stx_mask & STATX_BTIME)
        identity.bornNs = qint64(info.stx_btime.tv_sec) * 1'000'000'000 + info.stx_btime.tv_nsec;
    return identity;
}

void setLastLook(LastLook look)
{
    const QMutexLocker lock(&lookMutex);
    lastLook = std::move(look);
}

void forgetLooked(const QString &groupName)
{
    const QMutexLocker lock(&lookMutex);
    lastLook.names.remove(groupName);
    lastLook.waitedFor.remove(groupName);
}

QList<platform::FolderItem> groupFiles()
{
    QList<platform::FolderItem> files;
    const platform::FolderItem groups = groupsFolder();
    if (!groups.isValid() || !groups.isFolder())
        return files;
    const int count = groups.count();
    for (int i = 1; i <= count; ++i) {
        const platform::FolderItem entry = groups.item(i);
        if (isGroupFile(entry))
            files << entry;
    }
    // The groups of the last look gone for a moment, in their places by name, as the folder
    // lists them.
    const LastLook looked = lookedNow();
    if (looked.names.isEmpty())
        return files;
    QSet<QString> present;
    present.reserve(files.size());
    for (const platform::FolderItem &file : std::as_const(files))
        present.insert(file.name());
    const qsizetype listed = files.size();
    for (const QString &name : looked.names) {
        if (present.contains(name))
            continue;
        const platform::FolderItem file = groups.child(name);
        if (goneForAMoment(looked, name, file))
            files << file;
    }
    if (files.size() > listed) {
        std::stable_sort(files.begin(), files.end(), [](const platform::FolderItem &a, const platform::FolderItem &b) {
            const QString first = a.name();
            const QString second = b.name();
            const int order = QString::compare(first, second, Qt::CaseInsensitive);
            return order != 0 ? order < 0 : first < second;
        });
    }
    return files;
}

void removeLeftovers()
{
    const platform::FolderItem groups = groupsFolder();
    if (!groups.isValid() || !groups.isFolder())
        return;
    // In its turn, so that no edit of another running copy is under way. An edit that has just
    // swapped its new file in keeps the file it replaced under its temporary name, locked, until
    // it has looked at it: a start that did not get its turn leaves that file too, as it leaves
    // every file it cannot lock.
    const int turn = takeTurn();
    platform::removeSaveLeftovers(groups.absolutePath());
    endTurn(turn);
}

int takeTurn()
{
    const platform::FolderItem groups = groupsFolder();
    if (!groups.isValid() || !groups.isFolder())
        return -1;
    const QByteArray path = platform::encodeFileName(groups.absolutePath() + QLatin1Char('/') + QLatin1String(kTurnFileName));
    // Never through a link, and never a pipe or a device in its place.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int fd;
    do
        fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | flags);
    struct stat info;
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        return -1;
    // A turn lasts a few milliseconds: the wait is polled, so that a process that never lets
    // go cannot hold this one for good.
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > kTurnWaitMs) {
            ::close(fd);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return fd;
}

void endTurn(int turn)
{
    if (turn >= 0)
        ::close(turn); // closing the only descriptor ends the lock
}

QStringList earlierEntries(const QByteArray &bytes)
{
    // One string before the first end test: an empty file gives one empty entry.
    QStringList entries;
    qsizetype pos = 0;
    do {
        const qsizetype length = pos < bytes.size() ? static_cast<unsigned char>(bytes.at(pos++)) : 0;
        entries << platform::decodePString(bytes.mid(pos, length));
        pos += length;
    } while (pos < bytes.size());
    return entries;
}

platform::FolderItem groupFile(const QString &groupName)
{
    if (!platform::FolderItem::isSafeChildName(groupName))
        return {};
    const platform::FolderItem groups = groupsFolder();
    if (!groups.isValid())
        return {};
    return groups.child(groupName);
}

bool isEarlierForm(const platform::FolderItem &file)
{
    return file.macType().compare(QLatin1String("typr"), Qt::CaseInsensitive) == 0;
}

bool endsWhole(const QByteArray &bytes, bool earlier)
{
    if (!earlier)
        return platform::shared::endsAtLineEnd(bytes);
    qsizetype pos = 0;
    while (pos < bytes.size())
        pos += 1 + static_cast<unsigned char>(bytes.at(pos));
    return pos == bytes.size();
}

QStringList entriesOf(const QByteArray &bytes, bool earlier)
{
    if (earlier)
        return earlierEntries(bytes);
    QStringList entries;
    platform::TextInputStream in;
    in.openBytes(bytes);
    do
        entries << in.readLine();
    while (!in.eof());
    return entries;
}

namespace {

// The entries of each group file as last read whole, by path: they stand for the file while
// another program rewrites it. Group files are read on other threads too (the membership index,
// the Ungrouped listing), so every use holds its lock.
class LastWholeReads
{
public:
    void remove(const QString &path)
    {
        const QMutexLocker lock(&m_mutex);
        m_reads.remove(path);
    }
    void insert(const QString &path, const QStringList &entries)
    {
        const QMutexLocker lock(&m_mutex);
        m_reads.insert(path, entries);
    }
    std::optional<QStringList> find(const QString &path) const
    {
        const QMutexLocker lock(&m_mutex);
        const auto known = m_reads.constFind(path);
        return known == m_reads.constEnd() ? std::nullopt : std::optional<QStringList>(*known);
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QStringList> m_reads;
};

LastWholeReads &lastWhole()
{
    static LastWholeReads reads;
    return reads;
}

} // namespace

void noteWholeRead(const platform::FolderItem &file, const QStringList &entries)
{
    if (file.isValid())
        lastWhole().insert(file.absolutePath(), entries);
}

std::optional<QStringList> lastWholeRead(const platform::FolderItem &file)
{
    return file.isValid() ? lastWhole().find(file.absolutePath()) : std::nullopt;
}

EntriesNow readEntriesNow(const platform::FolderItem &file, platform::shared::Looks *looks)
{
    EntriesNow now;
    if (!file.isValid())
        return now;
    const bool earlier = isEarlierForm(file);
    const platform::shared::Read read = platform::shared::readWhole(
        file.absolutePath(), kMaxGroupFileSize, 0, [earlier](const QByteArray &bytes) { return endsWhole(bytes, earlier); },
        looks);
    switch (read.status) {
    case platform::shared::Read::Status::Whole:
        now.status = Whole::Read;
        now.entries = entriesOf(read.bytes, earlier);
        lastWhole().insert(file.absolutePath(), *now.entries);
        break;
    case platform::shared::Read::Status::NotYet:
        now.status = Whole::NotYet;
        now.reason = read.reason;
        break;
    case platform::shared::Read::Status::Refused:
        now.reason = read.reason;
        lastWhole().remove(file.absolutePath());
        break;
    case platform::shared::Read::Status::Missing:
        // A group gone for a moment reads as it was last read whole, while one is known.
        if (isGoneForAMoment(file)) {
            now.status = Whole::NotYet;
            now.reason = QStringLiteral("another program is saving it");
        } else {
            lastWhole().remove(file.absolutePath());
        }
        break;
    }
    return now;
}

std::optional<QStringList> readEntries(const platform::FolderItem &file, QString *reason, bool *whole)
{
    if (reason)
        reason->clear();
    if (whole)
        *whole = true;
    EntriesNow now = readEntriesNow(file, nullptr);
    if (now.status == Whole::NotYet) {
        if (std::optional<QStringList> known = lastWhole().find(file.absolutePath())) {
            if (whole)
                *whole = false;
            return known;
        }
        // Never read whole here: waited for a moment.
        const bool earlier = isEarlierForm(file);
        const platform::shared::Read read = platform::shared::readWhole(
            file.absolutePath(), kMaxGroupFileSize, kViewWaitMs,
            [earlier](const QByteArray &bytes) { return endsWhole(bytes, earlier); });
        if (read.status == platform::shared::Read::Status::Whole) {
            now.entries = entriesOf(read.bytes, earlier);
            lastWhole().insert(file.absolutePath(), *now.entries);
        } else {
            now.reason = read.reason;
        }
    }
    if (!now.entries && reason)
        *reason = now.reason;
    return now.entries;
}

} // namespace groupfiles
