#include "PasteBench.h"

#include "platform/FontKit.h"
#include "specimens/FontIdentityWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace benchpaste {

namespace {

// One run's text: 60 characters of the letters every bench font has.
const QString kRunText = QStringLiteral("Sphinx of black quartz judge my vow Quick zephyrs blow vexin");

QString styledRuns(const QStringList &families)
{
    QString html = QStringLiteral("<html><body>");
    for (const QString &family : families)
        html += QStringLiteral("<p><span style=\"font-family:'%1'; font-size:18pt\">%2</span></p>")
                    .arg(family.toHtmlEscaped(), kRunText);
    html += QStringLiteral("</body></html>");
    return html;
}

} // namespace

void measurePaste(int runs, const Report &report)
{
    const QStringList installed = platform::FontKit::instance().families();
    if (installed.size() < runs) {
        std::fprintf(stderr, "the collection has %lld families, fewer than %d\n", qint64(installed.size()), runs);
        return;
    }
    // Families spread over the whole collection.
    QStringList families;
    for (int k = 0; k < runs; ++k)
        families << installed.at(qsizetype(k) * installed.size() / runs);

    FontIdentityWindow *w = FontIdentityWindow::instance();
    w->show();
    QCoreApplication::processEvents();
    auto *data = new QMimeData;
    data->setHtml(styledRuns(families));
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
    w->SampleFld()->setFocus();
    w->SampleFld()->paste();
    const qint64 whole = clock.nsecsElapsed();
    longest = std::max(longest, whole - lastTick);
    ticks.stop();
    report("paste_hold", longest / 1e6);
    report("paste_whole", whole / 1e6);
    report("paste_characters", w->SampleFld()->document()->characterCount() - 1);
    w->SampleFld()->selectAll();
    const QString names = FontIdentityModule::Fonts(w->SampleFld());
    report("paste_names", names.split(QStringLiteral(", "), Qt::SkipEmptyParts).size());
}

} // namespace benchpaste
