#include "mainwindow/FontViewerWindow.h"

#include "catalogue/FamilyRows.h"
#include "platform/FontKit.h"
#include "platform/FontRenderer.h"

#include <QPainter>
#include <QPaintDevice>
#include <QSlider>

namespace {

const QColor kSampleBackground(255, 255, 255);
const QColor kNameBand(217, 233, 255);
const QColor kCaptionColor(128, 128, 128);
constexpr int kNameBandHeight = 18;
constexpr double kNameRowSize = 12;
constexpr int kCaptionSize = 10;
constexpr int kMargin = 3;

// What a marked sample row says it shows, at the row's right end; answers its width.
int drawCaption(platform::CellPaint &cell, const QString &caption)
{
    if (caption.isEmpty())
        return 0;
    const QFont font = platform::FontKit::instance().fontFor(QStringLiteral("lucida grande"), kCaptionSize);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("(") + caption + QStringLiteral(")");
    const int width = metrics.horizontalAdvance(text) + 2 * kMargin;
    cell.g->setFont(font);
    cell.g->setPen(cell.selected ? cell.color : kCaptionColor);
    cell.g->drawText(QRect(cell.rect.right() - width, cell.rect.top(), width, cell.rect.height()),
                     Qt::AlignCenter | Qt::TextSingleLine, text);
    return width;
}

} // namespace

bool FontViewerWindow::MainListbox_CellBackgroundPaint(platform::CellPaint &cell)
{
    if (familypair::isSampleRow(cell.row)) {
        cell.g->fillRect(cell.rect, kSampleBackground);
        return false;
    }
    // The name row's band: 18 pixels, its top at half the sample size less 5.
    const int top = static_cast<int>(Slider1()->value() / 2.0 - 5);
    cell.g->fillRect(QRect(cell.rect.left(), cell.rect.top() + top, cell.rect.width(), kNameBandHeight), kNameBand);
    return false;
}

bool FontViewerWindow::MainListbox_CellTextPaint(platform::CellPaint &cell)
{
    if (familypair::isNameRow(cell.row)) {
        cell.font = platform::FontKit::instance().fontFor(QStringLiteral("lucida grande"), qRound(kNameRowSize));
        cell.color = Qt::black;
        return false;
    }
    if (cell.column != 0)
        return true;
    // The sample in its own family's glyphs only, at the slider's size, in the family's own
    // bold or italic face where it has one; a family that lacks characters of the phrase shows
    // what it has instead, marked.
    platform::Listbox *list = MainListbox();
    const QString family = list->cell(cell.row, 1);
    const qreal dpr = cell.g->device() ? cell.g->device()->devicePixelRatioF() : 1.0;
    const platform::RenderedSample sample = platform::FontRenderer::instance().sample(
        family, list->cell(cell.row, 0), Slider1()->value(), tBold, tItalic, cell.color,
        cell.selected ? QColor() : kSampleBackground, dpr);
    QString caption = sample.caption;
    if (sample.kind == platform::RenderedSample::Nothing && !family.isEmpty())
        caption = QStringLiteral("No glyphs to show");
    const int captionWidth = drawCaption(cell, caption);
    if (sample.image.isNull())
        return true;
    const QSizeF size = sample.image.deviceIndependentSize();
    const QRect room(cell.rect.left() + kMargin, cell.rect.top(), cell.rect.width() - kMargin - captionWidth,
                     cell.rect.height());
    cell.g->save();
    cell.g->setClipRect(room, Qt::IntersectClip);
    cell.g->drawImage(QPointF(room.left(), room.top() + (room.height() - size.height()) / 2), sample.image);
    cell.g->restore();
    return true;
}
