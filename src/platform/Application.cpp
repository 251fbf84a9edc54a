#include "platform/Application.h"

#include "platform/MenuBar.h"
#include "platform/Window.h"

#include <QKeyEvent>
#include <QTimer>

namespace platform {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
    installEventFilter(this);
    connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_opened)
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
    if (Window *front = frontmostWindow()) {
        if (front->handleMenuCommand(itemName))
            return true;
    }
    auto it = m_handlers.constFind(itemName.toLower());
    if (it == m_handlers.constEnd())
        return false;
    return (*it)();
}

void Application::updateMenuItems(MenuBar *bar)
{
    if (!bar)
        return;
    bar->resetToAutoEnable();
    eventEnableMenuItems(bar);
    if (Window *front = frontmostWindow())
        front->eventEnableMenuItems(bar);
}

Window *Application::frontmostWindow() const
{
    QWidget *active = activeWindow();
    while (active) {
        if (auto *w = qobject_cast<Window *>(active))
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
    m_quitting = true;
    // Front to back, as the windows stand.
    const QList<Window *> list = windows();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        QPointer<Window> w = *it;
        if (w && !w->isClosed()) {
            if (!w->close() && w) {
                // A window refused: the quit is cancelled.
                m_quitting = false;
                return;
            }
        }
    }
    eventClose();
    emit quitRequested();
    QCoreApplication::quit();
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

void Application::scheduleOpen()
{
    QTimer::singleShot(0, this, [this] {
        if (m_opened)
            return;
        m_opened = true;
        eventOpen();
    });
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape
            || (key->key() == Qt::Key_Period && (key->modifiers() & Qt::ControlModifier)))
            m_cancelPressed = true;
    }
    return QApplication::eventFilter(watched, event);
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
