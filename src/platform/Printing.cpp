#include "platform/Printing.h"

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FontServices.h"
#include "platform/PathNames.h"
#include "platform/Walk.h"
#include "platform/WholeFile.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QWaitCondition>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

bool printDialog(QPrinter &printer, QWidget *parent)
{
    if (hooks::printDialog)
        return hooks::printDialog(printer);
    QPrintDialog dialog(&printer, parent ? parent : QApplication::activeWindow());
    // The dialog's OK opens the file it prints to before it closes, to see whether it may be
    // written: a pipe's open waits until another program reads from it, and the whole program
    // with it. The file is looked at first as a save looks at it, without opening it: one that
    // is not a regular file (a pipe, a device, a link to one) is refused there, and Qt's own
    // checks (the question before a file is replaced) run only for one a save could write.
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    auto *fileName = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    if (buttons && fileName) {
        QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, fileName] {
            if (fileName->isEnabled()) {
                const QString path = fileName->text();
                if (const QString why = whySaveCannotStart(path); !why.isEmpty()) {
                    msgBox(QStringLiteral("The print cannot go to the file '%1' (%2). Choose another file name.")
                               .arg(readablePath(path), why),
                           &dialog);
                    return;
                }
            }
            // Qt's own checks of the file, then its close.
            if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields"))
                dialog.accept();
        });
    }
    ModalLoop loop;
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// A PDF's bytes, handed to a whole-file save as they come; a failed write is kept by the writer
// and makes its commit fail.
class SaveDevice : public QIODevice
{
public:
    explicit SaveDevice(WholeFileWriter &writer)
        : m_writer(writer)
    {
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        return m_writer.write(QByteArray(data, qsizetype(size))) ? size : -1;
    }

private:
    WholeFileWriter &m_writer;
};

// One unit is a point from the top-left corner of the paper.
void scaleToPoints(QPainter &painter, int resolution)
{
    const qreal scale = resolution / 72.0;
    painter.scale(scale, scale);
}

} // namespace

struct PrintOutput::Impl {
    QPrinter &printer;
    QString what;
    QPointer<QWidget> parent;
    // The file the dialog chose; empty for a printer.
    QString path;
    // Destroyed in turn from the last: the PDF writer, its device, the save.
    WholeFileWriter save;
    std::unique_ptr<SaveDevice> device;
    std::unique_ptr<QPdfWriter> pdf;

    void tell(const QString &reason) { tellNotSaved(what + QStringLiteral(" was"), path, reason, parent); }
    // After the painter's end: puts a file in place (its bytes written out by the writer's
    // prepare() first, or not) and tells a failure.
    bool putInPlace(bool ended);
    void drop()
    {
        pdf.reset();
        device.reset();
        save.cancel();
    }
};

PrintOutput::PrintOutput(QPrinter &printer, const QString &what, QWidget *parent)
    : d(new Impl{printer, what, parent, printer.outputFileName(), {}, {}, {}})
{
}

PrintOutput::~PrintOutput() = default;

bool PrintOutput::begin(QPainter &painter)
{
    if (d->path.isEmpty()) {
        d->printer.setFullPage(true);
        if (!painter.begin(&d->printer))
            return false;
        scaleToPoints(painter, d->printer.resolution());
        return true;
    }
    if (!d->save.open(d->path)) {
        d->tell(d->save.errorString());
        return false;
    }
    d->device = std::make_unique<SaveDevice>(d->save);
    d->device->open(QIODevice::WriteOnly);
    d->pdf = std::make_unique<QPdfWriter>(d->device.get());
    // The page as the dialog set it up, painted from the paper's corner.
    QPageLayout layout = d->printer.pageLayout();
    layout.setMode(QPageLayout::FullPageMode);
    d->pdf->setResolution(d->printer.resolution());
    d->pdf->setPageLayout(layout);
    d->pdf->setPdfVersion(d->printer.pdfVersion());
    d->pdf->setCreator(d->printer.creator());
    d->pdf->setTitle(d->printer.docName());
    if (!painter.begin(d->pdf.get())) {
        d->drop();
        d->tell(QStringLiteral("the PDF could not be started"));
        return false;
    }
    scaleToPoints(painter, d->pdf->resolution());
    return true;
}

void PrintOutput::newPage()
{
    if (d->pdf)
        d->pdf->newPage();
    else
        d->printer.newPage();
}

bool PrintOutput::finish(QPainter &painter)
{
    const bool ended = painter.isActive() ? painter.end() : true;
    if (d->path.isEmpty())
        return ended;
    return d->putInPlace(ended);
}

