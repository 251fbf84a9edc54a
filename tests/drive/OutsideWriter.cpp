/*
 * Runs a second writer of the Groups folder on a thread of its own and keeps a record to check
 * afterwards. start() seeds the big group, creates any missing small groups empty, then launches
 * run(). run() loops until stop(): it sleeps 3 to 42 ms, picks a group and a way to write it,
 * writes one numbered line, and notes under m_mutex each line written and each group found gone.
 * problems() takes the same mutex and compares that record with the files, forgiving groups the
 * drive asked to delete or rename. stop() must join the thread before the object goes; the
 * destructor does this.
 */
#include "drive/OutsideWriter.h"

#include "drive/HoldWatch.h"

#include "bench/BenchFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace drive {

namespace {

// Loops until every byte is out, since write may take only part; EINTR retries; an error or a
// zero-byte write answers false.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The file's bytes, or nullopt-like false when it cannot be opened (gone).
bool readAll(const QString &path, QByteArray *bytes)
{
    // *bytes is cleared only once the open succeeds, so a false answer leaves it as it was; it is
    // read in 64 KiB chunks, with EINTR retried.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes->append(buffer, n);
    }
    ::close(fd);
    return true;
}

} // namespace

OutsideWriter::OutsideWriter(const QString &groupsFolder, quint64 seed, int families)
    : m_folder(groupsFolder)
    , m_rng(seed)
    , m_families(families)
{
}

OutsideWriter::~OutsideWriter()
{
    stop();
}

QStringList OutsideWriter::groupNames()
{
    // Indices 0 to 2 are the small groups that run() draws with `m_rng() % 3`.
    return {QStringLiteral("Outside 1"), QStringLiteral("Outside 2"), QStringLiteral("Outside 3"), bigGroupName()};
}

void OutsideWriter::start()
{
    // A second start() first joins the running thread, since assigning a new thread to a joinable
    // std::thread terminates the program.
    stop();
    m_stop = false;
    // Its groups are there before the program starts (a start in the world as made has none
    // yet), so that the program's first listing meets them in every run of the seed.
    QDir().mkpath(m_folder);
    seedBigGroup();
    for (const QString &group : groupNames()) {
        // O_EXCL creates only missing groups and never empties one; the big group already exists
        // from seedBigGroup unless there are no families.
        const int fd = ::open(QFile::encodeName(m_folder + QLatin1Char('/') + group).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    m_thread = std::thread([this] { run(); });
}

void OutsideWriter::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void OutsideWriter::seedBigGroup()
{
    const QString path = m_folder + QLatin1Char('/') + bigGroupName();
    // An existing big group is kept as it is; with no families installed there is none.
    if (QFileInfo::exists(path) || m_families <= 0)
        return;
    QByteArray bytes;
    for (int i = 0; i < kBigGroupMembers; ++i)
        bytes += bench::familyName(i).toUtf8() + '\n';
    // The temporary file is in the same folder, so the rename replaces the group in one step.
    QByteArray temp = QFile::encodeName(m_folder + QStringLiteral("/.outside-save-XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return;
    // mkstemp makes the file 0600; fchmod gives it the group's usual 0644.
    const bool ok = writeAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        ::unlink(temp.constData());
}

void OutsideWriter::run()
{
    // The first big save comes no sooner than 0.25 s after the thread begins.
    qint64 nextBigNs = monotonicNs() + 250000000LL;
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + int(m_rng() % 40)));
        // The big group every 0.25 to 1 s, by rename as a sync tool saves; the small ones
        // between, each way in turn at random.
        const bool big = m_families > 0 && monotonicNs() >= nextBigNs;
        const int small = int(m_rng() % 3);
        const int way = int(m_rng() % 8); // 0-1 by rename, 2-3 in place, else appended
        // One draw in six gets a delay of 0 to 299 ms; only rewriteInPlace uses it.
        const int fillDelayMs = m_rng() % 6 == 0 ? int(m_rng() % 300) : 0;
        const QString group = big ? bigGroupName() : groupNames().at(small);
        if (big)
            nextBigNs = monotonicNs() + 250000000LL + qint64(m_rng() % 750) * 1000000LL;
        const QString path = m_folder + QLatin1Char('/') + group;
        const QByteArray line = QByteArray("Outside Line ") + QByteArray::number(++m_counter).rightJustified(6, '0');
        // Holding the lock across the write keeps problems() from reading the record halfway
        // through an update; it also guards m_fillDelayMs.
        std::lock_guard<std::mutex> lock(m_mutex);
        bool gone = false;
        m_fillDelayMs = fillDelayMs;
        // Way 0 or 1 saves by rename, 2 or 3 rewrites in place, and 4 to 7 appends; the big group
        // is always saved by rename.
        const bool written = big || way < 2 ? saveByRename(path, line, &gone)
                             : way < 4      ? rewriteInPlace(path, line, &gone)
                                            : appendLine(path, line, &gone);
        // A group this start wrote that is gone now was deleted or renamed: whether the drive
        // asked for that is judged at the end.
        if (gone && m_expected.contains(group))
            m_gone.append({group, monotonicNs()});
        if (written) {
            m_expected[group].append({line, monotonicNs()});
            ++m_written;
        }
    }
}

bool OutsideWriter::appendLine(const QString &path, const QByteArray &line, bool *gone)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // A vanished group is noted gone and recreated, so the new file holds just this line.
    if (fd < 0 && errno == ENOENT) {
        *gone = true;
        fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return false;
    // A file that does not end its last line gets the line on a line of its own.
    QByteArray bytes = line + '\n';
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        char last = '\n';
        // pread leaves the file offset alone; with O_APPEND the write still goes to the end.
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
            bytes.prepend('\n');
    }
    const bool ok = writeAll(fd, bytes);
    ::close(fd);
    return ok;
}

