// The group editor panel of the main window, its toggle and the new-group and rename dialogs,
// driven as a user would against real group files in the sandbox's Groups folder.

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/ListPainting.h"
#include "display/DisplayWindow.h"
#include "fonts/NameText.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupMembership.h"
#include "groups/GroupsWatcher.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Walk.h"
#include "settings/Preferences.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <optional>

using testsupport::Sandbox;
using testsupport::groups::groupPath;
using testsupport::groups::groupsDir;
using testsupport::groups::readGroup;
using testsupport::groups::writeGroup;

namespace {

// The shown main window; each helper below asks it for its controls afresh, so a control rebuilt
// between tests is still found.
FontViewerWindow *window() { return FontViewerWindow::instance(); }
QComboBox *popup() { return window()->PopupMenu1(); }
platform::Listbox *members() { return window()->editgroupslistbox(); }

// Every row the group popup offers, the leading "Select Group:" row included, ready to compare
// with "Select Group:" followed by GroupStore::names().
QStringList popupRows()
{
    QStringList rows;
    for (int i = 0; i < popup()->count(); ++i)
        rows << popup()->itemText(i);
    return rows;
}

// The sidebar's names from column 0, top to bottom; the tests expect "UNGROUPED" in the first row,
// before the groups.
QStringList sidebarRows()
{
    QStringList rows;
    for (int row = 0; row < window()->groupsListbox()->listCount(); ++row)
        rows << window()->groupsListbox()->cell(row, 0);
    return rows;
}

// Column 0 of the panel's member rows in the order shown, which the tests expect sorted; some
// tests also check column 1 against the same names.
QStringList memberRows()
{
    QStringList rows;
    for (int row = 0; row < members()->listCount(); ++row)
        rows << members()->cell(row, 0);
    return rows;
}

// Everything in the sandbox's data folder, so that a test sees any file a name made.
QStringList dataTree()
{
    QStringList files;
    QDir root(Sandbox::dataDir());
    const QStringList entries = root.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Goes one level into each entry, so a file that a refused name left inside a sub-folder of
    // the data folder shows up as a new path.
    for (const QString &entry : entries) {
        if (entry == QLatin1String("fonts"))
            continue;
        files << entry;
        QDir sub(root.filePath(entry));
        for (const QString &inner : sub.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files << entry + QLatin1Char('/') + inner;
    }
    // The Groups folder is listed again on its own with a "Groups/" prefix, so a hidden file or
    // folder that a name made there changes the snapshot too.
    for (const QString &entry : QDir(groupsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        files << QStringLiteral("Groups/") + entry;
    return files;
}

void choose(const QString &group)
{
    // A failed QVERIFY here returns from this helper only: QTest marks the test failed, but the
    // caller's next line still runs.
    QVERIFY(window()->groupEditorPanel()->chooseGroup(group));
}

// Drops the font drag text on the member list as the main list's drag gives it.
void dropOnMembers(const QString &text)
{
    testsupport::groups::dropOnList(members(), text);
}

// A group of megabytes: 240,000 lines, of which these installed families. Fewer lines still make
// a file the watcher reads beside the window (from 256 KB: 20,000 lines).
QByteArray largeGroup(const QByteArrayList &installed, int lines = 240000)
{
    // Each filler line is "Zz Gone " and six digits, 15 bytes, so 240,000 lines come to 3,600,000
    // bytes and 20,000 lines to 300,000, above the 262,144 bytes of 256 KB.
    QByteArray large;
    for (int line = 0; line < lines; ++line)
        large += "Zz Gone " + QByteArray::number(line).rightJustified(6, '0') + '\n';
    // The installed names come first, one to a line: {"Zeta 2", "Alpha Bold"} gives "Zeta 2\nAlpha
    // Bold\n" before the filler, whose lines the tests never expect to be listed.
    return installed.join('\n') + '\n' + large;
}

// How long the watcher's read of such a file and the views' listing of it may take: seconds
// under the sanitizer on a busy machine.
constexpr int kLargeReadMs = 60000;

// The text of each plain message box, caught by the hook that initTestCase sets, so no modal box
// stops the run; init empties it before each test.
QStringList messages;

} // namespace

// One window, shown once in initTestCase, serves every slot; each slot starts from an emptied data
// folder (init) and ends with no naming dialog left open (cleanup).
class TestGroupEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void popupOffersTheGroups();
    void choosingAGroupListsItsInstalledMembers_data();
    void choosingAGroupListsItsInstalledMembers();
    void groupOfMegabytesListsWhileEventsRun_data();
    void groupOfMegabytesListsWhileEventsRun();
    void largeGroupChangedElsewhereIsReadWhileEventsRun();
    void otherGroupsChangeDuringAListingListsItOnce();
    void groupMadeAnewShowsItsOwnMembers_data();
    void groupMadeAnewShowsItsOwnMembers();
    void applyListsTheGroupAgain();
    void membersShowInTheDisplayWindow();
    void removeWritesTheGroupWithoutThem();
    void drop_data();
    void drop();
    void dropRelistsTheUngroupedViewByItsFontSet();
    void reorderWritesTheNewOrder();
    void unreadableGroupShowsNothingAndTakesNoEdit();
    void deleteAsksFirst();
    void okFollowsTheField();
    void newGroup_data();
    void newGroup();
    void rename_data();
    void rename();
    void renameActsOnTheGroupChosenWhenOpened();
    void toggleWidensAndNarrowsInSteps();
    void toggleKeepsTheWindowOnTheScreen();
};

void TestGroupEditor::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample words"));
    Preferences::instance().setVSize(QStringLiteral("30"));
    // Messages are collected instead of shown, so a test can compare what the user was told, word
    // for word.
    platform::hooks::messageBox = [](const QString &text) { messages << text; };
    displayWindow::answerDisplayRequests(this);
    // The window has to be exposed first: grab(), visualRect and the toggle's resizes in the tests
    // below all need it on screen.
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestGroupEditor::init()
{
    // Removing the Quillory folder takes with it every group file the last test wrote, so each
    // test writes its own groups from nothing.
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    // The last test's adds are not this one's: their files went with the folder.
    GroupStore::forgetChanges();
    messages.clear();
    // okFollowsTheField sets this flag; left true, the "+" button would refuse every new group in
    // the tests after it.
    DictGlobals::uninstalledListed = false;
    // Refilled from the now empty folder, the popup offers "Select Group:" alone.
    window()->groupEditorPanel()->getGroups();
}

void TestGroupEditor::cleanup()
{
    // The casts give the list a single element type. newGroup and rename leave their dialog open
    // when a name is refused, and a dialog left open would be what the next test's existing()
    // returns.
    for (platform::Window *dialog : {static_cast<platform::Window *>(newGroupWindow::existing()),
                                     static_cast<platform::Window *>(renameGroupWindow::existing())}) {
        if (dialog)
            dialog->close();
    }
}

void TestGroupEditor::popupOffersTheGroups()
{
    QVERIFY(writeGroup(QStringLiteral("Sans"), "Alpha Bold\n"));
    QVERIFY(writeGroup(QStringLiteral("Empty"), ""));
    // A hidden file and a sub-folder sit beside the two groups; the popup's three rows show that
    // neither one is offered.
    QVERIFY(writeGroup(QStringLiteral(".hidden"), "Boldface\n"));
    QDir().mkpath(groupPath(QStringLiteral("Sub")));
    window()->groupEditorPanel()->getGroups();

    QCOMPARE(popupRows(), QStringList{QStringLiteral("Select Group:")} + GroupStore::names());
    QCOMPARE(popupRows().size(), 3);
    QVERIFY(popupRows().contains(QStringLiteral("Sans")) && popupRows().contains(QStringLiteral("Empty")));
    QCOMPARE(popup()->currentIndex(), 0);
    // With "Select Group:" current no group is chosen: rename, delete group and remove member are
    // off, only "+" is on, and the count label is empty.
    QVERIFY(!window()->editnameBtn()->isEnabled());
    QVERIFY(!window()->deletegroupbutton()->isEnabled());
    QVERIFY(!window()->deleteFont()->isEnabled());
    QVERIFY(window()->addgroupbutton()->isEnabled());
    QCOMPARE(window()->StaticText21()->text(), QString());
}

void TestGroupEditor::choosingAGroupListsItsInstalledMembers_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("listed");
    // Empty lines and the "\r" of a CRLF line are dropped, and so are names no installed font has.
    // The order ignores letter case, so "lightning" sorts between "Alpha Bold" and "Zeta 2".
    QTest::newRow("gone members and empty lines left out, sorted")
        << QByteArray("Zeta 2\nNo Such Family\n\nAlpha Bold\r\nlightning\n") << QStringList{"Alpha Bold", "lightning", "Zeta 2"};
    // With no final newline, the last line still counts as a member.
    QTest::newRow("one member") << QByteArray("Library Serif") << QStringList{"Library Serif"};
    QTest::newRow("empty group") << QByteArray() << QStringList();
}

void TestGroupEditor::choosingAGroupListsItsInstalledMembers()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, listed);
    QVERIFY(writeGroup(QStringLiteral("Mine"), contents));
    window()->groupEditorPanel()->getGroups();
    // The name is given in lower case; the group is found all the same, and the panel and
    // catalogue then carry the file's own spelling, "Mine".
    choose(QStringLiteral("mine"));

    QCOMPARE(memberRows(), listed);
    for (int row = 0; row < members()->listCount(); ++row)
        QCOMPARE(members()->cell(row, 1), listed.at(row));
    // The label counts listed rows only: "3 Fonts" for the first row, whose file holds four names.
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("%1 Fonts").arg(listed.size()));
    QCOMPARE(window()->groupEditorPanel()->theGroupName(), QStringLiteral("Mine"));
    QCOMPARE(CatalogueState::instance().currentGroup(), QStringLiteral("Mine"));
    QVERIFY(window()->editnameBtn()->isEnabled());
    QVERIFY(window()->deletegroupbutton()->isEnabled());
    // Choosing a group selects no member, so remove stays off until a row is selected.
    QVERIFY(!window()->deleteFont()->isEnabled());

    // Each member is named in the interface font (its sample is in its own face).
    if (!listed.isEmpty()) {
        QStringList named;
        // The hook logs each drawn name with its font's family; grab() paints the viewport at
        // once, so the log fills without waiting for a paint event.
        fonts::NameText::drawnHook = [&named](const QString &shown, int, const QFont &font) {
            named << shown + QLatin1Char('/') + font.family();
        };
        members()->viewport()->grab();
        // The hook is cleared before the check, so a failing QVERIFY cannot leave it writing into
        // a local list that has gone.
        fonts::NameText::drawnHook = nullptr;
        QVERIFY(named.contains(listed.first() + QLatin1Char('/') + listpainting::nameRowFont().family()));
    }

    // "Select Group:" empties the panel.
    popup()->setCurrentIndex(0);
    QCOMPARE(members()->listCount(), 0);
    QCOMPARE(window()->StaticText21()->text(), QString());
    QVERIFY(!window()->editnameBtn()->isEnabled());
    // The catalogue's current group is cleared along with the panel.
    QCOMPARE(CatalogueState::instance().currentGroup(), QString());
}

