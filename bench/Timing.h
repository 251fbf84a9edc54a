#pragma once

// The bench's measures, shared by its measuring children.

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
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

} // namespace benchtiming
