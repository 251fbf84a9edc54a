// The sample bar's request after B or I changed: the listing in force drawn again in the new
// style, keeping the user's place.

#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/MainList.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "platform/Walk.h"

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
