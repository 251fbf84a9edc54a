#include "catalogue/FamilyRows.h"
#include "display/DisplayWindow.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/MenuBar.h"
#include "shell/App.h"
#include "specimens/FontIdentityWindow.h"
#include "specimens/WysiwygListWindow.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The main window's listed families, from its sample rows.
QStringList listedFamilies()
{
    platform::Listbox *list = FontViewerWindow::existing()->MainListbox();
    QStringList names;
    for (int family = 0; family < familypair::familyCount(list->listCount()); ++family)
        names << list->cell(familypair::sampleRow(family), 1);
    return names;
}

// The family lines of the printable list: every other line, from the first.
QStringList listedInPrintableList()
{
    const QStringList lines = wysiwygListWindow::existing()->TextArea1()->toPlainText().split(QLatin1Char('\n'));
    QStringList names;
    for (int i = 0; i + 1 < lines.size(); i += 2)
        names << lines.at(i);
    return names;
}

// A window of the given kind, in front.
platform::Window *bringToFront(const QString &kind)
{
    platform::Window *window = nullptr;
    if (kind == QLatin1String("main")) {
        window = FontViewerWindow::instance();
    } else if (kind == QLatin1String("identify")) {
        window = FontIdentityWindow::instance();
    } else if (kind == QLatin1String("display")) {
        displayWindow::instance()->bringUp();
        window = displayWindow::existing();
    } else if (kind == QLatin1String("list")) {
        if (!wysiwygListWindow::existing())
            FontViewerWindow::existing()->makeWysiwygList();
        window = wysiwygListWindow::existing();
    }
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        return nullptr;
    return window;
}

// Closes every window but the main one, which is shown again when it hid.
void closeOtherWindows()
{
    auto *app = App::instance();
    for (platform::Window *w : app->windows()) {
        if (w != FontViewerWindow::existing() && !w->isClosed())
            w->close();
    }
    QTest::qWait(0);
    // The main window hides when it is closed ("Close" in front of it): shown again. Qt's
    // offscreen screen keeps a hidden window as its focus window, so another window takes the
    // focus for a moment and the main window can be activated again.
    FontViewerWindow *main = FontViewerWindow::existing();
    if (main && !main->isVisible()) {
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        main->show();
    }
}

// One menu handler a command reached: who holds it ("window" or "application"), what it answered.
struct HandlerRun {
    QString by;
    bool handled;
    bool operator==(const HandlerRun &) const = default;
};

QString describe(const QList<HandlerRun> &runs)
{
    QStringList parts;
    for (const HandlerRun &run : runs)
        parts << run.by + (run.handled ? QStringLiteral(":handled") : QStringLiteral(":passed"));
    return parts.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(QList<HandlerRun>)

class tst_MenuCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachCommandRunsOnce_data();
    void eachCommandRunsOnce();
    void itemsWithNoCommandAreDisabled_data();
    void itemsWithNoCommandAreDisabled();
    void printableListHoldsEachFamilyOnce_data();
    void printableListHoldsEachFamilyOnce();
    void closedWindowsCommandRunsNothing();
    void windowClosedDuringItsCommand();
    void quitKeyOverAMessage_data();
    void quitKeyOverAMessage();

private:
    QStringList m_opened;
};

void tst_MenuCommands::initTestCase()
{
    _EarlyStartup();
    _NewAppInstance(App::instance());
    _ApplicationAddMenuHandlers(App::instance());
    platform::hooks::browser = [this](const QString &url) { m_opened << url; };
    FontViewerWindow *main = FontViewerWindow::instance();
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QVERIFY(!App::instance()->isOpening());
    QVERIFY(listedFamilies().size() > 2);
}

void tst_MenuCommands::init()
{
    closeOtherWindows();
    m_opened.clear();
    platform::hooks::messageBox = [](const QString &) {};
}

void tst_MenuCommands::cleanup()
{
    platform::hooks::messageBox = nullptr;
    platform::hooks::confirm = nullptr;
    closeOtherWindows();
}

