/*
 * Builds the main window's toolbar from sixteen makeItem calls, laid out in call order, and routes
 * its clicks. Each item is a QAction carrying its style, caption and help tag as dynamic
 * properties, which the static accessors read back from any action. Gaps wrap a plain widget;
 * buttons send triggered through itemTriggered, which drops drop-down items and restores a push
 * item's pushed state before emitting action. Items are found by object name through items(), so
 * an action left out of that list cannot be found by name.
 */
#include "mainwindow/EditorBtn.h"

#include "platform/Controls.h"
#include "platform/Picture.h"
#include "shell/ProjectPictures.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace {

// Dynamic property keys on each action: makeItem sets them, and style, caption and helpTag read
// them back.
const char *const kStyle = "quilloryItemStyle";
const char *const kCaption = "quilloryCaption";
const char *const kHelpTag = "quilloryHelpTag";

// Width of a fixed gap between items.
constexpr int kSpaceWidth = 12;

} // namespace

EditorBtn::EditorBtn(QWidget *parent)
    : QToolBar(parent)
{
    // Captions in the small size toolbar labels have, so that all items fit the window.
    platform::setWindowToolbarLook(this);

    // The order of these calls is the toolbar's order; the names given become the object names
    // that the toolitems constants and item() look up.
    ToolItem1 = makeItem("ToolItem1", PushButton, "Installed", "List all installed fonts", "NewInstalledGrad32");
    ToolItem11 = makeItem("ToolItem11", Space, "Untitled", "", "");
    ToolItem6 = makeItem("ToolItem6", PushButton, "Folder", "Choose a folder of uninstalled fonts", "NewUninstalled");
    ToolItem5 = makeItem("ToolItem5", PushButton, "Install", "Install selected uninstalled font", "NewInstall32");
    ToolItem9 = makeItem("ToolItem9", Space, "Untitled", "", "");
    ToolItem2 = makeItem("ToolItem2", PushButton, "Display", "Show the display window", "NewDisplay321");
    ToolItem4 = makeItem("ToolItem4", PushButton, "Text", "Choose/Edit favorite phrases", "NewEditText");
    ToolItem3 = makeItem("ToolItem3", PushButton, "Search", "Find for fonts by name", "NewSearch32");
    ToolItem18 = makeItem("ToolItem18", PushButton, "Keys", "", "charMap32");
    ToolItem8 = makeItem("ToolItem8", DropDownButton, "Go To", "", "NewGoTo32");
    ToolItem13 = makeItem("ToolItem13", PushButton, "Characters", "", "charsheet32");
    ToolItem12 = makeItem("ToolItem12", Space, "Untitled", "", "");
    ToolItem15 = makeItem("ToolItem15", PushButton, "Sites", "Show font website list", "weblinks32");
    FontName = makeItem("FontName", PushButton, "Identify Font", "", "preferencesdesktopfontpng_32x32");
    ToolItem7 = makeItem("ToolItem7", FlexibleSpace, "Untitled", "", "");
    editorBtn = makeItem("editorBtn", ToggleButton, "Group Editor", "Toggle Group Editor", "NewGroupEdit32");
}

QAction *EditorBtn::makeItem(const char *name, Style style, const char *caption, const char *helpTag,
                             const char *picture)
{
    QAction *item = nullptr;
    // Space gets a fixed 12-pixel width; FlexibleSpace expands to take the toolbar's spare width.
    if (style == Space || style == FlexibleSpace) {
        // A gap: no caption, picture or tip of its own.
        auto *gap = new QWidget(this);
        gap->setObjectName(QString::fromLatin1(name));
        if (style == Space)
            gap->setFixedWidth(kSpaceWidth);
        else
            gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // addWidget returns the action standing for the gap, so the properties below are set on it
        // just as on a button.
        item = addWidget(gap);
    } else {
        item = new QAction(this);
        item->setText(QString::fromUtf8(caption));
        // Only the toggle item starts checkable; setItemPushed makes a push item checkable when it
        // is first pushed.
        item->setCheckable(style == ToggleButton);
        // A picture that cannot be loaded leaves the item without one; the caption stays.
        if (platform::PictureRef pic = ProjectPictures::byName(QString::fromLatin1(picture)))
            item->setIcon(platform::pictureIcon(*pic));
        const QString tag = QString::fromUtf8(helpTag);
        if (!tag.isEmpty())
            item->setToolTip(tag);
        addAction(item);
        // This filter on the button is what lets eventFilter hide the tip of an item without a
        // help tag.
        if (QWidget *button = widgetForAction(item))
            button->installEventFilter(this);
        connect(item, &QAction::triggered, this, [this, item](bool checked) { itemTriggered(item, checked); });
    }
    item->setObjectName(QString::fromLatin1(name));
    item->setProperty(kStyle, int(style));
    item->setProperty(kCaption, QString::fromUtf8(caption));
    item->setProperty(kHelpTag, QString::fromUtf8(helpTag));
    item->setEnabled(true);
    return item;
}

