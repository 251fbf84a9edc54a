// The groups sidebar of the main window on real group files: its rows, choosing a row, the
// arrow keys, dropping families on a group, the switch to the font manager's collections, and
// adding a family through the main list's "Add to group:" menu.

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/FontLocations.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "settings/Preferences.h"
#include "shell/AutoButton.h"
#include "shell/ProjectPictures.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using testsupport::Sandbox;
using namespace testsupport::groups;

namespace {

FontViewerWindow *window() { return FontViewerWindow::instance(); }
platform::Listbox *sidebar() { return window()->groupsListbox(); }
platform::Listbox *mainList() { return window()->MainListbox(); }
QString statusLine() { return window()->StaticText5()->text(); }

QString collectionsFile() { return Sandbox::configDir() + QStringLiteral("/font-manager/Collections.json"); }

QStringList rowsOf(const platform::Listbox *list)
{
    QStringList rows;
    for (int row = 0; row < list->listCount(); ++row)
        rows << list->cell(row, 0);
    return rows;
}

QStringList listedFamilies()
{
    QStringList names;
    for (int row = 1; row < mainList()->listCount(); row += 2)
        names << mainList()->cell(row, 1);
    return names;
}

QPoint rowPoint(platform::Listbox *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

void clickRow(int row)
{
    QTest::mouseClick(sidebar()->viewport(), Qt::LeftButton, {}, rowPoint(sidebar(), row));
}

// A drag of the font drag text moving over a sidebar row, then dropped there.
void dragOver(int row, const QMimeData *data)
{
    const QPoint at = row >= 0 ? rowPoint(sidebar(), row) : QPoint(20, sidebar()->viewport()->height() - 3);
    // Qt takes moves only over the widget a drag entered.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(sidebar()->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(sidebar()->viewport(), &move);
}

void dropOn(int row, const QString &dragText)
{
    std::unique_ptr<QMimeData> data(platform::Listbox::makeDragData(dragText));
    const QPoint at = row >= 0 ? rowPoint(sidebar(), row) : QPoint(20, sidebar()->viewport()->height() - 3);
    dragOver(row, data.get());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(sidebar()->viewport(), &drop);
}

// The colour the sidebar shows at the left edge of a row.
QColor rowColour(int row)
{
    const QImage image = sidebar()->viewport()->grab().toImage();
    return image.pixelColor(2, rowPoint(sidebar(), row).y());
}

// A sample row of the main list holding the family.
int sampleRowOf(const QString &family)
{
    for (int row = 1; row < mainList()->listCount(); row += 2) {
        if (mainList()->cell(row, 1) == family)
            return row;
    }
    return -1;
}

// The families of the installed set a contextual click on the sample row offers to a group.
void addThroughMenu(const QString &family, const QString &group)
{
    const int row = sampleRowOf(family);
    QVERIFY(row > 0);
    QStringList shown;
    platform::hooks::contextMenu = [&shown, group](const QStringList &items) {
        shown = items;
        return group;
    };
    QTest::mouseClick(mainList()->viewport(), Qt::RightButton, {}, rowPoint(mainList(), row));
    platform::hooks::contextMenu = nullptr;
    QCOMPARE(shown.mid(0, 2), (QStringList{"Add to group:", "-"}));
    QVERIFY(shown.contains(group));
}

// What the program told the user in message boxes.
QStringList messages;

} // namespace

class tst_GroupsSidebar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sidebarRowsFollowTheFolder();
    void choosingRows();
    void keys_data();
    void keys();
    void dropAddsWhatTheGroupLacks();
    void dropHighlight();
    void dropElsewhereWritesNothing();
    void collectionsToggle();
    void collectionsFileThatCannotBeRead_data();
    void collectionsFileThatCannotBeRead();
    void addToGroup();
    void addToEarlierProductGroup();
    void addBringsThePanelToTheGroup();
};

