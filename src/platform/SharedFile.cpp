#include "platform/SharedFile.h"

#include "platform/AsideWork.h"
#include "platform/FileNames.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::shared {

namespace {

qint64 nowNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

Stamp stampFrom(const struct stat &info)
{
    Stamp stamp;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return stamp;
}

// What has the name now (never through a link: the paths given here are the files themselves).
Stamp stampAt(const QByteArray &path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return stampFrom(info);
}

// The resolution of the clock the kernel stamps file times with (4 ms where it ticks 250 times a
// second): a file written less than a tick ago may bear an older time.
qint64 tickNs()
{
    static const qint64 tick = [] {
        struct timespec resolution {};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0)
            return qint64(10'000'000);
        return qint64(resolution.tv_sec) * 1'000'000'000 + resolution.tv_nsec;
    }();
    return tick;
}

// The files this process put in place last: each is whole as it stands until something changes it.
class OwnFiles
{
public:
    void add(const Stamp &stamp)
    {
        const QMutexLocker lock(&m_mutex);
        m_stamps.push_back(stamp);
        if (m_stamps.size() > 64)
            m_stamps.pop_front();
    }
    bool has(const Stamp &stamp) const
    {
        const QMutexLocker lock(&m_mutex);
        return std::find(m_stamps.cbegin(), m_stamps.cend(), stamp) != m_stamps.cend();
    }

private:
    mutable QMutex m_mutex;
    std::deque<Stamp> m_stamps;
};

OwnFiles &ownFiles()
{
    static OwnFiles files;
    return files;
}

// Reads the whole open file from its start, at most `limit` bytes; false with the reason when it
// cannot, or holds more.
bool readAll(int fd, qint64 limit, QByteArray &bytes, QString &reason)
{
    bytes.clear();
    char buffer[65536];
    for (qint64 at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = systemErrorText(errno);
            return false;
        }
        if (got == 0)
            return true;
        if (bytes.size() + got > limit) {
            reason = tooLargeReason(limit);
            return false;
        }
        bytes.append(buffer, got);
        at += got;
    }
}

// An open file and whether this process holds a read lease on it.
struct Opened {
    int fd = -1;
    bool leased = false;
    Read read;

    Opened() = default;
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;
    ~Opened() { close(); }
    void close()
    {
        if (fd >= 0) {
            if (leased)
                dropLease(fd);
            ::close(fd);
        }
        fd = -1;
        leased = false;
    }
    // Gives the descriptor away (its lease dropped).
    int release()
    {
        if (leased)
            dropLease(fd);
        leased = false;
        const int given = fd;
        fd = -1;
        return given;
    }
};

// Whether the file as read has stood still for `settle`: its last change that long past, or a
// look that long before found it the same (`looks` keeps this look for the next one).
bool settled(const Read &read, Looks &looks, qint64 settle)
{
    if (settle <= 0)
        return true;
    const qint64 now = nowNs();
    const size_t hash = qHash(read.bytes);
    // A file's times come from the kernel's coarse clock, up to a tick behind the write: a tick
    // more is allowed. A time in the future (another machine's clock) is met by the second rule.
    const qint64 age = now - read.stamp.modifiedNs - tickNs();
    const bool seenSame = looks.stamp == read.stamp && looks.hash == hash;
    if (age >= settle || (seenSame && now - looks.atNs >= settle + tickNs()))
        return true;
    if (!seenSame) {
        looks.stamp = read.stamp;
        looks.hash = hash;
        looks.atNs = now;
    }
    return false;
}

// How long the file must have stood still, by what a read of it holds, for the read to count as
// whole (see SharedFile.h): bytes that end where a finished writer ends them at once under a lease
// and after kSettleMs without one; an empty file after kLongSettleMs; bytes that end in the middle
// of a line, or that hold what a writer has not filled yet, after kUnendedSettleMs.
qint64 settleFor(const QByteArray &bytes, const EndsWhole &endsWhole, bool leased)
{
    if (bytes.isEmpty())
        return qint64(kLongSettleMs) * 1'000'000;
    if (!endsWhole(bytes))
        return qint64(kUnendedSettleMs) * 1'000'000;
    return leased ? 0 : qint64(kSettleMs) * 1'000'000;
}

