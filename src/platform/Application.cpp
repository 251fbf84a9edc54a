#include "platform/Application.h"

#include "platform/MenuBar.h"
#include "platform/ProgramEnd.h"
#include "platform/FontServices.h"
#include "platform/Window.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QMessageBox>
#include <QTimer>

#include <utility>

namespace platform {

namespace {

// How many events are being handled on this thread now (nested ones counted), and whether it
// is the application's thread.
thread_local int t_handlerDepth = 0;
thread_local bool t_applicationThread = false;

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    t_applicationThread = true;
    setQuitOnLastWindowClosed(false);
    // The program's style: names and phrases in the widgets' own text fall back through its
    // short list.
    fontServices().applicationMade();
    installEventFilter(this);
    connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A quit on its way brings no window back.
        if (state == Qt::ApplicationActive && m_opened && !quitAsked())
            eventActivate();
    });
}

Application::~Application() = default;

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

void Application::addMenuHandler(const QString &itemName, MenuHandler handler)
{
    m_handlers.insert(itemName.toLower(), std::move(handler));
}

bool Application::hasMenuHandler(const QString &itemName) const
{
    return m_handlers.contains(itemName.toLower());
}

bool Application::dispatchMenuCommand(const QString &itemName)
{
    if (QPointer<Window> front = frontmostWindow(); front && front->hasMenuHandler(itemName)) {
        const bool handled = front->handleMenuCommand(itemName);
        emit menuHandlerRan(itemName, front, handled);
        if (handled)
            return true;
    }
    auto it = m_handlers.constFind(itemName.toLower());
    if (it == m_handlers.constEnd())
        return false;
    const MenuHandler handler = *it;
    const bool handled = handler();
    emit menuHandlerRan(itemName, this, handled);
    return handled;
}

void Application::updateMenuItems(MenuBar *bar)
{
    if (!bar)
        return;
    bar->resetToAutoEnable();
    eventEnableMenuItems(bar);
    Window *front = frontmostWindow();
    if (front)
        front->eventEnableMenuItems(bar);
    // An item that no handler in reach answers would do nothing when chosen: it is disabled.
    // (The quit item always quits.)
    for (const MenuItem &menu : bar->menus()) {
        for (const MenuItem &item : menu.children) {
            if (item.kind == MenuItem::Separator || item.kind == MenuItem::QuitItem || !bar->isEnabled(item.name))
                continue;
            if (!hasMenuHandler(item.name) && !(front && front->hasMenuHandler(item.name)))
                bar->setEnabled(item.name, false);
        }
    }
}

Window *Application::frontmostWindow() const
{
    QWidget *active = activeWindow();
    while (active) {
        // A window that has closed is no longer in front, even before Qt has moved the focus.
        if (auto *w = qobject_cast<Window *>(active); w && !w->isClosed())
            return w;
        active = active->parentWidget();
    }
    // Without a focused window (offscreen, or while the program is in the background) the
    // most recently activated visible window counts as the front one.
    for (auto it = m_windows.crbegin(); it != m_windows.crend(); ++it) {
        if (*it && (*it)->isVisible())
            return *it;
    }
    return nullptr;
}

QList<Window *> Application::windows() const
{
    QList<Window *> list;
    for (const auto &w : m_windows) {
        if (w)
            list.append(w);
    }
    return list;
}

int Application::windowCount() const
{
    return windows().size();
}

void Application::registerWindow(Window *w)
{
    m_windows.removeAll(nullptr);
    m_windows.removeAll(w);
    m_windows.append(w);
}

void Application::unregisterWindow(Window *w)
{
    m_windows.removeAll(w);
    m_windows.removeAll(nullptr);
}