void tst_GroupsSidebar::initTestCase()
{
    platform::hooks::messageBox = [](const QString &text) { messages << text; };
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_GroupsSidebar::init()
{
    // Each test's groups are new ones: the adds of the last test are not watched in them, nor
    // told of.
    GroupStore::forgetChanges();
    QCoreApplication::sendPostedEvents();
    messages.clear();
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    QFile::remove(collectionsFile());
    if (window()->groupsSidebar()->showsCollections())
        window()->groupsSidebar()->Canvas10_Action();
    Preferences::instance().setFilterStyles(false);
    window()->groupEditorPanel()->setShown(false);
    window()->getGroupList();
    window()->listFontsFast(QStringLiteral("All"));
}

void tst_GroupsSidebar::cleanup()
{
    platform::hooks::contextMenu = nullptr;
}

// "UNGROUPED", then the groups in the folder's order: no hidden file, no folder; the refill
// selects nothing and lists nothing.
void tst_GroupsSidebar::sidebarRowsFollowTheFolder()
{
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Alpha Bold\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Empty")), ""));
    QVERIFY(writeFile(groupPath(QStringLiteral(".hidden")), "Alpha Bold\n"));
    QVERIFY(QDir().mkpath(groupPath(QStringLiteral("Sub folder"))));
    const QStringList shown = rowsOf(mainList());
    const QString status = statusLine();

    window()->getGroupList();

    QStringList expected{QStringLiteral("UNGROUPED")};
    const platform::FolderItem folder(groupsDir());
    for (int i = 1; i <= folder.count(); ++i) {
        if (folder.item(i).name() == QLatin1String("Sans") || folder.item(i).name() == QLatin1String("Empty"))
            expected << folder.item(i).name();
    }
    QCOMPARE(rowsOf(sidebar()), expected);
    QCOMPARE(sidebar()->listIndex(), -1);
    QCOMPARE(sidebar()->rowPicture(0), ProjectPictures::FontDocSm());
    QCOMPARE(sidebar()->rowPicture(1), ProjectPictures::BlueFolderSysGroups20());
    QCOMPARE(rowsOf(mainList()), shown);
    QCOMPARE(statusLine(), status);

    // Refilled while a row is selected: still nothing listed.
    clickRow(1);
    const QStringList listed = rowsOf(mainList());
    window()->getGroupList();
    QCOMPARE(sidebar()->listIndex(), -1);
    QCOMPARE(rowsOf(mainList()), listed);
}

// Row 0 lists the ungrouped families, a group row its installed members; a cleared selection
// lists nothing; nothing starts while another walk runs.
void tst_GroupsSidebar::choosingRows()
{
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Beta Italic\nGone Face\nalpha bold\n"));
    window()->getGroupList();
    FontViewerWindow *w = window();
    w->fontLocations()->Listbox4()->setListIndex(1);
    DictGlobals::uninstalledListed = true;

    clickRow(0);
    const QStringList ungrouped = listedFamilies();
    QVERIFY(!ungrouped.isEmpty());
    QVERIFY(!ungrouped.contains(QStringLiteral("Beta Italic")));
    QVERIFY(!ungrouped.contains(QStringLiteral("Alpha Bold")));
    QVERIFY(ungrouped.contains(QStringLiteral("Lightning")));
    QCOMPARE(statusLine(), QStringLiteral("Ungrouped Fonts: %1 (unfiltered)").arg(ungrouped.size()));
    QCOMPARE(CatalogueState::instance().fontSet(), FontSet::Ungrouped);
    QCOMPARE(w->fontLocations()->Listbox4()->listIndex(), -1);
    QVERIFY(!DictGlobals::uninstalledListed);
    QVERIFY(w->deletegroupbutton()->isEnabled());
    QCOMPARE(sidebar()->listIndex(), 0);

    clickRow(1);
    QCOMPARE(listedFamilies(), (QStringList{"Beta Italic", "alpha bold"}));
    QCOMPARE(statusLine(), QStringLiteral("Sans: 2 fonts"));
    QCOMPARE(CatalogueState::instance().fontSet(), FontSet::Group);
    QVERIFY(!w->Toolbar11()->isItemEnabled(toolitems::Install));

    // A cleared selection: the list keeps its rows and its font set.
    sidebar()->setListIndex(-1);
    QVERIFY(!w->deletegroupbutton()->isEnabled());
    QCOMPARE(listedFamilies(), (QStringList{"Beta Italic", "alpha bold"}));
    QCOMPARE(CatalogueState::instance().fontSet(), FontSet::Group);

    // While another walk runs, a choice starts nothing.
    {
        platform::BusyGuard busy;
        clickRow(0);
    }
    QCOMPARE(listedFamilies(), (QStringList{"Beta Italic", "alpha bold"}));
}

void tst_GroupsSidebar::keys_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("down with none selected") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("down") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("down on the last row") << 2 << int(Qt::Key_Down) << 2;
    QTest::newRow("up on the first row") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("a letter") << 1 << int(Qt::Key_U) << 1;
    QTest::newRow("end") << 0 << int(Qt::Key_End) << 0;
}

