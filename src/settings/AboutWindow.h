#pragma once

#include "platform/Window.h"

class QLabel;
namespace platform {
class Canvas;
}

// The About window: the application icon, "Quillory" with its version and the maker's
// notice. A key that types something (Return, Escape, a letter) or a mouse click in it closes
// it; a bare modifier or a menu key does not.
class AboutWindow : public platform::Window
{
    Q_OBJECT
public:
    AboutWindow();
    static AboutWindow *instance();
    static AboutWindow *existing();

    QLabel *StaticText1() const;
    platform::Canvas *Canvas1() const;
    QLabel *StaticText4() const;

    bool Event_KeyDown(const QString &key);
    bool Event_MouseDown(int x, int y);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// The About window's layout table.
const platform::LayoutTable &aboutWindowLayout();
