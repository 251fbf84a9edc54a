#pragma once

class QWidget;

namespace platform {

// Places a new window centred over the window it belongs to (`owner`'s window), kept on that
// window's screen; with no owner, centred on the main screen. A window manager that places
// dialogs by its own rule (or none at all) would open it at the screen's top-left corner,
// away from the window that asked for it.
void placeOver(QWidget *window, QWidget *owner);

// A sheet (a dialog of its parent window) placed over its parent.
void placeOverParent(QWidget *sheet);

// The window a new window of the program belongs to: its parent's window when it has one,
// else the program's window in front (not the new window itself); nullptr when none is shown.
QWidget *ownerOf(QWidget *window);

} // namespace platform
