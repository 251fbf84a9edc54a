#pragma once

class QWidget;

namespace platform {

// Places a sheet as the Mac shows one: centred on its parent window's width, its top at the
// top of the parent's content, kept on the parent's screen. Without a window manager that
// places it, a new window would open at the screen's top-left corner.
void placeOverParent(QWidget *sheet);

} // namespace platform
