// Every loop that lets events run is a walk (platform::Walk): the source lets events run only
// in the walk's own implementation, and a breath taken while no walk runs lets nothing run and
// says so, which fails every test that asks for it. A walk meets the quit and the end of its
// windows by its breath's answer, and no window goes under a walk or a dialog's own loop.

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Walk.h"
#include "platform/Window.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Where events may run outside a walk, and why.
const QStringList kAllowed = {
    // The walk's own implementation: its breath, and the application's loop.
    QStringLiteral("platform/Application.h"),
    QStringLiteral("platform/Application.cpp"),
    QStringLiteral("main.cpp"),
    // Modal dialogs of the platform layer (message box, folder chooser, print dialog): while
    // one is up no other window takes input.
    QStringLiteral("platform/Desktop.cpp"),
    QStringLiteral("platform/Printing.cpp"),
};

// "file:line: text" for every line under `root` that lets events run outside the allowed
// files: processEvents, letEventsRun, an event loop of its own or a nested exec().
QStringList eventsOutsideWalks(const QString &root)
{
    static const QRegularExpression letsEventsRun(
        QStringLiteral(R"(\bprocessEvents\b|\bletEventsRun\b|\bQEventLoop\b|\bexec\s*\(\s*\))"));
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = QDir(root).relativeFilePath(path);
        if (kAllowed.contains(file))
            continue;
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        int number = 0;
        while (!source.atEnd()) {
            ++number;
            const QString line = QString::fromUtf8(source.readLine()).trimmed();
            if (line.startsWith(QLatin1String("//")))
                continue;
            if (letsEventsRun.match(line).hasMatch())
                found << file + QLatin1Char(':') + QString::number(number) + QStringLiteral(": ") + line;
        }
    }
    found.sort();
    return found;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QVERIFY(testsupport::writeBytes(path, text));
}

} // namespace

class TestWalkRule : public QObject
{
    Q_OBJECT
private slots:
    void noEventsRunOutsideAWalk();
    void theScanSeesABreathOutsideAWalk();
    void aBreathWithNoWalkLetsNothingRun_data();
    void aBreathWithNoWalkLetsNothingRun();
    void aWalkBreathes();
    void noWalkStarts_data();
    void noWalkStarts();
    void aBreathAnswersStop_data();
    void aBreathAnswersStop();
    void aWindowClosedUnderAWalkGoesAfterIt();
    void theQuitWaitsForADialogsLoop();
    void cleanup();
};

void TestWalkRule::noEventsRunOutsideAWalk()
{
    const QString root = QStringLiteral(QUILLORY_SOURCE_TREE);
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/platform/Walk.h")));
    const QStringList found = eventsOutsideWalks(root);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
}

// The same scan on a small tree of its own: every way of letting events run is seen; the
// allowed files and comments are not.
void TestWalkRule::theScanSeesABreathOutsideAWalk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("platform/Application.cpp")), "QCoreApplication::processEvents();\n");
    writeFile(dir.filePath(QStringLiteral("catalogue/Favourites.cpp")),
              "void read()\n{\n    // letEventsRun() is not called here\n    platform::Application::letEventsRun();\n}\n");
    writeFile(dir.filePath(QStringLiteral("groups/Dialog.cpp")), "QEventLoop loop;\nloop.exec();\n");
    writeFile(dir.filePath(QStringLiteral("mainwindow/Go.cpp")), "qApp->processEvents(QEventLoop::AllEvents);\n");
    writeFile(dir.filePath(QStringLiteral("display/Box.cpp")), "box.exec( );\nexecute();\n");
    QCOMPARE(eventsOutsideWalks(dir.path()),
             (QStringList{QStringLiteral("catalogue/Favourites.cpp:4: platform::Application::letEventsRun();"),
                          QStringLiteral("display/Box.cpp:1: box.exec( );"),
                          QStringLiteral("groups/Dialog.cpp:1: QEventLoop loop;"),
                          QStringLiteral("groups/Dialog.cpp:2: loop.exec();"),
                          QStringLiteral("mainwindow/Go.cpp:1: qApp->processEvents(QEventLoop::AllEvents);")}));
}

void TestWalkRule::aBreathWithNoWalkLetsNothingRun_data()
{
    QTest::addColumn<bool>("now");
    QTest::newRow("breatheNow") << true;
    QTest::newRow("breathe on the pace") << false;
}

// A breath with no walk running lets no event run and warns; a test that fails on the warning
// (QTest::failOnWarning) fails on every such breath of the program.
void TestWalkRule::aBreathWithNoWalkLetsNothingRun()
{
    QFETCH(bool, now);
    QVERIFY(!platform::Walk::current());
    bool ran = false;
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a breath with no walk running")));
    const bool goesOn = now ? platform::breatheNow() : platform::breathe(platform::Walk::rowsPerBreath());
    QVERIFY(goesOn);
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
}