bool OutsideWriter::saveByRename(const QString &path, const QByteArray &line, bool *gone)
{
    QByteArray bytes;
    *gone = !readAll(path, &bytes);
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    bytes += line + '\n';
    QByteArray temp = QFile::encodeName(m_folder + QStringLiteral("/.outside-save-XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
    ::close(fd);
    // On any failure the temporary file is removed and nothing is counted as written.
    if (!ok || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool OutsideWriter::rewriteInPlace(const QString &path, const QByteArray &line, bool *gone)
{
    QByteArray bytes;
    if (!readAll(path, &bytes)) {
        *gone = true;
        return appendLine(path, line, gone);
    }
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    bytes += line + '\n';
    // Truncated, then written: between the two the file is empty (for a while, now and then).
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        *gone = errno == ENOENT;
        return false;
    }
    if (m_fillDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_fillDelayMs));
    const bool ok = writeAll(fd, bytes);
    ::close(fd);
    return ok;
}

QStringList OutsideWriter::problems(const QList<Removal> &asked) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList found;
    // A copy, so that dropping forgiven lines leaves the record itself untouched.
    QHash<QString, QList<Line>> expected = m_expected;
    for (const Gone &gone : m_gone) {
        const bool wasAsked = std::any_of(asked.begin(), asked.end(), [&gone](const Removal &r) {
            // A removal is forgiven only if it was asked at or before the moment the group was
            // found gone; the name is compared without regard to case.
            return r.ns <= gone.ns && r.group.compare(gone.group, Qt::CaseInsensitive) == 0;
        });
        if (!wasAsked) {
            found << QStringLiteral("the group file '%1' disappeared, and the drive had asked for no delete or rename of it")
                         .arg(gone.group);
            continue;
        }
        // What it held went with it.
        QList<Line> &lines = expected[gone.group];
        // Lines written before the group went are dropped. For example, with a line at t=5, a
        // request at t=6 and the group found gone at t=7, the line is dropped, while a line
        // written at t=9 into the recreated file is still expected.
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&gone](const Line &l) { return l.ns < gone.ns; }),
                    lines.end());
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QByteArray bytes;
        if (it.value().isEmpty())
            continue;
        if (!readAll(m_folder + QLatin1Char('/') + it.key(), &bytes)) {
            // Here the time is not checked: any delete or rename asked of the group forgives a
            // file that is missing now.
            const bool wasAsked = std::any_of(asked.begin(), asked.end(), [&it](const Removal &r) {
                return r.group.compare(it.key(), Qt::CaseInsensitive) == 0;
            });
            if (!wasAsked)
                found << QStringLiteral("the group file '%1' is gone, and the drive had asked for no delete or rename of it")
                             .arg(it.key());
            continue;
        }
        const QList<QByteArray> lines = bytes.split('\n');
        QSet<QByteArray> held;
        // Lines are trimmed so that surrounding whitespace or a carriage return still matches;
        // only presence counts, not order or repeats.
        for (const QByteArray &l : lines)
            held.insert(l.trimmed());
        for (const Line &line : it.value()) {
            if (!held.contains(line.text))
                found << it.key() + QStringLiteral(": ") + QString::fromUtf8(line.text) + QStringLiteral(" was lost");
        }
    }
    return found;
}

} // namespace drive
