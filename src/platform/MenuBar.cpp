/*
 * Keeps a description of menus and their items, builds any number of Qt menu bars from it, and
 * keeps the enabled state of items the same on every bar it built. appendMenu and appendItem fill
 * the description, and appendItem also records each item's autoEnable as its state in m_enabled,
 * keyed by lower-cased name. createMenuBar turns the description into named QMenu and QAction
 * objects, wires each action to the application's command dispatch and remembers the bar.
 * applyStates then pushes m_enabled onto every remembered bar, so items appended after a bar is
 * made never appear in that bar.
 */
#include "platform/MenuBar.h"

#include "platform/Application.h"
#include "platform/Window.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace platform {

MenuBar::MenuBar() = default;
MenuBar::~MenuBar() = default;

void MenuBar::appendMenu(const MenuItem &menu)
{
    m_menus.append(menu);
}

// The first menu whose name matches, ignoring case, takes the item; an item for a menu that does
// not exist is dropped without notice.
void MenuBar::appendItem(const QString &menuName, const MenuItem &item)
{
    // The menu is found again by its name for every item.
    for (MenuItem &menu : m_menus) {
        if (menu.name.compare(menuName, Qt::CaseInsensitive) == 0) {
            menu.children.append(item);
            m_enabled.insert(item.name.toLower(), item.autoEnable);
            return;
        }
    }
}

// Checks each menu's name and then its items, menu by menu, so the first case-insensitive match
// wins. The pointer points into m_menus and may not survive a later append.
const MenuItem *MenuBar::item(const QString &name) const
{
    for (const MenuItem &menu : m_menus) {
        if (menu.name.compare(name, Qt::CaseInsensitive) == 0)
            return &menu;
        for (const MenuItem &child : menu.children) {
            if (child.name.compare(name, Qt::CaseInsensitive) == 0)
                return &child;
        }
    }
    return nullptr;
}

// "Cmd+S" becomes "Ctrl+S" and "Option+X" becomes "Alt+X" before parsing. An empty shortcut gives
// an empty sequence, which leaves the action without one.
static QKeySequence toKeySequence(const QString &shortcut)
{
    if (shortcut.isEmpty())
        return {};
    QString text = shortcut;
    text.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"), Qt::CaseInsensitive);
    text.replace(QLatin1String("Option+"), QLatin1String("Alt+"), Qt::CaseInsensitive);
    return QKeySequence(text, QKeySequence::PortableText);
}

// Whether a made menu bar is one the user can be using: a window that is closing or gone shows
// no bar any more, and no command of its bar may run against it.
static bool isInUse(const QMenuBar *bar)
{
    const auto *window = qobject_cast<const Window *>(bar->window());
    return !window || !window->isClosed();
}

QMenuBar *MenuBar::createMenuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(objectName());
    for (const MenuItem &menuSpec : std::as_const(m_menus)) {
        QMenu *menu = bar->addMenu(menuSpec.text);
        menu->setObjectName(menuSpec.name);
        menu->menuAction()->setObjectName(menuSpec.name);
        menu->menuAction()->setVisible(menuSpec.visible);
        for (const MenuItem &itemSpec : menuSpec.children) {
            // A separator is either the Separator kind or an item whose text is "-"; it still
            // takes the item's name.
            if (itemSpec.kind == MenuItem::Separator || itemSpec.text == QLatin1String("-")) {
                QAction *sep = menu->addSeparator();
                sep->setObjectName(itemSpec.name);
                continue;
            }
            QAction *action = menu->addAction(itemSpec.text);
            action->setObjectName(itemSpec.name);
            action->setVisible(itemSpec.visible);
            action->setShortcut(toKeySequence(itemSpec.keyboardShortcut));
            switch (itemSpec.kind) {
            // These roles let Qt place the items where the platform expects them.
            case MenuItem::AboutItem: action->setMenuRole(QAction::AboutRole); break;
            case MenuItem::PreferencesItem: action->setMenuRole(QAction::PreferencesRole); break;
            case MenuItem::QuitItem: action->setMenuRole(QAction::QuitRole); break;
            default: action->setMenuRole(QAction::NoRole); break;
            }
            // Copied by value, because the lambda runs long after this loop has moved on.
            const QString name = itemSpec.name;
            const bool quitItem = itemSpec.kind == MenuItem::QuitItem;
            connect(action, &QAction::triggered, action, [name, quitItem, bar] {
                auto *app = Application::instance();
                // The bar is checked when the action fires, so a shortcut on a closing window runs
                // nothing.
                if (!app || !isInUse(bar))
                    return;
                // The standard quit of the quit item follows unless a handler took it.
                if (quitItem)
                    app->quitCommand();
                else
                    app->dispatchMenuCommand(name);
            });
        }
        // Before a menu opens, the application may refresh item states through this MenuBar.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (auto *app = Application::instance())
                app->updateMenuItems(this);
        });
    }
    m_made.append(bar);
    applyStates();
    return bar;
}

void MenuBar::resetToAutoEnable()
{
    for (const MenuItem &menu : std::as_const(m_menus)) {
        for (const MenuItem &child : menu.children)
            m_enabled.insert(child.name.toLower(), child.autoEnable);
    }
    applyStates();
}

// Only names that appendItem registered can be set; an unknown name is ignored, not added.
void MenuBar::setEnabled(const QString &itemName, bool enabled)
{
    if (!m_enabled.contains(itemName.toLower()))
        return;
    m_enabled.insert(itemName.toLower(), enabled);
    applyStates();
}

bool MenuBar::isEnabled(const QString &itemName) const
{
    return m_enabled.value(itemName.toLower(), false);
}

// Menu actions carry their menu's name and are skipped, so this finds the item even when a menu
// shares its name.
QAction *MenuBar::action(QMenuBar *bar, const QString &itemName)
{
    if (!bar)
        return nullptr;
    const auto actions = bar->findChildren<QAction *>();
    for (QAction *a : actions) {
        if (a->objectName().compare(itemName, Qt::CaseInsensitive) == 0 && !a->menu())
            return a;
    }
    return nullptr;
}

void MenuBar::applyStates()
{
    // Bars that no longer exist have become null entries and are dropped first.
    m_made.removeAll(nullptr);
    for (const auto &bar : std::as_const(m_made)) {
        const auto actions = bar->findChildren<QAction *>();
        for (QAction *a : actions) {
            if (a->isSeparator() || a->menu())
                continue;
            auto it = m_enabled.constFind(a->objectName().toLower());
            // Actions whose names m_enabled does not hold keep their current state.
            if (it != m_enabled.constEnd())
                a->setEnabled(*it);
        }
    }
}

} // namespace platform
