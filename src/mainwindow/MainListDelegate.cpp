/*
 * Forwards each cell's background and text painting to the owning MainList's handlers and hands
 * their answers back to the base delegate unchanged.
 */
#include "mainwindow/MainListDelegate.h"

#include "mainwindow/MainList.h"

MainListDelegate::MainListDelegate(platform::Listbox *list, MainList *owner)
    : platform::ListboxDelegate(list)
    , m_owner(owner)
{
}

bool MainListDelegate::paintBackground(platform::CellPaint &cell) const
{
    return m_owner->MainListbox_CellBackgroundPaint(cell);
}

bool MainListDelegate::paintText(platform::CellPaint &cell) const
{
    return m_owner->MainListbox_CellTextPaint(cell);
}
