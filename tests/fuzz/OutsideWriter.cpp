#include "fuzz/OutsideWriter.h"

#include "fuzz/FuzzClock.h"
#include "fuzz/Lines.h"
#include "platform/SharedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fuzz {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Reads the whole file from the descriptor's start.
bool readAll(int fd, QByteArray &bytes)
{
    bytes.clear();
    char buffer[65536];
    off_t at = 0;
    while (true) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(buffer, got);
        at += got;
    }
}

// Reads the file at the path; `missing` when nothing has the name.
bool readPath(const QString &path, QByteArray &bytes, bool &missing)
{
    missing = false;
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        return false;
    }
    const bool read = readAll(fd, bytes);
    ::close(fd);
    return read;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

OutsideWriter::OutsideWriter(const FuzzPlan &plan, int index)
    : m_plan(plan)
    , m_index(index)
    , m_slow(index <= plan.slow)
    , m_rng(plan.seed * 1000003ull + quint64(index) * 7919ull + 1)
    , m_appender(m_plan, index, m_log, m_next, m_nextOp)
{
}

OutsideWriter::~OutsideWriter()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

int OutsideWriter::between(int low, int high)
{
    return int(std::uniform_int_distribution<int>(low, high)(m_rng));
}

bool OutsideWriter::chance(double p)
{
    return std::uniform_real_distribution<double>(0, 1)(m_rng) < p;
}

int OutsideWriter::pauseMs()
{
    const int kind = between(0, 9);
    if (kind < 4)
        return 0;
    if (kind < 8)
        return between(1, 30);
    return between(30, 300);
}