// Each application command from each kind of window whose menu bar lists it: the handlers it
// reaches, in order. A command is carried out by exactly one handler, whichever window is in front.
void tst_MenuCommands::eachCommandRunsOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QList<HandlerRun>>("runs");

    const QList<HandlerRun> byApp{{QStringLiteral("application"), true}};
    const QList<HandlerRun> byWindow{{QStringLiteral("window"), true}};
    const QStringList allKinds{QStringLiteral("main"), QStringLiteral("identify"), QStringLiteral("display"),
                               QStringLiteral("list")};
    const QStringList mainMenuKinds{QStringLiteral("main"), QStringLiteral("identify")};
    const QStringList everywhere{QStringLiteral("AppleAboutTextStyle"), QStringLiteral("HelpTheTyplixHelp"),
                                 QStringLiteral("HelpSupportForum"),    QStringLiteral("EditPreferences"),
                                 QStringLiteral("FileClose"),           QStringLiteral("OptionsFontFaceViewer"),
                                 QStringLiteral("WindowsDisplayWindow"), QStringLiteral("SlideshowStartSlideshow")};
    for (const QString &kind : allKinds) {
        for (const QString &item : everywhere)
            QTest::newRow(qPrintable(kind + QLatin1Char(' ') + item)) << kind << item << byApp;
    }
    for (const QString &kind : mainMenuKinds) {
        QTest::newRow(qPrintable(kind + QStringLiteral(" FileGroupManager"))) << kind << QStringLiteral("FileGroupManager") << byApp;
        QTest::newRow(qPrintable(kind + QStringLiteral(" FileImportGroups"))) << kind << QStringLiteral("FileImportGroups") << byApp;
    }
    // Make WYSIWYG List is the main window's own; from another window the application hands
    // it to the main window. Find is the main window's alone: elsewhere no handler runs.
    QTest::newRow("main OptionsMakeWYSIWYGList") << "main" << "OptionsMakeWYSIWYGList" << byWindow;
    QTest::newRow("identify OptionsMakeWYSIWYGList") << "identify" << "OptionsMakeWYSIWYGList" << byApp;
    QTest::newRow("display OptionsMakeWYSIWYGList") << "display" << "OptionsMakeWYSIWYGList" << byApp;
    // With the printable list's own window in front its item is disabled: no handler runs, and
    // the list keeps its entries.
    QTest::newRow("list OptionsMakeWYSIWYGList") << "list" << "OptionsMakeWYSIWYGList" << QList<HandlerRun>{};
    QTest::newRow("main EditFind") << "main" << "EditFind" << byWindow;
    QTest::newRow("identify EditFind") << "identify" << "EditFind" << QList<HandlerRun>{};
    // The windows' own commands.
    QTest::newRow("main EditCopySelection") << "main" << "EditCopySelection" << byWindow;
    QTest::newRow("display EditSelectAll") << "display" << "EditSelectAll" << byWindow;
    QTest::newRow("list EditSelectAll") << "list" << "EditSelectAll" << byWindow;
    QTest::newRow("list EditCopy") << "list" << "EditCopy" << byWindow;
}

void tst_MenuCommands::eachCommandRunsOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(QList<HandlerRun>, runs);

    platform::Window *window = bringToFront(kind);
    QVERIFY(window);
    QAction *action = platform::MenuBar::action(window->qtMenuBar(), item);
    QVERIFY2(action, qPrintable(item));
    App::instance()->updateMenuItems(window->menuBarModel());
    if (item == QLatin1String("EditCopy"))
        window->findChild<QTextEdit *>()->selectAll();

    QList<HandlerRun> reached;
    connect(App::instance(), &platform::Application::menuHandlerRan, this,
            [&reached, window](const QString &, QObject *owner, bool handled) {
                reached.append({owner == window ? QStringLiteral("window") : owner == App::instance()
                                    ? QStringLiteral("application") : QStringLiteral("other"),
                                handled});
            });
    action->trigger();
    disconnect(App::instance(), &platform::Application::menuHandlerRan, this, nullptr);
    QVERIFY2(reached == runs, qPrintable(describe(reached)));
    // The browser commands open their page once.
    if (item.startsWith(QLatin1String("Help")) || item == QLatin1String("FileImportGroups"))
        QCOMPARE(m_opened.size(), 1);
    if (item == QLatin1String("SlideshowStartSlideshow"))
        QVERIFY(displayWindow::existing() && displayWindow::existing()->slideshowRunning());
}

// The display window's bar (the printable list's too): an item is enabled exactly when a
// command of the program answers it with that window in front, both as the window comes to the
// front and when its menu opens.
void tst_MenuCommands::itemsWithNoCommandAreDisabled_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("enabled");
    for (const char *kind : {"display", "list"}) {
        const auto row = [kind](const char *item, bool enabled) {
            QTest::addRow("%s %s", kind, item) << QString::fromLatin1(kind) << QString::fromLatin1(item) << enabled;
        };
        row("OptionsMacFonts", false);
        row("OptionsGetFontName", false);
        row("ImportTyplixGroups", false);
        row("EditCut", false);
        row("EditPaste", false);
        row("OptionsFontFaceViewer", true);
        row("WindowsDisplayWindow", true);
        // Made from the main window: Ctrl+1 works in the display window, not in the list's own.
        row("OptionsMakeWYSIWYGList", QLatin1String(kind) == QLatin1String("display"));
        row("EditSelectAll", true);
        row("SlideshowStartSlideshow", true);
        row("FileClose", true);
        row("FileQuit", true);
    }
    // Copy belongs to the printable list alone.
    QTest::newRow("display EditCopy") << "display" << "EditCopy" << false;
}

