// The Group Manager window and its commands, opened through the File menu's "Group Manager",
// against real group files in the sandbox's Groups folder.

#include "catalogue/CatalogueState.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/Walk.h"
#include "shell/App.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using testsupport::Sandbox;
using testsupport::groups::groupPath;
using testsupport::groups::groupsDir;
using testsupport::groups::readGroup;
using testsupport::groups::writeGroup;

namespace {

// Exercises the Group Manager window end to end, reaching it only through the app's menu command
// and checking both the widgets and the group files on disk. Before each test, init wipes the data
// folder, clears the store's remembered changes and the captured messages, then writes Alpha,
// Beta, a hidden group and a Sub folder; cleanup closes any window left open, so every test starts
// with a fresh window. Message boxes go into the shared messages list through a hook set once in
// initTestCase. Small helpers read the rows of pop-ups and lists, pick a group by name and answer
// the duplicate dialog.
QStringList rows(QComboBox *popup)
{
    QStringList texts;
    for (int i = 0; i < popup->count(); ++i)
        texts << popup->itemText(i);
    return texts;
}

// Only column 0 of each row is read, so lists are compared by their first cell's text.
QStringList rows(platform::Listbox *list)
{
    QStringList texts;
    for (int row = 0; row < list->listCount(); ++row)
        texts << list->cell(row, 0);
    return texts;
}

// Returns whatever window the command left open; calling it again while the window is open gives
// the same window, as opensWithBothSidesEmpty checks.
groupManager *openManager()
{
    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    return groupManager::existing();
}

// Row 0 is the "Select Group:" header, so requiring row > 0 makes a missing name, or the header,
// fail the test; a failed QVERIFY returns from this helper only, and the caller goes on. The tests
// rely on the window listing the group when the index changes.
void choose(QComboBox *popup, const QString &group)
{
    const int row = rows(popup).indexOf(group);
    QVERIFY(row > 0);
    popup->setCurrentIndex(row);
}

// Answers the "Duplicate group as:" dialog showing now: types the names in turn and presses
// OK after each (the dialog stays open on a refused name); an empty name cancels.
void answerDuplicateDialog(const QStringList &names, QStringList *prompts)
{
    // With no dialog showing, nothing is recorded, so a caller's check on prompts fails rather
    // than this helper.
    newGroupWindow1 *dialog = newGroupWindow1::existing();
    if (!dialog)
        return;
    *prompts << dialog->StaticText1()->text();
    for (const QString &name : names) {
        // PushButton2 is the cancel button; an empty name presses it and stops.
        if (name.isEmpty()) {
            QTest::mouseClick(dialog->PushButton2(), Qt::LeftButton);
            return;
        }
        dialog->EditField1()->setText(name);
        QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
        // Stops once a name is accepted; if the names run out first, the dialog stays open and the
        // caller's existing() check fails.
        if (dialog->isClosed())
            return;
    }
}

// Filled by the messageBox hook from initTestCase and emptied in init, so tests can count refusals
// and compare the exact texts.
QStringList messages;

} // namespace

// Qt Test runs the slots in declaration order, with init and cleanup around each; each _data slot
// supplies the rows for the slot of the same name.
class TestGroupManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithBothSidesEmpty();
    void choosingGroupsArmsTheButtons();
    void copy_data();
    void copy();
    void removeWritesTheGroupOnce();
    void duplicate_data();
    void duplicate();
    void duplicatesTheSideChosen_data();
    void duplicatesTheSideChosen();
    void deleteAsksFirst();
    void unreadableSideTakesNoEdit();
    void largeGroupListsWhileEventsRun_data();
    void largeGroupListsWhileEventsRun();
    void followsGroupsWrittenElsewhere();
    void closedWhileAPopupKeyIsHandled();
};

// Menu handlers must be added so dispatchMenuCommand can find "FileGroupManager"; with the hook
// set, messages are recorded instead of shown, except in the one test that clears it.
void TestGroupManager::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    platform::hooks::messageBox = [](const QString &text) { messages << text; };
}

