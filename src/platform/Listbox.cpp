/*
 * A table view that shows rows of text cells, with an optional picture in the first column, from a
 * model this class fills itself, and that reports each change of its selected rows once through
 * change(). Rows added while a batch is open (beginUpdate/endUpdate) are stored at once but
 * announced to Qt only when the batch closes or when a call that needs Qt's rows runs
 * announcePending(): rowCount() answers the announced rows, count() the stored ones. Each
 * selection change this code makes runs with m_quiet raised, so the selection model's own signals
 * don't report midway, and then calls checkSelection(), which compares selectedRows() with
 * m_reported. In a list of pairs the selection model widens each selection to whole pairs, and
 * only the odd row of each pair counts as selected. Drag data carries the process id, and a
 * reorder drag also carries this list's address and rows, so a drop acts only on data made by this
 * process and, for a move, by this same list.
 */
#include "platform/Listbox.h"

#include "platform/FontServices.h"
#include "platform/Tones.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace platform {

namespace {

// Drag data carries the id of the process that made it: the private types are read only by
// this application.
const char *const processMimeType = "application/x-quillory-process";
// Rows moved inside one list: "<list address>;<row>,<row>,...".
const char *const rowMoveMimeType = "application/x-quillory-rowmove";

// The pid as decimal digits; madeHere() compares a drag's private format with these bytes exactly,
// so data made by another running copy of the program is refused.
QByteArray processId()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

// Null data, or data without the process format (QMimeData::data() then gives an empty array,
// which never equals the pid digits), answers false.
bool madeHere(const QMimeData *data)
{
    return data && data->data(QLatin1String(processMimeType)) == processId();
}

// Turns a key into the name the keyDown hook receives: navigation and editing keys get fixed
// names, and any other key gives its typed text, which can be empty.
QString keyName(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up: return QStringLiteral("up");
    case Qt::Key_Down: return QStringLiteral("down");
    case Qt::Key_Left: return QStringLiteral("left");
    case Qt::Key_Right: return QStringLiteral("right");
    case Qt::Key_Home: return QStringLiteral("home");
    case Qt::Key_End: return QStringLiteral("end");
    case Qt::Key_PageUp: return QStringLiteral("pageup");
    case Qt::Key_PageDown: return QStringLiteral("pagedown");
    case Qt::Key_Return: return QStringLiteral("return");
    case Qt::Key_Enter: return QStringLiteral("enter");
    case Qt::Key_Tab: return QStringLiteral("tab");
    case Qt::Key_Backtab: return QStringLiteral("backtab");
    case Qt::Key_Escape: return QStringLiteral("escape");
    case Qt::Key_Backspace: return QStringLiteral("backspace");
    case Qt::Key_Delete: return QStringLiteral("delete");
    default: return event->text();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// ListboxDelegate

QColor ListboxDelegate::selectionGround(const QPalette &palette)
{
    // The ground for a selected cell: tones::readableGround applied to the palette's highlight
    // against its highlighted-text colour. paint() fills cells with it, and drawContent() fits
    // pictures to it.
    return tones::readableGround(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText));
}

// The delegate's QObject parent is the list, which owns it; it reads rows, font and row height
// from the list at each paint.
ListboxDelegate::ListboxDelegate(Listbox *list)
    : QStyledItemDelegate(list)
    , m_list(list)
{
}

// Paints a cell in three steps: the paintBackground() hook, then the selection fill if the hook
// painted nothing, then the paintText() hook or drawContent().
void ListboxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    // An index past the stored rows draws nothing.
    if (row < 0 || row >= m_list->listModel()->count())
        return;
    // A heading row of a list in pairs is never drawn selected: its pair's selection is its
    // item's.
    const bool selected = (option.state & QStyle::State_Selected) && !(m_list->rowsInPairs() && row % 2 == 0);
    // Uses the palette's active colours while the list's window is active and its inactive colours
    // otherwise, so a list in a background window draws its selection that way.
    const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;

    CellPaint cell;
    cell.g = painter;
    cell.row = row;
    cell.column = index.column();
    cell.rect = option.rect;
    cell.selected = selected;
    cell.font = m_list->textFont();
    cell.palette = option.palette;
    cell.palette.setCurrentColorGroup(group);
    cell.color = cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

    // The selection highlight covers the background unless that painted the cell completely;
    // the text on a ground the background laid takes the colour it chose.
    CellPaint background = cell;
    // save/restore keep any pen, brush or clip the hook sets from reaching the text pass.
    painter->save();
    const bool painted = paintBackground(background);
    painter->restore();
    if (!painted && selected) {
        cell.ground = selectionGround(cell.palette);
        painter->fillRect(option.rect, cell.ground);
    } else {
        cell.color = background.color;
        cell.ground = background.ground;
    }

    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(cell.font);
    painter->setPen(cell.color);
    // A hook that draws the text itself answers true; otherwise the default content is drawn,
    // clipped to the cell and using its font and pen.
    if (!paintText(cell))
        drawContent(painter, cell, cell.rect);
    painter->restore();
}

QSize ListboxDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width is 0 because columns get their widths from applyColumnWidths(), and each row takes
    // the list's one fixed height.
    return QSize(0, m_list->rowHeight());
}

// The default hook paints nothing, so the cell keeps the view's ground or the selection fill.
bool ListboxDelegate::paintBackground(CellPaint &) const
{
    return false;
}

// The default hook answers false, so paint() falls back to drawContent().
bool ListboxDelegate::paintText(CellPaint &) const
{
    return false;
}

