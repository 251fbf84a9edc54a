/*
 * Runs an outside writer that keeps one group file open for appending through the whole run. start
 * opens it and launches a thread that, under the writers' lock, appends a token line every 1.2 to
 * 1.8 s and logs each append as an event. The descriptor, its file's device:inode identity and
 * when it was opened are shared between that thread and descriptor() under m_mutex. Writers that
 * replace a group file list its old identity with noteReplaced; follow reads that list and reopens
 * the path, so the appender moves to the new file.
 */
#include "fuzz/LongAppender.h"

#include "fuzz/FuzzClock.h"
#include "fuzz/Lines.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray identity(const struct stat &info)
{
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
}

void takeLock(int lock)
{
    // Retries only when a signal interrupts the wait; any other error returns without the lock.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
}

} // namespace

LongAppender::LongAppender(const FuzzPlan &plan, int writer, EventLog &log, std::atomic<int> &nextLine,
                           std::atomic<int> &nextOp)
    : m_plan(plan)
    , m_writer(writer)
    , m_log(log)
    , m_nextLine(nextLine)
    , m_nextOp(nextOp)
    , m_rng(plan.seed * 6364136223846793005ull + quint64(writer) * 1442695040888963407ull + 11)
{
}

LongAppender::~LongAppender()
{
    // The thread is stopped and joined before the descriptors it uses are closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_lock >= 0)
        ::close(m_lock);
}

QByteArray LongAppender::identityOf(int fd)
{
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 ? identity(info) : QByteArray();
}

QByteArray LongAppender::identityAt(const QString &path)
{
    struct stat info {};
    return ::stat(native(path).constData(), &info) == 0 ? identity(info) : QByteArray();
}

void LongAppender::noteReplaced(const FuzzPlan &plan, const QString &group, const QByteArray &file)
{
    if (file.isEmpty())
        return;
    QFile list(plan.replacedList);
    if (list.open(QIODevice::Append))
        list.write(group.toUtf8() + '\t' + file + '\n');
}

bool LongAppender::replacedByWriter(const FuzzPlan &plan, const QString &group, const QByteArray &file)
{
    QFile list(plan.replacedList);
    if (file.isEmpty() || !list.open(QIODevice::ReadOnly))
        return false;
    const QByteArray entry = group.toUtf8() + '\t' + file;
    while (!list.atEnd()) {
        // The whole list is read on every check; a file counts as replaced only once its group and
        // identity are listed together.
        if (list.readLine().trimmed() == entry)
            return true;
    }
    return false;
}

bool LongAppender::start(const QString &group, QJsonObject &event)
{
    m_group = group;
    m_lock = ::open(native(m_plan.writersLock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_fd = ::open(native(m_plan.groupPath(group)).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        m_file = identityOf(m_fd);
        m_since = nowNs();
        event[QStringLiteral("heldSince")] = QString::number(m_since);
    }
    // Without the lock file no thread starts; a group file that would not open still starts the
    // thread, whose follow keeps trying the path.
    if (m_lock < 0)
        return false;
    m_thread = std::thread([this] { run(); });
    return m_fd >= 0;
}

void LongAppender::follow(QJsonObject *event)
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (m_fd >= 0 && replacedByWriter(m_plan, m_group, m_file)) {
        ::close(m_fd);
        m_fd = -1;
        m_reopened = true;
    }
    // Reopening by path lands on whatever file now holds the group's name, and heldSince restarts
    // from now.
    if (m_fd < 0) {
        m_fd = ::open(native(m_plan.groupPath(m_group)).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        m_file = identityOf(m_fd);
        m_since = nowNs();
    }
    if (event) {
        if (m_reopened)
            (*event)[QStringLiteral("reopened")] = true;
        m_reopened = false;
        (*event)[QStringLiteral("heldSince")] = QString::number(m_since);
    }
}

int LongAppender::descriptor(QJsonObject &event)
{
    follow(&event);
    const std::lock_guard<std::mutex> guard(m_mutex);
    // The descriptor stays owned by the appender, which may close it at its next follow; it is -1
    // while the group cannot be opened.
    return m_fd;
}

void LongAppender::finish()
{
    m_finishing = true;
    // Blocks until run leaves its loop, which with m_stop unset needs the copies-gone file and
    // three appends after it.
    if (m_thread.joinable())
        m_thread.join();
}

void LongAppender::run()
{
    const auto gap = [this] { return qint64(std::uniform_int_distribution<int>(1200, 1800)(m_rng)) * 1'000'000; };
    qint64 next = nowNs() + gap();
    int afterQuit = 0;
    while (!m_stop) {
        sleepMs(50);
        // Another writer's replacing the file is followed at once, when the writers' lock is free.
        if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
            follow(nullptr);
            ::flock(m_lock, LOCK_UN);
        }
        if (nowNs() < next)
            continue;
        const bool copiesGone = m_finishing && QFile::exists(m_plan.copiesGone);
        appendLine();
        next = nowNs() + gap();
        // Counts only appends made after finish and after the copies-gone file was seen, so the
        // last three lines follow every copy's exit.
        if (copiesGone && ++afterQuit >= 3)
            break;
    }
}

void LongAppender::appendLine()
{
    const QString path = m_plan.groupPath(m_group);
    QJsonObject event;
    event[QStringLiteral("w")] = m_writer;
    event[QStringLiteral("op")] = m_nextOp++;
    event[QStringLiteral("kind")] = QStringLiteral("appender");
    event[QStringLiteral("variant")] = QStringLiteral("long-lived");
    event[QStringLiteral("group")] = m_group;
    event[QStringLiteral("t0")] = QString::number(nowNs());
    takeLock(m_lock);
    event[QStringLiteral("tl")] = QString::number(nowNs());
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        event[QStringLiteral("read")] = EventLog::text(file.readAll());
    file.close();
    event[QStringLiteral("tr")] = QString::number(nowNs());
    // Following under the writers' lock means a replacement another writer finished is seen before
    // this line is written.
    follow(&event);
    const QByteArray added = lines::token(m_plan.seed, m_writer, m_nextLine++);
    event[QStringLiteral("added")] = EventLog::text(added);
    event[QStringLiteral("tw")] = QString::number(nowNs());
    bool ok = false;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const QByteArray line = added + '\n';
        qsizetype at = 0;
        // Loops over partial writes and retries on EINTR; with O_APPEND each write lands at the
        // current end of the held file.
        while (m_fd >= 0 && at < line.size()) {
            const ssize_t written = ::write(m_fd, line.constData() + at, size_t(line.size() - at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            at += written;
        }
        ok = m_fd >= 0 && at == line.size();
        if (!ok)
            event[QStringLiteral("error")] = QStringLiteral("write: ") + QString::fromLocal8Bit(std::strerror(errno));
        event[QStringLiteral("file")] = QString::fromLatin1(m_file);
        // False when the held file is no longer the one at the group's path, so the line went into
        // a replaced file.
        event[QStringLiteral("into")] = !m_file.isEmpty() && m_file == identityAt(path);
    }
    event[QStringLiteral("ok")] = ok;
    event[QStringLiteral("te")] = QString::number(nowNs());
    ::flock(m_lock, LOCK_UN);
    m_log.write(event);
    if (m_plan.verbose) {
        std::printf("  w%d #%d appender/long-lived added '%s': %s%s\n", m_writer, event.value(QStringLiteral("op")).toInt(),
                    qPrintable(m_group), added.constData(),
                    event.value(QStringLiteral("into")).toBool() ? "" : " (into a file that is no longer the group's)");
        std::fflush(stdout);
    }
}

} // namespace fuzz
