// How the work of a group edit of many members grows with their number: each edit made through
// the windows a user makes it in (and another program's save that undoes one), with 2,000 and with
// 20,000 members, beside 20,000 installed families, measured in the processor time the program
// spends. Ten times the members may take at most twenty times as long; an edit whose work grows
// with the square of its members (each family compared with every other) takes a hundred times.
// How long an edit holds the window is the bench's to measure.

#include "catalogue/CatalogueState.h"
#include "display/DisplayWindow.h"
#include "fonts/FontKit.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupManager.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "shell/App.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <cstdio>

#include <time.h>

Q_DECLARE_METATYPE(std::function<double(int)>)

using testsupport::Sandbox;
using testsupport::groups::readGroup;
using testsupport::groups::writeGroup;

namespace {

constexpr int kFew = 2000;
constexpr int kMany = 20000;
constexpr double kLongestRatio = 20;
// Each size is timed this many times, and its quickest time taken: a run the machine's other
// work slowed is not the edit's.
constexpr int kRuns = 3;

const QString kWhole = QStringLiteral("Whole");
const QString kTarget = QStringLiteral("Target");

QString familyName(int i)
{
    return QStringLiteral("Growth Family %1").arg(i, 5, 10, QLatin1Char('0'));
}

QStringList families(int n)
{
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << familyName(i);
    return names;
}

QByteArray groupOf(const QStringList &members)
{
    return members.isEmpty() ? QByteArray() : members.join(QLatin1Char('\n')).toUtf8() + '\n';
}

FontViewerWindow *window() { return FontViewerWindow::instance(); }

// The group's members as its file holds them.
QStringList membersOf(const QString &group)
{
    QStringList members = QString::fromUtf8(readGroup(group)).split(QLatin1Char('\n'));
    members.removeAll(QString());
    return members;
}

void choose(QComboBox *popup, const QString &group)
{
    const int row = popup->findText(group);
    QVERIFY(row > 0);
    popup->setCurrentIndex(row);
}

// The watcher has told every change of the files, and the views that follow in turns of their
// own have followed.
void settle()
{
    GroupsWatcher &watcher = GroupsWatcher::instance();
    watcher.lookNow();
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPending(), 60000);
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
}

// The Groups folder holding the whole group of `n` families and the empty target, and no
// window showing a group.
void layOut(int n)
{
    if (groupManager *manager = groupManager::existing())
        manager->close();
    QTRY_VERIFY(!groupManager::existing());
    window()->PopupMenu1()->setCurrentIndex(0);
    QDir(testsupport::groups::groupsDir()).removeRecursively();
    GroupStore::forgetChanges();
    QVERIFY(writeGroup(kWhole, groupOf(families(n))));
    QVERIFY(writeGroup(kTarget, QByteArray()));
    settle();
}

// The processor time the program's threads have used, in ms: unlike the time on the clock, other
// programs' work on a busy machine (the other tests of `make test`) does not count in it, while
// an edit that compares every member with every other spends it.
double processorMs()
{
    struct timespec used {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) / 1e6;
}

