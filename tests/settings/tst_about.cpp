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
};

void tst_About::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
}

void tst_About::showsIconNameAndVersion()
{
    QVERIFY(!App::instance()->dispatchMenuCommand(QStringLiteral("AppleAboutTextStyle")));
    AboutWindow *about = AboutWindow::existing();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->windowTitle(), QStringLiteral("About Quillory"));
    QCOMPARE(about->content()->size(), QSize(304, 212));
    QVERIFY(about->Canvas1()->backdrop());
    QCOMPARE(about->StaticText4()->text(), QStringLiteral("Quillory " QUILLORY_VERSION));
    QVERIFY(!about->StaticText1()->text().isEmpty());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(about->frameGeometry().center().x() - area.center().x()) <= 2);
    // Asked again while open: the same window.
    App::instance()->dispatchMenuCommand(QStringLiteral("AppleAboutTextStyle"));
    QCOMPARE(AboutWindow::existing(), about);
    about->close();
    QTRY_VERIFY(!AboutWindow::existing());
}

void tst_About::closesOnAnyKeyOrClick_data()
{
    QTest::addColumn<int>("key");     // 0: a click instead
    QTest::addColumn<QString>("where"); // the control clicked, or "" for the empty area
    QTest::newRow("Return") << int(Qt::Key_Return) << QString();
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QString();
    QTest::newRow("a letter") << int(Qt::Key_Q) << QString();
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
        QTest::mouseClick(target, Qt::LeftButton, {}, where.isEmpty() ? QPoint(10, 10) : QPoint(5, 5));
    }
    QTRY_VERIFY(!about);
}

QUILLORY_TEST_MAIN_APP(tst_About, App)
#include "tst_about.moc"
