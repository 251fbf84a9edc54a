#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

#include <QElapsedTimer>

#include <QPointer>

class VersionCheckSocket;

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
    // The version check's HTTP client; it outlives the splash, so that a download still
    // running when the splash closes completes (nullptr once its check has ended).
    VersionCheckSocket *VersionCheckSocket1() const;

    void Timer1_Action();
    void AppNameLabel_Open();

    // How long the splash stays up, from its creation: a second. Tests that start the
    // program set a shorter time, so that each start does not wait the whole second.
    static int showTime();
    static void setShowTime(int ms);
    // The next splash made counts its time from `since` (the opening's start, before a short
    // wait for the fonts so that its first drawing has its texts), not from its creation.
    static void countFrom(const QElapsedTimer &since);

    // Whether the splash has been painted on screen (shown, exposed and drawn).
    bool isDrawn() const { return m_drawn; }
    // Whether its texts are drawn: not while fontconfig's first reading of the installed fonts
    // runs (seconds with its caches cold); the icon and the wheel are drawn meanwhile.
    bool textsShown() const { return !m_textsHeld; }
    // Held, the splash stays up past its time (its wheel turning) until released: while what
    // it hands over to is made, so that the main window comes up with its list.
    void holdClose();
    void releaseClose();
    // Whether its time is up (it may still be held, or wait for its texts).
    bool timeIsUp() const { return m_stage != Stage::Showing; }

signals:
    // The splash's time is up and it closes right after: whoever started it brings up the
    // main window now.
    void closing();
    // The splash has been painted on screen for the first time; sent on the next pass of the
    // event loop, after the painting went to the screen.
    void drawn();

protected:
    void eventOpen() override { Event_Open(); }
    bool eventCancelClose(bool appQuitting) override;
    void Event_Open();
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sets the labels' layout fonts and lets them draw, once fonts can be read.
    void showTexts();
    // Closes the splash once its time is up, its texts are shown and it is not held, whichever
    // came last.
    void closeWhenDue();
    QList<QWidget *> labels() const;

    static inline int s_showTime = 1000;
    static inline QElapsedTimer s_countFrom;
    // Showing until its timer fires; Due until the fonts can be read; Closed after that.
    enum class Stage { Showing, Due, Closed };
    Stage m_stage = Stage::Showing;
    bool m_textsHeld = false;
    bool m_closeHeld = false;
    bool m_drawn = false;
    QPointer<VersionCheckSocket> m_socket;
};

// The splash window's layout table.
const platform::LayoutTable &splashWindowLayout();
