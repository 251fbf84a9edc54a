// One step of the slideshow on the main window's Timer1: the selection moves one family down
// or up the main list, and the run stops at either end or on the cancel key.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "shell/Module1.h"

void FontViewerWindow::Timer1_Action()
{
    // A stopped run, or a listing that walks (the rows move under the step).
    if (bail || platform::busy())
        return;
    platform::Timer *timer = Timer1();
    auto *app = platform::Application::instance();
    if (app && app->userCancelled()) {
        // The cancel key ends the run as an end of the list does: the next start begins anew.
        CatalogueState::instance().announceSlideshowStopped();
        timer->setMode(platform::Timer::Off);
        return;
    }

    platform::Listbox *list = MainListbox();
    const int current = list->listIndex();
    bool stepped = false;
    if (Module1::gDirection == SlideshowDirection::Forward) {
        if (current + 2 <= list->listCount() - 1) {
            list->setListIndex(current + 2);
            stepped = true;
        }
    } else if (current - 2 >= 0) {
        list->setListIndex(current - 2);
        stepped = true;
    }

    if (!stepped) {
        // An end of the list: the run is over.
        CatalogueState::instance().announceSlideshowStopped();
        timer->setMode(platform::Timer::Off);
        return;
    }
    timer->setMode(platform::Timer::Multiple);
}
