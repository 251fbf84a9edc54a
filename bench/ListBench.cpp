/*
 * Builds the folder and group file the bulk-list measurements need, then drives the main window in
 * a measuring child the way a user would. Families are counted as half the main list's rows and
 * chosen on its odd rows, by a click on row 1 and a Shift-click on the last row. Timings come from
 * timeMs and Ticks::settle and go to the Report callback under fixed keys. measureGroupSaves needs
 * the saved group listed in the main list, the group editor and both sides of the Group Manager
 * before it starts its renames.
 */
#include "ListBench.h"

#include "BenchFonts.h"
#include "Timing.h"

#include "groups/GroupManager.h"
#include "groups/GroupsWatcher.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/FolderItem.h"
#include "platform/Listbox.h"
#include "shell/App.h"
#include "support/FontMaker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchlists {

namespace {

using benchtiming::median;
using benchtiming::timeMs;

// The group's name is also its file name in the Groups folder, shared by makeSavedGroup and
// measureGroupSaves.
const QString kSaved = QStringLiteral("Bench Saved Elsewhere");

QString groupsDir(const QString &home)
{
    return home + QStringLiteral("/.local/share/Quillory/Groups");
}

// The group's bytes: every family of the collection, or all but the first 200.
QByteArray savedGroup(int n, bool whole)
{
    // With whole false the loop starts at min(200, n): n = 1000 gives families 200 to 999, 800
    // lines, and n = 150 gives an empty file.
    QByteArray bytes;
    for (int i = whole ? 0 : std::min(200, n); i < n; ++i)
        bytes += bench::familyName(i).toUtf8() + '\n';
    return bytes;
}

// Lets the event loop run for `ms`.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A click on a row of the list as the user makes it, the list scrolled to it first.
void clickRow(platform::Listbox *list, int row, Qt::KeyboardModifiers modifiers)
{
    // Scrolling first keeps visualRect inside the viewport, so the click lands on the row.
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualRect(list->model()->index(row, 0)).center());
}

bool choose(QComboBox *popup, const QString &group)
{
    // Row 0 is refused as well as -1 (not found), so the popup's first entry is never chosen here.
    const int row = popup->findText(group);
    if (row <= 0)
        return false;
    popup->setCurrentIndex(row);
    return true;
}

} // namespace

void makeInstallFolder(const QString &folder, int n)
{
    // A folder already holding exactly n files is kept; any other count is wiped and rebuilt.
    // Names are padded to five digits, so i = 7 gives "Bulk 00007".
    if (QDir(folder).entryList(QDir::Files).size() == n)
        return;
    QDir(folder).removeRecursively();
    for (int i = 0; i < n; ++i)
        testsupport::FontMaker::makeFontFile(QStringLiteral("Bulk %1").arg(i, 5, 10, QLatin1Char('0')), folder);
}

void makeSavedGroup(const QString &home, int n)
{
    QDir().mkpath(groupsDir(home));
    QFile file(groupsDir(home) + QLatin1Char('/') + kSaved);
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly))
        file.write(savedGroup(n, true));
}

