// The quit meets every long task at every breath: a quit signal or Ctrl+Q delivered while the
// task lets events run stops the task, which touches no window that has gone, and the program
// then quits once. The breath comes after every row here, so the fixture's few fonts are enough.
// Built with AddressSanitizer this is what finds a window used after it was freed.

#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "mainwindow/ActivationSheet.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/QuitSignals.h"
#include "platform/Walk.h"
#include "settings/Preferences.h"
#include "shell/App.h"
#include "specimens/FontIdentityWindow.h"
#include "specimens/ProgressWindow.h"
#include "specimens/WysiwygListWindow.h"
#include "support/FontMaker.h"
#include "support/Pdf.h"
#include "support/Sandbox.h"
#include "support/StyledClipboard.h"
#include "support/WindowProbes.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

using namespace testsupport;

namespace {

enum class Task { Folder, Installed, Ungrouped, Install, Trash, GroupEditor, PrintableList, PrintList, Identify, Paste };
enum class Delivery { Signal, QuitKey };

// Counts the breaths of a task (a zero-interval timer fires once in each pass of the events) and
// delivers the quit in the n-th.
class QuitAtBreath : public QObject
{
public:
    QuitAtBreath(int n, Delivery delivery)
        : m_n(n)
        , m_delivery(delivery)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (++m_breaths != m_n)
                return;
            m_timer.stop();
            m_delivered = true;
            deliver();
        });
        m_timer.start();
    }
    bool delivered() const { return m_delivered; }
    // The window that took the quit key.
    QString target() const { return m_target; }

private:
    void deliver()
    {
        if (m_delivery == Delivery::Signal) {
            ::raise(SIGINT);
            return;
        }
        // Ctrl+Q as the user presses it, in the window that has the keyboard: a modal sheet
        // when one is up, else the window in front (the main window's Quit item, or the quit key
        // of a window without a menu bar).
        QWidget *front = QApplication::activeModalWidget();
        if (!front || !front->isVisible()) {
            front = QApplication::activeWindow();
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window->windowHandle() && window->windowHandle() == QGuiApplication::focusWindow())
                    front = window;
            }
        }
        m_target = front ? front->objectName() : QStringLiteral("<none>");
        if (front)
            QTest::keyClick(front->focusWidget() ? front->focusWidget() : front, Qt::Key_Q, Qt::ControlModifier);
    }

    QTimer m_timer;
    int m_n;
    Delivery m_delivery;
    int m_breaths = 0;
    bool m_delivered = false;
    QString m_target;
};

// Styled text as another program puts it on the clipboard, pasted: `runs` runs that take turns
// between two installed families.
void pasteRuns(QTextEdit *area, int runs)
{
    QString html = QStringLiteral("<html><body><p>");
    for (int k = 0; k < runs; ++k) {
        const QString family = k % 2 ? QStringLiteral("Library Serif") : QStringLiteral("Alpha Bold");
        html += QStringLiteral("<span style=\"font-family:'%1'\">r%2 </span>").arg(family).arg(k);
    }
    html += QStringLiteral("</p></body></html>");
    pasteStyled(area, html);
}

} // namespace

Q_DECLARE_METATYPE(Task)
Q_DECLARE_METATYPE(Delivery)

class tst_QuitAtBreath : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void quitAtEachBreath_data();
    void quitAtEachBreath();
    void taskAfterTheQuit_data();
    void taskAfterTheQuit();

private:
    // A main window on screen with the installed families listed.
    FontViewerWindow *freshMainWindow();
    // What the task needs before it starts (a listed folder, a selection, a pasted text).
    void prepare(Task task);
    // Runs the task on the windows given (by default the ones there are).
    void run(Task task, FontViewerWindow *main = nullptr, FontIdentityWindow *identify = nullptr);

    std::unique_ptr<platform::QuitSignals> m_handover;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
};

