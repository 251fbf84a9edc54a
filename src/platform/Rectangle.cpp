/*
 * Paints the widget as a rectangle: each setter stores a colour, width or radius and asks for a
 * repaint, and paintEvent draws from those fields alone. Every colour is passed through
 * tones::ownTone with the widget's palette before use. A rounded rectangle is drawn as one
 * antialiased path; a square one is a fill plus border strips painted edge by edge.
 */
#include "platform/Rectangle.h"

#include "platform/Tones.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

RectangleControl::RectangleControl(QWidget *parent, bool rounded)
    : QWidget(parent)
    , m_rounded(rounded)
{
    // Whatever paintEvent leaves unpainted, such as the corners outside a rounded path or an
    // invalid fill, shows what lies beneath the widget.
    setAttribute(Qt::WA_TranslucentBackground);
}

void RectangleControl::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

void RectangleControl::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

void RectangleControl::setBorderWidth(int width)
{
    // A negative width is clamped to 0, and a width of 0 paints no border.
    m_borderWidth = qMax(0, width);
    update();
}

void RectangleControl::setEdgeColors(const QColor &topLeft, const QColor &bottomRight)
{
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
    update();
}

void RectangleControl::setRadius(int radius)
{
    m_radius = qMax(0, radius);
    update();
}

void RectangleControl::paintEvent(QPaintEvent *)
{
    // The layout's colours are the program's light look: on a dark palette, tones of its own.
    const QPalette colours = palette();
    const QColor fill = tones::ownTone(m_fill, colours);
    const QColor border = tones::ownTone(m_border, colours);
    QPainter p(this);
    const int w = m_borderWidth;
    const QRectF outer = QRectF(rect());
    if (m_rounded) {
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on the path, so insetting by half the width keeps the stroke inside the
        // widget: a width of 4 insets 2 on every side.
        const QRectF r = outer.adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
        p.setPen(w > 0 && border.isValid() ? QPen(border, w) : QPen(Qt::NoPen));
        p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(r, m_radius, m_radius);
        return;
    }
    if (fill.isValid())
        p.fillRect(rect(), fill);
    if (w <= 0)
        return;
    const QColor topLeft = m_topLeft.isValid() ? tones::ownTone(m_topLeft, colours) : border;
    const QColor bottomRight = m_bottomRight.isValid() ? tones::ownTone(m_bottomRight, colours) : border;
    const int W = width();
    const int H = height();
    // The top-left strips are painted first, so where two strips meet at the top-right and
    // bottom-left corners, the later bottom-right strip covers the overlap.
    if (topLeft.isValid()) {
        p.fillRect(0, 0, W, w, topLeft);
        p.fillRect(0, 0, w, H, topLeft);
    }
    if (bottomRight.isValid()) {
        p.fillRect(0, H - w, W, w, bottomRight);
        p.fillRect(W - w, 0, w, H, bottomRight);
    }
}

} // namespace platform
