/*
 * Qt Test cases for Listbox. They cover rows and data cells beyond the displayed columns, shared
 * row pictures, the selection and its change signal, mouse and key hooks, batch fills and bulk
 * removal, paired rows, painting through a ListboxDelegate subclass, drag and drop, row height,
 * sorting and column widths. shownList builds a sized, exposed widget for cases that need real
 * geometry, and rowCentre turns a row into a viewport point for QTest mouse events. TestCells and
 * paintedByTest let a case put painting lambdas into the list's delegate and observe each
 * CellPaint. Every slot builds its own lists, and the _data slots feed rows to their data-driven
 * partners.
 */
#include "platform/Listbox.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace platform;

namespace {

// A shown list of `count` rows "row N", sized like a small window's list.
std::unique_ptr<Listbox> shownList(int count, Listbox::SelectionType type = Listbox::Single)
{
    auto list = std::make_unique<Listbox>();
    list->setSelectionType(type);
    // The fixed size gives a viewport tall enough that one row leaves empty space below it and
    // 40000 rows must scroll; userClicks and fortyThousandRows rely on both.
    list->resize(300, 400);
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("row %1").arg(i);
    // The whole batch goes in with a single addRows call rather than one addRow per row.
    list->addRows(rows);
    list->show();
    // Mouse and paint checks need real geometry. A null return lets each caller stop at
    // QVERIFY(list) instead of acting on a window that was never exposed.
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

// visualRect is in viewport coordinates, so the centre is the point QTest should click on the
// viewport. It is only meaningful while the row is scrolled into view, which is why
// rowsInPairsSelectWholePairs scrolls before each click.
QPoint rowCentre(const Listbox &list, int row)
{
    return list.visualRect(list.listModel()->index(row, 0)).center();
}

// Cells painted as the test says.
class TestCells : public ListboxDelegate
{
public:
    using ListboxDelegate::ListboxDelegate;
    // Each hook is read on every paint call, so a test may set or replace it after paintedByTest
    // has installed the delegate.
    std::function<bool(CellPaint &)> background;
    std::function<bool(CellPaint &)> text;

protected:
    // An unset hook yields false, which leaves the step to ListboxDelegate. A hook that returns
    // true claims the step as done, as delegateSetsTheTextFont does for row 2.
    bool paintBackground(CellPaint &cell) const override { return background && background(cell); }
    bool paintText(CellPaint &cell) const override { return text && text(cell); }
};

// Installs a TestCells as the list's delegate and returns it, so the caller can set hooks on the
// installed object.
TestCells *paintedByTest(Listbox &list)
{
    auto *cells = new TestCells(&list);
    list.setDelegate(cells);
    return cells;
}

} // namespace

// Qt Test runs each private slot as one test function. A slot ending in _data fills the table of
// rows that its partner reads with QFETCH, and the partner runs once per row.
class tst_Listbox : public QObject
{
    Q_OBJECT
private slots:
    void rowsCellsAndPictures();
    void removeAndInsertKeepSelection_data();
    void removeAndInsertKeepSelection();
    void setListIndexSelectsOneRowAndReportsOnce();
    void changeHandlerMayMoveTheSelection();
    void userClicks();
    void keysGoToTheHookFirst();
    void fortyThousandRows();
    void removeManyRowsAtOnce_data();
    void removeManyRowsAtOnce();
    void rowsInPairsSelectWholePairs();
    void onlyVisibleRowsArePainted();
    void delegateSetsTheTextFont();
    void dragTextReachesAnotherList();
    void dropsFromElsewhereAreRefused();
    void reorderByDragging();
    void textSizeDecidesRowHeight();
    void sortByColumn();
    void columnWidths_data();
    void columnWidths();
};

// With two displayed columns, cells at column 2 and beyond are stored per row without widening the
// model.
void tst_Listbox::rowsCellsAndPictures()
{
    Listbox list;
    list.setColumnCount(2);
    // lastIndex is -1 on an empty list. Below it follows the most recently added row as rows
    // shift, not simply the end of the list.
    QCOMPARE(list.lastIndex(), -1);
    list.addRow(QStringLiteral("a"));
    list.addRow(QStringLiteral("b"));
    list.addRow(QStringLiteral("c"));
    QCOMPARE(list.listCount(), 3);
    QCOMPARE(list.lastIndex(), 2);
    QCOMPARE(list.listModel()->rowCount(), 3);

    // Cells beyond the displayed columns only hold data.
    list.setCell(1, 1, QStringLiteral("family"));
    // Column 2 is past columnCount 2, yet the value is stored and read back while the model still
    // reports two columns.
    list.setCell(1, 2, QStringLiteral("/fonts/b.ttf"));
    QCOMPARE(list.cell(1, 2), QStringLiteral("/fonts/b.ttf"));
    QCOMPARE(list.listModel()->columnCount(), 2);
    // A column or row with no stored cell reads as an empty QString rather than failing.
    QCOMPARE(list.cell(2, 5), QString());
    QCOMPARE(list.cell(7, 0), QString());
    list.setCell(9, 0, QStringLiteral("no such row")); // ignored
    QCOMPARE(list.listCount(), 3);

    // Pictures are shared pointers, so rowPicture is compared by identity with the very pointer
    // given. A row without one returns a default PictureRef.
    auto picture = std::make_shared<const QPixmap>(16, 16);
    list.setRowPicture(1, picture);
    QCOMPARE(list.rowPicture(1), picture);
    QCOMPARE(list.rowPicture(0), PictureRef());

    // Later rows move up with their cells and pictures.
    list.removeRow(0);
    // Removing row 0 shifts "b" from row 1 to row 0, carrying its hidden column-2 cell and picture
    // with it.
    QCOMPARE(list.listCount(), 2);
    QCOMPARE(list.cell(0, 0), QStringLiteral("b"));
    QCOMPARE(list.cell(0, 1), QStringLiteral("family"));
    QCOMPARE(list.cell(0, 2), QStringLiteral("/fonts/b.ttf"));
    QCOMPARE(list.rowPicture(0), picture);
    QCOMPARE(list.cell(1, 0), QStringLiteral("c"));
    // lastIndex was 2 for "c" and moved to 1 along with it.
    QCOMPARE(list.lastIndex(), 1);
    // Out-of-range removals at either end are both ignored.
    list.removeRow(5); // ignored
    list.removeRow(-1);
    QCOMPARE(list.listCount(), 2);

    list.insertRow(0, QStringLiteral("first"));
    QCOMPARE(list.cell(0, 0), QStringLiteral("first"));
    QCOMPARE(list.cell(1, 0), QStringLiteral("b"));
    // After inserting at 0, lastIndex is 0 even though rows 1 and 2 exist, since it tracks the
    // insertion.
    QCOMPARE(list.lastIndex(), 0);

    list.deleteAllRows();
    QCOMPARE(list.listCount(), 0);
    QCOMPARE(list.lastIndex(), -1);
    QCOMPARE(list.listModel()->rowCount(), 0);
}

// The same rules are checked for both selection types, passed as an int and cast back in the test.
void tst_Listbox::removeAndInsertKeepSelection_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("single") << int(Listbox::Single);
    QTest::newRow("multiple") << int(Listbox::Multiple);
}

