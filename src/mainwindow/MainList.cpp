// The main list's behaviour towards the user: the selection kept on sample rows and what
// follows the selected family, the arrow keys, double click, drag, the contextual
// "Add to group:" menu, the group information line and the painting of the two kinds of rows.

#include "mainwindow/MainList.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/FamilyRows.h"
#include "catalogue/ListColors.h"
#include "catalogue/ListPainting.h"
#include "fonts/FontKit.h"
#include "groups/GroupMembership.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "mainwindow/CharacterDisplayGlyphs.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/MainListDelegate.h"
#include "mainwindow/SampleBar.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/Text.h"

#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

namespace text = platform::text;

namespace {

// Enables or disables a toolbar item found by its name (letter case ignored); a toolbar that
// does not have the item yet is left alone.
void setToolItemEnabled(QToolBar *toolbar, const QString &name, bool enabled)
{
    if (!toolbar)
        return;
    const auto actions = toolbar->findChildren<QAction *>();
    for (QAction *action : actions) {
        if (text::equals(action->objectName(), name)) {
            action->setEnabled(enabled);
            return;
        }
    }
    for (QAction *action : toolbar->actions()) {
        if (text::equals(action->objectName(), name)) {
            action->setEnabled(enabled);
            return;
        }
    }
    const auto buttons = toolbar->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (text::equals(button->objectName(), name)) {
            button->setEnabled(enabled);
            return;
        }
    }
}

// The command key: Ctrl (Qt gives the Mac's Command key as Ctrl).
bool commandKeyDown()
{
    return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
}

bool isContextualClick(const QMouseEvent *event)
{
    if (!event)
        return false;
    if (event->button() == Qt::RightButton)
        return true;
#ifdef Q_OS_MACOS
    // Control-click (Qt's Meta on a Mac).
    return event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier);
#else
    return false;
#endif
}

// A text area's whole text in one font.
void setStyledText(QTextEdit *field, const QString &content, const QFont &font)
{
    field->setFont(font);
    field->setPlainText(content);
    QTextCharFormat format;
    format.setFont(font);
    QTextCursor all(field->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    field->setCurrentCharFormat(format);
}

} // namespace

MainList::MainList(FontViewerWindow *window)
    : QObject(window)
    , m_window(window)
{
    platform::Listbox *list = this->list();
    list->setDelegate(new MainListDelegate(list, this));
    list->keyDown = [this](const QString &key, Qt::KeyboardModifiers) { return MainListbox_KeyDown(key); };
    list->setTabKeyNavigation(false);
    list->mouseDown = [this](int x, int y, QMouseEvent *event) { return MainListbox_MouseDown(x, y, event); };
    list->mouseUp = [this](int x, int y) { MainListbox_MouseUp(x, y); };
    list->dragRow = [this] { return MainListbox_DragRow(); };
    connect(list, &platform::Listbox::change, this, &MainList::MainListbox_Change);
    connect(list, &platform::Listbox::doubleClick, this, &MainList::MainListbox_DoubleClick);
    // Remembered rows belong to the listing they were made in: every refill forgets them, so
    // a later Command-click or drag never brings back rows of an earlier listing.
    connect(list->model(), &QAbstractItemModel::modelReset, this, [this, list] {
        if (!list->removingRows())
            m_window->arraybox()->deleteAllRows();
    });
    // Rows removed (Install, the trash) leave the remembered rows too, and the rows below move
    // up with them, so that a remembered row is always the family it was.
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { forgetRemovedRows(first, last); });
    connect(list, &platform::Listbox::rowsLeft, this, &MainList::forgetRemovedRowsOf);
    // A family's two rows are selected together, so a run of families is one range of the
    // selection; the list reports only the sample rows as selected, and draws only them so.
    list->setRowsInPairs(true);
    // A large group is indexed between events: the selection's line comes when it is known.
    connect(&GroupMembership::instance(), &GroupMembership::known, this, &MainList::showGroupLine);
}

platform::Listbox *MainList::list() const
{
    return m_window->MainListbox();
}