// The arrows move one row and list it; no other key changes the row.
void tst_GroupsSidebar::keys()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    QVERIFY(writeFile(groupPath(QStringLiteral("A")), "Lightning\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("B")), "User Script\n"));
    window()->getGroupList();
    sidebar()->setListIndex(from);
    sidebar()->setFocus();

    QTest::keyClick(sidebar(), Qt::Key(key));

    QCOMPARE(sidebar()->listIndex(), to);
    if (to != from && to > 0)
        QCOMPARE(statusLine(), sidebar()->text() + QStringLiteral(": 1 fonts"));
}

// Dropped families join the group sorted; those it holds already (any letter case) are not
// written again; members that are not installed stay.
void tst_GroupsSidebar::dropAddsWhatTheGroupLacks()
{
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Zeta 2\nNot Installed\nbeta italic\n"));
    window()->getGroupList();
    QSignalSpy changed(&CatalogueState::instance(), &CatalogueState::groupsChanged);

    dropOn(1, QStringLiteral("Alpha Bold\rBeta Italic\rUser Script\ralpha bold"));
    QCOMPARE(readFile(groupPath(QStringLiteral("Sans"))),
             QByteArray("Alpha Bold\nbeta italic\nNot Installed\nUser Script\nZeta 2\n"));
    QCOMPARE(changed.count(), 1);

    const QByteArray before = readFile(groupPath(QStringLiteral("Sans")));
    dropOn(1, QStringLiteral("USER SCRIPT\rZeta 2"));
    QCOMPARE(readFile(groupPath(QStringLiteral("Sans"))), before);
    QCOMPARE(changed.count(), 1);

    // A group whose file went after the sidebar was filled is written anew.
    QVERIFY(QFile::remove(groupPath(QStringLiteral("Sans"))));
    dropOn(1, QStringLiteral("Lightning"));
    QCOMPARE(readFile(groupPath(QStringLiteral("Sans"))), QByteArray("Lightning\n"));
}

// The row under the pointer is painted while dragging; none below the rows, none after the
// drop.
void tst_GroupsSidebar::dropHighlight()
{
    QVERIFY(writeFile(groupPath(QStringLiteral("A")), ""));
    QVERIFY(writeFile(groupPath(QStringLiteral("B")), ""));
    window()->getGroupList();
    const QColor plain(223, 228, 234);
    const QColor lit(98, 159, 214);
    std::unique_ptr<QMimeData> data(platform::Listbox::makeDragData(QStringLiteral("Lightning")));

    dragOver(2, data.get());
    QCOMPARE(window()->groupsSidebar()->litRow(), 2);
    QCOMPARE(rowColour(2), lit);
    QCOMPARE(rowColour(1), plain);
    dragOver(-1, data.get());
    QCOMPARE(window()->groupsSidebar()->litRow(), -1);
    QCOMPARE(rowColour(2), plain);

    dropOn(2, QStringLiteral("Lightning"));
    QCOMPARE(window()->groupsSidebar()->litRow(), -1);
    QCOMPARE(rowColour(2), plain);
    QCOMPARE(readFile(groupPath(QStringLiteral("B"))), QByteArray("Lightning\n"));
}

// A drop on "UNGROUPED", below the rows or on a collection writes no file; nor does one on a
// group too large to be read.
void tst_GroupsSidebar::dropElsewhereWritesNothing()
{
    QVERIFY(writeFile(groupPath(QStringLiteral("UNGROUPED")), "Zeta 2\n"));
    QVERIFY(makeLargeFile(groupPath(QStringLiteral("Large")), 64 * 1024 * 1024));
    window()->getGroupList();
    QCOMPARE(sidebar()->listCount(), 3);
    QSignalSpy changed(&CatalogueState::instance(), &CatalogueState::groupsChanged);

    dropOn(0, QStringLiteral("Lightning"));
    dropOn(-1, QStringLiteral("Lightning"));
    dropOn(rowsOf(sidebar()).lastIndexOf(QStringLiteral("Large")), QStringLiteral("Lightning"));
    QVERIFY(writeFile(collectionsFile(), R"({"entries": {"Fav": {"name": "Fav", "families": ["Lightning"]}}})"));
    window()->groupsSidebar()->Canvas10_Action();
    dropOn(0, QStringLiteral("Lightning"));

    QCOMPARE(changed.count(), 0);
    // The drop on the group that cannot be read says why; the others are no adds at all.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("The group 'Large' could not be read: larger than ")),
             qPrintable(messages.first()));
    QCOMPARE(readFile(groupPath(QStringLiteral("UNGROUPED"))), QByteArray("Zeta 2\n"));
    QCOMPARE(QFileInfo(groupPath(QStringLiteral("Large"))).size(), 64 * 1024 * 1024);
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Fav"))));
}