void TestGroupManager::init()
{
    // The whole data folder goes, so no group or change from an earlier test carries over.
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    GroupStore::forgetChanges(); // the last test's changes went with its folder
    messages.clear();
    // Beta holds "Gone Family", which the listings leave out because only installed members are
    // shown; Boldface is in both Alpha and Beta, which the copy cases need.
    QVERIFY(writeGroup(QStringLiteral("Alpha"), "Alpha Bold\nBoldface\nLightning\n"));
    QVERIFY(writeGroup(QStringLiteral("Beta"), "Zeta 2\nGone Family\nBoldface\n"));
    // Neither the hidden group nor the Sub folder is offered as a group, as
    // opensWithBothSidesEmpty counts.
    QVERIFY(writeGroup(QStringLiteral(".hidden"), "Boldface\n"));
    QDir().mkpath(groupPath(QStringLiteral("Sub")));
}

void TestGroupManager::cleanup()
{
    // Closing here means the next openManager builds a new window, with whichSide and the radio
    // buttons back at their defaults.
    if (groupManager *manager = groupManager::existing())
        manager->close();
}

void TestGroupManager::opensWithBothSidesEmpty()
{
    groupManager *m = openManager();
    QVERIFY(m);
    QCOMPARE(m->windowTitle(), QStringLiteral("Group Manager"));
    QCOMPARE(m->contentWidth(), 767);
    QCOMPARE(m->contentHeight(), 466);
    QVERIFY(m->isVisible());
    // Header plus the store's names must come to 3, that is Alpha and Beta only, so ".hidden" and
    // the Sub folder are not counted as groups.
    const QStringList offered = QStringList{QStringLiteral("Select Group:")} + GroupStore::names();
    QCOMPARE(offered.size(), 3);
    for (QComboBox *popup : {m->PopupMenu1(), m->PopupMenu2()}) {
        QCOMPARE(rows(popup), offered);
        QCOMPARE(popup->currentIndex(), 0);
    }
    QCOMPARE(m->Listbox1()->listCount(), 0);
    QCOMPARE(m->Listbox2()->listCount(), 0);
    // With no group chosen, every editing control is off; only Close, PushButton3, stays enabled.
    for (QWidget *button : std::initializer_list<QWidget *>{m->rightbtn(), m->leftbtn(), m->del1(), m->del2(),
                                                            m->RadioButton1(), m->RadioButton2(), m->PushButton1(),
                                                            m->PushButton2()})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(m->PushButton3()->isEnabled());
    QVERIFY(!newGroupWindow1::existing());

    // The menu again brings the same window; Close ends it.
    QCOMPARE(openManager(), m);
    // Close must destroy the window, not just hide it, since existing() then returns null.
    QTest::mouseClick(m->PushButton3(), Qt::LeftButton);
    QVERIFY(!groupManager::existing());
}

void TestGroupManager::choosingGroupsArmsTheButtons()
{
    groupManager *m = openManager();
    choose(m->PopupMenu1(), QStringLiteral("Beta"));
    // Installed members only, sorted.
    QCOMPARE(rows(m->Listbox1()), (QStringList{"Boldface", "Zeta 2"}));
    QVERIFY(m->RadioButton1()->isEnabled());
    QVERIFY(!m->rightbtn()->isEnabled());
    // whichSide names the side used last; choosing a group on a side sets it.
    QCOMPARE(m->whichSide, QStringLiteral("left"));
    // Listing gave the list the focus: Duplicate and Delete are armed, but do nothing until a
    // side is chosen.
    QVERIFY(m->PushButton1()->isEnabled() && m->PushButton2()->isEnabled());
    QStringList asked;
    // PushButton1 is Delete (deleteAsksFirst shows its warning); with no radio button set, no
    // warning appears, so asked stays empty and Beta stays on disk.
    QTest::mouseClick(m->PushButton1(), Qt::LeftButton);
    testsupport::groups::answerDeleteWarning(true, &asked);
    QCoreApplication::processEvents();
    QVERIFY(asked.isEmpty());
    QVERIFY(QFile::exists(groupPath(QStringLiteral("Beta"))));

    // The copy buttons need a group on both sides; the same group on both is enough.
    choose(m->PopupMenu2(), QStringLiteral("Beta"));
    QCOMPARE(rows(m->Listbox2()), rows(m->Listbox1()));
    QVERIFY(m->rightbtn()->isEnabled() && m->leftbtn()->isEnabled());
    QCOMPARE(m->whichSide, QStringLiteral("right"));

    // Selecting rows arms that side's "-".
    m->Listbox2()->setSelected(1, true);
    QVERIFY(m->del2()->isEnabled());
    QVERIFY(!m->del1()->isEnabled());
    m->Listbox2()->setSelected(1, false);
    QVERIFY(!m->del2()->isEnabled());

    // Radio buttons: setting one arms the commands; clearing it while the other is disabled
    // disarms them.
    m->RadioButton1()->setChecked(true);
    QVERIFY(m->PushButton1()->isEnabled());
    // Unsetting the left pop-up empties its list and disarms its radio button and both copy
    // buttons, while Delete stays armed because the right side still shows a group.
    m->PopupMenu1()->setCurrentIndex(0);
    QCOMPARE(m->Listbox1()->listCount(), 0);
    QVERIFY(!m->RadioButton1()->isEnabled());
    QVERIFY(!m->rightbtn()->isEnabled() && !m->leftbtn()->isEnabled());
    QVERIFY(m->PushButton1()->isEnabled()); // the other side still shows a group
    m->PopupMenu2()->setCurrentIndex(0);
    QVERIFY(!m->PushButton1()->isEnabled() && !m->PushButton2()->isEnabled());
}

