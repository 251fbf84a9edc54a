#include "PasteBench.h"

#include "Timing.h"

#include "display/DisplayWindow.h"
#include "fonts/FontKit.h"
#include "specimens/FontIdentityWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace benchpaste {

void pasteAndTime(QTextEdit *area, QMimeData *data, int expectedCharacters, const Report &report)
{
    QApplication::clipboard()->setMimeData(data);

    // The window's events are seen at every tick; the longest time between two is the hold.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    ticks.start();
    clock.start();
    area->setFocus();
    // When the paste began, on the clock every process reads: a paste that never ends is timed
    // from it by the parent.
    report("started_at", benchtiming::monotonicNs() / 1e6);
    area->paste();
    // The paste has ended once the field has laid its text out and painted it.
    area->viewport()->repaint();
    const qint64 whole = clock.nsecsElapsed();
    // What the field still lays out afterwards, a part at each of Qt's timer ticks, holds the
    // window too.
    QEventLoop after;
    QTimer::singleShot(500, &after, &QEventLoop::quit);
    after.exec();
    longest = std::max(longest, clock.nsecsElapsed() - lastTick);
    ticks.stop();
    report("paste_hold", longest / 1e6);
    report("paste_whole", whole / 1e6);
    report("paste_characters", area->document()->characterCount() - 1);
    report("paste_expected", expectedCharacters);
}

namespace {

// A paragraph's run: 60 characters of the letters every bench font has.
const QString kRunText = QStringLiteral("Sphinx of black quartz judge my vow Quick zephyrs blow vexin");

// The runs of running text: a word or a few, 10 characters on average.
const QStringList kPhrases = {QStringLiteral("Sphinx "),     QStringLiteral("of black quartz, "),
                              QStringLiteral("judge "),      QStringLiteral("my vow. "),
                              QStringLiteral("Quick "),      QStringLiteral("zephyrs blow, "),
                              QStringLiteral("vexing "),     QStringLiteral("daft Jim. ")};

// The text of run k.
QString runText(Shape shape, int k)
{
    return shape == Shape::OneParagraph ? kPhrases.at(k % kPhrases.size()) : kRunText;
}

QString styledRuns(const QStringList &families, int runs, Shape shape)
{
    QString html = QStringLiteral("<html><body>");
    const QString span = QStringLiteral("<span style=\"font-family:'%1'; font-size:18pt\">%2</span>");
    if (shape == Shape::OneParagraph)
        html += QStringLiteral("<p>");
    for (int k = 0; k < runs; ++k) {
        const QString run = span.arg(families.at(k % families.size()).toHtmlEscaped(), runText(shape, k));
        html += shape == Shape::OneParagraph ? run : QStringLiteral("<p>") + run + QStringLiteral("</p>");
    }
    if (shape == Shape::OneParagraph)
        html += QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    return html;
}

// The pasted runs found in order in `area`, each a run of its own in its own family alone.
int runsIn(const QTextEdit *area, const QStringList &families, int runs, Shape shape)
{
    int found = 0;
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd() && found < runs; ++it) {
            const QTextFragment run = it.fragment();
            QString expected = runText(shape, found);
            // A paragraph's run ends where the paragraph does; running text's last space is
            // kept as the paste's markup gives it.
            if (run.text() != expected && run.text() != expected.trimmed())
                continue;
            const QStringList own = run.charFormat().fontFamilies().toStringList();
            if (own == QStringList{families.at(found % families.size())}
                && (run.charFormat().font().styleStrategy() & QFont::NoFontMerging))
                ++found;
        }
    }
    return found;
}

// Pastes the styled text into the area, timing the window's longest hold and the whole paste;
// reports those and the characters the area then holds against the pasted text's.
void pasteHtmlAndTime(QTextEdit *area, const QString &html, const Report &report)
{
    auto *data = new QMimeData;
    data->setHtml(html);
    QTextDocument expected;
    expected.setHtml(html);
    pasteAndTime(area, data, expected.characterCount() - 1, report);
}

// The distinct families Identify names in the whole of the area.
int namedFamilies(QTextEdit *area)
{
    area->selectAll();
    const QString names = FontIdentityModule::Fonts(area);
    return int(names.split(QStringLiteral(", "), Qt::SkipEmptyParts).size());
}

QTextEdit *shownArea(Into into)
{
    if (into == Into::DisplayWindow) {
        displayWindow *d = displayWindow::instance();
        d->show();
        QCoreApplication::processEvents();
        // In place of the whole text, as a user pastes there.
        d->EditField1()->selectAll();
        return d->EditField1();
    }
    FontIdentityWindow *w = FontIdentityWindow::instance();
    w->show();
    QCoreApplication::processEvents();
    return w->SampleFld();
}

} // namespace

void measurePaste(int runs, int familyCount, Shape shape, Into into, const Report &report)
{
    const QStringList installed = fonts::FontKit::instance().families();
    if (installed.size() < familyCount) {
        std::fprintf(stderr, "the collection has %lld families, fewer than %d\n", qint64(installed.size()),
                     familyCount);
        return;
    }
    // Families spread over the whole collection.
    QStringList families;
    for (int k = 0; k < familyCount; ++k)
        families << installed.at(qsizetype(k) * installed.size() / familyCount);

    QTextEdit *area = shownArea(into);
    pasteHtmlAndTime(area, styledRuns(families, runs, shape), report);
    report("paste_runs_in", runsIn(area, families, runs, shape));
    report("paste_names", namedFamilies(area));
}

void measureAbsentFontsPaste(int runs, const Report &report)
{
    // What a web page or a word processor's document names, none of it installed here.
    const QStringList absent = {QStringLiteral("Segoe UI"),    QStringLiteral("Calibri"),
                                QStringLiteral("Cambria"),     QStringLiteral("Helvetica Neue"),
                                QStringLiteral("Arial"),       QStringLiteral("Times New Roman"),
                                QStringLiteral("Georgia"),     QStringLiteral("Verdana"),
                                QStringLiteral("Tahoma"),      QStringLiteral("Roboto"),
                                QStringLiteral("Open Sans"),   QStringLiteral("Lato"),
                                QStringLiteral("Garamond"),    QStringLiteral("Futura"),
                                QStringLiteral("Gill Sans"),   QStringLiteral("Franklin Gothic")};
    QStringList families;
    for (int k = 0; k < runs; ++k)
        families << absent.at(k % absent.size()) + (k < absent.size() ? QString() : QStringLiteral(" %1").arg(k));
    for (const QString &family : std::as_const(families)) {
        if (!fonts::installedFamily(family).isEmpty()) {
            std::fprintf(stderr, "'%s' is installed\n", qPrintable(family));
            return;
        }
    }
    QTextEdit *area = shownArea(Into::IdentifyFonts);
    pasteHtmlAndTime(area, styledRuns(families, runs, Shape::OneParagraph), report);
    // The characters drawn in the area's own font: their runs name no family.
    int inOwnFont = 0;
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.fontFamilies().toStringList().isEmpty() && !format.hasProperty(QTextFormat::FontFamily))
                inOwnFont += it.fragment().length();
        }
    }
    report("paste_runs_in", inOwnFont);
    report("paste_names", namedFamilies(area));
}

} // namespace benchpaste
