// Every view of a group follows its group file, whoever changed it: the "Groups:" line, the
// main list's group and Ungrouped views with their status line, the sidebar, the group editor
// panel and both sides of the Group Manager. Another program's changes are plain file writes
// made by the test.

#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupManager.h"
#include "groups/GroupsSidebar.h"
#include "groups/GroupsWatcher.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "settings/Preferences.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

using testsupport::listedFamilies;
using testsupport::mainList;
using testsupport::Sandbox;
using testsupport::sampleRowOf;
using testsupport::statusLine;
using testsupport::window;
using namespace testsupport::groups;

using Edit = std::function<void()>;
Q_DECLARE_METATYPE(Edit)

namespace {

const QString kLogos = QStringLiteral("Logos");

platform::Listbox *sidebar() { return window()->groupsListbox(); }
QComboBox *panelPopup() { return window()->PopupMenu1(); }
platform::Listbox *panelMembers() { return window()->editgroupslistbox(); }

QStringList rowsOf(const platform::Listbox *list, int column = 0)
{
    QStringList rows;
    for (int row = 0; row < list->listCount(); ++row)
        rows << list->cell(row, column);
    return rows;
}

QStringList selectedOf(const platform::Listbox *list)
{
    QStringList selected;
    for (int row : list->selectedRows())
        selected << list->cell(row, 0);
    return selected;
}

QString selectedFamily()
{
    const int row = mainList()->listIndex();
    return row > 0 ? mainList()->cell(row, 1) : QString();
}

// Another program writes the group in place.
bool writeInPlace(const QString &name, const QByteArray &bytes)
{
    QFile file(groupPath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The sidebar's row of a group chosen: the main list lists it.
// A group of 240,000 lines near the 4 MiB limit, in order: the families given, then names that
// are not installed.
QByteArray largeGroup(const QStringList &families)
{
    QByteArray bytes;
    for (const QString &family : families)
        bytes += family.toUtf8() + '\n';
    for (qsizetype line = families.size(); line < 240000; ++line)
        bytes += "Zz Gone " + QByteArray::number(line).rightJustified(6, '0') + '\n';
    return bytes;
}

// How many turns the event loop takes while `act` runs.
int turnsDuring(const std::function<void()> &act)
{
    int turns = 0;
    QTimer ticking;
    ticking.setInterval(0);
    QObject::connect(&ticking, &QTimer::timeout, [&turns] { ++turns; });
    ticking.start();
    act();
    return turns;
}

void showInMainList(const QString &group)
{
    const int row = int(rowsOf(sidebar()).indexOf(group, 1));
    QVERIFY(row > 0);
    sidebar()->setListIndex(-1);
    sidebar()->setListIndex(row);
    QCOMPARE(statusLine().section(QLatin1Char(':'), 0, 0), group);
}

void selectInMainList(const QString &family)
{
    const int row = sampleRowOf(family);
    QVERIFY(row > 0);
    mainList()->setListIndex(row);
}

void selectMember(platform::Listbox *list, const QString &family)
{
    const int row = int(rowsOf(list).indexOf(family));
    QVERIFY(row >= 0);
    list->setListIndex(row);
}

void choose(QComboBox *popup, const QString &group)
{
    const int row = popup->findText(group);
    QVERIFY(row > 0);
    popup->setCurrentIndex(row);
}

} // namespace

class tst_GroupFollow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupLineAtOnce_data();
    void groupLineAtOnce();
    void mainListFollowsARemoval_data();
    void mainListFollowsARemoval();
    void managerSidesShowingOneGroup();
    void ownWriteWithAnotherChangeWaiting();
    void everyViewFollowsAnotherProgram();
    void viewsShareOneLookUpInTurnsOfTheirOwn();
    void mainListKeepsItsScrollPosition();
    void ungroupedViewFollows();
    void addToAGroupOfMegabytesLetsEventsRun();
    void ungroupedBesideAGroupOfMegabytes();
    void groupsMadeAndRemovedElsewhere();

private:
    QStringList m_messages;
};

void tst_GroupFollow::initTestCase()
{
    for (const QString &family : {QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")})
        QVERIFY(!testsupport::FontMaker::makeFontFile(family, Sandbox::systemFontsDir()).isEmpty());
    for (int i = 0; i < 16; ++i)
        QVERIFY(!testsupport::FontMaker::makeFontFile(QStringLiteral("Scroll Face %1").arg(QChar(u'A' + i)),
                                                      Sandbox::systemFontsDir())
                     .isEmpty());
    fonts::FontKit::instance().invalidate();
    Preferences::instance().setVSize(QStringLiteral("30"));
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_GroupFollow::init()
{
    QDir(groupsDir()).removeRecursively();
    QVERIFY(writeGroup(kLogos, "Ann Script\nTimes New Roman\n"));
    QVERIFY(writeGroup(QStringLiteral("Sans"), "Zeta 2\n"));
    // The views start from the folder as it is now.
    GroupsWatcher::instance().lookNow();
    window()->listFontsFast(QStringLiteral("All"));
    panelPopup()->setCurrentIndex(0);
    m_messages.clear();
}

void tst_GroupFollow::cleanup()
{
    if (groupManager *manager = groupManager::existing())
        manager->close();
    QCOMPARE(m_messages, QStringList());
}

void tst_GroupFollow::groupLineAtOnce_data()
{
    QTest::addColumn<Edit>("add");
    QTest::newRow("Add to group:") << Edit([] {
        CatalogueState::instance().requestAddToGroup(kLogos, QStringLiteral("Alpha Bold"));
    });
    QTest::newRow("a drop on the sidebar's group") << Edit([] {
        window()->groupsSidebar()->groupsListbox_DropObject(QStringLiteral("Alpha Bold"),
                                                            int(rowsOf(sidebar()).indexOf(kLogos, 1)));
    });
}

// Adding the selected family to a group names the group above the list at once.
void tst_GroupFollow::groupLineAtOnce()
{
    QFETCH(Edit, add);
    selectInMainList(QStringLiteral("Alpha Bold"));
    QCOMPARE(window()->GroupText()->text(), QStringLiteral("Groups: none"));
    add();
    QCOMPARE(readGroup(kLogos), QByteArray("Alpha Bold\nAnn Script\nTimes New Roman\n"));
    QCOMPARE(window()->GroupText()->text(), QStringLiteral("Groups: Logos"));
    QCOMPARE(selectedFamily(), QStringLiteral("Alpha Bold"));
}

void tst_GroupFollow::mainListFollowsARemoval_data()
{
    QTest::addColumn<Edit>("remove");
    QTest::newRow("group editor") << Edit([] {
        choose(panelPopup(), kLogos);
        selectMember(panelMembers(), QStringLiteral("Ann Script"));
        window()->deleteFont()->click();
    });
    QTest::newRow("Group Manager") << Edit([] {
        groupManager *manager = groupManager::instance();
        choose(manager->PopupMenu1(), kLogos);
        selectMember(manager->Listbox1(), QStringLiteral("Ann Script"));
        manager->del1()->click();
    });
}

// The main list showing a group follows a removal made in the group editor or the Group
// Manager, its status line with it.
void tst_GroupFollow::mainListFollowsARemoval()
{
    QFETCH(Edit, remove);
    showInMainList(kLogos);
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")}));
    QCOMPARE(statusLine(), QStringLiteral("Logos: 2 fonts"));
    remove();
    QCOMPARE(readGroup(kLogos), QByteArray("Times New Roman\n"));
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Times New Roman")});
    QCOMPARE(statusLine(), QStringLiteral("Logos: 1 fonts"));
    QCOMPARE(selectedFamily(), QStringLiteral("Times New Roman"));
}

// Both sides of the Group Manager show one group: a removal on one side shows on the other.
void tst_GroupFollow::managerSidesShowingOneGroup()
{
    groupManager *manager = groupManager::instance();
    choose(manager->PopupMenu1(), kLogos);
    choose(manager->PopupMenu2(), kLogos);
    selectMember(manager->Listbox2(), QStringLiteral("Times New Roman"));
    selectMember(manager->Listbox1(), QStringLiteral("Ann Script"));
    manager->del1()->click();
    QCOMPARE(rowsOf(manager->Listbox1()), QStringList{QStringLiteral("Times New Roman")});
    QCOMPARE(rowsOf(manager->Listbox2()), QStringList{QStringLiteral("Times New Roman")});
    QCOMPARE(selectedOf(manager->Listbox2()), QStringList{QStringLiteral("Times New Roman")});
    QVERIFY(manager->del2()->isEnabled());
}

// Another program appends to a group the Group Manager shows, and the user removes a member
// before that change is told: the list shows the file, the family appended too.
void tst_GroupFollow::ownWriteWithAnotherChangeWaiting()
{
    groupManager *manager = groupManager::instance();
    choose(manager->PopupMenu1(), kLogos);
    choose(manager->PopupMenu2(), QStringLiteral("Sans"));
    QFile file(groupPath(kLogos));
    QVERIFY(file.open(QIODevice::Append) && file.write("Alpha Bold\n") > 0);
    file.close();
    QTRY_VERIFY(GroupsWatcher::instance().isPending());
    selectMember(manager->Listbox1(), QStringLiteral("Ann Script"));
    manager->del1()->click();
    QCOMPARE(readGroup(kLogos), QByteArray("Times New Roman\nAlpha Bold\n"));
    QCOMPARE(rowsOf(manager->Listbox1()), (QStringList{QStringLiteral("Alpha Bold"), QStringLiteral("Times New Roman")}));
}

// Another program rewrites a group that every view shows: each shows the file again, keeping
// its selected families; a selected family that left the group gives its place to the next.
void tst_GroupFollow::everyViewFollowsAnotherProgram()
{
    const int told = GroupsWatcher::instance().announcementCount();
    QVERIFY(writeInPlace(kLogos, "Ann Script\nTimes New Roman\nAlpha Bold\n"));
    QTRY_VERIFY(GroupsWatcher::instance().announcementCount() > told);
    showInMainList(kLogos);
    QCOMPARE(listedFamilies().size(), 3);
    selectInMainList(QStringLiteral("Times New Roman"));
    choose(panelPopup(), kLogos);
    selectMember(panelMembers(), QStringLiteral("Times New Roman"));
    groupManager *manager = groupManager::instance();
    choose(manager->PopupMenu1(), kLogos);
    choose(manager->PopupMenu2(), kLogos);
    selectMember(manager->Listbox2(), QStringLiteral("Alpha Bold"));
    manager->whichSide = QStringLiteral("right");
    QCOMPARE(window()->GroupText()->text(), QStringLiteral("Groups: Logos"));

    QVERIFY(writeInPlace(kLogos, "Boldface\nTimes New Roman\nAlpha Bold\n"));
    const QStringList sorted{QStringLiteral("Alpha Bold"), QStringLiteral("Boldface"), QStringLiteral("Times New Roman")};
    QTRY_COMPARE(listedFamilies(), (QStringList{QStringLiteral("Boldface"), QStringLiteral("Times New Roman"),
                                                QStringLiteral("Alpha Bold")}));
    QCOMPARE(statusLine(), QStringLiteral("Logos: 3 fonts"));
    QCOMPARE(selectedFamily(), QStringLiteral("Times New Roman"));
    QTRY_COMPARE(rowsOf(panelMembers(), 1), sorted);
    QCOMPARE(selectedOf(panelMembers()), QStringList{QStringLiteral("Times New Roman")});
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("3 Fonts"));
    QTRY_COMPARE(rowsOf(manager->Listbox1()), sorted);
    QCOMPARE(rowsOf(manager->Listbox2()), sorted);
    QCOMPARE(selectedOf(manager->Listbox2()), QStringList{QStringLiteral("Alpha Bold")});
    QCOMPARE(manager->whichSide, QStringLiteral("right"));

    // The selected family moves to another group: the "Groups:" line says so, and the main
    // list selects the family that took its place.
    QVERIFY(writeInPlace(QStringLiteral("Sans"), "Zeta 2\nTimes New Roman\n"));
    QVERIFY(writeInPlace(kLogos, "Boldface\nAlpha Bold\n"));
    QTRY_COMPARE(listedFamilies(), (QStringList{QStringLiteral("Boldface"), QStringLiteral("Alpha Bold")}));
    QCOMPARE(statusLine(), QStringLiteral("Logos: 2 fonts"));
    QCOMPARE(selectedFamily(), QStringLiteral("Alpha Bold"));
    QCOMPARE(window()->GroupText()->text(), QStringLiteral("Groups: Logos"));
    QTRY_COMPARE(rowsOf(panelMembers(), 1), (QStringList{QStringLiteral("Alpha Bold"), QStringLiteral("Boldface")}));
    QCOMPARE(selectedOf(panelMembers()), QStringList());
    QCOMPARE(window()->StaticText11()->text(), QString());
    QVERIFY(!window()->deleteFont()->isEnabled());
    selectInMainList(QStringLiteral("Boldface"));
    QVERIFY(writeInPlace(QStringLiteral("Sans"), "Boldface\n"));
    QTRY_COMPARE(window()->GroupText()->text(), QStringLiteral("Groups: Logos, Sans"));
}

// Another program rewrites a large group shown in the main list, the panel and the Group
// Manager: the installed members are looked up once for the change and handed to every list,
// and the panel and the Manager follow in turns of their own, after the main list's.
void tst_GroupFollow::viewsShareOneLookUpInTurnsOfTheirOwn()
{
    QByteArray before = "Ann Script\n";
    QByteArray after = "Alpha Bold\nTimes New Roman\n";
    for (int i = 0; i < 1200; ++i) {
        before += QStringLiteral("Gone Face %1\n").arg(i).toUtf8();
        after += QStringLiteral("New Face %1\n").arg(i).toUtf8();
    }
    QVERIFY(writeGroup(QStringLiteral("Large"), before));
    GroupsWatcher::instance().lookNow();
    showInMainList(QStringLiteral("Large"));
    choose(panelPopup(), QStringLiteral("Large"));
    groupManager *manager = groupManager::instance();
    choose(manager->PopupMenu1(), QStringLiteral("Large"));
    QCOMPARE(rowsOf(panelMembers(), 1), QStringList{QStringLiteral("Ann Script")});
    QCOMPARE(rowsOf(manager->Listbox1()), QStringList{QStringLiteral("Ann Script")});

    std::optional<GroupChanges> told;
    QStringList panelWhenTold;
    QStringList managerWhenTold;
    const QMetaObject::Connection watch = connect(&CatalogueState::instance(), &CatalogueState::groupFilesChanged, this,
                                                  [&](const GroupChanges &changes) {
        if (!changes.touches(QStringLiteral("Large")))
            return;
        told = changes;
        panelWhenTold = rowsOf(panelMembers(), 1);
        managerWhenTold = rowsOf(manager->Listbox1());
    });
    QVERIFY(writeInPlace(QStringLiteral("Large"), after));
    const QStringList sorted{QStringLiteral("Alpha Bold"), QStringLiteral("Times New Roman")};
    QTRY_COMPARE(rowsOf(panelMembers(), 1), sorted);
    QTRY_COMPARE(rowsOf(manager->Listbox1()), sorted);
    disconnect(watch);
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Alpha Bold"), QStringLiteral("Times New Roman")}));
    QVERIFY(told);
    // The main list followed in the announcement's turn; the other two later.
    QCOMPARE(panelWhenTold, QStringList{QStringLiteral("Ann Script")});
    QCOMPARE(managerWhenTold, QStringList{QStringLiteral("Ann Script")});
    // One look-up, kept with the change for both lists.
    QCOMPARE(told->installed->size(), 1);
    QCOMPARE(told->installed->value(QStringLiteral("large")),
             (QStringList{QStringLiteral("Alpha Bold"), QStringLiteral("Times New Roman")}));
}

// A group of many families, scrolled and with a family selected further down: the main list
// and the panel stay where they were when another program adds a member.
void tst_GroupFollow::mainListKeepsItsScrollPosition()
{
    QByteArray many;
    for (int i = 0; i < 16; ++i)
        many += QStringLiteral("Scroll Face %1\n").arg(QChar(u'A' + i)).toUtf8();
    QVERIFY(writeGroup(QStringLiteral("Many"), many));
    GroupsWatcher::instance().lookNow();
    showInMainList(QStringLiteral("Many"));
    selectInMainList(QStringLiteral("Scroll Face L"));
    mainList()->setScrollPosition(8);
    const int scroll = mainList()->scrollPosition();
    QVERIFY(scroll > 0);
    choose(panelPopup(), QStringLiteral("Many"));
    panelMembers()->setScrollPosition(6);
    const int panelScroll = panelMembers()->scrollPosition();

    QVERIFY(writeInPlace(QStringLiteral("Many"), "Alpha Bold\n" + many));
    QTRY_COMPARE(listedFamilies().size(), 17);
    QCOMPARE(selectedFamily(), QStringLiteral("Scroll Face L"));
    QCOMPARE(mainList()->scrollPosition(), scroll);
    QTRY_COMPARE(panelMembers()->listCount(), 17);
    QCOMPARE(panelMembers()->scrollPosition(), panelScroll);
}

// The Ungrouped view loses a family another program puts into a group, and keeps the family
// selected.
void tst_GroupFollow::ungroupedViewFollows()
{
    sidebar()->setListIndex(0);
    QVERIFY(statusLine().startsWith(QLatin1String("Ungrouped Fonts: ")));
    QVERIFY(listedFamilies().contains(QStringLiteral("Boldface")));
    selectInMainList(QStringLiteral("Lightning"));
    const int before = int(listedFamilies().size());

    QVERIFY(writeInPlace(QStringLiteral("Sans"), "Zeta 2\nBoldface\n"));
    QTRY_VERIFY(!listedFamilies().contains(QStringLiteral("Boldface")));
    QCOMPARE(listedFamilies().size(), before - 1);
    QCOMPARE(statusLine(), QStringLiteral("Ungrouped Fonts: %1 (unfiltered)").arg(before - 1));
    QCOMPARE(selectedFamily(), QStringLiteral("Lightning"));
}

// "Add to group:" on a group of 240,000 lines: the window's events run while the group is read,
// sorted and written, the family joins it in its sorted place, and the group editor showing the
// group lists it.
void tst_GroupFollow::addToAGroupOfMegabytesLetsEventsRun()
{
    QVERIFY(writeGroup(kLogos, largeGroup({QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")})));
    GroupsWatcher::instance().lookNow();
    choose(panelPopup(), kLogos);
    QCOMPARE(rowsOf(panelMembers(), 1), (QStringList{QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")}));

    QVERIFY(turnsDuring([] { CatalogueState::instance().requestAddToGroup(kLogos, QStringLiteral("Alpha Bold")); }) > 0);
    const QByteArray now = readGroup(kLogos);
    QVERIFY(now.startsWith("Alpha Bold\nAnn Script\nTimes New Roman\nZz Gone 000002\n"));
    QCOMPARE(now.count('\n'), 240001);
    // The editor follows once the watcher's read of the megabytes is in (seconds under the
    // sanitizer on a busy machine).
    QTRY_COMPARE_WITH_TIMEOUT(rowsOf(panelMembers(), 1),
                              (QStringList{QStringLiteral("Alpha Bold"), QStringLiteral("Ann Script"),
                                           QStringLiteral("Times New Roman")}),
                              60000);
}

// UNGROUPED chosen beside a group of 240,000 lines: the window's events run while the group files
// are read and their members gathered, and the list leaves out every family a group names.
void tst_GroupFollow::ungroupedBesideAGroupOfMegabytes()
{
    QStringList ungrouped = listedFamilies();
    QVERIFY(writeGroup(kLogos, largeGroup({QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")})));
    GroupsWatcher::instance().lookNow();
    for (const char *grouped : {"Ann Script", "Times New Roman", "Zeta 2"})
        QVERIFY(ungrouped.removeAll(QLatin1String(grouped)) == 1);

    sidebar()->setListIndex(-1);
    QVERIFY(turnsDuring([] { sidebar()->setListIndex(0); }) > 0);
    QCOMPARE(CatalogueState::instance().fontSet(), FontSet::Ungrouped);
    QCOMPARE(listedFamilies(), ungrouped);
}

// Group files made and removed by another program: the sidebar lists them, keeping its row;
// the group the views show is gone: the main list goes to the Ungrouped view and says why in
// its status line, the panel and the Group Manager show no group, and no message is shown.
void tst_GroupFollow::groupsMadeAndRemovedElsewhere()
{
    showInMainList(kLogos);
    choose(panelPopup(), kLogos);
    groupManager *manager = groupManager::instance();
    choose(manager->PopupMenu1(), kLogos);
    choose(manager->PopupMenu2(), QStringLiteral("Sans"));

    QVERIFY(writeGroup(QStringLiteral("Display"), "Lightning\n"));
    QTRY_VERIFY(rowsOf(sidebar()).contains(QStringLiteral("Display")));
    QCOMPARE(rowsOf(sidebar()).size(), 4);
    QCOMPARE(sidebar()->text(), kLogos);
    QTRY_VERIFY(manager->PopupMenu1()->findText(QStringLiteral("Display")) > 0);
    QCOMPARE(manager->PopupMenu1()->currentText(), kLogos);
    QCOMPARE(panelPopup()->currentText(), kLogos);
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")}));

    QVERIFY(QFile::remove(groupPath(kLogos)));
    QTRY_COMPARE(CatalogueState::instance().fontSet(), FontSet::Ungrouped);
    QVERIFY(statusLine().startsWith(QLatin1String("Ungrouped Fonts: ")));
    QVERIFY(statusLine().endsWith(QLatin1String("The group 'Logos' no longer exists.")));
    QCOMPARE(rowsOf(sidebar()), (QStringList{QStringLiteral("UNGROUPED"), QStringLiteral("Display"), QStringLiteral("Sans")}));
    QCOMPARE(sidebar()->listIndex(), 0);
    QCOMPARE(panelPopup()->currentIndex(), 0);
    QCOMPARE(panelMembers()->listCount(), 0);
    QCOMPARE(manager->PopupMenu1()->currentIndex(), 0);
    QCOMPARE(manager->Listbox1()->listCount(), 0);
    QCOMPARE(manager->PopupMenu2()->currentText(), QStringLiteral("Sans"));
    QCOMPARE(rowsOf(manager->Listbox2()), QStringList{QStringLiteral("Zeta 2")});
}

QUILLORY_TEST_MAIN(tst_GroupFollow)
#include "tst_groupfollow.moc"