// The toggle lists the collections of the font manager's file; a collection lists its
// families; a group refill does not replace them; the toggle back shows the groups again.
void tst_GroupsSidebar::collectionsToggle()
{
    FontViewerWindow *w = window();
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Alpha Bold\n"));
    w->getGroupList();

    // Without a collections file there is no collection.
    w->groupsSidebar()->Canvas10_Action();
    QVERIFY(window()->groupsSidebar()->showsCollections());
    QCOMPARE(sidebar()->listCount(), 0);
    w->groupsSidebar()->Canvas10_Action();

    writeFile(collectionsFile(), R"({"entries": {
        "Fav": {"name": "Fav", "families": ["Lightning"], "children": {}},
        "Work, Home": {"name": "Work, Home", "families": ["User Script", "Foo, Inc Sans", "Alpha Bold"]},
        "Misc": {"name": "Misc", "families": ["Zeta 2"]}}})");
    const QStringList shown = rowsOf(mainList());
    w->groupsSidebar()->Canvas10_Action();
    QCOMPARE(rowsOf(sidebar()), (QStringList{"Fav", "Work, Home", "Misc"}));
    QCOMPARE(sidebar()->rowPicture(1), ProjectPictures::FontBook2_Icon());
    QCOMPARE(w->StaticText1()->text(), QStringLiteral("Font Manager Collections"));
    QCOMPARE(w->Canvas10()->toolTip(), QStringLiteral("List Quillory Groups"));
    QCOMPARE(w->Canvas10()->enabledIcon(), ProjectPictures::BlueFolderSysGroups20());
    QVERIFY(!w->Toolbar11()->isItemEnabled(toolitems::Install));
    QVERIFY(!w->Toolbar11()->isItemEnabled(toolitems::GroupEditor));
    QCOMPARE(rowsOf(mainList()), shown);

    w->GroupText()->setText(QStringLiteral("Groups: Sans"));
    clickRow(1);
    QCOMPARE(listedFamilies(), (QStringList{"Alpha Bold", "Foo, Inc Sans", "User Script"}));
    QCOMPARE(statusLine(), QStringLiteral("Font Manager Collection"));
    QCOMPARE(w->GroupText()->text(), QString());
    QCOMPARE(sidebar()->listIndex(), 1);
    QCOMPARE(CatalogueState::instance().fontSet(), FontSet::FontBookCollections);
    QCOMPARE(mainList()->rowPicture(0), ProjectPictures::FontBook2_Icon());

    // Another view clearing the selection: the first collection is chosen and listed.
    sidebar()->setListIndex(-1);
    QCOMPARE(sidebar()->listIndex(), 0);
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Lightning")});
    clickRow(1);

    // A new or renamed group refills nothing while the collections show.
    w->getGroupList();
    QCOMPARE(rowsOf(sidebar()), (QStringList{"Fav", "Work, Home", "Misc"}));

    w->groupsSidebar()->Canvas10_Action();
    QVERIFY(!window()->groupsSidebar()->showsCollections());
    QCOMPARE(rowsOf(sidebar()), (QStringList{"UNGROUPED", "Sans"}));
    QCOMPARE(sidebar()->listIndex(), -1);
    QCOMPARE(w->StaticText1()->text(), QStringLiteral("Groups"));
    QCOMPARE(w->Canvas10()->toolTip(), QStringLiteral("List Font Manager Collections"));
    QCOMPARE(w->Canvas10()->enabledIcon(), ProjectPictures::FontBook2_Icon());
    QVERIFY(w->Toolbar11()->isItemEnabled(toolitems::GroupEditor));
    QCOMPARE(listedFamilies(), (QStringList{"Alpha Bold", "Foo, Inc Sans", "User Script"}));
}