void MainList::addFamilyPair(const FamilyRow &row, const QString &sample)
{
    platform::Listbox *list = this->list();
    list->addRow(QStringList{row.name}, row.picture);
    list->addRow(QStringList{sample, row.name, row.path}, nullptr);
}

void MainList::setSampleText(const QString &sample)
{
    platform::Listbox *list = this->list();
    for (int family = 0; family < familypair::familyCount(list->listCount()); ++family)
        list->setCell(familypair::sampleRow(family), 0, sample);
}

void MainList::writeFamilyRows(const FamilyRows &rows, const QString &sample, const std::function<void()> &breath)
{
    platform::Listbox *list = this->list();
    list->beginUpdate();
    if (list->listCount() > 0) // a listing that ran while this one let events run
        list->deleteAllRows();
    list->reserveRows(2 * qsizetype(rows.size()));
    // The rows are at least as tall as the tallest name's band, so that no band is cut.
    const QFont nameFont = listpainting::nameRowFont();
    int bandHeight = 0;
    for (const FamilyRow &row : rows) {
        addFamilyPair(row, sample);
        bandHeight = qMax(bandHeight, listpainting::namePlace(row.name, nameFont).height);
        if (breath)
            breath();
    }
    list->setMinimumRowHeight(bandHeight);
    list->endUpdate();
}

QRect MainList::nameBandOf(const platform::CellPaint &cell)
{
    if (m_bandRow != cell.row || m_bandName != list()->cell(cell.row, 0)) {
        m_bandRow = cell.row;
        m_bandName = list()->cell(cell.row, 0);
        m_namePlace = listpainting::namePlace(m_bandName);
    }
    return listpainting::nameBand(cell.rect, m_window->Slider1()->value(), m_namePlace.height);
}

bool MainList::MainListbox_CellBackgroundPaint(platform::CellPaint &cell)
{
    if (familypair::isSampleRow(cell.row)) {
        cell.ground = listcolors::sampleGround(cell.palette);
        cell.g->fillRect(cell.rect, cell.ground);
        return false;
    }
    cell.ground = listcolors::nameBand(cell.palette);
    cell.g->fillRect(nameBandOf(cell), cell.ground);
    return false;
}

bool MainList::MainListbox_CellTextPaint(platform::CellPaint &cell)
{
    if (familypair::isNameRow(cell.row)) {
        // The name (and its picture) inside its band.
        cell.font = listpainting::nameRowFont();
        cell.color = listcolors::nameText(cell.palette);
        cell.rect = nameBandOf(cell).translated(0, m_namePlace.offset);
        return false;
    }
    if (cell.column != 0)
        return true;
    platform::Listbox *list = this->list();
    const QColor ground = listcolors::sampleGround(cell.palette);
    listpainting::drawSample(cell.g, cell.rect,
                             {list->cell(cell.row, 1), list->cell(cell.row, 0), m_window->Slider1()->value(),
                              CatalogueState::instance().bold(), CatalogueState::instance().italic(), cell.selected,
                              cell.color, ground, listcolors::markText(cell.palette, ground)});
    return true;
}

