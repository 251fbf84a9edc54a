#include "PasteBench.h"

#include "platform/FontKit.h"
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

} // namespace

void measurePaste(int runs, int familyCount, Shape shape, const Report &report)
{
    const QStringList installed = platform::FontKit::instance().families();
    if (installed.size() < familyCount) {
        std::fprintf(stderr, "the collection has %lld families, fewer than %d\n", qint64(installed.size()),
                     familyCount);
        return;
    }
    // Families spread over the whole collection.
    QStringList families;
    for (int k = 0; k < familyCount; ++k)
        families << installed.at(qsizetype(k) * installed.size() / familyCount);

    FontIdentityWindow *w = FontIdentityWindow::instance();
    w->show();
    QCoreApplication::processEvents();
    auto *data = new QMimeData;
    data->setHtml(styledRuns(families, runs, shape));
    QApplication::clipboard()->setMimeData(data);
    QTextDocument expected;
    expected.setHtml(data->html());
    const int expectedCharacters = expected.characterCount() - 1;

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
    w->SampleFld()->setFocus();
    w->SampleFld()->paste();
    // The paste has ended once the field has laid its text out and painted it.
    w->SampleFld()->viewport()->repaint();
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
    report("paste_characters", w->SampleFld()->document()->characterCount() - 1);
    report("paste_expected", expectedCharacters);
    report("paste_runs_in", runsIn(w->SampleFld(), families, runs, shape));
    w->SampleFld()->selectAll();
    const QString names = FontIdentityModule::Fonts(w->SampleFld());
    report("paste_names", names.split(QStringLiteral(", "), Qt::SkipEmptyParts).size());
}

} // namespace benchpaste
