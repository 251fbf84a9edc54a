#pragma once

#include "groups/GroupStore.h"
#include "platform/Window.h"

#include <functional>

struct GroupChanges;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
namespace platform {
class Canvas;
class Listbox;
} // namespace platform

// The Group Manager: two groups side by side, each chosen in a pop-up over its member list,
// with buttons that copy members from one side to the other, remove members, and duplicate or
// delete a group. It works on the group files alone; it follows groups written elsewhere.
class groupManager : public platform::Window
{
    Q_OBJECT
public:
    groupManager();
    static groupManager *instance();
    static groupManager *existing();

    // The side worked on last: "left" or "right" ("" until then).
    QString whichSide;

    // Controls, in creation order.
    QGroupBox *GroupBox1() const;
    QPushButton *PushButton2() const;
    QPushButton *PushButton1() const;
    QRadioButton *RadioButton1() const;
    QRadioButton *RadioButton2() const;
    platform::Listbox *Listbox1() const;
    platform::Listbox *Listbox2() const;
    QComboBox *PopupMenu1() const;
    QComboBox *PopupMenu2() const;
    QPushButton *rightbtn() const;
    QPushButton *leftbtn() const;
    QPushButton *PushButton3() const;
    platform::Canvas *Canvas1() const;
    QPushButton *del1() const;
    QPushButton *del2() const;

    // Fills a pop-up with "Select Group:" and the group names, "Select Group:" chosen.
    void getgroups(QComboBox *popup);
    // Fills the list with the installed members of the group the pop-up shows. A group of many
    // members is read on a thread of its own and its rows are added a slice at a time, the
    // window breathing between; a group chosen meanwhile on that side is listed instead.
    void listthegroup(const QString &groupName, QComboBox *popup, platform::Listbox *list);

    // Follows a change of the group files: both pop-ups offer the groups as they are now, and
    // a side whose group changed reads it again, its selected members and scroll position
    // kept; a side whose group is gone shows no group. Tells nothing, and leaves the side
    // worked on last as it was.
    void followGroupChanges(const GroupChanges &changes);

    // Handlers of the pop-ups and lists.
    void PopupMenu1_Open();
    void PopupMenu2_Open();
    void PopupMenu1_Change();
    void PopupMenu2_Change();
    void PopupMenu1_GotFocus();
    void Listbox1_GotFocus();
    void Listbox2_GotFocus();
    void Listbox1_Change();
    void Listbox2_Change();

    // Commands.
    void rightbtn_Action();
    void leftbtn_Action();
    void del1_Action();
    void del2_Action();
    void RadioButton1_Action();
    void RadioButton2_Action();
    void PushButton2_Action();
    void PushButton1_Action();
    void PushButton3_Action();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Side { Left = 0, Right = 1 };
    struct SideControls {
        QComboBox *popup;
        platform::Listbox *list;
        QRadioButton *radio;
        QPushButton *remove;
        QString name;
    };
    SideControls side(Side which) const;
    static Side other(Side which) { return which == Left ? Right : Left; }
    bool showsGroup(Side which) const;
    // The list holds the members read from the file of the group its pop-up shows.
    bool holdsItsGroup(Side which) const;
    void popupChange(Side which);
    void listGotFocus(Side which);
    void listChange(Side which);
    // Applies an edit to the file of the group a side shows, as the file holds it now. A write
    // that fails is told (the file and the reason) and the side's list shows the file again.
    void writeEdit(Side which, const std::function<GroupStore::Result(const QString &group)> &edit);
    void copyInto(Side to);
    void removeSelected(Side which);
    void sideChoice(Side which);
    // Fills both pop-ups again and chooses the groups they showed where they still exist.
    void refillKeepingChoice();
    // Brings the side's list to what its group's file holds (as `changes` read it; read now
    // when null or when the change did not read it), where the list stands. The installed
    // members come from the change's look-up shared with the other views.
    void refreshSide(Side which, const GroupChanges *changes = nullptr);
    void CreateControls();

    // The group each list was read from ("" when it holds none), and the members it was made
    // from (its rows are the installed ones).
    QString m_listed[2];
    QStringList m_listedMembers[2];
    // A side's listing under way, the choices made on it (a listing ends when another is made),
    // and whether its group's file changed while it was listed.
    bool m_listing[2] = {false, false};
    quint64 m_choice[2] = {0, 0};
    bool m_listAgain[2] = {false, false};
};

// The Group Manager's layout table.
const platform::LayoutTable &groupManagerLayout();
