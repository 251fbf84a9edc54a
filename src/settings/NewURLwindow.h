#pragma once

#include "platform/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The add-site dialog of the Font Links window, a sheet of it: a site's name and URL.
class NewURLwindow : public platform::Window
{
    Q_OBJECT
public:
    NewURLwindow();
    static NewURLwindow *instance();
    static NewURLwindow *existing();

    QLabel *StaticText1() const;
    QLineEdit *EditField1() const;
    QLabel *StaticText2() const;
    QLineEdit *EditField2() const;
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;

    // "OK": appends the site to the Font Links window (opening it when it is closed).
    void PushButton1_Action();
    // "Cancel".
    void PushButton2_Action();
};

// The add-site dialog's layout table.
const platform::LayoutTable &newURLwindowLayout();
