#include "drive/HoldWatch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cxxabi.h>
#include <cstdlib>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace drive {

void tellLine(const QByteArray &line)
{
    ::flockfile(stdout);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    ::funlockfile(stdout);
}

QByteArray lineField(const QString &text)
{
    return text.toUtf8().toPercentEncoding(QByteArray(" !\"#$&'()*+,-./:;<=>?@[\\]^_`{|}~"));
}

QString fromLineField(const QByteArray &field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

qint64 monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

namespace {

pthread_t g_mainThread;
// The main thread's frames, taken by its own signal handler.
void *g_frames[80];
std::atomic<int> g_frameCount{-1};

void tell(const QByteArray &line)
{
    tellLine(line);
}

void tellError(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

// The main thread takes its own frames where it stands (the watch names them).
void takeOwnFrames(int)
{
    g_frameCount = ::backtrace(g_frames, 80);
}

// "lib.so(_ZN3Foo3barEv+0x12) [0x7f..]" with the function's name demangled.
QByteArray demangled(const char *symbol)
{
    QByteArray line(symbol);
    const int open = line.indexOf('('), plus = line.indexOf('+', open);
    if (open < 0 || plus < 0)
        return line;
    const QByteArray mangled = line.mid(open + 1, plus - open - 1);
    int status = 0;
    char *name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status != 0 || !name)
        return line;
    line = QByteArray(name) + "  (" + line.left(open) + ')';
    std::free(name);
    return line;
}

// The main thread's frames now, by name where its library exports the name.
QByteArray ownFrames()
{
    g_frameCount = -1;
    ::pthread_kill(g_mainThread, SIGURG);
    for (int waited = 0; g_frameCount < 0 && waited < 2000; waited += 5)
        ::usleep(5000);
    const int n = g_frameCount;
    if (n <= 0)
        return "(the main thread did not answer)\n";
    QByteArray text;
    char **symbols = ::backtrace_symbols(g_frames, n);
    // The first frames are the handler's own.
    for (int i = 2; i < n && symbols; ++i)
        text += '#' + QByteArray::number(i - 2) + "  " + demangled(symbols[i]) + '\n';
    std::free(symbols);
    return text;
}

// The frames of gdb's backtrace: from its "#0" (the last one: "thread 1" shows the first frame
// too) to its last frame line.
QByteArray framesOf(const QByteArray &gdbOutput)
{
    const int first = gdbOutput.lastIndexOf("\n#0 ");
    if (first < 0)
        return {};
    QByteArray frames;
    for (const QByteArray &line : gdbOutput.mid(first + 1).split('\n')) {
        if (line.startsWith('#') || line.startsWith(' '))
            frames += line + '\n';
        else if (!frames.isEmpty())
            break;
    }
    return frames;
}

} // namespace

HoldWatch::HoldWatch(int limitMs, QObject *parent)
    : QObject(parent)
    , m_limitMs(limitMs)
{
    g_mainThread = ::pthread_self();
#ifdef PR_SET_PTRACER
    // Where the system lets only a process's ancestors trace it, gdb (started by this process)
    // is let in.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
#endif
    // The first backtrace loads the unwinder (a malloc): done here, so that the handler never
    // does it inside a malloc it interrupted.
    void *warm[4];
    ::backtrace(warm, 4);
    struct sigaction action{};
    action.sa_handler = takeOwnFrames;
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGURG, &action, nullptr);
    m_phase = QStringLiteral("start");
}

HoldWatch::~HoldWatch()
{
    stop();
}

void HoldWatch::start()
{
    m_thread = std::thread([this] { run(); });
}

void HoldWatch::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HoldWatch::setPhase(const QString &phase)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phase = phase;
}

QString HoldWatch::longestPhase() const
{
    std::lock_guard<std::mutex> lock(const_cast<std::mutex &>(m_mutex));
    return m_longestPhase;
}

// State shared by the watch thread and the main thread's answer: the ping in flight.
namespace {
std::atomic<qint64> g_sentNs{0};
std::atomic<qint64> g_pausedNs{0};  // how long gdb stopped the process during this ping
std::atomic<bool> g_reported{false};
std::mutex g_waitPhaseMutex;
QString g_waitPhase;
QString g_reportedPhase;
} // namespace

