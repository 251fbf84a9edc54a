#include "platform/SheetPlacement.h"

#include "platform/Application.h"
#include "platform/Window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

// The frame around a window's content as the window manager draws it: the owner's, since a
// window not yet shown has none to measure.
QSize frameExtra(const QWidget *owner)
{
    if (!owner || !owner->isVisible())
        return QSize();
    const QSize extra = owner->frameGeometry().size() - owner->size();
    return extra.expandedTo(QSize(0, 0));
}

} // namespace

void placeOver(QWidget *window, QWidget *owner)
{
    if (!window)
        return;
    owner = owner ? owner->window() : nullptr;
    if (owner == window || (owner && !owner->isVisible()))
        owner = nullptr;
    QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect over = owner ? owner->frameGeometry() : (screen ? screen->availableGeometry() : QRect());
    if (!over.isValid())
        return;
    // The frame the window will have: its own once shown, else the owner's frame around it.
    QSize size = window->frameGeometry().size();
    if (!window->isVisible())
        size = window->size() + frameExtra(owner);
    QRect frame(QPoint(), size);
    frame.moveCenter(over.center());
    if (screen) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(qBound(room.left(), frame.left(), qMax(room.left(), room.right() - frame.width() + 1)));
        frame.moveTop(qBound(room.top(), frame.top(), qMax(room.top(), room.bottom() - frame.height() + 1)));
    }
    window->move(frame.topLeft());
}

void placeOverParent(QWidget *sheet)
{
    if (sheet)
        placeOver(sheet, sheet->parentWidget());
}

QWidget *ownerOf(QWidget *window)
{
    if (QWidget *parent = window ? window->parentWidget() : nullptr; parent && parent->window()->isVisible())
        return parent->window();
    QWidget *active = QApplication::activeWindow();
    if (active && active != window && active->isVisible())
        return active;
    if (const Application *app = Application::instance()) {
        const QList<Window *> windows = app->windows();
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            if (*it && *it != window && (*it)->isVisible())
                return *it;
        }
    }
    return nullptr;
}

} // namespace platform