void Application::quitApplication()
{
    if (m_quitting)
        return;
    // The quit's time counts from its first ask (ProgramEnd): the process ends within it,
    // whatever a thread of the program waits for in the system.
    ProgramEnd::quitAsked();
    // A walk in progress stops at its next breath and quits at its end. Work it cannot stop
    // (an edit waiting for another program's writer) may take a few seconds more: the windows go
    // from the screen at once, so that the quit is answered, and close when it comes.
    if (Walk::deferQuit()) {
        m_quitAsked = true;
        hideWindowsForQuit();
        return;
    }
    // A dialog runs its own event loop over the main one: the code that opened it goes on
    // first, with its windows, and the quit runs from the event loop after the last dialog.
    if (m_modalLoops > 0) {
        m_quitAsked = true;
        m_quitAfterModalLoops = true;
        return;
    }
    m_quitting = true;
    m_quitClosesWindows = true;
    // Front to back, as the windows stand.
    const QList<Window *> list = windows();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        QPointer<Window> w = *it;
        if (w && !w->isClosed()) {
            if (!w->close() && w) {
                // A window refused: the quit is cancelled, and the windows it hid come back.
                m_quitting = false;
                m_quitAsked = false;
                ProgramEnd::forgetQuit();
                deleteWindowsClosedByQuit();
                showWindowsHiddenForQuit();
                return;
            }
        }
    }
    m_hiddenForQuit.clear();
    eventClose();
    emit quitRequested();
    deleteWindowsClosedByQuit();
    QCoreApplication::quit();
}

void Application::hideWindowsForQuit()
{
    // A dialog's own loop waits for its answer: its windows stay where it can be given.
    if (m_modalLoops > 0)
        return;
    for (Window *w : windows()) {
        if (w->isVisible() && !w->isClosed()) {
            m_hiddenForQuit.append(w);
            w->hide();
        }
    }
}

void Application::showWindowsHiddenForQuit()
{
    const QList<QPointer<Window>> hidden = std::exchange(m_hiddenForQuit, {});
    for (const QPointer<Window> &w : hidden) {
        if (w && !w->isClosed())
            w->show();
    }
}

void Application::disposeClosedWindow(Window *w)
{
    if (m_quitClosesWindows)
        m_closedByQuit.append(w);
    else
        deleteClosedWindow(w);
}

void Application::deleteWindowsClosedByQuit()
{
    m_quitClosesWindows = false;
    const QList<QPointer<Window>> closed = std::exchange(m_closedByQuit, {});
    for (const QPointer<Window> &w : closed) {
        if (w)
            deleteClosedWindow(w);
    }
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    {
        struct Depth {
            Depth() { ++t_handlerDepth; }
            ~Depth() { --t_handlerDepth; }
        } depth;
        handled = QApplication::notify(receiver, event);
    }
    // Control is back in the event loop: the windows closed while events were handled go now.
    if (t_handlerDepth == 0 && t_applicationThread && !m_heldDeletes.isEmpty())
        deleteHeldWindows();
    return handled;
}

bool Application::windowDeletesWait() const
{
    return m_modalLoops > 0 || Walk::current() || t_handlerDepth > 0;
}

void Application::deleteClosedWindow(Window *w)
{
    // The code under a walk, a dialog's loop or an event's handler may still use the window: it
    // goes once they have ended (from notify, when the outermost handler has returned). Qt's
    // deferred delete posted here, inside the close event that Qt sends nested in the handler
    // that closed the window, would run in the next loop that handler opens (a message), with
    // the handler and the signals Qt still sends for its control on the stack.
    if (windowDeletesWait()) {
        if (!m_heldDeletes.contains(w))
            m_heldDeletes.append(w);
        return;
    }
    w->deleteLater();
}

void Application::deleteHeldWindows()
{
    if (windowDeletesWait())
        return;
    const QList<QPointer<Window>> held = std::exchange(m_heldDeletes, {});
    for (const QPointer<Window> &w : held) {
        if (w)
            w->deleteLater();
    }
}

