// Measures Quillory's hot paths against the floor fontconfig itself sets, in one run.
//
//   quillory_bench [--sizes 1000,5000,20000] [--runs 5] [--data DIR] [--timeout 120]
//                  [--only paint|paste|groups|lists|printable|font-change|folder|start|scripts|script-...]
//
// Every measurement runs in a process of its own (Qt reads fontconfig once per process), in
// a private home with a fontconfig configuration whose fonts are the bench's collection.
#include "BenchFonts.h"
#include "FolderBench.h"
#include "FontChangeBench.h"
#include "GroupBench.h"
#include "ListBench.h"
#include "PasteBench.h"
#include "PrintableBench.h"
#include "ScriptBench.h"
#include "Timing.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "fonts/FontconfigStart.h"
#include "fonts/FontKit.h"
#include "fonts/FontRenderer.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/QuitSignals.h"
#include "settings/Preferences.h"
#include "support/FontMaker.h"
#include "shell/App.h"
#include "specimens/ProgressWindow.h"
#include "specimens/WysiwygListWindow.h"
#include "specimens/FontIdentityWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The name of a world of the machine's fonts, alone or beside n synthetic families.
QString realFontsWorld(const QLocale &english, int n)
{
    return n == 0 ? QStringLiteral("the real fonts alone")
                  : QStringLiteral("the real fonts + %1").arg(english.toString(n));
}

using benchtiming::median;
using benchtiming::timeMs;

double worst(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

double best(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// A line of /proc/self/status in megabytes: "VmRSS:" all resident memory, "RssAnon:" the
// part that is the process's own (not pages of mapped files such as fontconfig's caches).
double statusMegabytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void report(const char *key, double value)
{
    std::printf("RESULT %s %.3f\n", key, value);
    std::fflush(stdout);
}

// The program's own start, as main does it.
void startLikeMain(App &app)
{
    App::useInterfaceFont();
    _NewAppInstance(&app);
    _ApplicationAddMenuHandlers(&app);
}

// A measuring child's program: started as main starts it, with its settings and data folder
// and no message box to wait for.
// With QUILLORY_BENCH_STALL_MS set, a child whose event loop does not turn for that long prints
// the stack of its main thread (through gdb) on standard error, for each of its first few
// holds: where a hold comes from.
void watchForStalls()
{
    const int limit = qEnvironmentVariableIntValue("QUILLORY_BENCH_STALL_MS");
    if (limit <= 0)
        return;
    // Armed at the loop's first turn: the start before it is not a hold.
    static std::atomic<qint64> lastTurn{0};
    auto *beat = new QTimer(QCoreApplication::instance());
    beat->setInterval(0);
    QObject::connect(beat, &QTimer::timeout, [] { lastTurn = benchtiming::monotonicNs(); });
    beat->start();
    std::thread([limit] {
        constexpr int kStacks = 10;
        qint64 told = 0;
        for (int stacks = 0; stacks < kStacks;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(100, limit / 4 + 1)));
            const qint64 last = lastTurn;
            // One stack for each hold.
            if (last == 0 || last == told || benchtiming::monotonicNs() - last < qint64(limit) * 1000000)
                continue;
            told = last;
            ++stacks;
            const QByteArray command = "gdb -p " + QByteArray::number(QCoreApplication::applicationPid())
                + " -batch -ex 'thread 1' -ex bt 1>&2";
            std::fprintf(stderr, "STALL of %d ms: the main thread's stack\n", limit);
            if (std::system(command.constData()) != 0)
                std::fprintf(stderr, "gdb failed\n");
        }
    }).detach();
}

void startForMeasuring(App &app)
{
    startLikeMain(app);
    watchForStalls();
    platform::hooks::messageBox = [](const QString &) {};
    app.getPrefs();
    app.setupDataFolderFolder();
}

// Child: the in-process measurements for one collection.
// A fresh copy of a folder of fonts (Install moves them away).
QString copyFolder(const QString &folder)
{
    const QString copy = folder + QStringLiteral(" run");
    QDir(copy).removeRecursively();
    QDir().mkpath(copy);
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &name : names)
        QFile::copy(folder + QLatin1Char('/') + name, copy + QLatin1Char('/') + name);
    return copy;
}

// Twenty jumps spread over the list, `rounds` times: every jump, and the worst jump of each
// round (of those the best round is the list's: a jump the load slowed is not).
struct Jumps {
    std::vector<double> all;
    std::vector<double> worstOfRounds;
};

Jumps jumpRounds(platform::Listbox *list, int rounds)
{
    Jumps jumps;
    const int pairs = list->listCount() / 2;
    for (int r = 0; r < rounds && pairs > 0; ++r) {
        std::vector<double> round;
        for (int k = 0; k < 20; ++k) {
            const int row = (((k + r * 20) * 7919) % pairs) * 2 + 1; // spread over the list
            round.push_back(timeMs([&] {
                list->setListIndex(row);
                list->scrollTo(list->model()->index(row, 0));
                list->viewport()->repaint();
            }));
        }
        jumps.all.insert(jumps.all.end(), round.begin(), round.end());
        jumps.worstOfRounds.push_back(worst(round));
    }
    return jumps;
}

int measure(int argc, char **argv, int runs, bool memoryOnly, const QString &folderToList,
            const QStringList &installFolders = {})
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);

    FontViewerWindow *w = nullptr;
    report("window", timeMs([&] { w = FontViewerWindow::instance(); }));
    platform::Listbox *list = w->MainListbox();
    // The very first paint of the listed rows: no face of theirs has been drawn yet.
    report("first_paint_cold", timeMs([&] {
        w->show();
        list->viewport()->repaint();
    }));
    QCoreApplication::processEvents();
    report("families", list->listCount() / 2);
    QStringList familiesBefore;
    for (int row = 1; row < list->listCount(); row += 2)
        familiesBefore << list->cell(row, 1);

    // Resident memory once every family is listed and the list painted.
    auto reportMemory = [&] {
        w->listFontsFast(QStringLiteral("All"));
        list->viewport()->repaint();
        QCoreApplication::processEvents();
        report("rss", statusMegabytes("VmRSS:"));
        report("rss_anon", statusMegabytes("RssAnon:"));
        return 0;
    };
    if (memoryOnly)
        return reportMemory();

    // The three listings take turns in every run, so a ratio of two of them compares runs
    // that met the same load; each ratio is taken from the best run of either side.
    std::vector<double> plain, styles, chars;
    for (int r = 0; r < runs; ++r) {
        for (auto [times, filterStyles, filterChars] : {std::tuple{&plain, false, false},
                                                        std::tuple{&styles, true, false},
                                                        std::tuple{&chars, false, true}}) {
            Preferences::instance().setFilterStyles(filterStyles);
            Preferences::instance().setFilterChars(filterChars);
            times->push_back(timeMs([&] { w->listFontsFast(QStringLiteral("All")); }));
        }
    }
    Preferences::instance().setFilterStyles(false);
    Preferences::instance().setFilterChars(false);
    report("list", median(plain));
    report("list_styles", median(styles));
    report("list_chars", median(chars));
    report("list_best", best(plain));
    report("list_styles_best", best(styles));
    report("list_chars_best", best(chars));

    std::vector<double> search;
    for (int r = 0; r < runs; ++r) {
        search.push_back(timeMs([&] {
            w->listFontsFast(QStringLiteral("All"));
            w->searchfonts(QStringLiteral("serif"));
        }));
    }
    report("search", median(search));
    report("search_found", list->listCount() / 2);

    std::vector<double> firstPaint;
    for (int r = 0; r < runs; ++r) {
        w->listFontsFast(QStringLiteral("All"));
        firstPaint.push_back(timeMs([&] { list->viewport()->repaint(); }));
    }
    report("first_paint", median(firstPaint));
    // The shown rows painted again, their glyphs drawn already: the list's own work on each cell.
    std::vector<double> repaints;
    for (int r = 0; r < 10 * runs; ++r)
        repaints.push_back(timeMs([&] { list->viewport()->repaint(); }));
    report("repaint", median(repaints));

    const Jumps jumps = jumpRounds(list, runs);
    report("jump_median", median(jumps.all));
    report("jump_worst", worst(jumps.all));
    report("jump_worst_best_round", best(jumps.worstOfRounds));

    // A group of 100 names of which 10 are gone: the gone names must cost nothing.
    if (QFileInfo::exists(QDir::homePath() + QStringLiteral("/.local/share/Quillory/Groups/Bench Group"))) {
        std::vector<double> group;
        for (int r = 0; r < runs; ++r) {
            w->listFontsFast(QStringLiteral("All"));
            group.push_back(timeMs([&] {
                w->listGroupFonts(QStringLiteral("Bench Group"));
                list->viewport()->repaint();
            }));
        }
        report("group", median(group));
        report("group_listed", list->listCount() / 2);
    }

    if (!folderToList.isEmpty()) {
        // A folder of uninstalled fonts, first by activating it, then from the cache.
        const QSet<QString> before(familiesBefore.begin(), familiesBefore.end());
        report("folder_first", timeMs([&] { w->listUninstalledFonts2(platform::FolderItem(folderToList)); }));
        QStringList listed;
        for (int row = 1; row < list->listCount(); row += 2)
            listed << list->cell(row, 1);
        report("folder_listed", listed.size());
        int unexpected = 0;
        for (const QString &family : std::as_const(listed))
            unexpected += before.contains(family) || !family.startsWith(QLatin1String("Unlisted "));
        report("folder_unexpected", unexpected);
        // The installed listing it is held against, in the same runs.
        std::vector<double> cached, installed;
        for (int r = 0; r < runs; ++r) {
            installed.push_back(timeMs([&] { w->listFontsFast(QStringLiteral("All")); }));
            cached.push_back(timeMs([&] { w->listUninstalledFonts2(platform::FolderItem(folderToList)); }));
        }
        report("folder_cached", median(cached));
        report("folder_cached_best", best(cached));
        report("folder_installed_best", best(installed));
    }

    // Install of a whole folder: every listed family selected, installed in one press.
    for (int i = 0; i < installFolders.size(); ++i) {
        const QString key = i == 0 ? QStringLiteral("install_singles") : QStringLiteral("install_families");
        const QString copy = copyFolder(installFolders.at(i));
        w->listUninstalledFonts2(platform::FolderItem(copy));
        const int listed = list->listCount() / 2;
        for (int row = 1; row < list->listCount(); row += 2)
            list->setSelected(row, true);
        report(key.toUtf8().constData(), timeMs([&] { w->installSelectedFonts(); }));
        report((key + QStringLiteral("_listed")).toUtf8().constData(), listed);
        report((key + QStringLiteral("_left")).toUtf8().constData(), list->listCount() / 2);
    }

    return reportMemory();
}

// The main window shown with its listing, for the children that measure it.
// The main window shown, listing the group's families when a group is named.
FontViewerWindow *shownMainWindow(const QString &group = QString())
{
    FontViewerWindow *w = FontViewerWindow::instance();
    w->show();
    QCoreApplication::processEvents();
    if (!group.isEmpty())
        w->listGroupFonts(group);
    return w;
}

// Child: the jumps alone, in a program that has listed and drawn its list.
int jumps(int argc, char **argv, int runs)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = shownMainWindow();
    w->MainListbox()->viewport()->repaint();
    report("jump_worst_best_round", best(jumpRounds(w->MainListbox(), runs).worstOfRounds));
    return 0;
}

// Child: the group edits, or the "Groups:" line, on the groups the parent laid out.
int groups(int argc, char **argv, int runs, bool line)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = shownMainWindow();
    if (line)
        benchgroups::measureGroupsLine(w, report);
    else
        benchgroups::measureEdits(w, runs, report);
    return 0;
}

// Child: the commands on a group of 240,000 lines the parent laid out.
int largeGroup(int argc, char **argv)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    benchgroups::measureLargeGroup(shownMainWindow(), report);
    return 0;
}

// Child: rows leaving or joining lists in bulk: "install" of the folder `arg`, "shift" (two
// Shift-clicks in the main list), "saves" (`arg` saves of a group by another program).
int lists(int argc, char **argv, const QString &what, const QString &arg)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = shownMainWindow();
    if (what == QLatin1String("install"))
        benchlists::measureInstall(w, arg, report);
    else if (what == QLatin1String("shift"))
        benchlists::measureShiftClicks(w, report);
    else if (what == QLatin1String("saves"))
        benchlists::measureGroupSaves(w, qEnvironmentVariable("HOME"), qMax(2, arg.toInt()), report);
    return 0;
}

// Child: a styled paste of `runs` runs over `families` families into Identify Fonts or the
// display window, a paragraph each or all in one paragraph; with no families, runs naming
// fonts that are not installed, into Identify Fonts.
int paste(int argc, char **argv, int runs, int families, bool oneParagraph, bool display)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    if (families == 0) {
        benchpaste::measureAbsentFontsPaste(runs, report);
        return 0;
    }
    benchpaste::measurePaste(runs, families,
                             oneParagraph ? benchpaste::Shape::OneParagraph : benchpaste::Shape::ParagraphPerRun,
                             display ? benchpaste::Into::DisplayWindow : benchpaste::Into::IdentifyFonts, report);
    return 0;
}

