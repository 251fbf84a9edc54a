#pragma once

class QPushButton;
class QWidget;

namespace settings {

// Return and Enter in `window` press `button`, the window's default button, while it is
// shown and enabled.
void pressOnReturn(QWidget *window, QPushButton *button);
// Shows a window and brings it to the front.
void showInFront(QWidget *window);
// Places a window in the middle of the main screen's available area.
void centreOnMainScreen(QWidget *window);

} // namespace settings