void Application::modalLoopEnded()
{
    if (m_modalLoops > 0)
        return;
    deleteHeldWindows();
    if (!std::exchange(m_quitAfterModalLoops, false))
        return;
    // The quit asked for while the dialog was up, from the event loop as File > Quit runs.
    QTimer::singleShot(0, this, [this] {
        if (m_quitAsked && !m_quitting)
            quitApplication();
    });
}

void Application::quitCommand()
{
    m_quitAsked = false;
    if (!dispatchMenuCommand(QStringLiteral("FileQuit")))
        quitApplication();
}

void Application::windowWentAway()
{
    if (!m_quitsWithLastWindow || m_quitting)
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_quitting)
            return;
        for (Window *w : windows()) {
            if (w->isVisible())
                return;
        }
        quitApplication();
    });
}

static bool isQuestion(QWidget *window);

// Whether the window of a key event's receiver shows a menu bar of its own that takes Ctrl+Q.
static bool windowHasQuitItem(QWidget *window)
{
    auto *w = qobject_cast<Window *>(window);
    return w && w->qtMenuBar() && w->menuBarModel() && w->menuBarModel()->item(QStringLiteral("FileQuit"));
}

bool Application::userCancelled()
{
    const bool pressed = m_cancelPressed;
    m_cancelPressed = false;
    return pressed;
}

void Application::letEventsRun()
{
    QCoreApplication::processEvents();
}

void Application::open()
{
    if (m_opened)
        return;
    m_opened = true;
    eventOpen();
}

void Application::scheduleOpen()
{
    QTimer::singleShot(0, this, [this] { open(); });
}

// Whether `window` lies under `modal` (is it, or a window it owns): such a window takes keys.
static bool ownedBy(const QWidget *window, const QWidget *modal)
{
    for (const QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == modal)
            return true;
    }
    return false;
}

// The shown modal window that keeps `window` from taking keys and clicks, or nullptr. A window
// modal to its parent blocks that window and the windows that own it; one modal to the program
// blocks every window but its own. The one in front is answered first. The modal window shown
// last is blocked by none, as Qt has it: two sheets that each took the other for their blocker
// would hand the activation to each other without end.
static QWidget *blockerOf(QWidget *window)
{
    QWidget *front = QApplication::activeModalWidget();
    if (window && window == front)
        return nullptr;
    QWidgetList candidates = QApplication::topLevelWidgets();
    if (front)
        candidates.prepend(front);
    for (QWidget *modal : std::as_const(candidates)) {
        if (!modal || modal == window || !modal->isVisible() || modal->windowModality() == Qt::NonModal
            || ownedBy(window, modal))
            continue;
        // (Modal to a window it does not have, it is modal to the program.)
        QWidget *owner = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
        if (modal->windowModality() == Qt::ApplicationModal || !owner || ownedBy(owner, window))
            return modal;
    }
    return nullptr;
}

void Application::handBackActivation(QWidget *window)
{
    // A window manager gives the activation to the window clicked, even one a sheet keeps still
    // (a sheet of the main window, the name dialog): Qt then drops every key sent to it, and
    // the keyboard is dead, Ctrl+Q and Esc with it. The window in front of it takes it back, as
    // a dialog modal to the whole program does.
    QPointer<QWidget> blocked = window;
    QTimer::singleShot(0, this, [blocked] {
        if (!blocked || !blocked->isActiveWindow())
            return;
        if (QWidget *modal = blockerOf(blocked)) {
            modal->raise();
            modal->activateWindow();
        }
    });
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        auto *window = qobject_cast<QWidget *>(watched);
        if (window && window->isWindow() && blockerOf(window))
            handBackActivation(window);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape
            || (key->key() == Qt::Key_Period && (key->modifiers() & Qt::ControlModifier)))
            m_cancelPressed = true;
        // Ctrl+Q quits from a window without a menu bar too (a sheet, a floating window): its
        // menu shortcut cannot reach it there.
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool quitKey = key->key() == Qt::Key_Q
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        if (quitKey && widget && widget->window()->windowType() == Qt::Popup)
            return quitKeyOverPopup(widget->window());
        if (quitKey && widget && quitKeyOver(widget->window(), false))
            return true;
    }
    return QApplication::eventFilter(watched, event);
}

