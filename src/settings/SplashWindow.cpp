#include "settings/SplashWindow.h"

#include "fonts/FontconfigStart.h"
#include "settings/DialogHelpers.h"
#include "settings/NewVersionWindow.h"
#include "settings/VersionCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QWindow>

#include <utility>

SplashWindow::SplashWindow()
    : platform::Window(QStringLiteral("SplashWindow"))
{
    // Its second counts from its creation, or from the opening's start when that was given:
    // the making of its controls, and the wait for the fonts before it, are part of it.
    QElapsedTimer made = std::exchange(s_countFrom, QElapsedTimer());
    if (!made.isValid())
        made.start();
    setWindowTitle(QString());
    setFrame(MovableModal);
    // A splash: no title bar and no buttons. (Not Qt's splash screen kind: showing one before
    // the event loop runs lets queued events run inside the show, and the start would go on
    // before its preferences are read.)
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setContentSize(428, 168);
    applyLayout(splashWindowLayout());
    setFixedSize(size());
    // Never sooner than its time (a coarse timer may fire a little early).
    Timer1()->setTimerType(Qt::PreciseTimer);
    Timer1()->setPeriod(qMax(0, s_showTime - int(made.elapsed())));
    connect(Timer1(), &platform::Timer::action, this, &SplashWindow::Timer1_Action);
    m_socket = new VersionCheckSocket(QCoreApplication::instance());
    m_socket->setObjectName(QStringLiteral("VersionCheckSocket1"));
    AppNameLabel_Open();
    // While fontconfig reads the installed fonts, drawing a text would wait for it (or start a
    // second reading): the labels draw nothing until it has ended.
    if (fonts::FontconfigStart::instance().isReading()) {
        m_textsHeld = true;
        holdCaptionFitting();
        for (QWidget *label : labels())
            label->installEventFilter(this);
        fonts::FontconfigStart::instance().whenReady(this, [this] { showTexts(); });
    }
}

QList<QWidget *> SplashWindow::labels() const
{
    return {StaticText1(), AppNameLabel(), StaticText11()};
}

void SplashWindow::showTexts()
{
    if (!m_textsHeld)
        return;
    for (const platform::ControlSpec &decl : splashWindowLayout()) {
        if (qstrcmp(decl.klass, "Label") == 0) {
            if (auto *label = control<QLabel>(QString::fromUtf8(decl.name)))
                label->setFont(platform::layoutFont(QString::fromUtf8(decl.fontName), decl.fontSize, decl.bold,
                                                    decl.italic));
        }
    }
    m_textsHeld = false;
    fitCaptionsNow();
    // Drawn now, before whatever runs next keeps the program busy.
    if (isVisible())
        repaint();
    // Its time may have come while the fonts were read.
    closeWhenDue();
}

SplashWindow *SplashWindow::instance()
{
    return platform::SharedInstance<SplashWindow>::get();
}

SplashWindow *SplashWindow::existing()
{
    return platform::SharedInstance<SplashWindow>::existing();
}

int SplashWindow::showTime()
{
    return s_showTime;
}

void SplashWindow::setShowTime(int ms)
{
    s_showTime = qMax(0, ms);
}

void SplashWindow::countFrom(const QElapsedTimer &since)
{
    s_countFrom = since;
}

QLabel *SplashWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
platform::Timer *SplashWindow::Timer1() const { return control<platform::Timer>(QStringLiteral("Timer1")); }
platform::Canvas *SplashWindow::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
QLabel *SplashWindow::AppNameLabel() const { return control<QLabel>(QStringLiteral("AppNameLabel")); }
QLabel *SplashWindow::StaticText11() const { return control<QLabel>(QStringLiteral("StaticText11")); }
platform::ProgressWheel *SplashWindow::ProgressWheel1() const
{
    return control<platform::ProgressWheel>(QStringLiteral("ProgressWheel1"));
}
VersionCheckSocket *SplashWindow::VersionCheckSocket1() const
{
    return m_socket;
}

void SplashWindow::AppNameLabel_Open()
{
    AppNameLabel()->setText(QStringLiteral("Quillory"));
}

void SplashWindow::Event_Open()
{
    VersionCheck::doVersionCheck(VersionCheck::versionFileUrl());
}

void SplashWindow::Timer1_Action()
{
    if (m_stage == Stage::Showing)
        m_stage = Stage::Due;
    closeWhenDue();
}

void SplashWindow::holdClose()
{
    m_closeHeld = true;
}

void SplashWindow::releaseClose()
{
    if (!m_closeHeld)
        return;
    m_closeHeld = false;
    closeWhenDue();
}

void SplashWindow::closeWhenDue()
{
    // The one way out: its time is up and its texts are shown (the main window is made only
    // once fonts can be read, and showTexts() comes here again when they can), once.
    if (m_stage != Stage::Due || m_textsHeld || m_closeHeld)
        return;
    m_stage = Stage::Closed;
    emit closing();
    // An update prompt that came up over the splash stays in front of the main window.
    if (newVersionWindow *prompt = newVersionWindow::existing())
        settings::showInFront(prompt);
    close();
}

void SplashWindow::showEvent(QShowEvent *event)
{
    platform::Window::showEvent(event);
    if (QWindow *surface = windowHandle())
        surface->installEventFilter(this);
}

bool SplashWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_textsHeld && event->type() == QEvent::Paint && watched != windowHandle())
        return true;
    // Its first exposure: Qt paints the window and puts it on the screen while it handles
    // this event, so whoever waits for the drawing is told on the next pass of the event loop.
    if (event->type() == QEvent::Expose && !m_drawn && watched == windowHandle()) {
        auto *surface = static_cast<QWindow *>(watched);
        if (surface->isExposed()) {
            m_drawn = true;
            surface->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &SplashWindow::drawn, Qt::QueuedConnection);
        }
    }
    return platform::Window::eventFilter(watched, event);
}

bool SplashWindow::eventCancelClose(bool appQuitting)
{
    // The splash has no close box: only its timer, or a quit, closes it.
    return !(m_stage == Stage::Closed || appQuitting);
}