void measureInstall(FontViewerWindow *w, const QString &folder, const Report &report)
{
    platform::Listbox *list = w->MainListbox();
    w->listUninstalledFonts2(platform::FolderItem(folder));
    QCoreApplication::processEvents();
    const int listed = list->listCount() / 2;
    report("install_listed", listed);
    // With nothing listed, only "install_listed" is reported.
    if (listed == 0)
        return;
    // Every family, as a click on the first and a Shift-click on the last choose them.
    clickRow(list, 1, Qt::NoModifier);
    clickRow(list, list->listCount() - 1, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    benchtiming::Ticks ticks;
    report("install_whole", timeMs([&] { w->installSelectedFonts(); }));
    // Ticks was started before the install, so settle gives the longest hold across it and what
    // follows.
    report("install_hold", ticks.settle());
    report("install_left", list->listCount() / 2);
}

int chooseFolderFamilies(FontViewerWindow *w, const QString &folder)
{
    platform::Listbox *list = w->MainListbox();
    w->listUninstalledFonts2(platform::FolderItem(folder));
    QCoreApplication::processEvents();
    const int listed = list->listCount() / 2;
    if (listed > 0) {
        clickRow(list, 1, Qt::NoModifier);
        clickRow(list, list->listCount() - 1, Qt::ShiftModifier);
        QCoreApplication::processEvents();
    }
    return listed;
}

void measureShiftClicks(FontViewerWindow *w, const Report &report)
{
    platform::Listbox *list = w->MainListbox();
    w->listFontsFast(QStringLiteral("All"));
    list->viewport()->repaint();
    QCoreApplication::processEvents();
    const int families = list->listCount() / 2;
    // Two Shift-clicks need at least two families.
    if (families < 2)
        return;
    clickRow(list, 1, Qt::NoModifier);
    QCoreApplication::processEvents();
    const int last = list->listCount() - 1;
    // The odd row of the middle family: 5 families give 2 * 2 + 1 = 5, the third family's row.
    const int middle = 2 * (families / 2) + 1;
    // Each scrolled to beforehand: the figure is the click and its repaint alone.
    list->scrollTo(list->model()->index(last, 0));
    list->viewport()->repaint();
    report("shift_first", timeMs([&] {
        clickRow(list, last, Qt::ShiftModifier);
        list->viewport()->repaint();
    }));
    list->scrollTo(list->model()->index(middle, 0));
    list->viewport()->repaint();
    report("shift_second", timeMs([&] {
        clickRow(list, middle, Qt::ShiftModifier);
        list->viewport()->repaint();
    }));
    report("shift_selected", list->selCount());
    // The number of ranges Qt's selection keeps after the two Shift-clicks.
    report("shift_ranges", list->selectionModel()->selection().size());
}

void measureGroupSaves(FontViewerWindow *w, const QString &home, int saves, const Report &report)
{
    GroupsWatcher &watcher = GroupsWatcher::instance();
    w->listGroupFonts(kSaved);
    // The group must be shown in the main list and chosen in the group editor's popup.
    if (!choose(w->PopupMenu1(), kSaved)) {
        std::fprintf(stderr, "no group '%s' in the group editor\n", qPrintable(kSaved));
        return;
    }
    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    groupManager *m = groupManager::existing();
    // The menu command opens the Group Manager, and the group is then chosen on both of its sides.
    if (!m || !choose(m->PopupMenu1(), kSaved) || !choose(m->PopupMenu2(), kSaved)) {
        std::fprintf(stderr, "no Group Manager or no group '%s' in it\n", qPrintable(kSaved));
        return;
    }
    // Gives every view time to list the group before the first save.
    runFor(300);
    const int n = w->MainListbox()->listCount() / 2;
    const QString target = groupsDir(home) + QLatin1Char('/') + kSaved;
    const QString temporary = home + QStringLiteral("/.bench-saved-group");
    std::vector<double> holds;
    for (int save = 0; save < saves; ++save) {
        // The other program writes a new file and renames it over the group.
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        // Save 0 drops the first 200 families and save 1 restores them, alternating after that.
        file.write(savedGroup(n, save % 2 == 1));
        file.close();
        // The watcher's announcement count tells when this save has been noticed. The wait gives
        // up after 5 s, checking every 10 ms.
        const int told = watcher.announcementCount();
        benchtiming::Ticks ticks;
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData());
        QElapsedTimer waited;
        waited.start();
        while (watcher.announcementCount() == told && waited.elapsed() < 5000)
            runFor(10);
        // Every view's turn, then what the sync tool leaves between two saves.
        runFor(250);
        holds.push_back(ticks.settle());
    }
    // The longest hold of all saves, or 0 when no save ran.
    report("saves_hold", holds.empty() ? 0 : *std::max_element(holds.begin(), holds.end()));
    report("saves_hold_median", median(holds));
    report("saves_main", w->MainListbox()->listCount() / 2);
    report("saves_editor", w->editgroupslistbox()->listCount());
    report("saves_manager", m->Listbox1()->listCount());
}

} // namespace benchlists