// Why a read that did not stand still long enough is not whole yet.
QString notSettledReason(const QByteArray &bytes, const EndsWhole &endsWhole)
{
    if (bytes.isEmpty())
        return QStringLiteral("another program had just emptied it");
    if (!endsWhole(bytes))
        return QStringLiteral("another program had not finished writing it");
    return QStringLiteral("another program kept writing it without a pause");
}

enum class HeldOpen { NeverWhole, StoodStill };

// One look at an open file: Whole when the read is known to be whole (see SharedFile.h), NotYet
// otherwise; Refused when it cannot be read. `keepLease`: a lease taken is kept (an edit's read).
// `heldOpen`: what a file a program holds open for writing is. A group's file: never whole while
// it does. A file an edit took out, which a program opened in the instant of the swap (with
// leases, no edit takes out a file a program already holds open): whole once it stood still, as
// where no lease tells, for the program may hold it for good (a logger) and the lines it writes
// there must go back into the group; a piece of a line still waits as long as anywhere.
Read::Status lookAt(Opened &opened, qint64 limit, const EndsWhole &endsWhole, Looks &looks, bool keepLease,
                    HeldOpen heldOpen = HeldOpen::NeverWhole)
{
    Read &read = opened.read;
    const std::optional<bool> leased = takeLease(opened.fd, Lease::Read);
    if (leased && *leased) {
        looks.heldSinceNs = 0;
        if (!readAll(opened.fd, limit, read.bytes, read.reason)) {
            dropLease(opened.fd);
            return read.status = Read::Status::Refused;
        }
        read.stamp = stampOf(opened.fd);
        // No program holds it open for writing, but one that writes in steps (a truncation by its
        // name, then a write; a line written in pieces by programs one after another) may be in
        // the middle: bytes that end where no finished writer ends them stand for a while first.
        if (ownFiles().has(read.stamp) || settled(read, looks, settleFor(read.bytes, endsWhole, true))) {
            if (keepLease)
                opened.leased = true;
            else
                dropLease(opened.fd);
            return read.status = Read::Status::Whole;
        }
        dropLease(opened.fd);
        read.reason = notSettledReason(read.bytes, endsWhole);
        return read.status = Read::Status::NotYet;
    }
    if (leased && !*leased) {
        // A program holds it open for writing: no read is whole while it does, however long it
        // pauses (a script whose output comes in pieces, a logger that keeps the file open, a
        // download written as it arrives). Views keep their last whole read; an edit waits, and
        // gives up after its limit.
        read.reason = QStringLiteral("another program kept it open for writing");
        if (!hooks::faultHeldOpenExit && heldOpen == HeldOpen::NeverWhole)
            return read.status = Read::Status::NotYet;
        // The deliberate fault: a writer that held it a second without writing is waited for no more.
        const qint64 now = nowNs();
        const Stamp held = stampOf(opened.fd);
        if (looks.heldSinceNs == 0 || !(looks.heldStamp == held)) {
            looks.heldSinceNs = now;
            looks.heldStamp = held;
        }
        if (heldOpen == HeldOpen::NeverWhole && now - looks.heldSinceNs < qint64(kHeldOpenMs) * 1'000'000)
            return read.status = Read::Status::NotYet;
    }
    // No lease tells: the file must have stood still.
    const Stamp before = stampOf(opened.fd);
    if (!readAll(opened.fd, limit, read.bytes, read.reason))
        return read.status = Read::Status::Refused;
    const Stamp after = stampOf(opened.fd);
    read.stamp = after;
    read.reason = QStringLiteral("another program kept writing it without a pause");
    if (!(before == after) || qint64(read.bytes.size()) != after.size)
        return read.status = Read::Status::NotYet;
    if (ownFiles().has(after))
        return read.status = Read::Status::Whole;
    if (settled(read, looks, settleFor(read.bytes, endsWhole, false)))
        return read.status = Read::Status::Whole;
    read.reason = notSettledReason(read.bytes, endsWhole);
    return read.status = Read::Status::NotYet;
}