void tst_Listbox::removeAndInsertKeepSelection()
{
    QFETCH(int, type);
    Listbox list;
    list.show();
    list.setSelectionType(Listbox::SelectionType(type));
    list.addRows({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    list.setListIndex(2);
    // The spy starts after the initial selection, so it counts only changes caused by the removals
    // and inserts below.
    QSignalSpy change(&list, &Listbox::change);

    // An unselected row above the selection: the same row stays selected, no change.
    list.removeRow(0);
    // The selected row "2" moved from index 2 to 1 but is the same row, so no change is reported.
    QCOMPARE(change.count(), 0);
    QCOMPARE(list.selectedRows(), QList<int>{1});
    QCOMPARE(list.text(), QStringLiteral("2"));
    // Inserting above shifts it back to index 2, again with no change.
    list.insertRow(0, QStringLiteral("new"));
    QCOMPARE(change.count(), 0);
    QCOMPARE(list.listIndex(), 2);
    QCOMPARE(list.text(), QStringLiteral("2"));

    // The selected row itself: the selection empties, once.
    list.removeRow(2);
    QCOMPARE(change.count(), 1);
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(list.text(), QString());

    list.setListIndex(1);
    change.clear();
    list.deleteAllRows();
    QCOMPARE(change.count(), 1);
    QCOMPARE(list.listIndex(), -1);
    // A second deleteAllRows on an empty list has no selection to clear, so the count stays at 1.
    list.deleteAllRows();
    QCOMPARE(change.count(), 1);
}

void tst_Listbox::setListIndexSelectsOneRowAndReportsOnce()
{
    Listbox list;
    list.setSelectionType(Listbox::Multiple);
    QStringList rows;
    for (int i = 0; i < 10; ++i)
        rows << QString::number(i);
    list.addRows(rows);
    QSignalSpy change(&list, &Listbox::change);
    QCOMPARE(list.listIndex(), -1);

    // In Multiple mode setSelected adds to the selection, and each real change emits once: two
    // here.
    list.setSelected(1, true);
    list.setSelected(3, true);
    QCOMPARE(change.count(), 2);
    QCOMPARE(list.selectedRows(), (QList<int>{1, 3}));
    QCOMPARE(list.selCount(), 2);
    // Selecting an already selected row or deselecting an unselected one changes nothing and emits
    // nothing.
    list.setSelected(3, true); // no change
    list.setSelected(4, false);
    QCOMPARE(change.count(), 2);

    // setListIndex replaces both selected rows with row 5 in a single change, taking the count
    // from 2 to 3.
    list.setListIndex(5);
    QCOMPARE(change.count(), 3);
    QCOMPARE(list.selectedRows(), QList<int>{5});
    QCOMPARE(list.listIndex(), 5);
    QVERIFY(list.isSelected(5));
    QVERIFY(!list.isSelected(1));
    QCOMPARE(list.text(), QStringLiteral("5"));

    list.setListIndex(5); // the same row again: nothing changed
    QCOMPARE(change.count(), 3);

    // The list index is the current row while it is selected, else the first selected row.
    list.setSelected(2, true);
    // Row 5 is still current and selected, so it stays the list index although row 2 comes first.
    QCOMPARE(list.listIndex(), 5);
    // Once 5 is deselected, the first selected row, 2, becomes the list index. The two setSelected
    // calls make changes 4 and 5.
    list.setSelected(5, false);
    QCOMPARE(list.listIndex(), 2);
    QCOMPARE(change.count(), 5);

    list.setListIndex(-1);
    QCOMPARE(change.count(), 6);
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(list.selCount(), 0);
    list.setListIndex(-1);
    // Both -1 and an out-of-range 99 clear the selection, but it is already empty, so no seventh
    // change.
    list.setListIndex(99); // no such row: clears, and there was nothing to clear
    QCOMPARE(change.count(), 6);

    // Single selection: selecting a row by code deselects the other.
    list.setSelectionType(Listbox::Single);
    list.setSelected(2, true);
    list.setSelected(4, true);
    QCOMPARE(list.selectedRows(), QList<int>{4});
    QCOMPARE(list.listIndex(), 4);
}

void tst_Listbox::changeHandlerMayMoveTheSelection()
{
    // The main list's habit: a change to a name row (0 or 2 here) moves the selection to the
    // row below, inside the handler; the nested change is reported too, and nothing twice.
    Listbox list;
    list.addRows({QStringLiteral("name"), QStringLiteral("sample"), QStringLiteral("name"),
                  QStringLiteral("sample")});
    QList<int> seen;
    // The list is the connection's context. Trace: setListIndex(2) emits, the handler records 2
    // and selects 3, the nested emission records 3, and 3 is not a name row, so it stops. The
    // outer emission is not repeated afterwards, giving {2, 3}.
    connect(&list, &Listbox::change, &list, [&] {
        seen << list.listIndex();
        if (list.listIndex() == 0 || list.listIndex() == 2)
            list.setListIndex(list.listIndex() + 1);
    });
    list.setListIndex(2);
    QCOMPARE(seen, (QList<int>{2, 3}));
    QCOMPARE(list.listIndex(), 3);
    QCOMPARE(list.selectedRows(), QList<int>{3});
}

void tst_Listbox::userClicks()
{
    auto list = shownList(20, Listbox::Multiple);
    QVERIFY(list);
    QSignalSpy change(list.get(), &Listbox::change);
    QSignalSpy doubleClick(list.get(), &Listbox::doubleClick);
    QList<QPoint> ups;
    // mouseUp receives viewport coordinates, compared below with the clicked row centres.
    list->mouseUp = [&ups](int x, int y) { ups << QPoint(x, y); };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(*list, 1));
    QCOMPARE(list->selectedRows(), QList<int>{1});
    QCOMPARE(change.count(), 1);
    // Release follows press even when the press changes the selection.
    QCOMPARE(ups, QList<QPoint>{rowCentre(*list, 1)});

    // Ctrl-click adds to a multiple selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(*list, 4));
    QCOMPARE(list->selectedRows(), (QList<int>{1, 4}));
    QCOMPARE(list->listIndex(), 4);
    QCOMPARE(change.count(), 2);

    // A plain click selects one row again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(*list, 6));
    QCOMPARE(list->selectedRows(), QList<int>{6});
    QCOMPARE(change.count(), 3);

    // The press hook can take the click: the selection stays, mouseUp still follows.
    QPoint pressed;
    // A mouseDown hook that returns true takes the press, so the list's own selection handling is
    // skipped.
    list->mouseDown = [&pressed](int x, int y, QMouseEvent *) {
        pressed = QPoint(x, y);
        return true;
    };
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowCentre(*list, 2));
    QCOMPARE(pressed, rowCentre(*list, 2));
    // rowFromXY maps the viewport point given to the hook back to row 2.
    QCOMPARE(list->rowFromXY(pressed.x(), pressed.y()), 2);
    QCOMPARE(list->selectedRows(), QList<int>{6});
    QCOMPARE(change.count(), 3);
    // Four releases were seen, at rows 1, 4, 6 and 2, including the one whose press the hook took.
    QCOMPARE(ups.size(), 4);
    // The hook is cleared so that the double-click below reaches the list's normal handling.
    list->mouseDown = nullptr;

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(*list, 6));
    QCOMPARE(doubleClick.count(), 1);

    // Below the last row: no row, and a click there clears the selection.
    list->deleteAllRows();
    list->addRows({QStringLiteral("only")});
    list->setListIndex(0);
    change.clear();
    // With a single row, a point 5 px above the bottom of the 400-px-high list lies below every
    // row.
    const QPoint below(20, list->viewport()->height() - 5);
    QCOMPARE(list->rowFromXY(below.x(), below.y()), -1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(list->listIndex(), -1);
    QCOMPARE(change.count(), 1);
}

