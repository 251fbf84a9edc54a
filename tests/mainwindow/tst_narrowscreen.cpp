// The group editor panel on a screen narrower than the window with the panel shown.

#include "groups/GroupEditorPanel.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Controls.h"
#include "settings/Preferences.h"
#include "support/Sandbox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class TestNarrowScreen : public QObject
{
    Q_OBJECT

private slots:
    void panelKeepsTheWindowOnTheScreen();
};

void TestNarrowScreen::panelKeepsTheWindowOnTheScreen()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample words"));
    FontViewerWindow *w = FontViewerWindow::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(area.width(), 1000);
    w->setLeft(area.left() + 50);

    w->toggleGroupEditor();
    // The window cannot narrow below its minimum, so it stands at the screen's left edge
    // rather than past it.
    QCOMPARE(w->left(), area.left());
    QCOMPARE(w->contentWidth(), 792 + 252);
    QVERIFY(w->groupEditorPanel()->isShown());

    w->toggleGroupEditor();
    QCOMPARE(w->contentWidth(), 792);
    QCOMPARE(w->content()->minimumWidth(), 792);
    // Timer2's one second, which a busy machine may run late.
    QTRY_COMPARE_WITH_TIMEOUT(w->Timer2()->mode(), int(platform::Timer::Off), 30000);
}

QUILLORY_TEST_MAIN_WITH(TestNarrowScreen, (testsupport::SandboxOptions{.screenWidth = 1000, .screenHeight = 800}))
#include "tst_narrowscreen.moc"