// Opens the file and looks at it until a read is whole or `waitMs` passed.
void openAndRead(const QString &path, qint64 limit, int waitMs, const EndsWhole &endsWhole, Looks &looks,
                 bool keepLease, Opened &opened)
{
    QElapsedTimer waited;
    waited.start();
    while (true) {
        opened.close();
        opened.read = Read{};
        FileRead::Status status;
        opened.fd = openRegularDescriptor(path, status, &opened.read.reason);
        if (opened.fd < 0) {
            opened.read.status = status == FileRead::Status::Missing ? Read::Status::Missing : Read::Status::Refused;
            return;
        }
        if (lookAt(opened, limit, endsWhole, looks, keepLease) != Read::Status::NotYet)
            return;
        if (hooks::faultNotWhole && keepLease) {
            // The deliberate fault: an edit takes what it finds.
            opened.read.status = readAll(opened.fd, limit, opened.read.bytes, opened.read.reason)
                ? Read::Status::Whole : Read::Status::Refused;
            opened.read.stamp = stampOf(opened.fd);
            return;
        }
        if (waited.elapsed() >= waitMs)
            return;
        // Looked at often at first (most writers are done in moments), then less often: a file of
        // megabytes is read whole at every look.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(50, 5 + waited.elapsed() / 20)));
    }
}

QString fileClause(const QString &path, const QString &what, const QString &reason)
{
    return QStringLiteral("the file '%1' could not be %2 (%3)").arg(path, what, reason);
}

// The events of a folder's names, for an edit that can only rename its file over the target:
// whether another program renamed or made a file of the target's name after the watch began and
// before the edit's own rename landed.
class NameEvents
{
public:
    explicit NameEvents(const QByteArray &target)
    {
        const qsizetype slash = target.lastIndexOf('/');
        m_name = target.mid(slash + 1);
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0
            && ::inotify_add_watch(m_fd, slash > 0 ? target.left(slash).constData() : "/",
                                   IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE)
                < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~NameEvents()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NameEvents(const NameEvents &) = delete;
    NameEvents &operator=(const NameEvents &) = delete;

    // After the edit renamed `temporary` over the target: whether anything else came to the name
    // first. Where the events cannot tell (none could be watched, or they overflowed), it did.
    bool otherCameFirst(const QByteArray &temporary) const
    {
        if (m_fd < 0)
            return false;
        const QByteArray ours = temporary.mid(temporary.lastIndexOf('/') + 1);
        quint32 cookie = 0;
        alignas(struct inotify_event) char buffer[16384];
        while (true) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return true; // the edit's own rename was not seen
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event)) + event->len;
                if (event->mask & IN_Q_OVERFLOW)
                    return true;
                const QByteArray name = event->len ? QByteArray(event->name) : QByteArray();
                if ((event->mask & IN_MOVED_FROM) && name == ours)
                    cookie = event->cookie;
                else if (name == m_name)
                    return !((event->mask & IN_MOVED_TO) && cookie != 0 && event->cookie == cookie);
            }
        }
    }

private:
    int m_fd = -1;
    QByteArray m_name;
};