bool Application::quitKeyOver(QWidget *window, bool menuShut)
{
    // A question waits for its answer.
    if (isQuestion(window))
        return true;
    // A window whose menu bar has Quit takes the key there, unless a popup kept it from the menu.
    if (qobject_cast<Window *>(window) && (menuShut || !windowHasQuitItem(window))) {
        QTimer::singleShot(0, this, [this] { quitCommand(); });
        return true;
    }
    return quitKeyOverMessage(window) || quitKeyOverDialog(window);
}

// A popup (a text field's context menu, a completion list, a pop-up menu) takes every key while
// it is up, Ctrl+Q among them, and stays until a click or another key closes it: Ctrl+Q closes
// it and does what it does over the window under it.
bool Application::quitKeyOverPopup(QWidget *popup)
{
    QWidget *under = popup->parentWidget() ? popup->parentWidget()->window() : activeWindow();
    while (under && under->windowType() == Qt::Popup)
        under = under->parentWidget() ? under->parentWidget()->window() : nullptr;
    // Over a question the popup stays, and the question waits for its answer.
    if (under && isQuestion(under))
        return true;
    while (QWidget *open = activePopupWidget()) {
        if (!open->close())
            break;
    }
    if (!under || !quitKeyOver(under, true)) {
        m_quitAsked = true;
        QTimer::singleShot(0, this, [this] { quitCommand(); });
    }
    return true;
}

static const char kInformingMessage[] = "quilloryInformingMessage";
static const char kQuestion[] = "quilloryQuestion";

void Application::markInformingMessage(QWidget *box)
{
    box->setProperty(kInformingMessage, true);
}

void Application::markQuestion(QWidget *window)
{
    window->setProperty(kQuestion, true);
}

// A window of the program marked as a question, or a message box that does not only inform.
static bool isQuestion(QWidget *window)
{
    if (!window || !window->isVisible())
        return false;
    if (window->property(kQuestion).toBool())
        return true;
    return qobject_cast<QMessageBox *>(window) && !window->property(kInformingMessage).toBool();
}

// Ctrl+Q over a message that only informs: the message closes as its button would close it,
// then the quit runs from the event loop, as File > Quit does.
bool Application::quitKeyOverMessage(QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(window);
    if (!box || !box->property(kInformingMessage).toBool() || !box->isVisible())
        return false;
    if (QAbstractButton *button = box->buttons().value(0))
        button->click();
    else
        box->close();
    m_quitAsked = true;
    QTimer::singleShot(0, this, [this] { quitCommand(); });
    return true;
}

// Ctrl+Q over a dialog of Qt's own that runs its loop (the folder chooser, the print dialog):
// the dialog is cancelled, then the quit runs once its loop has ended, as over a message.
bool Application::quitKeyOverDialog(QWidget *window)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox *>(dialog))
        return false;
    dialog->reject();
    m_quitAsked = true;
    QTimer::singleShot(0, this, [this] { quitCommand(); });
    return true;
}

namespace {

Walk *g_walk = nullptr;
int g_rowsPerBreath = 0;

} // namespace

bool busy()
{
    auto *app = Application::instance();
    return app && app->isBusy();
}

Walk::Walk(std::initializer_list<Window *> windows)
{
    if (busy())
        return;
    auto *app = Application::instance();
    // Once a quit was asked nothing new starts, and a window that has closed is not walked.
    if (app && app->quitAsked())
        return;
    for (Window *window : windows) {
        if (window && window->isClosed())
            return;
    }
    m_started = true;
    if (app)
        ++app->m_busy;
    g_walk = this;
    for (Window *window : windows)
        use(window);
}