void tst_QuitAtBreath::initTestCase()
{
    _EarlyStartup();
    _NewAppInstance(App::instance());
    _ApplicationAddMenuHandlers(App::instance());
    m_handover = std::make_unique<platform::QuitSignals>(App::instance());
    QVERIFY(m_handover->isValid());
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    platform::hooks::messageBox = [](const QString &) {};
    platform::hooks::confirm = [](const QString &) { return true; };
    platform::hooks::folderChooser = [this](const QString &, const QString &) { return m_folder; };
}

void tst_QuitAtBreath::cleanupTestCase()
{
    platform::Walk::setRowsPerBreath(0);
    m_handover.reset();
}

FontViewerWindow *tst_QuitAtBreath::freshMainWindow()
{
    FontViewerWindow *main = FontViewerWindow::instance();
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main))
        return nullptr;
    main->listFontsFast(QStringLiteral("All"));
    return main;
}

void tst_QuitAtBreath::prepare(Task task)
{
    Sandbox::restoreFixtureFonts();
    FontViewerWindow *main = FontViewerWindow::existing();
    main->forgetUninstalledFolders();
    m_dir = std::make_unique<QTemporaryDir>(Sandbox::tempDir() + QStringLiteral("/breathXXXXXX"));
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath(QStringLiteral("Breath Fonts"));
    QDir().mkpath(m_folder);
    for (const char *family : {"Breath One", "Breath Two", "Breath Three"})
        QVERIFY(!FontMaker::makeFontFile(QString::fromLatin1(family), m_folder).isEmpty());
    switch (task) {
    case Task::Install:
    case Task::Trash: {
        main->toolbarFolder_Action();
        QCOMPARE(listedFamilies().size(), 3);
        platform::Listbox *list = main->MainListbox();
        for (int row = 1; row < list->listCount(); row += 2)
            list->setSelected(row, true);
        // In front again, as the user clicks it after the folder's sheet.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        break;
    }
    case Task::Identify:
    case Task::Paste: {
        FontIdentityWindow *identify = FontIdentityWindow::instance();
        identify->SampleFld()->clear();
        if (task == Task::Identify) {
            pasteRuns(identify->SampleFld(), 6);
            identify->SampleFld()->selectAll();
        }
        identify->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(identify));
        break;
    }
    case Task::PrintList: {
        // A list of a few pages, printed to a PDF file: the copy is made ready by parts, then
        // drawn a page at a time.
        for (int i = 0; i < 4; ++i)
            main->makeWysiwygList();
        wysiwygListWindow *list = wysiwygListWindow::existing();
        QVERIFY(list);
        pdf::printInto(m_dir->filePath(QStringLiteral("list.pdf")));
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list));
        break;
    }
    default:
        break;
    }
}

void tst_QuitAtBreath::run(Task task, FontViewerWindow *main, FontIdentityWindow *identify)
{
    if (!main)
        main = FontViewerWindow::existing();
    if (!identify)
        identify = FontIdentityWindow::existing();
    switch (task) {
    case Task::Folder: main->toolbarFolder_Action(); break;
    case Task::Installed: main->listFontsFast(QStringLiteral("All")); break;
    case Task::Ungrouped: main->listUngroupedFonts(); break;
    case Task::Install: main->installSelectedFonts(); break;
    case Task::Trash: main->trashFonts(); break;
    case Task::GroupEditor: main->toggleGroupEditor(); break;
    case Task::PrintableList: main->makeWysiwygList(); break;
    case Task::PrintList:
        if (wysiwygListWindow *list = wysiwygListWindow::existing())
            list->_FilePrint_Action();
        break;
    case Task::Identify: identify->PushButton3_Action(); break;
    // More runs than a paste takes without letting events run: the paste walks.
    case Task::Paste: pasteRuns(identify->SampleFld(), 2100); break;
    }
}

namespace {

const std::pair<const char *, Task> kTasks[] = {
        {"Folder", Task::Folder},
        {"installed listing", Task::Installed},
        {"ungrouped listing", Task::Ungrouped},
        {"Install", Task::Install},
        {"Trash", Task::Trash},
        {"group editor toggle", Task::GroupEditor},
        {"printable list", Task::PrintableList},
        {"printing the list", Task::PrintList},
        {"Identify Fonts", Task::Identify},
        {"styled paste", Task::Paste},
};

} // namespace