// Whether the open file still is as it was read: with its lease held, or its stamp and bytes the
// same.
// What a write changes in a file's stamp (a rename changes its change time only).
bool sameWritten(const Stamp &a, const Stamp &b)
{
    return a.sameFile(b) && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

bool unchanged(const Opened &opened, qint64 limit)
{
    if (opened.leased)
        return leaseHeld(opened.fd);
    if (!sameWritten(stampOf(opened.fd), opened.read.stamp))
        return false;
    QByteArray bytes;
    QString ignored;
    return readAll(opened.fd, limit, bytes, ignored) && bytes == opened.read.bytes;
}

// Watches the open file for `ms`: false as soon as something writes it.
bool standsFor(const Opened &opened, int ms)
{
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < ms) {
        if (opened.leased ? !leaseHeld(opened.fd) : !sameWritten(stampOf(opened.fd), opened.read.stamp))
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Syncs the new file once it is in place (when it still is).
void syncPlaced(const QByteArray &target, const Stamp &ours)
{
    if (platform::hooks::beforeSync)
        platform::hooks::beforeSync();
    int fd;
    do
        fd = ::open(target.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    if (stampOf(fd).sameFile(ours))
        ::fdatasync(fd);
    ::close(fd);
}

} // namespace

bool comesBack(const QString &path)
{
    const QByteArray native = encodeFileName(path);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kMissingGraceMs && !asideStopAsked()) {
        struct stat info {};
        if (::stat(native.constData(), &info) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

Stamp stampOf(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return {};
    return stampFrom(info);
}

bool endsAtLineEnd(const QByteArray &bytes)
{
    // A NUL byte is no text's: a file made to its size first and filled afterwards (a download,
    // a program that preallocates) that has not been filled yet.
    return !bytes.isEmpty() && (bytes.endsWith('\n') || bytes.endsWith('\r')) && !bytes.contains('\0');
}

Read readWhole(const QString &path, qint64 limit, int waitMs, const EndsWhole &endsWhole, Looks *looks)
{
    Looks own;
    Opened opened;
    openAndRead(path, limit, waitMs, endsWhole, looks ? *looks : own, false, opened);
    return opened.read;
}

Edit edit(const QString &path, const Change &change, const EditRules &rules)
{
    Edit result;
    QElapsedTimer clock;
    clock.start();
    QString why = QStringLiteral("another program kept changing it");
    const auto giveUp = [&](const QString &reason) {
        result.status = Edit::Status::GaveUp;
        result.reason = QStringLiteral("the file '%1' could not be changed: %2").arg(path, reason);
        return result;
    };
    for (int round = 0;; ++round) {
        if (round > 0 && asideStopAsked())
            return giveUp(QStringLiteral("it was stopped while another program changed it"));
        const int limitMs = hooks::editWaitMs > 0 ? hooks::editWaitMs : rules.waitMs > 0 ? rules.waitMs : kEditWaitMs;
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0)
            return giveUp(why);

        // 1. A whole read.
        Opened opened;
        Looks looks;
        openAndRead(path, rules.limit, int(left), rules.endsWhole, looks, true, opened);
        const bool existing = opened.read.status != Read::Status::Missing;
        switch (opened.read.status) {
        case Read::Status::Whole:
            break;
        case Read::Status::Refused:
            result.status = Edit::Status::Refused;
            result.reason = fileClause(path, QStringLiteral("read"), opened.read.reason);
            return result;
        case Read::Status::NotYet:
            why = opened.read.reason;
            continue;
        case Read::Status::Missing:
            if (comesBack(path))
                continue;
            if (!rules.createMissing) {
                result.status = Edit::Status::Missing;
                result.reason = QStringLiteral("the file '%1' no longer exists").arg(path);
                return result;
            }
            break;
        }
        if (hooks::afterRead)
            hooks::afterRead();

        // 2. The change, within the limit.
        const std::optional<QByteArray> held = existing ? std::optional<QByteArray>(opened.read.bytes) : std::nullopt;
        const std::optional<QByteArray> next = change(held);
        if (!next || (existing && *next == opened.read.bytes)) {
            result.status = Edit::Status::Unchanged;
            return result;
        }
        if (next->size() > rules.limit) {
            result.status = Edit::Status::TooLarge;
            result.reason = QStringLiteral("the file '%1' would be %2").arg(path, tooLargeReason(rules.limit));
            return result;
        }

        // 3. The new file beside it, and one more look.
        // Not synced before the swap: the swap follows the read as closely as it can, so that
        // another program's change comes between them as seldom as can be. The new file is synced
        // right after it (step 5); until then the file systems Linux runs on write a file out
        // before a rename over another file lands.
        WholeFileWriter writer;
        if (!writer.open(path) || !writer.write(*next) || !writer.prepare(false)) {
            result.status = Edit::Status::Failed;
            result.reason = fileClause(path, QStringLiteral("written"), writer.errorString());
            return result;
        }
        const QByteArray target = writer.targetPath();
        const QByteArray temporary = writer.replacedPath();
        const Stamp ours = stampAt(temporary);
        const NameEvents events(target);
        if (existing && !(stampAt(target).sameFile(opened.read.stamp) && unchanged(opened, rules.limit))) {
            why = QStringLiteral("another program kept changing it");
            continue;
        }

        // 4. The swap.
        const WholeFileWriter::Placed placed = writer.putInPlace(existing);
        if (hooks::afterSwap)
            hooks::afterSwap();
        switch (placed) {
        case WholeFileWriter::Placed::Failed:
            result.status = Edit::Status::Failed;
            result.reason = fileClause(path, QStringLiteral("written"), writer.errorString());
            return result;
        case WholeFileWriter::Placed::Gone:
        case WholeFileWriter::Placed::Exists:
            why = QStringLiteral("another program kept changing it");
            continue;
        case WholeFileWriter::Placed::Renamed:
        case WholeFileWriter::Placed::Exchanged:
            break;
        }
        const bool exchanged = placed == WholeFileWriter::Placed::Exchanged;
        // Puts what the swap took out back in its place (a second exchange); false when it did not
        // stay there: another program renamed its file over the new one meanwhile, and that file,
        // the newer, went back in its place instead.
        // `newer`: that file, opened before it went back.
        // The new file, given back, may hold what another program wrote into it in place since the
        // swap (a copy written over it): it is watched as a file taken out, what it holds beyond
        // what the edit read and placed put back.
        const auto giveBack = [&writer, &ours, &path, &rules, &opened, &next](Opened &newer) {
            if (!writer.giveBack())
                return false;
            if (stampAt(writer.replacedPath()).sameFile(ours)) {
                FileRead::Status status;
                const int fd = openRegularDescriptor(decodeFileName(writer.replacedPath()), status);
                if (fd >= 0 && stampOf(fd).sameFile(ours))
                    LateWrites::instance().watch(fd, path, *next, rules.limit, rules.endsWhole, opened.read.bytes);
                else if (fd >= 0)
                    ::close(fd);
                return true;
            }
            FileRead::Status status;
            newer.fd = openRegularDescriptor(decodeFileName(writer.replacedPath()), status);
            writer.giveBack();
            return false;
        };
        // The lines of a file that was out of the group while `inItsPlace` stood there.
        const auto noteOut = [&result, &rules](Opened &file, const QByteArray &inItsPlace) {
            Looks looks;
            if (file.fd >= 0 && lookAt(file, rules.limit, rules.endsWhole, looks, false) == Read::Status::Whole)
                result.outForAnInstant.append({file.read.bytes, inItsPlace});
        };
        if (exchanged) {
            // What the swap took out must be the file read, as it was read.
            const Stamp out = stampAt(writer.replacedPath());
            if (!out.sameFile(opened.read.stamp) || !unchanged(opened, rules.limit)) {
                // Read once it is back: a program that read the group meanwhile saw the new file.
                Opened takenOut;
                FileRead::Status status;
                takenOut.fd = openRegularDescriptor(decodeFileName(writer.replacedPath()), status);
                Opened newer;
                const bool back = giveBack(newer);
                noteOut(takenOut, *next);
                // Another program's file renamed over the new one was out while the file taken
                // out stood in the group's place again.
                if (!back && takenOut.read.status == Read::Status::Whole)
                    noteOut(newer, takenOut.read.bytes);
                why = QStringLiteral("another program kept changing it");
                continue;
            }
        } else if (existing) {
            result.saveReplaced = events.otherCameFirst(temporary);
        }
        syncPlaced(target, ours);

        // 5. A program that opened the file before the swap may still write into it: what the
        // swap took out goes back, and the edit begins again.
        if (existing && exchanged && !standsFor(opened, opened.leased ? kLingerLeasedMs : kLingerMs)
            && stampAt(target).sameFile(ours)) {
            Opened newer;
            if (!giveBack(newer)) {
                noteOut(newer, opened.read.bytes);
                LateWrites::instance().watch(opened.release(), path, opened.read.bytes, rules.limit, rules.endsWhole);
            }
            why = QStringLiteral("another program kept writing it without a pause");
            continue;
        }

        // 6. Landed.
        // The new file counts as whole while it stands as written (another program may have
        // written it since the swap).
        const Stamp now = stampAt(target);
        if (sameWritten(now, ours) && now.size == next->size())
            ownFiles().add(now);
        result.status = Edit::Status::Landed;
        result.replaced = held;
        result.placed = *next;
        if (existing)
            LateWrites::instance().watch(opened.release(), path, opened.read.bytes, rules.limit, rules.endsWhole);
        return result;
    }
}

LateWrites::LateWrites(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(kLookEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &LateWrites::look);
}

LateWrites &LateWrites::instance()
{
    static LateWrites *watch = [] {
        auto *made = new LateWrites;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            made->moveToThread(app->thread());
            made->m_timer.moveToThread(app->thread());
        }
        return made;
    }();
    return *watch;
}

void LateWrites::watch(int fd, const QString &path, const QByteArray &held, qint64 limit, const EndsWhole &endsWhole,
                       const QByteArray &read)
{
    if (fd < 0)
        return;
    Watched watched;
    watched.fd = fd;
    watched.path = path;
    watched.held = held;
    watched.read = read;
    watched.limit = limit;
    watched.endsWhole = endsWhole;
    watched.stamp = stampOf(fd);
    watched.changedAtNs = nowNs();
    // What was written between the edit's read and the swap is looked at at once.
    watched.changed = true;
    {
        const QMutexLocker lock(&m_mutex);
        // Every one holds a descriptor open: past the most, the one that stood unchanged longest goes.
        if (m_watched.size() >= size_t(kMostWatched)) {
            const auto longest = std::min_element(m_watched.begin(), m_watched.end(), [](const Watched &a, const Watched &b) {
                return a.changedAtNs < b.changedAtNs;
            });
            ::close(longest->fd);
            m_watched.erase(longest);
        }
        m_watched.push_back(std::move(watched));
    }
    QMetaObject::invokeMethod(this, [this] {
        if (!m_timer.isActive())
            m_timer.start();
    }, Qt::QueuedConnection);
}

bool LateWrites::isWatching() const
{
    const QMutexLocker lock(&m_mutex);
    return !m_watched.empty();
}

bool LateWrites::hasUntold() const
{
    const QMutexLocker lock(&m_mutex);
    return std::any_of(m_watched.cbegin(), m_watched.cend(),
                       [](const Watched &watched) { return watched.changed || !(stampOf(watched.fd) == watched.stamp); });
}

void LateWrites::forget()
{
    const QMutexLocker lock(&m_mutex);
    for (const Watched &watched : m_watched)
        ::close(watched.fd);
    m_watched.clear();
}

QByteArray LateWrites::heldAsTold(const Watched &watched)
{
    return watched.read.isEmpty() ? watched.held : watched.read + '\n' + watched.held;
}

namespace {

// What a look found written into a file taken out, told once the watch's lock is let go.
struct ToldLate {
    QString path;
    QByteArray held;
    QByteArray now;
};

// Whether nothing can write the open file any more: no name leads to it, and no program holds it
// open for writing or can open it so (under a lease). Where the system grants no lease, a program
// may hold it open unseen: never known.
bool nothingCanWrite(int fd, const Stamp &lastRead)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_nlink > 0)
        return false;
    const std::optional<bool> leased = takeLease(fd, Lease::Read);
    if (!leased || !*leased)
        return false;
    // Under the lease, unchanged since its last whole read: nothing written since is untold.
    const bool unchanged = stampOf(fd) == lastRead;
    dropLease(fd);
    return unchanged;
}

} // namespace