void tst_Listbox::keysGoToTheHookFirst()
{
    auto list = shownList(10);
    QVERIFY(list);
    list->setFocus();
    list->setListIndex(4);
    QSignalSpy change(list.get(), &Listbox::change);

    QStringList keys;
    bool take = true;
    // keyDown gets a lower-case key name ("down", "up", "a") with the modifiers. Returning true
    // takes the key before the list sees it.
    list->keyDown = [&](const QString &key, Qt::KeyboardModifiers) {
        keys << key;
        return take;
    };
    QTest::keyClick(list.get(), Qt::Key_Down);
    QTest::keyClick(list.get(), Qt::Key_Up);
    QTest::keyClick(list.get(), Qt::Key_A);
    QCOMPARE(keys, (QStringList{QStringLiteral("down"), QStringLiteral("up"), QStringLiteral("a")}));
    QCOMPARE(list->listIndex(), 4); // taken: the list did not move
    QCOMPARE(change.count(), 0);

    // Not taken: the list's own handling moves the selection.
    take = false;
    // With the hook declining, Down moves the selection from 4 to 5 and reports one change.
    QTest::keyClick(list.get(), Qt::Key_Down);
    QCOMPARE(list->listIndex(), 5);
    QCOMPARE(change.count(), 1);
}

void tst_Listbox::fortyThousandRows()
{
    auto list = shownList(0);
    QVERIFY(list);
    QSignalSpy change(list.get(), &Listbox::change);

    // A fill row by row inside a batch, as the font listings do it.
    list->beginUpdate();
    for (int i = 0; i < 20000; ++i) {
        list->addRow(QStringLiteral("Family %1").arg(i));
        list->addRow(QStringLiteral("sample"));
        // lastIndex is the sample row just added, so odd rows carry their family name in data
        // column 1.
        list->setCell(list->lastIndex(), 1, QStringLiteral("Family %1").arg(i));
    }
    QCOMPARE(list->listCount(), 40000);
    // Row 39999 is the sample row for i = 19999.
    QCOMPARE(list->cell(39999, 1), QStringLiteral("Family 19999"));
    list->endUpdate();
    QCOMPARE(list->listModel()->rowCount(), 40000);

    // Selecting by code also brings the row into view once events are processed, as the checks
    // below show.
    list->setListIndex(39999);
    QCOMPARE(list->listIndex(), 39999);
    QCOMPARE(change.count(), 1);
    QApplication::processEvents();
    const QRect last = list->visualRect(list->listModel()->index(39999, 0));
    QVERIFY(list->viewport()->rect().contains(last));
    // scrollPosition is the top row's index. For example, 20-px rows in a 380-px viewport give 19
    // visible rows, so the top must be at least 39980.
    const int visibleRows = list->viewport()->height() / list->rowHeight();
    QVERIFY(list->scrollPosition() >= 39999 - visibleRows);

    list->setScrollPosition(1000);
    QCOMPARE(list->scrollPosition(), 1000);
    list->setScrollPosition(0);
    QCOMPARE(list->scrollPosition(), 0);

    // Many rows at once, and a fill that replaces them.
    QStringList names;
    for (int i = 0; i < 40000; ++i)
        names << QString::number(i);
    list->deleteAllRows();
    // deleteAllRows removes the selected row 39999, which is the second change.
    QCOMPARE(change.count(), 2);
    list->addRows(names);
    QCOMPARE(list->listModel()->rowCount(), 40000);
    QCOMPARE(list->cell(12345, 0), QStringLiteral("12345"));
}