// A collections file that is no regular file is never opened (a pipe would hang the window, a
// link to /dev/zero never end): the toggle answers at once with no collection and says why.
void tst_GroupsSidebar::collectionsFileThatCannotBeRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("pipe") << "pipe" << "not a regular file (a named pipe)";
    QTest::newRow("link to /dev/zero") << "zero" << "not a regular file (a device)";
    QTest::newRow("folder") << "folder" << "not a regular file (a folder)";
}

void tst_GroupsSidebar::collectionsFileThatCannotBeRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString file = collectionsFile();
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    if (kind == QLatin1String("pipe"))
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    else
        QVERIFY(QDir().mkpath(file));

    window()->groupsSidebar()->Canvas10_Action();
    QVERIFY(window()->groupsSidebar()->showsCollections());
    QCOMPARE(sidebar()->listCount(), 0);
    QCOMPARE(messages, QStringList{QStringLiteral("The collections file '") + file
                                   + QStringLiteral("' could not be read: ") + reason + QLatin1Char('.')});
    window()->groupsSidebar()->Canvas10_Action();
    QVERIFY(!window()->groupsSidebar()->showsCollections());
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(file).removeRecursively());
}

// "Add to group:" adds the family and writes the group sorted; a family the group holds in
// any case leaves the file as it was; the group line names the groups that hold a family.
void tst_GroupsSidebar::addToGroup()
{
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Zeta 2\nGone Face\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Display")), "Lightning\n"));
    QSignalSpy changed(&CatalogueState::instance(), &CatalogueState::groupsChanged);

    addThroughMenu(QStringLiteral("Beta Italic"), QStringLiteral("Sans"));
    QCOMPARE(readFile(groupPath(QStringLiteral("Sans"))), QByteArray("Beta Italic\nGone Face\nZeta 2\n"));
    QCOMPARE(changed.count(), 1);

    QVERIFY(writeFile(groupPath(QStringLiteral("Display")), "BETA ITALIC\nLightning"));
    addThroughMenu(QStringLiteral("Beta Italic"), QStringLiteral("Display"));
    QCOMPARE(readFile(groupPath(QStringLiteral("Display"))), QByteArray("BETA ITALIC\nLightning"));
    QCOMPARE(changed.count(), 1);

    // Selecting the family names both groups, in the folder's order.
    QStringList holders;
    const platform::FolderItem folder(groupsDir());
    for (int i = 1; i <= folder.count(); ++i) {
        if (folder.item(i).isVisible())
            holders << folder.item(i).name();
    }
    mainList()->setListIndex(-1);
    mainList()->setListIndex(sampleRowOf(QStringLiteral("Beta Italic")));
    // Display was written by another program: the line follows once the change is seen.
    QTRY_COMPARE(window()->GroupText()->text(), QStringLiteral("Groups: ") + holders.join(QStringLiteral(", ")));
    mainList()->setListIndex(sampleRowOf(QStringLiteral("User Script")));
    QCOMPARE(window()->GroupText()->text(), QStringLiteral("Groups: none"));

    // A group gone after the menu was shown: nothing is created.
    QVERIFY(QFile::remove(groupPath(QStringLiteral("Sans"))));
    window()->groupEditorPanel()->addtogroup(QStringLiteral("Sans"), QStringLiteral("Lightning"));
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Sans"))));
    QCOMPARE(messages, QStringList{QStringLiteral("'Lightning' could not be added to the group 'Sans': the file '%1' no "
                                                  "longer exists.")
                                       .arg(groupPath(QStringLiteral("Sans")))});
    // A name that leaves the folder reaches no file.
    window()->groupEditorPanel()->addtogroup(QStringLiteral("../Display"), QStringLiteral("Lightning"));
    QCOMPARE(changed.count(), 1);
}

