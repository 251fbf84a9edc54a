/*
 * Tests the platform window layer: controls built from a layout table and found by name, anchored
 * resizing, shared per-class instances, menu commands routed from window to application, timer
 * modes, quitting with the last visible window, Ctrl+Q from a sheet, and a window closed while one
 * of its control handlers runs. Each test builds an AnchorWindow or a bare Window and drives it
 * with QTest events. QTRY_ macros wait wherever the effect arrives through the event loop. Tests
 * that change the application's quit rule or quitting state set them back before returning.
 */
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/MenuBar.h"
#include "platform/Walk.h"
#include "platform/Window.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace platform;

namespace {

// A window with a small layout: one control on each kind of anchoring and a child control.
class AnchorWindow : public Window
{
public:
    // The table's rectangles are given in this 400×300 content, so the gaps kept by right and
    // bottom locks are measured against it: rightOnly ends at 350+40=390, 10 from the right edge,
    // and anchoring expects it at left 450 once the width is 500.
    AnchorWindow()
        : Window(QStringLiteral("AnchorWindow"))
    {
        setContentSize(400, 300);
        // Static, so every AnchorWindow shares one table. Entries without .locks use the default
        // anchoring, which anchoring expects to keep left and top. The child's top of 275 is in
        // window coordinates; with bottomBar at 270 it lands at 5 inside its parent.
        static const LayoutTable table = {
            {.name = "topLeft", .klass = "Canvas", .left = 10, .top = 10, .width = 50, .height = 20},
            {.name = "allSides", .klass = "Canvas", .left = 20, .top = 40, .width = 300, .height = 200,
             .locks = LockLeft | LockTop | LockRight | LockBottom},
            {.name = "rightOnly", .klass = "Canvas", .left = 350, .top = 10, .width = 40, .height = 20,
             .locks = LockRight | LockTop},
            {.name = "bottomBar", .klass = "Canvas", .left = 0, .top = 270, .width = 200, .height = 30,
             .locks = LockLeft | LockBottom},
            {.name = "child", .klass = "Label", .parent = "bottomBar", .left = 150, .top = 275, .width = 40,
             .height = 20, .text = "x"},
            {.name = "noLocks", .klass = "Canvas", .left = 100, .top = 100, .width = 10, .height = 10,
             .locks = LockNone},
            {.name = "ticker", .klass = "Timer", .values = "mode=0;period=250"},
        };
        applyLayout(table);
    }
    // Counts eventOpen calls; sharedInstance expects exactly one for each window made through
    // SharedInstance.
    int opened = 0;

protected:
    void eventOpen() override { ++opened; }
};

} // namespace

class tst_Window : public QObject
{
    Q_OBJECT
private slots:
    void controlsByName();
    void anchoring_data();
    void anchoring();
    void sharedInstance();
    void menuCommandsGoToFrontWindowFirst();
    void timerModes();
    void closingTheLastVisibleWindowQuits_data();
    void closingTheLastVisibleWindowQuits();
    void ctrlQQuitsFromAWindowWithoutMenuBar();
    void aWindowClosedInItsHandlerOutlivesIt_data();
    void aWindowClosedInItsHandlerOutlivesIt();
};

void tst_Window::controlsByName()
{
    AnchorWindow w;
    QCOMPARE(w.objectName(), QStringLiteral("AnchorWindow"));
    QVERIFY(w.control<Canvas>(QStringLiteral("allSides")));
    // Lookup by name ignores case: both spellings give the same control.
    QCOMPARE(w.control<Canvas>(QStringLiteral("ALLSIDES")), w.control<Canvas>(QStringLiteral("allSides")));
    // The child's parent field makes it a child widget of the named control, not of the content.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("child"))->parentWidget()->objectName(),
             QStringLiteral("bottomBar"));
    QCOMPARE(w.control<Canvas>(QStringLiteral("allSides"))->geometry(), QRect(20, 40, 300, 200));
    // A child's rectangle is given in window coordinates and lands inside its parent.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("child"))->geometry(), QRect(150, 5, 40, 20));
    // An unknown name gives null rather than failing.
    QVERIFY(!w.controlObject(QStringLiteral("missing")));
}

void tst_Window::anchoring_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("newSize");
    QTest::addColumn<QRect>("expected"); // in the control's parent coordinates

    // The content grows from 400×300 to 500×400, or shrinks to 350×250. A control locked on
    // opposite sides keeps both gaps, so its size changes by the same amount, e.g. allSides
    // 300+100=400 wide. One locked on the right only keeps its width and moves: 350+100=450.
    QTest::newRow("left-top stays") << "topLeft" << QSize(500, 400) << QRect(10, 10, 50, 20);
    QTest::newRow("all sides stretch") << "allSides" << QSize(500, 400) << QRect(20, 40, 400, 300);
    QTest::newRow("all sides shrink") << "allSides" << QSize(350, 250) << QRect(20, 40, 250, 150);
    QTest::newRow("right keeps distance") << "rightOnly" << QSize(500, 400) << QRect(450, 10, 40, 20);
    QTest::newRow("bottom keeps distance") << "bottomBar" << QSize(500, 400) << QRect(0, 370, 200, 30);
    // The child keeps its place inside bottomBar, since bottomBar moves down by 100 without
    // resizing.
    QTest::newRow("child rides its parent") << "child" << QSize(500, 400) << QRect(150, 5, 40, 20);
    // LockNone behaves like left and top.
    QTest::newRow("no locks keeps left and top") << "noLocks" << QSize(500, 400) << QRect(100, 100, 10, 10);
}