void tst_MenuCommands::itemsWithNoCommandAreDisabled()
{
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(bool, enabled);
    platform::Window *window = bringToFront(kind);
    QVERIFY(window);
    QAction *action = platform::MenuBar::action(window->qtMenuBar(), item);
    QVERIFY2(action, qPrintable(item));
    QCOMPARE(action->isEnabled(), enabled);
    auto *menu = qobject_cast<QMenu *>(action->parentWidget());
    QVERIFY(menu);
    emit menu->aboutToShow();
    QCOMPARE(action->isEnabled(), enabled);
    if (!enabled && !action->shortcut().isEmpty()) {
        // Its key runs nothing either.
        int ran = 0;
        connect(App::instance(), &platform::Application::menuHandlerRan, this, [&ran] { ++ran; });
        QTest::keySequence(window, action->shortcut());
        disconnect(App::instance(), &platform::Application::menuHandlerRan, this, nullptr);
        QCOMPARE(ran, 0);
    }
}

// Make WYSIWYG List lists every family of the main list once, from whichever window.
void tst_MenuCommands::printableListHoldsEachFamilyOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("main") << "main";
    QTest::newRow("identify") << "identify";
    QTest::newRow("display") << "display";
}

void tst_MenuCommands::printableListHoldsEachFamilyOnce()
{
    QFETCH(QString, kind);
    platform::Window *window = bringToFront(kind);
    QVERIFY(window);
    QVERIFY(!wysiwygListWindow::existing());
    platform::MenuBar::action(window->qtMenuBar(), QStringLiteral("OptionsMakeWYSIWYGList"))->trigger();
    QVERIFY(wysiwygListWindow::existing());
    QCOMPARE(listedInPrintableList(), listedFamilies());
}

// The list window closed, then its own Make WYSIWYG List chosen before any event has run:
// the bar of a window that has gone is no longer the one in use, and the command does nothing.
void tst_MenuCommands::closedWindowsCommandRunsNothing()
{
    platform::Window *window = bringToFront(QStringLiteral("list"));
    QVERIFY(window);
    QPointer<platform::Window> list = window;
    QAction *make = platform::MenuBar::action(list->qtMenuBar(), QStringLiteral("OptionsMakeWYSIWYGList"));
    QAction *selectAll = platform::MenuBar::action(list->qtMenuBar(), QStringLiteral("EditSelectAll"));
    QSignalSpy handlers(App::instance(), &platform::Application::menuHandlerRan);
    list->close();
    make->trigger();
    selectAll->trigger();
    QCOMPARE(handlers.count(), 0);
    QVERIFY(!wysiwygListWindow::existing());
    QTRY_VERIFY(!list);
}

// A build started with the display window's Ctrl+1 while the user closes that window (it goes
// during the build): the build runs to its end against the main window.
void tst_MenuCommands::windowClosedDuringItsCommand()
{
    platform::Window *display = bringToFront(QStringLiteral("display"));
    QVERIFY(display);
    QPointer<platform::Window> gone = display;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, display, [&closer, display] {
        closer.stop();
        display->close();
    });
    closer.start();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    QVERIFY(!displayWindow::existing());
    QVERIFY(wysiwygListWindow::existing());
    QCOMPARE(listedInPrintableList(), listedFamilies());
    QTRY_VERIFY(!gone);
}

// Ctrl+Q over a message that only informs closes it and quits; a question waits for its answer.
void tst_MenuCommands::quitKeyOverAMessage_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("question") << true;
    QTest::newRow("message") << false;
}

// The quit waits for the message's own loop to end: the window the message stands on, and the
// code that showed it, go on until then (the quit comes here inside the message's loop).
void tst_MenuCommands::quitKeyOverAMessage()
{
    QFETCH(bool, question);
    auto *app = App::instance();
    platform::hooks::messageBox = nullptr;
    QPointer<FontViewerWindow> main = FontViewerWindow::existing();
    QSignalSpy quits(app, &platform::Application::quitRequested);
    bool boxWasUp = false;
    bool boxStayed = false;
    bool windowStoodInTheLoop = false;
    QTimer::singleShot(0, this, [&] {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        boxWasUp = box != nullptr;
        if (!box)
            return;
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box.data(), Qt::Key_Q, Qt::ControlModifier);
        QTest::qWait(20);
        windowStoodInTheLoop = main && !main->isClosed();
        boxStayed = box && box->isVisible() && quits.isEmpty();
        // The question still waits: answered here.
        if (box && box->isVisible())
            box->reject();
    });
    if (question)
        QVERIFY(!platform::confirm(QStringLiteral("Replace it?"), QString(), QStringLiteral("Replace"),
                                   QStringLiteral("Keep"), main));
    else
        platform::msgBox(QStringLiteral("Selected font(s) installed."), main);
    QVERIFY(boxWasUp);
    QCOMPARE(boxStayed, question);
    QVERIFY(windowStoodInTheLoop);
    QVERIFY(main && !main->isClosed());
    // What comes after the message in its command sees that the quit is next (no new dialog).
    QCOMPARE(app->quitAsked(), !question);
    if (question) {
        QTest::qWait(20);
        QCOMPARE(quits.count(), 0);
        QVERIFY(!app->isQuitting());
        return;
    }
    QCOMPARE(quits.count(), 0);
    QTRY_COMPARE(quits.count(), 1);
    QVERIFY(app->isQuitting());
}

QUILLORY_TEST_MAIN_APP(tst_MenuCommands, App)
#include "tst_menucommands.moc"