// An earlier product's group lists its members and keeps every one of them when a family is
// added; it is an ordinary group file afterwards.
void tst_GroupsSidebar::addToEarlierProductGroup()
{
    QVERIFY(writeEarlierGroup(QStringLiteral("Old"), pascal("Zeta 2") + pascal("Gone Face") + pascal("Lightning")));
    window()->getGroupList();
    QCOMPARE(rowsOf(sidebar()), (QStringList{"UNGROUPED", "Old"}));

    clickRow(1);
    QCOMPARE(listedFamilies(), (QStringList{"Zeta 2", "Lightning"}));
    window()->listFontsFast(QStringLiteral("All"));

    addThroughMenu(QStringLiteral("Alpha Bold"), QStringLiteral("Old"));
    QCOMPARE(readFile(groupPath(QStringLiteral("Old"))), QByteArray("Alpha Bold\nGone Face\nLightning\nZeta 2\n"));
    QVERIFY(!GroupStore::isEarlierForm(QStringLiteral("Old")));
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("._Old"))));
}

// With the group editor shown, an add brings its pop-up to the group.
void tst_GroupsSidebar::addBringsThePanelToTheGroup()
{
    QVERIFY(writeFile(groupPath(QStringLiteral("A")), ""));
    QVERIFY(writeFile(groupPath(QStringLiteral("B")), ""));
    QComboBox *popup = window()->PopupMenu1();
    popup->clear();
    popup->addItems({QStringLiteral("Select Group:"), QStringLiteral("A"), QStringLiteral("B")});
    popup->setCurrentIndex(1);

    window()->groupEditorPanel()->addtogroup(QStringLiteral("b"), QStringLiteral("Lightning"));
    QCOMPARE(popup->currentIndex(), 1); // the panel is hidden: left alone

    window()->groupEditorPanel()->setShown(true);
    window()->groupEditorPanel()->addtogroup(QStringLiteral("b"), QStringLiteral("Zeta 2"));
    QCOMPARE(popup->currentIndex(), 2);
    QCOMPARE(readFile(groupPath(QStringLiteral("B"))), QByteArray("Lightning\nZeta 2\n"));
    window()->groupEditorPanel()->setShown(false);
    popup->clear();
}

QUILLORY_TEST_MAIN(tst_GroupsSidebar)
#include "tst_groupssidebar.moc"
