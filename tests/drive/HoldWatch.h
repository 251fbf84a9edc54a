#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace drive {

// Writes one whole line on standard output, whichever thread writes it.
void tellLine(const QByteArray &line);

// One field of a tab-separated line: a group or family name may hold a tab or a line break of
// its own (a pasted name), which would otherwise split the line the driver reads.
QByteArray lineField(const QString &text);
QString fromLineField(const QByteArray &field);

// Meters the event loop of one start: a thread of its own posts a ping to the main thread and
// waits for its answer, again and again. A dialog's loop and a walk's breath answer pings as
// the main loop does; only code that lets no events run leaves one unanswered. A ping left
// unanswered for longer than the limit is a hold: the watch says so on standard output
// ("HOLD <ms> <phase>"), writes the main thread's stack (taken with gdb, or from inside the
// process where gdb cannot be run) to standard error between marker lines, and once the loop
// answers says how long it held ("HELD <ms> <phase>", the time gdb stopped the process left
// out). The longest wait of the start is told at its end ("LONGEST <ms> <phase>").
class HoldWatch : public QObject
{
    Q_OBJECT
public:
    // limitMs 0: the watch only meters.
    explicit HoldWatch(int limitMs, QObject *parent = nullptr);
    ~HoldWatch() override;

    // Starts pinging; the watch counts from the first answer on (the event loop's start).
    void start();
    // Stops the thread (before the event loop has ended for good).
    void stop();

    // What the program is doing, for the reports: "start", "action 12 (...)", "quit".
    void setPhase(const QString &phase);
    // The longest answered wait so far and its phase.
    qint64 longestMs() const { return m_longestMs; }
    QString longestPhase() const;

    // The marker lines around a stack on standard error.
    static const char *stackBegin() { return "--- HOLD: the main thread's stack ---"; }
    static const char *stackEnd() { return "--- HOLD: end of stack ---"; }

private:
    void run();
    void answer(qint64 sentNs);
    void takeStack();

    const int m_limitMs;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // Set by the main thread when it answers; read by the watch.
    std::atomic<qint64> m_answeredNs{0};
    std::atomic<bool> m_outstanding{false};
    std::atomic<bool> m_armed{false};
    QString m_phase;          // guarded by m_mutex
    qint64 m_longestMs = 0;   // main thread only
    QString m_longestPhase;   // guarded by m_mutex
};

// Monotonic time in nanoseconds, the same clock in every process of the machine.
qint64 monotonicNs();

} // namespace drive
