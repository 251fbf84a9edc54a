#include "platform/Printing.h"

#include "platform/Application.h"
#include "platform/Desktop.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace platform {

bool printDialog(QPrinter &printer, QWidget *parent)
{
    if (hooks::printDialog)
        return hooks::printDialog(printer);
    QPrintDialog dialog(&printer, parent ? parent : QApplication::activeWindow());
    ModalLoop loop;
    return dialog.exec() == QDialog::Accepted;
}

bool beginPointPainter(QPainter &painter, QPrinter &printer)
{
    printer.setFullPage(true);
    if (!painter.begin(&printer))
        return false;
    const qreal scale = printer.resolution() / 72.0;
    painter.scale(scale, scale);
    return true;
}

struct StyledTextPrinter::Impl {
    std::unique_ptr<QTextDocument> doc;
    QRectF block;
    struct Line {
        QTextBlock block;
        int index;
        qreal top;
        qreal bottom;
    };
    // The lines of each block, and where the block starts in the laid-out text.
    struct Page {
        qreal top;
        std::vector<Line> lines;
    };
    std::vector<Page> pages;
    size_t next = 0;

    std::vector<Line> layLines() const;
    void paginate(const std::vector<Line> &lines);
};

namespace {

bool keepsWithNext(const QTextBlock &block)
{
    return block.isValid() && block.next().isValid()
        && block.blockFormat().boolProperty(StyledTextPrinter::kKeepWithNext);
}

// Whether a line and the line after it stand on one page where they fit: the lines of a
// paragraph kept with the next one, or of the paragraph it is kept with, and the last line of a
// paragraph kept with the next one with the first line of that paragraph.
template<typename Line>
bool joined(const Line &line, const Line &after)
{
    if (line.block != after.block)
        return keepsWithNext(line.block);
    return keepsWithNext(line.block) || keepsWithNext(line.block.previous());
}

} // namespace

// The lines in order, each with its top and bottom; empty paragraphs at the end draw nothing
// and are left out.
std::vector<StyledTextPrinter::Impl::Line> StyledTextPrinter::Impl::layLines() const
{
    std::vector<Line> lines;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const qreal blockTop = layout->blockBoundingRect(b).top();
        const QTextLayout *textLayout = b.layout();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            lines.push_back({b, i, blockTop + line.y(), blockTop + line.y() + line.height()});
        }
    }
    while (!lines.empty() && lines.back().block.length() <= 1)
        lines.pop_back();
    return lines;
}

// As many whole lines as fit go on a page; lines that keep together go on the next page
// together when they do not fit on this one but fit on a page; a line taller than a page has
// one of its own.
void StyledTextPrinter::Impl::paginate(const std::vector<Line> &lines)
{
    const qreal height = block.height();
    size_t first = 0;
    while (first < lines.size()) {
        Page page{lines[first].top, {}};
        size_t i = first;
        while (i < lines.size()) {
            // The lines that keep together from line i on.
            size_t end = i + 1;
            while (end < lines.size() && joined(lines[end - 1], lines[end]))
                ++end;
            const bool fitsOnAPage = lines[end - 1].bottom - lines[i].top <= height;
            if (fitsOnAPage && lines[end - 1].bottom <= page.top + height) {
                page.lines.insert(page.lines.end(), lines.begin() + i, lines.begin() + end);
                i = end;
            } else if (!fitsOnAPage && i == first) {
                // Too tall for any page: from the top of this one, as many lines as fit.
                do
                    page.lines.push_back(lines[i++]);
                while (i < end && lines[i].bottom <= page.top + height);
                break;
            } else {
                break;
            }
        }
        pages.push_back(std::move(page));
        first = i;
    }
}

StyledTextPrinter::StyledTextPrinter(const QTextDocument &text, const QRectF &block)
    : d(new Impl)
{
    d->doc.reset(text.clone());
    d->block = block;
    d->doc->setDocumentMargin(0);
    d->doc->setTextWidth(block.width());
    if (text.isEmpty())
        return;
    d->paginate(d->layLines());
}

StyledTextPrinter::~StyledTextPrinter()
{
    delete d;
}

bool StyledTextPrinter::hasTextLeft() const
{
    return d->next < d->pages.size();
}

int StyledTextPrinter::blockCount() const
{
    return static_cast<int>(d->pages.size());
}

void StyledTextPrinter::drawBlock(QPainter &painter)
{
    if (!hasTextLeft())
        return;
    const Impl::Page &page = d->pages[d->next++];
    painter.save();
    painter.translate(d->block.left(), d->block.top() - page.top);
    painter.setPen(Qt::black);
    QAbstractTextDocumentLayout *layout = d->doc->documentLayout();
    for (const Impl::Line &line : page.lines) {
        const QPointF origin = layout->blockBoundingRect(line.block).topLeft();
        line.block.layout()->lineAt(line.index).draw(&painter, origin);
    }
    painter.restore();
}

} // namespace platform
