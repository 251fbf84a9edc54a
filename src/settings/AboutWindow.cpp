#include "settings/AboutWindow.h"

#include "platform/Controls.h"
#include "settings/DialogHelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>

AboutWindow::AboutWindow()
    : platform::Window(QStringLiteral("AboutWindow"))
{
    setWindowTitle(QStringLiteral("About Quillory"));
    setFrame(Document);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setContentSize(304, 212);
    applyLayout(aboutWindowLayout());
    setFixedSize(size());
    // The version line is the program's own version.
    StaticText4()->setText(QStringLiteral("Quillory ") + QStringLiteral(QUILLORY_VERSION));
    // A press on the icon closes the window as one anywhere else does.
    connect(Canvas1(), &platform::Canvas::mouseDown, this, [this](QPoint p) { Event_MouseDown(p.x(), p.y()); });
    setFocusPolicy(Qt::StrongFocus);
    settings::centreOnMainScreen(this);
}

AboutWindow *AboutWindow::instance()
{
    return platform::SharedInstance<AboutWindow>::get();
}

AboutWindow *AboutWindow::existing()
{
    return platform::SharedInstance<AboutWindow>::existing();
}

QLabel *AboutWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
platform::Canvas *AboutWindow::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
QLabel *AboutWindow::StaticText4() const { return control<QLabel>(QStringLiteral("StaticText4")); }

bool AboutWindow::Event_KeyDown(const QString &)
{
    close();
    return false;
}

bool AboutWindow::Event_MouseDown(int, int)
{
    close();
    return false;
}

namespace {

// A key that only changes what the next key means.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

} // namespace

void AboutWindow::keyPressEvent(QKeyEvent *event)
{
    // A bare modifier, or a key held with Ctrl, Alt or Meta (a menu key: Ctrl+Q quits), leaves
    // the window open; any other key closes it.
    const Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (isModifierKey(event->key()) || (event->modifiers() & commandModifiers)) {
        event->ignore();
        return;
    }
    Event_KeyDown(event->text());
}

void AboutWindow::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    Event_MouseDown(p.x(), p.y());
}
