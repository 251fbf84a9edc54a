#pragma once

#include <QString>
#include <QToolBar>

class QAction;
class QMenu;

// The toolbar items' names by what they do: the items' object names, by which clicks are
// dispatched and items enabled or shown pushed.
namespace toolitems {
inline constexpr QLatin1String Installed{"ToolItem1"};
inline constexpr QLatin1String Folder{"ToolItem6"};
inline constexpr QLatin1String Install{"ToolItem5"};
inline constexpr QLatin1String Display{"ToolItem2"};
inline constexpr QLatin1String Text{"ToolItem4"};
inline constexpr QLatin1String Search{"ToolItem3"};
inline constexpr QLatin1String Keys{"ToolItem18"};
inline constexpr QLatin1String GoTo{"ToolItem8"};
inline constexpr QLatin1String Characters{"ToolItem13"};
inline constexpr QLatin1String Sites{"ToolItem15"};
inline constexpr QLatin1String IdentifyFont{"FontName"};
inline constexpr QLatin1String GroupEditor{"editorBtn"};
} // namespace toolitems

// The main window's toolbar: sixteen items in a fixed order, each an action named like the
// member that holds it. Push items can be shown pushed by code, the toggle item keeps its own
// pressed state, the drop-down item acts through its menu only, and the spaces are empty gaps.
class EditorBtn : public QToolBar
{
    Q_OBJECT
public:
    // The kinds of item.
    enum Style { PushButton = 0, ToggleButton = 2, DropDownButton = 3, Space = 5, FlexibleSpace = 6 };

    explicit EditorBtn(QWidget *parent = nullptr);

    // The items, in toolbar order; set once by the constructor.
    QAction *ToolItem1 = nullptr;  // "Installed"
    QAction *ToolItem11 = nullptr; // space
    QAction *ToolItem6 = nullptr;  // "Folder"
    QAction *ToolItem5 = nullptr;  // "Install"
    QAction *ToolItem9 = nullptr;  // space
    QAction *ToolItem2 = nullptr;  // "Display"
    QAction *ToolItem4 = nullptr;  // "Text"
    QAction *ToolItem3 = nullptr;  // "Search"
    QAction *ToolItem18 = nullptr; // "Keys"
    QAction *ToolItem8 = nullptr;  // "Go To"
    QAction *ToolItem13 = nullptr; // "Characters"
    QAction *ToolItem12 = nullptr; // space
    QAction *ToolItem15 = nullptr; // "Sites"
    QAction *FontName = nullptr;   // "Identify Font"
    QAction *ToolItem7 = nullptr;  // flexible space
    QAction *editorBtn = nullptr;  // "Group Editor"

    // The items in toolbar order.
    QList<QAction *> items() const;
    // The item of that name (letter case ignored), or nullptr.
    QAction *item(const QString &name) const;
    static Style style(const QAction *item);
    // The item's caption ("Untitled" for a space, which shows none).
    static QString caption(const QAction *item);
    // The item's help tag; empty when it has none (then no tip shows).
    static QString helpTag(const QAction *item);

    // Pushed: a push item shown pressed by code (a click does not change it), the toggle
    // item's own pressed state.
    void setItemPushed(const QString &name, bool pushed);
    bool isItemPushed(const QString &name) const;
    void setItemEnabled(const QString &name, bool enabled);
    bool isItemEnabled(const QString &name) const;

    // Gives a drop-down item its menu; the toolbar takes the menu. A click on the item opens
    // the menu, and only a chosen entry acts.
    void setDropDownMenu(QAction *item, QMenu *menu);

    // Raises the Open event, once.
    void open();

signals:
    // An item was clicked (never for the drop-down item or a space).
    void action(QAction *item);
    void opened();
    // An entry of a drop-down item's menu was chosen.
    void dropDownMenuAction(QAction *item, QAction *entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeItem(const char *name, Style style, const char *caption, const char *helpTag,
                      const char *picture);
    void itemTriggered(QAction *item, bool checked);

    bool m_opened = false;
};
