#include "platform/SheetPlacement.h"

#include <QScreen>
#include <QWidget>

namespace platform {

void placeOverParent(QWidget *sheet)
{
    QWidget *parent = sheet ? sheet->parentWidget() : nullptr;
    if (!parent)
        return;
    parent = parent->window();
    const QPoint top = parent->mapToGlobal(QPoint(parent->width() / 2, 0));
    QRect frame = sheet->frameGeometry();
    frame.moveTopLeft(QPoint(top.x() - frame.width() / 2, top.y()));
    if (QScreen *screen = parent->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(qBound(room.left(), frame.left(), qMax(room.left(), room.right() - frame.width() + 1)));
        frame.moveTop(qBound(room.top(), frame.top(), qMax(room.top(), room.bottom() - frame.height() + 1)));
    }
    sheet->move(frame.topLeft());
}

} // namespace platform
