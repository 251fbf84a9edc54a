#pragma once

#include <QObject>

class QWidget;

// Keeps the controls of a window's content area that cannot be seen (placed outside it, as
// the working lists are, or the group editor panel while the window is narrow) out of the
// keyboard focus chain, again on every resize and show of the window.
class HiddenControlsFocus : public QObject
{
public:
    // Watches `window`, whose controls lie in `area`.
    HiddenControlsFocus(QWidget *window, QWidget *area);

    // Controls outside the area take no keyboard focus; the others keep their own policy.
    static void apply(QWidget *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QWidget *m_area;
    bool m_pending = false;
};
