#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A painted rectangle, square or with rounded corners: a fill and a border whose top-left
// and bottom-right edges may have colours of their own.
class RectangleControl : public QWidget
{
    Q_OBJECT
public:
    explicit RectangleControl(QWidget *parent = nullptr, bool rounded = false);

    bool isRounded() const { return m_rounded; }
    QColor fillColor() const { return m_fill; } // invalid: not filled
    void setFillColor(const QColor &color);
    QColor borderColor() const { return m_border; }
    void setBorderColor(const QColor &color);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);
    // Colours of the top and left, and of the bottom and right edges (invalid: the border's).
    QColor topLeftColor() const { return m_topLeft; }
    QColor bottomRightColor() const { return m_bottomRight; }
    void setEdgeColors(const QColor &topLeft, const QColor &bottomRight);
    int radius() const { return m_radius; }
    void setRadius(int radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_rounded = false;
    QColor m_fill;
    QColor m_border = Qt::black;
    QColor m_topLeft;
    QColor m_bottomRight;
    int m_borderWidth = 1;
    int m_radius = 8;
};

} // namespace platform
