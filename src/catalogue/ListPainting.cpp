/*
 * Paints the main list's rows. A sample row is rendered by FontRenderer into an image drawn from
 * the left, with a bracketed mark at the right end; a name row uses the interface font, with its
 * band height and vertical offset computed by namePlace and its band placed by nameBand.
 * shownSample gives the text and mark a row would show without painting it.
 */
#include "catalogue/ListPainting.h"

#include "fonts/FontKit.h"
#include "fonts/FontRenderer.h"
#include "fonts/NameText.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace listpainting {

namespace {

// Minimum height of a name band; a name whose line is taller grows it in namePlace.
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
    // An empty render for a named family whose file was found is marked "No glyphs to show"; a
    // missing file or an empty family keeps the renderer's own caption.
    if (shown.kind == fonts::RenderedSample::Nothing && !shown.fileNotFound && !family.isEmpty())
        caption = QStringLiteral("No glyphs to show");
    return caption.isEmpty() ? QString() : QStringLiteral("(") + caption + QStringLiteral(")");
}

// A marked sample row's mark, at the row's right end; answers its width.
int drawCaption(QPainter *g, const QRect &cell, const QString &text, const QColor &color)
{
    if (text.isEmpty())
        return 0;
    const QFont font = interfaceFont(kCaptionSize);
    // The width includes a margin on each side; the mark is centred in that strip at the cell's
    // right edge, and the sample gets what is left.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * kMargin;
    g->setFont(font);
    g->setPen(color);
    g->drawText(QRect(cell.right() - width, cell.top(), width, cell.height()), Qt::AlignCenter | Qt::TextSingleLine,
                text);
    return width;
}

} // namespace

QFont nameRowFont()
{
    return interfaceFont(kNameRowSize);
}

NamePlace namePlace(const QString &name, const QFont &font)
{
    const QFontMetricsF metrics(font);
    // A name in ASCII is the interface font's own; any other may take fallback families.
    const bool ownLetters = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    // Non-ASCII names are measured with fallback families, whose glyphs may reach higher or lower
    // than the interface font.
    const fonts::NameText::Extent line = ownLetters ? fonts::NameText::Extent{metrics.ascent(), metrics.descent()}
                                                       : fonts::NameText::lineExtent(name, font);
    NamePlace place;
    // For example, a line with ascent 16 and descent 6 needs 22 pixels, which beats the minimum of
    // 18.
    place.height = qMax(kNameBandHeight, int(std::ceil(line.ascent + line.descent)));
    // The line's middle where the interface font's alone would be.
    place.offset = int(std::lround(((line.ascent - metrics.ascent()) - (line.descent - metrics.descent())) / 2));
    return place;
}

QRect nameBand(const QRect &cell, int sampleSize, int bandHeight)
{
    // For example, sampleSize 30 gives top 10; in a 40-pixel cell with an 18-pixel band the top is
    // capped at 22, so the band never leaves the cell.
    const int top = qBound(0, static_cast<int>(sampleSize / 2.0 - 5), qMax(0, cell.height() - bandHeight));
    return QRect(cell.left(), cell.top() + top, cell.width(), bandHeight);
}

void drawSample(QPainter *g, const QRect &cell, const Sample &sample)
{
    // Rendering at the device's pixel ratio keeps samples sharp on dense screens; with no device
    // the ratio is 1.
    const qreal dpr = g->device() ? g->device()->devicePixelRatioF() : 1.0;
    const fonts::RenderedSample rendered = fonts::FontRenderer::instance().sample(
        sample.family, sample.text, sample.size, sample.bold, sample.italic, sample.color,
        sample.selected ? QColor() : sample.background, dpr);
    // The mark is drawn before the image check, so a row that renders no image still shows its
    // mark.
    const int captionWidth = drawCaption(g, cell, markOf(rendered, sample.family),
                                         sample.selected || !sample.markColor.isValid() ? sample.color : sample.markColor);
    if (rendered.image.isNull())
        return;
    const QSizeF size = rendered.image.deviceIndependentSize();
    const QRect room(cell.left() + kMargin, cell.top(), cell.width() - kMargin - captionWidth, cell.height());
    g->save();
    // The clip keeps a wide sample from painting over the mark; restore removes the clip
    // afterwards.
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