// A group of 240,000 lines near the 4 MiB limit, three of them installed: the window's events
// run while the panel reads and lists it, and the rows at the end are its installed members,
// sorted. A group chosen while the listing runs is the one listed, and the one an edit writes.
void TestGroupEditor::groupOfMegabytesListsWhileEventsRun_data()
{
    QTest::addColumn<bool>("chooseAnother");
    QTest::newRow("rows right at the end") << false;
    // In this row, the second turn of the event loop during the listing chooses Small, and Small
    // must win over the listing still under way.
    QTest::newRow("a second choice meanwhile wins") << true;
}

void TestGroupEditor::groupOfMegabytesListsWhileEventsRun()
{
    QFETCH(bool, chooseAnother);
    QByteArray large("Zeta 2\n");
    for (int line = 1; line < 240000; ++line) {
        large += line == 120000 ? QByteArray("Alpha Bold\n") : "Zz Gone " + QByteArray::number(line).rightJustified(6, '0') + '\n';
    }
    large += "lightning\n";
    QVERIFY(writeGroup(QStringLiteral("Large"), large));
    QVERIFY(writeGroup(QStringLiteral("Small"), "Library Serif\nZeta 2\n"));
    window()->groupEditorPanel()->getGroups();

    int turns = 0;
    // An interval of 0 fires once per turn of the event loop, so turns counts the turns that ran
    // while choose() was busy; more than one shows the listing let events run.
    QTimer ticking;
    ticking.setInterval(0);
    connect(&ticking, &QTimer::timeout, this, [&turns, chooseAnother] {
        if (++turns == 2 && chooseAnother)
            window()->groupEditorPanel()->chooseGroup(QStringLiteral("Small"));
    });
    ticking.start();
    choose(QStringLiteral("Large"));
    ticking.stop();
    QVERIFY(turns > 1);

    const QString shown = chooseAnother ? QStringLiteral("Small") : QStringLiteral("Large");
    const QStringList listed = chooseAnother ? QStringList{"Library Serif", "Zeta 2"}
                                             : QStringList{"Alpha Bold", "lightning", "Zeta 2"};
    QCOMPARE(popup()->currentText(), shown);
    QCOMPARE(window()->groupEditorPanel()->theGroupName(), shown);
    QCOMPARE(memberRows(), listed);
    for (int row = 0; row < members()->listCount(); ++row)
        QCOMPARE(members()->cell(row, 1), listed.at(row));
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("%1 Fonts").arg(listed.size()));

    // The listed group is the one a removal writes; the other keeps every line.
    members()->setSelected(members()->listCount() - 1, true); // Zeta 2
    QTest::mouseClick(window()->deleteFont(), Qt::LeftButton);
    QVERIFY(!memberRows().contains(QStringLiteral("Zeta 2")));
    const QByteArray smallNow = readGroup(QStringLiteral("Small"));
    const QByteArray largeNow = readGroup(QStringLiteral("Large"));
    // Only the listed group's file loses "Zeta 2". When Small won, Large keeps all 240,001 lines;
    // when Large was listed, its first line goes and 240,000 remain.
    QCOMPARE(smallNow, chooseAnother ? QByteArray("Library Serif\n") : QByteArray("Library Serif\nZeta 2\n"));
    QCOMPARE(largeNow.startsWith("Zeta 2\n"), chooseAnother);
    QCOMPARE(largeNow.count('\n'), chooseAnother ? 240001 : 240000);
}

