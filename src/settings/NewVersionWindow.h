#pragma once

#include "platform/Window.h"

class QLabel;
class QPushButton;
namespace platform {
class Canvas;
}

// The update prompt: a newer version is on the maker's web server; "Download Now" opens its
// download address in the browser, "Download Later" closes the prompt.
class newVersionWindow : public platform::Window
{
    Q_OBJECT
public:
    newVersionWindow();
    static newVersionWindow *instance();
    static newVersionWindow *existing();

    // The download address of the new version.
    static QString downloadUrl();

    QLabel *StaticText1() const;
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;
    platform::Canvas *Canvas1() const;

    // "Download Now".
    void PushButton1_Action();
    // "Download Later".
    void PushButton2_Action();
};

// The update prompt's layout table.
const platform::LayoutTable &newVersionWindowLayout();