// Child: one measure among the machine's script fonts (benchscripts): "printable GROUP" (the
// printable list of the group's families), "sheet" (the Character Sheet's first opening),
// "keys" (the Keys window's), "typed display|identify" and "pasted display|identify" (the line
// of mixed scripts), "long display|identify" (one run of 499,000 characters pasted), "memory
// list|fresh" (the printable list of the 3,000 families of the part group made and closed,
// then a paste of 800 runs of mixed scripts; or that paste alone), "long-mixed
// display|identify" and "long-latin display|identify" (327,600 characters of mixed scripts or
// of Latin pasted as plain text), "mixed-runs display|identify" (one paragraph of 8,000 runs
// of mixed-script words over 4,000 families).
int script(int argc, char **argv, const QString &what, const QString &argument)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    const bool display = argument == QLatin1String("display");
    const auto into = display ? benchpaste::Into::DisplayWindow : benchpaste::Into::IdentifyFonts;
    FontViewerWindow *w = nullptr;
    if (what == QLatin1String("printable"))
        w = shownMainWindow(argument);
    else if (what == QLatin1String("memory"))
        w = shownMainWindow(QLatin1String(benchprintable::kPartGroup));
    else
        w = shownMainWindow();
    w->MainListbox()->viewport()->repaint();
    benchtiming::Heartbeat beat(report);
    if (what == QLatin1String("printable"))
        benchscripts::measurePrintable(w, report);
    else if (what == QLatin1String("sheet"))
        benchscripts::measureCharacterSheet(w, benchscripts::kTextFamily, report);
    else if (what == QLatin1String("keys"))
        benchscripts::measureKeys(w, report);
    else if (what == QLatin1String("typed"))
        benchscripts::measureTypedLine(into, report);
    else if (what == QLatin1String("pasted"))
        benchscripts::measurePastedLine(into, report);
    else if (what == QLatin1String("long"))
        benchscripts::measureLongRunPaste(499000, QStringLiteral("DejaVu Sans"), into, report);
    else if (what == QLatin1String("memory"))
        benchscripts::measureListThenPaste(w, argument == QLatin1String("list"), 800, report);
    else if (what == QLatin1String("names"))
        benchscripts::measureNames(w, report);
    else if (what == QLatin1String("long-mixed") || what == QLatin1String("long-latin"))
        benchscripts::measureLongTextPaste(what == QLatin1String("long-mixed"), into, report);
    else if (what == QLatin1String("mixed-runs"))
        benchscripts::measureMixedRunsPaste(8000, 4000, into, report);
    else
        return 2;
    return 0;
}

// Child: a font added to the user's Fonts folder while the program runs, and the next listing.
int fontChange(int argc, char **argv, const QString &fontFile)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = shownMainWindow();
    w->MainListbox()->viewport()->repaint();
    benchtiming::Heartbeat beat(report);
    benchfontchange::measureAddedFont(w, fontFile, report);
    return 0;
}

// Child: Folder on a folder of fonts that are not installed, then again after one font changed.
int folderChild(int argc, char **argv, const QString &folder, const QString &changed, const QString &newFamily)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = shownMainWindow();
    w->MainListbox()->viewport()->repaint();
    benchtiming::Heartbeat beat(report);
    benchfolder::measureFolder(w, folder, changed, newFamily, report);
    return 0;
}

// Child: every listed family's sample row, plain, bold and italic, as the list draws it: the
// rows drawn with any face but the family's own (or with a glyph the face lacks), the rows
// shown marked instead of the phrase, and the rows whose phrase the family lacks characters
// of (which a drawing through Qt's font matching completes from another font).
int truth(int argc, char **argv)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = FontViewerWindow::instance();
    w->listFontsFast(QStringLiteral("All"));
    platform::Listbox *list = w->MainListbox();
    fonts::FontKit &kit = fonts::FontKit::instance();
    fonts::FontRenderer &renderer = fonts::FontRenderer::instance();
    int rows = 0, otherFace = 0, marked = 0, lacking = 0;
    for (int row = 1; row < list->listCount(); row += 2) {
        const QString family = list->cell(row, 1);
        const QString phrase = list->cell(row, 0);
        const QStringList own = kit.familyFiles(family);
        ++rows;
        lacking += !renderer.covers(family, phrase);
        for (int style = 0; style < 3; ++style) {
            const fonts::RenderedSample sample =
                renderer.sample(family, phrase, w->Slider1()->value(), style == 1, style == 2, Qt::black, Qt::white);
            const bool foreign = sample.kind == fonts::RenderedSample::Nothing || !own.contains(sample.face.file)
                || sample.missingGlyphs > 0;
            if (foreign)
                std::fprintf(stderr, "drawn with another face: %s (style %d)\n", qPrintable(family), style);
            otherFace += foreign;
            marked += style == 0 && sample.marked();
        }
    }
    report("truth_rows", rows);
    report("truth_other_face", otherFace);
    report("truth_marked", marked);
    report("truth_lacking", lacking);
    return 0;
}

// Child: the printable list of every listed family, built as File > "Make WYSIWYG List"
// builds it: first in this fresh process (what the user waits for: every family's font is
// loaded then), then again with the fonts loaded (`runs` builds in all, at least two). When
// each entry is done is read from the progress sheet's count at every breath of the build.
// Then the list printed to a PDF file. With a group named, the list is the group's.
int printable(int argc, char **argv, int runs, const QString &group)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = shownMainWindow(group);
    const int families = w->MainListbox()->listCount() / 2;
    report("printable_families", families);
    report("printable_rss_before", statusMegabytes("VmRSS:"));

    // done[k]: when the k-th entry was done, from the build's start.
    std::vector<double> done;
    QElapsedTimer clock;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        progressWindow *sheet = progressWindow::existing();
        if (!sheet)
            return;
        const int k = sheet->StaticText3()->text().section(QLatin1Char(' '), 0, 0).toInt();
        if (k > 0 && k < int(done.size()) && done[k] < 0)
            done[k] = clock.nsecsElapsed() / 1e6;
    });
    const int part = std::min(1000, families / 3);
    // Index 0: the first build; the rest: builds with the fonts loaded.
    std::vector<double> whole, first, last;
    for (int r = 0; r < std::max(2, runs); ++r) {
        if (QPointer<wysiwygListWindow> open = wysiwygListWindow::existing()) {
            open->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        done.assign(families + 1, -1);
        watch.start();
        clock.start();
        w->_OptionsMakeWYSIWYGList_Action();
        const double total = clock.nsecsElapsed() / 1e6;
        watch.stop();
        done[families] = total;
        whole.push_back(total);
        const bool timed = part > 0 && done[part] >= 0 && done[families - part] >= 0;
        first.push_back(timed ? done[part] : 0);
        last.push_back(timed ? done[families] - done[families - part] : 0);
        if (r == 0)
            report("printable_rss_first_built", statusMegabytes("VmRSS:"));
    }
    const auto loaded = [](const std::vector<double> &v) { return std::vector<double>(v.begin() + 1, v.end()); };
    report("printable", whole.front());
    report("printable_first", first.front());
    report("printable_last", last.front());
    report("printable_part", part);
    report("printable_loaded", median(loaded(whole)));
    report("printable_loaded_first_best", best(loaded(first)));
    report("printable_loaded_last_best", best(loaded(last)));

    // Printed to a PDF file the way "Print List..." prints it.
    wysiwygListWindow *listWindow = wysiwygListWindow::existing();
    if (listWindow) {
        const QString pdf = QDir::tempPath() + QStringLiteral("/bench-list.pdf");
        platform::hooks::printDialog = [&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        benchtiming::Ticks ticks;
        report("printable_print", timeMs([&] { listWindow->_FilePrint_Action(); }));
        // The longest hold while the pages were made ready and drawn and the PDF writer ended
        // the file (embedding every font it drew with, on a worker); then the window's hold
        // after its last breath.
        report("printable_print_end", ticks.sinceLastTurn());
        report("printable_print_hold", ticks.longestSoFar());
        ticks.settle();
        QFile::remove(pdf);
    }
    report("printable_rss_printed", statusMegabytes("VmRSS:"));
    report("printable_rss_peak", statusMegabytes("VmHWM:"));
    return 0;
}

// Child: the printable list of every family of a large collection, its longest hold; or the
// same build stopped by Esc `atMs` after its start. With a group named, the list is the group's.
int printableLarge(int argc, char **argv, bool hold, double atMs, const QString &group)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = shownMainWindow(group);
    w->MainListbox()->viewport()->repaint();
    benchtiming::Heartbeat beat(report);
    if (hold)
        benchprintable::measureHold(w, report);
    else
        benchprintable::measureEsc(w, atMs, report);
    return 0;
}

// Child: the printable list of every family printed to a PDF file; with `quitAtMs` >= 0, Ctrl+Q
// pressed that long into the print.
int printChild(int argc, char **argv, double quitAtMs)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    FontViewerWindow *w = shownMainWindow();
    w->MainListbox()->viewport()->repaint();
    benchtiming::Heartbeat beat(report);
    benchprintable::measurePrint(w, quitAtMs, report);
    return 0;
}

// Child, for a real X server: `folder` listed, every family chosen and Install started in the
// running program, which then quits as the program does (Ctrl+Q sent by the X server, a quit
// signal). On standard output, each a line as it comes: "WINDOW id" for each window on the
// screen, "INSTALLING ms" once the Install has run a second (the monotonic clock), "HIDDEN ms"
// when no window of the program is visible any more (as the program sees it), "RETURNED ms"
// when the event loop has ended.
int installQuit(int argc, char **argv, const QString &folder)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    // As the program: a quit signal quits as File > Quit does, and so does the last window's close.
    new platform::QuitSignals(&app);
    app.setQuitsWithLastWindow(true);
    FontViewerWindow *w = shownMainWindow();
    const int listed = benchlists::chooseFolderFamilies(w, folder);
    std::printf("LISTED %d\n", listed);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            std::printf("WINDOW %llu\n", static_cast<unsigned long long>(window->winId()));
    }
    std::fflush(stdout);
    QTimer watch;
    watch.setInterval(0);
    bool hidden = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (!hidden && std::none_of(windows.begin(), windows.end(), [](QWidget *x) { return x->isVisible(); })) {
            hidden = true;
            std::printf("HIDDEN %.3f\n", benchtiming::monotonicNs() / 1e6);
            std::fflush(stdout);
        }
    });
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(1000, [] {
            std::printf("INSTALLING %.3f\n", benchtiming::monotonicNs() / 1e6);
            std::fflush(stdout);
        });
        watch.start();
        w->installSelectedFonts();
    });
    const int code = app.exec();
    std::printf("RETURNED %.3f\n", benchtiming::monotonicNs() / 1e6);
    std::fflush(stdout);
    return code;
}

// Child: "Identify" over 5 MB of styled text: runs of 100 characters in turn in five
// families, ten runs to a paragraph, all of it selected.
int identify(int argc, char **argv)
{
    _EarlyStartup();
    App app(argc, argv);
    startForMeasuring(app);
    const QStringList families = fonts::FontKit::instance().families().mid(0, 5);
    QTextEdit area;
    QTextCursor cursor(area.document());
    const QString run(100, QLatin1Char('x'));
    constexpr int kRuns = 5 * 1024 * 1024 / 100;
    cursor.beginEditBlock();
    for (int i = 0; i < kRuns; ++i) {
        QTextCharFormat format;
        format.setFontFamilies(QStringList{families.value(i % qMax<qsizetype>(1, families.size()))});
        cursor.insertText(run, format);
        if (i % 10 == 9)
            cursor.insertBlock();
    }
    cursor.endEditBlock();
    area.selectAll();
    QString names;
    std::vector<double> times;
    for (int r = 0; r < 3; ++r)
        times.push_back(timeMs([&] { names = FontIdentityModule::Fonts(&area); }));
    report("identify", median(times));
    report("identify_names", names.split(QStringLiteral(", "), Qt::SkipEmptyParts).size());
    return 0;
}

// The time since the parent started this child (its clock reading in the environment), on
// standard error.
void phase(const char *what)
{
    static const qint64 launched = qgetenv("QUILLORY_BENCH_LAUNCHED").toLongLong();
    std::fprintf(stderr, "PHASE %s %.1f ms\n", what, (benchtiming::monotonicNs() - launched) / 1e6);
}

// Child: the program's own start; prints once the main list first paints with its rows.
class FirstPaintWatcher : public QObject
{
public:
    bool splashShown = false;
    bool mainShown = false;
    // The event loop's turns from the splash's show on (a 10 ms timer): the longest hold while
    // the splash shows, and from then until the list is painted.
    QTimer beat;
    qint64 lastBeat = 0;
    double longestSplash = 0;
    double longestAfter = 0;
    void turned()
    {
        const qint64 now = benchtiming::monotonicNs();
        if (lastBeat > 0) {
            const double held = (now - lastBeat) / 1e6;
            double &longest = mainShown ? longestAfter : longestSplash;
            longest = std::max(longest, held);
        }
        lastBeat = now;
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Where the start spends its time, on standard error.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("SplashWindow") && !splashShown) {
            splashShown = true;
            phase("splash shown");
            beat.setInterval(10);
            beat.setTimerType(Qt::PreciseTimer);
            QObject::connect(&beat, &QTimer::timeout, [this] { turned(); });
            lastBeat = benchtiming::monotonicNs();
            beat.start();
        }
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("FontViewerWindow") && !mainShown) {
            turned();
            mainShown = true;
            phase("main window shown");
        }
        if (event->type() == QEvent::Paint) {
            FontViewerWindow *w = FontViewerWindow::existing();
            // On screen: a drawing while the window is still hidden does not count, nor one of
            // rows written but not yet shown by the list.
            if (w && w->isVisible() && watched == w->MainListbox()->viewport()
                && w->MainListbox()->model()->rowCount() > 2) {
                turned();
                std::fprintf(stderr, "HOLD splash %.1f\nHOLD after %.1f\n", longestSplash, longestAfter);
                phase("list painted");
                std::printf("PAINTED\n");
                std::fflush(stdout);
                QTimer::singleShot(0, [] { std::_Exit(0); });
            }
        }
        return false;
    }
};

