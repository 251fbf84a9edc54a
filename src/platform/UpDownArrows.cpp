/*
 * Two auto-repeating arrow buttons, up above down, fill the widget; each button's clicks are
 * passed on as the widget's up() or down() signal, and every resize splits the height between
 * them.
 */
#include "platform/UpDownArrows.h"

#include <QToolButton>

namespace platform {

static QToolButton *arrowButton(Qt::ArrowType arrow, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

UpDownArrows::UpDownArrows(QWidget *parent)
    : QWidget(parent)
    , m_up(arrowButton(Qt::UpArrow, this))
    , m_down(arrowButton(Qt::DownArrow, this))
{
    m_up->setObjectName(QStringLiteral("up"));
    m_down->setObjectName(QStringLiteral("down"));
    connect(m_up, &QToolButton::clicked, this, &UpDownArrows::up);
    connect(m_down, &QToolButton::clicked, this, &UpDownArrows::down);
}

void UpDownArrows::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // The down arrow takes the rest, so an odd height's extra pixel goes to it: a height of 21
    // gives up 10, down 11.
    m_down->setGeometry(0, half, width(), height() - half);
}

} // namespace platform
