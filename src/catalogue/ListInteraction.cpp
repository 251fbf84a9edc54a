/*
 * Routes the main list's cell background and text painting callbacks to the window's own
 * MainListbox paint handlers.
 */
#include "mainwindow/FontViewerWindow.h"

void FontViewerWindow::connectInteractionEvents()
{
    platform::Listbox *list = MainListbox();
    list->cellBackgroundPaint = [this](platform::CellPaint &cell) { return MainListbox_CellBackgroundPaint(cell); };
    list->cellTextPaint = [this](platform::CellPaint &cell) { return MainListbox_CellTextPaint(cell); };
}