int start(int argc, char **argv)
{
    FirstPaintWatcher watcher;
    phase("main");
    _EarlyStartup();
    App app(argc, argv);
    phase("application");
    watchForStalls();
    app.installEventFilter(&watcher);
    // The fonts' reading on its own thread (fontconfig's, Qt's and the program's index), and
    // the main window's first listing, which follows it while the splash shows.
    QObject::connect(&fonts::FontconfigStart::instance(), &fonts::FontconfigStart::ready, &app,
                     [] { phase("fonts read"); });
    QObject::connect(&CatalogueState::instance(), &CatalogueState::listingChanged, &app,
                     [] { phase("first listing"); }, Qt::SingleShotConnection);
    app.start();
    return app.exec();
}

// Folders to install whole: 1,000 families of one face each, and 250 families of four faces
// (Regular, Bold, Italic, Bold Italic), each face a file of its own.
void makeInstallFolders(const QString &singles, const QString &families)
{
    using namespace testsupport::FontMaker;
    QDir(singles).removeRecursively();
    QDir(families).removeRecursively();
    for (int i = 0; i < 1000; ++i)
        makeFontFile(QStringLiteral("Single ") + bench::familyName(i), singles);
    for (int i = 0; i < 250; ++i) {
        for (Style style : {Style::Regular, Style::Bold, Style::Italic, Style::BoldItalic})
            makeFontFile(QStringLiteral("Family ") + bench::familyName(i), families, style);
    }
}

// A downloaded folder: 1,000 fonts of new families (a tenth in a nested folder), an empty
// file, a cut-short font, random bytes named .otf, a copy of an installed family and a text
// file. Only the new families may be listed, and no bad file may stop the run.
void makeUninstalledFolder(const QString &folder, const QString &installedFamily)
{
    using namespace testsupport::FontMaker;
    QDir(folder).removeRecursively();
    for (int i = 0; i < 1000; ++i) {
        const QString dir = i % 10 == 0 ? folder + QStringLiteral("/Nested") : folder;
        makeFontFile(QStringLiteral("Unlisted %1").arg(bench::familyName(i).mid(6)), dir);
    }
    makeEmptyFile(folder + QStringLiteral("/empty.ttf"));
    makeTruncatedFont(QStringLiteral("Unlisted Cut"), folder + QStringLiteral("/cut.ttf"));
    makeRandomFile(folder + QStringLiteral("/noise.otf"));
    makeFontFile(installedFamily, folder, Style::Regular, QStringLiteral("copy-of-installed.ttf"));
    QFile text(folder + QStringLiteral("/README.txt"));
    if (text.open(QIODevice::WriteOnly))
        text.write("Fonts for the bench.\n");
}

// The group file "Bench Group": 100 names spread over the collection, 10 of them gone.
void makeBenchGroup(const QString &home, int n)
{
    const QString dir = home + QStringLiteral("/.local/share/Quillory/Groups");
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/Bench Group"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (int i = 0; i < 100; ++i) {
        const QString name = i % 10 == 9 ? QStringLiteral("Gone Family %1").arg(i)
                                         : bench::familyName((i * 7919) % qMax(1, n));
        file.write(name.toUtf8() + '\n');
    }
}

// The group file "Large Group": 3.9 MB of names (most of them installed families), as a
// collector's largest group.
void makeLargeGroup(const QString &home, int n)
{
    const QString dir = home + QStringLiteral("/.local/share/Quillory/Groups");
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/Large Group"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3900 * 1000; ++i) {
        const QString name = i % 10 == 9 ? QStringLiteral("Gone Family %1").arg(i) : bench::familyName(i % qMax(1, n));
        bytes += name.toUtf8() + '\n';
    }
    file.write(bytes);
}

struct Parent {
    QString self;
    QString dataDir;
    int runs = 5;

    // How a child ended: stopped at its time limit, how long its timed step had then held the
    // window (from the "started_at" it reported; -1 when it had not begun), and the lines of
    // Qt's "OpenType support missing" on its standard error (one per font Qt tried for a
    // script it checks, in its search over the installed families).
    struct End {
        bool over = false;
        double heldMs = -1;
        int openTypeLines = 0;
    };

    std::map<QString, double> runChild(const QStringList &args, const bench::World &world, int limitSeconds = 30 * 60,
                                       End *end = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(world.environment);
        // QUILLORY_BENCH_WRAP runs the children whose arguments hold QUILLORY_BENCH_WRAP_ONLY
        // (all when unset) under another program, a profiler say: "perf record -g -o out --".
        const QStringList wrap = qEnvironmentVariable("QUILLORY_BENCH_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString only = qEnvironmentVariable("QUILLORY_BENCH_WRAP_ONLY");
        if (!wrap.isEmpty() && (only.isEmpty() || args.join(QLatin1Char(' ')).contains(only)))
            p.start(wrap.first(), wrap.mid(1) + QStringList{self} + args);
        else
            p.start(self, args);
        const bool ended = p.waitForFinished(limitSeconds * 1000);
        if (!ended) {
            // A child held by a freeze takes no signal it could answer: ended at once.
            p.kill();
            p.waitForFinished(-1);
        }
        const double stoppedAt = benchtiming::monotonicNs() / 1e6;
        std::map<QString, double> results;
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "RESULT")
                results[QString::fromUtf8(parts[1])] = parts[2].toDouble();
        }
        const QByteArray errors = p.readAllStandardError();
        if (end) {
            end->over = !ended;
            // The hold it was in when stopped: from its last turn of the event loop (told at
            // most every 100 ms) or, with none after it, from the timed step's start; or the
            // longest before, if longer.
            const QString started = QStringLiteral("started_at"), turned = QStringLiteral("turn_at");
            end->heldMs = -1;
            if (!ended && results.count(started)) {
                double from = results[started];
                if (results.count(turned) && results[turned] > from)
                    from = results[turned] + 100;
                end->heldMs = std::max(stoppedAt - from, results[QStringLiteral("longest_so_far")]);
            }
            end->openTypeLines = int(errors.count("OpenType support missing"));
        }
        if (!ended)
            std::fprintf(stderr, "child %s stopped after %d s\n", qPrintable(args.join(' ')), limitSeconds);
        else if (p.exitCode() != 0)
            std::fprintf(stderr, "child %s failed:\n%s\n", qPrintable(args.join(' ')), errors.right(4000).constData());
        // Where a hold came from, when the child was asked to tell.
        const qsizetype stall = errors.indexOf("STALL of");
        if (stall >= 0)
            std::fprintf(stderr, "child %s:\n%s\n", qPrintable(args.join(' ')), errors.mid(stall, 6000).constData());
        return results;
    }

    double fcList(const bench::World &world, int *count)
    {
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            QProcess p;
            p.setProcessEnvironment(world.environment);
            QElapsedTimer t;
            t.start();
            p.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family"), QStringLiteral("file")});
            p.waitForFinished(-1);
            times.push_back(t.nsecsElapsed() / 1e6);
            *count = p.readAllStandardOutput().count('\n');
        }
        return median(times);
    }

    // One start, as startToPaint() makes it: its time to the first painted list, and the
    // longest holds of the event loop while the splash showed and after it (from the child's
    // standard error, with its phases).
    struct Start {
        double ms = 0;
        double holdSplash = 0;
        double holdAfter = 0;
        QString phases;
    };
    Start oneStart(const bench::World &world)
    {
        QProcess p;
        QProcessEnvironment environment = world.environment;
        environment.insert(QStringLiteral("QUILLORY_BENCH_LAUNCHED"), QString::number(benchtiming::monotonicNs()));
        p.setProcessEnvironment(environment);
        QElapsedTimer t;
        t.start();
        p.start(self, {QStringLiteral("--start")});
        p.waitForReadyRead(60000);
        Start start;
        start.ms = t.nsecsElapsed() / 1e6;
        p.waitForFinished(10000);
        const QByteArray errors = p.readAllStandardError();
        // Where a hold came from, when the child was asked to tell (QUILLORY_BENCH_STALL_MS).
        if (const qsizetype stall = errors.indexOf("STALL of"); stall >= 0)
            std::fprintf(stderr, "%s\n", errors.mid(stall, 12000).constData());
        for (const QByteArray &line : errors.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "HOLD")
                (parts[1] == "splash" ? start.holdSplash : start.holdAfter) = parts[2].toDouble();
            if (line.startsWith("PHASE "))
                start.phases += QString::fromUtf8(line.mid(6)) + QStringLiteral("; ");
        }
        QDir(world.home + QStringLiteral("/.config")).removeRecursively();
        QDir().mkpath(world.home + QStringLiteral("/.config"));
        return start;
    }

    double startToPaint(const bench::World &world)
    {
        std::vector<double> times;
        for (int r = 0; r < std::max(1, runs / 2); ++r) {
            QProcess p;
            QProcessEnvironment environment = world.environment;
            environment.insert(QStringLiteral("QUILLORY_BENCH_LAUNCHED"), QString::number(benchtiming::monotonicNs()));
            p.setProcessEnvironment(environment);
            QElapsedTimer t;
            t.start();
            p.start(self, {QStringLiteral("--start")});
            p.waitForReadyRead(60000);
            times.push_back(t.nsecsElapsed() / 1e6);
            p.waitForFinished(10000);
            // Each start writes its geometry and data folder: start the next one clean.
            QDir(world.home + QStringLiteral("/.config")).removeRecursively();
            QDir().mkpath(world.home + QStringLiteral("/.config"));
        }
        return median(times);
    }
};

struct Row {
    QString what;
    double figure;
    QString baselineName;
    double baseline;
    QString target;
    // The figure is a lower bound: the step was stopped at the bench's time limit.
    bool over = false;
    // The ratio shown, when it is not the figure's over the baseline's (-1).
    double ratio = -1;
};

// A row whose figure is held against no baseline.
Row figureRow(const QString &what, double figure, const QString &target = QString())
{
    return {what, figure, QStringLiteral("-"), 0, target};
}

void printTable(const std::vector<Row> &rows)
{
    std::printf("\n%-52s %12s  %-26s %12s %8s  %s\n", "measurement", "figure", "baseline", "baseline", "ratio",
                "target");
    for (const Row &r : rows) {
        const double shown = r.ratio >= 0 ? r.ratio : r.baseline > 0 ? r.figure / r.baseline : -1;
        const QString ratio = shown >= 0 ? (r.over ? QStringLiteral(">") : QString()) + QString::number(shown, 'f', 2)
                                         : QStringLiteral("-");
        const QString figure = (r.over ? QStringLiteral(">") : QString()) + QString::number(r.figure, 'f', 2);
        std::printf("%-52s %12s  %-26s %12s %8s  %s\n", qPrintable(r.what), qPrintable(figure), qPrintable(r.baselineName),
                    r.baseline > 0 ? qPrintable(QString::number(r.baseline, 'f', 2)) : "-", qPrintable(ratio),
                    qPrintable(r.target));
    }
}

// The group edits' rows, in the world's own Groups folder: a group of the whole collection and
// an empty one. Answers the Groups folder, left empty.
QString groupEditRows(std::vector<Row> &rows, Parent &parent, const bench::World &world, int n)
{
    const QString groups = world.home + QStringLiteral("/.local/share/Quillory/Groups");
    QDir(groups).removeRecursively();
    benchgroups::makeEditGroups(world.home, n);
    auto e = parent.runChild({QStringLiteral("--group-edits"), QString::number(parent.runs)}, world);
    const QLocale english(QLocale::English);
    const QString members = english.toString(qint64(e["group_members"]));
    // The targets hold at 20,000 families.
    const auto target = [n](const char *atLargest) { return n == 20000 ? QString::fromLatin1(atLargest) : QString(); };
    rows.push_back(figureRow(QStringLiteral("remove one member of a group of %1, ms").arg(members),
                             e["group_remove_editor"], target("<= 100 ms")));
    rows.push_back(figureRow(QStringLiteral("  the same in the Group Manager, ms"), e["group_remove_manager"],
                             target("<= 100 ms")));
    rows.push_back(figureRow(QStringLiteral("Group Manager: copy %1 members into a group, ms (%2 copied)")
                                 .arg(members)
                                 .arg(e["group_copied"]),
                             e["group_copy"], target("<= 500 ms")));
    rows.push_back(figureRow(QStringLiteral("  longest hold until every view followed, ms"), e["group_copy_hold"],
                             target("<= 250 ms")));
    rows.push_back(
        figureRow(QStringLiteral("Group Manager: add one member to an empty group, ms"), e["group_add_one"]));
    rows.push_back(figureRow(QStringLiteral("Group Manager: remove %1 selected members, ms")
                                 .arg(english.toString(qint64(e["group_removed_manager"]))),
                             e["group_remove_all_manager"], target("<= 500 ms")));
    rows.push_back(figureRow(QStringLiteral("  longest hold until every view followed, ms"),
                             e["group_remove_all_manager_hold"], target("<= 250 ms")));
    rows.push_back(figureRow(QStringLiteral("group editor: remove %1 selected members, ms")
                                 .arg(english.toString(qint64(e["group_removed_editor"]))),
                             e["group_remove_all_editor"], target("<= 500 ms")));
    rows.push_back(figureRow(QStringLiteral("  longest hold until every view followed, ms"),
                             e["group_remove_all_editor_hold"], target("<= 250 ms")));
    rows.push_back(figureRow(QStringLiteral("sidebar: drag %1 rows onto an empty group, ms (%2 added)")
                                 .arg(english.toString(qint64(e["group_dropped"])))
                                 .arg(e["group_drop_added"]),
                             e["group_drop"], target("<= 500 ms")));
    rows.push_back(figureRow(QStringLiteral("  longest hold until every view followed, ms"), e["group_drop_hold"],
                             target("<= 250 ms")));
    QDir(groups).removeRecursively();
    return groups;
}