void tst_Window::anchoring()
{
    QFETCH(QString, name);
    QFETCH(QSize, newSize);
    QFETCH(QRect, expected);
    AnchorWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setContentSize(newSize.width(), newSize.height());
    // Polled because the content's new size may settle only after events are processed.
    QTRY_COMPARE(w.content()->size(), newSize);
    auto *control = qobject_cast<QWidget *>(w.controlObject(name));
    QVERIFY(control);
    QCOMPARE(control->geometry(), expected);
    // Back to the layout's size, back to the layout's rectangles.
    w.setContentSize(400, 300);
    QTRY_COMPARE(w.content()->size(), QSize(400, 300));
    // Growing and then going back gives exactly the layout's rectangle: nothing drifts.
    QCOMPARE(w.control<Canvas>(QStringLiteral("allSides"))->geometry(), QRect(20, 40, 300, 200));
}

void tst_Window::sharedInstance()
{
    // get makes the window on first use and opens it, so opened is 1. A second get returns the
    // same object without opening it again.
    AnchorWindow *first = SharedInstance<AnchorWindow>::get();
    QCOMPARE(SharedInstance<AnchorWindow>::get(), first);
    QCOMPARE(first->opened, 1);
    first->show();
    first->close();
    // Closing drops the shared reference at once, so existing() is null even before the object is
    // deleted.
    QCOMPARE(SharedInstance<AnchorWindow>::existing(), nullptr);
    // A closed window is gone; the next access makes a new one and opens it.
    QPointer<AnchorWindow> old = first;
    // The closed window is deleted later, through the event loop; the QPointer turns null once it
    // is.
    QTRY_VERIFY(!old);
    AnchorWindow *second = SharedInstance<AnchorWindow>::get();
    QVERIFY(second);
    QCOMPARE(second->opened, 1);
    second->close();
}

void tst_Window::menuCommandsGoToFrontWindowFirst()
{
    auto *app = Application::instance();
    QStringList ran;
    // The application's handler for the command; returning true marks the command as handled.
    app->addMenuHandler(QStringLiteral("DoThing"), [&] { ran << QStringLiteral("app"); return true; });

    MenuBar bar;
    bar.appendMenu({.name = QStringLiteral("FileMenu"), .text = QStringLiteral("File")});
    // The model's Cmd shortcut becomes Ctrl on the Qt action, which the comparison below checks.
    bar.appendItem(QStringLiteral("FileMenu"),
                   {.name = QStringLiteral("DoThing"), .text = QStringLiteral("Do"), .keyboardShortcut = QStringLiteral("Cmd+J"),
                    .autoEnable = true});
    AnchorWindow w;
    w.setMenuBarModel(&bar);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    bool answer = false;
    // Registered in lower case yet run for DoThing, so command names match without regard to case.
    // Its return value decides whether the command goes on to the application.
    w.addMenuHandler(QStringLiteral("dothing"), [&] { ran << QStringLiteral("window"); return answer; });
    // Finds the Qt action in the window's menu bar by the item's command name.
    QAction *action = MenuBar::action(w.qtMenuBar(), QStringLiteral("DoThing"));
    QVERIFY(action);
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+J")));

    // The window answers false: the application's handler runs after it.
    action->trigger();
    QCOMPARE(ran, QStringList({QStringLiteral("window"), QStringLiteral("app")}));
    ran.clear();
    answer = true;
    // With true the window keeps the command and the application's handler does not run.
    action->trigger();
    QCOMPARE(ran, QStringList({QStringLiteral("window")}));
}

void tst_Window::timerModes()
{
    AnchorWindow w;
    auto *timer = w.control<Timer>(QStringLiteral("ticker"));
    QVERIFY(timer);
    QCOMPARE(timer->mode(), 0);
    QCOMPARE(timer->period(), 250);
    // Mode 0 means the timer is not running.
    QVERIFY(!timer->isActive());
    QSignalSpy fired(timer, &Timer::action);
    timer->setPeriod(10);
    // Mode 1 fires once. The 50 ms wait with a 10 ms period would show a second firing, and the
    // mode reads 0 again afterwards.
    timer->setMode(1);
    QTRY_COMPARE(fired.count(), 1);
    QTest::qWait(50);
    QCOMPARE(fired.count(), 1);
    QCOMPARE(timer->mode(), 0);
    // Mode 2 repeats until it is changed.
    timer->setMode(2);
    QTRY_VERIFY(fired.count() >= 3);
    timer->setMode(0);
    // Setting mode 0 stops the timer at once.
    QVERIFY(!timer->isActive());
}

