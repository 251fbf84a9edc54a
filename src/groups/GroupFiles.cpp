#include "groups/GroupFiles.h"

#include "platform/BinaryStream.h"
#include "platform/TextStreams.h"
#include "platform/FileNames.h"
#include "platform/WholeFile.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QFile>
#include <QHash>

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

bool isGroupFile(const platform::FolderItem &item)
{
    // A link to a regular file is one; a link to a device or a pipe is not.
    return item.isValid() && item.isVisible() && item.isRegularFile();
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

bool readOpenFile(QFile &file, QByteArray &bytes)
{
    if (!file.isOpen() || !file.seek(0))
        return false;
    // As much as the file holds now and one byte more, then whatever it grew by meanwhile: a read
    // of the most a group file may hold would take that much memory each time.
    bytes.clear();
    while (bytes.size() <= kMaxGroupFileSize) {
        const qint64 left = qMax<qint64>(file.size() - bytes.size(), 0);
        const QByteArray more = file.read(qMin<qint64>(left, kMaxGroupFileSize - bytes.size()) + 1);
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return file.error() == QFileDevice::NoError && bytes.size() <= kMaxGroupFileSize;
}

namespace {

qint64 nowNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool sampleOf(int fd, FileSample &sample)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    sample.taken = true;
    sample.device = quint64(info.st_dev);
    sample.inode = quint64(info.st_ino);
    sample.size = qint64(info.st_size);
    sample.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    sample.changedNs = qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return true;
}

constexpr qint64 kSettleNs = qint64(kSettleMs) * 1'000'000;

// The resolution of the clock the kernel stamps file times with (4 ms where it ticks 250 times
// a second).
qint64 timestampTickNs()
{
    static const qint64 tick = [] {
        struct timespec resolution {};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0)
            return qint64(10'000'000);
        return qint64(resolution.tv_sec) * 1'000'000'000 + resolution.tv_nsec;
    }();
    return tick;
}

// Reads the file when no lease tells whether a program writes it: whole when it stood still over
// the read and for kSettleMs (its last change that long past, or `last` read that long before
// found the same). Otherwise `last` becomes this read, for the next try to compare with.
Whole readIfSettled(QFile &file, QByteArray &bytes, FileSample &last)
{
    FileSample before;
    FileSample after;
    if (!sampleOf(file.handle(), before) || !readOpenFile(file, bytes) || !sampleOf(file.handle(), after))
        return Whole::Failed;
    if (!before.sameFileAs(after) || qint64(bytes.size()) != after.size)
        return Whole::NotYet;
    after.hash = qHash(bytes);
    after.readAtNs = nowNs();
    // An empty file is what a rewrite in place leaves between its truncation and its write, for
    // as long as the writer is held up: it stands for the group only once it stood empty for
    // kWriterWaitMs.
    const qint64 settle = bytes.isEmpty() ? qint64(kWriterWaitMs) * 1'000'000 : kSettleNs;
    // A file's times are stamped from the kernel's coarse clock, up to one of its ticks behind
    // the write, and two writes within a tick bear the same time: both rules allow a tick more,
    // so that a file written under kSettleMs ago never looks as if it stood still that long.
    const qint64 age = after.readAtNs - after.modifiedNs - timestampTickNs();
    const bool stoodStill = age >= settle
        || (last.taken && last.sameFileAs(after) && last.hash == after.hash
            && after.readAtNs - last.readAtNs >= settle + timestampTickNs());
    if (stoodStill)
        return Whole::Read;
    // A time in the future (another machine's clock) is met by the second rule only: the first
    // sample of the file as it is now stays the one compared with.
    if (!(last.taken && last.sameFileAs(after) && last.hash == after.hash))
        last = after;
    return Whole::NotYet;
}

} // namespace

Whole readWhole(QFile &file, QByteArray &bytes, int waitMs, bool heldTooLong, FileSample *last)
{
    FileSample own;
    FileSample &sample = last ? *last : own;
    QElapsedTimer waited;
    waited.start();
    while (true) {
        const std::optional<bool> leased = platform::takeLease(file.handle(), platform::Lease::Read);
        if (leased && *leased) {
            const bool read = readOpenFile(file, bytes);
            platform::dropLease(file.handle());
            return read ? Whole::Read : Whole::Failed;
        }
        const qint64 elapsed = waited.elapsed();
        if (!leased || heldTooLong || elapsed >= kWriterWaitMs) {
            const Whole settled = readIfSettled(file, bytes, sample);
            if (settled != Whole::NotYet)
                return settled;
        }
        if (elapsed >= waitMs)
            return Whole::NotYet;
        // Without a lease the file is looked at again once it may have settled; a writer that
        // holds it is waited for in short steps.
        std::this_thread::sleep_for(leased ? std::chrono::microseconds(500) : std::chrono::microseconds(2000));
    }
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

// Opens the group file; nullopt with the reason when it cannot be (gone: no reason), and its last
// whole read forgotten.
bool openGroupFile(const platform::FolderItem &file, QFile &open, QString &reason)
{
    if (!file.isValid())
        return false;
    if (platform::openRegularFile(file.absolutePath(), open, &reason) == platform::FileRead::Status::Read)
        return true;
    lastWhole().remove(file.absolutePath());
    return false;
}

} // namespace

EntriesNow readEntriesNow(const platform::FolderItem &file, bool heldTooLong, FileSample *last)
{
    EntriesNow now;
    QFile open;
    if (!openGroupFile(file, open, now.reason))
        return now;
    QByteArray bytes;
    now.status = readWhole(open, bytes, 0, heldTooLong, last);
    if (now.status == Whole::Failed) {
        now.reason = open.error() == QFileDevice::NoError
            ? platform::tooLargeReason(kMaxGroupFileSize)
            : open.errorString();
        lastWhole().remove(file.absolutePath());
    } else if (now.status == Whole::Read) {
        now.entries = entriesOf(bytes, isEarlierForm(file));
        lastWhole().insert(file.absolutePath(), *now.entries);
    }
    return now;
}

std::optional<QStringList> readEntries(const platform::FolderItem &file, QString *reason, bool *whole)
{
    if (reason)
        reason->clear();
    if (whole)
        *whole = true;
    EntriesNow now = readEntriesNow(file, false, nullptr);
    if (now.status == Whole::NotYet) {
        if (std::optional<QStringList> known = lastWhole().find(file.absolutePath())) {
            if (whole)
                *whole = false;
            return known;
        }
        // Never read whole here: waited for a moment.
        QFile open;
        QByteArray bytes;
        if (openGroupFile(file, open, now.reason)) {
            const Whole read = readWhole(open, bytes, kViewWaitMs);
            if (read == Whole::Read) {
                now.entries = entriesOf(bytes, isEarlierForm(file));
                lastWhole().insert(file.absolutePath(), *now.entries);
            } else {
                now.reason = read == Whole::NotYet ? QStringLiteral("another program kept rewriting it")
                    : open.error() == QFileDevice::NoError ? platform::tooLargeReason(kMaxGroupFileSize)
                                                           : open.errorString();
            }
        }
    }
    if (!now.entries && reason)
        *reason = now.reason;
    return now.entries;
}

} // namespace groupfiles
