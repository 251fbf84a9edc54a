#include "platform/Printing.h"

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
};

StyledTextPrinter::StyledTextPrinter(const QTextDocument &text, const QRectF &block)
    : d(new Impl)
{
    d->doc.reset(text.clone());
    d->block = block;
    d->doc->setDocumentMargin(0);
    d->doc->setTextWidth(block.width());
    if (text.isEmpty())
        return;

    // The lines in order, each with its top and bottom.
    std::vector<Impl::Line> lines;
    QAbstractTextDocumentLayout *layout = d->doc->documentLayout();
    for (QTextBlock b = d->doc->begin(); b.isValid(); b = b.next()) {
        const qreal blockTop = layout->blockBoundingRect(b).top();
        const QTextLayout *textLayout = b.layout();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            lines.push_back({b, i, blockTop + line.y(), blockTop + line.y() + line.height()});
        }
    }
    // As many whole lines as fit go on a page; a line taller than a page has one of its own.
    size_t first = 0;
    while (first < lines.size()) {
        Impl::Page page{lines[first].top, {}};
        size_t i = first;
        while (i < lines.size() && (i == first || lines[i].bottom <= page.top + block.height()))
            page.lines.push_back(lines[i++]);
        d->pages.push_back(std::move(page));
        first = i;
    }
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