void MainList::MainListbox_Change()
{
    platform::Listbox *list = this->list();
    const int current = list->listIndex();

    if (current < 0) {
        setToolItemEnabled(m_window->Toolbar11(), toolitems::Install, false);
        m_window->sampleBar()->setStyleEnabled(false);
    } else {
        if (!selectingMultiple) {
            platform::Listbox *remembered = m_window->arraybox();
            if (!commandKeyDown())
                remembered->deleteAllRows();
            remembered->addRow(text::str(current));
        }
        SelectMultiple();

        if (CatalogueState::instance().fontSet() == FontSet::Uninstalled) {
            setToolItemEnabled(m_window->Toolbar11(), toolitems::Install, true);
        } else if (CatalogueState::instance().fontSet() == FontSet::FontBookCollections) {
            setToolItemEnabled(m_window->Toolbar11(), toolitems::Install, false);
            setToolItemEnabled(m_window->Toolbar11(), toolitems::GroupEditor, false);
        } else {
            setToolItemEnabled(m_window->Toolbar11(), toolitems::Install, false);
        }
        m_window->sampleBar()->setStyleEnabled(true);

        if (familypair::isNameRow(current)) {
            // A name row hands the selection to its sample row; the change that raises does
            // the rest.
            if (current + 1 < list->listCount()) {
                list->setListIndex(current + 1);
                return;
            }
        } else {
            const QString family = list->cell(current, 1);
            showGroupLine();
            setStyledText(m_window->styleFld(), list->cell(current, 0),
                          fonts::FontKit::instance().fontFor(family, m_window->Slider1()->value()));
        }
    }

    // The selected family, told once and only from a sample row: the display window,
    // character sheet and information window follow it through the shared state.
    const int sampleRow = list->listIndex();
    if (familypair::isSampleRow(sampleRow))
        CatalogueState::instance().setCurrentFamily(list->cell(sampleRow, 1), list->cell(sampleRow, 2));
    else if (sampleRow < 0)
        CatalogueState::instance().setCurrentFamily(QString(), QString());

    DeselectNameRows();
    listRow = list->listIndex();
    if (listRow > 0) {
        // Its layer draws the family's own glyphs (the display's font stays the interface's:
        // a font of the family would cost Qt a match over every installed font).
        QTextEdit *display = m_window->displayfld();
        CharacterDisplayGlyphs::install(display)->setFamily(list->cell(listRow - 1, 0));
        m_window->fitCharacterDisplay();
    }
}

void MainList::SelectMultiple()
{
    // A run started from inside another (through the change event) leaves the work to it.
    if (selectingMultiple)
        return;
    selectingMultiple = true;
    platform::Listbox *list = this->list();
    platform::Listbox *remembered = m_window->arraybox();
    QList<int> rows;
    for (int i = 0; i < remembered->listCount(); ++i) {
        const int row = text::valInt(remembered->cell(i, 0));
        // Name rows never stay selected; selecting one again would only be undone.
        if (row >= 0 && row < list->listCount() && familypair::isSampleRow(row))
            rows << row;
    }
    // All at once: thousands of remembered families (a place kept over a relisting) are one
    // change, and a few ranges of the selection.
    list->selectRows(rows);
    selectingMultiple = false;
}

void MainList::forgetRemovedRows(int first, int last)
{
    platform::Listbox *remembered = m_window->arraybox();
    const int removed = last - first + 1;
    for (int i = remembered->listCount() - 1; i >= 0; --i) {
        const int row = text::valInt(remembered->cell(i, 0));
        if (row >= first && row <= last)
            remembered->removeRow(i);
        else if (row > last)
            remembered->setCell(i, 0, text::str(row - removed));
    }
}

void MainList::forgetRemovedRowsOf(const QList<int> &rows)
{
    platform::Listbox *remembered = m_window->arraybox();
    for (int i = remembered->listCount() - 1; i >= 0; --i) {
        const int row = text::valInt(remembered->cell(i, 0));
        const auto below = std::lower_bound(rows.cbegin(), rows.cend(), row);
        if (below != rows.cend() && *below == row)
            remembered->removeRow(i);
        else if (below != rows.cbegin())
            remembered->setCell(i, 0, text::str(row - int(below - rows.cbegin())));
    }
}

bool MainList::selectionInView() const
{
    platform::Listbox *list = this->list();
    const int row = list->listIndex();
    return row >= 0 && list->visualRect(list->model()->index(row, 0)).intersects(list->viewport()->rect());
}

void MainList::keepSelectionInView()
{
    platform::Listbox *list = this->list();
    const int row = list->listIndex();
    if (row < 0)
        return;
    // The scroll range first follows the rows' new height.
    list->doItemsLayout();
    if (row > 0)
        list->scrollTo(list->model()->index(row - 1, 0));
    list->scrollTo(list->model()->index(row, 0));
}

void MainList::DeselectNameRows()
{
    platform::Listbox *list = this->list();
    // All in one change: one change per row would run the selection handler inside itself
    // once for every selected name row (thousands after a Shift-click far down the list).
    QList<int> names;
    for (int row : list->selectedRows()) {
        if (familypair::isNameRow(row))
            names << row;
    }
    list->deselectRows(names);
}