// Inside a walk the same breath lets the pending event run, and warns of nothing.
void TestWalkRule::aWalkBreathes()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("a breath with no walk running")));
    platform::Walk walk;
    QVERIFY(walk.started());
    bool ran = false;
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    QVERIFY(platform::breatheNow());
    QVERIFY(ran);
}

namespace {

enum class Before { QuitAsked, QuitDone, WindowClosed };
enum class During { QuitAsked, Quit, WindowDeleted, CancellingWindowClosed };

} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(During)

void TestWalkRule::cleanup()
{
    auto *app = platform::Application::instance();
    app->resetQuitting();
    for (platform::Window *window : app->windows())
        delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWalkRule::noWalkStarts_data()
{
    QTest::addColumn<Before>("before");
    QTest::newRow("a quit asked for (a quit signal waits for a dialog)") << Before::QuitAsked;
    QTest::newRow("the quit has run") << Before::QuitDone;
    QTest::newRow("its window has closed") << Before::WindowClosed;
}

// Once a quit was asked, and on a window that has closed (its delete may come with the first
// breath), a walk does not start.
void TestWalkRule::noWalkStarts()
{
    QFETCH(Before, before);
    auto *app = platform::Application::instance();
    QPointer<platform::Window> window = new platform::Window(QStringLiteral("walked"));
    window->show();
    switch (before) {
    case Before::QuitAsked: app->noteQuitAsked(); break;
    case Before::QuitDone: app->quitApplication(); break;
    case Before::WindowClosed: window->close(); break;
    }
    platform::Walk walk{before == Before::WindowClosed ? window.data() : nullptr};
    QVERIFY(!walk.started());
    QVERIFY(!platform::busy());
}

void TestWalkRule::aBreathAnswersStop_data()
{
    QTest::addColumn<During>("during");
    QTest::newRow("a quit asked for") << During::QuitAsked;
    QTest::newRow("the quit") << During::Quit;
    QTest::newRow("a window of the walk deleted") << During::WindowDeleted;
    QTest::newRow("a window closed that cancels the walk") << During::CancellingWindowClosed;
}

// What happens in a breath is in its answer, and stays there; the quit runs at the walk's end.
void TestWalkRule::aBreathAnswersStop()
{
    QFETCH(During, during);
    auto *app = platform::Application::instance();
    QSignalSpy quits(app, &platform::Application::quitRequested);
    QPointer<platform::Window> window = new platform::Window(QStringLiteral("walked"));
    window->show();
    {
        platform::Walk walk{window};
        QVERIFY(walk.started());
        walk.use(window, platform::Walk::Closing::Cancels);
        QVERIFY(walk.breatheNow());
        QTimer::singleShot(0, this, [&] {
            switch (during) {
            case During::QuitAsked: app->noteQuitAsked(); break;
            case During::Quit: app->quitApplication(); break;
            case During::WindowDeleted: delete window.data(); break;
            case During::CancellingWindowClosed: window->close(); break;
            }
        });
        QVERIFY(!walk.breatheNow());
        QVERIFY(walk.stopped());
        QVERIFY(!walk.breathe(1));
        QCOMPARE(quits.count(), 0);
        QCOMPARE(walk.quitWaits(), during == During::Quit);
    }
    QCOMPARE(quits.count(), during == During::Quit ? 1 : 0);
    QVERIFY(!platform::busy());
}

// A window closed in a walk's breath (not one the walk uses) stays until the walk has ended:
// the code under the walk may still hold it.
void TestWalkRule::aWindowClosedUnderAWalkGoesAfterIt()
{
    QPointer<platform::Window> other = new platform::Window(QStringLiteral("other"));
    other->show();
    {
        platform::Walk walk;
        QTimer::singleShot(0, this, [&] { other->close(); });
        QVERIFY(walk.breatheNow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(walk.breatheNow());
        QVERIFY(other && other->isClosed());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!other);
}

// The quit asked for while a message runs its own loop (the last window's close, a signal's
// quit) waits for the loop's end: the message's window stands until the code that showed it
// has gone on, then the quit runs from the event loop.
void TestWalkRule::theQuitWaitsForADialogsLoop()
{
    auto *app = platform::Application::instance();
    QSignalSpy quits(app, &platform::Application::quitRequested);
    QPointer<platform::Window> window = new platform::Window(QStringLiteral("owner"));
    window->show();
    bool stoodInTheLoop = false;
    QTimer::singleShot(0, this, [&] {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        app->quitApplication();
        QTest::qWait(20);
        stoodInTheLoop = window && !window->isClosed() && box && quits.isEmpty();
        if (box)
            box->accept();
    });
    platform::msgBox(QStringLiteral("A message."), window);
    QVERIFY(stoodInTheLoop);
    QVERIFY(window && !window->isClosed());
    QVERIFY(app->quitAsked());
    QTRY_COMPARE(quits.count(), 1);
    QTRY_VERIFY(!window);
}

QUILLORY_TEST_MAIN_APP(TestWalkRule, platform::Application)
#include "tst_walkrule.moc"
