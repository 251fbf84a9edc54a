#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

class QWidget;

namespace platform {

// A colour a layout table gives a control (a label's or a field's text, a rule's line): the
// program's own light look. The control shows it where the desktop's palette is light (a text
// colour only where it reads there); where the palette is dark, text takes the palette's own
// text colour and a line the same step from the ground (Tones). Kept so through every change
// of the desktop's palette while the program runs.
class LayoutColor : public QObject
{
public:
    enum Kind { Text, Line };

    // Gives `role` of the widget's palette the colour for `lightLook`, lying on `ground`, now
    // and at every change of the application's palette.
    static void apply(QWidget *widget, QPalette::ColorRole role, QPalette::ColorRole ground, const QColor &lightLook,
                      Kind kind = Text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LayoutColor(QWidget *widget, QPalette::ColorRole role, QPalette::ColorRole ground, const QColor &lightLook,
                Kind kind);
    void follow();

    QWidget *m_widget;
    QPalette::ColorRole m_role;
    QPalette::ColorRole m_ground;
    QColor m_lightLook;
    Kind m_kind;
    bool m_following = false; // setting the colours (a palette change of its own)
};

} // namespace platform
