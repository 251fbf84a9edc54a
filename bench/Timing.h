#pragma once

// The bench's measures, shared by its measuring children.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace benchtiming {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// How long `f` takes, in milliseconds.
template<typename F>
double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The system's monotonic clock, which every process reads alike, in nanoseconds.
inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest time between two turns of the event loop while it runs.
class Ticks
{
public:
    Ticks()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }

    // Lets the loop run a while longer (what is left to draw holds the window too), then
    // answers the longest time, in ms.
    double settle()
    {
        QEventLoop after;
        QTimer::singleShot(500, &after, &QEventLoop::quit);
        after.exec();
        m_timer.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return m_longest / 1e6;
    }

    // The longest time so far, and the time since the last turn (ms): what the loop has not
    // yet seen.
    double longestSoFar() const { return m_longest / 1e6; }
    double sinceLastTurn() const { return (m_clock.nsecsElapsed() - m_last) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Tells the parent, while the event loop runs, when it last turned ("turn_at", ms on the
// monotonic clock, at most every 100 ms) and the longest time it has not turned so far
// ("longest_so_far", ms, once over 50 ms): a child stopped in a freeze is timed by them.
class Heartbeat
{
public:
    explicit Heartbeat(std::function<void(const char *, double)> report)
        : m_report(std::move(report))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = monotonicNs();
            const qint64 gap = now - m_last;
            m_last = now;
            if (gap > m_longest) {
                m_longest = gap;
                if (gap > 50000000)
                    m_report("longest_so_far", gap / 1e6);
            }
            if (now - m_reported >= 100000000) {
                m_reported = now;
                m_report("turn_at", now / 1e6);
            }
        });
        m_last = monotonicNs();
        m_timer.start();
    }

private:
    std::function<void(const char *, double)> m_report;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_reported = 0;
    qint64 m_longest = 0;
};

} // namespace benchtiming