void tst_QuitAtBreath::quitAtEachBreath_data()
{
    QTest::addColumn<Task>("task");
    QTest::addColumn<Delivery>("delivery");
    for (const auto &[name, task] : kTasks) {
        QTest::newRow(qPrintable(QStringLiteral("%1, SIGINT").arg(QLatin1String(name)))) << task << Delivery::Signal;
        QTest::newRow(qPrintable(QStringLiteral("%1, Ctrl+Q").arg(QLatin1String(name)))) << task << Delivery::QuitKey;
    }
}

// For n = 1, 2, ... the quit comes in the task's n-th breath, until the task ends before its
// n-th breath. Each time the task returns with the program not busy, the quit runs once (at
// the task's end, or from the event loop just after), and every window has closed.
void tst_QuitAtBreath::quitAtEachBreath()
{
    QFETCH(Task, task);
    QFETCH(Delivery, delivery);
    auto *app = App::instance();
    platform::Walk::setRowsPerBreath(1);
    int quits = 0;
    for (int n = 1;; ++n) {
        QPointer<FontViewerWindow> main = freshMainWindow();
        QVERIFY(main);
        prepare(task);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy quitting(app, &platform::Application::quitRequested);
        bool delivered = false;
        QString where;
        {
            QuitAtBreath quit(n, delivery);
            run(task);
            delivered = quit.delivered();
            where = QStringLiteral("breath %1, quit key in %2").arg(n).arg(quit.target());
        }
        QVERIFY2(!platform::busy(), qPrintable(QStringLiteral("breath %1").arg(n)));
        if (!delivered)
            break;
        ++quits;
        QTRY_VERIFY2_WITH_TIMEOUT(quitting.count() == 1, qPrintable(where), 2000);
        QVERIFY(!main || main->isClosed());
        for (platform::Window *w : app->windows())
            QVERIFY2(w->isClosed(), qPrintable(w->objectName()));
        QVERIFY(!loadingWindow::existing() && !progressWindow::existing());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main);
        app->resetQuitting();
    }
    // The task breathes: the quit met it at least once.
    QVERIFY(quits > 0);
}

void tst_QuitAtBreath::taskAfterTheQuit_data()
{
    QTest::addColumn<Task>("task");
    for (const auto &[name, task] : kTasks)
        QTest::newRow(name) << task;
}

// Ctrl+Q has quit (the Quit item ran it from inside the key's delivery) and the windows it
// closed wait for their deletes, when the task asked for before gets to run on them: the task
// does not walk, since its first breath would delete them under it.
void tst_QuitAtBreath::taskAfterTheQuit()
{
    QFETCH(Task, task);
    auto *app = App::instance();
    QPointer<FontViewerWindow> main = freshMainWindow();
    QVERIFY(main);
    prepare(task);
    QPointer<FontIdentityWindow> identify = FontIdentityWindow::existing();
    QWidget *front = QApplication::activeWindow();
    QPointer<wysiwygListWindow> list = wysiwygListWindow::existing();
    QVERIFY(front == main || (identify && front == identify) || (list && front == list));
    QSignalSpy quitting(app, &platform::Application::quitRequested);
    QTest::keyClick(front->focusWidget() ? front->focusWidget() : front, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(quitting.count(), 1);
    QVERIFY(main->isClosed());

    run(task, main, identify);
    QVERIFY(main);
    QVERIFY(!identify || identify->isClosed());
    QVERIFY(!platform::busy());
    QVERIFY(!loadingWindow::existing() && !progressWindow::existing() && !wysiwygListWindow::existing());
    QCOMPARE(quitting.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!main && !identify);
    app->resetQuitting();
}

QUILLORY_TEST_MAIN_APP(tst_QuitAtBreath, App)
#include "tst_quitatbreath.moc"