// The commands on a group of 240,000 lines near the 4 MiB limit, at each size of the collection:
// "Add to group:" (the group editor showing another group, then the group), UNGROUPED chosen
// with the group present, the group chosen in the Group Manager and "<" there; each child run
// --runs times (at most 3), the worst of the runs the row's figure, and the ratio against the
// smallest size, so that a cost that grows with the square of the collection fails.
void largeGroupRows(std::vector<Row> &rows, Parent &parent, const std::vector<int> &sizes)
{
    const QLocale english(QLocale::English);
    const char *const keys[] = {"large_add_switch_hold", "large_add_hold", "large_ungrouped_hold",
                                "large_manager_choose_hold", "large_copy_hold"};
    std::vector<std::map<QString, double>> worstAt;
    std::vector<std::map<QString, double>> lastAt;
    for (int n : sizes) {
        QTemporaryDir root;
        const bench::World world = bench::makeWorld(parent.dataDir, n, root.path());
        std::map<QString, double> worstOf;
        std::map<QString, double> last;
        for (int r = 0; r < std::max(1, std::min(parent.runs, 3)); ++r) {
            const QString groups = world.home + QStringLiteral("/.local/share/Quillory/Groups");
            QDir(groups).removeRecursively();
            benchgroups::makeLargeGroup(world.home, n);
            std::fprintf(stderr, "a group of 240,000 lines at %d families (%d)...\n", n, r + 1);
            last = parent.runChild({QStringLiteral("--large-group")}, world);
            std::fprintf(stderr, " ");
            for (const char *key : keys) {
                const QString k = QString::fromLatin1(key);
                worstOf[k] = std::max(worstOf[k], last[k]);
                std::fprintf(stderr, " %s %.0f", key, last[k]);
            }
            std::fprintf(stderr, "\n");
            QDir(groups).removeRecursively();
        }
        worstAt.push_back(worstOf);
        lastAt.push_back(last);
    }
    const auto got = [](const std::map<QString, double> &r, const char *key) {
        const auto found = r.find(QString::fromLatin1(key));
        return found == r.end() ? 0.0 : found->second;
    };
    const char *const whats[] = {
        "Add to group: on a group of %1 lines at %2, editor elsewhere: longest hold, ms (%3 rows)",
        "  the same, the group editor showing the group",
        "  UNGROUPED chosen with it present: longest hold, ms (%1 listed)",
        "  chosen in the Group Manager: longest hold, ms",
        "  \"<\" in the Group Manager, one family into it: longest hold, ms",
    };
    for (size_t s = 0; s < sizes.size(); ++s) {
        const std::map<QString, double> &r = lastAt[s];
        for (size_t k = 0; k < std::size(keys); ++k) {
            QString what = QString::fromLatin1(whats[k]);
            if (k == 0)
                what = what.arg(english.toString(qint64(got(r, "large_lines"))), english.toString(sizes[s]))
                           .arg(got(r, "large_editor_rows"));
            else if (k == 2)
                what = what.arg(got(r, "large_ungrouped_listed"));
            const double base = s == 0 ? 0 : got(worstAt[0], keys[k]);
            rows.push_back({what, got(worstAt[s], keys[k]), QStringLiteral("at %1").arg(english.toString(sizes[0])),
                            base, QStringLiteral("<= 250 ms")});
        }
    }
}

// Each figure of the tries, rounded, with commas.
QString listFigures(const std::vector<double> &v)
{
    QStringList figures;
    for (double x : v)
        figures << QString::number(x, 'f', 0);
    return figures.join(QStringLiteral(", "));
}

// Rows leaving or joining lists in bulk at each size, each child run `tries` times (the worst
// of the tries is the row's figure; the ratio holds each size against the smallest, so that a
// cost that grows with the square of the size fails): Install of a folder of n families, a
// second Shift-click in the main list of n, another program's saves of a group of n shown in
// three views.
void listRows(Parent &parent, const std::vector<int> &sizes, int tries, std::vector<Row> &rows)
{
    const QLocale english(QLocale::English);
    struct Figures {
        int n;
        double install = 0, shift = 0, saves = 0;
        std::map<QString, double> last;
    };
    std::vector<Figures> all;
    for (int n : sizes) {
        QTemporaryDir root;
        const bench::World world = bench::makeWorld(parent.dataDir, n, root.path());
        // Install up to 10,000 (the folder's own listing, before Install, is not measured here).
        const bool installs = n <= 10000;
        const QString folder = parent.dataDir + QStringLiteral("/install-bulk-%1").arg(n);
        if (installs) {
            std::fprintf(stderr, "preparing a folder of %d fonts to install...\n", n);
            benchlists::makeInstallFolder(folder, n);
        }
        benchlists::makeSavedGroup(world.home, n);
        Figures f{n};
        std::vector<double> install, shift, saves;
        for (int t = 0; t < tries; ++t) {
            std::fprintf(stderr, "lists at %d families (%d of %d)...\n", n, t + 1, tries);
            std::map<QString, double> i;
            if (installs) {
                i = parent.runChild({QStringLiteral("--lists"), QStringLiteral("install"), copyFolder(folder)}, world);
                install.push_back(i["install_hold"]);
            }
            // The installed files leave the world's Fonts folder again for the next child.
            const QString userFonts = world.home + QStringLiteral("/.local/share/fonts");
            for (const QString &name : QDir(userFonts).entryList({QStringLiteral("Bulk*")}, QDir::Files))
                QFile::remove(userFonts + QLatin1Char('/') + name);
            auto s = parent.runChild({QStringLiteral("--lists"), QStringLiteral("shift")}, world);
            shift.push_back(s["shift_second"]);
            auto g = parent.runChild({QStringLiteral("--lists"), QStringLiteral("saves"), QStringLiteral("6")}, world);
            saves.push_back(g["saves_hold"]);
            for (const auto &r : {i, s, g})
                for (const auto &[key, value] : r)
                    f.last[key] = value;
        }
        f.install = install.empty() ? -1 : worst(install);
        f.shift = worst(shift);
        f.saves = worst(saves);
        std::fprintf(stderr, "  install holds %s; second Shift-clicks %s; saves %s\n",
                     qPrintable(listFigures(install)), qPrintable(listFigures(shift)), qPrintable(listFigures(saves)));
        all.push_back(f);
    }
    if (all.empty())
        return;
    const Figures &first = all.front();
    const auto got = [](const std::map<QString, double> &r, const char *key) {
        const auto found = r.find(QString::fromLatin1(key));
        return found == r.end() ? 0.0 : found->second;
    };
    const auto row = [&](const QString &what, double figure, double base, const QString &target, int n) {
        Row r{what, figure, QStringLiteral("at %1").arg(english.toString(first.n)), n == first.n ? 0 : base, target};
        rows.push_back(r);
    };
    for (const Figures &f : all) {
        const QString at = english.toString(f.n);
        if (f.install >= 0) {
            row(QStringLiteral("Install of %1 families: longest hold, ms (worst of %2; %3 listed, %4 left)")
                    .arg(at)
                    .arg(tries)
                    .arg(got(f.last, "install_listed"))
                    .arg(got(f.last, "install_left")),
                f.install, first.install, f.n == 10000 ? QStringLiteral("<= 250 ms") : QString(), f.n);
        }
        row(QStringLiteral("second Shift-click in the list of %1: ms (worst of %2; %3 selected, %4 ranges)")
                .arg(at)
                .arg(tries)
                .arg(got(f.last, "shift_selected"))
                .arg(got(f.last, "shift_ranges")),
            f.shift, first.shift, f.n == 20000 ? QStringLiteral("<= 250 ms") : QString(), f.n);
        row(QStringLiteral("saves of a group of %1 elsewhere, three views: longest hold, ms (worst of %2; %3/%4/%5 "
                           "listed)")
                .arg(at)
                .arg(tries)
                .arg(got(f.last, "saves_main"))
                .arg(got(f.last, "saves_editor"))
                .arg(got(f.last, "saves_manager")),
            f.saves, first.saves, f.n == 20000 ? QStringLiteral("<= 250 ms") : QString(), f.n);
    }
}

// The styled pastes into Identify Fonts at a collection of n families, each child run `tries`
// times (the machine may be busy: the median, with the best and the worst named).
void pasteRows(Parent &parent, const bench::World &world, int n, bool oneParagraph, int tries, std::vector<Row> &rows)
{
    const QLocale english(QLocale::English);
    struct Paste {
        int runs;
        int families; // 0: runs naming fonts that are not installed
        bool oneParagraph;
        QString target;
        bool display = false; // into the display window, else Identify Fonts
    };
    std::vector<Paste> pastes{{4000, 4000, false, QStringLiteral("<= 500 ms")}};
    if (oneParagraph) {
        pastes.push_back({16, 0, true, QStringLiteral("<= 250 ms")});
        pastes.push_back({8000, 4000, true, QStringLiteral("<= 250 ms")});
        pastes.push_back({8000, 4000, true, QStringLiteral("<= 250 ms"), true});
        pastes.push_back({20000, 4000, true, QStringLiteral("<= 250 ms")});
    }
    // The whole time of the paragraph of 8,000 runs into Identify Fonts, which the display
    // window's is held against.
    double identifyWhole = 0;
    for (const Paste &paste : pastes) {
        std::vector<double> holds, wholes;
        std::map<QString, double> p;
        for (int t = 0; t < tries; ++t) {
            std::fprintf(stderr, "pasting %d runs at %d families (%d of %d)...\n", paste.runs, n, t + 1, tries);
            QStringList args{QStringLiteral("--paste"), QString::number(paste.runs), QString::number(paste.families),
                             paste.oneParagraph ? QStringLiteral("one-paragraph") : QStringLiteral("paragraphs")};
            if (paste.display)
                args << QStringLiteral("display");
            p = parent.runChild(args, world);
            holds.push_back(p["paste_hold"]);
            wholes.push_back(p["paste_whole"]);
        }
        const QString shape = paste.families == 0 ? QStringLiteral("paste of %1 runs naming fonts not installed")
            : paste.oneParagraph                  ? QStringLiteral("one paragraph of %1 runs over %2 families")
                                                  : QStringLiteral("paste of %1 runs in %2 families");
        QString what = (paste.display ? QStringLiteral("display window: ") : QString())
                       + (paste.families == 0 ? shape.arg(english.toString(paste.runs))
                                              : shape.arg(english.toString(paste.runs), english.toString(paste.families)))
                       + QStringLiteral(" at %1: longest hold, ms").arg(english.toString(n));
        if (tries > 1)
            what += QStringLiteral(" (median of %1; best %2, worst %3)")
                        .arg(tries)
                        .arg(best(holds), 0, 'f', 0)
                        .arg(worst(holds), 0, 'f', 0);
        rows.push_back(figureRow(what, median(holds), paste.target));
        const bool besideIdentify = paste.display && identifyWhole > 0;
        rows.push_back({QStringLiteral("  the whole paste, ms (%1 of %2 characters, %3 %4, %5 named)")
                            .arg(p["paste_characters"])
                            .arg(p["paste_expected"])
                            .arg(p["paste_runs_in"])
                            .arg(paste.families == 0 ? QStringLiteral("characters in the area's own font")
                                                     : QStringLiteral("runs in their fonts"))
                            .arg(p["paste_names"]),
                        median(wholes), besideIdentify ? QStringLiteral("the same into Identify Fonts") : QStringLiteral("-"),
                        besideIdentify ? identifyWhole : 0, besideIdentify ? QStringLiteral("<= 1.5x") : QString()});
        if (paste.oneParagraph && paste.runs == 8000 && !paste.display)
            identifyWhole = median(wholes);
    }
}

