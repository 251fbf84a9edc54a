#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPair>

class QWidget;

namespace platform {

// Colours a control keeps as its own whatever the desktop's palette does: a page that shows
// paper, the colours a user gave a text, a text hidden under a layer that draws it. Each is
// set for every colour group, and set again at every change of the control's palette: the
// application's palette changing, or a desktop tool giving every widget the new palette whole
// (qt6ct does so when its colour scheme changes), which would otherwise take them away. A
// scroll area's viewport, which draws the area's ground, keeps them too.
class OwnColours : public QObject
{
    Q_OBJECT
public:
    // The control's own colours, made on first use; they live as long as the control.
    static OwnColours *of(QWidget *widget);

    // The control draws `role` in `colour` from now on.
    void set(QPalette::ColorRole role, const QColor &colour);
    // The colour the control keeps for `role`; invalid when it keeps none.
    QColor colour(QPalette::ColorRole role) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OwnColours(QWidget *widget);
    // The widgets that draw with the colours: the control, and a scroll area's viewport.
    QList<QWidget *> targets() const;
    void apply();

    QWidget *m_widget;
    QList<QPair<QPalette::ColorRole, QColor>> m_colours;
    bool m_applying = false; // setting the colours (a palette change of its own)
};

} // namespace platform
