#pragma once

#include "catalogue/CatalogueState.h"

#include <QObject>
#include <QString>

class AutoButton;
class QLabel;
namespace platform {
class Listbox;
class Window;
struct CellPaint;
} // namespace platform

// The groups sidebar: "UNGROUPED" and the groups, or the collections of the desktop's font
// application. It owns the sidebar list, its toggle button and title, and the working lists
// that hold a group's members and a collection's font names; what the main list should show
// it says through signals, which the main window answers.
class GroupsSidebar : public QObject
{
    Q_OBJECT
public:
    // Takes the controls of the window's layout by their names.
    explicit GroupsSidebar(platform::Window *window);

    platform::Listbox *groupsListbox() const { return m_list; }
    AutoButton *Canvas10() const { return m_toggle; }
    // The font names of the collection chosen last.
    platform::Listbox *Listbox5() const { return m_collectionNames; }
    // Groups sidebar row under a drag (-1 for none).
    int litRow() const { return m_litRow; }
    // The sidebar shows the collections of the desktop's font application (not the groups).
    bool showsCollections() const { return m_showsCollections; }

    // Fills the sidebar with "UNGROUPED" and the group names (nothing while it shows the
    // collections); selects no row and starts no listing.
    void getGroupList();
    // Follows a change of the group names: the rows again, the chosen row kept by its name
    // (none when its group is gone) and the scroll position too; lists nothing.
    void followGroupChanges(const GroupChanges &changes);

    void groupsListbox_Open();
    void groupsListbox_Change();
    bool groupsListbox_CellBackgroundPaint(platform::CellPaint &cell);
    bool groupsListbox_DragOver(int x, int y, int row);
    void groupsListbox_DragExit();
    // Adds the dropped families the group's file does not hold yet (letter case ignored) to the
    // file as it is now, written sorted; a group whose file went is made anew with them.
    void groupsListbox_DropObject(const QString &dragText, int row);
    bool groupsListbox_KeyDown(const QString &key);
    // The toggle between the groups and the collections.
    void Canvas10_Action();

signals:
    // A row was chosen: the main list shows the ungrouped families, a group, or the collection
    // whose font names Listbox5 now holds.
    void ungroupedChosen();
    void groupChosen(const QString &groupName);
    void collectionChosen();
    // Whether the sidebar's selected row is a group that the delete button can remove.
    void deletableChanged(bool deletable);
    // A row stays chosen after its listing: the font libraries choose none.
    void rowKept();
    // The sidebar shows the collections (true) or the groups.
    void collectionsShown(bool shown);

private:
    platform::Listbox *m_list;
    AutoButton *m_toggle;
    QLabel *m_title;
    // The hidden working list of the layout that holds a collection's font names.
    platform::Listbox *m_collectionNames;
    int m_litRow = 0;
    bool m_showsCollections = false;
    // The sidebar is being refilled: its selection changes start nothing.
    bool m_filling = false;
};