bool OutsideWriter::writePieces(int fd, const QByteArray &bytes, QJsonObject &event, const Pauses &rule)
{
    // One piece in two writes; else two to four, cut anywhere.
    std::vector<qsizetype> cuts;
    if (bytes.size() > 1 && chance(0.5)) {
        const int pieces = between(2, 4);
        for (int i = 1; i < pieces; ++i)
            cuts.push_back(qsizetype(between(1, int(bytes.size()) - 1)));
    }
    // A slow writer's pause of seconds, now and then: in the middle of a line (the file ends inside
    // it), at a line end (the file ends as a finished one would), or, in a file made to its size
    // first, before its first byte (NUL bytes where the lines will be).
    qsizetype longAt = -1;
    int longMs = 0;
    if (rule.mayBeLong && m_slow && (!rule.overOld || m_plan.leases) && chance(0.35)) {
        std::vector<qsizetype> inLine;
        std::vector<qsizetype> atEnd;
        for (qsizetype at = 1; at < bytes.size(); ++at)
            (bytes.at(at - 1) == '\n' ? atEnd : inLine).push_back(at);
        const int where = rule.beforeFirst && chance(0.3) ? 0 : chance(0.5) ? 1 : 2;
        const std::vector<qsizetype> &choice = where == 1 ? (inLine.empty() ? atEnd : inLine) : (atEnd.empty() ? inLine : atEnd);
        if (where == 0)
            longAt = 0;
        else if (!choice.empty())
            longAt = choice.at(size_t(between(0, int(choice.size()) - 1)));
        if (longAt >= 0) {
            longMs = between(1000, qMax(1000, m_plan.longestPauseMs));
            cuts.push_back(longAt);
            QJsonObject pause;
            pause[QStringLiteral("at")] = int(longAt);
            pause[QStringLiteral("where")] = longAt == 0 ? QStringLiteral("before the first byte")
                : bytes.at(longAt - 1) == '\n'           ? QStringLiteral("at a line end")
                                                         : QStringLiteral("inside a line");
            pause[QStringLiteral("ms")] = longMs;
            event[QStringLiteral("long")] = pause;
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    QJsonArray pauses;
    qsizetype from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        const qsizetype to = i < cuts.size() ? cuts[i] : bytes.size();
        qsizetype at = from;
        while (at < to) {
            const ssize_t written = ::write(fd, bytes.constData() + at, size_t(to - at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                event[QStringLiteral("error")] = QStringLiteral("write: ") + systemText(errno);
                return false;
            }
            at += written;
        }
        from = to;
        if (i == cuts.size())
            break;
        // Where nothing tells that a write is over but the file's standing still, a pause in a
        // write over the old bytes that outlasts the stand-still rule cannot be told from its end:
        // without leases, such a write's pauses stay within it.
        int pause = to == longAt ? longMs : pauseMs();
        if (rule.overOld && !m_plan.leases)
            pause = std::min(pause, platform::shared::kSettleMs / 2);
        pauses << pause;
        sleepMs(pause);
    }
    event[QStringLiteral("pauses")] = pauses;
    return true;
}

int OutsideWriter::runProgram(const QStringList &arguments, QString *error)
{
    std::vector<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        *error = QStringLiteral("fork: ") + systemText(errno);
        return -1;
    }
    if (child == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (code != 0)
        *error = QStringLiteral("%1 exited with %2").arg(arguments.constFirst()).arg(code);
    return code;
}

void OutsideWriter::noteInto(int fd, const QString &path, QJsonObject &event) const
{
    const QByteArray file = LongAppender::identityOf(fd);
    event[QStringLiteral("file")] = QString::fromLatin1(file);
    event[QStringLiteral("into")] = !file.isEmpty() && file == LongAppender::identityAt(path);
}

int OutsideWriter::run()
{
    if (!m_log.open(QStringLiteral("%1/writer-%2.log").arg(m_plan.logs).arg(m_index))) {
        std::fprintf(stderr, "writer %d: its log cannot be opened\n", m_index);
        return 2;
    }
    m_lock = ::open(native(m_plan.writersLock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_lock < 0) {
        std::fprintf(stderr, "writer %d: the writers' lock cannot be opened\n", m_index);
        return 2;
    }
    const qint64 deadline = nowNs() + qint64(m_plan.seconds) * 1'000'000'000;
    for (int op = 0; op < m_plan.ops && nowNs() < deadline; ++op)
        operate();
    // The operations are over: the conductor may stop the copies. The long-lived appender holds
    // its file open meanwhile, and writes on once they have quit.
    QFile(QStringLiteral("%1/writer-%2.done").arg(m_plan.logs).arg(m_index)).open(QIODevice::WriteOnly);
    m_appender.finish();
    return 0;
}

void OutsideWriter::operate()
{
    QJsonObject event;
    const int op = m_nextOp++;
    event[QStringLiteral("w")] = m_index;
    event[QStringLiteral("op")] = op;
    // The pause before it: mostly 0 to 50 ms, now and then longer.
    sleepMs(chance(0.1) ? between(100, 800) : between(0, 50));
    QString group = m_plan.groups.at(between(0, int(m_plan.groups.size()) - 1));
    QString kind = m_plan.kinds.at(between(0, int(m_plan.kinds.size()) - 1));
    const bool wantsRemoval = chance(0.15);
    // The long-lived appender writes its one group, from the writer's first append on.
    if (kind == QLatin1String("appender") && m_appender.isStarted())
        group = m_appender.group();
    const QString path = m_plan.groupPath(group);
    event[QStringLiteral("group")] = group;
    event[QStringLiteral("t0")] = QString::number(nowNs());

    while (::flock(m_lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    event[QStringLiteral("tl")] = QString::number(nowNs());
    // The long-lived appender begins: it holds the group open from before the read on.
    if (kind == QLatin1String("appender") && !m_appender.isStarted())
        m_appender.start(group, event);

    // The read: by path, or for an in-place rewrite that opens first, through its descriptor.
    QByteArray read;
    bool missing = false;
    int openFirst = -1;
    QString variant;
    if (kind == QLatin1String("inplace")) {
        variant = chance(0.5) ? QStringLiteral("open-first") : QStringLiteral("read-then-trunc");
        if (variant == QLatin1String("open-first")) {
            openFirst = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
            missing = openFirst < 0 && errno == ENOENT;
        }
    } else if (kind == QLatin1String("prealloc")) {
        variant = chance(0.5) ? QStringLiteral("extend") : QStringLiteral("whole");
    }
    QString linkPath;
    if (kind == QLatin1String("link")) {
        // FUSE gives each name of a file an inode of its own, each with its own cache: a write
        // through the other name is not what a read of the group's name finds there.
        variant = chance(0.5) || m_plan.fuse ? QStringLiteral("link-over") : QStringLiteral("through-link");
        if (variant == QLatin1String("through-link")) {
            // A second name of the group's file outside the Groups folder, on the same file
            // system, made again when the group is another file than it names.
            linkPath = QFileInfo(m_plan.groupsFolder).absolutePath()
                + QStringLiteral("/w%1-%2.link").arg(m_index).arg(m_plan.groups.indexOf(group));
            struct stat groupInfo {};
            struct stat linkInfo {};
            if (::stat(native(path).constData(), &groupInfo) == 0
                && (::stat(native(linkPath).constData(), &linkInfo) != 0 || !sameFile(groupInfo, linkInfo))) {
                ::unlink(native(linkPath).constData());
                if (::link(native(path).constData(), native(linkPath).constData()) != 0) {
                    event[QStringLiteral("linkError")] = systemText(errno);
                    variant = QStringLiteral("link-over");
                }
            }
        }
    }
    bool readOk = false;
    if (openFirst >= 0)
        readOk = readAll(openFirst, read);
    else if (variant == QLatin1String("through-link"))
        readOk = readPath(linkPath, read, missing);
    else if (!missing)
        readOk = readPath(path, read, missing);
    event[QStringLiteral("tr")] = QString::number(nowNs());
    if (!readOk) {
        event[QStringLiteral("kind")] = kind;
        event[QStringLiteral("ok")] = false;
        event[QStringLiteral("missing")] = missing;
        event[QStringLiteral("error")] = missing ? QStringLiteral("the group is missing") : QStringLiteral("read failed");
        if (openFirst >= 0)
            ::close(openFirst);
        event[QStringLiteral("te")] = QString::number(nowNs());
        ::flock(m_lock, LOCK_UN);
        m_log.write(event);
        return;
    }
    event[QStringLiteral("read")] = EventLog::text(read);

    // The change: one of its own earlier lines removed, now and then, else a new line of its own.
    bool complete = true;
    const QList<QByteArray> lines = lines::split(read, &complete);
    QList<QByteArray> own;
    for (const QByteArray &line : lines) {
        const auto parsed = lines::parseToken(m_plan.seed, line);
        if (parsed && parsed->writer == m_index)
            own << line;
    }
    QByteArray wrote;
    QByteArray added;
    QByteArray removed;
    if (wantsRemoval && !own.isEmpty()) {
        removed = own.at(between(0, int(own.size()) - 1));
        for (const QByteArray &line : lines) {
            if (line != removed)
                wrote += line + '\n';
        }
        // Appending cannot take a line out.
        if (kind == QLatin1String("append") || kind == QLatin1String("appender")) {
            kind = QStringLiteral("inplace");
            variant = QStringLiteral("read-then-trunc");
        } else if (kind == QLatin1String("prealloc")) {
            variant = QStringLiteral("whole");
        }
    } else {
        added = lines::token(m_plan.seed, m_index, m_next++);
        wrote = read;
        if (!complete)
            wrote += '\n';
        wrote += added + '\n';
    }
    if (kind == QLatin1String("sed") && read.isEmpty() && removed.isEmpty())
        kind = QStringLiteral("append");
    event[QStringLiteral("kind")] = kind;
    if (!variant.isEmpty())
        event[QStringLiteral("variant")] = variant;
    if (!added.isEmpty())
        event[QStringLiteral("added")] = EventLog::text(added);
    if (!removed.isEmpty())
        event[QStringLiteral("removed")] = EventLog::text(removed);
    const bool sync = chance(0.3);
    event[QStringLiteral("tw")] = QString::number(nowNs());

    bool ok = true;
    // What it wrote as the group's whole content (not known for appends and sed).
    bool wroteWhole = true;
    const auto fail = [&](const QString &what) {
        event[QStringLiteral("error")] = what + QStringLiteral(": ") + systemText(errno);
        ok = false;
    };
    const Pauses mayPauseLong{true, false, false};
    const QByteArray before = LongAppender::identityAt(path);
    if (kind == QLatin1String("append") || kind == QLatin1String("appender")) {
        wroteWhole = false;
        const QByteArray tail = (complete ? QByteArray() : QByteArray("\n")) + added + '\n';
        const int fd = kind == QLatin1String("append") ? ::open(native(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC)
                                                       : m_appender.descriptor(event);
        if (fd < 0) {
            fail(QStringLiteral("open"));
        } else {
            ok = writePieces(fd, tail, event, mayPauseLong);
            if (sync)
                ::fsync(fd);
            noteInto(fd, path, event);
            if (kind == QLatin1String("append"))
                ::close(fd);
        }
    } else if (kind == QLatin1String("prealloc")) {
        // Made to its final size first (NUL bytes where the lines will be), then filled: "extend"
        // grows the file by its new line from its end as it is, "whole" empties it and makes all of
        // it anew.
        const bool whole = variant == QLatin1String("whole");
        wroteWhole = whole;
        const QByteArray bytes = whole ? wrote : (complete ? QByteArray() : QByteArray("\n")) + added + '\n';
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC | (whole ? O_TRUNC : 0));
        struct stat info {};
        if (fd < 0) {
            fail(QStringLiteral("open"));
        } else if (::fstat(fd, &info) != 0) {
            fail(QStringLiteral("fstat"));
        } else {
            const off_t from = whole ? 0 : info.st_size;
            if (::ftruncate(fd, from + off_t(bytes.size())) != 0)
                fail(QStringLiteral("ftruncate"));
            else if (::lseek(fd, from, SEEK_SET) != from)
                fail(QStringLiteral("lseek"));
            else
                ok = writePieces(fd, bytes, event, Pauses{true, true, false});
            if (sync)
                ::fsync(fd);
            noteInto(fd, path, event);
        }
        if (fd >= 0)
            ::close(fd);
    } else if (kind == QLatin1String("inplace") && openFirst >= 0) {
        // Written over from the start without truncating first, then cut to its length.
        if (::lseek(openFirst, 0, SEEK_SET) != 0) {
            fail(QStringLiteral("lseek"));
        } else {
            ok = writePieces(openFirst, wrote, event, Pauses{true, false, true});
            if (ok && ::ftruncate(openFirst, off_t(wrote.size())) != 0)
                fail(QStringLiteral("ftruncate"));
            if (sync)
                ::fsync(openFirst);
            noteInto(openFirst, path, event);
        }
    } else if (kind == QLatin1String("inplace") || kind == QLatin1String("truncate")
               || (kind == QLatin1String("link") && variant == QLatin1String("through-link"))) {
        const QString target = kind == QLatin1String("link") ? linkPath : path;
        int fd = -1;
        if (kind == QLatin1String("truncate")) {
            // Emptied by path, and written again.
            if (::truncate(native(target).constData(), 0) != 0)
                fail(QStringLiteral("truncate"));
            else if (chance(0.3))
                sleepMs(pauseMs());
            if (ok)
                fd = ::open(native(target).constData(), O_WRONLY | O_CLOEXEC);
        } else {
            fd = ::open(native(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        }
        if (ok && fd < 0)
            fail(QStringLiteral("open"));
        if (fd >= 0) {
            ok = writePieces(fd, wrote, event, mayPauseLong);
            if (sync)
                ::fsync(fd);
            noteInto(fd, path, event);
            ::close(fd);
        }
    } else if (kind == QLatin1String("rename") || kind == QLatin1String("link")) {
        // Written beside the group (a hidden name, as sync tools and editors use) and renamed over
        // it, or linked in its place after it was unlinked.
        QByteArray temporary = native(m_plan.groupsFolder) + "/.w" + QByteArray::number(m_index) + "-XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) {
            fail(QStringLiteral("mkstemp"));
        } else {
            ::fchmod(fd, 0644);
            // Nobody reads the file beside the group: its pauses are the writer's own business.
            ok = writePieces(fd, wrote, event, mayPauseLong);
            if (sync)
                ::fsync(fd);
            ::close(fd);
            if (ok && kind == QLatin1String("rename")) {
                if (::rename(temporary.constData(), native(path).constData()) != 0)
                    fail(QStringLiteral("rename"));
            } else if (ok) {
                if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
                    fail(QStringLiteral("unlink"));
                else if (::link(temporary.constData(), native(path).constData()) != 0)
                    fail(QStringLiteral("link"));
            }
            if (!ok && kind == QLatin1String("link") && ::access(native(path).constData(), F_OK) != 0)
                ::rename(temporary.constData(), native(path).constData());
            ::unlink(temporary.constData());
            if (ok)
                LongAppender::noteReplaced(m_plan, group, before);
        }
    } else if (kind == QLatin1String("backup")) {
        // As editors save: the group renamed to a backup, then made anew and written.
        if (::rename(native(path).constData(), native(path + QLatin1Char('~')).constData()) != 0) {
            fail(QStringLiteral("rename to the backup"));
        } else {
            if (chance(0.3))
                sleepMs(pauseMs());
            int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST) {
                event[QStringLiteral("existed")] = true;
                fd = ::open(native(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            }
            if (fd < 0) {
                fail(QStringLiteral("create"));
            } else {
                ok = writePieces(fd, wrote, event, mayPauseLong);
                if (sync)
                    ::fsync(fd);
                noteInto(fd, path, event);
                ::close(fd);
            }
            LongAppender::noteReplaced(m_plan, group, before);
        }
    } else if (kind == QLatin1String("copy")) {
        // cp over the group: it opens the group with O_TRUNC and writes.
        const QString source = m_plan.root + QStringLiteral("/w%1-copy").arg(m_index);
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(wrote) != wrote.size()) {
            event[QStringLiteral("error")] = QStringLiteral("the copy's source could not be written");
            ok = false;
        }
        file.close();
        QString error;
        if (ok && runProgram({QStringLiteral("cp"), source, path}, &error) != 0) {
            event[QStringLiteral("error")] = error;
            ok = false;
        }
    } else if (kind == QLatin1String("sed")) {
        wroteWhole = false;
        const QString script = removed.isEmpty() ? QStringLiteral("$a ") + QString::fromLatin1(added)
                                                 : QStringLiteral("/^") + QString::fromLatin1(removed) + QStringLiteral("$/d");
        QString error;
        if (runProgram({QStringLiteral("sed"), QStringLiteral("-i"), QStringLiteral("-e"), script, path}, &error) != 0) {
            event[QStringLiteral("error")] = error;
            ok = false;
        }
        // sed writes a file beside the group and renames it over.
        if (LongAppender::identityAt(path) != before)
            LongAppender::noteReplaced(m_plan, group, before);
    }
    if (openFirst >= 0)
        ::close(openFirst);
    if (wroteWhole)
        event[QStringLiteral("wrote")] = EventLog::text(wrote);
    event[QStringLiteral("ok")] = ok;
    event[QStringLiteral("te")] = QString::number(nowNs());
    ::flock(m_lock, LOCK_UN);
    m_log.write(event);
    if (m_plan.verbose)
        std::printf("  w%d #%d %s%s %s '%s'%s\n", m_index, op, qPrintable(kind),
                    variant.isEmpty() ? "" : qPrintable(QLatin1Char('/') + variant),
                    added.isEmpty() ? "removed" : "added", qPrintable(group),
                    ok ? qPrintable(QStringLiteral(": ") + QString::fromLatin1(added.isEmpty() ? removed : added))
                       : qPrintable(QStringLiteral(" FAILED ") + event.value(QStringLiteral("error")).toString()));
    std::fflush(stdout);
}

} // namespace fuzz
