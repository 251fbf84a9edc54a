#pragma once

#include "groups/GroupStore.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct GroupChanges;
class QComboBox;
class QLabel;
class QPushButton;
namespace platform {
class Listbox;
class Window;
struct CellPaint;
} // namespace platform

// The group editor panel at the main window's right edge: the pop-up that chooses a group, its
// members drawn in their own faces, and the buttons that create, rename and delete groups and
// remove members. It owns those controls and the chosen group; the main window widens over it
// and answers its signals.
class GroupEditorPanel : public QObject
{
    Q_OBJECT
public:
    // Takes the controls of the window's layout by their names.
    explicit GroupEditorPanel(platform::Window *window);

    QComboBox *PopupMenu1() const { return m_popup; }
    platform::Listbox *editgroupslistbox() const { return m_members; }

    // The panel is shown: the window is widened over it.
    bool isShown() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }
    // The group chosen in the pop-up (empty for "Select Group:").
    QString theGroupName() const { return m_groupName; }

    // Fills the pop-up with "Select Group:" and the group names.
    void getGroups();
    // Lists the installed members of the group the pop-up shows, sorted ascending, the window
    // breathing while a large group is read and listed. Answers false when the window closed
    // or a quit was asked meanwhile: the caller touches nothing of the window then.
    bool listthegroup(const QString &groupName);
    // Chooses the pop-up row of a group (letter case ignored; the last match with `lastMatch`),
    // "Select Group:" when there is none. Answers whether a group row was chosen.
    bool chooseGroup(const QString &name, bool lastMatch = false);
    // Adds the family to the group (unless it holds it, letter case ignored), written sorted,
    // and brings the panel to that group when it is shown.
    void addtogroup(const QString &groupName, const QString &family);

    // Follows a change of the group files: the pop-up offers the groups as they are now, and
    // a changed chosen group is read again, its selected members and scroll position kept; a
    // chosen group that is gone leaves the panel with no group. Tells nothing.
    void followGroupChanges(const GroupChanges &changes);

    void PopupMenu1_Change();
    void addgroupbutton_Action();
    void editnameBtn_Action();
    // After the new-group or rename dialog: the pop-up lists the groups again and chooses that
    // group (a new group's last match).
    void showCreatedGroup(const QString &name);
    void showRenamedGroup(const QString &name);
    void deletegroupbutton_Action();
    void deleteFont_Action();
    void editgroupslistbox_Open();
    void editgroupslistbox_Change();
    void editgroupslistbox_DoubleClick();
    void editgroupslistbox_DropObject(const QString &dragText);
    bool editgroupslistbox_DragReorderRows(int newPosition);
    bool editgroupslistbox_CellBackgroundPaint(platform::CellPaint &cell);
    bool editgroupslistbox_CellTextPaint(platform::CellPaint &cell);

signals:
    // A group was deleted: the sidebar and the main list show what is left.
    void groupDeleted();
    // A group was created or renamed: the sidebar lists the groups again.
    void groupNamesChanged();
    // Members were added while the main list shows the ungrouped families.
    void ungroupedChanged();

private:
    // Applies an edit to the chosen group's file as it holds it now, then (with `relist`, and
    // always after a write that failed) lists the group again from the file; without `relist`
    // the list follows the write's announcement as it follows every change. A write that fails
    // is told. Nothing is written unless the member list holds the chosen group, read from its
    // file.
    void writeEdit(const std::function<GroupStore::Result(const QString &group)> &edit, bool relist = true);

    platform::Window *m_window;
    QComboBox *m_popup;
    platform::Listbox *m_members;
    QLabel *m_count;
    QLabel *m_memberName;
    QPushButton *m_rename;
    QPushButton *m_deleteGroup;
    QPushButton *m_addGroup;
    QPushButton *m_removeMember;

    // Brings the member list to what the chosen group's file holds (as `changes` read it; read
    // now when null or when the change did not read it), where the list stands. The installed
    // members come from the change's look-up shared with the other views.
    void refreshMembers(const GroupChanges *changes = nullptr);

    bool m_shown = false;
    QString m_groupName;
    // The group whose members the member list holds, read from its file ("" when the list
    // holds none); edits of the list are written only while it is the chosen group.
    QString m_listedGroup;
    // The members of m_listedGroup the list was made from: its rows are the installed ones.
    QStringList m_listedMembers;
    // The pop-up is being filled or the member list listed: the pop-up's change lists nothing.
    bool m_listing = false;
    // A listing of the chosen group is under way, breathing: a change of the group files lists
    // it again once it has ended (m_listAgain).
    bool m_listingAside = false;
    QString m_listingGroup;
    bool m_listAgain = false;
    // The members of the listing's group as the last change of its file during the listing read
    // them (none when that change did not read them).
    std::optional<QStringList> m_changedMembers;
    // Counts the pop-up's choices: a listing ends when another comes.
    quint64 m_choice = 0;
    // Member-list row kept while the member list is filled again.
    int m_memberRow = 0;
};