bool PrintOutput::Impl::putInPlace(bool ended)
{
    if (!pdf)
        return false;
    pdf.reset();
    device.reset();
    if (!ended) {
        save.cancel();
        tell(QStringLiteral("the PDF could not be finished"));
        return false;
    }
    if (!save.commit()) {
        tell(save.errorString());
        return false;
    }
    return true;
}

namespace {

// How long the window waits for the worker between two breaths.
constexpr int kEndBreathMs = 15;

} // namespace

bool PrintOutput::finish(QPainter &painter, Walk &walk)
{
    return endAside(painter, walk, false, {}, nullptr, {});
}

bool PrintOutput::finish(QPainter &painter, Walk &walk, const DrawAside &draw, QObject *travels,
                         const std::function<void()> &afterEnd)
{
    return endAside(painter, walk, false, draw, travels, afterEnd);
}

void PrintOutput::abandon(QPainter &painter, Walk &walk)
{
    endAside(painter, walk, true, {}, nullptr, {});
}

bool PrintOutput::endAside(QPainter &painter, Walk &walk, bool dropping, const DrawAside &draw, QObject *travels,
                           const std::function<void()> &afterEnd)
{
    if (!painter.isActive()) {
        if (!dropping)
            return finish(painter);
        d->drop();
        return false;
    }
    // The worker uses the painter, the PDF writer, its device and the save: all of them stay
    // until it has ended, and the window's thread touches none of them meanwhile. The fonts
    // the writer embeds are those of the text that was drawn: text drawn on the window's thread
    // has its fonts there, and each of them shares its font file's FreeType face with every
    // engine of that thread, the windows' too. Qt guards a face's glyph loads with a lock but
    // not its table reads (the writer's 'name', 'OS/2' and 'hhea' reads and a face's
    // properties; a window's line heights and shaping), so the pages of a print whose fonts the
    // windows may draw are drawn here by the worker (`draw`): Qt gives each thread fonts, and
    // FreeType faces, of its own, and the worker reads none of the window's. `travels` (the text
    // it draws) goes to the worker's thread for the drawing and comes back with it.
    std::atomic<bool> stopAsked = dropping;
    bool ended = false;
    bool written = true;
    const bool toFile = !d->path.isEmpty() && d->pdf;
    QThread *const home = QThread::currentThread();
    std::unique_ptr<QThread> worker(QThread::create([this, &painter, &stopAsked, &ended, &written, toFile, &draw, &afterEnd,
                                                     travels, home] {
        if (draw)
            draw(stopAsked);
        if (travels)
            travels->moveToThread(home);
        ended = painter.end();
        if (afterEnd)
            afterEnd();
        // The whole file out on the disk here too, unless the print was stopped: only its
        // rename is left to the window's thread.
        if (ended && toFile && !stopAsked)
            written = d->save.prepare();
    }));
    worker->setObjectName(QStringLiteral("print end"));
    if (travels)
        travels->moveToThread(worker.get());
    worker->start();
    bool stopped = false;
    while (!worker->wait(QDeadlineTimer(kEndBreathMs))) {
        if (!walk.breatheNow()) {
            stopped = true;
            stopAsked = true;
        }
    }
    worker.reset();
    if (dropping || stopped || walk.stopped()) {
        // Stopped: a file keeps what it held.
        d->drop();
        return false;
    }
    if (!toFile)
        return ended;
    if (!written) {
        d->pdf.reset();
        d->device.reset();
        d->tell(d->save.errorString());
        return false;
    }
    return d->putInPlace(ended);
}

void PrintOutput::abandon(QPainter &painter)
{
    if (painter.isActive())
        painter.end();
    d->drop();
}

struct StyledTextPrinter::Impl {
    // The text as it was given; read part by part while the copy is made.
    const QTextDocument *source = nullptr;
    // The copy laid out at the block's width, and the next paragraph of the text to copy.
    std::unique_ptr<QTextDocument> doc;
    std::optional<QTextCursor> end;
    QTextBlock nextSource;
    QRectF block;
    struct Line {
        QTextBlock block;
        int index;
        qreal top;
        qreal bottom;
    };
    // The lines of the paragraphs copied so far, in order.
    std::vector<Line> lines;
    struct Page {
        qreal top;
        size_t firstLine; // in `lines`
        std::vector<Line> lines;
    };
    std::vector<Page> pages;
    bool started = false;
    bool paginated = false;
    int perPart = 16;
    size_t next = 0;