// Worked case for ">": Alpha's rows Alpha Bold, Boldface and Lightning go to Beta, whose file
// already holds Boldface, so only Alpha Bold and Lightning are appended after Beta's own three
// lines; the list then shows the installed members sorted, without Gone Family.
void TestGroupManager::copy_data()
{
    QTest::addColumn<bool>("toRight");
    QTest::addColumn<QString>("fromGroup");
    QTest::addColumn<QString>("toGroup");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow(">: behind the right file's own lines, in the order chosen; members it holds skipped")
        << true << QStringLiteral("Alpha") << QStringLiteral("Beta")
        << QStringList{"Alpha Bold", "Boldface", "Lightning", "Zeta 2"}
        << QByteArray("Zeta 2\nGone Family\nBoldface\nAlpha Bold\nLightning\n");
    // Beta's list shows only Boldface and Zeta 2; Alpha already has Boldface, so only Zeta 2 is
    // appended. Gone Family is never listed, so it is never copied.
    QTest::newRow("<") << false << QStringLiteral("Beta") << QStringLiteral("Alpha")
                       << QStringList{"Alpha Bold", "Boldface", "Lightning", "Zeta 2"}
                       << QByteArray("Alpha Bold\nBoldface\nLightning\nZeta 2\n");
    QTest::newRow("the same group on both sides adds nothing")
        << true << QStringLiteral("Alpha") << QStringLiteral("Alpha")
        << QStringList{"Alpha Bold", "Boldface", "Lightning"} << QByteArray("Alpha Bold\nBoldface\nLightning\n");
}

void TestGroupManager::copy()
{
    QFETCH(bool, toRight);
    QFETCH(QString, fromGroup);
    QFETCH(QString, toGroup);
    QFETCH(QStringList, listed);
    QFETCH(QByteArray, written);
    groupManager *m = openManager();
    QComboBox *fromPopup = toRight ? m->PopupMenu1() : m->PopupMenu2();
    QComboBox *toPopup = toRight ? m->PopupMenu2() : m->PopupMenu1();
    platform::Listbox *from = toRight ? m->Listbox1() : m->Listbox2();
    platform::Listbox *to = toRight ? m->Listbox2() : m->Listbox1();
    choose(fromPopup, fromGroup);
    choose(toPopup, toGroup);
    // Kept to prove that copying leaves the source file byte for byte as it was.
    const QByteArray fromBefore = readGroup(fromGroup);
    // Every row of the source side is selected, so each case copies the whole listed group.
    for (int row = 0; row < from->listCount(); ++row)
        from->setSelected(row, true);

    QTest::mouseClick(toRight ? m->rightbtn() : m->leftbtn(), Qt::LeftButton);

    QCOMPARE(rows(to), listed);
    QCOMPARE(readGroup(toGroup), written);
    // When both sides are the same group, the written check above already covers that file.
    if (fromGroup != toGroup)
        QCOMPARE(readGroup(fromGroup), fromBefore);
}