void HoldWatch::answer(qint64 sentNs)
{
    const qint64 waitedMs = (monotonicNs() - sentNs - g_pausedNs.load()) / 1000000;
    QString phase;
    {
        std::lock_guard<std::mutex> lock(g_waitPhaseMutex);
        phase = g_reported ? g_reportedPhase : g_waitPhase;
        g_waitPhase.clear();
    }
    if (phase.isEmpty()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        phase = m_phase;
    }
    if (m_armed && waitedMs > m_longestMs) {
        m_longestMs = waitedMs;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_longestPhase = phase;
    }
    if (g_reported.exchange(false))
        tell("HELD " + QByteArray::number(waitedMs) + ' ' + phase.toUtf8());
    g_pausedNs = 0;
    m_armed = true;
    m_outstanding = false;
}

void HoldWatch::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(20));
        if (m_stop)
            break;
        const qint64 now = monotonicNs();
        if (!m_outstanding) {
            m_outstanding = true;
            g_sentNs = now;
            QMetaObject::invokeMethod(this, [this, now] { answer(now); }, Qt::QueuedConnection);
            continue;
        }
        if (!m_armed)
            continue;
        const qint64 waitedMs = (now - g_sentNs.load() - g_pausedNs.load()) / 1000000;
        if (waitedMs >= 100) {
            std::lock_guard<std::mutex> phaseLock(g_waitPhaseMutex);
            if (g_waitPhase.isEmpty())
                g_waitPhase = m_phase;
        }
        if (m_limitMs > 0 && waitedMs > m_limitMs && !g_reported) {
            QString phase;
            {
                std::lock_guard<std::mutex> phaseLock(g_waitPhaseMutex);
                phase = g_waitPhase.isEmpty() ? m_phase : g_waitPhase;
                g_reportedPhase = phase;
            }
            g_reported = true;
            tell("HOLD " + QByteArray::number(waitedMs) + ' ' + phase.toUtf8());
            lock.unlock();
            const qint64 before = monotonicNs();
            takeStack();
            g_pausedNs += monotonicNs() - before;
            lock.lock();
        }
    }
}

void HoldWatch::takeStack()
{
    // At once, where it stands; then gdb's fuller view (with files and lines), which may come
    // a little later.
    tellError(QByteArray("\n") + stackBegin() + "\n(taken inside the process at the limit)\n" + ownFrames());
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    QByteArray out = QFile::encodeName(QDir::tempPath() + QStringLiteral("/quillory-hold-XXXXXX"));
    const int fd = ::mkstemp(out.data());
    QByteArray frames;
    if (fd >= 0) {
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, fd, 1);
        ::posix_spawn_file_actions_adddup2(&actions, fd, 2);
        const char *argv[] = {"gdb", "-nx", "-batch", "-p", pid.constData(),
                              "-ex", "set pagination off", "-ex", "set print frame-arguments scalars",
                              "-ex", "thread 1", "-ex", "bt 60", nullptr};
        pid_t gdb = -1;
        if (::posix_spawnp(&gdb, "gdb", &actions, nullptr, const_cast<char **>(argv), environ) == 0) {
            // gdb may take long to read the program's symbols on a loaded machine.
            int status = 0;
            for (int waited = 0; ::waitpid(gdb, &status, WNOHANG) == 0; waited += 50) {
                if (waited > 120000) {
                    ::kill(gdb, SIGKILL);
                    ::waitpid(gdb, &status, 0);
                    break;
                }
                ::usleep(50000);
            }
        }
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(fd);
        QFile file(QFile::decodeName(out));
        if (file.open(QIODevice::ReadOnly))
            frames = framesOf('\n' + file.readAll());
        ::unlink(out.constData());
    }
    tellError(frames.isEmpty() ? QByteArray("(gdb gave no stack)\n")
                               : "(taken by gdb, thread 1)\n" + frames);
    tellError(QByteArray(stackEnd()) + '\n');
}

} // namespace drive