void TestGroupEditor::largeGroupChangedElsewhereIsReadWhileEventsRun()
{
    GroupsWatcher &watcher = GroupsWatcher::instance();
    QVERIFY(writeGroup(QStringLiteral("Large"), largeGroup({"Zeta 2", "Alpha Bold"})));
    // The watcher has read the group before it is chosen (the last test left a group of the
    // same name).
    watcher.lookNow();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPending(), kLargeReadMs);
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Large"));
    watcher.lookNow();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPending(), kLargeReadMs);
    QCOMPARE(memberRows(), (QStringList{"Alpha Bold", "Zeta 2"}));

    // Another program saves it anew (by rename): the look reads the megabytes on a thread of its
    // own and tells the change once that read is in, the window turning meanwhile.
    QVERIFY(writeGroup(QStringLiteral(".Large.saving"), largeGroup({"Zeta 2", "Alpha Bold", "Boldface"})));
    // The rename puts the new contents in place in one step, the way a program saving through a
    // temporary file does, so the watcher never meets half a file.
    QCOMPARE(::rename(QFile::encodeName(groupPath(QStringLiteral(".Large.saving"))).constData(),
                      QFile::encodeName(groupPath(QStringLiteral("Large"))).constData()),
             0);
    const int told = watcher.announcementCount();
    int ticks = 0;
    QTimer ticking;
    // A 10 ms tick counts turns of the event loop while the read is under way.
    ticking.setInterval(10);
    connect(&ticking, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticking.start();
    watcher.lookNow();
    // lookNow returns with the read still running: nothing told yet, the change pending, and the
    // panel still showing the old rows.
    QCOMPARE(watcher.announcementCount(), told);
    QVERIFY(watcher.isPending());
    QCOMPARE(memberRows(), (QStringList{"Alpha Bold", "Zeta 2"}));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.announcementCount() > told, kLargeReadMs);
    QTRY_COMPARE_WITH_TIMEOUT(memberRows(), (QStringList{"Alpha Bold", "Boldface", "Zeta 2"}), kLargeReadMs);
    QVERIFY(ticks > 0);
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("3 Fonts"));
    // Membership follows the new file as well: Boldface, which only the saved copy names, belongs
    // to Large alone.
    QCOMPARE(GroupMembership::instance().groupsNaming(QStringLiteral("Boldface")), QStringList{"Large"});
}

