// The display window's slideshow panel: start and stop, direction and delay. The show runs on
// the main window's Timer1, whose step moves the main list's selection by one family; the
// panel asks for it through the shared state.

#include "display/DisplayWindow.h"

#include "catalogue/CatalogueState.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Text.h"
#include "shell/AutoButton.h"
#include "shell/Module1.h"
#include "shell/ProjectPictures.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>

#include <climits>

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
    CatalogueState::instance().requestSlideshowPeriod(slideshowPeriod(EditField11()->text()));
}

void displayWindow::doSlideshow()
{
    runSlideshow(false);
}

void displayWindow::runSlideshow(bool closing)
{
    CatalogueState &state = CatalogueState::instance();
    if (!m_running) {
        // Only a cancel key pressed during this run stops it: an earlier one is forgotten.
        if (auto *app = platform::Application::instance())
            app->userCancelled();
        // The main window (opened hidden when it is not open: its list and timer run the show)
        // starts at the first family when nothing is selected.
        state.requestSlideshowStart(slideshowPeriod(EditField11()->text()));
        showSelectedFamily();
        bringUp();
        setRunning(true);
        return;
    }

    if (!closing) {
        showSelectedFamily();
        bringUp();
    }
    state.requestSlideshowStop();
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
    const QString family = CatalogueState::instance().family();
    // No selected family: the window keeps the font and title it has.
    if (family.isEmpty())
        return;
    showFamilyText(family);
}
