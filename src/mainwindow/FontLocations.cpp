// The font libraries list: the user's, the system's and the computer's fonts.

#include "mainwindow/FontLocations.h"

#include "catalogue/ListColors.h"
#include "platform/Walk.h"
#include "platform/Listbox.h"
#include "platform/Window.h"
#include "shell/ProjectPictures.h"

#include <QPainter>

// Parented to the window, so it lives as long as the window does; the list is found by its layout
// name "Listbox4", and its rows are painted by Listbox4_CellBackgroundPaint.
FontLocations::FontLocations(platform::Window *window)
    : QObject(window)
    , m_list(window->control<platform::Listbox>(QStringLiteral("Listbox4")))
{
    connect(m_list, &platform::Listbox::change, this, &FontLocations::Listbox4_Change);
    m_list->setDelegate(
        new platform::OwnerPaintedCells<FontLocations>(m_list, this, &FontLocations::Listbox4_CellBackgroundPaint));
}

void FontLocations::clearChoice()
{
    m_list->setListIndex(-1);
}

void FontLocations::Listbox4_Open()
{
    // The row order, user then system then computer, matches kSets in Listbox4_Change, and the
    // pictures match those getIcon gives files in those locations.
    m_list->setRowPicture(0, ProjectPictures::Home16());
    m_list->setRowPicture(1, ProjectPictures::SystemSm());
    m_list->setRowPicture(2, ProjectPictures::ComputerBlue2Sm());
}

void FontLocations::Listbox4_Change()
{
    static const FontSet kSets[] = {FontSet::Users, FontSet::System, FontSet::Library};
    const int row = m_list->listIndex();
    // A click that comes while another listing walks does nothing.
    if (row >= 0 && platform::busy())
        return;
    // Row 1 emits System; row -1 (as clearChoice sets) or any row past 2 emits None.
    emit locationChosen(row >= 0 && row < 3 ? kSets[row] : FontSet::None);
}

bool FontLocations::Listbox4_CellBackgroundPaint(platform::CellPaint &cell)
{
    // Every cell gets the sidebar's row colour and text colour from the list's palette.
    cell.ground = listcolors::sideRow(cell.palette);
    cell.g->fillRect(cell.rect, cell.ground);
    cell.color = listcolors::sideText(cell.palette);
    return false;
}