void TestGroupEditor::otherGroupsChangeDuringAListingListsItOnce()
{
    QVERIFY(writeGroup(QStringLiteral("Large"), largeGroup({"Zeta 2", "Alpha Bold"})));
    QVERIFY(writeGroup(QStringLiteral("Small"), "Library Serif\n"));
    window()->groupEditorPanel()->getGroups();
    GroupsWatcher::instance().lookNow();
    QTRY_VERIFY_WITH_TIMEOUT(!GroupsWatcher::instance().isPending(), kLargeReadMs);

    // Another group changes while the large one is listed: the listing is not made again.
    int rowsMade = 0;
    // The counting object is the connection's context, so the connection ends when it goes out of
    // scope, before the captured rowsMade does.
    QObject counting;
    connect(members()->model(), &QAbstractItemModel::rowsInserted, &counting,
            [&rowsMade](const QModelIndex &, int first, int last) { rowsMade += last - first + 1; });
    int turns = 0;
    QTimer ticking;
    ticking.setInterval(0);
    connect(&ticking, &QTimer::timeout, this, [&turns] {
        if (++turns != 2)
            return;
        // On the second turn, in the middle of the listing, Small gains Boldface and the watcher
        // is asked to look.
        QVERIFY(writeGroup(QStringLiteral("Small"), "Library Serif\nBoldface\n"));
        GroupsWatcher::instance().lookNow();
    });
    ticking.start();
    choose(QStringLiteral("Large"));
    ticking.stop();
    QVERIFY(turns > 2);
    QTRY_VERIFY_WITH_TIMEOUT(!GroupsWatcher::instance().isPending(), kLargeReadMs);
    QCOMPARE(memberRows(), (QStringList{"Alpha Bold", "Zeta 2"}));
    // Two rows, one for each installed member of Large; a second listing would have inserted two
    // more, making four.
    QCOMPARE(rowsMade, 2);
}

void TestGroupEditor::groupMadeAnewShowsItsOwnMembers_data()
{
    QTest::addColumn<bool>("lookedAtWhileGone");
    QTest::addColumn<bool>("otherGroupGoes");
    QTest::newRow("looked at while it was gone, then chosen again") << true << false;
    QTest::newRow("another group gone with it") << false << true;
    // In this row the group is only deleted and written again, with no look between, before the
    // look that follows.
    QTest::newRow("made anew between two looks") << false << false;
}

// Another program saves a large group, and while the watcher's read of that save is not yet told,
// the group is deleted and made anew under the same name: the views end with the new file's
// members, never those of the file deleted.
void TestGroupEditor::groupMadeAnewShowsItsOwnMembers()
{
    QFETCH(bool, lookedAtWhileGone);
    QFETCH(bool, otherGroupGoes);
    GroupsWatcher &watcher = GroupsWatcher::instance();
    const QString large = QStringLiteral("Large");
    // 20,000 filler lines come to 300,000 bytes, enough for the watcher to read the file beside
    // the window, which the held-back read below depends on.
    QVERIFY(writeGroup(large, largeGroup({"Zeta 2", "Alpha Bold"}, 20000)));
    QVERIFY(writeGroup(QStringLiteral("Small"), "Library Serif\n"));
    watcher.lookNow();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPending(), kLargeReadMs);
    window()->groupEditorPanel()->getGroups();
    choose(large);
    QCOMPARE(memberRows(), (QStringList{"Alpha Bold", "Zeta 2"}));

    QVERIFY(writeGroup(QStringLiteral(".Large.saving"), largeGroup({"Zeta 2", "Alpha Bold", "Boldface"}, 20000)));
    QCOMPARE(::rename(QFile::encodeName(groupPath(QStringLiteral(".Large.saving"))).constData(),
                      QFile::encodeName(groupPath(large)).constData()),
             0);
    {
        // A walk under way holds back what the read found until its end.
        std::optional<platform::Walk> walk;
        // Emplaced in an optional, the walk ends at the closing brace, after the delete and the
        // remake, and only then lets out what it held back.
        walk.emplace();
        watcher.lookNow();
        // The read of the renamed save has finished but has not been told: its members wait while
        // the file they came from is deleted.
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.isReading(), kLargeReadMs);
        QVERIFY(watcher.isPending());
        QVERIFY(QFile::remove(groupPath(large)));
        if (otherGroupGoes)
            QVERIFY(QFile::remove(groupPath(QStringLiteral("Small"))));
        if (lookedAtWhileGone)
            watcher.lookNow();
        // The file made anew under the same name lists Lightning and Zeta 2, and not Boldface.
        QVERIFY(writeGroup(large, largeGroup({"Lightning", "Zeta 2"}, 20000)));
        watcher.lookNow();
    }
    // In the row that looked while the group was gone, the group is chosen again once the walk has
    // ended.
    if (lookedAtWhileGone)
        choose(large);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPending(), kLargeReadMs);
    // A large group's views follow in turns of their own.
    QTRY_COMPARE_WITH_TIMEOUT(memberRows(), (QStringList{"Lightning", "Zeta 2"}), kLargeReadMs);
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("2 Fonts"));
    // Boldface, which only the held-back read held, ends in no group: that read was never applied
    // over the new file.
    QCOMPARE(GroupMembership::instance().groupsNaming(QStringLiteral("Boldface")), QStringList());
    QCOMPARE(GroupMembership::instance().groupsNaming(QStringLiteral("Lightning")), QStringList{large});
}

void TestGroupEditor::applyListsTheGroupAgain()
{
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Alpha Bold\n"));
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Mine"));
    // Changed behind the panel's back: a new sample phrase reads the group again.
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Alpha Bold\nZeta 2\n"));
    // Setting a new sample phrase and pressing the sample bar's button is the path that reads the
    // chosen group's file again.
    window()->EditField2()->setText(QStringLiteral("Other words"));
    QTest::mouseClick(window()->sampleBar()->PushButton1(), Qt::LeftButton);
    QCOMPARE(memberRows(), (QStringList{"Alpha Bold", "Zeta 2"}));
}

void TestGroupEditor::membersShowInTheDisplayWindow()
{
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Alpha Bold\nZeta 2\n"));
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Mine"));

    // An open display window follows the selected member.
    displayWindow *display = displayWindow::instance();
    QVERIFY(displayWindow::existing() == display);
    // Row 1 of the sorted list is Zeta 2, and both the display window's title and the name label
    // follow it.
    members()->setListIndex(1);
    QCOMPARE(display->windowTitle(), QStringLiteral("Zeta 2"));
    QCOMPARE(window()->StaticText11()->text(), QStringLiteral("Zeta 2"));
    display->close();

    // A closed one is not opened by a selection, but by a double click.
    members()->setListIndex(0);
    QVERIFY(!displayWindow::existing());
    // The double click opens the display window on the selected row, Alpha Bold.
    window()->groupEditorPanel()->editgroupslistbox_DoubleClick();
    QVERIFY(displayWindow::existing());
    QCOMPARE(displayWindow::existing()->windowTitle(), QStringLiteral("Alpha Bold"));
    displayWindow::existing()->close();
}