// The printable list of every family the world has (`installed` names how many): its longest
// hold, its whole build, made again, printed; then how soon Esc stops it. Each child is
// stopped after `limitSeconds`, its figure then a lower bound.
void wholeListRows(Parent &parent, const bench::World &world, const QString &installed, int limitSeconds,
                   std::vector<Row> &rows)
{
    Parent::End end;
    auto h = parent.runChild({QStringLiteral("--printable-large"), QStringLiteral("hold")}, world, limitSeconds, &end);
    if (end.over) {
        rows.push_back({QStringLiteral("printable list of %1 families: longest hold, ms (stopped at %2 s)")
                            .arg(installed)
                            .arg(limitSeconds),
                        end.heldMs, QStringLiteral("-"), 0, QStringLiteral("<= 250 ms"), true});
        rows.push_back({QStringLiteral("  the whole first build, ms (%1 of %2 entries made when stopped)")
                            .arg(h["printable_large_reached"])
                            .arg(h["printable_large_families"]),
                        limitSeconds * 1000.0, QStringLiteral("-"), 0, QString(), true});
        rows.push_back(
            figureRow(QStringLiteral("printable list of %1 families: Esc to stopped, ms (not run: no whole build)")
                          .arg(installed),
                      0, QStringLiteral("<= 250 ms")));
        return;
    }
    rows.push_back(figureRow(QStringLiteral("printable list of %1 families: longest hold, ms").arg(installed),
                             h["printable_large_hold"], QStringLiteral("<= 250 ms")));
    rows.push_back(figureRow(QStringLiteral("  the whole first build, ms (%1 of %2 entries)")
                                 .arg(h["printable_large_entries"])
                                 .arg(h["printable_large_families"]),
                             h["printable_large_whole"]));
    rows.push_back(figureRow(QStringLiteral("  closed and made again: longest hold, ms"),
                             h["printable_large_again_hold"], QStringLiteral("<= 250 ms")));
    rows.push_back(figureRow(QStringLiteral("    its whole build, ms"), h["printable_large_again_whole"]));
    rows.push_back(figureRow(QStringLiteral("  printed to PDF, ms"), h["printable_large_print"]));
    rows.push_back(
        figureRow(QStringLiteral("    its longest hold, ms (pages drawn, fonts written aside; the hold after the last breath: %1 ms)")
                      .arg(h["printable_large_print_end"], 0, 'f', 0),
                  h["printable_large_print_hold"], QStringLiteral("<= 250 ms")));
    // Esc pressed early, halfway and late in a first build, each in a process of its own, and
    // each time the list made again at once and stopped again. The moments come from the whole
    // build: without it (the child did not end) there is nothing to time them by.
    if (h["printable_large_whole"] <= 0) {
        rows.push_back(
            figureRow(QStringLiteral("printable list of %1 families: Esc to stopped, ms (not run: no whole build)")
                          .arg(installed),
                      0, QStringLiteral("<= 250 ms")));
        return;
    }
    std::vector<double> stops, after;
    bool escOver = false;
    int stopped = 0;
    double left = 0;
    for (const double part : {1.0 / 6, 1.0 / 2, 5.0 / 6}) {
        Parent::End escEnd;
        auto e = parent.runChild({QStringLiteral("--printable-large"), QStringLiteral("esc"),
                                  QString::number(part * h["printable_large_whole"])},
                                 world, limitSeconds, &escEnd);
        stops.push_back(escEnd.over ? limitSeconds * 1000.0 : e["printable_large_esc"]);
        escOver = escOver || escEnd.over;
        after.push_back(e["printable_large_esc_hold_after"]);
        stopped += int(e["printable_large_esc_stopped"]);
        left += e["printable_large_esc_left"];
    }
    rows.push_back({QStringLiteral("printable list of %1 families: Esc to stopped, ms (worst of 3; best %2)")
                        .arg(installed)
                        .arg(best(stops), 0, 'f', 0),
                    worst(stops), QStringLiteral("-"), 0, QStringLiteral("<= 250 ms"), escOver});
    rows.push_back(figureRow(QStringLiteral("  made again after the stop: longest hold, ms (worst of 3)"), worst(after),
                             QStringLiteral("<= 250 ms")));
    rows.push_back(figureRow(QStringLiteral("  builds stopped, of 6 (entries left: %1)").arg(left), double(stopped),
                             QStringLiteral("6")));
}

// The printable list: of 3,000 families at 3,000 installed (with its parts, the later build, the
// print and the memory), then at the largest collection n: a group of 3,000 as first built
// there, and the list of all n families, its longest hold and how soon Esc stops it.
void printableRows(Parent &parent, int n, std::vector<Row> &rows)
{
    const QLocale english(QLocale::English);
    std::fprintf(stderr, "preparing the printable list...\n");
    double atThree = 0;
    {
        QTemporaryDir root;
        const bench::World world = bench::makeWorld(parent.dataDir, 3000, root.path());
        auto r = parent.runChild({QStringLiteral("--printable"), QString::number(std::min(parent.runs, 3))}, world);
        atThree = r["printable"];
        rows.push_back(figureRow(QStringLiteral("printable list of 3,000 families, ms (%1 listed, first build)")
                                     .arg(r["printable_families"]),
                                 r["printable"], QStringLiteral("<= 3000 ms")));
        rows.push_back({QStringLiteral("  of it the last %1 over the first %1, ms").arg(r["printable_part"]),
                        r["printable_last"], QStringLiteral("first"), r["printable_first"], QStringLiteral("<= 1.5x")});
        rows.push_back(figureRow(QStringLiteral("  a later build (fonts loaded), median ms"), r["printable_loaded"]));
        rows.push_back({QStringLiteral("    of it the last %1 over the first %1, best ms").arg(r["printable_part"]),
                        r["printable_loaded_last_best"], QStringLiteral("first, best"),
                        r["printable_loaded_first_best"], QString()});
        rows.push_back(figureRow(QStringLiteral("  printed to PDF, ms"), r["printable_print"]));
        rows.push_back(
            figureRow(QStringLiteral("    its longest hold, ms (pages drawn, fonts written aside; the hold after the last breath: %1 ms)")
                          .arg(r["printable_print_end"], 0, 'f', 0),
                      r["printable_print_hold"], QStringLiteral("<= 250 ms")));
        rows.push_back({QStringLiteral("  resident memory once built, MB"), r["printable_rss_first_built"],
                        QStringLiteral("listed, before"), r["printable_rss_before"], QString()});
        rows.push_back({QStringLiteral("  resident memory at the peak, printed, MB"), r["printable_rss_peak"],
                        QStringLiteral("listed, before"), r["printable_rss_before"], QString()});
    }
    if (n <= 3000)
        return;
    const QString installed = english.toString(n);
    QTemporaryDir root;
    const bench::World world = bench::makeWorld(parent.dataDir, n, root.path());
    benchprintable::makePartGroup(world.home, n, 3000);
    std::fprintf(stderr, "the printable list of 3,000 families at %d...\n", n);
    auto g = parent.runChild({QStringLiteral("--printable"), QStringLiteral("2"), QLatin1String(benchprintable::kPartGroup)},
                             world);
    rows.push_back({QStringLiteral("printable list of 3,000 families at %1 installed, first build, ms (%2 listed)")
                        .arg(installed)
                        .arg(g["printable_families"]),
                    g["printable"], QStringLiteral("at 3,000 installed"), atThree, QString()});
    rows.push_back(figureRow(QStringLiteral("  a later build (fonts loaded), ms"), g["printable_loaded"]));
    std::fprintf(stderr, "the printable list of %d families...\n", n);
    wholeListRows(parent, world, installed, 30 * 60, rows);
}

// The printable list of every family printed to a PDF file at each size: the whole print, its
// longest hold, the resident peak over what the built list held, and their growth per family
// from the smallest size (so that square growth fails); then Ctrl+Q pressed early and late in
// the print at the largest size: the time to the windows off the screen and to the print's end.
void printRows(Parent &parent, const std::vector<int> &sizes, int runs, int limitSeconds, std::vector<Row> &rows)
{
    const QLocale english(QLocale::English);
    double firstMs = 0, firstMb = 0;
    int firstN = 0;
    std::vector<double> largestWhole;
    for (const int n : sizes) {
        QTemporaryDir root;
        const bench::World world = bench::makeWorld(parent.dataDir, n, root.path());
        std::vector<double> whole, hold, end, peak, before;
        bool over = false;
        for (int r = 0; r < runs; ++r) {
            std::fprintf(stderr, "the printable list of %d families printed (%d of %d)...\n", n, r + 1, runs);
            Parent::End childEnd;
            auto p = parent.runChild({QStringLiteral("--print")}, world, limitSeconds, &childEnd);
            over = over || childEnd.over;
            whole.push_back(childEnd.over ? limitSeconds * 1000.0 : p["print_whole"]);
            hold.push_back(childEnd.over ? childEnd.heldMs : p["print_hold"]);
            end.push_back(p["print_end"]);
            peak.push_back(p["print_peak"]);
            before.push_back(p["print_rss_before"]);
        }
        const QString at = english.toString(n);
        const double ms = median(whole), mb = median(peak) - median(before);
        if (!firstN) {
            firstN = n;
            firstMs = ms;
            firstMb = mb;
        }
        rows.push_back({QStringLiteral("printable list of %1 families printed to PDF, median ms").arg(at), ms,
                        QStringLiteral("per family, at %1").arg(english.toString(firstN)), firstMs,
                        n == firstN ? QString() : QStringLiteral("<= 1.5x per family"), over,
                        n == firstN ? -1 : (ms / n) / (firstMs / firstN)});
        rows.push_back(figureRow(QStringLiteral("  its longest hold, worst ms (after the last breath: %1 ms)")
                                     .arg(worst(end), 0, 'f', 0),
                                 worst(hold), QStringLiteral("<= 250 ms")));
        rows.push_back({QStringLiteral("  resident peak over the built list's, median MB (the list's: %1 MB)")
                            .arg(median(before), 0, 'f', 0),
                        mb, QStringLiteral("per family, at %1").arg(english.toString(firstN)), firstMb,
                        n == firstN ? QString() : QStringLiteral("<= 1.5x per family"), false,
                        n == firstN || firstMb <= 0 ? -1 : (mb / n) / (firstMb / firstN)});
        largestWhole = whole;
    }
    if (sizes.empty() || largestWhole.empty())
        return;
    const int n = sizes.back();
    QTemporaryDir root;
    const bench::World world = bench::makeWorld(parent.dataDir, n, root.path());
    for (const double part : {0.25, 0.75}) {
        std::vector<double> hidden, ended;
        int files = 0;
        for (int r = 0; r < runs; ++r) {
            std::fprintf(stderr, "Ctrl+Q at %.0f%% of the print of %d families (%d of %d)...\n", part * 100, n, r + 1, runs);
            auto q = parent.runChild({QStringLiteral("--print"), QString::number(part * median(largestWhole))}, world,
                                     limitSeconds);
            hidden.push_back(q.count(QStringLiteral("print_quit_hidden")) ? q["print_quit_hidden"] : -1);
            ended.push_back(q.count(QStringLiteral("print_quit_ended")) ? q["print_quit_ended"] : -1);
            files += int(q[QStringLiteral("print_quit_file")]);
        }
        const QString what = QStringLiteral("Ctrl+Q at %1% of the print of %2 families").arg(part * 100, 0, 'f', 0)
                                 .arg(english.toString(n));
        rows.push_back(figureRow(what + QStringLiteral(": to the windows off the screen, worst ms"), worst(hidden),
                                 QStringLiteral("<= 250 ms")));
        rows.push_back(figureRow(QStringLiteral("  to the print's end, worst ms (PDFs left: %1)").arg(files),
                                 worst(ended), QStringLiteral("<= 1000 ms")));
    }
}

