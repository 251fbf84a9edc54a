#include "platform/LayoutColor.h"

#include "platform/Tones.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

void LayoutColor::apply(QWidget *widget, QPalette::ColorRole role, QPalette::ColorRole ground,
                        const QColor &lightLook, Kind kind)
{
    if (!widget || !lightLook.isValid())
        return;
    auto *color = new LayoutColor(widget, role, ground, lightLook, kind);
    color->follow();
}

LayoutColor::LayoutColor(QWidget *widget, QPalette::ColorRole role, QPalette::ColorRole ground,
                         const QColor &lightLook, Kind kind)
    : QObject(widget)
    , m_widget(widget)
    , m_role(role)
    , m_ground(ground)
    , m_lightLook(lightLook)
    , m_kind(kind)
{
    widget->installEventFilter(this);
}

bool LayoutColor::eventFilter(QObject *watched, QEvent *event)
{
    // The application's palette is already the new one when a widget hears of its change,
    // directly or through its parent's palette.
    if (watched == m_widget && !m_following
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange))
        follow();
    return QObject::eventFilter(watched, event);
}

void LayoutColor::follow()
{
    // The desktop's palette for this kind of control, which the colour stands in.
    const QPalette desktop = QApplication::palette(m_widget);
    QPalette palette = m_widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QPalette from = desktop;
        from.setCurrentColorGroup(group);
        if (group == QPalette::Disabled && tones::isDark(from, m_ground))
            palette.setColor(group, m_role, from.color(m_role)); // the palette's own, dimmed as it wants
        else
            palette.setColor(group, m_role,
                             m_kind == Text ? tones::ownText(m_lightLook, from, m_ground)
                                            : tones::ownTone(m_lightLook, from, m_ground));
    }
    if (palette != m_widget->palette() || palette.resolveMask() != m_widget->palette().resolveMask()) {
        m_following = true;
        m_widget->setPalette(palette);
        m_following = false;
    }
}

} // namespace platform