void TestGroupEditor::removeWritesTheGroupWithoutThem()
{
    // The rows are sorted: Alpha Bold 0, Boldface 1, Lightning 2, Zeta 2 3. Gone Family is in the
    // file but has no row.
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Zeta 2\nGone Family\nAlpha Bold\nBoldface\nLightning\n"));
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Mine"));
    members()->setSelected(0, true); // Alpha Bold
    members()->setSelected(2, true); // Lightning
    // With two rows selected, the name label shows the first of them.
    QCOMPARE(window()->StaticText11()->text(), QStringLiteral("Alpha Bold"));
    QVERIFY(window()->deleteFont()->isEnabled());

    QTest::mouseClick(window()->deleteFont(), Qt::LeftButton);

    QCOMPARE(memberRows(), (QStringList{"Boldface", "Zeta 2"}));
    // Only their lines go: a member that is not installed now stays, and every line its place.
    QCOMPARE(readGroup(QStringLiteral("Mine")), QByteArray("Zeta 2\nGone Family\nBoldface\n"));
    // After the removal nothing is selected, so remove turns off again.
    QCOMPARE(members()->selCount(), 0);
    QVERIFY(!window()->deleteFont()->isEnabled());
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("2 Fonts"));
}

void TestGroupEditor::drop_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("selected");
    // Membership ignores letter case: "lightning" matches "Lightning", and the file stays byte for
    // byte.
    QTest::newRow("a member in other letter case adds nothing")
        << QByteArray("Lightning\nAlpha Bold\n") << QStringLiteral("lightning") << QByteArray("Lightning\nAlpha Bold\n")
        << QString();
    // Dropped names are split at "\r". Only Boldface is new; the file is written back sorted with
    // Gone Family kept, and the new member becomes the selected row.
    QTest::newRow("two members and a new family")
        << QByteArray("Zeta 2\nGone Family\nAlpha Bold\n") << QStringLiteral("Alpha Bold\rBoldface\rzeta 2")
        << QByteArray("Alpha Bold\nBoldface\nGone Family\nZeta 2\n") << QStringLiteral("Boldface");
    // A name dropped twice in different case is written once, in its first spelling.
    QTest::newRow("a name twice is added once")
        << QByteArray("") << QStringLiteral("Lightning\rLIGHTNING")
        << QByteArray("Lightning\n") << QStringLiteral("Lightning");
}

void TestGroupEditor::drop()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, dropped);
    QFETCH(QByteArray, after);
    QFETCH(QString, selected);
    QVERIFY(writeGroup(QStringLiteral("Mine"), before));
    QVERIFY(writeGroup(QStringLiteral("Other"), "Zeta 2\n"));
    window()->groupEditorPanel()->getGroups();

    // No group chosen: nothing happens.
    dropOnMembers(dropped);
    QCOMPARE(members()->listCount(), 0);
    QCOMPARE(readGroup(QStringLiteral("Mine")), before);

    choose(QStringLiteral("Mine"));
    dropOnMembers(dropped);

    QCOMPARE(readGroup(QStringLiteral("Mine")), after);
    // The drop writes only the chosen group.
    QCOMPARE(readGroup(QStringLiteral("Other")), QByteArray("Zeta 2\n"));
    // With no row selected the expected text is empty, as in the first row of the data.
    QCOMPARE(members()->listIndex() >= 0 ? members()->cell(members()->listIndex(), 1) : QString(), selected);
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("%1 Fonts").arg(members()->listCount()));
}

void TestGroupEditor::dropRelistsTheUngroupedViewByItsFontSet()
{
    FontViewerWindow *w = window();
    QVERIFY(writeGroup(QStringLiteral("Ungrouped 2019"), "Zeta 2\n"));
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Alpha Bold\n"));
    w->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Mine"));

    // A group whose name holds "Ungrouped" is listed: the drop leaves the main list alone.
    w->listGroupFonts(QStringLiteral("Ungrouped 2019"));
    QVERIFY(w->StaticText5()->text().contains(QStringLiteral("Ungrouped")));
    dropOnMembers(QStringLiteral("Boldface"));
    // Two rows, Zeta 2's, since the main list shows each family in two rows: the drop into Mine
    // did not change this view.
    QCOMPARE(w->MainListbox()->listCount(), 2);

    // The Ungrouped view loses the families just grouped and keeps its scroll place.
    w->listFontsFast(QStringLiteral("Ungrouped"));
    const int rowsBefore = w->MainListbox()->listCount();
    // Scrolled one row down, so the test can tell whether the drop keeps the scroll place.
    w->MainListbox()->setScrollPosition(1);
    const int scroll = w->MainListbox()->scrollPosition();
    QCOMPARE(scroll, 1);
    dropOnMembers(QStringLiteral("Lightning"));
    // Lightning, now in Mine, leaves the Ungrouped view: one family, two rows.
    QCOMPARE(w->MainListbox()->listCount(), rowsBefore - 2);
    QCOMPARE(w->MainListbox()->scrollPosition(), scroll);
}

