#include "platform/AsideWork.h"

#include "platform/Walk.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

namespace {

// Work that ends within this time lets no events run at all: the caller goes on as if it had
// done the work itself.
constexpr std::chrono::milliseconds kQuietFor{50};
// How often the waiting GUI thread lets events run after that, while the work goes on.
constexpr std::chrono::milliseconds kBreathEvery{5};

// The stop flag of the work running on this thread, set by the GUI thread that waits for it.
thread_local const std::atomic<bool> *t_stopAsked = nullptr;

} // namespace

bool asideStopAsked()
{
    return t_stopAsked && t_stopAsked->load();
}

void runAside(const std::function<void()> &work)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::atomic<bool> stopAsked = false;
    std::thread worker([&] {
        t_stopAsked = &stopAsked;
        work();
        t_stopAsked = nullptr;
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_all();
    });
    const auto isDone = [&done] { return done; };
    std::unique_lock<std::mutex> lock(mutex);
    if (!ended.wait_for(lock, kQuietFor, isDone)) {
        lock.unlock();
        // The walk in progress breathes, else one of this wait's own; none can start while the
        // program is busy otherwise (the wait then holds, as the work would have).
        std::optional<Walk> own;
        if (!Walk::current())
            own.emplace();
        const bool breathes = Walk::current() != nullptr;
        lock.lock();
        while (!ended.wait_for(lock, breathes ? kBreathEvery : std::chrono::milliseconds(1000), isDone)) {
            if (!breathes)
                continue;
            lock.unlock();
            // The work is not stopped by the breath's answer: a quit or a close waits for the
            // walk's end, which comes when the work has ended. The work may ask for it.
            if (!breatheNow())
                stopAsked = true;
            lock.lock();
        }
    }
    lock.unlock();
    worker.join();
}

} // namespace platform
