#include "mainwindow/FontViewerWindow.h"

#include "platform/FontKit.h"

#include <QPainter>
#include <QSlider>

namespace {

const QColor kSampleBackground(255, 255, 255);
const QColor kNameBand(217, 233, 255);
constexpr int kNameBandHeight = 18;
constexpr double kNameRowSize = 12;

} // namespace

bool FontViewerWindow::MainListbox_CellBackgroundPaint(platform::CellPaint &cell)
{
    if (cell.row % 2 == 1) {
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
    platform::FontKit &kit = platform::FontKit::instance();
    if (cell.row % 2 == 1) {
        // The sample in its own family, at the slider's size, as bold and italic as the toggles.
        const QString family = MainListbox()->cell(cell.row, 1);
        cell.font = kit.fontFor(family, Slider1()->value(), tBold, tItalic);
    } else {
        cell.font = kit.fontFor(QStringLiteral("lucida grande"), qRound(kNameRowSize));
        cell.color = Qt::black;
    }
    return false;
}
