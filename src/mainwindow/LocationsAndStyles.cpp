// The font locations list, the B and I toggles and the sample size slider of the main window.

#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/MainList.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "platform/Application.h"
#include "platform/Text.h"
#include "settings/Preferences.h"
#include "shell/ProjectPictures.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>

namespace text = platform::text;

namespace {

// Shows a toolbar item (by name) as not pushed.
void showNotPushed(QToolBar *toolbar, const QString &item)
{
    if (!toolbar)
        return;
    for (QAction *action : toolbar->actions()) {
        if (action->objectName() == item)
            action->setChecked(false);
    }
}

} // namespace

void FontViewerWindow::Listbox4_Open()
{
    platform::Listbox *list = Listbox4();
    list->setRowPicture(0, ProjectPictures::Home16());
    list->setRowPicture(1, ProjectPictures::SystemSm());
    list->setRowPicture(2, ProjectPictures::ComputerBlue2Sm());
}

void FontViewerWindow::Listbox4_Change()
{
    static const char *const kSets[] = {"Users", "System", "Library"};
    const int row = Listbox4()->listIndex();
    if (row >= 0) {
        // A click that comes while another listing walks does nothing.
        if (platform::busy())
            return;
        groupsListbox()->setListIndex(-1);
        if (row < 3)
            listFontsFast(QString::fromLatin1(kSets[row]));
    }
    showNotPushed(Toolbar11(), toolitems::Installed);
    showNotPushed(Toolbar11(), toolitems::Folder);
}

bool FontViewerWindow::Listbox4_CellBackgroundPaint(platform::CellPaint &cell)
{
    cell.g->fillRect(cell.rect, QColor(223, 228, 234));
    return false;
}

void FontViewerWindow::Slider1_Open()
{
    // A setting without a number keeps the layout's value.
    const int size = text::valInt(Preferences::instance().vSize());
    if (size > 0)
        Slider1()->setValue(size);
    CatalogueState::instance().setSampleSize(Slider1()->value());
}

void FontViewerWindow::Slider1_ValueChanged()
{
    const int size = Slider1()->value();
    CatalogueState::instance().setSampleSize(size);
    const bool selectionShown = mainList()->selectionInView();
    MainListbox()->setTextSize(size);
    if (selectionShown)
        mainList()->keepSelectionInView();
    EditField3()->setText(text::str(size));
    // The copy field's text, and what is typed into it later, takes the size.
    QTextEdit *copyField = styleFld();
    QFont font = copyField->font();
    font.setPixelSize(size);
    copyField->setFont(font);
    QTextCharFormat sized;
    sized.setProperty(QTextFormat::FontPixelSize, size);
    QTextCursor all(copyField->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(sized);
    QTextCharFormat typing = copyField->currentCharFormat();
    typing.setProperty(QTextFormat::FontPixelSize, size);
    copyField->setCurrentCharFormat(typing);
}

// Redraws the sample rows in the style the toggles now say, keeping the user's place.
void FontViewerWindow::relistForStyle()
{
    platform::Listbox *list = MainListbox();
    // A folder's or collection's rows are kept as they are (the painting reads the toggles),
    // and so are the rows while another listing walks.
    const bool groupShown = DictGlobals::groupListed && CatalogueState::instance().fontSet() == FontSet::Group;
    if (platform::busy() || DictGlobals::uninstalledListed || (DictGlobals::groupListed && !groupShown)) {
        list->viewport()->update();
        return;
    }
    const QList<int> selected = list->selectedRows();
    const int remembered = selected.isEmpty() ? -1 : selected.constFirst();
    const int scroll = list->scrollPosition();
    const bool selectionShown = mainList()->selectionInView();

    if (groupShown) {
        // The group is read again from its file (the sidebar's selected group); a group view
        // the sidebar does not show keeps its rows.
        if (!relistGroupView(CatalogueState::instance().fontSetName())) {
            list->viewport()->update();
            return;
        }
    } else {
        listFontsFast(CatalogueState::instance().fontSetName());
    }

    // A place beyond the rebuilt list is not put back.
    if (remembered < 0)
        list->setListIndex(-1);
    else if (remembered < list->listCount())
        list->setListIndex(remembered);
    if (scroll < list->listCount())
        list->setScrollPosition(scroll);
    if (selectionShown)
        mainList()->keepSelectionInView();
}

void FontViewerWindow::boldBtn_Action()
{
    CatalogueState &state = CatalogueState::instance();
    state.setStyle(boldBtn()->isChecked(), state.italic());
    relistForStyle();
}

void FontViewerWindow::ItalicBtn_Action()
{
    CatalogueState &state = CatalogueState::instance();
    state.setStyle(state.bold(), ItalicBtn()->isChecked());
    relistForStyle();
}