void TestGroupManager::removeWritesTheGroupOnce()
{
    groupManager *m = openManager();
    choose(m->PopupMenu2(), QStringLiteral("Alpha"));
    // Alpha lists as Alpha Bold, Boldface, Lightning, so rows 0 and 2 remove Alpha Bold and
    // Lightning and leave only Boldface.
    m->Listbox2()->setSelected(0, true);
    m->Listbox2()->setSelected(2, true);
    int writes = 0;
    // The window is the connection's context, so the lambda cannot outlive it; one emission shows
    // that both removals were written together.
    connect(&CatalogueState::instance(), &CatalogueState::groupsChanged, m, [&writes] { ++writes; });
    QTest::mouseClick(m->del2(), Qt::LeftButton);
    QCOMPARE(writes, 1);
    QCOMPARE(rows(m->Listbox2()), QStringList{QStringLiteral("Boldface")});
    QCOMPARE(readGroup(QStringLiteral("Alpha")), QByteArray("Boldface\n"));
    // The removed rows took the selection with them, so "-" is disarmed again.
    QVERIFY(!m->del2()->isEnabled());
}

void TestGroupManager::duplicate_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("created");
    QTest::addColumn<int>("refusals");
    QTest::newRow("new name") << QStringList{"Copy"} << QStringLiteral("Copy") << 0;
    QTest::newRow("cancelled") << QStringList{""} << QString() << 0;
    // "alpha" is refused although the group is "Alpha", so clashing names are matched without
    // regard to case; each refusal shows one message.
    QTest::newRow("existing group refused, then another name")
        << QStringList{"alpha", "Copy"} << QStringLiteral("Copy") << 1;
    // Names with a path separator or "..", which would point outside the Groups folder, are
    // refused in turn before the cancel.
    QTest::newRow("names that leave the folder refused, then cancelled")
        << QStringList{"../x", "a/b", ""} << QString() << 2;
}

void TestGroupManager::duplicate()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, created);
    QFETCH(int, refusals);
    groupManager *m = openManager();
    choose(m->PopupMenu1(), QStringLiteral("Alpha"));
    choose(m->PopupMenu2(), QStringLiteral("Beta"));
    // The right radio button is set, so Beta is the group duplicated.
    m->RadioButton2()->setChecked(true);
    const QStringList before = GroupStore::names();

    QStringList prompts;
    QTest::mouseClick(m->PushButton2(), Qt::LeftButton);
    answerDuplicateDialog(typed, &prompts);

    // Exactly one prompt is recorded, although the dialog may refuse names first, because it stays
    // open between attempts.
    QCOMPARE(prompts, QStringList{QStringLiteral("Duplicate group as:")});
    QCOMPARE(messages.size(), refusals);
    QVERIFY(!newGroupWindow1::existing());
    QCOMPARE(readGroup(QStringLiteral("Alpha")), QByteArray("Alpha Bold\nBoldface\nLightning\n"));
    QCOMPARE(readGroup(QStringLiteral("Beta")), QByteArray("Zeta 2\nGone Family\nBoldface\n"));
    // No refused name may leave a file behind at either path it could reach.
    QVERIFY(!QFile::exists(Sandbox::dataDir() + QStringLiteral("/Quillory/x")));
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("a"))));
    if (created.isEmpty()) {
        QCOMPARE(GroupStore::names(), before);
    } else {
        QCOMPARE(readGroup(created), readGroup(QStringLiteral("Beta")));
        // A new group must show up in both pop-ups at once.
        QVERIFY(rows(m->PopupMenu1()).contains(created) && rows(m->PopupMenu2()).contains(created));
    }
    // Both sides show what they showed before.
    QCOMPARE(m->PopupMenu1()->currentText(), QStringLiteral("Alpha"));
    QCOMPARE(m->PopupMenu2()->currentText(), QStringLiteral("Beta"));
    QCOMPARE(rows(m->Listbox2()), (QStringList{"Boldface", "Zeta 2"}));
}

void TestGroupManager::duplicatesTheSideChosen_data()
{
    QTest::addColumn<bool>("left");          // the radio button set
    QTest::addColumn<QString>("lastUsed");   // what was done last on the other side: "click"
                                             // a row, "empty" its list, "unset" its pop-up
    QTest::addColumn<QByteArray>("copy");
    const QByteArray alpha("Alpha Bold\nBoldface\nLightning\n");
    QTest::newRow("Left, the right list clicked last") << true << QStringLiteral("click") << alpha;
    QTest::newRow("Right, the left list clicked last") << false << QStringLiteral("click")
                                                      << QByteArray("Zeta 2\nGone Family\nBoldface\n");
    QTest::newRow("Left, the right list emptied last") << true << QStringLiteral("empty") << alpha;
    QTest::newRow("Left, the right pop-up set to no group last") << true << QStringLiteral("unset") << alpha;
}

