#include "fonts/NameText.h"

#include "fonts/FallbackFamilies.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace fonts {

std::function<void(const QString &, int, const QFont &)> NameText::drawnHook;

namespace {

// The widest a line laid out without wrapping may be.
constexpr qreal kUnbounded = 1.0e6;

// The font the text is laid out in: it draws its own glyphs alone (the characters it lacks
// take their fallback families as formats).
QFont ownFace(QFont font)
{
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// The text as it reads: mnemonic ampersands taken out ("&&" is one ampersand), line ends
// made line separators.
QString shownText(const QString &text, int flags)
{
    QString shown;
    shown.reserve(text.size());
    const bool mnemonics = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (mnemonics && c == QLatin1Char('&')) {
            if (i + 1 >= text.size())
                break;
            c = text.at(++i);
        }
        if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
        shown += c;
    }
    return shown;
}

// Lays the text out in lines from the top (each `wrapWidth` wide, or unwrapped when it is
// negative), with the fallback families as formats; answers the widest line's width. The
// lines read in `direction`, as Qt's own text of the widget would: a name that begins in a
// right-to-left script ("<group>: 3 fonts") keeps the order of the interface's line.
qreal layOut(QTextLayout &layout, const QString &text, const QFont &font, qreal wrapWidth,
             Qt::LayoutDirection direction = Qt::LeftToRight)
{
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(wrapWidth >= 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Each line is placed by the caller.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.setFormats(FallbackFamilies::instance().fallbackRanges(text, font));
    qreal widest = 0;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth >= 0 ? wrapWidth : kUnbounded);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return widest;
}

int countMissing(const QTextLayout &layout)
{
    int missing = 0;
    for (const QGlyphRun &run : layout.glyphRuns(0, int(layout.text().size())))
        for (const quint32 glyph : run.glyphIndexes())
            missing += glyph == 0 ? 1 : 0;
    return missing;
}

// The text cut at a character boundary so that it and an ellipsis fit in `room`: its start
// and the ellipsis (the ellipsis alone when not even one character fits).
QString elided(const QString &text, const QFont &font, qreal room)
{
    const QString ellipsis = QFontMetricsF(font).inFontUcs4(0x2026) ? QString(QChar(0x2026)) : QStringLiteral("...");
    QList<qsizetype> cuts;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < text.size(); at = graphemes.toNextBoundary())
        cuts << at;
    // The longest start that fits, found by halving (the width grows with the start).
    qsizetype low = 0;
    qsizetype high = cuts.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        const QString tried = text.left(cuts.at(middle - 1)).trimmed() + ellipsis;
        if (NameText::width(tried, font) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return low == 0 ? ellipsis : text.left(cuts.at(low - 1)).trimmed() + ellipsis;
}

// The direction the painter's text reads in, unless the flags force one (as QPainter::drawText
// takes it).
Qt::LayoutDirection directionOf(const QPainter *painter, int flags)
{
    if (flags & Qt::TextForceLeftToRight)
        return Qt::LeftToRight;
    if (flags & Qt::TextForceRightToLeft)
        return Qt::RightToLeft;
    return painter->layoutDirection() == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

// Lays `text` out in `font` and places its lines inside `rect` as draw() draws them, reading in
// `direction`: the text as shown (cut or not) is the layout's; answers where the layout is drawn.
QPointF placeText(QTextLayout &layout, const QFont &font, const QRectF &rect, int flags, const QString &text,
                  Qt::LayoutDirection direction)
{
    QString shown = shownText(text, flags);
    const bool wrap = flags & Qt::TextWordWrap;
    const qreal width = layOut(layout, shown, font, wrap ? rect.width() : -1, direction);
    if (!wrap && width > rect.width() + 0.5 && layout.lineCount() == 1 && rect.width() > 0) {
        shown = elided(shown, font, rect.width());
        layOut(layout, shown, font, -1, direction);
    }

    // Lines are placed by the alignment; one line sits on the baseline the font alone would
    // give it (a taller fallback face does not move it).
    const QFontMetricsF metrics(font);
    qreal height = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        height += layout.lineAt(i).height();
    qreal top = rect.top();
    if (flags & Qt::AlignBottom) {
        top = rect.bottom() - height;
    } else if (flags & Qt::AlignVCenter) {
        if (layout.lineCount() == 1)
            top = rect.top() + (rect.height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent()
                - layout.lineAt(0).ascent();
        else
            top = rect.top() + (rect.height() - height) / 2;
    }
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const qreal lineWidth = line.naturalTextWidth();
        qreal x = rect.left();
        if (flags & Qt::AlignRight)
            x = rect.right() - lineWidth;
        else if (flags & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - lineWidth) / 2;
        line.setPosition(QPointF(x - rect.left(), line.position().y()));
    }
    return QPointF(rect.left(), top);
}

} // namespace

void NameText::draw(QPainter *painter, const QRectF &rect, int flags, const QString &text)
{
    if (!painter || text.isEmpty())
        return;
    const QFont font = ownFace(painter->font());
    QTextLayout layout;
    layout.draw(painter, placeText(layout, font, rect, flags, text, directionOf(painter, flags)));
    if (drawnHook)
        drawnHook(layout.text(), countMissing(layout), font);
}

QRectF NameText::inkRect(const QFont &font, const QRectF &rect, int flags, const QString &text)
{
    if (text.isEmpty())
        return QRectF();
    const Qt::LayoutDirection direction = (flags & Qt::TextForceRightToLeft) ? Qt::RightToLeft : Qt::LeftToRight;
    QTextLayout layout;
    const QPointF origin = placeText(layout, ownFace(font), rect, flags, text, direction);
    // Glyph ink is measured from each glyph's place on its baseline, downwards positive.
    QRectF ink;
    for (const QGlyphRun &run : layout.glyphRuns(0, int(layout.text().size()))) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF glyph = raw.boundingRect(glyphs.at(i));
            if (!glyph.isEmpty())
                ink |= glyph.translated(positions.at(i) + origin);
        }
    }
    return ink;
}

qreal NameText::width(const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout;
    return layOut(layout, shownText(text, 0), ownFace(font), -1);
}

bool NameText::needsFallback(const QString &text, const QFont &font)
{
    return !text.isEmpty() && !FallbackFamilies::instance().fallbackRanges(text, ownFace(font)).isEmpty();
}

NameText::Extent NameText::lineExtent(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(ownFace(font));
    Extent extent{metrics.ascent(), metrics.descent()};
    if (text.isEmpty())
        return extent;
    QTextLayout layout;
    layOut(layout, shownText(text, 0), ownFace(font), -1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        extent.ascent = qMax(extent.ascent, layout.lineAt(i).ascent());
        extent.descent = qMax(extent.descent, layout.lineAt(i).descent());
    }
    return extent;
}

int NameText::missingGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout;
    layOut(layout, shownText(text, 0), ownFace(font), -1);
    return countMissing(layout);
}

} // namespace fonts
