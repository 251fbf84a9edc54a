#pragma once

#include "platform/Picture.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

namespace platform {

// What a list's delegate gives its cell painting. The painting may draw, and may change `font`,
// `color` and `rect`, which the list then uses to draw the cell's picture and text when the
// painting answers false. A background painting that lays a ground of its own under a row that
// is not selected sets `color` for the text on it.
struct CellPaint {
    QPainter *g = nullptr;
    int row = 0;
    int column = 0;
    QRect rect;       // the cell, in the painter's coordinates; the text's room once painted
    bool selected = false;
    QFont font;
    QColor color;     // the text's: the palette's Text, HighlightedText on a selected row
    QColor ground;    // what lies behind the text and the picture, where the cell's painter knows it
    QPalette palette; // the list's, in the colour group the cell is drawn in
};

// The rows of a list box. Rows added during a batch are kept but not yet announced to the
// view (rowCount() counts the announced rows), so a fill of thousands of rows is one insert.
class ListboxModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Row {
        QStringList cells;
        PictureRef picture;
    };

    explicit ListboxModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Every row, announced or not.
    int count() const { return int(m_rows.size()); }
    const Row &row(int r) const { return m_rows[size_t(r)]; }
    QString cell(int row, int column) const;

private:
    friend class Listbox;
    void announcePending();
    // Reorders the rows: order[newIndex] = oldIndex. Persistent indexes (the selection) follow.
    void permute(const std::vector<int> &order);

    std::vector<Row> m_rows;
    int m_announced = 0;
    int m_columns = 1;
    QStringList m_headings;
};

class Listbox;

// The selection of a list box. A list whose rows go in pairs (a heading row, then its item row)
// holds every selection as whole pairs, neighbouring pairs joined into one range: the list
// reports only item rows as selected, and Qt's own selection work, which compares selections
// range by range, stays linear however many items a run of them holds.
class ListboxSelection : public QItemSelectionModel
{
    Q_OBJECT
public:
    explicit ListboxSelection(QAbstractItemModel *model, QObject *parent = nullptr);

    void setPairs(bool pairs) { m_pairs = pairs; }
    bool pairs() const { return m_pairs; }

    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

private:
    bool m_pairs = false;
};

// Draws a list box's cells: the background (the selection highlight over it), then the
// picture and text of the cell. A list's owner paints its own rows through a subclass.
class ListboxDelegate : public QStyledItemDelegate
{
public:
    explicit ListboxDelegate(Listbox *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Behind a selected row: the palette's Highlight, made darker or lighter where its
    // HighlightedText would not read on it.
    static QColor selectionGround(const QPalette &palette);
    // Asks no row for a size: every row has the list's one height.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // Paints the cell's background; answers true when it painted the cell completely, so the
    // selection highlight does not cover it.
    virtual bool paintBackground(CellPaint &cell) const;
    // Paints the cell's content and answers true, or sets the cell's font and colour and
    // answers false for the list to draw the cell's picture and text with them.
    virtual bool paintText(CellPaint &cell) const;

    Listbox *list() const { return m_list; }

private:
    void drawContent(QPainter *painter, const CellPaint &cell, QRect rect) const;

    Listbox *m_list;
};

// A delegate over cell painting handlers of the list's owner (either may be null).
template <class Owner>
class OwnerPaintedCells : public ListboxDelegate
{
public:
    using Handler = bool (Owner::*)(CellPaint &);
    OwnerPaintedCells(Listbox *list, Owner *owner, Handler background, Handler text = nullptr)
        : ListboxDelegate(list), m_owner(owner), m_background(background), m_text(text)
    {
    }

protected:
    bool paintBackground(CellPaint &cell) const override { return m_background && (m_owner->*m_background)(cell); }
    bool paintText(CellPaint &cell) const override { return m_text && (m_owner->*m_text)(cell); }

private:
    Owner *m_owner;
    Handler m_background;
    Handler m_text;
};

// A list box: rows of text cells (cells beyond the displayed columns only hold data), row
// pictures, single or multiple selection, cells drawn by a delegate, drag of rows as private
// data, drops.
// All rows have one height, decided by the text size, so long lists stay instant.
class Listbox : public QTableView
{
    Q_OBJECT
public:
    enum SelectionType { Single, Multiple };

    explicit Listbox(QWidget *parent = nullptr);
    ~Listbox() override;

    // Rows.
    void addRow(const QString &cell0);
    void addRows(const QStringList &cell0s); // many at once (one model update)
    // A row with all its cells and its picture at once (the fills of thousands of rows).
    void addRow(QStringList cells, PictureRef picture);
    // Room for this many more rows, before a fill that knows its size.
    void reserveRows(qsizetype more);
    void insertRow(int row, const QString &cell0);
    void removeRow(int row);
    // Removes all those rows at once (rows that are not in the list are left out): a few runs
    // of rows go run by run, many are removed by one refill of the rows that stay. The rows
    // that stay keep their selection, the current row and the top row of the view.
    void removeRows(const QList<int> &rows);
    // True while removeRows refills the list (its modelReset is no new listing).
    bool removingRows() const { return m_removing; }
    void deleteAllRows();
    int listCount() const;
    int lastIndex() const; // the row added last, -1 when none
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    // The text of the current row's first cell ("" when none is selected).
    QString text() const;
    void setRowPicture(int row, PictureRef picture);
    PictureRef rowPicture(int row) const;
    // Sorts the rows ascending by one column, ignoring letter case.
    void sortByColumn(int column);
    // Batch of changes shown at once when it ends (fills of thousands of rows): rows added
    // inside it are read and written at once, and reach the view in one insert at the end.
    void beginUpdate();
    void endUpdate();