Walk::~Walk()
{
    if (!m_started)
        return;
    auto *app = Application::instance();
    if (app)
        --app->m_busy;
    if (g_walk == this)
        g_walk = nullptr;
    // The quit, or the closes, that waited for the walk (the quit closes every window).
    if (m_quitWaits) {
        if (app)
            app->quitApplication();
    } else {
        const QList<QPointer<Window>> closes = m_closeAtEnd;
        for (const QPointer<Window> &window : closes) {
            if (window && !window->isClosed())
                window->close();
        }
    }
    // The windows closed while the walk ran go once control is back in the event loop.
    if (app)
        app->deleteHeldWindows();
}

void Walk::use(Window *window, Closing closing)
{
    if (!m_started || !window)
        return;
    // A window that has closed cannot be walked on: the walk stops.
    if (window->isClosed())
        m_stop = true;
    if (!m_uses.contains(window))
        m_uses.append(window);
    if (closing == Closing::Cancels && !m_cancelledByClose.contains(window))
        m_cancelledByClose.append(window);
}

void Walk::release(Window *window)
{
    m_uses.removeAll(window);
    m_cancelledByClose.removeAll(window);
    if (m_closeAtEnd.removeAll(window) > 0 && window && !window->isClosed())
        window->close();
}

bool Walk::breathe(qsizetype done)
{
    if (done > 0 && done % rowsPerBreath() == 0)
        return breatheNow();
    return !stopped();
}

bool Walk::breatheNow()
{
    Application::letEventsRun();
    // What the events did: a quit asked for, a window of the walk gone.
    if (stopped())
        m_stop = true;
    return !m_stop;
}

bool Walk::stopped() const
{
    if (m_stop)
        return true;
    if (const Application *app = Application::instance(); app && app->quitAsked())
        return true;
    for (const QPointer<Window> &window : m_uses) {
        if (!window || window->isClosed())
            return true;
    }
    return false;
}

Walk *Walk::current()
{
    return g_walk;
}

int Walk::rowsPerBreath()
{
    return g_rowsPerBreath > 0 ? g_rowsPerBreath : kRowsPerBreath;
}

void Walk::setRowsPerBreath(int rows)
{
    g_rowsPerBreath = qMax(0, rows);
}

bool Walk::deferClose(Window *window)
{
    Walk *walk = g_walk;
    if (!walk || !window || !walk->m_uses.contains(window))
        return false;
    if (walk->m_cancelledByClose.contains(window))
        walk->m_stop = true;
    if (!walk->m_closeAtEnd.contains(window))
        walk->m_closeAtEnd.append(window);
    return true;
}

bool Walk::deferQuit()
{
    Walk *walk = g_walk;
    if (!walk)
        return false;
    walk->m_stop = true;
    walk->m_quitWaits = true;
    return true;
}

bool breathe(qsizetype done)
{
    if (Walk *walk = Walk::current())
        return walk->breathe(done);
    if (done > 0 && done % Walk::rowsPerBreath() == 0)
        return breatheNow();
    return true;
}

bool breatheNow()
{
    if (Walk *walk = Walk::current())
        return walk->breatheNow();
    // Events run only inside a walk, which keeps its windows while they run.
    qWarning("platform::breatheNow: a breath with no walk running lets no events run");
    return true;
}

ModalLoop::ModalLoop()
{
    if (auto *app = Application::instance())
        ++app->m_modalLoops;
}

ModalLoop::~ModalLoop()
{
    if (auto *app = Application::instance()) {
        --app->m_modalLoops;
        app->modalLoopEnded();
    }
}

BusyGuard::BusyGuard()
{
    if (auto *app = Application::instance())
        ++app->m_busy;
}

BusyGuard::~BusyGuard()
{
    if (auto *app = Application::instance())
        --app->m_busy;
}

} // namespace platform
