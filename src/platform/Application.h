#pragma once

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <functional>

#include "platform/Walk.h"

namespace platform {

class Window;
class MenuBar;

// The application object: Qt's application with menu commands bound by item name, the
// application-level events, the cancel key and the busy guard of long listings.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    static Application *instance();

    // A menu handler answers whether it took the command, and nothing else: a handler that
    // carried the command out answers true, so no other handler runs it again.
    using MenuHandler = std::function<bool()>;
    void addMenuHandler(const QString &itemName, MenuHandler handler);
    bool hasMenuHandler(const QString &itemName) const;

    // Runs a menu command: the frontmost window's handler first; when it answers false or has
    // none, the application's. Answers whether a handler took it.
    bool dispatchMenuCommand(const QString &itemName);

    // Lets the item states of a menu bar be decided: AutoEnable items enabled, the rest
    // disabled, then the application's and the frontmost window's EnableMenuItems events; an
    // item no handler in reach answers (the frontmost window's or the application's) is
    // disabled then.
    void updateMenuItems(MenuBar *bar);

    // The frontmost window of the program (never one that has closed), or nullptr.
    Window *frontmostWindow() const;
    // Every window of the program that exists, hidden ones included.
    QList<Window *> windows() const;
    int windowCount() const;

    // Quits the standard way: every window is closed (told that the application quits),
    // then the Close event runs and the event loop ends. A walk in progress is asked to stop
    // and the quit runs at its end, the windows hidden meanwhile; while a dialog runs its own
    // event loop (ModalLoop) the quit runs once the last such loop has ended.
    void quitApplication();
    bool isQuitting() const { return m_quitting; }
    // Whether a quit is under way or was asked for and waits for the event loop (Ctrl+Q over
    // a message): code that goes on after a message opens no new dialog then.
    bool quitAsked() const { return m_quitting || m_quitAsked; }
    // A quit was asked for and comes once the event loop gets to it (a quit signal that waits
    // for a dialog to close): a walk stops at its next breath and none starts.
    void noteQuitAsked() { m_quitAsked = true; }
    // Lets a test run the program again after a quit.
    void resetQuitting()
    {
        m_quitting = false;
        m_quitAsked = false;
        m_quitAfterModalLoops = false;
        m_hiddenForQuit.clear();
    }
    // The quit command (File > Quit, Ctrl+Q) from any window: the frontmost window's or the
    // application's handler, then the standard quit unless a handler took the command.
    void quitCommand();

    // Whether closing the last visible window of the program quits it (the running program
    // sets it at start; Linux has no Dock to bring a window back).
    void setQuitsWithLastWindow(bool quits) { m_quitsWithLastWindow = quits; }
    bool quitsWithLastWindow() const { return m_quitsWithLastWindow; }
    // After a window closed, or hid itself when asked to close: quits when no window of the program is visible
    // and none shows up before the next pass of the event loop.
    void windowWentAway();

    // Whether the cancel key (Escape or Ctrl+.) was pressed since the last call.
    bool userCancelled();
    // Lets pending events run, from inside a long loop.
    static void letEventsRun();

    // A listing, group rewrite or build in progress; entry points that would start another
    // such walk do nothing while it is set (see Walk, and busy() below).
    bool isBusy() const { return m_busy > 0; }

    void registerWindow(Window *w);
    void unregisterWindow(Window *w);
    // Deletes a window that has closed, once control is back in the event loop: not while the
    // handler of any event (a key on one of its controls, the signals Qt sends for it, the
    // message that handler shows) still runs, however deep. A window the quit closes goes only
    // when the quit has closed every window and told the program: a message shown meanwhile
    // runs events, and would otherwise delete a window whose menu is still handling the Quit
    // command. Nor does a window go while a walk or a dialog's own event loop runs: the code
    // under them may still use it; it goes when they have ended.
    void disposeClosedWindow(Window *w);

    // Counts the events being handled, for disposeClosedWindow.
    bool notify(QObject *receiver, QEvent *event) override;

    // Marks a message box that only informs (one button): Ctrl+Q over it closes it and quits.
    // A question is not marked, and waits for its answer.
    static void markInformingMessage(QWidget *box);
    // Marks a window of the program that asks a question (the group delete warning): Ctrl+Q
    // over it does nothing, and the question waits for its answer, as a question's message
    // box does. Other windows without a menu bar of their own quit on Ctrl+Q.
    static void markQuestion(QWidget *window);

protected:
    // The application's events; the subclass overrides what it handles.
    virtual void eventOpen() {}
    virtual void eventActivate() {}
    virtual void eventClose() {}
    virtual void eventEnableMenuItems(MenuBar *) {}

public:
    // Raises the Open event now; it is raised once.
    void open();
    // Raises the Open event once the event loop runs.
    void scheduleOpen();

    friend class BusyGuard;
    friend class Walk;
    friend class ModalLoop;

signals:
    // The standard quit has closed the windows and is ending the event loop.
    void quitRequested();
    // A menu handler ran for a command: `owner` is the window or the application that holds it,
    // `handled` its answer.
    void menuHandlerRan(const QString &itemName, QObject *owner, bool handled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QString, MenuHandler> m_handlers;
    QList<QPointer<Window>> m_windows;
    QList<QPointer<Window>> m_closedByQuit;
    bool m_quitClosesWindows = false;
    void deleteWindowsClosedByQuit();
    // Deletes a closed window now, or once no walk, no dialog's loop and no event's handler runs.
    void deleteClosedWindow(Window *w);
    bool windowDeletesWait() const;
    // The windows whose delete waits for the end of a walk, a dialog's loop or a handler.
    QList<QPointer<Window>> m_heldDeletes;
    void deleteHeldWindows();
    // The windows a quit that waits for a walk took from the screen (shown again when a window
    // refuses the quit).
    QList<QPointer<Window>> m_hiddenForQuit;
    void hideWindowsForQuit();
    void showWindowsHiddenForQuit();
    // How many dialogs run their own event loop (ModalLoop) now.
    int m_modalLoops = 0;
    bool m_quitAfterModalLoops = false;
    void modalLoopEnded();
    // What Ctrl+Q does over a window of the program; false when the key is left to the window.
    // `menuShut`: a popup kept the key from the window's menu bar.
    bool quitKeyOver(QWidget *window, bool menuShut);
    bool quitKeyOverPopup(QWidget *popup);
    bool quitKeyOverMessage(QWidget *window);
    bool quitKeyOverDialog(QWidget *window);
    // Gives the activation a window took while a modal window blocks it back to that window.
    void handBackActivation(QWidget *window);
    bool m_quitting = false;
    bool m_quitAsked = false;
    bool m_cancelPressed = false;
    bool m_opened = false;
    bool m_quitsWithLastWindow = false;
    int m_busy = 0;
};

// A dialog's own event loop over the main one (a message, a question, the folder chooser, the
// print dialog, a popup menu): every such loop of the platform layer runs inside one. While one
// runs, no closed window is deleted (the code that opened the dialog may belong to it) and the
// quit waits: it runs from the event loop once the last such dialog has ended.
class ModalLoop
{
public:
    ModalLoop();
    ~ModalLoop();
    ModalLoop(const ModalLoop &) = delete;
    ModalLoop &operator=(const ModalLoop &) = delete;
};

// Marks the program busy for the life of the guard.
class BusyGuard
{
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;
};

} // namespace platform
