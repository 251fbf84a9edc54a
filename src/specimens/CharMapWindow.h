#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

// The keyboard character maps: one ready-made picture per modifier layer (Shift, AltGr,
// AltGr + Shift) of the layout "English (US, intl., with AltGr dead keys)", chosen with three
// toggle buttons. The window draws nothing itself.
class charMapWindow : public platform::Window
{
    Q_OBJECT
public:
    charMapWindow();
    static charMapWindow *instance();
    static charMapWindow *existing();

    QStackedWidget *PagePanel1() const;
    platform::Canvas *Canvas1() const;
    platform::Canvas *Canvas3() const;
    QLabel *Label1() const;
    QLabel *Label2() const;
    QLabel *Label3() const;
    platform::Canvas *Canvas2() const;
    QToolButton *optbtn() const;
    QToolButton *shiftbtn() const;
    QToolButton *optshiftbtn() const;

    void optbtn_Action();
    void shiftbtn_Action();
    void optshiftbtn_Action();

private:
    void choosePage(QToolButton *clicked, int page, QToolButton *first, QToolButton *second);
};

// The character maps' layout table.
const platform::LayoutTable &charMapWindowLayout();