QList<QAction *> EditorBtn::items() const
{
    return {ToolItem1, ToolItem11, ToolItem6,  ToolItem5,  ToolItem9, ToolItem2, ToolItem4, ToolItem3,
            ToolItem18, ToolItem8, ToolItem13, ToolItem12, ToolItem15, FontName, ToolItem7, editorBtn};
}

QAction *EditorBtn::item(const QString &name) const
{
    for (QAction *a : items()) {
        if (a && a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

EditorBtn::Style EditorBtn::style(const QAction *item)
{
    // A null item and one without the property both give PushButton, since an unset property
    // converts to 0.
    return item ? Style(item->property(kStyle).toInt()) : PushButton;
}

QString EditorBtn::caption(const QAction *item)
{
    return item ? item->property(kCaption).toString() : QString();
}

QString EditorBtn::helpTag(const QAction *item)
{
    return item ? item->property(kHelpTag).toString() : QString();
}

void EditorBtn::setItemPushed(const QString &name, bool pushed)
{
    QAction *a = item(name);
    // Gaps have no pressed look, and a name that matches no item is ignored.
    if (!a || style(a) == Space || style(a) == FlexibleSpace)
        return;
    // A push item shows the pressed look while it is checked.
    if (pushed)
        a->setCheckable(true);
    // Unpushing leaves the item checkable; a push item never pushed stays uncheckable, and
    // setChecked on it has no effect.
    a->setChecked(pushed);
}

bool EditorBtn::isItemPushed(const QString &name) const
{
    const QAction *a = item(name);
    return a && a->isCheckable() && a->isChecked();
}

void EditorBtn::setItemEnabled(const QString &name, bool enabled)
{
    if (QAction *a = item(name))
        a->setEnabled(enabled);
}

bool EditorBtn::isItemEnabled(const QString &name) const
{
    const QAction *a = item(name);
    return a && a->isEnabled();
}

void EditorBtn::setDropDownMenu(QAction *item, QMenu *menu)
{
    if (!item || !menu)
        return;
    // Passing the menu's own window flags keeps it a popup while the toolbar becomes its parent
    // and owner.
    menu->setParent(this, menu->windowFlags());
    item->setMenu(menu);
    // InstantPopup makes a click open the menu instead of triggering the item.
    if (auto *button = qobject_cast<QToolButton *>(widgetForAction(item)))
        button->setPopupMode(QToolButton::InstantPopup);
    connect(menu, &QMenu::triggered, this, [this, item](QAction *entry) { emit dropDownMenuAction(item, entry); });
}

void EditorBtn::open()
{
    // Later calls do nothing, so opened is emitted at most once.
    if (m_opened)
        return;
    m_opened = true;
    emit opened();
}

void EditorBtn::itemTriggered(QAction *item, bool checked)
{
    const Style s = style(item);
    // The drop-down item acts through its menu only.
    if (s == DropDownButton || s == Space || s == FlexibleSpace)
        return;
    // A click does not change a push item's pushed state: only code does.
    if (s == PushButton && item->isCheckable())
        item->setChecked(!checked);
    emit action(item);
}

bool EditorBtn::eventFilter(QObject *watched, QEvent *event)
{
    // Items without a help tag show no tip (Qt would show the caption).
    if (event->type() == QEvent::ToolTip) {
        if (auto *button = qobject_cast<QToolButton *>(watched)) {
            // Returning true consumes the ToolTip event, so no tip shows at all.
            if (helpTag(button->defaultAction()).isEmpty())
                return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}
