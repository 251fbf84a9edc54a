// The slideshow step on the main window's Timer1: one family forwards or backwards per tick,
// a stop at either end of the list and on the cancel key, nothing after a stop.

#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/MainList.h"
#include "platform/Controls.h"
#include "settings/Preferences.h"
#include "shell/Module1.h"
#include "support/Sandbox.h"

#include <QTest>

namespace {

FontViewerWindow *window() { return FontViewerWindow::instance(); }
platform::Listbox *list() { return window()->MainListbox(); }

} // namespace

class TestSlideshow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void step_data();
    void step();
    void emptyListEndsTheRun();
    void tickAfterStopDoesNothing();
    void cancelKeyStopsTheTimer();
    void runsToTheEnd_data();
    void runsToTheEnd();

private:
    int m_stops = 0;
    QObject *m_listener = nullptr;
};

void TestSlideshow::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QCOMPARE(Module1::gDirection, SlideshowDirection::Forward);
    QVERIFY(list()->listCount() >= 8);
}

void TestSlideshow::init()
{
    FontViewerWindow *w = window();
    w->listFontsFast(QStringLiteral("All"));
    w->setBail(false);
    w->Timer1()->setPeriod(1000);
    w->Timer1()->setMode(2);
    m_stops = 0;
    m_listener = new QObject(this);
    connect(&CatalogueState::instance(), &CatalogueState::slideshowStopped, m_listener, [this] { ++m_stops; });
}

void TestSlideshow::cleanup()
{
    FontViewerWindow *w = window();
    w->Timer1()->setMode(0);
    delete m_listener;
    m_listener = nullptr;
    Module1::gDirection = SlideshowDirection::Forward;
    QTest::keyRelease(list(), Qt::Key_Control);
}

void TestSlideshow::step_data()
{
    QTest::addColumn<SlideshowDirection>("direction");
    QTest::addColumn<int>("start"); // -2: the last sample row
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("ended");
    QTest::newRow("forward") << SlideshowDirection::Forward << 1 << 3 << false;
    QTest::newRow("reverse") << SlideshowDirection::Reverse << 5 << 3 << false;
    QTest::newRow("forward with no row") << SlideshowDirection::Forward << -1 << 1 << false;
    QTest::newRow("forward from the last font") << SlideshowDirection::Forward << -2 << -2 << true;
    QTest::newRow("reverse from the first font") << SlideshowDirection::Reverse << 1 << 1 << true;
    QTest::newRow("reverse with no row") << SlideshowDirection::Reverse << -1 << -1 << true;
}

void TestSlideshow::step()
{
    QFETCH(SlideshowDirection, direction);
    QFETCH(int, start);
    QFETCH(int, expected);
    QFETCH(bool, ended);
    const int count = list()->listCount();
    auto resolve = [count](int row) { return row < -1 ? count + row + 1 : row; };
    Module1::gDirection = direction;
    list()->setListIndex(resolve(start));

    window()->Timer1_Action();
    QCOMPARE(list()->listIndex(), resolve(expected));
    QCOMPARE(window()->Timer1()->mode(), ended ? 0 : 2);
    QCOMPARE(m_stops, ended ? 1 : 0);
    QVERIFY(!window()->bail());
    if (!ended) {
        QCOMPARE(list()->selectedRows(), QList<int>{resolve(expected)});
        // The selection handler ran for the new family.
        QCOMPARE(window()->mainList()->listRow, resolve(expected));
    }
    // Other windows follow the step through the shared state.
    if (!ended)
        QCOMPARE(CatalogueState::instance().family(), list()->cell(resolve(expected), 1));
}

void TestSlideshow::emptyListEndsTheRun()
{
    list()->deleteAllRows();
    window()->Timer1_Action();
    QCOMPARE(window()->Timer1()->mode(), 0);
    QCOMPARE(m_stops, 1);
    QCOMPARE(list()->listIndex(), -1);
}

void TestSlideshow::tickAfterStopDoesNothing()
{
    window()->setBail(true);
    window()->Timer1()->setMode(0);
    list()->setListIndex(3);
    window()->Timer1_Action();
    QCOMPARE(list()->listIndex(), 3);
    QCOMPARE(window()->Timer1()->mode(), 0);
    QCOMPARE(m_stops, 0);
}

// The cancel key ends the run as an end of the list does: the timer stops and the run is
// announced over, so the start/stop button shows it stopped.
void TestSlideshow::cancelKeyStopsTheTimer()
{
    list()->setListIndex(3);
    QTest::keyClick(list(), Qt::Key_Escape);
    window()->Timer1_Action();
    QCOMPARE(window()->Timer1()->mode(), 0);
    QCOMPARE(list()->listIndex(), 3);
    QCOMPARE(m_stops, 1);
    QVERIFY(!window()->bail());
    // The key was read: a tick of a new run steps again.
    window()->Timer1_Action();
    QCOMPARE(list()->listIndex(), 5);
    QCOMPARE(window()->Timer1()->mode(), 2);

    // Ctrl+. is the cancel key too.
    QTest::keyClick(list(), Qt::Key_Period, Qt::ControlModifier);
    window()->Timer1_Action();
    QCOMPARE(window()->Timer1()->mode(), 0);
    QCOMPARE(list()->listIndex(), 5);
    QCOMPARE(m_stops, 2);
}

void TestSlideshow::runsToTheEnd_data()
{
    QTest::addColumn<SlideshowDirection>("direction");
    QTest::newRow("forward") << SlideshowDirection::Forward;
    QTest::newRow("reverse") << SlideshowDirection::Reverse;
}

// The real timer steps through every family, one per tick, and stops at the end.
void TestSlideshow::runsToTheEnd()
{
    QFETCH(SlideshowDirection, direction);
    Module1::gDirection = direction;
    const bool forward = direction == SlideshowDirection::Forward;
    const int last = list()->listCount() - 1;
    list()->setListIndex(forward ? 1 : last);
    QList<int> visited;
    // The receiver goes with this function, also when a failed wait returns early.
    QObject receiver;
    connect(list(), &platform::Listbox::change, &receiver, [&] { visited << list()->listIndex(); });
    window()->Timer1()->setPeriod(5);
    window()->Timer1()->setMode(2);
    QTRY_COMPARE_WITH_TIMEOUT(window()->Timer1()->mode(), 0, 10000);
    QCOMPARE(m_stops, 1);
    QCOMPARE(list()->listIndex(), forward ? last : 1);
    QList<int> expected;
    for (int row = 3; row <= last; row += 2)
        expected << (forward ? row : last + 1 - row);
    QCOMPARE(visited, expected);
}

QUILLORY_TEST_MAIN(TestSlideshow)
#include "tst_slideshow.moc"
