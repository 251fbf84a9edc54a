#pragma once

// The rule for every loop that lets events run (a walk): the busy check, the breath and the
// guard that keeps the windows a walk uses. Implemented in Application.cpp. Includes no
// widget header, so widget-free code may breathe.

#include <QList>
#include <QPointer>
#include <QtGlobal>
#include <initializer_list>

namespace platform {

class Window;

// Whether a walk (or anything holding a BusyGuard) is in progress: the one check every entry
// point that would start a walk makes before it does anything.
bool busy();

// How often a walk lets events run by default: every this many rows (every row would cost
// more than the walk).
constexpr int kRowsPerBreath = 512;

// A walk: a loop that lets pending events run ("breathes") while it works. Every such loop in
// the program follows one rule, kept here:
//  - one walk at a time: a Walk made while the program is busy() is refused (started() is
//    false) and its caller returns at once, doing nothing; so is a walk asked for once a quit
//    was asked, or on a window that has closed;
//  - a window the walk uses (use()) is not closed under it: a close of it (the user's, Ctrl+W,
//    the quit) asks the walk to stop at its next breath, and happens once the walk has ended;
//    the quit likewise waits for the walk's end, however it was asked (File > Quit, Ctrl+Q, a
//    quit signal, the last window's close). A window closed while a walk runs is deleted only
//    after the walk, once control is back in the event loop. So a sheet the walk shows can be
//    closed by the user only as a cancel of the walk, and no walk touches a window that has
//    gone;
//  - after every breath the walk asks breathe()'s answer (or stopped()) and ends early when
//    asked to stop: a breath answers "stop" once a quit was asked, a close that cancels asked
//    for it, or a window the walk uses has gone.
// Code that runs inside a walk but does not own it (a helper that collects rows) breathes
// through platform::breathe(), which serves the walk in progress.
class Walk
{
public:
    // What a close of a window the walk uses does: wait for the walk's end, or also cancel
    // the walk (a sheet that shows the walk's progress).
    enum class Closing { Waits, Cancels };

    // Starts a walk that uses the windows given (their closes wait) unless one runs.
    explicit Walk(std::initializer_list<Window *> windows = {});
    ~Walk();
    Walk(const Walk &) = delete;
    Walk &operator=(const Walk &) = delete;

    // False when another walk was running: the caller does nothing.
    bool started() const { return m_started; }
    // The walk uses a window from now on.
    void use(Window *window, Closing closing = Closing::Waits);
    // The walk no longer uses the window; a close that waited for the walk happens now.
    void release(Window *window);

    // Lets events run after every rowsPerBreath()-th row (`done` rows done so far, from 1);
    // answers whether the walk goes on.
    bool breathe(qsizetype done);
    // Lets events run now; answers whether the walk goes on.
    bool breatheNow();
    // A close that cancels the walk or the quit asked the walk to stop, or a window it uses
    // has gone.
    bool stopped() const;
    void stop() { m_stop = true; }
    // The quit waits for the walk's end (so a stopped walk starts nothing more).
    bool quitWaits() const { return m_quitWaits; }

    // The walk in progress (the outermost one), or nullptr.
    static Walk *current();
    // The breath interval (kRowsPerBreath unless a test sets another; 0 puts the default back).
    static int rowsPerBreath();
    static void setRowsPerBreath(int rows);

    // For Window and Application: answers true when the close of `window` must wait for the
    // walk in progress (which closes the window at its end).
    static bool deferClose(Window *window);
    // Answers true when the quit must wait for the walk in progress: the walk is asked to stop
    // and quits at its end.
    static bool deferQuit();

private:
    bool m_started = false;
    bool m_stop = false;
    bool m_quitWaits = false;
    QList<QPointer<Window>> m_uses;
    QList<QPointer<Window>> m_cancelledByClose;
    QList<QPointer<Window>> m_closeAtEnd;
};

// Breathes for the walk in progress (see Walk::breathe); without one, lets no events run,
// warns at the pace's breaths and answers true.
bool breathe(qsizetype done);
// Lets events run now, for the walk in progress (see Walk::breatheNow); without one, lets none
// run and warns.
bool breatheNow();

} // namespace platform
