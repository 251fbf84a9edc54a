// The About window.

#include "platform/Controls.h"
#include "settings/AboutWindow.h"
#include "shell/App.h"
#include "support/Sandbox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

class tst_About : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void showsIconNameAndVersion();
    void closesOnAnyKeyOrClick_data();
    void closesOnAnyKeyOrClick();
    void staysOpenOnModifiersAndMenuKeys_data();
    void staysOpenOnModifiersAndMenuKeys();
    void quitKeyQuits();
};

void tst_About::initTestCase()
{
    // Registers the application's menu handlers on App, which every dispatchMenuCommand call here
    // relies on.
    _ApplicationAddMenuHandlers(App::instance());
}

void tst_About::showsIconNameAndVersion()
{
    // dispatchMenuCommand returns true when a handler took the command; the About window then
    // exists and is shown.
    QVERIFY(App::instance()->dispatchMenuCommand(QStringLiteral("AppleAboutTextStyle")));
    AboutWindow *about = AboutWindow::existing();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->windowTitle(), QStringLiteral("About Quillory"));
    QCOMPARE(about->content()->size(), QSize(304, 212));
    QVERIFY(about->Canvas1()->backdrop());
    QCOMPARE(about->StaticText4()->text(), QStringLiteral("Quillory " QUILLORY_VERSION));
    QVERIFY(!about->StaticText1()->text().isEmpty());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred horizontally on the primary screen's available area, within 2 pixels to allow for
    // rounding.
    QVERIFY(qAbs(about->frameGeometry().center().x() - area.center().x()) <= 2);
    // Asked again while open: the same window.
    App::instance()->dispatchMenuCommand(QStringLiteral("AppleAboutTextStyle"));
    QCOMPARE(AboutWindow::existing(), about);
    about->close();
    // Polled, since closing finishes in the event loop.
    QTRY_VERIFY(!AboutWindow::existing());
}

void tst_About::closesOnAnyKeyOrClick_data()
{
    QTest::addColumn<int>("key");     // 0: a click instead
    QTest::addColumn<QString>("where"); // the control clicked, or "" for the empty area
    QTest::newRow("Return") << int(Qt::Key_Return) << QString();
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QString();
    QTest::newRow("a letter") << int(Qt::Key_Q) << QString();
    // Key 0 with an empty where means a click at (10,10) in the content area.
    QTest::newRow("click in the empty area") << 0 << QString();
    QTest::newRow("click on the icon") << 0 << "Canvas1";
    QTest::newRow("click on the name") << 0 << "StaticText4";
}

void tst_About::closesOnAnyKeyOrClick()
{
    QFETCH(int, key);
    QFETCH(QString, where);
    App::instance()->dispatchMenuCommand(QStringLiteral("AppleAboutTextStyle"));
    QPointer<AboutWindow> about = AboutWindow::existing();
    QVERIFY(QTest::qWaitForWindowActive(about));
    if (key) {
        QTest::keyClick(about.data(), Qt::Key(key));
    } else {
        QWidget *target = where.isEmpty() ? about->content() : about->control<QWidget>(where);
        // A named control is clicked at (5,5) inside itself; the empty area is clicked at (10,10)
        // of the content.
        QTest::mouseClick(target, Qt::LeftButton, {}, where.isEmpty() ? QPoint(10, 10) : QPoint(5, 5));
    }
    // Any key or click in these rows closes and deletes the window.
    QTRY_VERIFY(!about);
}

void tst_About::staysOpenOnModifiersAndMenuKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Bare modifiers, Caps Lock, and Ctrl or Alt with a letter leave the window open.
    QTest::newRow("bare Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier);
    QTest::newRow("bare Ctrl") << int(Qt::Key_Control) << int(Qt::ControlModifier);
    QTest::newRow("bare Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier);
    QTest::newRow("bare Meta") << int(Qt::Key_Meta) << int(Qt::MetaModifier);
    QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << 0;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier);
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier);
}

void tst_About::staysOpenOnModifiersAndMenuKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    App::instance()->dispatchMenuCommand(QStringLiteral("AppleAboutTextStyle"));
    QPointer<AboutWindow> about = AboutWindow::existing();
    QVERIFY(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about.data(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A fixed wait, not a polled one, because the expected result is that nothing happens.
    QTest::qWait(50);
    QVERIFY(about);
    QVERIFY(about->isVisible());
    // A typed key still closes it afterwards.
    QTest::keyClick(about.data(), Qt::Key_A, Qt::ShiftModifier);
    QTRY_VERIFY(!about);
}

// Ctrl+Q, its Ctrl pressed first as the user does, asks the application to quit.
void tst_About::quitKeyQuits()
{
    // Counts quit requests made by the handler below.
    int quitsAsked = 0;
    // The quit is counted, not carried out, so that the test's event loop goes on.
    App::instance()->addMenuHandler(QStringLiteral("FileQuit"), [&quitsAsked] {
        ++quitsAsked;
        return true;
    });
    App::instance()->dispatchMenuCommand(QStringLiteral("AppleAboutTextStyle"));
    QPointer<AboutWindow> about = AboutWindow::existing();
    QVERIFY(QTest::qWaitForWindowActive(about));
    // The Ctrl press comes first as an event of its own, so the window sees a bare modifier, which
    // must not close it, before Q arrives.
    QTest::keyPress(about.data(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(about.data(), Qt::Key_Q, Qt::ControlModifier);
    QTest::keyRelease(about.data(), Qt::Key_Control);
    QTRY_COMPARE(quitsAsked, 1);
    // The window is still open, since the counting handler does not quit.
    QVERIFY(about);
    // Registers the application's handlers again, so that FileQuit no longer refers to this
    // function's local counter.
    _ApplicationAddMenuHandlers(App::instance());
    about->close();
    QTRY_VERIFY(!about);
}

QUILLORY_TEST_MAIN_APP(tst_About, App)
#include "tst_about.moc"