    bool copyPart();
    void copyParagraph(const QTextBlock &paragraph, bool first);
    // The next paragraph to lay out, once the layout has begun.
    QTextBlock laying;
    bool layingStarted = false;
    bool addLines(const std::function<bool()> &stopAsked);
    // Loads each font of the paragraph that draws its own glyphs alone for the common script,
    // on the thread that lays it out, before its layout (once for each font on that thread):
    // each thread has fonts of its own, and a font first asked for a script it cannot shape
    // (the system face for the marks behind a Devanagari sample, a Thaana face whose tables do
    // not name its script) would have Qt look through every installed family and draw boxes.
    // Qt lays out ahead of the paragraph asked for: at least 2000 characters past it, and on
    // to the next place it notes (one every 2000 points down the text). The paragraphs are
    // made ready that far ahead of the one laid out: kAheadCharacters past it, then kAheadHeight
    // further down, reckoned from the paragraphs' font sizes (never more than they take).
    void primeAhead(const QTextBlock &paragraph);
    void primeFonts(const QTextBlock &paragraph);
    static constexpr int kAheadCharacters = 2048;
    static constexpr qreal kAheadHeight = 2048;
    QSet<QString> primed; // the fonts loaded on the thread that lays out now
    QTextBlock primedTo;  // the first paragraph not made ready on that thread
    struct Primed {
        int number;
        int position;
        qreal height;
    };
    std::deque<Primed> ahead; // the paragraphs made ready and not yet laid out
    void paginate();
    // The threads that laid out parts of the text (and draw the pages that begin in them),
    // each kept until the printer goes: the fonts it loaded, which the PDF writer embeds at its
    // end, are its own.
    struct Part {
        QThread *thread = nullptr;
        size_t firstLine = 0; // the lines it laid out, in `lines`
        size_t endLine = 0;
        std::function<void()> job; // what it does next (under `parking`)
        QSemaphore done;
    };
    std::vector<std::unique_ptr<Part>> parts;
    QMutex parking;
    QWaitCondition released;
    bool releasing = false;
    // Runs the job on the part's thread, the text there meanwhile; waits for its end.
    void runOn(Part &part, QObject *text, const std::function<void()> &job);
    bool layOut(const std::function<bool()> &stopAsked);
    // The copy made whole, laid out and its pages made (once).
    void ensurePages();
};

namespace {

// A part of the copy takes about this long, and at most this many paragraphs.
constexpr qint64 kPartMs = 40;
constexpr int kLongestPart = 4096;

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

// Appends one paragraph of the text at the copy's end, with its formats and pictures; the
// first one takes the copy's first paragraph.
namespace {

// A property no format of the program sets, set and taken away again to detach a format.
constexpr int kDetaching = QTextFormat::UserProperty + 0x7102;

// A copy of the format with data of its own, its font worked out here: the copy of a text may
// be laid out on another thread while the text itself is drawn here, and a format shares the
// font it works out (once, on first use) with every copy of it.
template<typename Format>
Format ownFormat(const Format &format)
{
    Format own = format;
    own.setProperty(kDetaching, true);
    own.clearProperty(kDetaching);
    own.font();
    return own;
}

} // namespace

void StyledTextPrinter::Impl::copyParagraph(const QTextBlock &paragraph, bool first)
{
    if (first) {
        end->setBlockFormat(paragraph.blockFormat());
        end->setBlockCharFormat(ownFormat(paragraph.charFormat()));
    } else {
        end->insertBlock(paragraph.blockFormat(), ownFormat(paragraph.charFormat()));
    }
    for (QTextBlock::iterator it = paragraph.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = ownFormat(fragment.charFormat());
        if (format.isImageFormat()) {
            // A picture is one character; its image is a resource of the text it came from.
            const QTextImageFormat picture = format.toImageFormat();
            const QUrl name(picture.name());
            const QVariant image = source->resource(QTextDocument::ImageResource, name);
            if (image.isValid())
                doc->addResource(QTextDocument::ImageResource, name, image);
            for (int i = 0; i < fragment.length(); ++i)
                end->insertImage(picture);
        } else {
            end->insertText(fragment.text(), format);
        }
    }
}

// Lays out the copy's paragraphs from where the last call stopped, taking the lines of each,
// with its top and bottom. Ends early, answering false, once `stopAsked` answers true: a
// paragraph costs the load of its fonts, and a long list has thousands.
bool StyledTextPrinter::Impl::addLines(const std::function<bool()> &stopAsked)
{
    if (!layingStarted) {
        laying = doc->begin();
        layingStarted = true;
    }
    // Qt lays the first paragraphs out as soon as the copy has a layout.
    primeAhead(laying);
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    for (; laying.isValid(); laying = laying.next()) {
        if (stopAsked && stopAsked())
            return false;
        primeAhead(laying);
        const qreal blockTop = layout->blockBoundingRect(laying).top();
        const QTextLayout *textLayout = laying.layout();
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            lines.push_back({laying, i, blockTop + line.y(), blockTop + line.y() + line.height()});
        }
    }
    return true;
}

