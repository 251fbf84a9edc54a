#include "GroupBench.h"

#include "BenchFonts.h"
#include "Timing.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupManager.h"
#include "groups/GroupsWatcher.h"
#include "groups/GroupMembership.h"
#include "groups/GroupStore.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Listbox.h"
#include "shell/App.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace benchgroups {

namespace {

using benchtiming::median;
using benchtiming::timeMs;

const QString kWhole = QStringLiteral("Bench Whole Collection");
const QString kCopyTarget = QStringLiteral("Bench Copy Target");
const QString kLarge = QStringLiteral("Bench Large Group");
const QString kSmall = QStringLiteral("Bench Small Group");
// The families of the collection the large group leaves out.
constexpr int kLeftOut = 5;
constexpr int kLargeLines = 240000;
constexpr int kGoneLines = 40000;
// The families of the whole group (makeEditGroups).
int wholeSize = 0;

QString groupsDir(const QString &home)
{
    return home + QStringLiteral("/.local/share/Quillory/Groups");
}

void writeGroup(const QString &home, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(groupsDir(home));
    QFile file(groupsDir(home) + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Lets what the steps before left run out (the views following a change, the watcher's look at
// its file events, the paint of rows scrolled into view), so that a timed step carries none of it.
void settle()
{
    GroupsWatcher &watcher = GroupsWatcher::instance();
    QElapsedTimer waited;
    waited.start();
    while ((watcher.isPending() || waited.elapsed() < 200) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A click and the events it leaves behind, as the user waits for them.
double timeClick(QPushButton *button)
{
    settle();
    return timeMs([button] {
        button->click();
        QCoreApplication::processEvents();
    });
}

bool choose(QComboBox *popup, const QString &group)
{
    const int row = popup->findText(group);
    if (row <= 0)
        return false;
    popup->setCurrentIndex(row);
    return true;
}

// Every family of the collection.
QStringList wholeCollection()
{
    QStringList all;
    for (int i = 0; i < wholeSize; ++i)
        all << bench::familyName(i);
    return all;
}

// The whole group filled again with every family, and the pop-up showing it listed anew.
void restoreWhole(QComboBox *popup)
{
    GroupStore::addMembers(kWhole, wholeCollection());
    QCoreApplication::processEvents();
    popup->setCurrentIndex(0);
    choose(popup, kWhole);
}

// The longest hold of the window while `act` runs from the event loop, the watcher tells the
// change it made (when it makes one), and every view follows it.
double holdOf(const std::function<void()> &act)
{
    settle();
    GroupsWatcher &watcher = GroupsWatcher::instance();
    const int told = watcher.announcementCount();
    benchtiming::Ticks ticks;
    bool done = false;
    QTimer::singleShot(0, [&] {
        act();
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while ((!done || (watcher.announcementCount() == told && waited.elapsed() < 3000)) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return ticks.settle();
}

} // namespace

void makeLargeGroup(const QString &home, int n)
{
    QStringList families;
    for (int i = kLeftOut; i < qMax(kLeftOut + 1, n); ++i)
        families << bench::familyName(i);
    QStringList lines;
    lines.reserve(kLargeLines);
    for (int i = 0; i < kLargeLines - kGoneLines; ++i)
        lines << families.at(i % families.size());
    lines = GroupStore::sortedAscending(lines);
    QByteArray bytes;
    for (const QString &line : std::as_const(lines))
        bytes += line.toUtf8() + '\n';
    for (int i = 0; i < kGoneLines; ++i)
        bytes += QStringLiteral("Gone %1\n").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
    writeGroup(home, kLarge, bytes);
    writeGroup(home, kSmall, bench::familyName(2).toUtf8() + '\n');
}

void measureLargeGroup(FontViewerWindow *w, const Report &report)
{
    if (!w->groupEditorPanel()->isShown())
        w->toggleGroupEditor();
    QCoreApplication::processEvents();
    CatalogueState &state = CatalogueState::instance();
    if (const auto lines = GroupStore::members(kLarge))
        report("large_lines", double(lines->size()));
    auto *popup = w->PopupMenu1();
    popup->setCurrentIndex(0);
    QCoreApplication::processEvents();
    report("large_add_switch_hold", holdOf([&] { state.requestAddToGroup(kLarge, bench::familyName(0)); }));
    report("large_editor_rows", w->editgroupslistbox()->listCount());
    report("large_add_hold", holdOf([&] { state.requestAddToGroup(kLarge, bench::familyName(1)); }));
    // UNGROUPED: the first row of the sidebar.
    platform::Listbox *sidebar = w->groupsListbox();
    sidebar->setListIndex(-1);
    QCoreApplication::processEvents();
    report("large_ungrouped_hold", holdOf([&] { sidebar->setListIndex(0); }));
    report("large_ungrouped_listed", w->MainListbox()->listCount() / 2);

    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    groupManager *m = groupManager::existing();
    if (!m || m->PopupMenu1()->findText(kLarge) <= 0 || !choose(m->PopupMenu2(), kSmall)) {
        std::fprintf(stderr, "no Group Manager or no group '%s' in it\n", qPrintable(kLarge));
        return;
    }
    QCoreApplication::processEvents();
    report("large_manager_choose_hold", holdOf([&] { choose(m->PopupMenu1(), kLarge); }));
    m->Listbox2()->setListIndex(0);
    report("large_copy_hold", holdOf([&] { m->leftbtn()->click(); }));
    report("large_copy_rows", m->Listbox1()->listCount());
    m->close();
}

void makeEditGroups(const QString &home, int n)
{
    QByteArray whole;
    for (int i = 0; i < n; ++i)
        whole += bench::familyName(i).toUtf8() + '\n';
    writeGroup(home, kWhole, whole);
    writeGroup(home, kCopyTarget, QByteArray());
}

void makeManyGroups(const QString &home, int n, int count)
{
    for (int g = 0; g < count; ++g) {
        QByteArray members;
        for (int k = 0; k < 4; ++k)
            members += bench::familyName(((g * 4 + k) * 7919) % qMax(1, n)).toUtf8() + '\n';
        writeGroup(home, QStringLiteral("Bench Line Group %1").arg(g, 5, 10, QLatin1Char('0')), members);
    }
}

void measureEdits(FontViewerWindow *w, int runs, const Report &report)
{
    // The Group Manager: the whole collection on the left, the empty group on the right.
    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    groupManager *m = groupManager::existing();
    if (!m || !choose(m->PopupMenu1(), kWhole) || !choose(m->PopupMenu2(), kCopyTarget)) {
        std::fprintf(stderr, "no Group Manager or no group '%s'\n", qPrintable(kWhole));
        return;
    }
    report("group_members", m->Listbox1()->listCount());
    wholeSize = m->Listbox1()->listCount();

    // ">" with every member of the left selected, into the empty group.
    std::vector<double> copy;
    for (int r = 0; r < std::max(1, std::min(runs, 3)); ++r) {
        m->Listbox1()->selectAll();
        copy.push_back(timeClick(m->rightbtn()));
        report("group_copied", m->Listbox2()->listCount());
        // Emptied again for the next run; the window follows the write.
        GroupStore::removeMembers(kCopyTarget, wholeCollection());
        QCoreApplication::processEvents();
    }
    report("group_copy", median(copy));
    // The same copy, for the longest hold of the window until every view followed it.
    m->Listbox1()->selectAll();
    report("group_copy_hold", holdOf([&] { m->rightbtn()->click(); }));
    GroupStore::removeMembers(kCopyTarget, wholeCollection());
    QCoreApplication::processEvents();

    // ">" with one member selected, into the small group: an edit's own cost (the turn on the
    // groups, the looks at the file before and after the swap, and the settle after it).
    std::vector<double> addOne;
    for (int r = 0; r < runs; ++r) {
        m->Listbox1()->setListIndex(r % qMax(1, m->Listbox1()->listCount()));
        addOne.push_back(timeClick(m->rightbtn()));
        GroupStore::removeMembers(kCopyTarget, wholeCollection());
        QCoreApplication::processEvents();
    }
    report("group_add_one", median(addOne));

    std::vector<double> manager;
    for (int r = 0; r < runs; ++r) {
        m->Listbox1()->setListIndex(m->Listbox1()->listCount() / 2);
        manager.push_back(timeClick(m->del1()));
    }
    report("group_remove_manager", median(manager));

    // "-" with every member of the whole group selected.
    std::vector<double> managerAll;
    for (int r = 0; r < std::max(1, std::min(runs, 3)); ++r) {
        restoreWhole(m->PopupMenu1());
        m->Listbox1()->selectAll();
        report("group_removed_manager", m->Listbox1()->selCount());
        managerAll.push_back(timeClick(m->del1()));
    }
    report("group_remove_all_manager", median(managerAll));
    restoreWhole(m->PopupMenu1());
    m->Listbox1()->selectAll();
    report("group_remove_all_manager_hold", holdOf([&] { m->del1()->click(); }));
    restoreWhole(m->PopupMenu1());
    m->close();

    // The group editor: the group listed, one member selected and removed.
    auto *popup = w->findChild<QComboBox *>(QStringLiteral("PopupMenu1"));
    auto *members = w->findChild<platform::Listbox *>(QStringLiteral("editgroupslistbox"));
    auto *remove = w->findChild<QPushButton *>(QStringLiteral("deleteFont"));
    if (!popup || !members || !remove || !choose(popup, kWhole)) {
        std::fprintf(stderr, "no group editor\n");
        return;
    }
    std::vector<double> editor;
    for (int r = 0; r < runs; ++r) {
        members->setListIndex(members->listCount() / 2);
        editor.push_back(timeClick(remove));
    }
    report("group_remove_editor", median(editor));

    std::vector<double> editorAll;
    for (int r = 0; r < std::max(1, std::min(runs, 3)); ++r) {
        restoreWhole(popup);
        members->selectAll();
        report("group_removed_editor", members->selCount());
        editorAll.push_back(timeClick(remove));
    }
    report("group_remove_all_editor", median(editorAll));
    restoreWhole(popup);
    members->selectAll();
    report("group_remove_all_editor_hold", holdOf([&] { remove->click(); }));
    restoreWhole(popup);
    popup->setCurrentIndex(0);

    // Every family's row of the main list dragged onto the empty group's row in the sidebar.
    platform::Listbox *list = w->MainListbox();
    platform::Listbox *sidebar = w->groupsListbox();
    int target = -1;
    for (int row = 0; row < sidebar->listCount(); ++row) {
        if (sidebar->cell(row, 0) == kCopyTarget)
            target = row;
    }
    if (target < 0) {
        std::fprintf(stderr, "no row '%s' in the sidebar\n", qPrintable(kCopyTarget));
        return;
    }
    sidebar->scrollTo(sidebar->model()->index(target, 0));
    const QPoint at = sidebar->visualRect(sidebar->model()->index(target, 0)).center();
    const auto drop = [&] {
        std::unique_ptr<QMimeData> data(list->createDragData());
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(sidebar->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(sidebar->viewport(), &dropped);
    };
    std::vector<double> drops;
    for (int r = 0; r < std::max(1, std::min(runs, 3)); ++r) {
        list->selectAll();
        report("group_dropped", list->selCount());
        settle();
        drops.push_back(timeMs([&] {
            drop();
            QCoreApplication::processEvents();
        }));
        report("group_drop_added", double(GroupStore::members(kCopyTarget).value_or(QStringList()).size()));
        GroupStore::removeMembers(kCopyTarget, wholeCollection());
        QCoreApplication::processEvents();
    }
    report("group_drop", median(drops));
    list->selectAll();
    report("group_drop_hold", holdOf(drop));
    GroupStore::removeMembers(kCopyTarget, wholeCollection());
    QCoreApplication::processEvents();
    list->setListIndex(-1);
}

void measureGroupsLine(FontViewerWindow *w, const Report &report)
{
    platform::Listbox *list = w->MainListbox();
    const int pairs = list->listCount() / 2;
    if (pairs == 0)
        return;
    auto select = [&](int k) {
        const int row = ((k * 7919) % pairs) * 2 + 1; // spread over the list
        list->setListIndex(row);
    };
    // The first selection after a change reads every group file (a row other than the one
    // selected, so that the selection changes).
    select(0);
    GroupMembership::instance().invalidate();
    report("groups_line_first", timeMs([&] { select(1); }));
    if (!w->GroupText()->text().startsWith(QLatin1String("Groups:")))
        std::fprintf(stderr, "no group line after a selection\n");
    const int reads = GroupMembership::instance().rebuildCount();
    const int selections = 200;
    const double total = timeMs([&] {
        for (int k = 2; k < selections + 2; ++k)
            select(k);
    });
    report("groups_line", total / selections);
    report("groups_line_reads", GroupMembership::instance().rebuildCount() - reads);
}

} // namespace benchgroups
