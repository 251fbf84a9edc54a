#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

class Application;

// SIGTERM, SIGHUP and SIGINT (a logout, a service manager, Ctrl+C in a terminal) quit the
// program as its Quit command does: the windows save what they hold, the window positions are
// written, and the event loop ends with exit code 0.
//
// The handler does nothing but write the signal's number to a socket pair; a QSocketNotifier on
// the other end hands it to the event loop, where the quit runs. A dialog running its own
// event loop (a message, a question, the folder chooser, a menu) is closed as cancelled first,
// and the quit runs once control is back in the main loop. A signal while the quit is under
// way closes a message the quit shows, unanswered, so that the quit goes on (what it said is in
// the log too); it never starts a second quit.
//
// One at a time: the handlers are the program's while it lives. When it goes before the event
// loop has ended (a test), the previous ones come back. When it goes after (the program is
// ending: the application object, static objects and Qt are torn down), a further quit signal
// is absorbed until the process exits, so a signal that crosses the quit (the second of two,
// or one sent as Ctrl+Q quits) never ends the process by the signal instead of exit code 0.
// The absorbing handler is a function, not SIG_IGN, so a program started meanwhile gets the
// signals' default actions. A signal ignored when the program started stays ignored throughout.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(Application *app);
    ~QuitSignals() override;

    // Whether the handlers are in place.
    bool isValid() const { return m_notifier != nullptr; }

signals:
    // A signal arrived (its number), on the main thread.
    void received(int signal);

private:
    void readSignals();
    void quit();
    void quitOnceDialogsAreClosed();
    // Closes the menu and the dialog that run an event loop of their own over the main one;
    // answers whether there was one.
    static bool closeNestedDialogs();

    Application *m_app;
    QSocketNotifier *m_notifier = nullptr;
    // A quit waits for a dialog's event loop to end.
    bool m_quitPending = false;
    // The event loop has ended: the program is going.
    bool m_loopEnded = false;
};

} // namespace platform