void StyledTextPrinter::Impl::primeAhead(const QTextBlock &paragraph)
{
    if (!primedTo.isValid() || primedTo.blockNumber() < paragraph.blockNumber()) {
        primedTo = paragraph;
        ahead.clear();
    }
    // The paragraphs before this one are laid out.
    while (!ahead.empty() && ahead.front().number < paragraph.blockNumber())
        ahead.pop_front();
    const int reach = paragraph.position() + kAheadCharacters;
    qreal beyond = 0; // the height made ready past `reach`
    for (const Primed &made : ahead) {
        if (made.position > reach)
            beyond += made.height;
    }
    const QFont base = doc->defaultFont();
    const auto sizeOf = [&base](const QTextCharFormat &format) {
        const QFont font = format.font().resolve(base);
        return font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF();
    };
    while (primedTo.isValid() && (primedTo.position() <= reach || beyond < kAheadHeight)) {
        primeFonts(primedTo);
        // A paragraph is at least one line of its largest text.
        qreal height = sizeOf(primedTo.charFormat());
        for (QTextBlock::iterator it = primedTo.begin(); !it.atEnd(); ++it)
            height = std::max(height, sizeOf(it.fragment().charFormat()));
        ahead.push_back({primedTo.blockNumber(), primedTo.position(), height});
        if (primedTo.position() > reach)
            beyond += height;
        primedTo = primedTo.next();
    }
}

void StyledTextPrinter::Impl::primeFonts(const QTextBlock &paragraph)
{
    const QFont base = doc->defaultFont();
    const auto prime = [&](const QTextCharFormat &format) {
        const QFont font = format.font().resolve(base);
        if (!(font.styleStrategy() & QFont::NoFontMerging))
            return;
        const QString key = font.key();
        if (primed.contains(key))
            return;
        primed.insert(key);
        fontServices().primeFont(font);
    };
    prime(paragraph.charFormat());
    for (QTextBlock::iterator it = paragraph.begin(); !it.atEnd(); ++it)
        prime(it.fragment().charFormat());
}

// Copies the next paragraphs: as many as take about kPartMs. Answers whether some are left.
// Nothing is laid out here: the copy is laid out where its pages are drawn.
bool StyledTextPrinter::Impl::copyPart()
{
    if (!source)
        return false;
    QElapsedTimer clock;
    clock.start();
    end->beginEditBlock();
    for (int i = 0; i < perPart && nextSource.isValid(); ++i) {
        copyParagraph(nextSource, !started);
        started = true;
        nextSource = nextSource.next();
    }
    end->endEditBlock();
    // The next part is as long as this one's time allows.
    const qint64 took = clock.elapsed();
    if (took < kPartMs / 2)
        perPart = std::min(perPart * 2, kLongestPart);
    else if (took > kPartMs * 2)
        perPart = std::max(perPart / 2, 1);
    if (nextSource.isValid())
        return true;
    source = nullptr;
    return false;
}

void StyledTextPrinter::Impl::ensurePages()
{
    layOut({});
}

bool StyledTextPrinter::Impl::layOut(const std::function<bool()> &stopAsked)
{
    if (paginated)
        return true;
    while (copyPart()) {
    }
    if (started && !addLines(stopAsked))
        return false;
    paginate();
    return true;
}