void TestGroupEditor::reorderWritesTheNewOrder()
{
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Alpha Bold\nBoldface\nLightning\nGone Family\n"));
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Mine"));
    // Alpha Bold, row 0, is the selected row; the drop below gives no font text and moves that
    // row.
    members()->setListIndex(0);
    const QRect last = members()->visualRect(members()->listModel()->index(2, 0));
    // Aimed just above the bottom edge of row 2, Lightning, so the moved row lands below it.
    testsupport::groups::dropOnList(members(), QString(), QPoint(last.center().x(), last.bottom() - 2));

    // The file holds the order the user made; the panel reads it back sorted.
    QCOMPARE(readGroup(QStringLiteral("Mine")), QByteArray("Boldface\nLightning\nAlpha Bold\nGone Family\n"));
    QCOMPARE(memberRows(), (QStringList{"Alpha Bold", "Boldface", "Lightning"}));
}

void TestGroupEditor::unreadableGroupShowsNothingAndTakesNoEdit()
{
    QVERIFY(writeGroup(QStringLiteral("Good"), "Alpha Bold\nBoldface\n"));
    QVERIFY(writeGroup(QStringLiteral("Gone"), "Lightning\n"));
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Good"));
    QCOMPARE(members()->listCount(), 2);
    // Gone is deleted after the popup was filled, so the popup still offers it.
    QFile::remove(groupPath(QStringLiteral("Gone")));

    choose(QStringLiteral("Gone"));
    QCOMPARE(window()->groupEditorPanel()->theGroupName(), QStringLiteral("Gone"));
    QCOMPARE(members()->listCount(), 0);
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("0 Fonts"));

    // Nothing is written under the name, and no file of it comes back; the drop says why.
    dropOnMembers(QStringLiteral("Zeta 2"));
    // With no rows there is nothing to remove: the click writes nothing and says nothing, so the
    // one message is the drop's.
    QTest::mouseClick(window()->deleteFont(), Qt::LeftButton);
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Gone"))));
    QCOMPARE(readGroup(QStringLiteral("Good")), QByteArray("Alpha Bold\nBoldface\n"));
    QCOMPARE(messages, QStringList{QStringLiteral("The group 'Gone' no longer exists.")});

    // A group too large to be read, chosen by the user, says why its list is empty.
    messages.clear();
    // A 64 MiB file, past the size at which a group is read.
    QVERIFY(testsupport::groups::makeLargeFile(groupPath(QStringLiteral("Large")), 64 * 1024 * 1024));
    // The window's own getGroups refills the popup, so Large is offered.
    window()->getGroups();
    QComboBox *popup = window()->PopupMenu1();
    const int row = popup->findText(QStringLiteral("Large"));
    QVERIFY(row > 0);
    popup->setCurrentIndex(row);
    // setCurrentIndex does not send activated, so it is emitted here by hand, the way a user's
    // pick would send it.
    emit popup->activated(row);
    QCOMPARE(members()->listCount(), 0);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("The group 'Large' could not be read: larger than ")),
             qPrintable(messages.first()));
    // A group that reads says nothing when chosen.
    messages.clear();
    popup->setCurrentIndex(popup->findText(QStringLiteral("Good")));
    emit popup->activated(popup->currentIndex());
    QCOMPARE(messages, QStringList());
}

void TestGroupEditor::deleteAsksFirst()
{
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Alpha Bold\n"));
    QVERIFY(writeGroup(QStringLiteral("Other"), "Zeta 2\n"));
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Mine"));
    // The main list shows Mine, so deleting Mine must bring every family back into it.
    window()->listGroupFonts(QStringLiteral("Mine"));
    QStringList asked;
    QTest::mouseClick(window()->deletegroupbutton(), Qt::LeftButton);
    // Answered No: the file and the popup's choice both stay.
    testsupport::groups::answerDeleteWarning(false, &asked);
    QCOMPARE(asked, QStringList{QStringLiteral("Delete the group 'Mine'?")});
    QVERIFY(QFile::exists(groupPath(QStringLiteral("Mine"))));
    QCOMPARE(popup()->currentText(), QStringLiteral("Mine"));

    QTest::mouseClick(window()->deletegroupbutton(), Qt::LeftButton);
    // Answered Yes: Mine's file goes, Other's file stays, and the popup, sidebar and member list
    // all lose Mine.
    testsupport::groups::answerDeleteWarning(true, &asked);
    QCOMPARE(asked.size(), 2);
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Mine"))));
    QVERIFY(QFile::exists(groupPath(QStringLiteral("Other"))));
    QCOMPARE(popupRows(), (QStringList{"Select Group:", "Other"}));
    QCOMPARE(sidebarRows(), (QStringList{"UNGROUPED", "Other"}));
    QCOMPARE(popup()->currentIndex(), 0);
    QCOMPARE(members()->listCount(), 0);
    // The main list shows every installed family again.
    QCOMPARE(window()->MainListbox()->listCount(), 2 * int(Sandbox::fixtureFamilies().size()));
}

void TestGroupEditor::okFollowsTheField()
{
    // instance() opens the dialog directly, without the "+" button.
    newGroupWindow *dialog = newGroupWindow::instance();
    QCOMPARE(dialog->StaticText1()->text(), QStringLiteral("New group name:"));
    QVERIFY(!dialog->PushButton1()->isEnabled());
    QTest::keyClick(dialog->EditField1(), Qt::Key_X);
    QVERIFY(dialog->PushButton1()->isEnabled());
    QTest::keyClick(dialog->EditField1(), Qt::Key_Backspace);
    QVERIFY(!dialog->PushButton1()->isEnabled());
    // Return with OK disabled creates nothing.
    QTest::keyClick(dialog->EditField1(), Qt::Key_Return);
    // Not even the Groups folder is made, and init removed it before the test.
    QVERIFY(!QDir(groupsDir()).exists());
    dialog->EditField1()->setText(QStringLiteral("  "));
    // Two spaces count as text, so OK turns on; newGroup's spaces-only row makes a group of them.
    QVERIFY(dialog->PushButton1()->isEnabled());
    // Escape does not cancel.
    QTest::keyClick(dialog->EditField1(), Qt::Key_Escape);
    QVERIFY(newGroupWindow::existing());

    // Uninstalled fonts listed: "+" says so and opens nothing.
    dialog->close();
    // Set, this flag makes "+" refuse; init clears it again for the next test.
    DictGlobals::uninstalledListed = true;
    QTest::mouseClick(window()->addgroupbutton(), Qt::LeftButton);
    QCOMPARE(messages, QStringList{QStringLiteral("Uninstalled fonts cannot be added to groups.")});
    QVERIFY(!newGroupWindow::existing());
}

