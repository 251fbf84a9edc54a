#pragma once

#include "platform/MenuBar.h"

// The application's menu bar, also the main window's and the font identification window's.
class MainMenu : public platform::MenuBar
{
    Q_OBJECT
public:
    static MainMenu *instance();
    void Constructor();

private:
    void Untitled0();
    void Untitled2();
    void Untitled3();
    void Untitled4();
    void Untitled5();
};

// The menu bar of the display window and the printable list window.
class DisplayMenu : public platform::MenuBar
{
    Q_OBJECT
public:
    static DisplayMenu *instance();
    void Constructor();

private:
    void Untitled0();
    void Untitled1();
    void Untitled3();
    void Untitled4();
    void Untitled5();
};