// The rows among the machine's script fonts: each measure in worlds of the real fonts alone and
// of the real fonts beside each of `sizes` synthetic families, each child run `tries` times (in
// turns over the worlds, so that both sides of a ratio meet the same load) and stopped after
// `limitSeconds` (its figure then a lower bound, and no later try of it in that world). `only`
// names the sets to run: script-printable, script-sheets, script-line, script-long, script-paste,
// script-names, script-memory, script-printable-all (the last only when named).
void scriptRows(Parent &parent, const std::vector<int> &sizes, const QStringList &only, int tries, int limitSeconds,
                std::vector<Row> &rows)
{
    const QLocale english(QLocale::English);
    const QString thaanaGroup = QStringLiteral("Bench Thaana");
    const QString scriptGroup = QStringLiteral("Bench Scripts");
    struct Place {
        int n;
        std::unique_ptr<QTemporaryDir> root;
        bench::World world;
    };
    const auto wanted = [&](const char *set) { return only.contains(QLatin1String(set)); };
    std::vector<Place> places;
    std::vector<int> worlds{0};
    worlds.insert(worlds.end(), sizes.begin(), sizes.end());
    const bool inPlaces = wanted("script-printable") || wanted("script-sheets") || wanted("script-line")
        || wanted("script-long") || wanted("script-paste") || wanted("script-names");
    for (int n : inPlaces ? worlds : std::vector<int>{}) {
        Place place{n, std::make_unique<QTemporaryDir>(), {}};
        std::fprintf(stderr, "preparing the real fonts and %d families...\n", n);
        place.world = bench::makeSystemFontsWorld(parent.dataDir, n, place.root->path());
        benchscripts::makeGroup(place.world.home, thaanaGroup, {benchscripts::kThaanaFamily});
        benchscripts::makeGroup(place.world.home, scriptGroup, benchscripts::scriptFamilies());
        int lines = 0;
        parent.fcList(place.world, &lines); // fontconfig's cache of the folders, once
        places.push_back(std::move(place));
    }
    const auto at = [&](int n) { return realFontsWorld(english, n); };

    struct Measure {
        const char *set;
        QStringList args;
        const char *key;
        QString what;
    };
    const QString display = QStringLiteral("display"), identify = QStringLiteral("identify");
    const std::vector<Measure> measures{
        {"script-printable", {QStringLiteral("printable"), thaanaGroup}, "printable_hold",
         QStringLiteral("printable list of Noto Sans Thaana")},
        {"script-printable", {QStringLiteral("printable"), scriptGroup}, "printable_hold",
         QStringLiteral("printable list of the script families")},
        {"script-sheets", {QStringLiteral("sheet")}, "sheet_hold",
         QStringLiteral("Character Sheet's first opening (%1)").arg(benchscripts::kTextFamily)},
        {"script-sheets", {QStringLiteral("keys")}, "keys_hold", QStringLiteral("Keys window's first opening")},
        {"script-line", {QStringLiteral("typed"), display}, "line_hold",
         QStringLiteral("mixed-script line typed into the display window")},
        {"script-line", {QStringLiteral("pasted"), display}, "paste_hold",
         QStringLiteral("mixed-script line pasted into the display window")},
        {"script-line", {QStringLiteral("typed"), identify}, "line_hold",
         QStringLiteral("mixed-script line typed into Identify Fonts")},
        {"script-line", {QStringLiteral("pasted"), identify}, "paste_hold",
         QStringLiteral("mixed-script line pasted into Identify Fonts")},
        {"script-long", {QStringLiteral("long"), display}, "paste_hold",
         QStringLiteral("one run of 499,000 characters pasted into the display window")},
        {"script-long", {QStringLiteral("long"), identify}, "paste_hold",
         QStringLiteral("one run of 499,000 characters pasted into Identify Fonts")},
        {"script-names", {QStringLiteral("names")}, "names_hold",
         QStringLiteral("group names in eight scripts shown in the sidebar, the Group Manager and the group editor")},
    };
    for (const Measure &m : measures) {
        if (!wanted(m.set))
            continue;
        // Per world: each try's figure, whether one was stopped, and the last try's results.
        std::vector<std::vector<double>> figures(places.size());
        std::vector<bool> over(places.size(), false);
        std::vector<std::map<QString, double>> last(places.size());
        std::vector<int> openType(places.size(), 0);
        for (int t = 0; t < tries; ++t) {
            for (size_t k = 0; k < places.size(); ++k) {
                if (over[k])
                    continue;
                std::fprintf(stderr, "%s at %s (%d of %d)...\n", qPrintable(m.what), qPrintable(at(places[k].n)), t + 1,
                             tries);
                Parent::End end;
                last[k] = parent.runChild(QStringList{QStringLiteral("--script")} + m.args, places[k].world, limitSeconds,
                                          &end);
                openType[k] = end.openTypeLines;
                over[k] = end.over;
                figures[k].push_back(end.over ? end.heldMs : last[k][QString::fromLatin1(m.key)]);
            }
        }
        const double alone = tries > 1 ? best(figures[0]) : median(figures[0]);
        for (size_t k = 1; k < places.size(); ++k) {
            QString what = m.what + QStringLiteral(" at %1: longest hold, ms").arg(at(places[k].n));
            std::map<QString, double> &r = last[k];
            QStringList details;
            if (over[k])
                details << QStringLiteral("stopped at %1 s").arg(limitSeconds);
            if (tries > 1 && !over[k])
                details << QStringLiteral("median of %1; best %2, worst %3")
                               .arg(tries)
                               .arg(best(figures[k]), 0, 'f', 0)
                               .arg(worst(figures[k]), 0, 'f', 0);
            if (m.args.first() == QLatin1String("printable") && !over[k])
                details << QStringLiteral("%1 of %2 entries").arg(r["printable_entries"]).arg(r["printable_families"]);
            if (m.args.first() == QLatin1String("names") && !over[k])
                details << QStringLiteral("%1 groups in the sidebar; sidebar %2, Group Manager %3, group editor %4 ms")
                               .arg(r["names_groups"])
                               .arg(r["names_sidebar_hold"], 0, 'f', 0)
                               .arg(r["names_manager_hold"], 0, 'f', 0)
                               .arg(r["names_editor_hold"], 0, 'f', 0);
            if (m.args.first() == QLatin1String("sheet") && !over[k] && r["sheet_family_shown"] != 1)
                details << QStringLiteral("family not shown");
            if (m.args.first() == QLatin1String("typed") && !over[k])
                details << QStringLiteral("%1 of %2 characters").arg(r["line_characters"]).arg(r["line_expected"]);
            if ((m.args.first() == QLatin1String("pasted") || m.args.first() == QLatin1String("long")) && !over[k])
                details << QStringLiteral("%1 of %2 characters; whole %3 ms")
                               .arg(r["paste_characters"])
                               .arg(r["paste_expected"])
                               .arg(r["paste_whole"], 0, 'f', 0);
            if (openType[k] > 0)
                details << QStringLiteral("%1 lines of Qt's \"OpenType support missing\"").arg(openType[k]);
            if (!details.isEmpty())
                what += QStringLiteral(" (%1)").arg(details.join(QStringLiteral("; ")));
            Row row{what, tries > 1 && !over[k] ? median(figures[k]) : figures[k].back(),
                    QStringLiteral("the real fonts alone") + (tries > 1 ? QStringLiteral(", best") : QString()),
                    alone, QStringLiteral("<= 250 ms and <= 1.5x"), over[k]};
            if (tries > 1 && !over[k] && alone > 0)
                row.ratio = best(figures[k]) / alone;
            rows.push_back(row);
        }
    }

    if (wanted("script-paste")) {
        // The long pastes of mixed scripts beside the same length in Latin, and the paragraph of
        // 8,000 runs of mixed-script words, in each world; in turns, so that both sides of a
        // ratio meet the same load.
        struct Paste {
            const char *what;
            QString into;
        };
        const std::vector<Paste> pastes{{"long-latin", display}, {"long-mixed", display},
                                        {"long-latin", identify}, {"long-mixed", identify},
                                        {"mixed-runs", identify}, {"mixed-runs", display}};
        for (Place &place : places) {
            std::map<QString, std::vector<double>> holds;
            std::map<QString, std::map<QString, double>> lastOf;
            for (int t = 0; t < tries; ++t) {
                for (const Paste &p : pastes) {
                    const QString key = QLatin1String(p.what) + QLatin1Char(' ') + p.into;
                    std::fprintf(stderr, "%s at %s (%d of %d)...\n", qPrintable(key), qPrintable(at(place.n)), t + 1,
                                 tries);
                    Parent::End end;
                    auto r = parent.runChild({QStringLiteral("--script"), QLatin1String(p.what), p.into}, place.world,
                                             limitSeconds, &end);
                    holds[key].push_back(end.over ? end.heldMs : r["paste_hold"]);
                    lastOf[key] = r;
                }
            }
            const auto spread = [&](const std::vector<double> &v) {
                return tries > 1 ? QStringLiteral("; median of %1, best %2, worst %3")
                                       .arg(tries)
                                       .arg(best(v), 0, 'f', 0)
                                       .arg(worst(v), 0, 'f', 0)
                                 : QString();
            };
            for (const QString &into : {display, identify}) {
                const QString where = into == display ? QStringLiteral("the display window")
                                                      : QStringLiteral("Identify Fonts");
                const std::vector<double> &mixed = holds[QStringLiteral("long-mixed ") + into];
                const std::vector<double> &latin = holds[QStringLiteral("long-latin ") + into];
                std::map<QString, double> &r = lastOf[QStringLiteral("long-mixed ") + into];
                rows.push_back({QStringLiteral("paste of %1 mixed-script characters into %2 at %3: longest hold, ms "
                                               "(%4 of %5 characters%6)")
                                    .arg(english.toString(benchscripts::kLongPasteCharacters), where, at(place.n))
                                    .arg(r["paste_characters"])
                                    .arg(r["paste_expected"])
                                    .arg(spread(mixed)),
                                median(mixed), QStringLiteral("the same length in Latin"), median(latin),
                                QStringLiteral("<= 250 ms and <= 1.5x")});
                rows.push_back({QStringLiteral("  the same in Latin (%1)").arg(spread(latin).mid(2)), median(latin),
                                QStringLiteral("-"), 0, QStringLiteral("-")});
            }
            for (const QString &into : {identify, display}) {
                const QString where = into == display ? QStringLiteral("the display window")
                                                      : QStringLiteral("Identify Fonts");
                const std::vector<double> &v = holds[QStringLiteral("mixed-runs ") + into];
                std::map<QString, double> &r = lastOf[QStringLiteral("mixed-runs ") + into];
                rows.push_back(figureRow(QStringLiteral("one paragraph of 8,000 runs of mixed-script words over %1 "
                                                        "families into %2 at %3: longest hold, ms (%4 of %5 "
                                                        "characters; whole %6 ms%7)")
                                             .arg(r["paste_families"])
                                             .arg(where, at(place.n))
                                             .arg(r["paste_characters"])
                                             .arg(r["paste_expected"])
                                             .arg(r["paste_whole"], 0, 'f', 0)
                                             .arg(spread(v)),
                                         median(v), QStringLiteral("<= 250 ms")));
            }
        }
    }

    if (wanted("script-memory")) {
        // The printable list of 3,000 families made and closed beside the real fonts, then a
        // paste of 800 runs of mixed scripts, against the same paste in a fresh process, in
        // turns.
        QTemporaryDir root;
        const bench::World world = bench::makeSystemFontsWorld(parent.dataDir, 3000, root.path());
        benchprintable::makePartGroup(world.home, 3000, 3000);
        std::vector<double> fresh, after;
        std::map<QString, double> listed;
        bool stopped = false;
        for (int t = 0; t < tries && !stopped; ++t) {
            std::fprintf(stderr, "the printable list of 3,000 families made and closed, then a paste (%d of %d)...\n",
                         t + 1, tries);
            fresh.push_back(parent.runChild({QStringLiteral("--script"), QStringLiteral("memory"),
                                             QStringLiteral("fresh")},
                                            world, limitSeconds)["paste_hold"]);
            Parent::End end;
            listed = parent.runChild({QStringLiteral("--script"), QStringLiteral("memory"), QStringLiteral("list")},
                                     world, limitSeconds, &end);
            stopped = end.over;
            after.push_back(end.over ? end.heldMs : listed["paste_hold"]);
        }
        const QString runs = tries > 1 ? QStringLiteral(" (last of %1)").arg(tries) : QString();
        rows.push_back({QStringLiteral("printable list of 3,000 families at the real fonts + 3,000: resident memory "
                                       "once made, MB (%1 entries)")
                            .arg(listed["printable_entries"]) + runs,
                        listed["rss_made"], QStringLiteral("before it was made"), listed["rss_before"], QString()});
        rows.push_back({QStringLiteral("  closed: resident memory, MB") + runs, listed["rss_closed"],
                        QStringLiteral("before it was made"), listed["rss_before"],
                        QStringLiteral("<= before + 100 MB")});
        rows.push_back(figureRow(QStringLiteral("  the close: longest hold, ms") + runs, listed["close_hold"],
                                 QStringLiteral("<= 250 ms")));
        rows.push_back(
            figureRow(QStringLiteral("  the close: until its memory is given back, ms") + runs, listed["close_whole"]));
        QString what = QStringLiteral("  then 800 runs of mixed scripts pasted into Identify Fonts: longest hold, ms");
        if (stopped)
            what += QStringLiteral(" (stopped at %1 s)").arg(limitSeconds);
        else if (tries > 1)
            what += QStringLiteral(" (median of %1; best %2, worst %3)")
                        .arg(tries)
                        .arg(best(after), 0, 'f', 0)
                        .arg(worst(after), 0, 'f', 0);
        Row row{what, stopped ? after.back() : median(after),
                QStringLiteral("in a fresh process") + (tries > 1 ? QStringLiteral(", best") : QString()),
                tries > 1 ? best(fresh) : median(fresh), QStringLiteral("<= 1.5x"), stopped};
        if (tries > 1 && !stopped && best(fresh) > 0)
            row.ratio = best(after) / best(fresh);
        rows.push_back(row);
    }

    if (wanted("script-printable-all") && !sizes.empty()) {
        const int n = sizes.back();
        QTemporaryDir root;
        const bench::World world = bench::makeSystemFontsWorld(parent.dataDir, n, root.path());
        std::fprintf(stderr, "the printable list of the real fonts and %d families...\n", n);
        wholeListRows(parent, world, QStringLiteral("the real fonts + %1").arg(english.toString(n)), limitSeconds * 10,
                      rows);
    }
}

