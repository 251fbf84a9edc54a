#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class QThread;

namespace fonts {

// fontconfig's first reading of the installed fonts, and Qt's of fontconfig's list into its font
// database, on a thread of its own. With its caches
// cold (a new user, fonts just installed, a cleared cache folder) it takes seconds, and no text
// can be drawn before it ends; on its own thread the program puts its first window on screen
// and keeps it drawn meanwhile. While it runs, nothing on the main thread may ask fontconfig
// or Qt's font database for anything (a second reading would start beside it):
// layout fonts keep the application's font, and text waits for ready().
class FontconfigStart : public QObject
{
    Q_OBJECT
public:
    static FontconfigStart &instance();

    // Starts the reading, unless one runs. Without it, fonts are ready at once. Tests give a
    // reading of their own, to hold the fonts back for as long as they need.
    void begin(std::function<void()> reading = {});
    // Whether the reading has begun and not yet ended.
    bool isReading() const { return m_reading; }
    // Waits up to `ms` for the reading to end (a warm cache ends it in a few milliseconds);
    // answers whether it has ended.
    bool waitFor(int ms);
    // Runs `action` now when fonts are ready, else when they become ready (queued, on the main
    // thread), unless `context` has gone by then.
    void whenReady(QObject *context, std::function<void()> action);

signals:
    // The reading has ended: text can be drawn.
    void ready();

private:
    void finish();

    QThread *m_thread = nullptr;
    bool m_reading = false;
    bool m_quitWatched = false;
    std::atomic<bool> m_stop = false; // the program quits: the listing beside the reading gives up
};

} // namespace fonts