bool MainList::MainListbox_KeyDown(const QString &key)
{
    platform::Listbox *list = this->list();
    // One row value decides both the bound and the move, so the selection stays in the list.
    const int from = list->listIndex();
    const int last = list->listCount() - 1;
    // Page Up and Page Down move by the families one screen of the list shows.
    const int page = 2 * qMax(1, list->viewport()->height() / qMax(1, list->rowHeight()) / 2);
    if (key == QLatin1String("down")) {
        if (from + 2 <= last)
            list->setListIndex(from + 2);
    } else if (key == QLatin1String("up")) {
        if (from - 2 >= 0)
            list->setListIndex(from - 2);
    } else if (key == QLatin1String("pagedown")) {
        if (from + 2 <= last)
            list->setListIndex(qMin(from + page, familypair::lastSampleRow(last + 1)));
    } else if (key == QLatin1String("pageup")) {
        if (from - 2 >= 0)
            list->setListIndex(qMax(from - page, 1));
    } else if (key == QLatin1String("home")) {
        if (last >= 1)
            list->setListIndex(1);
    } else if (key == QLatin1String("end")) {
        if (last >= 1)
            list->setListIndex(familypair::lastSampleRow(last + 1));
    } else if (key == QLatin1String("tab") || key == QLatin1String("backtab")) {
        // Tab moves the keyboard focus on, as everywhere else.
        return false;
    }
    return true;
}

bool MainList::MainListbox_MouseDown(int x, int y, QMouseEvent *event)
{
    platform::Listbox *list = this->list();
    const int row = list->rowFromXY(x, y);
    if (!isContextualClick(event))
        return false;

    list->setListIndex(row);
    if (CatalogueState::instance().fontSet() == FontSet::Uninstalled || !familypair::isSampleRow(row))
        return true;
    if (!platform::applicationSupportFolder().isValid())
        return true;

    QStringList items{QStringLiteral("Add to group:"), QStringLiteral("-")};
    items += contextMenuGroupNames();

    // The family of the row the click selected (a name row would have been forwarded), taken
    // before the menu runs: the list may change while it is open.
    const int current = list->listIndex();
    const QString family = current >= 0 ? list->cell(current, 1) : QString();
    const QString chosen = platform::contextMenu(items, m_window);
    if (!chosen.isEmpty() && chosen != QLatin1String("Add to group:") && chosen != QLatin1String("-")
        && !family.isEmpty())
        CatalogueState::instance().requestAddToGroup(chosen, family);
    return false;
}

void MainList::MainListbox_MouseUp(int, int)
{
    DeselectNameRows();
}

void MainList::MainListbox_DoubleClick()
{
    platform::Listbox *list = this->list();
    const int current = list->listIndex();
    if (current < 0)
        return;
    if (DictGlobals::uninstalledListed) {
        const QString path = list->cell(current, 2);
        if (path.isEmpty())
            return;
        const platform::FolderItem file(path);
        // A file no program opens is told, with its name.
        if (file.exists() && !file.isFolder())
            platform::showFile(file.absolutePath(), m_window);
        return;
    }
    CatalogueState::instance().requestDisplay(list->cell(current, 1));
}

QString MainList::MainListbox_DragRow()
{
    if (DictGlobals::uninstalledListed)
        return {};
    platform::Listbox *list = this->list();
    QString dragText;
    for (int row : list->selectedRows())
        dragText += list->cell(row, 1) + QLatin1Char('\r');
    return dragText.trimmed();
}

platform::FolderItem MainList::groupsFolder()
{
    return GroupStore::folder();
}

QStringList MainList::contextMenuGroupNames()
{
    return GroupStore::names();
}

QString MainList::getMyGroup(const QString &family)
{
    return GroupMembership::instance().groupLine(family);
}

void MainList::showGroupLine()
{
    platform::Listbox *list = this->list();
    const int row = list->listIndex();
    // The collections' view shows no group info line.
    if (!familypair::isSampleRow(row) || m_window->groupsSidebar()->showsCollections())
        return;
    // The line of another family never stands beside this one while the groups are indexed.
    if (!GroupMembership::instance().makeKnown()) {
        m_window->GroupText()->setText(QString());
        return;
    }
    m_window->GroupText()->setText(getMyGroup(list->cell(row, 1)));
}