    // Columns: how many, their widths ("100%,0%", "150,*"), heading.
    void setColumnCount(int count);
    int columnCount() const;
    void setColumnWidths(const QString &widths);
    QString columnWidths() const { return m_columnWidths; }
    // Column headings (hidden unless shown).
    void setHasHeading(bool shown);
    bool hasHeading() const;
    void setHeading(int column, const QString &text);

    // Selection. ListIndex is the current row when it is selected, else the first selected
    // row, -1 when none; writing it selects that row alone and scrolls to it (-1 clears).
    // Every change of the set of selected rows, by the user or by code, emits change() once;
    // rows that only move (a removal above them, a sort) are no change.
    void setSelectionType(SelectionType type);
    SelectionType selectionType() const { return m_selectionType; }
    // Rows in pairs: an even row heads the odd row after it, and only odd rows are ever
    // selected (see ListboxSelection); a click on a heading row selects its pair's item row.
    void setRowsInPairs(bool pairs);
    bool rowsInPairs() const;
    int listIndex() const;
    void setListIndex(int row);
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    // Selects all those rows too, at once: one change() for the lot, and neighbouring rows one
    // range of the selection (rows one by one would cost Qt a merge with every range so far).
    void selectRows(const QList<int> &rows);
    // Deselects all those rows at once: one change() for the lot, none when no row of them
    // was selected (rows that are not in the list are left out).
    void deselectRows(const QList<int> &rows);
    QList<int> selectedRows() const; // top to bottom
    int selCount() const;

    // The index of the top visible row.
    int scrollPosition() const;
    void setScrollPosition(int row);

    // The list's text size in points (drawn as pixels); it decides the row height.
    double textSize() const { return m_textSize; }
    void setTextSize(double points);
    void setDefaultRowHeight(int pixels); // a fixed row height (0 = follow the text size)
    // The least row height, whatever the text size or fixed height says (0: none).
    void setMinimumRowHeight(int pixels);
    int rowHeight() const;
    // The font rows are drawn in before a paint hook changes it: the list's font at its
    // text size.
    QFont textFont() const;

    // The row under a point of the viewport, -1 when none.
    int rowFromXY(int x, int y) const;

    // Drag and drop of private raw data (type "text").
    void setEnableDrag(bool enable);
    void setAcceptTextDrop(bool accept);
    bool acceptsTextDrop() const { return m_acceptDrop; }
    bool dragEnabled() const { return m_dragEnabled; }
    // Rows can be moved by dragging them inside the list (rowsReordered follows).
    void setDragReorder(bool enable);
    bool dragReorder() const { return m_dragReorder; }
    static QString dragMimeType(); // the private type of the font drag text
    // The drag data that carries a text: private to this process (other programs' drops of
    // the same type are refused).
    static QMimeData *makeDragData(const QString &text);
    // The text of drag data made by makeDragData in this process, or a null text.
    static QString dragText(const QMimeData *data);
    // The data a drag of the selected rows carries now (the dragRow text, and the rows for a
    // reorder), or nullptr when no drag would start. The caller owns it.
    QMimeData *createDragData();

    // Event hooks: answer true to take the event. keyDown gets "up", "down", "left", "right",
    // "home", "end", "pageup", "pagedown", "return", "enter", "tab", "backtab", "escape",
    // "backspace", "delete" for those keys, else the text the key types ("" for a bare
    // modifier or function key); the list's own handling runs when it answers false.
    std::function<bool(const QString &key, Qt::KeyboardModifiers)> keyDown;
    std::function<bool(int x, int y, QMouseEvent *)> mouseDown;
    std::function<void(int x, int y)> mouseUp;
    // Answer the private drag text, or an empty text to start no drag.
    std::function<QString()> dragRow;

    ListboxModel *listModel() const { return m_model; }
    // Draws the cells through `delegate` (the list takes it; the one it replaces goes).
    void setDelegate(ListboxDelegate *delegate);

signals:
    void change();
    void doubleClick();
    void dropObject(const QString &text, int row);
    // Accepted drag data over the list: the point (viewport) and the row under it (-1: none).
    void dragOver(int x, int y, int row);
    void dragExit();
    // Rows moved by a drag inside the list; `row` is the new index of the first moved row.
    void rowsReordered(int row);
    // The rows (old indexes, ascending) removed together by a refill in removeRows; a removal
    // run by run comes through the model's rowsRemoved instead.
    void rowsLeft(const QList<int> &rows);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColumnWidths();
    void applyRowHeight();
    // Emits change() when the selected rows differ from the last report (or when forced).
    void checkSelection(bool force = false);
    void shiftReported(int from, int delta);
    void removeRange(int first, int last);
    void refillWithout(const std::vector<char> &gone, const QList<int> &goneRows);
    bool acceptsDrag(const QMimeData *data) const;

    ListboxModel *m_model = nullptr;
    ListboxSelection *m_selection = nullptr;
    SelectionType m_selectionType = Single;
    double m_textSize = 0;
    int m_fixedRowHeight = 0;
    int m_minimumRowHeight = 0;
    QString m_columnWidths;
    bool m_acceptDrop = false;
    bool m_dragEnabled = false;
    bool m_dragReorder = false;
    bool m_removing = false;
    int m_batch = 0;
    int m_lastIndex = -1;
    bool m_pressTaken = false; // the mouseDown hook took the last press
    int m_quiet = 0; // structural changes under way: selection signals are not reported yet
    QList<int> m_reported; // the selected rows as change() last reported them
};

} // namespace platform
