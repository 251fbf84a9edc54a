#pragma once

#include "catalogue/CatalogueState.h"

#include <QObject>

namespace platform {
class Listbox;
class Window;
struct CellPaint;
} // namespace platform

// The font libraries list under the groups sidebar: "User", "System" and "Computer". A
// controller over the layout's list: choosing a row asks the window to list that library.
class FontLocations : public QObject
{
    Q_OBJECT
public:
    // Takes the list of the window's layout by its name.
    explicit FontLocations(platform::Window *window);

    platform::Listbox *Listbox4() const { return m_list; }
    // No library chosen (another view is listed).
    void clearChoice();

    void Listbox4_Open();
    void Listbox4_Change();
    bool Listbox4_CellBackgroundPaint(platform::CellPaint &cell);

signals:
    // The chosen library changed: the set to list ("Users", "System" or "Library"), or None
    // when no row is chosen any more. Not said while another listing walks.
    void locationChosen(FontSet set);

private:
    platform::Listbox *m_list;
};
