#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
#include <QMenuBar>
class QWidget;

namespace platform {

// One menu or item of a menu bar, as built in code.
struct MenuItem {
    enum Kind { Plain, Separator, AboutItem, PreferencesItem, QuitItem };
    QString name;
    QString text;
    QString keyboardShortcut; // "Cmd+W"; Cmd is Ctrl here
    bool autoEnable = false;
    bool visible = true;
    Kind kind = Plain;
    QList<MenuItem> children; // a menu's items
};

// A menu bar built in code. One instance is shared by every window that installs it; each
// window shows its own Qt menu bar made from it, whose actions carry the item names.
class MenuBar : public QObject
{
    Q_OBJECT
public:
    MenuBar();
    ~MenuBar() override;

    // Appends a menu (a plain item) to the bar.
    void appendMenu(const MenuItem &menu);
    // Appends an item to the menu of that name.
    void appendItem(const QString &menuName, const MenuItem &item);

    const QList<MenuItem> &menus() const { return m_menus; }
    // The item of that name (letter case ignored), or nullptr.
    const MenuItem *item(const QString &name) const;

    // Makes a Qt menu bar for a window; its actions run the menu commands by item name.
    QMenuBar *createMenuBar(QWidget *parent);

    // Item states, shared by the Qt menu bars made from this bar.
    void resetToAutoEnable();
    void setEnabled(const QString &itemName, bool enabled);
    bool isEnabled(const QString &itemName) const;

    // The actions of one made menu bar by item name (for tests and windows).
    static QAction *action(QMenuBar *bar, const QString &itemName);

private:
    void applyStates();

    QList<MenuItem> m_menus;
    QHash<QString, bool> m_enabled;
    QList<QPointer<QMenuBar>> m_made;
};

} // namespace platform
