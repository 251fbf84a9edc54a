// The main window's toolbar: its events, the dispatch of a click by item name and the
// "Jump To" menu of "Go To"; and the binding of the window's own menu commands.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/DictGlobals.h"
#include "catalogue/FamilyRows.h"
#include "display/DisplayWindow.h"
#include "display/FavoritesWindow.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/NewSearchWindow.h"
#include "platform/Application.h"
#include "platform/MenuBar.h"
#include "settings/DialogHelpers.h"
#include "settings/FontURLs.h"
#include "specimens/CharMapWindow.h"
#include "specimens/CharSheetWindow.h"
#include "specimens/FontIdentityWindow.h"

#include <QAction>
#include <QMenu>

void FontViewerWindow::connectToolbarAndMenus()
{
    EditorBtn *toolbar = Toolbar11();
    connect(toolbar, &EditorBtn::action, this, [this](QAction *item) { Toolbar11_Action(Toolbar11(), item); });
    connect(toolbar, &EditorBtn::opened, this, [this] { Toolbar11_Open(Toolbar11()); });
    connect(toolbar, &EditorBtn::dropDownMenuAction, this,
            [this](QAction *item, QAction *entry) { Toolbar11_DropDownMenuAction(Toolbar11(), item, entry); });

    connectEditActions();
    connectSpecimens();

    // The toolbar's Open event: it is the only control here with one.
    toolbar->open();
}

void FontViewerWindow::Toolbar11_Open(EditorBtn *toolbar)
{
    toolbar->setItemPushed(toolitems::Installed, true);
    toolbar->setItemEnabled(toolitems::Install, false);
    auto *jumpTo = new QMenu(QStringLiteral("Jump To"), toolbar);
    jumpTo->setObjectName(QStringLiteral("Jump To"));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        jumpTo->addAction(QString(QLatin1Char(letter)));
    toolbar->setDropDownMenu(toolbar->ToolItem8, jumpTo);
}

void FontViewerWindow::Toolbar11_Action(EditorBtn *, QAction *item)
{
    if (!item)
        return;
    const QString name = item->objectName();
    auto is = [&name](QLatin1String itemName) {
        return name.compare(itemName, Qt::CaseInsensitive) == 0;
    };

    if (is(toolitems::Installed)) {
        // "Installed". A listing started while another one walks would interleave with it.
        if (platform::busy())
            return;
        DictGlobals::uninstalledListed = false;
        groupsListbox()->setListIndex(-1);
        m_locations->clearChoice();
        listFontsFast(QStringLiteral("All"));
    } else if (is(toolitems::Display)) {
        // "Display": the selected family with the toolbar's sample; no family when the
        // selected row shows no sample.
        const platform::Listbox *list = MainListbox();
        const int row = list->listIndex();
        const bool sample = row >= 0 && !list->cell(row, 0).isEmpty();
        displayWindow::instance()->showToolbarSample(sample ? list->cell(row, 1) : QString());
    } else if (is(toolitems::Search)) {
        // "Search".
        newSearchWindow::bringUp();
    } else if (is(toolitems::Text)) {
        // "Text".
        favoritesWindow::instance()->bringUp();
    } else if (is(toolitems::Install)) {
        // "Install".
        if (platform::busy())
            return;
        installSelectedFonts();
    } else if (is(toolitems::Folder)) {
        // "Folder".
        if (platform::busy())
            return;
        toolbarFolder_Action();
    } else if (is(toolitems::GroupEditor)) {
        // "Group Editor".
        toggleGroupEditor();
    } else if (is(toolitems::Sites)) {
        // "Sites".
        settings::showInFront(FontURLs::instance());
    } else if (is(toolitems::Keys)) {
        // "Keys".
        settings::showInFront(charMapWindow::instance());
    } else if (is(toolitems::Characters)) {
        // "Characters": only for a selected sample row; with none there is no family.
        const QString family = characterSheetFamily();
        if (family.isEmpty())
            return;
        CharSheetWindow *sheet = CharSheetWindow::instance();
        sheet->setFamily(family);
        settings::showInFront(sheet);
    } else if (is(toolitems::IdentifyFont)) {
        // "Identify Font".
        settings::showInFront(FontIdentityWindow::instance());
    }
}

QString FontViewerWindow::characterSheetFamily() const
{
    // The family is cell 0 of the name row just above the selected sample row (odd index).
    const platform::Listbox *list = MainListbox();
    const int selected = list->listIndex();
    if (!familypair::isSampleRow(selected) || selected >= list->listCount())
        return QString();
    return list->cell(selected - 1, 0);
}

void FontViewerWindow::Toolbar11_DropDownMenuAction(EditorBtn *, QAction *, QAction *entry)
{
    platform::Listbox *list = MainListbox();
    const QString letter = entry ? entry->text() : QString();
    for (int index = 0; index <= list->listCount() - 1; ++index) {
        if (familypair::isNameRow(index)) {
            const QString name = list->cell(index, 0);
            // A name row with no sample row after it (the very last row) is never chosen.
            if (!name.isEmpty() && !letter.isEmpty()
                && name.left(1).compare(letter, Qt::CaseInsensitive) == 0 && index + 1 < list->listCount()) {
                list->setListIndex(index + 1);
                break;
            }
        }
    }
    list->viewport()->update();
}
