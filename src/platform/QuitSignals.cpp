#include "platform/QuitSignals.h"

#include "platform/Application.h"
#include "platform/ProgramEnd.h"

#include <QDebug>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// The socket pair: the handler writes to the first, the event loop reads the second.
int g_sockets[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> g_previous{};
std::array<bool, kSignals.size()> g_handled{};

// How often a quit waiting for a nested event loop looks again.
constexpr int kRetryMs = 20;

extern "C" void handOver(int signal)
{
    // Only what is safe in a handler: one byte to wake the event loop.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[0], &number, 1);
    errno = saved;
}

// Once the program is going: the signal is taken and nothing more is done, so it ends neither
// the teardown nor the exit code.
extern "C" void absorb(int)
{
}

bool isAbsorbing(const struct sigaction &action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == absorb;
}

void closeSockets()
{
    for (int &fd : g_sockets) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

QuitSignals::QuitSignals(Application *app)
    : QObject(app)
    , m_app(app)
{
    if (g_sockets[0] >= 0) {
        qWarning("QuitSignals: the quit signals are handled already");
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_sockets) != 0) {
        qWarning().noquote() << "QuitSignals: no socket pair -" << qt_error_string(errno)
                             << "(the quit signals end the program at once)";
        closeSockets();
        return;
    }
    m_notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
    connect(this, &QuitSignals::received, this, &QuitSignals::quit);
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_loopEnded = true; });

    struct sigaction action = {};
    action.sa_handler = handOver;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        g_handled[i] = false;
        struct sigaction current = {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0)
            continue;
        // After an earlier handover went at the end of its event loop (a test runs the program
        // again), the disposition kept from before it is the one to come back.
        if (!isAbsorbing(current))
            g_previous[i] = current;
        // A signal ignored when the program started (nohup, a background job) stays ignored.
        if (g_previous[i].sa_handler == SIG_IGN)
            continue;
        g_handled[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // The program is going once its event loop has ended: a quit signal from now on is absorbed
    // (a signal caught so far waits unread in the socket pair, and the quit is done).
    struct sigaction absorbing = {};
    absorbing.sa_handler = absorb;
    sigemptyset(&absorbing.sa_mask);
    absorbing.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (g_handled[i])
            ::sigaction(kSignals[i], m_loopEnded ? &absorbing : &g_previous[i], nullptr);
        g_handled[i] = false;
    }
    delete m_notifier;
    m_notifier = nullptr;
    closeSockets();
}

void QuitSignals::readSignals()
{
    unsigned char numbers[16];
    ssize_t got;
    while ((got = ::read(g_sockets[1], numbers, sizeof numbers)) > 0 || (got < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < got; ++i)
            emit received(numbers[i]);
    }
}

void QuitSignals::quit()
{
    // From now on a walk stops at its next breath and none starts, and code that goes on after
    // a dialog opens no new one, while the quit waits for the dialogs to close.
    m_app->noteQuitAsked();
    ProgramEnd::quitAsked();
    // The quit is under way, or waits for a dialog to end: a message or question it shows is
    // closed unanswered (a question then keeps what it asked about), and nothing starts again.
    if (m_quitPending || m_app->isQuitting()) {
        closeNestedDialogs();
        return;
    }
    m_quitPending = true;
    quitOnceDialogsAreClosed();
}

void QuitSignals::quitOnceDialogsAreClosed()
{
    // A dialog or menu runs an event loop of its own over the main one: it is closed as
    // cancelled, and the quit waits until the code that opened it has gone on, so no window goes
    // from under it.
    if (closeNestedDialogs()) {
        QTimer::singleShot(kRetryMs, this, &QuitSignals::quitOnceDialogsAreClosed);
        return;
    }
    m_quitPending = false;
    if (!m_app->isQuitting())
        m_app->quitCommand();
}

bool QuitSignals::closeNestedDialogs()
{
    bool closed = false;
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        closed = true;
    }
    // Every dialog up, also one under a window of the program shown modally over it (a
    // question): the quit waits for each dialog's loop to end.
    QList<QPointer<QDialog>> dialogs;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible() && dialog->isModal())
            dialogs.append(dialog);
    }
    for (const QPointer<QDialog> &dialog : dialogs) {
        if (dialog && dialog->isVisible()) {
            dialog->reject();
            closed = true;
        }
    }
    return closed;
}

} // namespace platform
