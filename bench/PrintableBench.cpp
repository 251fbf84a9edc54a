#include "PrintableBench.h"

#include "BenchFonts.h"
#include "Timing.h"

#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "specimens/ProgressWindow.h"
#include "specimens/WysiwygListWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QPrinter>
#include <QTextDocument>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace benchprintable {

const char *const kPartGroup = "Bench Printable";

void makePartGroup(const QString &home, int n, int members)
{
    const QString dir = home + QStringLiteral("/.local/share/Quillory/Groups");
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + QLatin1String(kPartGroup));
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (int i = 0; i < members; ++i)
        file.write(bench::familyName(int(qint64(i) * n / qMax(1, members))).toUtf8() + '\n');
}

namespace {

int entries(const wysiwygListWindow *list)
{
    return list ? (list->TextArea1()->document()->blockCount() - 1) / 2 : 0;
}

} // namespace

void measureHold(FontViewerWindow *w, const Report &report)
{
    report("printable_large_families", w->MainListbox()->listCount() / 2);
    // The entries the progress sheet has counted, as it counts them: where a build that does not
    // end stands.
    int reached = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const progressWindow *sheet = progressWindow::existing();
        const int counted = sheet ? sheet->StaticText3()->text().section(QLatin1Char(' '), 0, 0).toInt() : 0;
        if (counted > reached) {
            reached = counted;
            report("printable_large_reached", reached);
        }
    });
    benchtiming::Ticks ticks;
    QElapsedTimer clock;
    watch.start();
    clock.start();
    report("started_at", benchtiming::monotonicNs() / 1e6);
    w->_OptionsMakeWYSIWYGList_Action();
    watch.stop();
    if (wysiwygListWindow *list = wysiwygListWindow::existing())
        list->repaint();
    report("printable_large_whole", clock.nsecsElapsed() / 1e6);
    report("printable_large_hold", ticks.settle());
    report("printable_large_entries", entries(wysiwygListWindow::existing()));

    // The list closed and made again, as a user makes it again after a look at it.
    benchtiming::Ticks again;
    if (QPointer<wysiwygListWindow> open = wysiwygListWindow::existing()) {
        open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    clock.start();
    w->_OptionsMakeWYSIWYGList_Action();
    if (wysiwygListWindow *list = wysiwygListWindow::existing())
        list->repaint();
    report("printable_large_again_whole", clock.nsecsElapsed() / 1e6);
    report("printable_large_again_hold", again.settle());

    // Printed to a PDF file as "Print List..." prints it. The PDF writer embeds every font it
    // drew with when it ends the file, in one piece of Qt's, on a worker while the window
    // answers: what is timed apart is the window's hold after its last breath.
    if (wysiwygListWindow *list = wysiwygListWindow::existing()) {
        const QString pdf = QDir::tempPath() + QStringLiteral("/bench-large-list.pdf");
        platform::hooks::printDialog = [&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        benchtiming::Ticks printing;
        clock.start();
        list->_FilePrint_Action();
        // The window's last breath came as the worker ended the file.
        report("printable_large_print_end", printing.sinceLastTurn());
        report("printable_large_print_hold", printing.longestSoFar());
        report("printable_large_print", clock.nsecsElapsed() / 1e6);
        printing.settle();
        QFile::remove(pdf);
    }
}

namespace {

// One build stopped by an Esc posted `atMs` after its start, once the build has made more than
// `pastEntries` entries: the time from the press to the build's end with its windows closed and
// deleted (ms; -1 when the build ended first). `*reached` is the last entry the sheet counted.
double stoppedBuild(FontViewerWindow *w, double atMs, int pastEntries, bool *stopped, int *reached)
{
    // The sheet the press goes to, and its count, while the build runs.
    std::mutex lock;
    std::condition_variable changed;
    QPointer<progressWindow> sheet;
    int counted = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        std::lock_guard<std::mutex> guard(lock);
        if (!sheet)
            sheet = progressWindow::existing();
        if (sheet)
            counted = std::max(counted, sheet->StaticText3()->text().section(QLatin1Char(' '), 0, 0).toInt());
        changed.notify_all();
    });
    watch.start();
    bool building = true;
    qint64 pressedAt = 0;
    std::thread presser([&] {
        const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(qint64(atMs * 1000));
        std::unique_lock<std::mutex> guard(lock);
        // Woken by the build's end too: the main thread never waits for a press to come.
        changed.wait_until(guard, due, [&] { return !building; });
        changed.wait(guard, [&] { return !building || counted > pastEntries; });
        if (!building || !sheet)
            return;
        pressedAt = benchtiming::monotonicNs();
        QCoreApplication::postEvent(sheet.data(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(sheet.data(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    });
    // True: the build was cancelled.
    const bool cancelled = w->makeWysiwygList();
    watch.stop();
    {
        std::lock_guard<std::mutex> guard(lock);
        building = false;
        sheet = nullptr;
        *reached = counted;
    }
    changed.notify_all();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 stoppedAt = benchtiming::monotonicNs();
    presser.join();
    *stopped = pressedAt > 0 && cancelled;
    return pressedAt > 0 ? (stoppedAt - pressedAt) / 1e6 : -1;
}

} // namespace

void measureEsc(FontViewerWindow *w, double atMs, const Report &report)
{
    bool stopped = false;
    int reached = 0;
    const double first = stoppedBuild(w, atMs, 0, &stopped, &reached);
    // The list made again at once: the families before the first stop go fast (their fonts
    // are loaded); its own Esc comes once it has gone a hundred entries past that stop, so that
    // what the first stop left to Qt shows here.
    benchtiming::Ticks ticks;
    bool stoppedAgain = false;
    int reachedAgain = 0;
    const double again = stoppedBuild(w, 0, reached + 100, &stoppedAgain, &reachedAgain);
    report("printable_large_esc_hold_after", ticks.settle());
    report("printable_large_esc", std::max(first, again));
    report("printable_large_esc_stopped", (stopped ? 1 : 0) + (stoppedAgain ? 1 : 0));
    report("printable_large_esc_left", entries(wysiwygListWindow::existing()));
}

namespace {

double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The resident peak starts again from what is resident now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

bool anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); });
}

} // namespace

