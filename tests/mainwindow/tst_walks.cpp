// The rule of the listings that let events run: a second listing asked for from inside a
// breath does nothing, the quit and a close of the main window wait for the walk, and the
// activation sheet closes only as a cancel of the folder listing. The breath comes after every
// row here, so the fixture's few families are enough.

#include "fonts/FontKit.h"
#include "mainwindow/ActivationSheet.h"
#include "catalogue/CatalogueState.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "settings/Preferences.h"
#include "shell/Module1.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testsupport;

namespace {

enum class Listing { Installed, Ungrouped, Folder };

} // namespace
Q_DECLARE_METATYPE(Listing)

class TestWalks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void secondRequestDoesNothing_data();
    void secondRequestDoesNothing();
    void slideshowWaitsForAWalk();
    void closingTheSheetCancels();
    void closingTheSheetAtEachBreath();
    void quitAndCloseWaitForTheWalk_data();
    void quitAndCloseWaitForTheWalk();
    void noListingOnAWindowTheQuitClosed_data();
    void noListingOnAWindowTheQuitClosed();

private:
    // Starts a listing as its entry point does (on the given main window, else the one there is).
    void run(Listing listing, FontViewerWindow *main = nullptr);
    // Runs `inside` from the first breath of `listing`; answers whether it ran.
    bool runInsideBreath(Listing listing, const std::function<void()> &inside);

    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWalks::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    platform::hooks::messageBox = [](const QString &) {};
}

void TestWalks::init()
{
    platform::Walk::setRowsPerBreath(1);
    Sandbox::restoreFixtureFonts();
    window()->forgetUninstalledFolders();
    window()->activatedFontList()->deleteAllRows();
    window()->listFontsFast(QStringLiteral("All"));
    m_dir = std::make_unique<QTemporaryDir>(Sandbox::tempDir() + QStringLiteral("/walkXXXXXX"));
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath(QStringLiteral("Walked Fonts"));
    QDir().mkpath(m_folder);
    for (const char *family : {"Walk One", "Walk Two", "Walk Three"})
        QVERIFY(!FontMaker::makeFontFile(QString::fromLatin1(family), m_folder).isEmpty());
}

void TestWalks::cleanup()
{
    platform::Walk::setRowsPerBreath(0);
    platform::Application::instance()->resetQuitting();
}

void TestWalks::run(Listing listing, FontViewerWindow *main)
{
    if (!main)
        main = window();
    switch (listing) {
    case Listing::Installed:
        main->listFontsFast(QStringLiteral("All"));
        break;
    case Listing::Ungrouped:
        main->listUngroupedFonts();
        break;
    case Listing::Folder:
        main->listUninstalledFonts2(platform::FolderItem(m_folder));
        break;
    }
}

bool TestWalks::runInsideBreath(Listing listing, const std::function<void()> &inside)
{
    bool ran = false;
    QTimer::singleShot(0, this, [&] {
        ran = true;
        inside();
    });
    run(listing);
    return ran;
}

void TestWalks::secondRequestDoesNothing_data()
{
    QTest::addColumn<Listing>("outer");
    QTest::addColumn<Listing>("inner");
    QTest::addColumn<QString>("innerSet");
    QTest::newRow("installed during ungrouped") << Listing::Ungrouped << Listing::Installed << "All";
    QTest::newRow("ungrouped during installed") << Listing::Installed << Listing::Ungrouped << "Ungrouped";
    QTest::newRow("folder during installed") << Listing::Installed << Listing::Folder << "uninstalled";
    QTest::newRow("installed during folder") << Listing::Folder << Listing::Installed << "All";
}

// The set each listing announces is recorded: the inner request, had it run, would announce
// its own set before the outer listing's end.
void TestWalks::secondRequestDoesNothing()
{
    QFETCH(Listing, outer);
    QFETCH(Listing, inner);
    QFETCH(QString, innerSet);
    if (outer == Listing::Ungrouped || outer == Listing::Folder)
        window()->listFontsFast(QStringLiteral("Library")); // the inner set is not the one shown
    const QStringList activated = fonts::FontKit::instance().activatedFiles();

    QStringList announced;
    connect(&CatalogueState::instance(), &CatalogueState::listingChanged, this,
            [&] { announced << CatalogueState::instance().fontSetName(); });
    QVERIFY(runInsideBreath(outer, [&] { run(inner); }));
    disconnect(&CatalogueState::instance(), &CatalogueState::listingChanged, this, nullptr);

    QVERIFY2(!announced.contains(innerSet), qPrintable(announced.join(QLatin1Char(','))));
    if (inner == Listing::Folder) {
        QCOMPARE(fonts::FontKit::instance().activatedFiles(), activated);
        QVERIFY(window()->uninstalledFolders().isEmpty());
    }
    QVERIFY(!platform::busy());
}

// A slideshow tick that falls inside a listing's breath does nothing: the run neither moves
// nor ends on the half-built list.
void TestWalks::slideshowWaitsForAWalk()
{
    FontViewerWindow *w = window();
    w->setBail(false);
    Module1::gDirection = SlideshowDirection::Forward;
    w->Timer1()->setMode(platform::Timer::Multiple);
    QSignalSpy stopped(&CatalogueState::instance(), &CatalogueState::slideshowStopped);
    int before = -2;
    int after = -2;
    QVERIFY(runInsideBreath(Listing::Installed, [&] {
        before = w->MainListbox()->listIndex();
        w->Timer1_Action();
        after = w->MainListbox()->listIndex();
    }));
    QCOMPARE(after, before);
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(w->Timer1()->mode(), int(platform::Timer::Multiple));
    // Outside a walk the step moves.
    w->MainListbox()->setListIndex(1);
    w->Timer1_Action();
    QCOMPARE(w->MainListbox()->listIndex(), 3);
    w->Timer1()->setMode(platform::Timer::Off);
}

