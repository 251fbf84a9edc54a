#include "catalogue/ListPainting.h"

#include "platform/FontKit.h"
#include "platform/FontRenderer.h"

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
    return platform::FontKit::instance().fontFor(QStringLiteral("lucida grande"), size);
}

// The mark of a sample row that does not show the phrase: what it shows, in brackets.
QString markOf(const platform::RenderedSample &shown, const QString &family)
{
    QString caption = shown.caption;
    if (shown.kind == platform::RenderedSample::Nothing && !shown.fileNotFound && !family.isEmpty())
        caption = QStringLiteral("No glyphs to show");
    return caption.isEmpty() ? QString() : QStringLiteral("(") + caption + QStringLiteral(")");
}

// A marked sample row's mark, at the row's right end; answers its width.
int drawCaption(QPainter *g, const QRect &cell, const QString &text, const QColor &color)
{
    if (text.isEmpty())
        return 0;
    const QFont font = interfaceFont(kCaptionSize);
    const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * kMargin;
    g->setFont(font);
    g->setPen(color);
    g->drawText(QRect(cell.right() - width, cell.top(), width, cell.height()), Qt::AlignCenter | Qt::TextSingleLine,
                text);
    return width;
}

} // namespace

QRect nameBand(const QRect &cell, int sampleSize)
{
    const int top = static_cast<int>(sampleSize / 2.0 - 5);
    return QRect(cell.left(), cell.top() + top, cell.width(), kNameBandHeight);
}

QFont nameRowFont()
{
    return interfaceFont(kNameRowSize);
}

void drawSample(QPainter *g, const QRect &cell, const Sample &sample)
{
    const qreal dpr = g->device() ? g->device()->devicePixelRatioF() : 1.0;
    const platform::RenderedSample rendered = platform::FontRenderer::instance().sample(
        sample.family, sample.text, sample.size, sample.bold, sample.italic, sample.color,
        sample.selected ? QColor() : sample.background, dpr);
    const int captionWidth = drawCaption(g, cell, markOf(rendered, sample.family),
                                         sample.selected || !sample.markColor.isValid() ? sample.color : sample.markColor);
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
    const platform::RenderedSample shown = platform::FontRenderer::instance().shown(family, phrase);
    return {shown.text, markOf(shown, family)};
}

} // namespace listpainting
