#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

// The start-up window: icon, name, the maker's notice and the version check's wheel.
class SplashWindow : public platform::Window
{
    Q_OBJECT
public:
    SplashWindow();
    static SplashWindow *instance();
    static SplashWindow *existing();

    QLabel *StaticText1() const;
    platform::Timer *Timer1() const;
    platform::Canvas *Canvas1() const;
    QLabel *AppNameLabel() const;
    QLabel *StaticText11() const;
    platform::ProgressWheel *ProgressWheel1() const;

    void Timer1_Action();
    void AppNameLabel_Open();

protected:
    void eventOpen() override { Event_Open(); }
    bool eventCancelClose(bool appQuitting) override;
    void Event_Open();

private:
    bool m_closing = false;
};

// The splash window's layout table.
const platform::LayoutTable &splashWindowLayout();