void tst_Listbox::removeManyRowsAtOnce_data()
{
    // gone lists the rows to remove, in any order and possibly out of range; oneRefill says which
    // path the list should take.
    QTest::addColumn<QList<int>>("gone");
    QTest::addColumn<bool>("oneRefill");
    QList<int> everyFourth;
    for (int row = 0; row < 200; row += 4)
        everyFourth << row;
    // Trace: 500 and -1 are ignored, and the rest form four runs, {4}, {10, 11, 12}, {30, 31} and
    // {199}, so four rowsRemoved signals are expected.
    QTest::newRow("a few runs, one by one") << (QList<int>{4, 10, 11, 12, 30, 199, 31, 500, -1}) << false;
    // Every fourth row of 200 gives 50 separate runs, enough for the single-refill path.
    QTest::newRow("many runs, one refill") << everyFourth << true;
}

// Rows removed together leave the list in one refill when they are many runs (each removal
// costs Qt a pass over the list): the rows that stay keep their order, cells and pictures,
// their selection, the current row and the top row of the view.
void tst_Listbox::removeManyRowsAtOnce()
{
    QFETCH(QList<int>, gone);
    QFETCH(bool, oneRefill);
    auto list = shownList(200, Listbox::Multiple);
    QVERIFY(list);
    // Row 101 gets a hidden cell and a picture to prove the refill carries them along.
    list->setCell(101, 1, QStringLiteral("hidden cell"));
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    list->setRowPicture(101, std::make_shared<QPixmap>(picture));
    list->setListIndex(150);
    list->setSelected(5, true);
    list->setSelected(101, true);
    // Row 4 is in both gone lists, so a selected row always disappears.
    list->setSelected(4, true); // goes in both cases
    // Row 61 is removed in neither data row, so the top of the view should still show it
    // afterwards.
    list->setScrollPosition(61);
    QApplication::processEvents();
    QCOMPARE(list->scrollPosition(), 61);

    // The expected survivors are read before removal, in their original order.
    QStringList staying;
    for (int row = 0; row < 200; ++row) {
        if (!gone.contains(row))
            staying << list->cell(row, 0);
    }
    QSignalSpy change(list.get(), &Listbox::change);
    // Model-level spies tell per-run row removals apart from a full model reset.
    QSignalSpy removed(list->listModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(list->listModel(), &QAbstractItemModel::modelReset);
    // rowsLeft is only expected on the refill path, and it carries the requested rows exactly as
    // passed.
    QSignalSpy left(list.get(), &Listbox::rowsLeft);
    list->removeRows(gone);

    QCOMPARE(list->listCount(), staying.size());
    QCOMPARE(list->listModel()->rowCount(), staying.size());
    QStringList now;
    for (int row = 0; row < list->listCount(); ++row)
        now << list->cell(row, 0);
    QCOMPARE(now, staying);
    const int hiddenRow = int(staying.indexOf(QStringLiteral("row 101")));
    QCOMPARE(list->cell(hiddenRow, 1), QStringLiteral("hidden cell"));
    QVERIFY(list->rowPicture(hiddenRow));
    QStringList selected;
    for (int row : list->selectedRows())
        selected << list->cell(row, 0);
    // selectedRows come back in row order: the surviving 5, 101 and 150.
    QCOMPARE(selected, (QStringList{QStringLiteral("row 5"), QStringLiteral("row 101"), QStringLiteral("row 150")}));
    QCOMPARE(list->text(), QStringLiteral("row 150"));
    // A selected row went: one change.
    QCOMPARE(change.count(), 1);
    QApplication::processEvents();
    const QString top = list->cell(list->scrollPosition(), 0);
    // A removed top row would leave the next row, 62, at the top instead.
    QCOMPARE(top, gone.contains(61) ? QStringLiteral("row 62") : QStringLiteral("row 61"));
    if (oneRefill) {
        QCOMPARE(reset.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(left.count(), 1);
        // The first argument of the first emission equals gone unchanged, including out-of-range
        // and unsorted entries.
        QCOMPARE(left.first().first().value<QList<int>>(), gone);
    } else {
        QCOMPARE(reset.count(), 0);
        QCOMPARE(removed.count(), 4);
        QCOMPARE(left.count(), 0);
    }
}

// A list of pairs (heading row, item row) holds its selection as whole pairs: a run of items
// is one range of Qt's selection however long, so that a second Shift-click compares two
// ranges, not thousands; only item rows are reported, and drawn, selected.
void tst_Listbox::rowsInPairsSelectWholePairs()
{
    auto list = shownList(0, Listbox::Multiple);
    QVERIFY(list);
    list->setRowsInPairs(true);
    QStringList rows;
    for (int i = 0; i < 20000; ++i)
        rows << QStringLiteral("Family %1").arg(i) << QStringLiteral("sample %1").arg(i);
    // Even rows are headings and odd rows their items, 40000 rows in all.
    list->addRows(rows);
    QApplication::processEvents();
    // The scroll comes first because rowCentre is only a usable click point for a visible row.
    const auto shiftClick = [&](int row) {
        list->scrollTo(list->listModel()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(*list, row));
    };
    // Collects every second row from first to last; with an odd first row, these are the item
    // rows.
    const auto items = [](int first, int last) {
        QList<int> odd;
        for (int row = first; row <= last; row += 2)
            odd << row;
        return odd;
    };

    // Clicking heading 2 selects its item, row 3, which also becomes the list index.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(*list, 2)); // a heading row
    QCOMPARE(list->selectedRows(), QList<int>{3});
    QCOMPARE(list->listIndex(), 3);
    QVERIFY(!list->isSelected(2));
    shiftClick(36281);
    // From anchor 3 to 36281 that is (36281 - 3) / 2 + 1 = 18140 items, held as one range.
    QCOMPARE(list->selectedRows(), items(3, 36281));
    QCOMPARE(list->selectionModel()->selection().size(), 1);
    // The heading at 20000 stands for its item 20001, so the range shrinks to end there.
    shiftClick(20000); // a heading row: its item joins
    QCOMPARE(list->selectedRows(), items(3, 20001));
    QCOMPARE(list->listIndex(), 20001);
    QCOMPARE(list->selectionModel()->selection().size(), 1);

    // Items selected one by one join into one range; a deselected item takes its heading along.
    list->setListIndex(-1);
    // Fifty items from 101 to 199 are selected one at a time; deselecting 151 leaves 49.
    for (int row = 101; row <= 199; row += 2)
        list->setSelected(row, true);
    list->setSelected(151, false);
    QCOMPARE(list->selectedRows().size(), 49);
    QVERIFY(list->selectionModel()->selection().size() <= 50);
    // Deselecting the 25 items from 101 to 149 leaves 153 to 199 as one range again.
    list->deselectRows(items(101, 149));
    QCOMPARE(list->selectedRows(), items(153, 199));
    QCOMPARE(list->selectionModel()->selection().size(), 1);

    // Heading rows are drawn as not selected.
    QList<int> drawnSelected;
    paintedByTest(*list)->background = [&drawnSelected](CellPaint &cell) {
        if (cell.selected)
            drawnSelected << cell.row;
        return false;
    };
    // Scrolling to 152 puts the selected run 153 onward on screen, next to their unselected
    // headings.
    list->setScrollPosition(152);
    list->viewport()->repaint();
    QVERIFY(!drawnSelected.isEmpty());
    for (int row : std::as_const(drawnSelected))
        QVERIFY2(row % 2 == 1, qPrintable(QString::number(row)));
}

void tst_Listbox::onlyVisibleRowsArePainted()
{
    auto list = shownList(40000);
    QVERIFY(list);
    list->setColumnCount(2);
    // The second column gets 0%, which hides it, so each visible row paints a single cell.
    list->setColumnWidths(QStringLiteral("100%,0%"));
    int texts = 0;
    int backgrounds = 0;
    TestCells *cells = paintedByTest(*list);
    cells->text = [&texts](CellPaint &) {
        ++texts;
        return false;
    };
    cells->background = [&backgrounds](CellPaint &) {
        ++backgrounds;
        return false;
    };
    list->viewport()->repaint();
    // One extra allows for a partly visible row at the bottom, and two more for slack in the bound
    // below.
    const int visibleRows = list->viewport()->height() / list->rowHeight() + 1;
    QVERIFY(texts > 0);
    QVERIFY2(texts <= visibleRows + 2, qPrintable(QStringLiteral("%1 cells painted").arg(texts)));
    // Every painted cell passes through the background step and the text step once each.
    QCOMPARE(backgrounds, texts);
}

void tst_Listbox::delegateSetsTheTextFont()
{
    auto list = shownList(3);
    QVERIFY(list);
    list->setTextSize(14);
    list->setListIndex(1);
    QList<CellPaint> seen;
    TestCells *cells = paintedByTest(*list);
    cells->background = [&](CellPaint &cell) {
        cell.g->fillRect(cell.rect, Qt::red);
        // Row 2 returns true from the background step; the red fill stays only where the list does
        // not paint the selection highlight over it.
        return cell.row == 2; // row 2 is painted completely
    };
    cells->text = [&](CellPaint &cell) {
        // The copy is taken before the changes, so seen records the font as the list set it from
        // setTextSize(14).
        seen << cell;
        cell.font.setPixelSize(30);
        cell.color = Qt::blue;
        return false;
    };
    // Grabbing the viewport renders it, which drives the delegate's hooks.
    const QImage image = list->viewport()->grab().toImage();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.at(0).font.pixelSize(), 14);
    QVERIFY(!seen.at(0).selected);
    QVERIFY(seen.at(1).selected);
    // Unselected rows keep the delegate's background; the selected row gets the highlight.
    const QRect row0 = seen.at(0).rect;
    // A point near the right end of row 0's top edge is clear of text, so it shows the delegate's
    // red.
    QCOMPARE(image.pixelColor(row0.right() - 2, row0.top() + 1), QColor(Qt::red));
    const QRect row1 = seen.at(1).rect;
    QVERIFY(image.pixelColor(row1.right() - 2, row1.top() + 1) != QColor(Qt::red));
    // The text is drawn with the colour the delegate left.
    bool blue = false;
    // Searches the first 80 px of row 0 for a clearly blue pixel, which can only come from text
    // drawn in the colour left by the hook.
    for (int x = row0.left(); x < row0.left() + 80 && !blue; ++x) {
        for (int y = row0.top(); y <= row0.bottom() && !blue; ++y)
            blue = image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 100;
    }
    QVERIFY(blue);
}

void tst_Listbox::dragTextReachesAnotherList()
{
    auto source = shownList(6, Listbox::Multiple);
    QVERIFY(source);
    source->setEnableDrag(true);
    source->setSelected(1, true);
    source->setSelected(3, true);
    // Joins the selected rows' texts with '\r'. trimmed drops the trailing '\r', giving "row
    // 1\rrow 3".
    source->dragRow = [&source] {
        QString text;
        for (int row : source->selectedRows())
            text += source->cell(row, 0) + QLatin1Char('\r');
        return text.trimmed();
    };
    // createDragData returns a new QMimeData that the caller owns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(source->createDragData());
    QVERIFY(data);
    QVERIFY(data->hasFormat(Listbox::dragMimeType()));
    QVERIFY(!data->hasText()); // private: no plain text for other programs
    QCOMPARE(Listbox::dragText(data.get()), QStringLiteral("row 1\rrow 3"));

    // No selection, or an empty text from the hook: no drag.
    source->dragRow = [] { return QString(); };
    QVERIFY(!std::unique_ptr<QMimeData>(source->createDragData()));

    auto target = shownList(4);
    QVERIFY(target);
    target->move(400, 0);
    target->setAcceptTextDrop(true);
    QSignalSpy drops(target.get(), &Listbox::dropObject);
    QSignalSpy over(target.get(), &Listbox::dragOver);
    const QPoint at = rowCentre(*target, 2);

    // Drag events are built and sent directly to the target's viewport, so no real drag session is
    // needed.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(over.count(), 1);
    // The dragOver signal's third argument is the row under the point, 2.
    QCOMPARE(over.at(0).at(2).toInt(), 2);

    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &drop);
    QCOMPARE(drops.count(), 1);
    QCOMPARE(drops.at(0).at(0).toString(), QStringLiteral("row 1\rrow 3"));
    // dropObject carries the dragged text and the row it was dropped on.
    QCOMPARE(drops.at(0).at(1).toInt(), 2);

    // A list that does not accept drops ignores them.
    target->setAcceptTextDrop(false);
    QDropEvent refused(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target->viewport(), &refused);
    QCOMPARE(drops.count(), 1);
}