void ListboxDelegate::drawContent(QPainter *painter, const CellPaint &cell, QRect rect) const
{
    // Draws the row's picture in column 0 and then the cell's text in the room that is left.
    const ListboxModel::Row &row = m_list->listModel()->row(cell.row);
    // Keeps 3 pixels of padding on each side of the cell.
    rect.adjust(3, 0, -3, 0);
    if (cell.column == 0 && row.picture && !row.picture->isNull()) {
        QSize size = row.picture->deviceIndependentSize().toSize();
        // A picture taller than the row is scaled down keeping its aspect ratio: 32×32 in a
        // 20-pixel row becomes 20×20. A shorter picture keeps its own size and is centred
        // vertically.
        if (size.height() > rect.height())
            size.scale(size.width(), rect.height(), Qt::KeepAspectRatio);
        const QRect target(rect.left(), rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
        // The picture stands out from what lies behind it: a selected row's highlight too.
        painter->drawPixmap(target, cell.ground.isValid() ? tones::readablePicture(*row.picture, cell.ground)
                                                          : tones::ownPicture(*row.picture, cell.palette));
        // Text starts 5 pixels past the picture's right() edge, which is its last pixel column, so
        // 4 empty columns separate them.
        rect.setLeft(target.right() + 5);
    }
    // A row with fewer cells than columns shows the missing cells blank.
    const QString text = cell.column < row.cells.size() ? row.cells.at(cell.column) : QString();
    // Nothing more is drawn for empty text, or when the picture has taken the whole width.
    if (text.isEmpty() || rect.width() <= 0)
        return;
    painter->setFont(cell.font);
    painter->setPen(cell.color);
    // A cell's text is a name or phrase the user or a font brought: what the font lacks falls
    // back through the short list.
    fontServices().drawName(painter, rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// ---------------------------------------------------------------------------------------
// ListboxModel

ListboxModel::ListboxModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Only announced rows exist for Qt; rows stored during a batch stay unseen until
// announcePending().
int ListboxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_announced;
}

int ListboxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

// Reads stored rows whether announced or not, so a caller can read rows added in an open batch. An
// out-of-range row or column gives an empty string.
QString ListboxModel::cell(int row, int column) const
{
    if (row < 0 || row >= count() || column < 0)
        return QString();
    const QStringList &cells = m_rows[size_t(row)].cells;
    return column < cells.size() ? cells.at(column) : QString();
}

QVariant ListboxModel::data(const QModelIndex &index, int role) const
{
    // Qt sees only announced rows and only the display role; pictures reach the screen through the
    // delegate, not through data().
    if (!index.isValid() || index.row() >= m_announced)
        return QVariant();
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    return QVariant();
}

QVariant ListboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headings.value(section);
    return QVariant();
}

// The invalid index, meaning the space outside the rows, accepts drops so a drop can land below
// the last row.
Qt::ItemFlags ListboxModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// Announces every row stored since the last announcement in one insert: with 10 announced and 25
// stored, rows 10 to 24 are inserted. With nothing pending it emits nothing.
void ListboxModel::announcePending()
{
    if (m_announced >= count())
        return;
    beginInsertRows(QModelIndex(), m_announced, count() - 1);
    m_announced = count();
    endInsertRows();
}

// order[i] is the old row that goes to place i, and order must name each stored row once. Pending
// rows are announced first so the persistent indexes and the rows agree on the count.
void ListboxModel::permute(const std::vector<int> &order)
{
    announcePending();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newIndexOf(order.size());
    std::vector<Row> rows;
    rows.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // newIndexOf inverts order: order {2,0,1} gives newIndexOf {1,2,0}.
        newIndexOf[size_t(order[i])] = int(i);
        rows.push_back(std::move(m_rows[size_t(order[i])]));
    }
    m_rows = std::move(rows);
    // Persistent indexes, including the selection and the current index, move to their rows' new
    // places, so the selection follows its rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newIndexOf[size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---------------------------------------------------------------------------------------
// ListboxSelection

ListboxSelection::ListboxSelection(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(model, parent)
{
}

// Outside pair mode, with an empty selection or with no model, Qt's selection runs unchanged.
void ListboxSelection::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    const QAbstractItemModel *items = model();
    if (!m_pairs || selection.isEmpty() || !items) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    // Every range widened to whole pairs, and ranges that touch joined: a run of items is one
    // range, whether it came from a Shift-click or from rows selected one by one.
    const int rows = items->rowCount();
    std::vector<std::pair<int, int>> spans;
    spans.reserve(size_t(selection.size()));
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid() && !range.parent().isValid())
            spans.emplace_back(range.top() & ~1, qMin(rows - 1, range.bottom() | 1));
    }
    std::sort(spans.begin(), spans.end());
    QItemSelection pairs;
    const int lastColumn = items->columnCount() - 1;
    for (size_t i = 0; i < spans.size();) {
        const int top = spans[i].first;
        int bottom = spans[i].second;
        size_t next = i + 1;
        // Sorted spans that overlap or touch are merged: 0..1 and 2..5 make one range 0..5,
        // covering every column.
        while (next < spans.size() && spans[next].first <= bottom + 1)
            bottom = std::max(bottom, spans[next++].second);
        pairs.append(QItemSelectionRange(items->index(top, 0), items->index(bottom, lastColumn)));
        i = next;
    }
    QItemSelectionModel::select(pairs, command);
}

// ---------------------------------------------------------------------------------------
// Listbox

