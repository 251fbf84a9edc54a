/*
 * Keeps colour roles a widget holds as its own and puts them back whenever its palette changes.
 * of() hands out a single OwnColours per widget, parented to it, and the constructor makes it
 * filter events of the widget and, for a scroll area, its viewport. set() records a role and calls
 * apply(), which writes the kept colours into every colour group of each target; eventFilter()
 * calls apply() again on each palette change, and m_applying keeps apply()'s own setPalette() from
 * starting another pass.
 */
#include "platform/OwnColours.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace platform {

OwnColours *OwnColours::of(QWidget *widget)
{
    if (!widget)
        return nullptr;
    // Only a direct child counts, so an OwnColours of a child widget is never taken for this one.
    if (auto *own = widget->findChild<OwnColours *>(QString(), Qt::FindDirectChildrenOnly))
        return own;
    return new OwnColours(widget);
}

OwnColours::OwnColours(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    for (QWidget *target : targets())
        target->installEventFilter(this);
}

QList<QWidget *> OwnColours::targets() const
{
    QList<QWidget *> widgets{m_widget};
    // The viewport is asked for at each call.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(m_widget); area && area->viewport())
        widgets << area->viewport();
    return widgets;
}

void OwnColours::set(QPalette::ColorRole role, const QColor &colour)
{
    // One entry per role: setting a role again replaces its colour.
    auto it = std::find_if(m_colours.begin(), m_colours.end(), [role](const auto &kept) { return kept.first == role; });
    if (it != m_colours.end())
        it->second = colour;
    else
        m_colours.append({role, colour});
    apply();
}

QColor OwnColours::colour(QPalette::ColorRole role) const
{
    for (const auto &[kept, colour] : m_colours) {
        if (kept == role)
            return colour;
    }
    return QColor();
}

bool OwnColours::eventFilter(QObject *watched, QEvent *event)
{
    // A palette given to the control or its viewport, or the application's changing: the
    // control's own colours go back over it at once, before it is drawn.
    if (!m_applying && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        && targets().contains(qobject_cast<QWidget *>(watched)))
        apply();
    // The event always goes on to the widget; the filter only reacts to it.
    return QObject::eventFilter(watched, event);
}

void OwnColours::apply()
{
    // setPalette() sends the target a palette change at once; this flag makes eventFilter() ignore
    // it.
    m_applying = true;
    for (QWidget *target : targets()) {
        QPalette palette = target->palette();
        bool changed = false;
        for (const auto &[role, colour] : m_colours) {
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                // A matching colour that is only inherited is set anyway, so the palette marks it
                // as the widget's own.
                if (palette.color(group, role) != colour || !palette.isBrushSet(group, role)) {
                    palette.setColor(group, role, colour);
                    changed = true;
                }
            }
        }
        // Unchanged palettes are not set again, so no further change event follows.
        if (changed)
            target->setPalette(palette);
    }
    m_applying = false;
}

} // namespace platform