void tst_Window::closingTheLastVisibleWindowQuits_data()
{
    QTest::addColumn<bool>("rule");
    QTest::newRow("the program's rule") << true;
    QTest::newRow("without it") << false;
}

// Whichever window closes last, the program quits with it; a hidden window does not count.
void tst_Window::closingTheLastVisibleWindowQuits()
{
    QFETCH(bool, rule);
    auto *app = Application::instance();
    app->setQuitsWithLastWindow(rule);
    QSignalSpy quitting(app, &Application::quitRequested);
    // Held by QPointer because closing may delete them; hidden is never shown.
    QPointer<AnchorWindow> first = new AnchorWindow;
    QPointer<AnchorWindow> second = new AnchorWindow;
    QPointer<AnchorWindow> hidden = new AnchorWindow;
    first->show();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    first->close();
    QTest::qWait(20);
    // Closing the first of two visible windows never asks to quit, with or without the rule.
    QCOMPARE(quitting.count(), 0);
    second->close();
    if (rule) {
        QTRY_COMPARE(quitting.count(), 1);
        // With the rule on, the quit also does away with the hidden window.
        QTRY_VERIFY(!hidden);
    } else {
        QTest::qWait(20);
        QCOMPARE(quitting.count(), 0);
        // Without the rule nothing removes the hidden window, so the test deletes it.
        delete hidden;
    }
    // Sets the defaults back so that later tests start with the rule off and no quit pending.
    app->setQuitsWithLastWindow(false);
    app->resetQuitting();
}

// A window without a menu bar of its own (a sheet, a floating window) quits on Ctrl+Q too.
void tst_Window::ctrlQQuitsFromAWindowWithoutMenuBar()
{
    auto *app = Application::instance();
    QSignalSpy quitting(app, &Application::quitRequested);
    QPointer<AnchorWindow> sheet = new AnchorWindow;
    // A sheet frame: a window that has no menu bar of its own.
    sheet->setFrame(Window::Sheet);
    sheet->show();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(quitting.count(), 1);
    // The quit closes the sheet and deletes it.
    QTRY_VERIFY(!sheet);
    app->resetQuitting();
}

void tst_Window::aWindowClosedInItsHandlerOutlivesIt_data()
{
    QTest::addColumn<bool>("atTheWalksEnd");
    QTest::newRow("closed by the handler") << false;
    QTest::newRow("closed at the end of the handler's walk") << true;
}

// A window closed while the handler of one of its controls runs (by the handler, or at the end
// of a walk the handler runs, the close asked in its breath) stands until control is back in
// the event loop: the message the handler shows next runs events, and Qt still sends the
// pop-up's signals for the key after the handler's.
void tst_Window::aWindowClosedInItsHandlerOutlivesIt()
{
    QFETCH(bool, atTheWalksEnd);
    // The QPointers show when the window and its combo box are actually deleted; the combo box is
    // a child of the window's content.
    QPointer<Window> window = new Window(QStringLiteral("owner"));
    QPointer<QComboBox> popup = new QComboBox(window->content());
    popup->addItems({QStringLiteral("one"), QStringLiteral("two")});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    bool stoodInTheMessage = false;
    QStringList sent;
    // activated runs while the Down key event is still being handled, so the window is closed from
    // inside its control's handler.
    connect(popup, &QComboBox::activated, this, [&] {
        if (atTheWalksEnd) {
            // In the walk row, a Walk over this window breathes until the zero-time timer has
            // closed the window, or until breatheNow returns false.
            Walk walk({window.data()});
            bool asked = false;
            QTimer::singleShot(0, this, [&] {
                window->close();
                asked = true;
            });
            while (!asked && walk.breatheNow()) {
            }
        } else {
            window->close();
        }
        sent << QStringLiteral("activated");
        // Queued to run inside msgBox's own event loop: it records whether window and popup still
        // exist there, then accepts the box so that msgBox returns.
        QTimer::singleShot(0, this, [&] {
            stoodInTheMessage = window && popup;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        msgBox(QStringLiteral("The window has closed."), window);
    });
    // textActivated comes after activated. The list expected below shows that the popup still
    // sends it after the handler has closed the window.
    connect(popup, &QComboBox::textActivated, this, [&](const QString &text) { sent << text; });
    popup->setFocus();
    // Down moves the selection from "one" to "two" and sends both signals.
    QTest::keyClick(popup, Qt::Key_Down);

    QVERIFY(stoodInTheMessage);
    QCOMPARE(sent, (QStringList{QStringLiteral("activated"), QStringLiteral("two")}));
    // After the handler has returned, the window is still there but marked closed; it is deleted
    // only once the QTRY loop runs events.
    QVERIFY(window && window->isClosed());
    QTRY_VERIFY(!window);
}

QUILLORY_TEST_MAIN_APP(tst_Window, platform::Application)
#include "tst_window.moc"