void LateWrites::lookOnceMore(int waitMs)
{
    QList<ToldLate> told;
    {
        const QMutexLocker lock(&m_mutex);
        QElapsedTimer waited;
        waited.start();
        // Pass after pass, until one finds nothing written since the last or the time is up: a
        // line written a moment ago may not have stood still long enough yet.
        for (bool writing = true; writing && waited.elapsed() < waitMs;) {
            writing = false;
            for (Watched &watched : m_watched) {
                if (!watched.changed && stampOf(watched.fd) == watched.stamp)
                    continue;
                watched.changed = true;
                Opened opened;
                opened.fd = watched.fd;
                const Read::Status status = lookAt(opened, watched.limit, watched.endsWhole, watched.looks, false, HeldOpen::StoodStill);
                opened.fd = -1;
                if (status == Read::Status::Whole) {
                    if (opened.read.bytes != watched.held) {
                        told.append({watched.path, heldAsTold(watched), opened.read.bytes});
                        watched.held = opened.read.bytes;
                    }
                    watched.stamp = opened.read.stamp;
                    watched.changed = false;
                } else if (status == Read::Status::NotYet) {
                    writing = true;
                }
            }
            if (writing)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    for (const ToldLate &late : std::as_const(told))
        emit written(late.path, late.held, late.now);
}

void LateWrites::look()
{
    QList<ToldLate> told;
    {
        const QMutexLocker lock(&m_mutex);
        const qint64 now = nowNs();
        for (auto it = m_watched.begin(); it != m_watched.end();) {
            if (!it->changed && now < it->nextLookNs) {
                ++it;
                continue;
            }
            if (!(stampOf(it->fd) == it->stamp)) {
                it->changed = true;
                it->changedAtNs = now;
            }
            bool done = false;
            if (it->changed) {
                // Told each time what was written stands whole.
                Opened opened;
                opened.fd = it->fd;
                const Read::Status status = lookAt(opened, it->limit, it->endsWhole, it->looks, false, HeldOpen::StoodStill);
                opened.fd = -1;
                if (status == Read::Status::Whole) {
                    if (opened.read.bytes != it->held) {
                        told.append({it->path, heldAsTold(*it), opened.read.bytes});
                        it->held = opened.read.bytes;
                    }
                    it->stamp = opened.read.stamp;
                    it->changed = false;
                } else if (status == Read::Status::Refused) {
                    done = true;
                }
            }
            if (!done && !it->changed)
                done = nothingCanWrite(it->fd, it->stamp);
            if (done) {
                ::close(it->fd);
                it = m_watched.erase(it);
                continue;
            }
            // One that stood unchanged a while is looked at less often.
            const bool quiet = now - it->changedAtNs > qint64(kWatchMs) * 1'000'000;
            it->nextLookNs = now + qint64(quiet ? kLookSeldomMs : kLookEveryMs) * 1'000'000;
            ++it;
        }
        if (m_watched.empty())
            m_timer.stop();
    }
    for (const ToldLate &late : std::as_const(told))
        emit written(late.path, late.held, late.now);
}

} // namespace platform::shared