void TestGroupEditor::newGroup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    QTest::newRow("new name") << QStringLiteral("Fresh") << true;
    QTest::newRow("spaces only, used as typed") << QStringLiteral("  ") << true;
    // Names clash without regard to letter case, so "sans" meets Sans.
    QTest::newRow("an existing group, other letter case") << QStringLiteral("sans") << false;
    QTest::newRow("a sub-folder's name") << QStringLiteral("Sub") << false;
    // A name that would leave the Groups folder, contain a slash or start with a dot is refused,
    // like the name of the Sub folder.
    QTest::newRow("leaves the folder") << QStringLiteral("../x") << false;
    QTest::newRow("a path") << QStringLiteral("a/b") << false;
    QTest::newRow("a hidden name") << QStringLiteral(".new") << false;
}

void TestGroupEditor::newGroup()
{
    QFETCH(QString, name);
    QFETCH(bool, created);
    QVERIFY(writeGroup(QStringLiteral("Sans"), "Alpha Bold\n"));
    QVERIFY(writeGroup(QStringLiteral(".keep"), "kept\n"));
    QVERIFY(QDir().mkpath(groupPath(QStringLiteral("Sub"))));
    window()->groupEditorPanel()->getGroups();
    // A snapshot of the data tree before the dialog, so that a refused name can be shown to have
    // made nothing anywhere.
    const QStringList treeBefore = dataTree();

    QTest::mouseClick(window()->addgroupbutton(), Qt::LeftButton);
    newGroupWindow *dialog = newGroupWindow::existing();
    QVERIFY(dialog);
    QCOMPARE(dialog->EditField1()->text(), QString());
    dialog->EditField1()->setText(name);
    QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);

    QCOMPARE(readGroup(QStringLiteral("Sans")), QByteArray("Alpha Bold\n"));
    // The hidden .keep group, which the popup does not offer, is never touched.
    QCOMPARE(readGroup(QStringLiteral(".keep")), QByteArray("kept\n"));
    if (!created) {
        QCOMPARE(messages.size(), 1);
        QVERIFY(newGroupWindow::existing()); // the dialog stays open with its text
        QCOMPARE(dialog->EditField1()->text(), name);
        QCOMPARE(dataTree(), treeBefore);
        QCOMPARE(popup()->currentIndex(), 0);
        return;
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QVERIFY(!newGroupWindow::existing());
    // The new group is an empty file, chosen at once, so the label reads "0 Fonts".
    QCOMPARE(readGroup(name), QByteArray());
    QCOMPARE(popupRows(), QStringList{QStringLiteral("Select Group:")} + GroupStore::names());
    QCOMPARE(popup()->currentText(), name);
    QCOMPARE(window()->groupEditorPanel()->theGroupName(), name);
    QCOMPARE(window()->StaticText21()->text(), QStringLiteral("0 Fonts"));
    QCOMPARE(sidebarRows(), QStringList{QStringLiteral("UNGROUPED")} + GroupStore::names());
}

void TestGroupEditor::rename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("new name") << QStringLiteral("Renamed") << true;
    // Keeping the name, or changing only its letter case, counts as a rename, and the dialog
    // closes.
    QTest::newRow("unchanged") << QStringLiteral("Mine") << true;
    QTest::newRow("letter case only") << QStringLiteral("MINE") << true;
    QTest::newRow("another group, other letter case") << QStringLiteral("other") << false;
    QTest::newRow("leaves the folder") << QStringLiteral("../x") << false;
    QTest::newRow("a path") << QStringLiteral("a/b") << false;
    // "Mine~" is refused just as a clash or a path is.
    QTest::newRow("an editor's backup's name") << QStringLiteral("Mine~") << false;
}

void TestGroupEditor::rename()
{
    QFETCH(QString, name);
    QFETCH(bool, renamed);
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Alpha Bold\n"));
    QVERIFY(writeGroup(QStringLiteral("Other"), "Zeta 2\n"));
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Mine"));
    const QStringList treeBefore = dataTree();

    QTest::mouseClick(window()->editnameBtn(), Qt::LeftButton);
    renameGroupWindow *dialog = renameGroupWindow::existing();
    QVERIFY(dialog);
    QCOMPARE(dialog->StaticText1()->text(), QStringLiteral("New name:"));
    QCOMPARE(dialog->EditField1()->text(), QStringLiteral("Mine"));
    // The current name is filled in and selected, so typing replaces it.
    QCOMPARE(dialog->EditField1()->selectedText(), QStringLiteral("Mine"));
    QVERIFY(dialog->PushButton1()->isEnabled());
    dialog->EditField1()->setText(name);
    QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);

    QCOMPARE(readGroup(QStringLiteral("Other")), QByteArray("Zeta 2\n"));
    if (!renamed) {
        QCOMPARE(messages.size(), 1);
        QVERIFY(renameGroupWindow::existing());
        QCOMPARE(dataTree(), treeBefore);
        QCOMPARE(readGroup(QStringLiteral("Mine")), QByteArray("Alpha Bold\n"));
        return;
    }
    QVERIFY(messages.isEmpty());
    QVERIFY(!renameGroupWindow::existing());
    QCOMPARE(readGroup(name), QByteArray("Alpha Bold\n"));
    // Still two groups: the rename moved Mine rather than copying it.
    QCOMPARE(GroupStore::names().size(), 2);
    QCOMPARE(popup()->currentText(), name);
    QCOMPARE(memberRows(), QStringList{QStringLiteral("Alpha Bold")});
}