// The user closes the sheet while the folder's fonts are activated: the listing ends there,
// what it activated is taken back, the folder is not recorded, and the installed fonts come
// back into the list.
void TestWalks::closingTheSheetCancels()
{
    const QStringList activated = fonts::FontKit::instance().activatedFiles();
    QPointer<FontViewerWindow> main = window();
    bool sheetWasOpen = false;
    QVERIFY(runInsideBreath(Listing::Folder, [&] {
        loadingWindow *sheet = loadingWindow::existing();
        sheetWasOpen = sheet && sheet->isVisible();
        if (sheet)
            sheet->close();
    }));
    QVERIFY(sheetWasOpen);
    QVERIFY(main);
    QVERIFY(!loadingWindow::existing());
    QCOMPARE(fonts::FontKit::instance().activatedFiles(), activated);
    QVERIFY(window()->uninstalledFolders().isEmpty());
    QVERIFY(!platform::busy());
    QTRY_VERIFY(statusLine().startsWith(QStringLiteral("Installed Fonts: ")));
    QVERIFY(!listedFamilies().contains(QStringLiteral("Walk One")));

    // The folder lists in full afterwards.
    run(Listing::Folder);
    QCOMPARE(listedFamilies(), (QStringList{"Walk One", "Walk Three", "Walk Two"}));
}

// The sheet closed at each breath of the folder listing, the snapshots of the installed families
// included: each time nothing of the folder is kept, and the next listing finds all its families.
void TestWalks::closingTheSheetAtEachBreath()
{
    const QStringList activated = fonts::FontKit::instance().activatedFiles();
    int cancels = 0;
    for (int n = 1;; ++n) {
        int breaths = 0;
        bool closed = false;
        QTimer counter;
        counter.setInterval(0);
        connect(&counter, &QTimer::timeout, this, [&] {
            if (++breaths != n)
                return;
            counter.stop();
            if (loadingWindow *sheet = loadingWindow::existing()) {
                closed = true;
                sheet->close();
            }
        });
        counter.start();
        run(Listing::Folder);
        counter.stop();
        QVERIFY(!platform::busy());
        if (!closed)
            break;
        ++cancels;
        QVERIFY2(window()->uninstalledFolders().isEmpty(), qPrintable(QStringLiteral("breath %1").arg(n)));
        QCOMPARE(fonts::FontKit::instance().activatedFiles(), activated);
        QCOMPARE(loadingWindow::existing(), nullptr);
        // Listed afresh, in full.
        run(Listing::Folder);
        QCOMPARE(listedFamilies(), (QStringList{"Walk One", "Walk Three", "Walk Two"}));
        window()->forgetUninstalledFolders();
        Sandbox::restoreFixtureFonts();
        QTest::qWait(0);
    }
    QVERIFY(cancels > 2);
}

void TestWalks::quitAndCloseWaitForTheWalk_data()
{
    QTest::addColumn<Listing>("listing");
    QTest::addColumn<bool>("quit"); // else the main window's close (the only window: it quits)
    for (const auto &[name, listing] : {std::pair{"installed", Listing::Installed},
                                        std::pair{"ungrouped", Listing::Ungrouped},
                                        std::pair{"folder", Listing::Folder}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, quit").arg(QLatin1String(name)))) << listing << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, close").arg(QLatin1String(name)))) << listing << false;
    }
}

// The window outlives the walk: it is closed once the walk has ended, and deleted after.
void TestWalks::quitAndCloseWaitForTheWalk()
{
    QFETCH(Listing, listing);
    QFETCH(bool, quit);
    QPointer<FontViewerWindow> main = window();
    main->show();
    // As in the running program: closing the last visible window quits.
    auto *app = platform::Application::instance();
    app->setQuitsWithLastWindow(true);
    const auto restore = qScopeGuard([app] { app->setQuitsWithLastWindow(false); });
    QVERIFY(runInsideBreath(listing, [&] {
        if (quit)
            platform::Application::instance()->quitApplication();
        else
            main->close();
        QVERIFY(main && !main->isClosed());
    }));
    if (quit) {
        QVERIFY(main);
        QVERIFY(main->isClosed());
    } else {
        // The close hid the window; with no other window on screen the quit follows.
        QVERIFY(main && !main->isVisible());
        QTRY_VERIFY(!main || main->isClosed());
    }
    QVERIFY(!loadingWindow::existing());
    QVERIFY(!platform::busy());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!main);
}

void TestWalks::noListingOnAWindowTheQuitClosed_data()
{
    QTest::addColumn<Listing>("listing");
    QTest::newRow("installed") << Listing::Installed;
    QTest::newRow("ungrouped") << Listing::Ungrouped;
    QTest::newRow("folder") << Listing::Folder;
}

// Ctrl+Q has quit (its menu item ran the quit from inside the key's delivery) and the closed main
// window waits for its delete, when a listing asked for before it gets to run. The listing walks
// nothing: its breath would delete the window under it.
void TestWalks::noListingOnAWindowTheQuitClosed()
{
    QFETCH(Listing, listing);
    auto *app = platform::Application::instance();
    QPointer<FontViewerWindow> main = window();
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QSignalSpy quitting(app, &platform::Application::quitRequested);
    QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(quitting.count(), 1);
    QVERIFY(main && main->isClosed());

    run(listing, main);
    QVERIFY(main);
    QVERIFY(!loadingWindow::existing());
    QVERIFY(!platform::busy());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!main);
}

QUILLORY_TEST_MAIN(TestWalks)
#include "tst_walks.moc"