// Checks that Duplicate follows the radio button, even after whichSide has moved to the other
// side.
void TestGroupManager::duplicatesTheSideChosen()
{
    QFETCH(bool, left);
    QFETCH(QString, lastUsed);
    QFETCH(QByteArray, copy);
    groupManager *m = openManager();
    choose(m->PopupMenu1(), QStringLiteral("Alpha"));
    choose(m->PopupMenu2(), QStringLiteral("Beta"));
    (left ? m->RadioButton1() : m->RadioButton2())->setChecked(true);
    // Then the other side is used.
    QComboBox *otherPopup = left ? m->PopupMenu2() : m->PopupMenu1();
    platform::Listbox *otherList = left ? m->Listbox2() : m->Listbox1();
    if (lastUsed == QLatin1String("click")) {
        // The click must land on the real viewport, so the window has to be active first.
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        QTest::mouseClick(otherList->viewport(), Qt::LeftButton, {},
                          otherList->visualRect(otherList->model()->index(0, 0)).center());
    } else if (lastUsed == QLatin1String("empty")) {
        for (int row = 0; row < otherList->listCount(); ++row)
            otherList->setSelected(row, true);
        // Removing every listed row rewrites the other side's file, but the radio side's file,
        // which is the one duplicated, stays untouched.
        QTest::mouseClick(left ? m->del2() : m->del1(), Qt::LeftButton);
        QCOMPARE(otherList->listCount(), 0);
    } else {
        otherPopup->setCurrentIndex(0);
    }
    // By now whichSide names the side not chosen by the radio button, so a copy taken from
    // whichSide would give the other group.
    QCOMPARE(m->whichSide, left ? QStringLiteral("right") : QStringLiteral("left"));

    QStringList prompts;
    QTest::mouseClick(m->PushButton2(), Qt::LeftButton);
    answerDuplicateDialog({QStringLiteral("Copy")}, &prompts);
    QCOMPARE(prompts.size(), 1);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(readGroup(QStringLiteral("Copy")), copy);
}

void TestGroupManager::deleteAsksFirst()
{
    groupManager *m = openManager();
    choose(m->PopupMenu1(), QStringLiteral("Alpha"));
    choose(m->PopupMenu2(), QStringLiteral("Beta"));
    m->RadioButton2()->setChecked(true);
    QStringList asked;
    // The first warning is refused: Beta's file stays, and its list still shows its two installed
    // members.
    QTest::mouseClick(m->PushButton1(), Qt::LeftButton);
    testsupport::groups::answerDeleteWarning(false, &asked);
    QCOMPARE(asked, QStringList{QStringLiteral("Delete the group 'Beta'?")});
    QVERIFY(QFile::exists(groupPath(QStringLiteral("Beta"))));
    QCOMPARE(m->Listbox2()->listCount(), 2);

    QTest::mouseClick(m->PushButton1(), Qt::LeftButton);
    testsupport::groups::answerDeleteWarning(true, &asked);
    QCOMPARE(asked.size(), 2);
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Beta"))));
    QVERIFY(QFile::exists(groupPath(QStringLiteral("Alpha"))));
    // After the deletion, both sides go back to the header and drop Beta, even the left side,
    // which showed Alpha.
    for (QComboBox *popup : {m->PopupMenu1(), m->PopupMenu2()}) {
        QCOMPARE(popup->currentIndex(), 0);
        QVERIFY(!rows(popup).contains(QStringLiteral("Beta")));
    }
    QCOMPARE(m->Listbox1()->listCount(), 0);
    QVERIFY(!m->PushButton1()->isEnabled() && !m->RadioButton1()->isEnabled());
}