void TestGroupEditor::renameActsOnTheGroupChosenWhenOpened()
{
    QVERIFY(writeGroup(QStringLiteral("Mine"), "Alpha Bold\n"));
    QVERIFY(writeGroup(QStringLiteral("Other"), "Zeta 2\n"));
    window()->groupEditorPanel()->getGroups();
    choose(QStringLiteral("Mine"));
    QTest::mouseClick(window()->editnameBtn(), Qt::LeftButton);
    renameGroupWindow *dialog = renameGroupWindow::existing();
    QVERIFY(dialog);
    // The popup moves on while the dialog is open; OK still renames Mine, the group chosen when
    // the dialog opened.
    choose(QStringLiteral("Other"));
    dialog->EditField1()->setText(QStringLiteral("Renamed"));
    QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
    QCOMPARE(readGroup(QStringLiteral("Renamed")), QByteArray("Alpha Bold\n"));
    QCOMPARE(readGroup(QStringLiteral("Other")), QByteArray("Zeta 2\n"));

    // The group's file removed meanwhile: the dialog says so and stays open, as often as OK
    // is pressed.
    choose(QStringLiteral("Other"));
    QTest::mouseClick(window()->editnameBtn(), Qt::LeftButton);
    dialog = renameGroupWindow::existing();
    // Other's file is removed after the dialog has opened on it.
    QFile::remove(groupPath(QStringLiteral("Other")));
    dialog->EditField1()->setText(QStringLiteral("Another"));
    QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
    QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
    QCOMPARE(messages, QStringList(2, QStringLiteral("Can't change the group name.")));
    QVERIFY(renameGroupWindow::existing());
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Another"))));
}

void TestGroupEditor::toggleWidensAndNarrowsInSteps()
{
    FontViewerWindow *w = window();
    // A content width of 919 and a left edge at 100 are the start the widths below count from.
    w->setContentSize(919, 731);
    w->setLeft(100);
    const QRect listBefore = w->MainListbox()->geometry();
    QList<int> widths;
    bool clickedDuringSteps = false;
    // Logs the content width at each resize of the content, and on the third resize clicks the
    // toolbar button a second time.
    struct Recorder : QObject {
        std::function<void()> onResize;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                onResize();
            return false;
        }
    } recorder;
    recorder.onResize = [&] {
        widths << w->contentWidth();
        // A second click while the steps run is ignored.
        if (widths.size() == 3 && !clickedDuringSteps) {
            clickedDuringSteps = true;
            w->Toolbar11_Action(w->Toolbar11(), w->Toolbar11()->editorBtn);
        }
    };
    w->content()->installEventFilter(&recorder);
    // The hidden panel's controls take no keyboard focus; shown, they take it.
    QCOMPARE(w->PopupMenu1()->focusPolicy(), Qt::NoFocus);

    w->Toolbar11_Action(w->Toolbar11(), w->Toolbar11()->editorBtn);
    // Five steps of 40 from 919 reach 1119 and a sixth reaches 1159; a last step of 12 ends at
    // 1171, which is 919 + 252. The click made at 999 added nothing.
    QCOMPARE(widths, (QList<int>{959, 999, 1039, 1079, 1119, 1159, 1171}));
    QVERIFY(w->PopupMenu1()->focusPolicy() != Qt::NoFocus);
    QVERIFY(w->groupEditorPanel()->isShown());
    // The minimum width grows by the same 252.
    QCOMPARE(w->content()->minimumWidth(), 792 + 252);
    QCOMPARE(w->MainListbox()->geometry(), listBefore);
    // The panel lies in the widened strip.
    QCOMPARE(w->Rectangle2()->geometry().left(), 920);
    QVERIFY(w->PopupMenu1()->isVisible());
    // Timer2 runs once while the panel is shown, and the test waits for it to be off again.
    QCOMPARE(w->Timer2()->mode(), int(platform::Timer::Single));
    // Timer2's one second, which a busy machine may run late.
    QTRY_COMPARE_WITH_TIMEOUT(w->Timer2()->mode(), int(platform::Timer::Off), 30000);

    widths.clear();
    w->Toolbar11_Action(w->Toolbar11(), w->Toolbar11()->editorBtn);
    // Back down by the same steps: 1171 − 40 = 1131 down to 931, then 12 more to 919.
    QCOMPARE(widths, (QList<int>{1131, 1091, 1051, 1011, 971, 931, 919}));
    QVERIFY(!w->groupEditorPanel()->isShown());
    QCOMPARE(w->PopupMenu1()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(w->content()->minimumWidth(), 792);
    QCOMPARE(w->MainListbox()->geometry(), listBefore);
    w->content()->removeEventFilter(&recorder);
    QTRY_COMPARE_WITH_TIMEOUT(w->Timer2()->mode(), int(platform::Timer::Off), 30000);
}

void TestGroupEditor::toggleKeepsTheWindowOnTheScreen()
{
    // A window whose right edge lies less than 275 pixels from the screen's edge moves left
    // until it does; hiding the panel leaves it there.
    FontViewerWindow *w = window();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    w->setContentSize(919, 731);
    // The window is placed so that the content's right edge falls about 100 pixels inside the
    // available area, less than the 275 the panel needs.
    w->setLeft(area.right() - 919 - 100);
    w->toggleGroupEditor();
    // After the toggle, the frame's right edge less the 252 the panel added lies 275 pixels inside
    // the area; area.left() + area.width() is one past the area's right edge.
    QCOMPARE(w->left() + w->frameGeometry().width() - 252, area.left() + area.width() - 275);
    const int left = w->left();
    w->toggleGroupEditor();
    // Hiding the panel narrows the window but leaves it where the toggle moved it.
    QCOMPARE(w->left(), left);
    QCOMPARE(w->contentWidth(), 919);
    QTRY_COMPARE_WITH_TIMEOUT(w->Timer2()->mode(), int(platform::Timer::Off), 30000);
}

QUILLORY_TEST_MAIN(TestGroupEditor)
#include "tst_groupeditor.moc"