// The processor time the edit takes from the user's act until every view has followed the change.
double timeEdit(const std::function<void()> &act)
{
    GroupsWatcher &watcher = GroupsWatcher::instance();
    const int told = watcher.announcementCount();
    QElapsedTimer clock;
    clock.start();
    const double started = processorMs();
    act();
    while (watcher.announcementCount() == told && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    return processorMs() - started;
}

groupManager *openManager(const QString &left, const QString &right)
{
    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    groupManager *m = groupManager::existing();
    if (!m)
        return nullptr;
    choose(m->PopupMenu1(), left);
    if (!right.isEmpty())
        choose(m->PopupMenu2(), right);
    return m;
}

// The edits, each made once on the groups as layOut left them: answers the time it took, after
// checking that it did what it should (-1 when it did not).
double copyInManager(int n)
{
    groupManager *m = openManager(kWhole, kTarget);
    if (!m || m->Listbox1()->listCount() != n)
        return -1;
    m->Listbox1()->selectAll();
    const double ms = timeEdit([m] { QTest::mouseClick(m->rightbtn(), Qt::LeftButton); });
    return membersOf(kTarget).size() == n && m->Listbox2()->listCount() == n ? ms : -1;
}

double removeInManager(int n)
{
    groupManager *m = openManager(kWhole, QString());
    if (!m || m->Listbox1()->listCount() != n)
        return -1;
    m->Listbox1()->selectAll();
    const double ms = timeEdit([m] { QTest::mouseClick(m->del1(), Qt::LeftButton); });
    return membersOf(kWhole).isEmpty() && m->Listbox1()->listCount() == 0 ? ms : -1;
}

double removeInEditor(int n)
{
    if (!window()->groupEditorPanel()->isShown())
        window()->toggleGroupEditor();
    if (!window()->groupEditorPanel()->chooseGroup(kWhole))
        return -1;
    platform::Listbox *members = window()->editgroupslistbox();
    if (members->listCount() != n)
        return -1;
    members->selectAll();
    auto *remove = window()->findChild<QPushButton *>(QStringLiteral("deleteFont"));
    const double ms = timeEdit([remove] { QTest::mouseClick(remove, Qt::LeftButton); });
    return membersOf(kWhole).isEmpty() && members->listCount() == 0 ? ms : -1;
}

// The main list's rows of the first n families dragged onto the target's row of the sidebar.
double dropOnSidebar(int n)
{
    platform::Listbox *list = window()->MainListbox();
    const QStringList dragged = families(n);
    const QSet<QString> wanted(dragged.cbegin(), dragged.cend());
    QList<int> rows;
    for (int row = 0; row < list->listCount(); ++row) {
        if (wanted.contains(list->cell(row, 1)))
            rows << row;
    }
    list->setListIndex(-1);
    list->selectRows(rows);
    if (list->selCount() != n)
        return -1;
    platform::Listbox *sidebar = window()->groupsListbox();
    int target = -1;
    for (int row = 0; row < sidebar->listCount(); ++row) {
        if (sidebar->cell(row, 0) == kTarget)
            target = row;
    }
    if (target < 0)
        return -1;
    sidebar->scrollTo(sidebar->model()->index(target, 0));
    const QPoint at = sidebar->visualRect(sidebar->model()->index(target, 0)).center();
    const double ms = timeEdit([&] {
        std::unique_ptr<QMimeData> data(list->createDragData());
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(sidebar->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(sidebar->viewport(), &drop);
    });
    list->setListIndex(-1);
    return membersOf(kTarget) == dragged ? ms : -1;
}

// What the program told the user with details (each message's details).
QStringList detailsTold;

// Another program's save takes out again every member the Group Manager's copy just added: from
// the look at the group's file that finds it until the user is told, naming each family.
double undoneElsewhere(int n)
{
    if (copyInManager(n) < 0)
        return -1;
    settle();
    detailsTold.clear();
    const QString beside = testsupport::groups::groupsDir() + QStringLiteral("/.saving");
    if (!testsupport::groups::writeFile(beside, QByteArray())
        || ::rename(QFile::encodeName(beside).constData(),
                    QFile::encodeName(testsupport::groups::groupPath(kTarget)).constData()) != 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    const double started = processorMs();
    GroupsWatcher::instance().lookNow();
    while (detailsTold.isEmpty() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = processorMs() - started;
    return detailsTold == QStringList{families(n).join(QLatin1Char('\n'))} ? ms : -1;
}

} // namespace

class TestGroupEditGrowth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void editGrowsLinearly_data();
    void editGrowsLinearly();
    void aSquareEditFailsTheCheck();
};

void TestGroupEditGrowth::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    platform::hooks::messageBox = [](const QString &text) { qWarning().noquote() << "message:" << text; };
    platform::hooks::detailedMessageBox = [](const QString &, const QString &details) { detailsTold << details; };
    displayWindow::answerDisplayRequests(this);
    QVERIFY(!testsupport::FontMaker::makeFamiliesCollection(
                 families(kMany), Sandbox::libraryFontsDir() + QStringLiteral("/GrowthFamilies.ttc"))
                 .isEmpty());
    fonts::FontKit &kit = fonts::FontKit::instance();
    QVERIFY(kit.families().contains(familyName(kMany - 1)));
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QTRY_VERIFY_WITH_TIMEOUT(window()->MainListbox()->listCount() >= 2 * kMany, 60000);
}

void TestGroupEditGrowth::editGrowsLinearly_data()
{
    QTest::addColumn<std::function<double(int)>>("edit");
    QTest::newRow("Group Manager: copy the selected members into another group")
        << std::function<double(int)>(copyInManager);
    QTest::newRow("Group Manager: remove the selected members") << std::function<double(int)>(removeInManager);
    QTest::newRow("group editor: remove the selected members") << std::function<double(int)>(removeInEditor);
    QTest::newRow("sidebar: drag rows of the main list onto a group") << std::function<double(int)>(dropOnSidebar);
    QTest::newRow("another program's save undoes the copy: the user told")
        << std::function<double(int)>(undoneElsewhere);
}

namespace {

// The quickest processor time of the edit at 20,000 members against its quickest at 2,000; the
// two sizes in turns, so that the machine's other work weighs on both alike.
double growthOf(const std::function<double(int)> &edit)
{
    double quickest[2] = {0, 0};
    for (int run = 0; run < kRuns; ++run) {
        for (int size : {0, 1}) {
            const int n = size == 0 ? kFew : kMany;
            layOut(n);
            const double ms = edit(n);
            if (ms < 0) {
                qWarning("the edit of %d members did not do what it should", n);
                return -1;
            }
            quickest[size] = run == 0 ? ms : std::min(quickest[size], ms);
        }
    }
    const double ratio = quickest[1] / std::max(quickest[0], 0.001);
    qInfo("%d members: %.1f ms, %d members: %.1f ms of processor time, ratio %.1f", kFew, quickest[0], kMany,
          quickest[1], ratio);
    return ratio;
}

} // namespace

void TestGroupEditGrowth::editGrowsLinearly()
{
    QFETCH(std::function<double(int)>, edit);
    const double ratio = growthOf(edit);
    QVERIFY(ratio >= 0);
    QVERIFY2(ratio <= kLongestRatio,
             qPrintable(QStringLiteral("ten times the members took %1 times as long").arg(ratio, 0, 'f', 1)));
}

// The check can fail: with noting made to compare each family with every family noted before
// (as it once did), the copy's growth is square.
void TestGroupEditGrowth::aSquareEditFailsTheCheck()
{
    GroupStore::hooks::faultNoteEachAlone = true;
    const auto off = qScopeGuard([] { GroupStore::hooks::faultNoteEachAlone = false; });
    const double ratio = growthOf(copyInManager);
    QVERIFY(ratio >= 0);
    QVERIFY2(ratio > kLongestRatio, qPrintable(QStringLiteral("a square edit grew only %1 times").arg(ratio, 0, 'f', 1)));
}

QUILLORY_TEST_MAIN_APP(TestGroupEditGrowth, App)
#include "tst_groupeditgrowth.moc"