void TestGroupManager::unreadableSideTakesNoEdit()
{
    groupManager *m = openManager();
    choose(m->PopupMenu1(), QStringLiteral("Alpha"));
    choose(m->PopupMenu2(), QStringLiteral("Alpha"));
    // Beta's file goes, but the pop-ups are not refreshed, so Beta can still be chosen.
    QFile::remove(groupPath(QStringLiteral("Beta")));
    // The right side shows the group that is gone: its list shows nothing, not Alpha's rows.
    choose(m->PopupMenu2(), QStringLiteral("Beta"));
    QCOMPARE(m->Listbox2()->listCount(), 0);

    // Alpha Bold is copied to the group that is gone; nothing may be written, Beta must not be
    // recreated, and one message says why.
    m->Listbox1()->setSelected(0, true);
    messages.clear();
    QTest::mouseClick(m->rightbtn(), Qt::LeftButton);
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Beta"))));
    QCOMPARE(readGroup(QStringLiteral("Alpha")), QByteArray("Alpha Bold\nBoldface\nLightning\n"));
    // The copy that did nothing says why.
    QCOMPARE(messages, QStringList{QStringLiteral("The group 'Beta' no longer exists.")});

    // A group too large to be read, chosen by the user, says why its list is empty.
    QVERIFY(testsupport::groups::makeLargeFile(groupPath(QStringLiteral("Large")), 64 * 1024 * 1024));
    // getgroups refills the pop-up, so the new Large file can be chosen.
    m->getgroups(m->PopupMenu2());
    messages.clear();
    const int row = m->PopupMenu2()->findText(QStringLiteral("Large"));
    QVERIFY(row > 0);
    m->PopupMenu2()->setCurrentIndex(row);
    // activated is emitted as a user choice would emit it; the message is expected on this path.
    emit m->PopupMenu2()->activated(row);
    QCOMPARE(m->Listbox2()->listCount(), 0);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QStringLiteral("The group 'Large' could not be read: larger than ")),
             qPrintable(messages.first()));
}

void TestGroupManager::largeGroupListsWhileEventsRun_data()
{
    QTest::addColumn<bool>("chooseAnother");
    QTest::newRow("rows right at the end") << false;
    QTest::newRow("a second choice meanwhile wins") << true;
}

// A group of a quarter of a million lines (stepped through with the arrow keys, or chosen) lists
// while events run, and a group chosen meanwhile on that side is the one listed and edited.
void TestGroupManager::largeGroupListsWhileEventsRun()
{
    QFETCH(bool, chooseAnother);
    QByteArray large("Zeta 2\n");
    for (int line = 1; line < 240000; ++line)
        large += line == 120000 ? QByteArray("Alpha Bold\n") : "Zz Gone " + QByteArray::number(line).rightJustified(6, '0') + '\n';
    large += "lightning\n";
    QVERIFY(writeGroup(QStringLiteral("Large"), large));
    groupManager *m = openManager();

    int turns = 0;
    QTimer ticking;
    // A zero-interval timer fires only when the event loop runs, so turns > 1 proves that the
    // listing let events through; on the second turn the other group is chosen in the middle of
    // the listing.
    ticking.setInterval(0);
    connect(&ticking, &QTimer::timeout, this, [&turns, m, chooseAnother] {
        if (++turns == 2 && chooseAnother)
            choose(m->PopupMenu1(), QStringLiteral("Beta"));
    });
    ticking.start();
    choose(m->PopupMenu1(), QStringLiteral("Large"));
    ticking.stop();
    QVERIFY(turns > 1);

    const QString shown = chooseAnother ? QStringLiteral("Beta") : QStringLiteral("Large");
    const QStringList listed = chooseAnother ? QStringList{"Boldface", "Zeta 2"}
                                             : QStringList{"Alpha Bold", "lightning", "Zeta 2"};
    QCOMPARE(m->PopupMenu1()->currentText(), shown);
    QCOMPARE(rows(m->Listbox1()), listed);

    // The listed group is the one a removal writes; the other keeps every line.
    m->Listbox1()->setSelected(m->Listbox1()->listCount() - 1, true); // Zeta 2
    QTest::mouseClick(m->del1(), Qt::LeftButton);
    QVERIFY(!rows(m->Listbox1()).contains(QStringLiteral("Zeta 2")));
    QCOMPARE(readGroup(QStringLiteral("Beta")),
             chooseAnother ? QByteArray("Gone Family\nBoldface\n") : QByteArray("Zeta 2\nGone Family\nBoldface\n"));
    const QByteArray largeNow = readGroup(QStringLiteral("Large"));
    QCOMPARE(largeNow.startsWith("Zeta 2\n"), chooseAnother);
    // Large keeps 240001 lines unless it was the listed group, in which case removing Zeta 2
    // leaves 240000.
    QCOMPARE(largeNow.count('\n'), chooseAnother ? 240001 : 240000);
    QVERIFY(messages.isEmpty());
}