Listbox::Listbox(QWidget *parent)
    : QTableView(parent)
    , m_model(new ListboxModel(this))
{
    // The pair-aware selection model replaces the one setModel() created, and that earlier one is
    // then deleted.
    setModel(m_model);
    m_selection = new ListboxSelection(m_model, this);
    QItemSelectionModel *initial = selectionModel();
    setSelectionModel(m_selection);
    if (initial && initial != m_selection)
        initial->deleteLater();
    setDelegate(new ListboxDelegate(this));

    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are selected whole, one at a time until setSelectionType() asks for Multiple.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideRight);

    // One height for every row: the header never asks a row for its size.
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    // Fixed sections with one default size: applyRowHeight() sets that size for all rows at once.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *columns = horizontalHeader();
    columns->hide();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);

    // Changes Qt makes from user input reach checkSelection(); the changes this class makes run
    // with m_quiet raised and call checkSelection() once when they finish.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quiet)
            checkSelection();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_quiet)
            checkSelection();
    });
    // Sets the first row height from the font before any rows are shown.
    applyRowHeight();
}

Listbox::~Listbox() = default;

// Installs the new delegate; the old one is deleted only when this list is its parent.
void Listbox::setDelegate(ListboxDelegate *delegate)
{
    QAbstractItemDelegate *old = itemDelegate();
    setItemDelegate(delegate);
    if (old && old != delegate && old->parent() == this)
        old->deleteLater();
}

// Rows -----------------------------------------------------------------------------------

void Listbox::addRow(const QString &cell0)
{
    // The row is stored first and announced at once unless a batch is open; lastIndex() names the
    // new row even before Qt has seen it.
    m_model->m_rows.push_back({QStringList{cell0}, {}});
    m_lastIndex = m_model->count() - 1;
    if (!m_batch)
        m_model->announcePending();
}

void Listbox::addRows(const QStringList &cell0s)
{
    // Empty input changes nothing, lastIndex() included.
    if (cell0s.isEmpty())
        return;
    m_model->m_rows.reserve(m_model->m_rows.size() + size_t(cell0s.size()));
    for (const QString &text : cell0s)
        m_model->m_rows.push_back({QStringList{text}, {}});
    m_lastIndex = m_model->count() - 1;
    if (!m_batch)
        m_model->announcePending();
}

void Listbox::addRow(QStringList cells, PictureRef picture)
{
    // Every row holds at least one cell.
    if (cells.isEmpty())
        cells.append(QString());
    m_model->m_rows.push_back({std::move(cells), std::move(picture)});
    m_lastIndex = m_model->count() - 1;
    if (!m_batch)
        m_model->announcePending();
}

// Only grows the store's capacity; nothing is added or announced.
void Listbox::reserveRows(qsizetype more)
{
    if (more > 0)
        m_model->m_rows.reserve(m_model->m_rows.size() + size_t(more));
}

void Listbox::insertRow(int row, const QString &cell0)
{
    // Pending rows are announced first, because an insert must lie within Qt's count. The row is
    // clamped, so -1 inserts at the top and a row past the end appends.
    m_model->announcePending();
    row = std::clamp(row, 0, m_model->count());
    ++m_quiet;
    m_model->beginInsertRows(QModelIndex(), row, row);
    m_model->m_rows.insert(m_model->m_rows.begin() + row, {QStringList{cell0}, {}});
    ++m_model->m_announced;
    m_model->endInsertRows();
    --m_quiet;
    m_lastIndex = row;
    // Reported rows at or after the insert move down one, so the insert alone is not a selection
    // change; checkSelection() reports only if Qt's selection differs from that.
    shiftReported(row, 1);
    checkSelection();
}

void Listbox::removeRow(int row)
{
    // Out-of-range rows are ignored.
    if (row < 0 || row >= m_model->count())
        return;
    removeRange(row, row);
}

void Listbox::removeRange(int first, int last)
{
    // Removes rows first..last; the callers shown pass an ordered range within the stored count.
    const int removed = last - first + 1;
    // A range that straddles the announced edge has its pending part announced first, so the
    // removal is one announced range.
    if (first < m_model->m_announced && last >= m_model->m_announced)
        m_model->announcePending();
    // Rows Qt hasn't seen yet are erased without telling it.
    if (first >= m_model->m_announced) {
        m_model->m_rows.erase(m_model->m_rows.begin() + first, m_model->m_rows.begin() + last + 1);
    } else {
        ++m_quiet;
        // The view would make the next row current, and a single-selection view would select
        // it too: a removed row leaves nothing selected in its place.
        const int current = selectionModel()->currentIndex().row();
        if (current >= first && current <= last)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        m_model->beginRemoveRows(QModelIndex(), first, last);
        m_model->m_rows.erase(m_model->m_rows.begin() + first, m_model->m_rows.begin() + last + 1);
        m_model->m_announced -= removed;
        m_model->endRemoveRows();
        --m_quiet;
    }
    // lastIndex() loses its row if that row was removed, and otherwise moves up by the count: with
    // 2..4 removed, 7 becomes 4.
    if (m_lastIndex >= first && m_lastIndex <= last)
        m_lastIndex = -1;
    else if (m_lastIndex > last)
        m_lastIndex -= removed;
    // A selected row that goes is a change; rows after it only move up.
    const bool wasSelected = m_reported.removeIf([&](int row) { return row >= first && row <= last; }) > 0;
    // Rows after the range move up, so with 2..4 gone a reported 7 becomes 4. The check is forced
    // when a reported row went, and otherwise reports only if Qt's selection differs.
    shiftReported(last + 1, -removed);
    checkSelection(wasSelected);
}

