#pragma once

#include <QRectF>
#include <QTextFormat>

class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

namespace platform {

// The print dialog on `printer`: answers whether the user chose to print (a page context came
// back); false when the dialog was cancelled.
bool printDialog(QPrinter &printer, QWidget *parent = nullptr);

// A painter on the printer whose units are points (1/72 inch) from the paper's top-left
// corner, the way the program places text on a page.
bool beginPointPainter(QPainter &painter, QPrinter &printer);

// Draws styled text page by page: each page holds one block of the text, `block.width()`
// points wide at `block.topLeft()`, and at most `block.height()` points high; a line never
// splits across two pages and no empty page follows the last block (empty paragraphs at the
// end of the text take no page). A paragraph whose format holds kKeepWithNext stands on one
// page with the whole paragraph after it where the two fit on one page; where they do not,
// they start a new page together and break where the page ends.
class StyledTextPrinter
{
public:
    // A block format property (Boolean): keep this paragraph on the page of the next one.
    static constexpr int kKeepWithNext = QTextFormat::UserProperty + 0x7101;

    // The text is copied and laid out by parts (layOutMore()); it must not change until the copy
    // is made. A call that needs the pages makes the rest of the copy at once.
    StyledTextPrinter(const QTextDocument &text, const QRectF &block);
    ~StyledTextPrinter();
    StyledTextPrinter(const StyledTextPrinter &) = delete;
    StyledTextPrinter &operator=(const StyledTextPrinter &) = delete;

    // Copies and lays out the next part of the text (a few tens of milliseconds of work);
    // answers whether some is left. A caller that lets events run between parts keeps its
    // window answering while a long text is made ready.
    bool layOutMore();
    // Whether some text is still to be drawn.
    bool hasTextLeft() const;
    // Draws the next block (as much text as fits) on the painter's current page.
    void drawBlock(QPainter &painter);
    // The number of blocks the whole text takes.
    int blockCount() const;

private:
    struct Impl;
    Impl *d;
};

} // namespace platform
