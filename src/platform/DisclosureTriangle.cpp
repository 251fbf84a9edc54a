/*
 * Builds the checkable arrow button and keeps its arrow in step with whether it is checked.
 */
#include "platform/DisclosureTriangle.h"

namespace platform {

DisclosureTriangle::DisclosureTriangle(QWidget *parent)
    : QToolButton(parent)
{
    setCheckable(true);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setArrowType(Qt::RightArrow);
    // toggled also fires on setValue, so the arrow turns then too; action() comes only from
    // clicks.
    connect(this, &QToolButton::toggled, this, [this](bool on) {
        setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    });
    connect(this, &QToolButton::clicked, this, &DisclosureTriangle::action);
}

} // namespace platform