// A font added to the user's Fonts folder beside the real fonts alone and beside each of `sizes`
// synthetic families, then the next listing; each child run `tries` times, in turns over the
// worlds.
void fontChangeRows(Parent &parent, const std::vector<int> &sizes, int tries, int limitSeconds, std::vector<Row> &rows)
{
    const QLocale english(QLocale::English);
    struct Place {
        int n;
        std::unique_ptr<QTemporaryDir> root;
        bench::World world;
        QString fontFile;
    };
    std::vector<Place> places;
    std::vector<int> worlds{0};
    worlds.insert(worlds.end(), sizes.begin(), sizes.end());
    for (int n : worlds) {
        Place place{n, std::make_unique<QTemporaryDir>(), {}, {}};
        std::fprintf(stderr, "preparing the real fonts and %d families...\n", n);
        place.world = bench::makeSystemFontsWorld(parent.dataDir, n, place.root->path());
        place.fontFile = testsupport::FontMaker::makeFontFile(benchfontchange::kAddedFamily,
                                                              place.root->path() + QStringLiteral("/to-add"));
        int lines = 0;
        parent.fcList(place.world, &lines); // fontconfig's cache of the folders, once
        places.push_back(std::move(place));
    }
    const auto at = [&](int n) { return realFontsWorld(english, n); };
    const char *const keys[] = {"added_hold", "unchanged_hold", "removed_hold", "added_whole"};
    // Per world and key: each try's figure; and whether the family was listed and gone in every try.
    std::vector<std::map<QString, std::vector<double>>> figures(places.size());
    std::vector<bool> seen(places.size(), true), over(places.size(), false);
    for (int t = 0; t < tries; ++t) {
        for (size_t k = 0; k < places.size(); ++k) {
            if (over[k])
                continue;
            std::fprintf(stderr, "a font added at %s (%d of %d)...\n", qPrintable(at(places[k].n)), t + 1, tries);
            Parent::End end;
            auto r = parent.runChild({QStringLiteral("--font-change"), places[k].fontFile}, places[k].world,
                                     limitSeconds, &end);
            over[k] = end.over;
            if (end.over) {
                figures[k][QStringLiteral("added_hold")].push_back(end.heldMs);
                continue;
            }
            for (const char *key : keys)
                figures[k][QString::fromLatin1(key)].push_back(r[QString::fromLatin1(key)]);
            seen[k] = seen[k] && r["added_listed"] == 1 && r["removed_gone"] == 1;
        }
    }
    const auto figure = [&](size_t k, const char *key) {
        const std::vector<double> &v = figures[k][QString::fromLatin1(key)];
        return v.empty() ? 0.0 : tries > 1 ? median(v) : v.back();
    };
    const auto spread = [&](size_t k, const char *key) {
        const std::vector<double> &v = figures[k][QString::fromLatin1(key)];
        return tries > 1 && v.size() > 1 ? QStringLiteral("median of %1; best %2, worst %3")
                                                .arg(v.size())
                                                .arg(best(v), 0, 'f', 0)
                                                .arg(worst(v), 0, 'f', 0)
                                          : QString();
    };
    for (size_t k = 1; k < places.size(); ++k) {
        QStringList details;
        if (over[k])
            details << QStringLiteral("stopped at %1 s").arg(limitSeconds);
        else if (!spread(k, "added_hold").isEmpty())
            details << spread(k, "added_hold");
        if (!over[k])
            details << (seen[k] ? QStringLiteral("listed, then gone") : QStringLiteral("NOT listed or not gone"));
        rows.push_back({QStringLiteral("a font added beside %1, then the next listing: longest hold, ms (%2)")
                            .arg(at(places[k].n), details.join(QStringLiteral("; "))),
                        figure(k, "added_hold"), at(0), figure(0, "added_hold"), QStringLiteral("<= 250 ms"),
                        over[k]});
        if (over[k])
            continue;
        rows.push_back({QStringLiteral("  the listing's whole time, ms"), figure(k, "added_whole"), at(0),
                        figure(0, "added_whole"), QString()});
        rows.push_back({QStringLiteral("  the same listing, nothing changed: longest hold, ms"),
                        figure(k, "unchanged_hold"), at(0), figure(0, "unchanged_hold"), QString()});
        rows.push_back({QStringLiteral("  the font removed, then the next listing: longest hold, ms"),
                        figure(k, "removed_hold"), at(0), figure(0, "removed_hold"), QStringLiteral("<= 250 ms")});
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Children: one measurement each, in the world the parent made for them.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--measure") {
            QStringList installFolders;
            for (int j = i + 3; j < argc; ++j)
                installFolders << QString::fromLocal8Bit(argv[j]);
            return measure(argc, argv, i + 1 < argc ? atoi(argv[i + 1]) : 5, false,
                           i + 2 < argc ? QString::fromLocal8Bit(argv[i + 2]) : QString(), installFolders);
        }
        if (arg == "--jumps")
            return jumps(argc, argv, i + 1 < argc ? atoi(argv[i + 1]) : 5);
        if (arg == "--memory")
            return measure(argc, argv, 1, true, QString());
        if (arg == "--start")
            return start(argc, argv);
        if (arg == "--truth")
            return truth(argc, argv);
        if (arg == "--group-edits" || arg == "--groups-line")
            return groups(argc, argv, i + 1 < argc ? atoi(argv[i + 1]) : 5, arg == "--groups-line");
        if (arg == "--large-group")
            return largeGroup(argc, argv);
        if (arg == "--printable")
            return printable(argc, argv, i + 1 < argc ? atoi(argv[i + 1]) : 3,
                             i + 2 < argc ? QString::fromLocal8Bit(argv[i + 2]) : QString());
        if (arg == "--printable-large")
            return printableLarge(argc, argv, i + 1 < argc && qstrcmp(argv[i + 1], "hold") == 0,
                                  i + 2 < argc ? atof(argv[i + 2]) : 0,
                                  i + 3 < argc ? QString::fromLocal8Bit(argv[i + 3]) : QString());
        if (arg == "--install-quit" && i + 1 < argc)
            return installQuit(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
        if (arg == "--print")
            return printChild(argc, argv, i + 1 < argc ? atof(argv[i + 1]) : -1);
        if (arg == "--lists")
            return lists(argc, argv, i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString(),
                         i + 2 < argc ? QString::fromLocal8Bit(argv[i + 2]) : QString());
        if (arg == "--identify")
            return identify(argc, argv);
        if (arg == "--folder" && i + 3 < argc)
            return folderChild(argc, argv, QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]),
                               QString::fromLocal8Bit(argv[i + 3]));
        if (arg == "--font-change")
            return fontChange(argc, argv, i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString());
        if (arg == "--script")
            return script(argc, argv, i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString(),
                          i + 2 < argc ? QString::fromLocal8Bit(argv[i + 2]) : QString());
        if (arg == "--paste") {
            const int runs = i + 1 < argc ? atoi(argv[i + 1]) : 4000;
            return paste(argc, argv, runs, i + 2 < argc ? atoi(argv[i + 2]) : runs,
                         i + 3 < argc && qstrcmp(argv[i + 3], "one-paragraph") == 0,
                         i + 4 < argc && qstrcmp(argv[i + 4], "display") == 0);
        }
    }

    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption sizesOption(QStringLiteral("sizes"), QStringLiteral("Family counts."), QStringLiteral("list"),
                                   QStringLiteral("1000,5000,20000"));
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs per median."), QStringLiteral("n"),
                                  QStringLiteral("5"));
    QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Where generated fonts are kept."),
                                  QStringLiteral("dir"),
                                  QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                      + QStringLiteral("/quillory-bench"));
    QCommandLineOption onlyOption(QStringLiteral("only"),
                                  QStringLiteral("Only these rows: \"paint\" (the main list's listing, paint, repaint "
                                                 "and jumps, at each size), \"paste\" (the pastes, each run --runs times), "
                                                 "\"groups\" (the group edits, at each size), \"lists\" (Install, a second Shift-click "
                                                 "and a group saved elsewhere in three views, at each size, each "
                                                 "run --runs times), \"printable\" "
                                                 "(the printable list, at 3,000 and the largest size), \"print\" (the printable list "
                                                 "of every family printed to PDF at 3,000, 10,000 and 20,000 or --sizes, each "
                                                 "run --runs times, then Ctrl+Q early and late in it), "
                                                 "\"font-change\" (a font added beside the real fonts, alone and "
                                                 "+ 20,000 or --sizes, then the next listing; each run --runs "
                                                 "times), \"folder\" (Folder on 1,000, 10,000 and 20,000 fonts "
                                                 "not installed or --sizes, beside the real fonts alone and + "
                                                 "20,000; each run --runs times, each child stopped after ten "
                                                 "times --timeout), or among the "
                                                 "machine's script fonts (at 3,000 and 20,000 or --sizes, each run "
                                                 "--runs times; several may be named, with commas): \"scripts\" "
                                                 "(all of these but the last), \"script-printable\", "
                                                 "\"script-sheets\", \"script-line\", \"script-long\", \"script-paste\", "
                                                 "\"script-names\", \"script-memory\", \"script-printable-all\" (the printable list "
                                                 "of every family at the largest size), \"start\" (the start at 1,000 and 20,000 or --sizes, "
                                                 "--runs times each, with its holds, then with a group of 3.9 MB)."),
                                  QStringLiteral("rows"));
    QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                     QStringLiteral("Seconds after which a measuring child of the script rows is "
                                                    "stopped (its figure then a lower bound); ten times that for the "
                                                    "printable list of every family."),
                                     QStringLiteral("s"), QStringLiteral("120"));
    parser.addOptions({sizesOption, runsOption, dataOption, onlyOption, timeoutOption});
    parser.process(core);

    Parent parent;
    parent.self = QCoreApplication::applicationFilePath();
    parent.dataDir = parser.value(dataOption);
    parent.runs = qMax(1, parser.value(runsOption).toInt());
    QDir().mkpath(parent.dataDir);

    std::vector<int> sizes;
    for (const QString &s : parser.value(sizesOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(s.toInt());

    const int limitSeconds = qMax(1, parser.value(timeoutOption).toInt());
    const QStringList scriptSets{QStringLiteral("script-printable"), QStringLiteral("script-sheets"),
                                 QStringLiteral("script-line"), QStringLiteral("script-long"),
                                 QStringLiteral("script-paste"), QStringLiteral("script-names"),
                                 QStringLiteral("script-memory")};
    const std::vector<int> scriptSizes{3000, 20000};
    QStringList onlyScripts;
    for (const QString &set : parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (set == QLatin1String("scripts"))
            onlyScripts << scriptSets;
        else if (set.startsWith(QLatin1String("script-")))
            onlyScripts << set;
    }

    std::vector<Row> rows;
    if (!onlyScripts.isEmpty()) {
        scriptRows(parent, parser.isSet(sizesOption) ? sizes : scriptSizes, onlyScripts, parent.runs, limitSeconds,
                   rows);
        printTable(rows);
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("font-change")) {
        fontChangeRows(parent, parser.isSet(sizesOption) ? sizes : std::vector<int>{20000}, parent.runs, limitSeconds,
                       rows);
        printTable(rows);
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("lists")) {
        listRows(parent, sizes, parent.runs, rows);
        printTable(rows);
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("folder")) {
        const auto run = [&](const QStringList &args, const bench::World &world, bool *over, double *heldMs) {
            Parent::End end;
            // A listing of 20,000 fonts takes minutes on a busy machine.
            auto results = parent.runChild(args, world, limitSeconds * 10, &end);
            *over = end.over;
            *heldMs = end.heldMs;
            return results;
        };
        const std::vector<int> folderSizes = parser.isSet(sizesOption) ? sizes : std::vector<int>{1000, 10000, 20000};
        for (const benchfolder::Row &r : benchfolder::folderRows(parent.dataDir, folderSizes, parent.runs, run))
            rows.push_back({r.what, r.figure, r.baselineName, r.baseline, r.target, r.over, r.ratio});
        printTable(rows);
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("groups")) {
        for (int n : sizes) {
            QTemporaryDir root;
            groupEditRows(rows, parent, bench::makeWorld(parent.dataDir, n, root.path()), n);
        }
        largeGroupRows(rows, parent, sizes);
        printTable(rows);
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("start")) {
        // The start, --runs times at each size (1,000 and 20,000 unless --sizes), in turns so
        // that every size meets the same load; then the same with a group of 3.9 MB.
        if (!parser.isSet(sizesOption))
            sizes = {1000, 20000};
        for (const bool withGroup : {false, true}) {
            std::vector<QTemporaryDir *> roots;
            std::vector<bench::World> worlds;
            for (int n : sizes) {
                roots.push_back(new QTemporaryDir);
                worlds.push_back(bench::makeWorld(parent.dataDir, n, roots.back()->path()));
                int lines = 0;
                parent.fcList(worlds.back(), &lines);
                if (withGroup)
                    makeLargeGroup(worlds.back().home, n);
            }
            std::vector<std::vector<Parent::Start>> starts(sizes.size());
            for (int r = 0; r < parent.runs; ++r) {
                for (size_t k = 0; k < sizes.size(); ++k) {
                    starts[k].push_back(parent.oneStart(worlds[k]));
                    const Parent::Start &s = starts[k].back();
                    std::fprintf(stderr, "start at %d%s, run %d: %.0f ms, holds %.0f ms (splash) %.0f ms (after): %s\n",
                                 sizes[k], withGroup ? " with a group of 3.9 MB" : "", r + 1, s.ms, s.holdSplash,
                                 s.holdAfter, qPrintable(s.phases));
                }
            }
            for (size_t k = 0; k < sizes.size(); ++k) {
                std::vector<double> ms, splash, after;
                for (const Parent::Start &s : starts[k]) {
                    ms.push_back(s.ms);
                    splash.push_back(s.holdSplash);
                    after.push_back(s.holdAfter);
                }
                const QString at = QStringLiteral(" (%1%2)").arg(sizes[k]).arg(withGroup ? QStringLiteral(", group of 3.9 MB") : QString());
                rows.push_back({QStringLiteral("start to first painted list, median ms") + at, median(ms),
                                QStringLiteral("the same at %1").arg(sizes.front()), k == 0 ? 0 : rows[rows.size() - 3 * k].figure,
                                sizes[k] == 20000 ? QStringLiteral("<= 1150 ms, <= +100 ms") : QString()});
                rows.push_back(figureRow(QStringLiteral("  longest hold while the splash shows, worst ms") + at, worst(splash),
                                         QStringLiteral("<= 250 ms")));
                rows.push_back(figureRow(QStringLiteral("  longest hold until the list paints, worst ms") + at, worst(after)));
            }
            for (QTemporaryDir *root : roots)
                delete root;
        }
        printTable(rows);
        return 0;
    }
    // A world of the largest size kept at a root of the caller's, its environment written as a
    // shell's lines: for measuring a child by hand (under a real X server, say).
    if (parser.value(onlyOption) == QLatin1String("world")) {
        const QString root = parent.dataDir + QStringLiteral("/world-%1").arg(sizes.empty() ? 0 : sizes.back());
        QDir(root).removeRecursively();
        const bench::World world = bench::makeWorld(parent.dataDir, sizes.empty() ? 0 : sizes.back(), root);
        QFile env(root + QStringLiteral("/env.sh"));
        if (!env.open(QIODevice::WriteOnly))
            return 1;
        for (const QString &key : world.environment.keys()) {
            if (key.startsWith(QLatin1String("HOME")) || key.startsWith(QLatin1String("XDG_")) || key == QLatin1String("TMPDIR")
                || key == QLatin1String("FONTCONFIG_FILE"))
                env.write(QStringLiteral("export %1='%2'\n").arg(key, world.environment.value(key)).toUtf8());
        }
        std::printf("%s\n", qPrintable(env.fileName()));
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("print")) {
        // Each child builds the list first: about 12 minutes at 20,000.
        printRows(parent, parser.isSet(sizesOption) ? sizes : std::vector<int>{3000, 10000, 20000}, parent.runs,
                  std::max(40 * 60, 10 * limitSeconds), rows);
        printTable(rows);
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("printable")) {
        printableRows(parent, sizes.empty() ? 3000 : sizes.back(), rows);
        printTable(rows);
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("paste")) {
        for (int n : sizes) {
            if (n < 4000)
                continue;
            QTemporaryDir root;
            pasteRows(parent, bench::makeWorld(parent.dataDir, n, root.path()), n, true, parent.runs, rows);
        }
        printTable(rows);
        return 0;
    }
    if (parser.value(onlyOption) == QLatin1String("paint")) {
        for (int n : sizes) {
            QTemporaryDir root;
            const bench::World world = bench::makeWorld(parent.dataDir, n, root.path());
            int fcLines = 0;
            parent.fcList(world, &fcLines); // warms fontconfig's cache of the collection
            auto r = parent.runChild({QStringLiteral("--measure"), QString::number(parent.runs)}, world);
            const QString at = QStringLiteral(" (%1)").arg(n);
            rows.push_back(figureRow(QStringLiteral("listFontsFast(\"All\"), ms") + at, r["list"]));
            rows.push_back(figureRow(QStringLiteral("first paint of the window's rows, ms") + at, r["first_paint_cold"],
                                     n == 20000 ? QStringLiteral("<= 250 ms") : QString()));
            rows.push_back(figureRow(QStringLiteral("repaint after a new listing, ms") + at, r["first_paint"]));
            rows.push_back(figureRow(QStringLiteral("repaint of the shown rows, median ms") + at, r["repaint"]));
            rows.push_back(figureRow(QStringLiteral("jump and repaint, median ms") + at, r["jump_median"]));
            rows.push_back(figureRow(QStringLiteral("jump and repaint, worst ms") + at, r["jump_worst"]));
        }
        printTable(rows);
        return 0;
    }
    QTemporaryDir emptyRoot;
    const bench::World emptyWorld = bench::makeWorld(parent.dataDir, 0, emptyRoot.path());
    auto empty = parent.runChild({QStringLiteral("--memory")}, emptyWorld);
    const double emptyRss = empty["rss"];
    const double emptyAnon = empty["rss_anon"];

    // Rows drawn with another face: on the mixed set, then on the bench's smallest set.
    {
        QTemporaryDir root;
        const bench::World world = bench::makeWorld(parent.dataDir, bench::ensureMixedSet(parent.dataDir), root.path());
        auto r = parent.runChild({QStringLiteral("--truth")}, world);
        rows.push_back({QStringLiteral("mixed set: rows x 3 styles drawn with another face (%1 rows, %2 marked)")
                            .arg(r["truth_rows"]).arg(r["truth_marked"]),
                        r["truth_other_face"], QStringLiteral("rows lacking the phrase"), r["truth_lacking"],
                        QStringLiteral("0")});
    }
    // "Identify" over a long styled selection, in the mixed set's fonts.
    {
        QTemporaryDir root;
        const bench::World world = bench::makeWorld(parent.dataDir, bench::ensureMixedSet(parent.dataDir), root.path());
        auto r = parent.runChild({QStringLiteral("--identify")}, world);
        rows.push_back({QStringLiteral("identify fonts in 5 MB of styled text, ms"), r["identify"],
                        QStringLiteral("%1 names found").arg(r["identify_names"]), 0, QStringLiteral("<= 2000 ms")});
    }
    // The smallest collection's world stays, for the jumps the larger ones are held against.
    QTemporaryDir firstRoot;
    const bench::World firstWorld = bench::makeWorld(parent.dataDir, sizes.empty() ? 0 : sizes.front(), firstRoot.path());

    for (int n : sizes) {
        std::fprintf(stderr, "preparing %d families...\n", n);
        QTemporaryDir root;
        const bench::World world = bench::makeWorld(parent.dataDir, n, root.path());
        int fcLines = 0;
        parent.fcList(world, &fcLines); // warms fontconfig's cache of the collection
        const double fc = parent.fcList(world, &fcLines);
        std::fprintf(stderr, "measuring %d families...\n", n);
        // With the smallest collection, also a folder of 1,000 fonts that are not installed.
        const bool withFolder = n == sizes.front();
        const QString folder = root.path() + QStringLiteral("/Downloaded Fonts");
        const QString singles = root.path() + QStringLiteral("/Install Singles");
        const QString families = root.path() + QStringLiteral("/Install Families");
        if (withFolder) {
            makeUninstalledFolder(folder, bench::familyName(0));
            makeInstallFolders(singles, families);
        }
        makeBenchGroup(world.home, n);
        QStringList args{QStringLiteral("--measure"), QString::number(parent.runs)};
        if (withFolder)
            args << folder << singles << families;
        auto r = parent.runChild(args, world);
        const QString at = QStringLiteral(" (%1)").arg(n);
        rows.push_back(
            figureRow(QStringLiteral("fc-list : family file") + at, fc, QStringLiteral("%1 lines").arg(fcLines)));
        rows.push_back({QStringLiteral("listFontsFast(\"All\"), ms") + at, r["list"], QStringLiteral("fc-list"), fc,
                        n == 5000 ? QStringLiteral("<= 3x fc-list") : n == 20000 ? QStringLiteral("<= 300 ms") : QString()});
        rows.push_back({QStringLiteral("  with the style filter, best ms") + at, r["list_styles_best"],
                        QStringLiteral("unfiltered, best"), r["list_best"], QStringLiteral("<= 1.2x")});
        rows.push_back({QStringLiteral("  with the character filter, best ms") + at, r["list_chars_best"],
                        QStringLiteral("unfiltered, best"), r["list_best"], QStringLiteral("<= 1.2x")});
        rows.push_back({QStringLiteral("search \"serif\" (%1 found), ms").arg(r["search_found"]) + at, r["search"],
                        QStringLiteral("listing"), r["list"], QString()});
        rows.push_back(figureRow(QStringLiteral("first paint of the window's rows, ms") + at, r["first_paint_cold"],
                                 n == 20000 ? QStringLiteral("<= 250 ms") : QString()));
        rows.push_back(figureRow(QStringLiteral("repaint after a new listing, ms") + at, r["first_paint"]));
        rows.push_back(figureRow(QStringLiteral("jump and repaint, median ms") + at, r["jump_median"]));
        rows.push_back(figureRow(QStringLiteral("jump and repaint, worst ms") + at, r["jump_worst"]));
        // The ratio from children that take turns at this size and at the smallest, so that
        // both sides meet the same load; each side its best.
        double jumpWorst = r["jump_worst_best_round"];
        double jumpWorstFirst = 0;
        if (n != sizes.front()) {
            std::vector<double> here, first;
            for (int turn = 0; turn < 5; ++turn) {
                const QStringList args{QStringLiteral("--jumps"), QString::number(parent.runs)};
                first.push_back(parent.runChild(args, firstWorld)["jump_worst_best_round"]);
                here.push_back(parent.runChild(args, world)["jump_worst_best_round"]);
            }
            jumpWorst = best(here);
            jumpWorstFirst = best(first);
        }
        rows.push_back({QStringLiteral("  worst of a round of 20, best round, ms") + at, jumpWorst,
                        QStringLiteral("the same at %1, in turns").arg(sizes.front()), jumpWorstFirst,
                        n == 20000 ? QStringLiteral("<= 30 ms and <= 1.5x") : QString()});
        rows.push_back(figureRow(
            QStringLiteral("a group of 100, 10 gone: list and paint, ms (%1 listed)").arg(r["group_listed"]) + at,
            r["group"], n == 20000 ? QStringLiteral("<= 50 ms") : QString()));
        // The splash's second included.
        rows.push_back(figureRow(QStringLiteral("start to first painted list, ms") + at, parent.startToPaint(world),
                                 n == 20000      ? QStringLiteral("<= 1150 ms")
                                     : n == 1000 ? QStringLiteral("<= 1050 ms")
                                                 : QString()));
        if (n == sizes.front()) {
            auto t = parent.runChild({QStringLiteral("--truth")}, world);
            rows.push_back(figureRow(
                QStringLiteral("bench set: rows x 3 styles drawn with another face (%1 rows)").arg(t["truth_rows"])
                    + at,
                t["truth_other_face"], QStringLiteral("0")));
        }
        if (withFolder) {
            rows.push_back(
                figureRow(QStringLiteral("folder of 1,000 fonts: activate and list, ms (%1 listed, %2 wrong)")
                              .arg(r["folder_listed"])
                              .arg(r["folder_unexpected"]),
                          r["folder_first"], QStringLiteral("<= 2000 ms")));
            rows.push_back(figureRow(QStringLiteral("  the same folder from the cache, ms"), r["folder_cached"]));
            rows.push_back({QStringLiteral("    best of its runs, ms"), r["folder_cached_best"],
                            QStringLiteral("listing of %1, best").arg(n), r["folder_installed_best"],
                            n == 1000 ? QStringLiteral("<= 3x the listing") : QString()});
            rows.push_back(figureRow(QStringLiteral("Install of 1,000 single-face families, ms (%1 listed, %2 left)")
                                         .arg(r["install_singles_listed"])
                                         .arg(r["install_singles_left"]),
                                     r["install_singles"], QStringLiteral("<= 2000 ms")));
            rows.push_back(figureRow(QStringLiteral("Install of 250 four-face families, ms (%1 listed, %2 left)")
                                         .arg(r["install_families_listed"])
                                         .arg(r["install_families_left"]),
                                     r["install_families"], QStringLiteral("<= 2000 ms")));
        }
        if (n == sizes.back()) {
            // The groups' own Groups folder: a group of the whole collection, then 5,000 groups.
            const QString groups = groupEditRows(rows, parent, world, n);
            QDir(groups).removeRecursively();
            benchgroups::makeManyGroups(world.home, n, 5000);
            auto g = parent.runChild({QStringLiteral("--groups-line")}, world);
            rows.push_back(figureRow(QStringLiteral("Groups line with 5,000 group files, ms per selection"),
                                     g["groups_line"], QStringLiteral("<= 10 ms")));
            rows.push_back(figureRow(QStringLiteral("  the first selection, which reads them, ms (%1 reads after)")
                                         .arg(g["groups_line_reads"]),
                                     g["groups_line_first"]));
            QDir(groups).removeRecursively();
        }
        if (n >= 4000)
            pasteRows(parent, world, n, n == sizes.back(), 1, rows);
        rows.push_back({QStringLiteral("resident memory, MB") + at, r["rss"], QStringLiteral("empty font set"),
                        emptyRss, n == 20000 ? QStringLiteral("<= +60 MB") : QString()});
        rows.push_back({QStringLiteral("  of it the process's own (RssAnon), MB") + at, r["rss_anon"],
                        QStringLiteral("empty font set"), emptyAnon, QString()});
    }
    printableRows(parent, sizes.empty() ? 3000 : sizes.back(), rows);
    // Among the machine's script fonts, once each.
    scriptRows(parent, scriptSizes, scriptSets, 1, limitSeconds, rows);
    printTable(rows);
    return 0;
}