void Listbox::removeRows(const QList<int> &rows)
{
    // Gone flags drop duplicate and out-of-range rows, and the rest are grouped into runs of
    // adjacent rows: {7,3,4,9,8} gives runs 3..4 and 7..9.
    const int count = m_model->count();
    std::vector<char> gone(size_t(count), 0);
    for (int row : rows) {
        if (row >= 0 && row < count)
            gone[size_t(row)] = 1;
    }
    QList<QPair<int, int>> runs;
    QList<int> goneRows;
    for (int row = 0; row < count; ++row) {
        if (!gone[size_t(row)])
            continue;
        goneRows << row;
        if (!runs.isEmpty() && runs.last().second == row - 1)
            runs.last().second = row;
        else
            runs.append({row, row});
    }
    if (runs.isEmpty())
        return;
    // The row at the top of the view stays there (or the first that stays below it), as far
    // scrolled out of view as it was.
    int top = scrollPosition();
    // within is how many pixels of the top row are scrolled above the viewport; it is kept only
    // when that row stays.
    const int within = top < count && !gone[size_t(top)] ? qMax(0, -rowViewportPosition(top)) : 0;
    while (top < count && gone[size_t(top)])
        ++top;
    // topAfter is the top row's number once the removed rows above it are gone: top 10 with rows 2
    // and 5 removed becomes 8.
    const int topAfter = top - int(std::count_if(goneRows.cbegin(), goneRows.cend(), [top](int row) { return row < top; }));
    // Each removal costs Qt a pass over the list's rows (the header's sections, the rows after
    // it): a few runs go one by one, from the bottom up so the others keep their places.
    if (runs.size() <= 16 || m_batch) {
        for (auto run = runs.crbegin(); run != runs.crend(); ++run)
            removeRange(run->first, run->second);
    } else {
        // More than 16 runs outside a batch are removed with one model reset instead.
        refillWithout(gone, goneRows);
    }
    // In a batch Qt hasn't laid the change out yet, and an empty list has nowhere to scroll.
    if (m_batch || m_model->rowCount() == 0)
        return;
    updateGeometries();
    // Sets the scroll value in pixels, since the view scrolls per pixel and every row has one
    // height: topAfter 8, row height 20 and within 6 give 166.
    verticalScrollBar()->setValue(qMin(topAfter, m_model->rowCount() - 1) * qMax(1, rowHeight()) + within);
}

void Listbox::refillWithout(const std::vector<char> &gone, const QList<int> &goneRows)
{
    // Removes the flagged rows with one model reset, then restores what the reset clears: the
    // selection, the current row and the row numbers this class keeps.
    m_model->announcePending();
    const int count = m_model->count();
    std::vector<int> newIndex(size_t(count), -1);
    int kept = 0;
    for (int row = 0; row < count; ++row) {
        if (!gone[size_t(row)])
            newIndex[size_t(row)] = kept++;
    }
    // mapped gives a row's number after the removal, or -1 for a removed or out-of-range row: with
    // rows 1 and 3 gone out of 5, rows 0, 2 and 4 become 0, 1 and 2.
    const auto mapped = [&](int row) { return row >= 0 && row < count ? newIndex[size_t(row)] : -1; };

    // What stays selected (Qt's own rows, heading rows of pairs included), the current row,
    // and the row at the top of the view or the first that stays below it.
    QList<int> selected;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (mapped(row) >= 0)
                selected << mapped(row);
        }
    }
    // Sorted and made unique so runs of adjacent rows can be rebuilt as ranges below.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    const int current = mapped(selectionModel()->currentIndex().row());

    m_removing = true;
    // Keeps the reset's selection signals from reporting; the one check comes at the end.
    ++m_quiet;
    m_model->beginResetModel();
    std::vector<ListboxModel::Row> rows;
    rows.reserve(size_t(kept));
    for (int row = 0; row < count; ++row) {
        if (!gone[size_t(row)])
            rows.push_back(std::move(m_model->m_rows[size_t(row)]));
    }
    m_model->m_rows = std::move(rows);
    m_model->m_announced = kept;
    m_model->endResetModel();
    // The kept selected rows are selected again with one range per run of adjacent rows.
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    for (qsizetype i = 0; i < selected.size();) {
        qsizetype j = i;
        while (j + 1 < selected.size() && selected.at(j + 1) == selected.at(j) + 1)
            ++j;
        selection.append(QItemSelectionRange(m_model->index(selected.at(i), 0), m_model->index(selected.at(j), lastColumn)));
        i = j + 1;
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
    // The current row is restored without selecting anything.
    if (current >= 0)
        selectionModel()->setCurrentIndex(m_model->index(current, 0), QItemSelectionModel::NoUpdate);
    --m_quiet;
    m_removing = false;

    m_lastIndex = mapped(m_lastIndex);
    bool wasSelected = false;
    QList<int> reported;
    // Reported rows are renumbered; a reported row that was removed forces a report even if the
    // remaining selection matches.
    for (int row : std::as_const(m_reported)) {
        const int now = mapped(row);
        if (now < 0)
            wasSelected = true;
        else
            reported << now;
    }
    m_reported = std::move(reported);
    // rowsLeft names the removed rows by their old numbers, in ascending order.
    emit rowsLeft(goneRows);
    checkSelection(wasSelected);
}

void Listbox::deleteAllRows()
{
    // Clears the stored and announced rows with one reset; checkSelection() reports only if rows
    // were reported as selected before.
    ++m_quiet;
    m_model->beginResetModel();
    m_model->m_rows.clear();
    m_model->m_announced = 0;
    m_model->endResetModel();
    --m_quiet;
    m_lastIndex = -1;
    checkSelection();
}

int Listbox::listCount() const
{
    return m_model->count();
}

int Listbox::lastIndex() const
{
    return m_lastIndex;
}

QString Listbox::cell(int row, int column) const
{
    return m_model->cell(row, column);
}

void Listbox::setCell(int row, int column, const QString &text)
{
    // Cells past the row's end are padded with empty strings. An out-of-range row or a negative
    // column is ignored.
    if (row < 0 || row >= m_model->count() || column < 0)
        return;
    QStringList &cells = m_model->m_rows[size_t(row)].cells;
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    // The view repaints only for an announced row and a shown column; other cells are just stored.
    if (row < m_model->m_announced && column < m_model->m_columns) {
        const QModelIndex index = m_model->index(row, column);
        emit m_model->dataChanged(index, index, {Qt::DisplayRole});
    }
}

