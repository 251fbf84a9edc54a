// One step of the slideshow on the main window's Timer1: the selection moves one family down
// or up the main list, and the run stops at either end or on the cancel key.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/FamilyRows.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "shell/Module1.h"

void FontViewerWindow::Timer1_Action()
{
    // A stopped run, or a listing that walks (the rows move under the step).
    if (m_bail || platform::busy())
        return;
    platform::Timer *timer = Timer1();
    auto *app = platform::Application::instance();
    if (app && app->userCancelled()) {
        // The cancel key ends the run as an end of the list does: the next start begins anew.
        CatalogueState::instance().announceSlideshowStopped();
        timer->setMode(platform::Timer::Off);
        return;
    }

    if (stepFamily(Module1::gDirection == SlideshowDirection::Forward))
        timer->setMode(platform::Timer::Multiple);
}

bool FontViewerWindow::stepFamily(bool next)
{
    platform::Listbox *list = MainListbox();
    // One family on or back: its sample row (with no selection, the first family's).
    const int family = familypair::familyOf(list->listIndex());
    const int target = next ? family + 1 : family - 1;
    if (target >= 0 && familypair::sampleRow(target) < list->listCount()) {
        list->setListIndex(familypair::sampleRow(target));
        return true;
    }
    // An end of the list: the run is over.
    CatalogueState::instance().announceSlideshowStopped();
    Timer1()->setMode(platform::Timer::Off);
    return false;
}