// As many whole lines as fit go on a page; lines that keep together go on the next page
// together when they do not fit on this one but fit on a page; a line taller than a page has
// one of its own.
void StyledTextPrinter::Impl::paginate()
{
    paginated = true;
    // Empty paragraphs at the end draw nothing and are left out.
    while (!lines.empty() && lines.back().block.length() <= 1)
        lines.pop_back();
    const qreal height = block.height();
    size_t first = 0;
    while (first < lines.size()) {
        Page page{lines[first].top, first, {}};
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
    d->source = &text;
    d->block = block;
    d->doc = std::make_unique<QTextDocument>();
    d->doc->setUndoRedoEnabled(false);
    d->doc->setDefaultFont(text.defaultFont());
    d->doc->setDefaultTextOption(text.defaultTextOption());
    d->doc->setIndentWidth(text.indentWidth());
    d->doc->rootFrame()->setFrameFormat(text.rootFrame()->frameFormat());
    d->doc->setDocumentMargin(0);
    d->doc->setTextWidth(block.width());
    d->end.emplace(d->doc.get());
    d->nextSource = text.isEmpty() ? QTextBlock() : text.begin();
    if (!d->nextSource.isValid())
        d->source = nullptr;
}

StyledTextPrinter::~StyledTextPrinter()
{
    endParts();
    delete d;
}

void StyledTextPrinter::endParts()
{
    {
        QMutexLocker lock(&d->parking);
        d->releasing = true;
        d->released.wakeAll();
    }
    for (const auto &part : d->parts) {
        part->thread->wait();
        delete part->thread;
    }
    d->parts.clear();
    QMutexLocker lock(&d->parking);
    d->releasing = false;
}

void StyledTextPrinter::Impl::runOn(Part &part, QObject *text, const std::function<void()> &job)
{
    // A thread the text goes to takes in its layout's timers (Qt hands them over as queued
    // calls), so that none is left to a thread that never runs its events.
    QThread *const home = QThread::currentThread();
    text->moveToThread(part.thread);
    // The thread has fonts of its own.
    primed.clear();
    primedTo = QTextBlock();
    {
        QMutexLocker lock(&parking);
        part.job = [text, home, job] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            job();
            text->moveToThread(home);
        };
        released.wakeAll();
    }
    part.done.acquire();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

bool StyledTextPrinter::drawAside(QPainter &painter, const std::function<void()> &newPage,
                                  const std::atomic<bool> &stop, int paragraphsPerPart)
{
    while (d->copyPart()) {
    }
    if (!d->started)
        return !stop;
    // Qt's font cache of a thread goes over every font it holds each time it loads another once
    // it holds a few hundred, and the PDF writer holds every font drawn until its end: one
    // thread loading thousands of families spends time that grows with their square. Each part
    // of the text is laid out by a thread of its own, which then waits, its fonts kept, until
    // the printer goes (after the writer's end). The pages are drawn once the whole text is laid
    // out, each by the thread that laid out its first line: a stop before leaves the writer
    // nothing to embed.
    QObject *const text = d->doc.get();
    while (!d->paginated) {
        auto part = std::make_unique<Impl::Part>();
        Impl::Part *const p = part.get();
        part->firstLine = d->lines.size();
        part->thread = QThread::create([this, p] {
            for (;;) {
                std::function<void()> job;
                {
                    QMutexLocker lock(&d->parking);
                    while (!d->releasing && !p->job)
                        d->released.wait(&d->parking);
                    if (!p->job)
                        return;
                    job = std::exchange(p->job, nullptr);
                }
                job();
                p->done.release();
            }
        });
        part->thread->setObjectName(QStringLiteral("print part"));
        part->thread->start();
        d->parts.push_back(std::move(part));
        bool laidOut = false;
        d->runOn(*p, text, [this, &stop, &laidOut, paragraphsPerPart] {
            int laid = 0;
            laidOut = d->addLines([&] { return stop.load() || laid++ >= paragraphsPerPart; });
        });
        p->endLine = d->lines.size();
        if (stop)
            return false;
        if (laidOut)
            d->paginate();
    }
    for (const auto &part : d->parts) {
        if (d->next >= d->pages.size() || stop)
            break;
        d->runOn(*part, text, [&] {
            while (!stop && d->next < d->pages.size() && d->pages[d->next].firstLine < part->endLine) {
                if (d->next > 0)
                    newPage();
                drawBlock(painter);
            }
        });
    }
    // (Pages of lines no part laid out: none, unless the text was laid out before.)
    while (!stop && d->next < d->pages.size()) {
        if (d->next > 0)
            newPage();
        drawBlock(painter);
    }
    return !stop;
}

bool StyledTextPrinter::copyMore()
{
    return d->copyPart();
}

bool StyledTextPrinter::hasText() const
{
    while (d->copyPart()) {
    }
    // Empty paragraphs draw nothing (see paginate()).
    for (QTextBlock b = d->doc->begin(); b.isValid(); b = b.next()) {
        if (b.length() > 1)
            return true;
    }
    return false;
}

QObject *StyledTextPrinter::copy() const
{
    return d->doc.get();
}

bool StyledTextPrinter::layOut(const std::function<bool()> &stopAsked)
{
    return d->layOut(stopAsked);
}

bool StyledTextPrinter::hasTextLeft() const
{
    d->ensurePages();
    return d->next < d->pages.size();
}

int StyledTextPrinter::blockCount() const
{
    d->ensurePages();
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
