#pragma once

#include <QProxyStyle>

namespace fonts {

// The application's style over the desktop's own: the text it draws for widgets (labels,
// buttons, pop-up menus' shown item, headings), menu items (menus and pop-up menus' lists) and
// item views draws what the user or a font brought with the short list's fallback families
// (NameText) where the interface font lacks characters, and a line of a label too long for it
// shows its start, cut at the end with an ellipsis. Everything else is the desktop style's.
class NameStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Over `base` (the application's style when null); the style takes it.
    explicit NameStyle(QStyle *base = nullptr);
    // Makes the application's style one over the style it has (once).
    static void install();

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;

private:
    bool drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
    bool drawViewItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
};

} // namespace fonts