QString Listbox::text() const
{
    // The first cell of the row listIndex() names, or empty when no row is selected.
    const int row = listIndex();
    return row < 0 ? QString() : cell(row, 0);
}

void Listbox::setRowPicture(int row, PictureRef picture)
{
    if (row < 0 || row >= m_model->count())
        return;
    m_model->m_rows[size_t(row)].picture = std::move(picture);
    // Only column 0 draws a picture, so only that index is refreshed.
    if (row < m_model->m_announced)
        emit m_model->dataChanged(m_model->index(row, 0), m_model->index(row, 0));
}

PictureRef Listbox::rowPicture(int row) const
{
    if (row < 0 || row >= m_model->count())
        return nullptr;
    return m_model->row(row).picture;
}

void Listbox::sortByColumn(int column)
{
    // Sorts rows by one column's text, ignoring case and keeping equal keys in their order; fewer
    // than two rows need nothing.
    const int n = m_model->count();
    if (n < 2)
        return;
    // Rows listed in order already stay as they are: one pass instead of a sort.
    bool inOrder = true;
    for (int i = 1; i < n && inOrder; ++i)
        inOrder = QString::compare(m_model->cell(i - 1, column), m_model->cell(i, column), Qt::CaseInsensitive) <= 0;
    if (inOrder)
        return;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The keys are copied once, so each comparison doesn't look cells up again.
    std::vector<QString> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = m_model->cell(i, column);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseInsensitive) < 0;
    });
    // newIndexOf maps each old row to its sorted place, for lastIndex() and the reported rows.
    std::vector<int> newIndexOf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        newIndexOf[size_t(order[size_t(i)])] = i;

    ++m_quiet;
    m_model->permute(order);
    --m_quiet;
    if (m_lastIndex >= 0)
        m_lastIndex = newIndexOf[size_t(m_lastIndex)];
    for (int &row : m_reported) {
        if (row >= 0 && row < n)
            row = newIndexOf[size_t(row)];
    }
    // Reported rows stay ascending, as selectedRows() answers them, so a sort that only moves the
    // selection reports nothing.
    std::sort(m_reported.begin(), m_reported.end());
    checkSelection();
    viewport()->update();
}

void Listbox::beginUpdate()
{
    // Batches nest: rows are announced only when the outermost endUpdate() closes.
    ++m_batch;
}

void Listbox::endUpdate()
{
    // An endUpdate() with no open batch is ignored.
    if (m_batch == 0)
        return;
    if (--m_batch == 0)
        m_model->announcePending();
}

// Columns ---------------------------------------------------------------------------------

void Listbox::setColumnCount(int count)
{
    // There is at least one column. The model's column change runs quietly, then the widths are
    // laid out again.
    count = qMax(1, count);
    if (count == m_model->m_columns)
        return;
    ++m_quiet;
    if (count > m_model->m_columns) {
        m_model->beginInsertColumns(QModelIndex(), m_model->m_columns, count - 1);
        m_model->m_columns = count;
        m_model->endInsertColumns();
    } else {
        m_model->beginRemoveColumns(QModelIndex(), count, m_model->m_columns - 1);
        m_model->m_columns = count;
        m_model->endRemoveColumns();
    }
    --m_quiet;
    applyColumnWidths();
    checkSelection();
}

int Listbox::columnCount() const
{
    return m_model->m_columns;
}

void Listbox::setColumnWidths(const QString &widths)
{
    m_columnWidths = widths;
    applyColumnWidths();
}

void Listbox::applyColumnWidths()
{
    // Reads m_columnWidths as comma-separated entries, one per column: a percentage of the
    // viewport width, a pixel count, or '*' or blank for a share of what remains.
    const int n = m_model->m_columns;
    const int total = viewport()->width();
    const QStringList parts = m_columnWidths.split(QLatin1Char(','));
    std::vector<int> widths(size_t(n), -1); // -1: a share of what is left
    int used = 0;
    int shares = 0;
    for (int i = 0; i < n; ++i) {
        const QString part = i < parts.size() ? parts.at(i).trimmed() : QString();
        bool ok = false;
        if (part.endsWith(QLatin1Char('%'))) {
            const double percent = part.chopped(1).trimmed().toDouble(&ok);
            if (ok)
                widths[size_t(i)] = qMax(0, qRound(total * percent / 100.0));
        } else if (!part.isEmpty() && part != QLatin1String("*")) {
            const double pixels = part.toDouble(&ok);
            if (ok)
                widths[size_t(i)] = qMax(0, qRound(pixels));
        }
        if (widths[size_t(i)] < 0)
            ++shares;
        else
            used += widths[size_t(i)];
    }
    // Columns without a width of their own share the rest; with widths given for some
    // columns only, the others get what is left (often nothing, which hides them).
    const bool givenSome = !m_columnWidths.trimmed().isEmpty();
    const int rest = qMax(0, total - used);
    for (int i = 0; i < n; ++i) {
        int width = widths[size_t(i)];
        if (width < 0)
            width = shares ? rest / shares : 0;
        // With no widths string at all, every column gets an equal part: 3 columns in 400 pixels
        // get 133 each.
        if (!givenSome)
            width = total / n;
        // A zero width hides the column instead of drawing it zero wide.
        setColumnHidden(i, width <= 0);
        if (width > 0)
            setColumnWidth(i, width);
    }
}

void Listbox::setHasHeading(bool shown)
{
    horizontalHeader()->setVisible(shown);
}

bool Listbox::hasHeading() const
{
    return !horizontalHeader()->isHidden();
}

