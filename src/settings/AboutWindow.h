#pragma once

#include "platform/Window.h"

class QLabel;
namespace platform {
class Canvas;
}

// The About window: the application icon, "Quillory" with its version and the maker's
// notice. Any key press or mouse click in it closes it.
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
