// The slideshow as the display window runs it: start and stop, its delay, direction and ends,
// the cancel key, the menu command, closing the window, and a button without its pictures.

#include "catalogue/CatalogueState.h"
#include "display/DisplayWindow.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Controls.h"
#include "platform/Listbox.h"
#include "platform/MenuBar.h"
#include "settings/Preferences.h"
#include "shell/App.h"
#include "shell/AutoButton.h"
#include "shell/Module1.h"
#include "shell/ProjectPictures.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using testsupport::mainList;
using testsupport::window;

namespace {

displayWindow *display()
{
    return displayWindow::instance();
}

void pressStartStop()
{
    AutoButton *button = display()->AutoButton2();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void closeDisplay()
{
    if (displayWindow *d = displayWindow::existing()) {
        d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Running as the window shows it: the Boolean, the picture and the main window's timer agree.
void verifyRunning(bool running)
{
    displayWindow *d = display();
    QCOMPARE(d->slideshowRunning(), running);
    QCOMPARE(window()->Timer1()->mode(), running ? 2 : 0);
    QCOMPARE(d->AutoButton2()->enabledIcon(), running ? ProjectPictures::stopcircle() : ProjectPictures::startcircle());
    QCOMPARE(d->AutoButton2()->backdrop(), d->AutoButton2()->enabledIcon());
}

} // namespace

class TestDisplaySlideshow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutPicturesTheButtonStillWorks();
    void startAndStop();
    void delay();
    void runsToAnEnd_data();
    void runsToAnEnd();
    void startingAtTheLastFamilyStopsAtOnce();
    void aCancelKeyBeforeTheRunIsForgotten();
    void cancelKeyDuringTheRun();
    void noSelection();
    void closingStopsTheRun();
    void menuCommands();
    void mainWindowNotOpen();
    void theProgramAnswersAStepOnce();
};

void TestDisplaySlideshow::initTestCase()
{
    _NewAppInstance(App::instance());
    _ApplicationAddMenuHandlers(App::instance());
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    Preferences::instance().setGDisplayTextSize(60);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QVERIFY(mainList()->listCount() >= 8);
}

void TestDisplaySlideshow::init()
{
    Module1::gDirection = SlideshowDirection::Forward;
    mainList()->setListIndex(1);
}

void TestDisplaySlideshow::cleanup()
{
    window()->Timer1()->setMode(0);
    closeDisplay();
}

// Runs first, before any test has loaded the start and stop pictures.
void TestDisplaySlideshow::withoutPicturesTheButtonStillWorks()
{
    QTemporaryDir empty;
    qputenv("QUILLORY_RESOURCES", empty.path().toLocal8Bit());
    display()->show();
    QVERIFY(!ProjectPictures::startcircle());
    pressStartStop();
    QVERIFY(display()->slideshowRunning());
    QCOMPARE(window()->Timer1()->mode(), 2);
    pressStartStop();
    QVERIFY(!display()->slideshowRunning());
    QCOMPARE(window()->Timer1()->mode(), 0);
    pressStartStop();
    QVERIFY(display()->slideshowRunning());
    closeDisplay();
    qunsetenv("QUILLORY_RESOURCES");
    QVERIFY(ProjectPictures::startcircle());
}

void TestDisplaySlideshow::startAndStop()
{
    display()->show();
    verifyRunning(false);
    mainList()->setListIndex(5);

    pressStartStop();
    verifyRunning(true);
    QVERIFY(!window()->bail());
    QCOMPARE(window()->Timer1()->period(), 1000);
    QCOMPARE(display()->windowTitle(), mainList()->cell(5, 1));
    QCOMPARE(display()->textFont(), mainList()->cell(5, 1));

    pressStartStop();
    verifyRunning(false);
    QVERIFY(window()->bail());
    // A tick still delivered after the stop does nothing.
    window()->Timer1_Action();
    QCOMPARE(mainList()->listIndex(), 5);
}

void TestDisplaySlideshow::delay()
{
    displayWindow *d = display();
    d->Slider1()->setValue(3);
    QCOMPARE(d->EditField11()->text(), QStringLiteral("3"));
    d->doSlideshow();
    QCOMPARE(window()->Timer1()->period(), 3000);
    d->Slider1()->setValue(5);
    QCOMPARE(window()->Timer1()->period(), 5000);
    // A delay of 0 steps four times a second, not as fast as the machine can.
    d->Slider1()->setValue(0);
    QCOMPARE(d->EditField11()->text(), QStringLiteral("0"));
    QCOMPARE(window()->Timer1()->period(), displayWindow::kShortestPeriod);
    d->doSlideshow();
    d->doSlideshow();
    QCOMPARE(window()->Timer1()->period(), displayWindow::kShortestPeriod);
}

void TestDisplaySlideshow::runsToAnEnd_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::newRow("forward from the next-to-last family") << false;
    QTest::newRow("in reverse to the first family") << true;
}

// The real timer steps once per period and stops at the end with the start picture.
void TestDisplaySlideshow::runsToAnEnd()
{
    QFETCH(bool, reverse);
    displayWindow *d = display();
    d->show();
    if (reverse != d->CheckBox1()->isChecked())
        QTest::mouseClick(d->CheckBox1(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    QCOMPARE(Module1::gDirection, reverse ? SlideshowDirection::Reverse : SlideshowDirection::Forward);
    const int last = mainList()->listCount() - 1;
    const int start = reverse ? 5 : last - 2;
    mainList()->setListIndex(start);
    d->Slider1()->setValue(0);

    QList<int> visited;
    QObject receiver;
    connect(mainList(), &platform::Listbox::change, &receiver, [&] { visited << mainList()->listIndex(); });
    QElapsedTimer clock;
    clock.start();
    d->doSlideshow();
    QTRY_VERIFY_WITH_TIMEOUT(!d->slideshowRunning(), 5000);
    verifyRunning(false);
    QCOMPARE(visited, reverse ? (QList<int>{3, 1}) : (QList<int>{last}));
    // Steps one period apart: the end is reached no sooner than the steps take.
    QVERIFY(clock.elapsed() >= (visited.size() + 1) * displayWindow::kShortestPeriod - 50);
    QCOMPARE(d->windowTitle(), mainList()->cell(reverse ? 1 : last, 1));
    // The end is no stop by the button: a later start goes again.
    QVERIFY(!window()->bail());
}

void TestDisplaySlideshow::startingAtTheLastFamilyStopsAtOnce()
{
    const int last = mainList()->listCount() - 1;
    mainList()->setListIndex(last);
    display()->doSlideshow();
    verifyRunning(true);
    window()->Timer1_Action();
    verifyRunning(false);
    QCOMPARE(mainList()->listIndex(), last);
}

// An Escape pressed before the run (leaving a field, closing a dialog) does not end it.
void TestDisplaySlideshow::aCancelKeyBeforeTheRunIsForgotten()
{
    display()->show();
    QTest::keyClick(window()->EditField2(), Qt::Key_Escape);
    display()->doSlideshow();
    window()->Timer1_Action();
    QCOMPARE(mainList()->listIndex(), 3);
    verifyRunning(true);
}

void TestDisplaySlideshow::cancelKeyDuringTheRun()
{
    display()->doSlideshow();
    QTest::keyClick(display()->EditField1(), Qt::Key_Period, Qt::ControlModifier);
    window()->Timer1_Action();
    verifyRunning(false);
    QCOMPARE(mainList()->listIndex(), 1);
    // The next press starts it again, and it steps.
    pressStartStop();
    verifyRunning(true);
    window()->Timer1_Action();
    QCOMPARE(mainList()->listIndex(), 3);
}

void TestDisplaySlideshow::noSelection()
{
    mainList()->setListIndex(-1);
    display()->doSlideshow();
    verifyRunning(true);
    QCOMPARE(mainList()->listIndex(), 1);
    QCOMPARE(display()->windowTitle(), mainList()->cell(1, 1));
    // A stop leaves the selection alone.
    mainList()->setListIndex(-1);
    const QString title = display()->windowTitle();
    display()->doSlideshow();
    verifyRunning(false);
    QCOMPARE(mainList()->listIndex(), -1);
    QCOMPARE(display()->windowTitle(), title);
}

void TestDisplaySlideshow::closingStopsTheRun()
{
    display()->doSlideshow();
    QPointer<displayWindow> closing = display();
    closing->close();
    QCOMPARE(window()->Timer1()->mode(), 0);
    QVERIFY(window()->bail());
    QVERIFY(!closing->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closing);
    QVERIFY(!displayWindow::existing());
    // A new window starts stopped.
    verifyRunning(false);
}

void TestDisplaySlideshow::menuCommands()
{
    mainList()->setListIndex(3);
    QVERIFY(App::instance()->dispatchMenuCommand(QStringLiteral("SlideshowStartSlideshow")));
    displayWindow *d = displayWindow::existing();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->windowTitle(), mainList()->cell(3, 1));
    verifyRunning(true);
    QVERIFY(App::instance()->dispatchMenuCommand(QStringLiteral("WindowsDisplayWindow")));
    QCOMPARE(displayWindow::existing(), d);
    QVERIFY(App::instance()->dispatchMenuCommand(QStringLiteral("SlideshowStartSlideshow")));
    verifyRunning(false);

    // The window enables the command whenever it is in front.
    platform::MenuBar *bar = d->menuBarModel();
    bar->setEnabled(QStringLiteral("SlideshowStartSlideshow"), false);
    d->eventEnableMenuItems(bar);
    QVERIFY(bar->isEnabled(QStringLiteral("SlideshowStartSlideshow")));
}

void TestDisplaySlideshow::mainWindowNotOpen()
{
    display()->show();
    delete FontViewerWindow::existing();
    display()->doSlideshow();
    // The show opened the main window for its list and timer, and left it hidden.
    QVERIFY(FontViewerWindow::existing());
    QVERIFY(!window()->isVisible());
    verifyRunning(true);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(w->updatesEnabled());
    display()->doSlideshow();
    verifyRunning(false);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(w->updatesEnabled());
    window()->show();
}

// The program answers the display window's requests once: a step asked through the shared
// state moves the main list's selection by one family each way.
void TestDisplaySlideshow::theProgramAnswersAStepOnce()
{
    mainList()->setListIndex(3);
    CatalogueState::instance().requestStep(true);
    QCOMPARE(mainList()->listIndex(), 5);
    QCOMPARE(CatalogueState::instance().family(), mainList()->cell(5, 1));
    CatalogueState::instance().requestStep(false);
    QCOMPARE(mainList()->listIndex(), 3);
}

QUILLORY_TEST_MAIN_APP(TestDisplaySlideshow, App)
#include "tst_displayslideshow.moc"