void tst_Listbox::dropsFromElsewhereAreRefused()
{
    auto target = shownList(4);
    QVERIFY(target);
    target->setAcceptTextDrop(true);
    QSignalSpy drops(target.get(), &Listbox::dropObject);
    const QPoint at = rowCentre(*target, 1);

    // The private type, but not made by this process (another program's drag), or plain text.
    QMimeData foreign;
    // The private type set by hand, not by createDragData in this process, stands for another
    // program's drag.
    foreign.setData(Listbox::dragMimeType(), "Evil Family");
    QMimeData plain;
    plain.setText(QStringLiteral("Some Family"));
    for (QMimeData *data : {&foreign, &plain}) {
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target->viewport(), &drop);
    }
    QCOMPARE(drops.count(), 0);
    // dragText yields an empty string for such data as well, so callers cannot read its bytes
    // through it.
    QCOMPARE(Listbox::dragText(&foreign), QString());
}

void tst_Listbox::reorderByDragging()
{
    auto list = shownList(5, Listbox::Multiple);
    QVERIFY(list);
    list->setDragReorder(true);
    list->setSelected(0, true);
    list->setSelected(1, true);
    // With drag reordering, the drag data carries no private text type, so these rows cannot be
    // dropped as text elsewhere.
    std::unique_ptr<QMimeData> data(list->createDragData());
    QVERIFY(data);
    QVERIFY(!data->hasFormat(Listbox::dragMimeType())); // rows cannot be dragged out

    QSignalSpy reordered(list.get(), &Listbox::rowsReordered);
    QSignalSpy change(list.get(), &Listbox::change);
    const QRect row3 = list->visualRect(list->listModel()->index(3, 0));
    // A point in the lower half of row 3 drops after row 3.
    const QPoint lowerHalf(row3.center().x(), row3.bottom() - 2);
    QDragEnterEvent enter(lowerHalf, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(lowerHalf, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drop);

    QStringList order;
    for (int i = 0; i < list->listCount(); ++i)
        order << list->cell(i, 0);
    // Trace: rows 0 and 1 are lifted out, leaving 2, 3, 4, and go in after 3, giving 2, 3, 0, 1,
    // 4.
    QCOMPARE(order, (QStringList{QStringLiteral("row 2"), QStringLiteral("row 3"), QStringLiteral("row 0"),
                                 QStringLiteral("row 1"), QStringLiteral("row 4")}));
    QCOMPARE(reordered.count(), 1);
    // The signal reports 2, where the first moved row now sits.
    QCOMPARE(reordered.at(0).at(0).toInt(), 2);
    // The moved rows stay selected: the same rows, so no change is reported.
    QCOMPARE(list->selectedRows(), (QList<int>{2, 3}));
    QCOMPARE(change.count(), 0);

    // Another list's rows are not moved here.
    auto other = shownList(5, Listbox::Multiple);
    QVERIFY(other);
    other->setDragReorder(true);
    QDragEnterEvent foreignEnter(lowerHalf, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(other->viewport(), &foreignEnter);
    QVERIFY(!foreignEnter.isAccepted());
    QDropEvent foreignDrop(lowerHalf, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(other->viewport(), &foreignDrop);
    QCOMPARE(other->cell(0, 0), QStringLiteral("row 0"));
}

void tst_Listbox::textSizeDecidesRowHeight()
{
    auto list = shownList(5);
    QVERIFY(list);
    list->setTextSize(12);
    const int small = list->rowHeight();
    QVERIFY(small >= 12);
    list->setTextSize(40);
    const int large = list->rowHeight();
    QVERIFY(large >= 40);
    QVERIFY(large > small);
    QCOMPARE(list->textSize(), 40.0);
    // The vertical header's default section size tracks rowHeight, so row 3 starts at 3 * large
    // while the list is scrolled to the top.
    QCOMPARE(list->verticalHeader()->defaultSectionSize(), large);
    QCOMPARE(list->visualRect(list->listModel()->index(3, 0)).height(), large);
    QCOMPARE(list->visualRect(list->listModel()->index(3, 0)).top(), 3 * large);

    // A fixed row height wins over the text size until it is cleared.
    list->setDefaultRowHeight(22);
    QCOMPARE(list->rowHeight(), 22);
    list->setTextSize(60);
    QCOMPARE(list->rowHeight(), 22);
    list->setDefaultRowHeight(0);
    QVERIFY(list->rowHeight() >= 60);
}

void tst_Listbox::sortByColumn()
{
    Listbox list;
    list.setSelectionType(Listbox::Multiple);
    list.addRows({QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma"),
                  QStringLiteral("alpha2"), QStringLiteral("ALPHA")});
    // Data column 2 holds 5 - i, giving beta 5, Alpha 4, gamma 3, alpha2 2 and ALPHA 1.
    for (int i = 0; i < list.listCount(); ++i)
        list.setCell(i, 2, QString::number(5 - i));
    list.setListIndex(2); // "gamma"
    QSignalSpy change(&list, &Listbox::change);

    // The sort ignores case and keeps equal rows in order: Alpha (first at row 1) stays ahead of
    // ALPHA (first at row 4).
    list.sortByColumn(0);
    QStringList order;
    for (int i = 0; i < list.listCount(); ++i)
        order << list.cell(i, 0);
    // Ignoring case; rows equal but for case keep their order.
    QCOMPARE(order, (QStringList{QStringLiteral("Alpha"), QStringLiteral("ALPHA"), QStringLiteral("alpha2"),
                                 QStringLiteral("beta"), QStringLiteral("gamma")}));
    QCOMPARE(list.cell(4, 2), QStringLiteral("3")); // cells move with their row
    QCOMPARE(list.text(), QStringLiteral("gamma"));
    // The selection follows "gamma" to its new row 4 without being cleared.
    QCOMPARE(list.listIndex(), 4);

    // By a data column beyond the displayed ones.
    list.sortByColumn(2);
    QCOMPARE(list.cell(0, 0), QStringLiteral("ALPHA"));
    QCOMPARE(list.cell(4, 0), QStringLiteral("beta"));
    QCOMPARE(list.text(), QStringLiteral("gamma"));
}

void tst_Listbox::columnWidths_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("widths");
    // Codes: a positive value is pixels, 0 is hidden, -1 is the whole width, -2 is an equal share,
    // and any other negative value is the whole width plus that value.
    QTest::addColumn<QList<int>>("expected"); // per column; 0 = hidden; -1 = the whole width

    QTest::newRow("first takes all") << 2 << QStringLiteral("100%,0%") << QList<int>{-1, 0};
    QTest::newRow("one width for three") << 3 << QStringLiteral("100%") << QList<int>{-1, 0, 0};
    // "*" takes what is left after 100 px, hence -100.
    QTest::newRow("pixels and the rest") << 2 << QStringLiteral("100,*") << QList<int>{100, -100};
    QTest::newRow("zero pixels hide") << 3 << QStringLiteral("100%,0,0") << QList<int>{-1, 0, 0};
    // With no widths given, columns share the width equally: for example, a 280-px viewport with
    // two columns gives 140 each.
    QTest::newRow("none given") << 2 << QString() << QList<int>{-2, -2};
}

void tst_Listbox::columnWidths()
{
    QFETCH(int, columns);
    QFETCH(QString, widths);
    QFETCH(QList<int>, expected);
    auto list = shownList(3);
    QVERIFY(list);
    list->setColumnCount(columns);
    list->setColumnWidths(widths);
    const int total = list->viewport()->width();
    for (int i = 0; i < columns; ++i) {
        const int e = expected.at(i);
        if (e == 0) {
            QVERIFY(list->isColumnHidden(i));
            continue;
        }
        QVERIFY(!list->isColumnHidden(i));
        // Decodes the expected value against the current viewport width, using the codes listed in
        // columnWidths_data.
        const int want = e == -1 ? total : e == -2 ? total / columns : e < 0 ? total + e : e;
        QCOMPARE(list->columnWidth(i), want);
    }
    // The widths follow the list's size.
    list->resize(500, 400);
    QApplication::processEvents();
    if (expected.at(0) == -1)
        QCOMPARE(list->columnWidth(0), list->viewport()->width());
}

// The generated meta-object code is included after it because tst_Listbox is declared with
// Q_OBJECT in this source file and its slots must be known to the meta-object system to be run.
QUILLORY_TEST_MAIN(tst_Listbox)
#include "tst_listbox.moc"
