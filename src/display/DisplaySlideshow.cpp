// The display window's slideshow panel: start and stop, direction and delay. The show runs on
// the main window's Timer1, whose step moves the main list's selection by one family.

#include "display/DisplayWindow.h"

#include "mainwindow/FontViewerWindow.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Text.h"
#include "shell/AutoButton.h"
#include "shell/Module1.h"
#include "shell/ProjectPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

#include <climits>

namespace {

// Holds back the drawing of the program's windows until released or gone.
class ScreenUpdatesHeld
{
public:
    explicit ScreenUpdatesHeld(bool hold)
    {
        if (!hold)
            return;
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->updatesEnabled()) {
                window->setUpdatesEnabled(false);
                m_held.append(window);
            }
        }
    }
    ~ScreenUpdatesHeld() { release(); }
    ScreenUpdatesHeld(const ScreenUpdatesHeld &) = delete;
    ScreenUpdatesHeld &operator=(const ScreenUpdatesHeld &) = delete;

    void release()
    {
        for (const QPointer<QWidget> &window : std::as_const(m_held)) {
            if (window)
                window->setUpdatesEnabled(true);
        }
        m_held.clear();
    }

private:
    QList<QPointer<QWidget>> m_held;
};

} // namespace

int displayWindow::slideshowPeriod(const QString &delayText)
{
    const double milliseconds = platform::text::val(delayText) * 1000.0;
    // A delay of 0 would step as fast as the machine can.
    if (!(milliseconds >= kShortestPeriod))
        return kShortestPeriod;
    return milliseconds >= double(INT_MAX) ? INT_MAX : int(milliseconds);
}

void displayWindow::AutoButton2_open()
{
    setRunning(false);
}

void displayWindow::AutoButton2_Action()
{
    doSlideshow();
}

void displayWindow::CheckBox1_Action()
{
    Module1::gDirection = CheckBox1()->isChecked() ? SlideshowDirection::Reverse : SlideshowDirection::Forward;
}

void displayWindow::Slider1_ValueChanged()
{
    EditField11()->setText(platform::text::str(Slider1()->value()));
    if (FontViewerWindow *viewer = FontViewerWindow::existing())
        viewer->Timer1()->setPeriod(slideshowPeriod(EditField11()->text()));
}

void displayWindow::doSlideshow()
{
    runSlideshow(false);
}

void displayWindow::runSlideshow(bool closing)
{
    // With the main window not open, the windows are not redrawn while the show changes, and
    // a show that starts opens the main window hidden: its list and timer run the show.
    FontViewerWindow *viewer = FontViewerWindow::existing();
    ScreenUpdatesHeld held(!viewer);
    if (!viewer && !m_running) {
        viewer = FontViewerWindow::instance();
        viewer->hide();
    }
    const int period = slideshowPeriod(EditField11()->text());

    if (!m_running) {
        if (viewer)
            viewer->setBail(false);
        // Only a cancel key pressed during this run stops it: an earlier one is forgotten.
        if (auto *app = platform::Application::instance())
            app->userCancelled();
        held.release();
        // With nothing selected the show starts at the first family.
        if (viewer && viewer->MainListbox()->listIndex() < 0 && viewer->MainListbox()->listCount() > 1)
            viewer->MainListbox()->setListIndex(1);
        showSelectedFamily();
        bringUp();
        if (viewer) {
            viewer->Timer1()->setPeriod(period);
            viewer->Timer1()->setMode(platform::Timer::Multiple);
        }
        setRunning(true);
        return;
    }

    held.release();
    if (!closing) {
        showSelectedFamily();
        bringUp();
    }
    if (viewer) {
        viewer->setBail(true);
        viewer->Timer1()->setMode(platform::Timer::Off);
    }
    setRunning(false);
}

void displayWindow::setRunning(bool running)
{
    m_running = running;
    // The picture only shows the state.
    AutoButton2()->setPicture(running ? ProjectPictures::stopcircle() : ProjectPictures::startcircle());
}

void displayWindow::showSelectedFamily()
{
    FontViewerWindow *viewer = FontViewerWindow::existing();
    if (!viewer)
        return;
    const platform::Listbox *list = viewer->MainListbox();
    const int row = list->listIndex();
    const QString family = row >= 0 ? list->cell(row, 1) : QString();
    // No selected family: the window keeps the font and title it has.
    if (family.isEmpty())
        return;
    setWindowTitle(family);
    setTextFont(family);
}
