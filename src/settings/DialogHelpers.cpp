/*
 * Helpers for the settings dialogs: Return and Enter press a default button, a window is brought
 * to the front, and a window is centred on the primary screen.
 */
#include "settings/DialogHelpers.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace settings {

void pressOnReturn(QWidget *window, QPushButton *button)
{
    button->setDefault(true);
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(QKeySequence(key), window);
        // The check means Return does nothing while the default button is hidden or disabled.
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isVisible() && button->isEnabled())
                button->click();
        });
    }
}

void showInFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void centreOnMainScreen(QWidget *window)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // qMax(0, …) keeps an oversized window at the area's top-left: a window 900 wide on an area
    // 800 wide gives (800 - 900) / 2 = -50, which becomes 0.
    window->move(area.left() + qMax(0, (area.width() - size.width()) / 2),
                 area.top() + qMax(0, (area.height() - size.height()) / 2));
}

} // namespace settings
