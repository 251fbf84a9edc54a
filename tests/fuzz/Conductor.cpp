/*
 * Drives one seed's run in a fixed order: make the world and save the plan, spawn the copy
 * processes and wait for each one's ready file, spawn the writers, sample the groups while the
 * writers operate, then create the stopEdits, finalLook and copiesGone marker files in turn.
 * Between markers it waits for the copies' idle files and exits, taking final.log before the
 * writers end and end.log after. Children are polled without blocking through ended(). Each start
 * failure, bad exit or kill becomes a problem string, reported together with the Checker's faults
 * as the run's result.
 */
#include "fuzz/Conductor.h"

#include "fuzz/Checker.h"
#include "fuzz/EventLog.h"
#include "fuzz/FuzzClock.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/Lines.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The conductor's own environment, handed unchanged to every spawned copy and writer.
extern char **environ;

namespace fuzz {

namespace {

// A quit signal (Ctrl+C) stops the run: its processes are ended and its world taken down.
volatile std::sig_atomic_t g_stopAsked = 0;

// Only sets a sig_atomic_t flag, which is async-signal-safe; each wait loop in run() polls
// g_stopAsked and falls through to killing whatever is left.
void askStop(int)
{
    g_stopAsked = 1;
}

// How long a copy may take to start, to finish its last edit, and to take its last look.
constexpr qint64 kCopyWaitNs = 120'000'000'000;

// Returns false when the file cannot be opened; exists then tells an absent file apart from one
// present but unreadable, which sample() skips for that round instead of logging it as missing.
bool readFile(const QString &path, QByteArray &bytes, bool &exists)
{
    QFile file(path);
    exists = file.exists();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

// Words a waitpid status for a problem line: the signal number when the child was killed, for
// example "was killed by signal 9" after SIGKILL, otherwise its exit code.
QString exitText(int status)
{
    if (WIFSIGNALED(status))
        return QStringLiteral("was killed by signal %1").arg(WTERMSIG(status));
    return QStringLiteral("exited with %1").arg(WEXITSTATUS(status));
}

} // namespace

Conductor::Conductor(const FuzzPlan &plan, const QString &self, bool keep)
    : m_plan(plan)
    , m_self(self)
    , m_keep(keep)
{
}

// Runs this same program again, with argv[0] = m_self followed by the given role arguments. The
// QByteArrays in bytes own the strings that argv points into, so they must outlive posix_spawn.
// posix_spawn does no PATH search, so m_self has to be a usable path. Returns -1 on failure, which
// the reap lambdas in run() report as "could not be started".
pid_t Conductor::spawn(const QStringList &arguments)
{
    std::vector<QByteArray> bytes{QFile::encodeName(m_self)};
    for (const QString &argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return child;
}

bool Conductor::ended(pid_t child, int *status)
{
    // WNOHANG returns 0 while the child runs; ECHILD, for a child already reaped or never ours,
    // also counts as ended so no loop spins on it, and then status keeps whatever the caller put
    // there.
    const pid_t done = ::waitpid(child, status, WNOHANG);
    return done == child || (done < 0 && errno == ECHILD);
}

void Conductor::sample(bool withNear)
{
    // m_samples counts calls, so samples.log is opened once, on the first sample, and appended to
    // afterwards.
    if (m_samples++ == 0)
        m_sampleLog.open(m_plan.logs + QStringLiteral("/samples.log"));
    QHash<QString, lines::Summary> &last = m_lastSample;
    EventLog &log = m_sampleLog;
    // O_CREAT lets a sample take the lock even before any writer has made the lock file; if the
    // file cannot be opened, this round is skipped with nothing logged.
    const int lock = ::open(QFile::encodeName(m_plan.writersLock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return;
    // Never in the middle of a writer's write: every writer writes under this lock.
    ::flock(lock, LOCK_SH);
    // One timestamp, taken under the lock, serves every group of this sample.
    const qint64 t = nowNs();
    QList<std::pair<QString, QByteArray>> read;
    QList<QString> missing;
    for (const QString &group : m_plan.allGroups()) {
        // The near group, some 4 MiB, is read only when asked, which run() does every eighth round
        // and after the copies' last edit.
        if (group == m_plan.nearGroup && !withNear)
            continue;
        QByteArray bytes;
        bool exists = false;
        if (readFile(m_plan.groupPath(group), bytes, exists))
            read << std::make_pair(group, bytes);
        else if (!exists)
            missing << group;
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    // Logs a group only when its content, byte count or completeness differs from the last summary
    // logged for it; a group whose bytes grew by 10 is logged again even if sameContent holds.
    const auto keep = [&](const QString &group, const lines::Summary &summary) {
        const auto before = last.constFind(group);
        if (before != last.constEnd() && before->sameContent(summary) && before->size == summary.size
            && before->complete == summary.complete)
            return;
        last.insert(group, summary);
        QJsonObject event;
        event[QStringLiteral("group")] = group;
        // Kept as a decimal string: nanosecond counts can pass 2^53, the largest integer a JSON
        // number, read as a double, holds exactly.
        event[QStringLiteral("t")] = QString::number(t);
        event[QStringLiteral("content")] = summary.toJson();
        log.write(event);
    };
    // Summarizing happens after the lock is released, so the writers wait only for the reads.
    for (const auto &[group, bytes] : std::as_const(read)) {
        bool complete = true;
        lines::Summary summary = lines::summarize(m_plan.seed, m_plan.firstNumber(group), m_plan.firstCount(group),
                                                  lines::split(bytes, &complete));
        summary.size = bytes.size();
        summary.complete = complete;
        keep(group, summary);
    }
    // A group that vanished is logged too, with the missingGroup summary, and logged again once it
    // comes back.
    for (const QString &group : std::as_const(missing))
        keep(group, lines::missingGroup());
}

// Unlike sample(), this reads without the writers' lock, includes the near group whenever the plan
// has one, and logs every group even when it is unchanged. Each event also gets a "file" field,
// device:inode from stat, naming which file the path led to when it was taken. That field is left
// out when stat fails.
void Conductor::take(const QString &logName)
{
    EventLog log;
    log.open(m_plan.logs + QLatin1Char('/') + logName);
    for (const QString &group : m_plan.allGroups()) {
        QByteArray bytes;
        bool exists = false;
        lines::Summary summary = lines::missingGroup();
        if (readFile(m_plan.groupPath(group), bytes, exists)) {
            bool complete = true;
            summary = lines::summarize(m_plan.seed, m_plan.firstNumber(group), m_plan.firstCount(group), lines::split(bytes, &complete));
            summary.size = bytes.size();
            summary.complete = complete;
        }
        QJsonObject event;
        event[QStringLiteral("group")] = group;
        event[QStringLiteral("t")] = QString::number(nowNs());
        event[QStringLiteral("content")] = summary.toJson();
        struct stat info {};
        if (::stat(QFile::encodeName(m_plan.groupPath(group)).constData(), &info) == 0)
            event[QStringLiteral("file")] = QStringLiteral("%1:%2").arg(quint64(info.st_dev)).arg(quint64(info.st_ino));
        log.write(event);
    }
}

int Conductor::run()
{
    // Installed before anything is made, so Ctrl+C during setup or any later wait sets g_stopAsked
    // instead of taking the default action of ending the process.
    struct sigaction stop {};
    stop.sa_handler = askStop;
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    // Catches a signal that arrived while the handlers were being installed.
    if (g_stopAsked)
        return 2;
    const qint64 start = nowNs();
    FuzzWorld world;
    QString note;
    // Short-circuit: the groups are written only when the world was made; note carries text that
    // is printed on success.
    if (!world.make(m_plan, &note) || !world.writeGroups(m_plan)) {
        std::fprintf(stderr, "writerfuzz: the world could not be made\n");
        return 2;
    }
    // The plan must be on disk before any child starts, because copies and writers read it from
    // this path, given to them by --plan.
    const QString planPath = m_plan.root + QStringLiteral("/plan.json");
    if (!m_plan.save(planPath)) {
        std::fprintf(stderr, "writerfuzz: the plan could not be written\n");
        return 2;
    }
    std::printf("writerfuzz: %s\n", qPrintable(m_plan.describe()));
    if (!note.isEmpty())
        std::printf("writerfuzz: %s\n", qPrintable(note));
    std::fflush(stdout);

    QStringList problems;
    std::vector<pid_t> copies;
    // Copies are numbered from 1; a failed spawn leaves -1 in its slot, which the next reap
    // reports.
    for (int c = 1; c <= m_plan.copies; ++c)
        copies.push_back(spawn({QStringLiteral("--copy"), QString::number(c), QStringLiteral("--plan"), planPath}));
    // The writers begin once every copy is up.
    const auto allThere = [&](const QString &suffix) {
        // Each copy marks a stage by creating logs/copy-N.<suffix>; with 2 copies and the suffix
        // ready, both copy-1.ready and copy-2.ready must exist.
        for (int c = 1; c <= m_plan.copies; ++c) {
            if (!QFile::exists(QStringLiteral("%1/copy-%2.%3").arg(m_plan.logs).arg(c).arg(suffix)))
                return false;
        }
        return true;
    };
    std::vector<int> copyStatus(copies.size(), -1);
    std::vector<bool> copyEnded(copies.size(), false);
    // Reaps each copy once: a finished or never-started copy is marked ended, and anything but
    // exit code 0 becomes a problem.
    const auto reapCopies = [&] {
        for (size_t i = 0; i < copies.size(); ++i) {
            int status = 0;
            if (!copyEnded[i] && (copies[i] < 0 || ended(copies[i], &status))) {
                copyEnded[i] = true;
                copyStatus[i] = copies[i] < 0 ? -1 : status;
                if (copies[i] < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    problems << QStringLiteral("copy %1 %2").arg(i + 1).arg(copies[i] < 0 ? QStringLiteral("could not be started") : exitText(status));
            }
        }
    };
    // One dead copy is enough to stop waiting for the rest to be ready.
    const auto anyCopyEnded = [&] { return std::any_of(copyEnded.cbegin(), copyEnded.cend(), [](bool e) { return e; }); };
    qint64 waited = nowNs();
    // Waits until every copy is ready, 120 s pass, a copy ends or a stop is asked; reaping inside
    // the loop is what lets anyCopyEnded notice a dead copy.
    while (!allThere(QStringLiteral("ready")) && nowNs() - waited < kCopyWaitNs && !anyCopyEnded() && !g_stopAsked) {
        reapCopies();
        sleepMs(20);
    }
    std::vector<pid_t> writers;
    // Unless every copy is ready, no writer is spawned; writers then stays empty, so operating()
    // is false and the later writer waits and kills do nothing.
    if (allThere(QStringLiteral("ready"))) {
        for (int w = 1; w <= m_plan.writers; ++w)
            writers.push_back(spawn({QStringLiteral("--writer"), QString::number(w), QStringLiteral("--plan"), planPath}));
    } else {
        problems << QStringLiteral("the copies did not start");
    }
    // The writers work; the groups are sampled meanwhile. A writer whose operations are over may
    // still hold a group open (the long-lived appender), and ends only after the copies.
    std::vector<bool> writerEnded(writers.size(), false);
    const auto reapWriters = [&] {
        for (size_t i = 0; i < writers.size(); ++i) {
            int status = 0;
            if (!writerEnded[i] && (writers[i] < 0 || ended(writers[i], &status))) {
                writerEnded[i] = true;
                if (writers[i] < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    problems << QStringLiteral("writer %1 %2").arg(i + 1).arg(writers[i] < 0 ? QStringLiteral("could not be started") : exitText(status));
            }
        }
    };
    // A writer counts as operating until it has ended or has created its logs/writer-N.done file,
    // whichever comes first.
    const auto operating = [&] {
        for (size_t i = 0; i < writers.size(); ++i) {
            if (!writerEnded[i] && !QFile::exists(QStringLiteral("%1/writer-%2.done").arg(m_plan.logs).arg(i + 1)))
                return true;
        }
        return false;
    };
    // Counts sampling rounds across all the loops below, so the near group is read at rounds 0, 8,
    // 16 and so on throughout the run.
    int round = 0;
    // Without writers the copies edit alone for the run's seconds.
    const qint64 alone = m_plan.writers == 0 ? nowNs() + qint64(m_plan.seconds) * 1'000'000'000 : 0;
    // With writers, alone is 0 and only operating() keeps the loop going; with none and seconds
    // 30, the loop runs until 30 s after alone was set.
    while ((operating() || nowNs() < alone) && !g_stopAsked) {
        reapWriters();
        reapCopies();
        sample(round++ % 8 == 0);
        // Sleeps 50 to 149 ms, the extra taken from the clock's low digits, so the samples do not
        // fall into step with the writers.
        sleepMs(50 + int(nowNs() % 100));
    }
    // The copies end their last edit and take their last look, and quit.
    QFile(m_plan.stopEdits).open(QIODevice::WriteOnly);
    // The stopEdits file has just been created empty; now wait for every copy's idle file.
    waited = nowNs();
    while (!allThere(QStringLiteral("idle")) && nowNs() - waited < kCopyWaitNs && !g_stopAsked) {
        reapCopies();
        reapWriters();
        // Once every copy has exited, no idle file can still appear.
        if (std::all_of(copyEnded.cbegin(), copyEnded.cend(), [](bool e) { return e; }))
            break;
        sample(round++ % 8 == 0);
        sleepMs(50);
    }
    if (!allThere(QStringLiteral("idle")))
        problems << QStringLiteral("a copy did not end its last edit within %1 s").arg(kCopyWaitNs / 1'000'000'000);
    // A full sample, near group included, of the files after the copies' last edits.
    sample(true);
    QFile(m_plan.finalLook).open(QIODevice::WriteOnly);
    waited = nowNs();
    // After finalLook is created, waits up to 120 s for every copy to exit on its own.
    while (!std::all_of(copyEnded.cbegin(), copyEnded.cend(), [](bool e) { return e; }) && nowNs() - waited < kCopyWaitNs
           && !g_stopAsked) {
        reapCopies();
        reapWriters();
        sleepMs(50);
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        // The test copies[i] > 0 excludes failed spawns; the blocking waitpid reaps the killed
        // copy so it is not left as a zombie.
        if (!copyEnded[i] && copies[i] > 0) {
            problems << QStringLiteral("copy %1 did not end; it was killed").arg(i + 1);
            ::kill(copies[i], SIGKILL);
            int status = 0;
            ::waitpid(copies[i], &status, 0);
            copyEnded[i] = true;
        }
    }
    // The files as the copies left them (what their last look must show); then the writers that
    // still hold a group open write on, and the files are taken once more at the end.
    take(QStringLiteral("final.log"));
    {
        // The copiesGone time is logged before the marker file is created, so the logged time is
        // never later than the moment a writer can see the file.
        EventLog log;
        log.open(m_plan.logs + QStringLiteral("/conductor.log"));
        QJsonObject event;
        event[QStringLiteral("copiesGone")] = QString::number(nowNs());
        log.write(event);
    }
    QFile(m_plan.copiesGone).open(QIODevice::WriteOnly);
    waited = nowNs();
    // Writers still holding a group open may now finish; sampling goes on meanwhile.
    while (std::any_of(writerEnded.cbegin(), writerEnded.cend(), [](bool e) { return !e; }) && nowNs() - waited < kCopyWaitNs
           && !g_stopAsked) {
        reapWriters();
        sample(round++ % 8 == 0);
        sleepMs(50);
    }
    for (size_t i = 0; i < writers.size(); ++i) {
        if (!writerEnded[i] && writers[i] > 0) {
            // After a stop request the writers are expected to be killed, so their kill is not
            // counted as a problem.
            if (!g_stopAsked)
                problems << QStringLiteral("writer %1 did not end; it was killed").arg(i + 1);
            ::kill(writers[i], SIGKILL);
            int status = 0;
            ::waitpid(writers[i], &status, 0);
            writerEnded[i] = true;
        }
    }
    // The files once every writer has ended.
    take(QStringLiteral("end.log"));

    // A stopped run is not checked; its seed is printed and 2 is returned.
    if (g_stopAsked) {
        std::printf("writerfuzz: stopped: seed %llu\n", (unsigned long long)m_plan.seed);
        std::fflush(stdout);
        return 2;
    }
    Checker checker(m_plan, start);
    const bool loaded = checker.load();
    QList<Checker::Broken> broken = checker.check();
    for (const QString &problem : std::as_const(problems))
        broken.prepend(Checker::Broken{0, start, problem, {}});
    if (!loaded)
        broken.prepend(Checker::Broken{0, start, QStringLiteral("the run's files were not taken"), {}});
    for (const QString &line : checker.tally())
        std::printf("writerfuzz:   %s\n", qPrintable(line));
    const double seconds = double(nowNs() - start) / 1e9;
    if (broken.isEmpty()) {
        std::printf("writerfuzz: passed: seed %llu, %.1f s\n", (unsigned long long)m_plan.seed, seconds);
        std::fflush(stdout);
        return 0;
    }
    // Only the first fault is printed with its full evidence; property 0 prints as "the run went
    // wrong".
    const Checker::Broken &first = broken.constFirst();
    std::printf("writerfuzz: FAILED: seed %llu: %s at %s: %s\n", (unsigned long long)m_plan.seed,
                first.property > 0 ? qPrintable(QStringLiteral("property %1 broken").arg(first.property)) : "the run went wrong",
                qPrintable(checker.at(first.t)), qPrintable(first.what));
    for (const QString &line : first.evidence)
        std::printf("    %s\n", qPrintable(line));
    QHash<int, int> counts;
    for (const Checker::Broken &fault : std::as_const(broken))
        ++counts[fault.property];
    QStringList others;
    // Counts are printed for properties 0 to 5 only, with run problems first.
    for (int property = 0; property <= 5; ++property) {
        if (counts.value(property) > 0)
            others << (property == 0 ? QStringLiteral("the run itself: %1").arg(counts.value(property))
                                     : QStringLiteral("property %1: %2").arg(property).arg(counts.value(property)));
    }
    std::printf("writerfuzz: faults found: %s\n", qPrintable(others.join(QStringLiteral(", "))));
    // The first fault of each other property, in a line.
    QSet<int> shown{first.property};
    for (const Checker::Broken &fault : std::as_const(broken)) {
        if (shown.contains(fault.property))
            continue;
        shown.insert(fault.property);
        std::printf("writerfuzz:   first of property %d at %s: %s\n", fault.property, qPrintable(checker.at(fault.t)), qPrintable(fault.what));
        if (m_plan.verbose) {
            for (const QString &line : fault.evidence)
                std::printf("      %s\n", qPrintable(line));
        }
    }
    if (m_plan.verbose) {
        for (const Checker::Broken &fault : std::as_const(broken)) {
            std::printf("  [%d] %s: %s\n", fault.property, qPrintable(checker.at(fault.t)), qPrintable(fault.what));
        }
    }
    // The replay command repeats the run's settings. leases and exchange add a flag only when they
    // are off, and fuse only when it is on. near is always given either way, so a replay does not
    // draw it anew. For example, leases on and exchange off add just " --no-exchange".
    const QString replay = QStringLiteral(" --writers %1 --copies %2 --ops %3 --seconds %4 --kinds %5%6%7%8%9")
                               .arg(m_plan.writers)
                               .arg(m_plan.copies)
                               .arg(m_plan.ops)
                               .arg(m_plan.seconds)
                               .arg(m_plan.kinds.join(QLatin1Char(',')))
                               .arg(m_plan.leases ? "" : " --no-leases")
                               .arg(m_plan.exchange ? "" : " --no-exchange")
                               .arg(m_plan.fuse ? " --fuse" : "")
                               .arg(m_plan.near ? " --near-limit" : " --no-near-limit")
        + QStringLiteral(" --slow %1").arg(m_plan.slow)
        + (m_plan.fault.isEmpty() ? QString() : QStringLiteral(" --fault ") + m_plan.fault);
    std::printf("writerfuzz: replay: quillory_writerfuzz --seed %llu%s\n", (unsigned long long)m_plan.seed, qPrintable(replay));
    // Reached only by a failed run, since a passing run returned above; only then can the world be
    // kept.
    if (m_keep) {
        world.keep();
        std::printf("writerfuzz: the world is kept in %s (logs in run/logs)\n", qPrintable(world.root()));
    }
    std::fflush(stdout);
    return 1;
}

} // namespace fuzz
