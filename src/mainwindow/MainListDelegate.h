#pragma once

#include "platform/Listbox.h"

class MainList;

// Paints the main list's rows through its owner's painting handlers: a family's name row on
// its band, its sample row in the family itself.
class MainListDelegate : public platform::ListboxDelegate
{
public:
    MainListDelegate(platform::Listbox *list, MainList *owner);

protected:
    bool paintBackground(platform::CellPaint &cell) const override;
    bool paintText(platform::CellPaint &cell) const override;

private:
    MainList *m_owner;
};
