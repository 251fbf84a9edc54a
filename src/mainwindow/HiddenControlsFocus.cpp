/*
 * Takes controls of an area that lie wholly outside its rectangle out of the keyboard focus chain,
 * and gives them back their focus policy when they show again. The constructor filters the
 * window's events, and each resize or show queues one apply, so it runs after the window has
 * placed its controls.
 */
#include "mainwindow/HiddenControlsFocus.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

HiddenControlsFocus::HiddenControlsFocus(QWidget *window, QWidget *area)
    : QObject(window)
    , m_window(window)
    , m_area(area)
{
    window->installEventFilter(this);
}

void HiddenControlsFocus::apply(QWidget *area)
{
    if (!area)
        return;
    static const char *const kOwnPolicy = "quilloryFocusPolicy";
    const QList<QWidget *> controls = area->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (control->objectName().isEmpty())
            continue;
        QVariant own = control->property(kOwnPolicy);
        // A control's own policy is stored on its first visit, so a later pass can restore it
        // after setting NoFocus.
        if (!own.isValid()) {
            if (control->focusPolicy() == Qt::NoFocus)
                continue;
            own = int(control->focusPolicy());
            control->setProperty(kOwnPolicy, own);
        }
        // Any overlap counts as shown: at x=-30 with width 40, a control still overlaps the area.
        const QRect shown(control->mapTo(area, QPoint(0, 0)), control->size());
        control->setFocusPolicy(shown.intersects(area->rect()) ? Qt::FocusPolicy(own.toInt()) : Qt::NoFocus);
    }
}

bool HiddenControlsFocus::eventFilter(QObject *watched, QEvent *event)
{
    // Once the window has placed its controls for the new size.
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show) && !m_pending) {
        // Several resizes before the queued call lead to a single apply.
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                apply(m_area);
            },
            Qt::QueuedConnection);
    }
    return false;
}
