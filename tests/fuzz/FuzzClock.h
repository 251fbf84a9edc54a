#pragma once

// One clock for every process of a run: the monotonic clock, in nanoseconds, which all the
// processes of one machine share, so that the writers' and the copies' logs can be set side by side.

#include <QtGlobal>

#include <chrono>
#include <thread>
#include <time.h>

namespace fuzz {

inline qint64 nowNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace fuzz