void Listbox::setHeading(int column, const QString &text)
{
    // Headings are padded up to the column with empty strings; a negative column is ignored.
    if (column < 0)
        return;
    while (m_model->m_headings.size() <= column)
        m_model->m_headings.append(QString());
    m_model->m_headings[column] = text;
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
}

// Selection -------------------------------------------------------------------------------

void Listbox::setSelectionType(SelectionType type)
{
    m_selectionType = type;
    ++m_quiet;
    // Multiple maps to Qt's extended selection, with Shift and Ctrl clicks; any other type maps to
    // single selection.
    setSelectionMode(type == Multiple ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
    --m_quiet;
    checkSelection();
}

void Listbox::setRowsInPairs(bool pairs)
{
    // The selection model widens later selections to pairs. checkSelection() runs because heading
    // rows then drop out of selectedRows().
    m_selection->setPairs(pairs);
    checkSelection();
}

bool Listbox::rowsInPairs() const
{
    return m_selection->pairs();
}

int Listbox::listIndex() const
{
    // Answers the current row while it is selected, otherwise the first selected row, and -1 when
    // none is selected.
    const QModelIndex current = selectionModel()->currentIndex();
    // A heading row that is current stands for the item of its pair.
    const int row = current.isValid() && rowsInPairs() && current.row() % 2 == 0 ? current.row() + 1 : current.row();
    if (current.isValid() && isSelected(row))
        return row;
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void Listbox::setListIndex(int row)
{
    m_model->announcePending();
    ++m_quiet;
    // A row out of range, -1 included, clears both the selection and the current row.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        // Otherwise the row becomes current and the only selected row, and it is scrolled into
        // view.
        const QModelIndex index = m_model->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                     | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    --m_quiet;
    checkSelection();
}

bool Listbox::isSelected(int row) const
{
    // A heading row of a pair never counts as selected, although the selection model selects it
    // together with its item.
    if (row < 0 || row >= m_model->rowCount() || (rowsInPairs() && row % 2 == 0))
        return false;
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void Listbox::setSelected(int row, bool selected)
{
    m_model->announcePending();
    // Nothing happens when the row is out of range or already in the requested state.
    if (row < 0 || row >= m_model->rowCount() || isSelected(row) == selected)
        return;
    const QModelIndex index = m_model->index(row, 0);
    ++m_quiet;
    if (!selected)
        selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    else if (m_selectionType == Single)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                     | QItemSelectionModel::Rows);
    else
        selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    --m_quiet;
    checkSelection();
}

void Listbox::selectRows(const QList<int> &rows)
{
    m_model->announcePending();
    // In single selection only the last row given is selected.
    if (m_selectionType == Single) {
        if (!rows.isEmpty())
            setSelected(rows.last(), true);
        return;
    }
    QList<int> adding;
    for (int row : rows) {
        if (row >= 0 && row < m_model->rowCount() && !isSelected(row))
            adding << row;
    }
    if (adding.isEmpty())
        return;
    // Rows not yet selected are added as ranges of adjacent rows: {5,2,3,3} gives 2..3 and 5.
    std::sort(adding.begin(), adding.end());
    adding.erase(std::unique(adding.begin(), adding.end()), adding.end());
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    for (qsizetype i = 0; i < adding.size();) {
        qsizetype j = i;
        while (j + 1 < adding.size() && adding.at(j + 1) == adding.at(j) + 1)
            ++j;
        selection.append(QItemSelectionRange(m_model->index(adding.at(i), 0), m_model->index(adding.at(j), lastColumn)));
        i = j + 1;
    }
    ++m_quiet;
    selectionModel()->select(selection, QItemSelectionModel::Select);
    --m_quiet;
    checkSelection();
}

void Listbox::deselectRows(const QList<int> &rows)
{
    m_model->announcePending();
    const QList<int> before = selectedRows();
    QList<int> going = rows;
    std::sort(going.begin(), going.end());
    QList<int> kept;
    // before comes ascending from selectedRows(), so going is sorted for set_difference.
    std::set_difference(before.begin(), before.end(), going.begin(), going.end(), std::back_inserter(kept));
    // When no selected row is among those given, the selection stays and nothing is reported.
    if (kept.size() == before.size())
        return;
    // The rows that stay are selected anew on an empty selection: deselecting thousands of
    // rows from a selection one range at a time costs Qt a time that grows with their square.
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    for (qsizetype i = 0; i < kept.size();) {
        qsizetype j = i;
        while (j + 1 < kept.size() && kept.at(j + 1) == kept.at(j) + 1)
            ++j;
        selection.append(QItemSelectionRange(m_model->index(kept.at(i), 0), m_model->index(kept.at(j), lastColumn)));
        i = j + 1;
    }
    ++m_quiet;
    selectionModel()->clearSelection();
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
    --m_quiet;
    checkSelection();
}

QList<int> Listbox::selectedRows() const
{
    // Collects the rows of every selected range, leaving out the heading rows of pairs, and
    // returns them ascending without duplicates.
    QList<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    const bool pairs = rowsInPairs();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!pairs || row % 2 == 1)
                rows.append(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int Listbox::selCount() const
{
    return int(selectedRows().size());
}

void Listbox::checkSelection(bool force)
{
    // Emits change() when the selected rows differ from the last reported, or always when force is
    // set.
    QList<int> now = selectedRows();
    if (!force && now == m_reported)
        return;
    // Recorded before the signal: a handler that changes the selection again reports anew.
    m_reported = std::move(now);
    emit change();
}

void Listbox::shiftReported(int from, int delta)
{
    // Adds delta to each reported row at or after from; removals pass a negative delta.
    for (int &row : m_reported) {
        if (row >= from)
            row += delta;
    }
}

// Scrolling and geometry --------------------------------------------------------------------

int Listbox::scrollPosition() const
{
    // rowAt(0) is -1 for an empty list, which is answered as 0.
    return qMax(0, rowAt(0));
}

void Listbox::setScrollPosition(int row)
{
    m_model->announcePending();
    if (m_model->rowCount() == 0)
        return;
    // Scrolls so the row, clamped to the list, sits at the top of the view.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
}

QFont Listbox::textFont() const
{
    QFont f = font();
    // m_textSize, when set, is applied to the widget's font as a pixel size rounded to at least 1.
    if (m_textSize > 0)
        f.setPixelSize(qMax(1, qRound(m_textSize)));
    return f;
}

void Listbox::setTextSize(double points)
{
    // A negative size becomes 0, which keeps the widget's own font size.
    m_textSize = qMax(0.0, points);
    applyRowHeight();
    viewport()->update();
}

void Listbox::setDefaultRowHeight(int pixels)
{
    m_fixedRowHeight = qMax(0, pixels);
    applyRowHeight();
}

void Listbox::setMinimumRowHeight(int pixels)
{
    m_minimumRowHeight = qMax(0, pixels);
    applyRowHeight();
}

int Listbox::rowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void Listbox::applyRowHeight()
{
    // Uses the fixed height if set, otherwise the text font's line height plus 4, never below the
    // minimum: a 16-pixel line gives 20, or 24 with a minimum of 24.
    const int height = qMax(m_minimumRowHeight, m_fixedRowHeight > 0 ? m_fixedRowHeight
                                                                     : QFontMetrics(textFont()).height() + 4);
    if (verticalHeader()->defaultSectionSize() != height)
        verticalHeader()->setDefaultSectionSize(height);
}

int Listbox::rowFromXY(int x, int y) const
{
    // Points left of, right of or above the viewport answer -1, and rowAt() answers -1 below the
    // last row too.
    if (x < 0 || x >= viewport()->width() || y < 0)
        return -1;
    return rowAt(y);
}

void Listbox::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Percentage and share widths depend on the viewport width, so they are laid out again.
    applyColumnWidths();
}

void Listbox::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The row height follows a font change unless a fixed height is set.
    if (event->type() == QEvent::FontChange)
        applyRowHeight();
}

// Keys and mouse ----------------------------------------------------------------------------

void Listbox::keyPressEvent(QKeyEvent *event)
{
    // The keyDown hook, when set, sees each key first by name; answering true keeps the key from
    // the table's own navigation.
    if (keyDown && keyDown(keyName(event), event->modifiers())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void Listbox::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_pressTaken = false;
    // A hook that answers true takes the press, and mouseReleaseEvent() then skips the table's
    // handling of its release.
    if (mouseDown && mouseDown(pos.x(), pos.y(), event)) {
        m_pressTaken = true;
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && rowAt(pos.y()) < 0) {
        // A click below the last row clears the selection.
        setFocus(Qt::MouseFocusReason);
        // Clears both the selection and the current row, and reports the change.
        setListIndex(-1);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void Listbox::mouseReleaseEvent(QMouseEvent *event)
{
    // A press the hook took is not the list's: neither is its release.
    if (!m_pressTaken)
        QTableView::mouseReleaseEvent(event);
    m_pressTaken = false;
    // The mouseUp hook hears every release, whether the press was taken or not.
    if (mouseUp) {
        const QPoint pos = event->position().toPoint();
        mouseUp(pos.x(), pos.y());
    }
}

void Listbox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The table handles the double click first; only the left button emits doubleClick().
    if (event->button() == Qt::LeftButton)
        emit doubleClick();
}

// Drag and drop -----------------------------------------------------------------------------

QString Listbox::dragMimeType()
{
    return QStringLiteral("application/x-quillory-fontnames");
}

QMimeData *Listbox::makeDragData(const QString &text)
{
    auto *data = new QMimeData;
    // The text goes as UTF-8 together with the process id, which acceptsDrag() and dragText() both
    // require.
    data->setData(dragMimeType(), text.toUtf8());
    data->setData(QLatin1String(processMimeType), processId());
    return data;
}

QString Listbox::dragText(const QMimeData *data)
{
    if (!madeHere(data) || !data->hasFormat(dragMimeType()))
        return QString();
    const QString text = QString::fromUtf8(data->data(dragMimeType()));
    // Text from this process is never null, so an empty text received can be told apart from the
    // null answer for foreign data.
    return text.isNull() ? QStringLiteral("") : text;
}

static void updateDragModes(Listbox *list, bool dragOut, bool drop, bool reorder)
{
    // Reordering needs both dragging out and dropping in, and the drop indicator shows only while
    // reordering is on.
    list->setDragEnabled(dragOut || reorder);
    list->setAcceptDrops(drop || reorder);
    list->viewport()->setAcceptDrops(drop || reorder);
    list->setDropIndicatorShown(reorder);
    if ((dragOut || reorder) && (drop || reorder))
        list->setDragDropMode(QAbstractItemView::DragDrop);
    else if (dragOut || reorder)
        list->setDragDropMode(QAbstractItemView::DragOnly);
    else if (drop)
        list->setDragDropMode(QAbstractItemView::DropOnly);
    else
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
}

void Listbox::setEnableDrag(bool enable)
{
    m_dragEnabled = enable;
    updateDragModes(this, m_dragEnabled, m_acceptDrop, m_dragReorder);
}

void Listbox::setAcceptTextDrop(bool accept)
{
    m_acceptDrop = accept;
    updateDragModes(this, m_dragEnabled, m_acceptDrop, m_dragReorder);
}

void Listbox::setDragReorder(bool enable)
{
    m_dragReorder = enable;
    updateDragModes(this, m_dragEnabled, m_acceptDrop, m_dragReorder);
}

bool Listbox::acceptsDrag(const QMimeData *data) const
{
    // Only text drags made by this process are accepted, and only while text drops are enabled.
    return m_acceptDrop && madeHere(data) && data->hasFormat(dragMimeType());
}

// The rows a reorder drag of this list carries, or none when the data is not this list's.
static QList<int> movedRows(const Listbox *list, const QMimeData *data)
{
    QList<int> rows;
    if (!list->dragReorder() || !madeHere(data) || !data->hasFormat(QLatin1String(rowMoveMimeType)))
        return rows;
    const QByteArray payload = data->data(QLatin1String(rowMoveMimeType));
    const int semicolon = payload.indexOf(';');
    // The part before ';' must be this list's address, so rows dragged from another list in this
    // process don't count as a move here.
    if (semicolon < 0
        || payload.left(semicolon).toULongLong() != quintptr(list))
        return rows;
    for (const QByteArray &part : payload.mid(semicolon + 1).split(',')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        // Out-of-range rows are dropped; an empty result means the data is not a reorder of this
        // list.
        if (ok && row >= 0 && row < list->listCount())
            rows.append(row);
    }
    return rows;
}

QMimeData *Listbox::createDragData()
{
    // No drag starts without selected rows.
    m_model->announcePending();
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return nullptr;
    QMimeData *data = nullptr;
    // With dragging out on, the dragRow hook's text is carried; empty text adds nothing.
    if (m_dragEnabled && dragRow) {
        const QString text = dragRow();
        if (!text.isEmpty())
            data = makeDragData(text);
    }
    if (m_dragReorder) {
        if (!data) {
            data = new QMimeData;
            data->setData(QLatin1String(processMimeType), processId());
        }
        // With reordering on, the data also carries this list's address and the selected rows,
        // ascending, as "<address>;3,4,9".
        QByteArray payload = QByteArray::number(quintptr(this)) + ';';
        for (int i = 0; i < rows.size(); ++i)
            payload += (i ? "," : "") + QByteArray::number(rows.at(i));
        data->setData(QLatin1String(rowMoveMimeType), payload);
    }
    return data;
}

void Listbox::startDrag(Qt::DropActions)
{
    QMimeData *data = createDragData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // A move is offered only while reordering is on; copy is the default action.
    drag->exec(m_dragReorder ? Qt::MoveAction | Qt::CopyAction : Qt::CopyAction, Qt::CopyAction);
}

void Listbox::dragEnterEvent(QDragEnterEvent *event)
{
    // A reorder drag of this list is taken as a move without a dragOver signal; an accepted text
    // drag reports its position and the row under it.
    if (!movedRows(this, event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    if (acceptsDrag(event->mimeData())) {
        event->acceptProposedAction();
        const QPoint pos = event->position().toPoint();
        emit dragOver(pos.x(), pos.y(), rowFromXY(pos.x(), pos.y()));
        return;
    }
    event->ignore();
}

void Listbox::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool reorder = !movedRows(this, event->mimeData()).isEmpty();
    if (!reorder && !acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    if (reorder) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
        emit dragOver(pos.x(), pos.y(), rowFromXY(pos.x(), pos.y()));
    }
    // Near the top or bottom edge, within 16 pixels or a quarter of a short viewport, the view
    // starts scrolling by itself.
    const int margin = qMin(16, viewport()->height() / 4);
    if (pos.y() < margin || pos.y() > viewport()->height() - margin)
        startAutoScroll();
}

void Listbox::dragLeaveEvent(QDragLeaveEvent *event)
{
    // Leaving the list stops auto-scroll and emits dragExit().
    stopAutoScroll();
    event->accept();
    emit dragExit();
}

void Listbox::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    const QPoint pos = event->position().toPoint();
    const QList<int> moved = movedRows(this, event->mimeData());
    if (!moved.isEmpty()) {
        // The moved rows go before the row under the drop (after it in its lower half).
        int target = rowAt(pos.y());
        if (target < 0)
            target = m_model->count();
        else if (pos.y() > rowViewportPosition(target) + rowHeight() / 2)
            ++target;
        // before counts the moved rows above the target, which lower the target once they are
        // taken out. Rows {1,2} dropped at 5 in 7 rows give 0,3,4,1,2,5,6.
        const int before = int(std::count_if(moved.begin(), moved.end(),
                                             [target](int r) { return r < target; }));
        std::vector<int> order;
        order.reserve(size_t(m_model->count()));
        for (int r = 0; r < m_model->count(); ++r) {
            if (!moved.contains(r))
                order.push_back(r);
        }
        const int insertAt = target - before;
        order.insert(order.begin() + insertAt, moved.begin(), moved.end());
        std::vector<int> newIndexOf(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            newIndexOf[size_t(order[i])] = int(i);
        ++m_quiet;
        // The permutation carries the selection with its rows; the reported rows and lastIndex()
        // are renumbered the same way.
        m_model->permute(order);
        --m_quiet;
        for (int &row : m_reported) {
            if (row >= 0 && row < int(newIndexOf.size()))
                row = newIndexOf[size_t(row)];
        }
        std::sort(m_reported.begin(), m_reported.end());
        if (m_lastIndex >= 0)
            m_lastIndex = newIndexOf[size_t(m_lastIndex)];
        event->setDropAction(Qt::MoveAction);
        event->accept();
        viewport()->update();
        checkSelection();
        // rowsReordered names the first new place of the moved rows.
        emit rowsReordered(insertAt);
        return;
    }
    // A text drop from this process emits the text and the row under the drop (-1 below the last
    // row), then emits dragExit().
    if (!acceptsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QString text = dragText(event->mimeData());
    emit dropObject(text, rowFromXY(pos.x(), pos.y()));
    emit dragExit();
}

} // namespace platform
