#include "platform/ProgramEnd.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_mutex;
std::condition_variable g_ended;
// The leavable works running now, by name (one entry each).
std::vector<const char *> g_running;
// The quit's first ask.
std::optional<Clock::time_point> g_quitAsked;

} // namespace

ProgramEnd::Leavable::Leavable(const char *what)
    : m_what(what)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_running.push_back(m_what);
}

ProgramEnd::Leavable::~Leavable()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (const auto it = std::find(g_running.begin(), g_running.end(), m_what); it != g_running.end())
        g_running.erase(it);
    g_ended.notify_all();
}

void ProgramEnd::quitAsked()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_quitAsked)
        g_quitAsked = Clock::now();
}

void ProgramEnd::forgetQuit()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_quitAsked.reset();
}

int ProgramEnd::finish(int code)
{
    QByteArray left;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        const Clock::time_point now = Clock::now();
        const Clock::time_point deadline = std::max(g_quitAsked.value_or(now) + std::chrono::milliseconds(kWaitMs),
                                                    now + std::chrono::milliseconds(kLeastWaitMs));
        if (g_ended.wait_until(lock, deadline, [] { return g_running.empty(); }))
            return code;
        for (const char *what : g_running) {
            if (!left.contains(what))
                left += (left.isEmpty() ? "" : ", ") + QByteArray(what);
        }
    }
    qWarning("The program ends without waiting for %s, which has not ended within the quit's time (a file "
             "or folder that does not answer can hold it for good).",
             left.constData());
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    // What the exit's own check would have found; what the running threads and the objects not
    // torn down still hold is not a leak.
    __lsan_do_leak_check();
#endif
    // Handlers registered with std::at_quick_exit run (a private temporary folder removed);
    // no destructor does.
    std::quick_exit(code);
}

} // namespace platform
