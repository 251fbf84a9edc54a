// Where dialogs and new windows open: centred over the window they belong to, whatever window
// manager there is (none offscreen, as with a bare X server), never at the screen's corner.
#include "catalogue/CatalogueState.h"
#include "groups/DeleteWarning.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "settings/FontURLs.h"
#include "settings/NewURLwindow.h"
#include "settings/PrefWindow.h"
#include "shell/App.h"
#include "specimens/FontIdentityWindow.h"
#include "specimens/InfoWindow.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// The windows the placement test opens, one per data row; the metatype declaration further down
// lets QTest carry a value of it in a column.
enum class Opened { NewGroup, DeleteConfirmation, DuplicateGroup, AddSite, FontInformation, IdentifyFonts,
                    Preferences };

FontViewerWindow *mainWindow() { return FontViewerWindow::instance(); }

// Fails the running test through QVERIFY if the window never becomes active. Since this function
// returns void, QVERIFY leaves only this function, and the caller carries on until its own checks
// fail.
void bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Opens the Group Manager by its menu command, chooses the "Alpha" group written in initTestCase
// in the left popup, and checks RadioButton1. If "Alpha" were missing, findText gives -1 and the
// popup would be left with no current item.
groupManager *managerWithLeftGroup()
{
    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    groupManager *manager = groupManager::existing();
    if (!manager)
        return nullptr;
    bringToFront(manager);
    QComboBox *left = manager->PopupMenu1();
    left->setCurrentIndex(left->findText(QStringLiteral("Alpha")));
    manager->RadioButton1()->setChecked(true);
    return manager;
}

// Opens the dialog or window the way its command does; answers it and, in `owner`, the window
// it belongs to.
QWidget *open(Opened which, QWidget **owner)
{
    // The main window is the owner unless a case sets another; only DuplicateGroup and AddSite do.
    FontViewerWindow *main = mainWindow();
    *owner = main;
    switch (which) {
    case Opened::NewGroup:
        main->groupEditorPanel()->addgroupbutton_Action();
        return newGroupWindow::existing();
    case Opened::DeleteConfirmation:
        // Deleting needs a chosen group. If "Alpha" cannot be chosen, a null return makes the
        // test's QVERIFY(opened) fail.
        if (!main->groupEditorPanel()->chooseGroup(QStringLiteral("Alpha")))
            return nullptr;
        main->groupEditorPanel()->deletegroupbutton_Action();
        return deleteWarning::existing();
    case Opened::DuplicateGroup: {
        // The owner is set before the null check, so a missing manager leaves both the owner and
        // the opened window null.
        groupManager *manager = managerWithLeftGroup();
        *owner = manager;
        if (!manager)
            return nullptr;
        manager->PushButton2_Action();
        return newGroupWindow1::existing();
    }
    case Opened::AddSite: {
        FontURLs *links = FontURLs::instance();
        bringToFront(links);
        *owner = links;
        // A real click on the button, so Add a Site opens from Font Links the way the user opens
        // it.
        links->PushButton1()->click();
        return NewURLwindow::existing();
    }
    case Opened::FontInformation:
        CatalogueState::instance().requestFileInformation(
            testsupport::Sandbox::fixtureFile(testsupport::Sandbox::fixtureFamily()));
        return infoWindow::existing();
    case Opened::IdentifyFonts:
        main->Toolbar11_Action(main->Toolbar11(), main->Toolbar11()->FontName);
        return FontIdentityWindow::existing();
    case Opened::Preferences:
        App::instance()->dispatchMenuCommand(QStringLiteral("EditPreferences"));
        return PrefWindow::existing();
    }
    // Reached only by a value outside the enum, since every listed case returns.
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Opened)

class tst_DialogPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensOverItsWindow_data();
    void opensOverItsWindow();
    void placedByCodeStaysPut();
};

void tst_DialogPlacement::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    platform::hooks::messageBox = [](const QString &) {};
    // The group that the delete and duplicate rows choose.
    QVERIFY(testsupport::groups::writeGroup(QStringLiteral("Alpha"), "Quillory Fixture Sans\n"));
    mainWindow()->listFontsFast(QStringLiteral("All"));
}

void tst_DialogPlacement::init()
{
    // Away from the screen's middle, so that a window centred on the screen is told apart.
    FontViewerWindow *main = mainWindow();
    // With the main window at 60,40, its frame centre lies away from the screen's centre. A dialog
    // centred on the screen therefore misses the 2-pixel tolerance below.
    main->move(60, 40);
    bringToFront(main);
    main->getGroups();
}

void tst_DialogPlacement::cleanup()
{
    // Every window except the main one is closed, so each row opens its dialog fresh. The 20 ms
    // wait lets the closes be handled before the next init.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != mainWindow() && window->isVisible())
            window->close();
    }
    QTest::qWait(20);
}

void tst_DialogPlacement::opensOverItsWindow_data()
{
    QTest::addColumn<Opened>("which");
    QTest::newRow("new group") << Opened::NewGroup;
    QTest::newRow("delete confirmation") << Opened::DeleteConfirmation;
    QTest::newRow("duplicate group, over the Group Manager") << Opened::DuplicateGroup;
    QTest::newRow("Add a Site, over Font Links") << Opened::AddSite;
    QTest::newRow("font information") << Opened::FontInformation;
    QTest::newRow("Identify Fonts") << Opened::IdentifyFonts;
    QTest::newRow("preferences") << Opened::Preferences;
}

void tst_DialogPlacement::opensOverItsWindow()
{
    QFETCH(Opened, which);
    QWidget *owner = nullptr;
    QWidget *opened = open(which, &owner);
    QVERIFY(opened);
    QVERIFY(owner);
    QTRY_VERIFY(opened->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    // The centres are compared by Manhattan distance, so a 1,1 offset passes (2) and a 2,1 offset
    // fails (3).
    const QPoint centre = opened->frameGeometry().center();
    const QPoint over = owner->frameGeometry().center();
    QVERIFY2((centre - over).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2 over %3,%4").arg(centre.x()).arg(centre.y()).arg(over.x()).arg(over.y())));
    // Wholly on the screen.
    QVERIFY(opened->screen()->availableGeometry().contains(opened->frameGeometry()));
}

// Windows that place themselves (Font Links and the Group Manager, centred on the screen) stay
// where they put themselves, and a window the user moved keeps its place when shown again.
void tst_DialogPlacement::placedByCodeStaysPut()
{
    FontURLs *links = FontURLs::instance();
    bringToFront(links);
    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    QVERIFY(groupManager::existing());
    for (QWidget *window : {static_cast<QWidget *>(links), static_cast<QWidget *>(groupManager::existing())}) {
        // Only the horizontal centre is checked, and against the full screen geometry rather than
        // the available one.
        const QRect screen = window->screen()->geometry();
        QVERIFY2(qAbs(window->frameGeometry().center().x() - screen.center().x()) <= 2, qPrintable(window->objectName()));
    }

    QWidget *owner = nullptr;
    QWidget *identify = open(Opened::IdentifyFonts, &owner);
    QVERIFY(identify);
    QTRY_VERIFY(identify->isVisible());
    // The window is moved, then hidden and shown again. A window that placed itself anew on each
    // show would lose 300,200 here.
    identify->move(300, 200);
    identify->hide();
    identify->show();
    QCOMPARE(identify->pos(), QPoint(300, 200));
}

QUILLORY_TEST_MAIN_APP(tst_DialogPlacement, App)

#include "tst_dialogplacement.moc"
