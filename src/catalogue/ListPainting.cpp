#include "catalogue/ListPainting.h"

#include "fonts/FontKit.h"
#include "fonts/FontRenderer.h"

#include <QPaintDevice>
#include <QPainter>

namespace listpainting {

namespace {

constexpr int kNameBandHeight = 18;
constexpr int kNameRowSize = 12;
constexpr int kCaptionSize = 10;
constexpr int kMargin = 3;

QFont interfaceFont(int size)
{
    return fonts::FontKit::instance().fontFor(QStringLiteral("lucida grande"), size);
}

// The mark of a sample row that does not show the phrase: what it shows, in brackets.
QString markOf(const fonts::RenderedSample &shown, const QString &family)
{
    QString caption = shown.caption;
    if (shown.kind == fonts::RenderedSample::Nothing && !shown.fileNotFound && !family.isEmpty())
        caption = QStringLiteral("No glyphs to show");
    return caption.isEmpty() ? QString() : QStringLiteral("(") + caption + QStringLiteral(")");
}

// A marked sample row's mark, at the row's right end; answers its width.
int drawCaption(QPainter *g, const QRect &cell, const QString &text, const QColor &selectedColor, bool selected)
{
    if (text.isEmpty())
        return 0;
    const QFont font = interfaceFont(kCaptionSize);
    const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * kMargin;
    g->setFont(font);
    g->setPen(selected ? selectedColor : QColor(128, 128, 128));
    g->drawText(QRect(cell.right() - width, cell.top(), width, cell.height()), Qt::AlignCenter | Qt::TextSingleLine,
                text);
    return width;
}

} // namespace

QColor sampleBackground()
{
    return QColor(255, 255, 255);
}

QRect nameBand(const QRect &cell, int sampleSize)
{
    const int top = static_cast<int>(sampleSize / 2.0 - 5);
    return QRect(cell.left(), cell.top() + top, cell.width(), kNameBandHeight);
}

QColor nameBandColor()
{
    return QColor(217, 233, 255);
}

QFont nameRowFont()
{
    return interfaceFont(kNameRowSize);
}

void drawSample(QPainter *g, const QRect &cell, const Sample &sample)
{
    const qreal dpr = g->device() ? g->device()->devicePixelRatioF() : 1.0;
    const fonts::RenderedSample rendered = fonts::FontRenderer::instance().sample(
        sample.family, sample.text, sample.size, sample.bold, sample.italic, sample.color,
        sample.selected ? QColor() : sample.background, dpr);
    const int captionWidth = drawCaption(g, cell, markOf(rendered, sample.family), sample.color, sample.selected);
    if (rendered.image.isNull())
        return;
    const QSizeF size = rendered.image.deviceIndependentSize();
    const QRect room(cell.left() + kMargin, cell.top(), cell.width() - kMargin - captionWidth, cell.height());
    g->save();
    g->setClipRect(room, Qt::IntersectClip);
    g->drawImage(QPointF(room.left(), room.top() + (room.height() - size.height()) / 2), rendered.image);
    g->restore();
}

ShownSample shownSample(const QString &family, const QString &phrase)
{
    const fonts::RenderedSample shown = fonts::FontRenderer::instance().shown(family, phrase);
    return {shown.text, markOf(shown, family)};
}

} // namespace listpainting