void measurePrint(FontViewerWindow *w, double quitAtMs, const Report &report)
{
    report("print_families", w->MainListbox()->listCount() / 2);
    w->_OptionsMakeWYSIWYGList_Action();
    QPointer<wysiwygListWindow> list = wysiwygListWindow::existing();
    if (!list)
        return;
    list->repaint();
    QCoreApplication::processEvents();
    report("print_rss_before", statusMb("VmRSS:"));
    const QString pdf = QDir::tempPath() + QStringLiteral("/bench-print.pdf");
    QFile::remove(pdf);
    platform::hooks::printDialog = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    resetPeak();
    // The press, from a timer of the window's thread: it comes at a breath, as a key does.
    qint64 pressedAt = 0, hiddenAt = 0;
    QTimer press, watch;
    press.setSingleShot(true);
    watch.setInterval(0);
    QObject::connect(&press, &QTimer::timeout, [&] {
        pressedAt = benchtiming::monotonicNs();
        if (list)
            QTest::keyClick(list.data(), Qt::Key_Q, Qt::ControlModifier);
        watch.start();
    });
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!hiddenAt && !anyWindowShown())
            hiddenAt = benchtiming::monotonicNs();
    });
    if (quitAtMs >= 0)
        press.start(int(quitAtMs));
    benchtiming::Ticks ticks;
    QElapsedTimer clock;
    clock.start();
    report("started_at", benchtiming::monotonicNs() / 1e6);
    list->_FilePrint_Action();
    const qint64 endedAt = benchtiming::monotonicNs();
    report("print_whole", clock.nsecsElapsed() / 1e6);
    report("print_end", ticks.sinceLastTurn());
    report("print_hold", ticks.longestSoFar());
    report("print_peak", statusMb("VmHWM:"));
    if (quitAtMs >= 0) {
        if (!hiddenAt && !anyWindowShown())
            hiddenAt = endedAt;
        report("print_quit_hidden", pressedAt && hiddenAt ? (hiddenAt - pressedAt) / 1e6 : -1);
        report("print_quit_ended", pressedAt ? (endedAt - pressedAt) / 1e6 : -1);
        report("print_quit_file", QFile::exists(pdf) ? 1 : 0);
    } else {
        report("print_pdf", QFileInfo(pdf).size() / 1048576.0);
    }
    QFile::remove(pdf);
}

} // namespace benchprintable
