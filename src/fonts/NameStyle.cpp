/*
 * A proxy style that paints text itself wherever the painter's font lacks characters, using
 * NameText with the fallback families, and otherwise hands everything to the base style. Item
 * text, menu items and item-view cells each check NameText::needsFallback first; plain item text
 * also switches when a single unwrapped line is wider than its rect, so NameText can elide it. For
 * menu and view items the base style draws the item with its text removed, then the label is drawn
 * into a rect matching where that style puts text. sizeFromContents widens menu items by the extra
 * width the fallback glyphs take.
 */
#include "fonts/NameStyle.h"

#include "fonts/NameText.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtMath>

namespace fonts {

namespace {

// The text without its mnemonic ampersands, for measuring.
QString withoutMnemonics(const QString &text, int flags)
{
    // Without either mnemonic flag every ampersand is literal, so the text is measured as it
    // stands.
    if (!(flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)) || !text.contains(QLatin1Char('&')))
        return text;
    // "&&" is parked as \x01 so that only single ampersands are removed: "Save && &Quit" becomes
    // "Save & Quit".
    QString plain = text;
    plain.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return plain;
}

// The geometry of a menu item's text in the desktop style (the Fusion style's, which the
// Windows-like styles share): the check or icon column, then the text.
constexpr int kMenuItemHMargin = 3;
constexpr int kMenuItemFrame = 2;
constexpr int kMenuRightBorder = 15;
constexpr int kCheckColumn = 21;

QRect menuTextRect(const QStyleOptionMenuItem *item, const QWidget *widget)
{
    const QRect r = item->rect;
    const qreal dpi = widget ? widget->logicalDpiX() : 96.0;
    const int checkOffset = kMenuItemHMargin + kMenuItemFrame - 1;
    // The column is the widest of 79% of the row height, the widest icon and kCheckColumn scaled
    // by logical DPI; at 144 dpi that last is 21 × 1.5 = 31.
    int checkColumn = qMax<int>(int(r.height() * 0.79), qMax<int>(item->maxIconWidth, int(kCheckColumn * dpi / 96.0)));
    // A pop-up menu's list shows no check column unless its rows are checkable.
    if (qobject_cast<const QComboBox *>(widget) && !(item->state & (QStyle::State_On | QStyle::State_Off)))
        checkColumn = item->icon.isNull() ? 0 : item->maxIconWidth;
    // The text starts after the check offset (3 + 2 − 1 = 4), the column and one more margin of 3.
    const int left = checkOffset + checkColumn + kMenuItemHMargin;
    // The reserved shortcut width is taken off, so the label stops short of the shortcut the base
    // style draws.
    const QRect text(r.x() + left, r.y(), r.width() - left - kMenuRightBorder - item->reservedShortcutWidth + 2,
                     r.height());
    // For right-to-left items the rect is mirrored inside the item's rect.
    return QStyle::visualRect(item->direction, r, text);
}

} // namespace

NameStyle::NameStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void NameStyle::install()
{
    // Returns early when a NameStyle is already the application style, so proxies are never
    // stacked.
    if (qobject_cast<NameStyle *>(QApplication::style()))
        return;
    // The base is a new style of the same name rather than the current object, which setStyle
    // replaces.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new NameStyle(base));
}

void NameStyle::drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                             const QString &text, QPalette::ColorRole textRole) const
{
    if (text.isEmpty() || !painter)
        return;
    const QFont font = painter->font();
    bool ours = NameText::needsFallback(text, font);
    // A line too long for its place shows its start, cut at the end with an ellipsis (a
    // right-aligned line would show only its end).
    if (!ours && !(flags & Qt::TextWordWrap) && !text.contains(QLatin1Char('\n')))
        ours = QFontMetricsF(font).horizontalAdvance(withoutMnemonics(text, flags)) > rect.width() + 0.5;
    if (!ours) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    painter->save();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), painter->pen().widthF()));
    NameText::draw(painter, rect, flags, text);
    painter->restore();
}

void NameStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    // Each helper returns false when it drew nothing, so the base style draws the element instead.
    if (element == CE_MenuItem && drawMenuItem(option, painter, widget))
        return;
    if (element == CE_ItemViewItem && drawViewItem(option, painter, widget))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

bool NameStyle::drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    // Separators and other item kinds go to the base style.
    if (!item || item->text.isEmpty()
        || (item->menuItemType != QStyleOptionMenuItem::Normal && item->menuItemType != QStyleOptionMenuItem::DefaultItem
            && item->menuItemType != QStyleOptionMenuItem::SubMenu))
        return false;
    const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
    const QString label = tab >= 0 ? item->text.left(tab) : item->text;
    QFont font = item->font;
    // Default items are measured and drawn in bold.
    if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
        font.setBold(true);
    if (!NameText::needsFallback(withoutMnemonics(label, Qt::TextShowMnemonic), font))
        return false;
    // The item as the desktop style draws it with its shortcut alone, then its text.
    QStyleOptionMenuItem rest = *item;
    // The tab is kept with the shortcut, so the base style still draws the shortcut in its own
    // column; with no tab the item is drawn without text.
    rest.text = tab >= 0 ? item->text.mid(tab) : QString();
    QProxyStyle::drawControl(CE_MenuItem, &rest, painter, widget);
    // Highlighted text colours apply only to a selected item that is also enabled.
    const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
    painter->save();
    painter->setFont(font);
    painter->setPen(item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::AlignLeft;
    flags |= proxy()->styleHint(SH_UnderlineShortcut, item, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    NameText::draw(painter, menuTextRect(item, widget), flags, label);
    painter->restore();
    return true;
}

bool NameStyle::drawViewItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
    if (!item || item->text.isEmpty() || !NameText::needsFallback(item->text, item->font))
        return false;
    QStyleOptionViewItem rest = *item;
    // With its text cleared, the base style still draws the background, check, icon and focus.
    rest.text.clear();
    QProxyStyle::drawControl(CE_ItemViewItem, &rest, painter, widget);
    const int margin = proxy()->pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text = proxy()->subElementRect(SE_ItemViewItemText, item, widget).adjusted(margin, 0, -margin, 0);
    QPalette::ColorGroup group = (item->state & State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // An enabled cell in a window that is not active takes the Inactive colour group.
    if (group == QPalette::Normal && !(item->state & State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setFont(item->font);
    painter->setPen(item->palette.color(group, (item->state & State_Selected) ? QPalette::HighlightedText
                                                                               : QPalette::Text));
    int flags = int(item->displayAlignment) | Qt::TextSingleLine;
    if (item->features & QStyleOptionViewItem::WrapText)
        flags = (flags & ~Qt::TextSingleLine) | Qt::TextWordWrap;
    // The clip stops fallback glyphs from spilling into neighbouring cells.
    painter->setClipRect(text, Qt::IntersectClip);
    NameText::draw(painter, text, flags, item->text);
    painter->restore();
    return true;
}

QSize NameStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    QSize found = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_MenuItem)
        return found;
    // A menu item whose text falls back is as wide as the fallback's glyphs.
    if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
        const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
        const QString label = withoutMnemonics(tab >= 0 ? item->text.left(tab) : item->text, Qt::TextShowMnemonic);
        if (!label.isEmpty() && NameText::needsFallback(label, item->font)) {
            // The extra width is the fallback layout's width minus the font's own advance: 120.0
            // against 100.4 gives 19.6, rounded up to 20 pixels. A negative difference leaves the
            // size unchanged.
            const qreal extra = NameText::width(label, item->font) - QFontMetricsF(item->font).horizontalAdvance(label);
            if (extra > 0)
                found.rwidth() += qCeil(extra);
        }
    }
    return found;
}

} // namespace fonts
