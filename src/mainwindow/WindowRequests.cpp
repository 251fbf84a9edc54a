// What the other windows ask of the main window through the shared state: the display window's
// slideshow and steps, a favourite phrase, the preferences' default sample and a new listing.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/FamilyRows.h"
#include "display/DisplayWindow.h"
#include "mainwindow/MainList.h"
#include "mainwindow/SampleBar.h"
#include "platform/Controls.h"
#include "platform/Listbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

// Holds back the drawing of the program's windows until it goes.
class ScreenUpdatesHeld
{
public:
    ScreenUpdatesHeld()
    {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window->updatesEnabled()) {
                window->setUpdatesEnabled(false);
                m_held.append(window);
            }
        }
    }
    ~ScreenUpdatesHeld()
    {
        for (const QPointer<QWidget> &window : std::as_const(m_held)) {
            if (window)
                window->setUpdatesEnabled(true);
        }
    }
    ScreenUpdatesHeld(const ScreenUpdatesHeld &) = delete;
    ScreenUpdatesHeld &operator=(const ScreenUpdatesHeld &) = delete;

private:
    QList<QPointer<QWidget>> m_held;
};

// A slideshow with no main window open opens it hidden: its list and timer run the show. The
// windows are not redrawn while it is built.
FontViewerWindow *windowForSlideshow()
{
    if (FontViewerWindow *viewer = FontViewerWindow::existing())
        return viewer;
    ScreenUpdatesHeld held;
    FontViewerWindow *viewer = FontViewerWindow::instance();
    viewer->hide();
    return viewer;
}

} // namespace

void FontViewerWindow::answerRequests(QObject *context)
{
    CatalogueState &state = CatalogueState::instance();
    connect(&state, &CatalogueState::slideshowStartRequested, context, [](int periodMs) {
        FontViewerWindow *viewer = windowForSlideshow();
        viewer->setBail(false);
        // With nothing selected the show starts at the first family.
        platform::Listbox *list = viewer->MainListbox();
        if (list->listIndex() < 0 && familypair::familyCount(list->listCount()) > 0)
            list->setListIndex(familypair::sampleRow(0));
        viewer->Timer1()->setPeriod(periodMs);
        viewer->Timer1()->setMode(platform::Timer::Multiple);
    });
    connect(&state, &CatalogueState::slideshowStopRequested, context, [] {
        if (FontViewerWindow *viewer = existing()) {
            viewer->setBail(true);
            viewer->Timer1()->setMode(platform::Timer::Off);
        }
    });
    connect(&state, &CatalogueState::slideshowPeriodRequested, context, [](int periodMs) {
        if (FontViewerWindow *viewer = existing())
            viewer->Timer1()->setPeriod(periodMs);
    });
    connect(&state, &CatalogueState::stepRequested, context, [](bool next) {
        if (FontViewerWindow *viewer = existing())
            viewer->stepFamily(next);
    });

    connect(&state, &CatalogueState::samplePhraseRequested, context, [](const QString &phrase, bool toDisplay) {
        FontViewerWindow *viewer = existing();
        if (!viewer)
            return;
        // The window's own handling of its sample field follows.
        viewer->EditField2()->setText(phrase);
        if (viewer->MainListbox()->listCount() == 0)
            return;
        viewer->mainList()->setSampleText(phrase);
        // The group editor's list follows the sample.
        CatalogueState::instance().setSampleText(phrase);
        if (displayWindow *display = displayWindow::existing(); toDisplay && display)
            display->setDisplayText(phrase);
    });
    connect(&state, &CatalogueState::defaultSampleRequested, context, [](const QString &phrase) {
        // Compared exactly: a change of letter case alone is a new phrase too.
        FontViewerWindow *viewer = existing();
        if (viewer && viewer->EditField2()->text() != phrase) {
            viewer->EditField2()->setText(phrase);
            // Apply: the sample rows, and the sample every other window follows.
            viewer->sampleBar()->PushButton1_Action();
        }
    });
    connect(&state, &CatalogueState::relistingRequested, context, [] {
        if (FontViewerWindow *viewer = existing())
            viewer->listFontsFast(CatalogueState::instance().fontSetName());
    });
}
