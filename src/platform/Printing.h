#pragma once

#include <QRectF>
#include <QString>
#include <QTextFormat>

#include <atomic>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

namespace platform {

class Walk;

// The print dialog on `printer`: answers whether the user chose to print (a page context came
// back); false when the dialog was cancelled. A file it chose that is not a regular file is
// refused in the dialog, before anything opens it.
bool printDialog(QPrinter &printer, QWidget *parent = nullptr);

// Where a print goes once the print dialog said yes: the printer, or, when the dialog chose a
// file ("Print to File (PDF)"), a PDF written as every whole-file save is: into a temporary file
// beside it that replaces the file only once the whole PDF was written (never into a pipe, a
// device or a folder, never through a link to one; a link to a regular file is written
// through). A print to a file that fails or is stopped leaves the old file as it was; a file that
// cannot be written is told once, naming it and the system's reason.
class PrintOutput
{
public:
    // `what` names the print in the message ("The list" gives "The list was not saved: the file
    // '...' could not be written (No space left on device).").
    PrintOutput(QPrinter &printer, const QString &what, QWidget *parent = nullptr);
    ~PrintOutput();
    PrintOutput(const PrintOutput &) = delete;
    PrintOutput &operator=(const PrintOutput &) = delete;

    // Starts the painter with points (1/72 inch) from the paper's top-left corner as its units,
    // the way the program places text on a page; false when it cannot start (a file that
    // cannot be written is told).
    bool begin(QPainter &painter);
    // Starts the next page.
    void newPage();
    // Ends the painter; a file is put in place only now. False when the print did not go out
    // whole (a file that could not be written is told).
    bool finish(QPainter &painter);
    // The same with the window answering: the painter ends on a worker thread while `walk` lets
    // events run (the PDF writer embeds every font drawn with as it ends the file, a millisecond
    // or so a family), and a file is written out there too. The worker has ended before this
    // returns. When the walk is asked to stop meanwhile (the quit), the print is dropped once
    // the worker has ended: a file keeps what it held.
    bool finish(QPainter &painter, Walk &walk);
    // The same with the pages drawn by the worker too, before the end: `draw` draws them, and
    // ends early once the flag it is given is set (the walk was asked to stop). Text drawn on
    // the worker is laid out there, with fonts of the worker's thread, so that the worker reads
    // no font face the windows read meanwhile; `travels` (the object the drawing uses, such as a
    // text's copy) is moved to the worker's thread for it and back to this one after it.
    // `afterEnd`, when given, runs on the worker once the painter has ended (letting go of what
    // the drawing kept for the writer's end).
    using DrawAside = std::function<void(const std::atomic<bool> &stop)>;
    bool finish(QPainter &painter, Walk &walk, const DrawAside &draw, QObject *travels,
                const std::function<void()> &afterEnd = {});
    // Ends the painter and drops the print: a file keeps what it held.
    void abandon(QPainter &painter);
    // The same with the window answering, the painter ended on a worker as finish() does.
    void abandon(QPainter &painter, Walk &walk);

private:
    bool endAside(QPainter &painter, Walk &walk, bool dropping, const DrawAside &draw, QObject *travels,
                  const std::function<void()> &afterEnd);

    struct Impl;
    std::unique_ptr<Impl> d;
};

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

    // The text is copied by parts (copyMore()); it must not change until the copy is made. The
    // copy is laid out where its pages are first needed (hasTextLeft(), drawBlock(),
    // blockCount()), a call that makes the rest of the copy at once: a worker that draws the
    // pages gets the copy made whole (hasText()) and lays it out with fonts of its own thread.
    StyledTextPrinter(const QTextDocument &text, const QRectF &block);
    ~StyledTextPrinter();
    StyledTextPrinter(const StyledTextPrinter &) = delete;
    StyledTextPrinter &operator=(const StyledTextPrinter &) = delete;

    // Copies the next part of the text (a few tens of milliseconds of work); answers whether
    // some is left. A caller that lets events run between parts keeps its window answering
    // while a long text is made ready.
    bool copyMore();
    // Whether the text draws anything (the copy made whole; nothing laid out).
    bool hasText() const;
    // The copy of the text, for a worker that draws it to take to its thread.
    QObject *copy() const;
    // Lays out the copy (made whole first) and makes its pages, ending early once `stopAsked`
    // answers true (asked between paragraphs); answers whether it is done. A later call goes
    // on where the last one stopped.
    bool layOut(const std::function<bool()> &stopAsked);
    // Lays out the copy and draws its pages (newPage() between two), part by part, each part on
    // a thread of its own that keeps its fonts until the printer goes: for a worker whose
    // painter's writer ends after it (the writer embeds those fonts). Ends early, answering
    // false, once `stop` is set; a later call goes on where it stopped.
    bool drawAside(QPainter &painter, const std::function<void()> &newPage, const std::atomic<bool> &stop,
                   int paragraphsPerPart = 1000);
    // Lets the threads of drawAside() end, once the painter's writer has ended (a thread that
    // ends lets go of its fonts, a few hundred milliseconds for a part of many families): on
    // the worker, so that the window does not wait for it. The printer's end does it otherwise.
    void endParts();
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