void TestGroupManager::followsGroupsWrittenElsewhere()
{
    groupManager *m = openManager();
    choose(m->PopupMenu1(), QStringLiteral("Beta"));
    // The group is created through the store, not the window, and must still appear in the pop-ups
    // without changing the left choice.
    QCOMPARE(GroupStore::create(QStringLiteral("Gamma")), GroupStore::Result::Ok);
    QVERIFY(rows(m->PopupMenu2()).contains(QStringLiteral("Gamma")));
    QCOMPARE(m->PopupMenu1()->currentText(), QStringLiteral("Beta"));
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("Beta"), {QStringLiteral("Zeta 2"), QStringLiteral("Boldface")}),
             GroupStore::Result::Ok);
    // Beta is left with Gone Family, which is not installed, plus Lightning, so its list must show
    // Lightning alone.
    QCOMPARE(GroupStore::addMembers(QStringLiteral("Beta"), {QStringLiteral("Lightning")}), GroupStore::Result::Ok);
    QCOMPARE(rows(m->Listbox1()), QStringList{QStringLiteral("Lightning")});
}

// A group chosen with the arrow key lists while events run; the window closed meanwhile closes
// when the listing ends, still inside the key's handling, and the group, gone meanwhile, is told
// in a real message. The window stands through the message and the pop-up's signals for the key,
// and goes once control is back in the event loop.
void TestGroupManager::closedWhileAPopupKeyIsHandled()
{
    // With the hook cleared, a real message box is shown; one row per breath makes the listing
    // yield after every row, giving the timers below their turns.
    const auto hook = std::exchange(platform::hooks::messageBox, nullptr);
    platform::Walk::setRowsPerBreath(1);
    const auto restore = qScopeGuard([&hook] {
        platform::hooks::messageBox = hook;
        platform::Walk::setRowsPerBreath(0);
    });
    QPointer<groupManager> m = openManager();
    QPointer<QComboBox> popup = m->PopupMenu1();
    choose(popup, QStringLiteral("Alpha"));
    // The Down key moves the left pop-up from Alpha to Beta.
    QCOMPARE(popup->itemText(popup->currentIndex() + 1), QStringLiteral("Beta"));

    // In a breath of Beta's listing (its file read already): another program rewrites the group,
    // the change is told, then the file goes before it is read again; the user closes the window.
    bool closeAsked = false;
    // Runs in the listing's first yield: the rewrite is reported at once through lookNow, and the
    // file is then removed so that the re-read finds it gone.
    QTimer::singleShot(0, this, [&] {
        QVERIFY(writeGroup(QStringLiteral("Beta"), "Zeta 2\n"));
        GroupsWatcher::instance().lookNow();
        QVERIFY(QFile::remove(groupPath(QStringLiteral("Beta"))));
        m->close();
        // Right after close, the window must still exist and be open, since the listing is not
        // over.
        closeAsked = m && !m->isClosed();
    });
    bool stoodInTheMessage = false;
    QString told;
    QTimer answering;
    answering.setInterval(10);
    // Polls every 10 ms for the modal message, records whether the window stood closed but alive
    // while it showed, then accepts it so keyClick can return.
    connect(&answering, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            stoodInTheMessage = m && popup && m->isClosed();
            told = box->text();
            box->accept();
        }
    });
    answering.start();
    QStringList sent;
    connect(popup, &QComboBox::textActivated, this, [&sent](const QString &text) { sent << text; });
    popup->setFocus();
    // The whole listing, the message and the close all run inside this one call.
    QTest::keyClick(popup, Qt::Key_Down);
    answering.stop();

    QVERIFY(closeAsked);
    QCOMPARE(told, QStringLiteral("The group 'Beta' no longer exists."));
    QVERIFY(stoodInTheMessage);
    // The pop-up still emits textActivated for the key exactly once, with the closed window still
    // standing.
    QCOMPARE(sent, QStringList{QStringLiteral("Beta")});
    QVERIFY(m && m->isClosed());
    // Deletion waits for the event loop, so QTRY_VERIFY lets the loop run until the QPointer
    // clears.
    QTRY_VERIFY(!m);
}

QUILLORY_TEST_MAIN_APP(TestGroupManager, App)
#include "tst_groupmanager.moc"
