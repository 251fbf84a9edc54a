/*
 * Measures how long the font viewer's window stays unresponsive when Folder lists a folder of
 * uninstalled fonts, and turns repeated child runs into report rows. In a child, measureFolder
 * runs the folder command twice through folderCommand: once on the folder as found, and once after
 * one file is replaced with a font of another family. It reports hold, processor and whole times
 * with correctness counts through the Report callback, and Holds finds the hold from the gaps
 * between event-loop turns. In the parent, folderRows builds worlds, runs children through
 * RunChild, gathers the figures per folder size and summarises them as medians, spreads, growth
 * ratios and targets.
 */
#include "FolderBench.h"

#include "Timing.h"

#include "fonts/FontFiles.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "support/FontMaker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <ctime>

#include <unistd.h>

namespace benchfolder {

namespace {

using benchtiming::median;

double best(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

double worst(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

QString folderFamily(int i)
{
    // "Unlisted Grotesk Aaaa": no installed family of the bench's collection has it.
    return QStringLiteral("Unlisted ") + bench::familyName(i).mid(6);
}

void breathe(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QStringList listedFamilies(FontViewerWindow *w)
{
    QStringList families;
    const platform::Listbox *list = w->MainListbox();
    // The main list holds two rows per family, with the name in column 1 of the odd rows, so the
    // loop steps by two from row 1.
    for (int row = 1; row < list->listCount(); row += 2)
        families << list->cell(row, 1);
    return families;
}

qint64 threadCpuNs()
{
    timespec now{};
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread's processor time, so this must be
    // read on the main thread; the result is in nanoseconds.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest time between two turns of the event loop, by the clock and in the main thread's
// own processor time: on a busy machine the clock also counts the time the thread waited for a
// processor, its own time only the work done in one piece.
class Holds
{
public:
    Holds()
    {
        // A zero-interval timer fires once per pass of the event loop, so the gap between two
        // timeouts is how long one pass held the thread.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
        m_clock.start();
        m_cpu = threadCpuNs();
        m_timer.start();
    }

    // Lets the loop run a while longer (what is left to draw holds the window too).
    void settle()
    {
        QEventLoop after;
        QTimer::singleShot(500, &after, &QEventLoop::quit);
        after.exec();
        m_timer.stop();
        turn();
    }
    double longest() const { return m_longest / 1e6; }
    double longestCpu() const { return m_longestCpu / 1e6; }

private:
    void turn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        // Both maxima are kept in nanoseconds; longest() and longestCpu() divide by 1e6, so
        // 250,000,000 ns reads as 250 ms.
        m_longest = std::max(m_longest, now - m_last);
        m_longestCpu = std::max(m_longestCpu, cpu - m_cpu);
        m_last = now;
        m_cpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_cpu = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
};

// Folder on the folder, as the toolbar's item does with the folder chosen: the longest hold
// (ms), in `cpu` the longest in the main thread's processor time, and in `whole` the time until
// the command returned.
double folderCommand(FontViewerWindow *w, const QString &folder, const Report &report, double *cpu, double *whole)
{
    breathe(300);
    // Replaces the folder dialog with a hook that answers the given folder, so the command needs
    // no user input.
    platform::hooks::folderChooser = [folder](const QString &, const QString &) { return folder; };
    Holds holds;
    report("started_at", benchtiming::monotonicNs() / 1e6);
    QElapsedTimer clock;
    clock.start();
    // The command runs synchronously here, so the first gap Holds records spans it and the hold is
    // never shorter than this part. Later gaps cover work the command left queued.
    w->toolbarFolder_Action();
    // The forced synchronous repaint puts the drawing of the first visible rows inside the whole
    // time.
    w->MainListbox()->viewport()->repaint();
    *whole = clock.nsecsElapsed() / 1e6;
    // Half a second more of the loop, so queued work after the command counts in the hold but not
    // in the whole time.
    holds.settle();
    *cpu = holds.longestCpu();
    return holds.longest();
}

} // namespace

QString ensureFolder(const QString &dataDir, int n)
{
    // One folder per n under the data folder, reused across runs through ensureFonts' marker.
    return bench::ensureFonts(dataDir + QStringLiteral("/uninstalled-%1").arg(n), n, folderFamily);
}

QString changedFile(const QString &folder)
{
    // Found by the file name made for family 0. That name stays the same after a run replaces the
    // file's content with another family.
    return folder + QLatin1Char('/') + testsupport::FontMaker::defaultFileName(folderFamily(0));
}

void measureFolder(FontViewerWindow *w, const QString &folder, const QString &changed, const QString &newFamily,
                   const Report &report)
{
    double whole = 0, cpu = 0;
    report("folder_hold", folderCommand(w, folder, report, &cpu, &whole));
    report("folder_hold_cpu", cpu);
    report("folder_whole", whole);
    QStringList listed = listedFamilies(w);
    report("folder_listed", listed.size());
    int wrong = 0;
    for (const QString &family : std::as_const(listed))
        wrong += !family.startsWith(QLatin1String("Unlisted "));
    report("folder_wrong", wrong);

    // One font of the folder changes (a newer version under the same file name, another
    // family in it), and Folder lists the folder again in the same run.
    const QString oldFamily = fonts::fontFileFaceFamilies(changed).value(0).value(0);
    // The new font is made in a sibling folder and moved over the old file with rename, so the
    // folder never shows a partly written file and the file name is kept.
    const QString staging = folder + QStringLiteral(".new");
    QDir().mkpath(staging);
    const QString made = testsupport::FontMaker::makeFontFile(newFamily, staging,
                                                              testsupport::FontMaker::Style::Regular,
                                                              QFileInfo(changed).fileName());
    ::rename(QFile::encodeName(made).constData(), QFile::encodeName(changed).constData());
    QDir(staging).removeRecursively();
    report("relist_hold", folderCommand(w, folder, report, &cpu, &whole));
    report("relist_hold_cpu", cpu);
    report("relist_whole", whole);
    const QStringList again = listedFamilies(w);
    // 1 only when the new family appears, the old one is gone and the count equals the first
    // listing's.
    report("relist_right", again.contains(newFamily) && !again.contains(oldFamily) && again.size() == listed.size()
                               ? 1
                               : 0);
}

std::vector<Row> folderRows(const QString &dataDir, const std::vector<int> &sizes, int tries, const RunChild &run)
{
    const QLocale english(QLocale::English);
    std::vector<Row> rows;
    // Two passes: the machine's fonts alone, then with a collection of 20,000 installed families
    // prepended.
    for (const int installed : {0, 20000}) {
        const QString beside = installed == 0
            ? QStringLiteral("the real fonts alone")
            : QStringLiteral("the real fonts + %1").arg(english.toString(installed));
        std::fprintf(stderr, "preparing %s...\n", qPrintable(beside));
        // Each pass gets a fresh temporary root, removed when the pass ends; the collection and
        // fontconfig cache stay under dataDir.
        QTemporaryDir root;
        const bench::World world = bench::makeSystemFontsWorld(dataDir, installed, root.path());
        // Per size: the first and the later start's figures of each try.
        std::map<int, std::map<QString, std::vector<double>>> figures;
        std::map<int, bool> right, over;
        int change = 0;
        for (const int n : sizes) {
            const QString folder = ensureFolder(dataDir, n);
            right[n] = true;
            over[n] = false;
            for (int t = 0; t < tries && !over[n]; ++t) {
                // The first child, then a later start after the first child's change.
                for (const QString &which : {QStringLiteral("first"), QStringLiteral("later")}) {
                    std::fprintf(stderr, "Folder on %d fonts beside %s, %s (%d of %d)...\n", n, qPrintable(beside),
                                 qPrintable(which), t + 1, tries);
                    // ++change gives each child a family not used before; change = 1 yields
                    // "Unlisted Changed Antiqua Aaab".
                    const QString newFamily = QStringLiteral("Unlisted Changed ") + bench::familyName(++change).mid(6);
                    bool stopped = false;
                    double held = -1;
                    // The first child leaves the changed file in the folder, so the later child
                    // starts on an already altered folder and then changes the same file again.
                    auto r = run({QStringLiteral("--folder"), folder, changedFile(folder), newFamily}, world, &stopped,
                                 &held);
                    if (stopped) {
                        over[n] = true;
                        // The hold is kept under first_hold or later_hold, and the break means a
                        // stopped first child is not followed by a later one.
                        figures[n][which + QStringLiteral("_hold")].push_back(held);
                        break;
                    }
                    for (const char *key : {"folder_hold", "folder_hold_cpu", "folder_whole", "relist_hold",
                                            "relist_hold_cpu", "relist_whole"})
                        figures[n][which + QLatin1Char('_') + QString::fromLatin1(key)].push_back(r[QString::fromLatin1(key)]);
                    // Correctness is combined over every child of the size, so one wrong listing
                    // marks the whole size wrong.
                    right[n] = right[n] && r["folder_listed"] == n && r["folder_wrong"] == 0 && r["relist_right"] == 1;
                }
            }
        }
        const auto fig = [&](int n, const QString &key) { return median(figures[n][key]); };
        const auto spread = [&](int n, const QString &key) {
            const std::vector<double> &v = figures[n][key];
            // A spread is shown only with at least two values, for example "median of 3; best 110,
            // worst 140".
            return v.size() > 1 ? QStringLiteral("median of %1; best %2, worst %3")
                                      .arg(v.size())
                                      .arg(best(v), 0, 'f', 0)
                                      .arg(worst(v), 0, 'f', 0)
                                : QString();
        };
        for (const int n : sizes) {
            const QString fonts = english.toString(n);
            if (over[n]) {
                // A stopped size gets one row, flagged over, showing the worst hold among its
                // stopped first children.
                rows.push_back({QStringLiteral("Folder on %1 fonts beside %2: longest hold, ms (stopped)").arg(fonts, beside),
                                worst(figures[n][QStringLiteral("first_hold")]), QStringLiteral("-"), 0,
                                QStringLiteral("<= 250 ms"), true});
                continue;
            }
            const auto details = [&](const QString &key, const QString &more = QString()) {
                QStringList parts;
                if (!spread(n, key).isEmpty())
                    parts << spread(n, key);
                if (!more.isEmpty())
                    parts << more;
                return parts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(parts.join(QStringLiteral("; ")));
            };
            const QString cpuLine = QStringLiteral("    of the main thread's own time, ms");
            rows.push_back({QStringLiteral("Folder on %1 fonts beside %2: longest hold, ms").arg(fonts, beside)
                                + details(QStringLiteral("first_folder_hold"),
                                          right[n] ? QStringLiteral("listed right") : QStringLiteral("LISTED WRONG")),
                            fig(n, QStringLiteral("first_folder_hold")), QStringLiteral("-"), 0,
                            QStringLiteral("<= 250 ms")});
            rows.push_back({cpuLine + details(QStringLiteral("first_folder_hold_cpu")),
                            fig(n, QStringLiteral("first_folder_hold_cpu")), QStringLiteral("-"), 0,
                            QStringLiteral("<= 250 ms")});
            rows.push_back({QStringLiteral("  its whole time, ms") + details(QStringLiteral("first_folder_whole")),
                            fig(n, QStringLiteral("first_folder_whole")), QStringLiteral("-"), 0, QString()});
            rows.push_back({QStringLiteral("  in a later start after one font changed: longest hold, ms")
                                + details(QStringLiteral("later_folder_hold")),
                            fig(n, QStringLiteral("later_folder_hold")), QStringLiteral("-"), 0,
                            QStringLiteral("<= 250 ms")});
            rows.push_back({cpuLine + details(QStringLiteral("later_folder_hold_cpu")),
                            fig(n, QStringLiteral("later_folder_hold_cpu")), QStringLiteral("-"), 0,
                            QStringLiteral("<= 250 ms")});
            rows.push_back({QStringLiteral("    its whole time, ms") + details(QStringLiteral("later_folder_whole")),
                            fig(n, QStringLiteral("later_folder_whole")), QStringLiteral("-"), 0, QString()});
            // Listed again in the same run after its change: both children's.
            const auto both = [&](const QString &key) {
                // Pools the first and later children's figures, since both relist within their own
                // run.
                std::vector<double> v = figures[n][QStringLiteral("first_") + key];
                const std::vector<double> &later = figures[n][QStringLiteral("later_") + key];
                v.insert(v.end(), later.begin(), later.end());
                return v;
            };
            const std::vector<double> relistHolds = both(QStringLiteral("relist_hold"));
            const std::vector<double> relistCpu = both(QStringLiteral("relist_hold_cpu"));
            rows.push_back({QStringLiteral("  again in the same run after one font changed: longest hold, ms (worst %1)")
                                .arg(worst(relistHolds), 0, 'f', 0),
                            median(relistHolds), QStringLiteral("-"), 0, QStringLiteral("<= 250 ms")});
            rows.push_back({cpuLine + QStringLiteral(" (worst %1)").arg(worst(relistCpu), 0, 'f', 0), median(relistCpu),
                            QStringLiteral("-"), 0, QStringLiteral("<= 250 ms")});
            // The baseline is the first listing's whole time, and the target asks the relist to
            // take half of it or less.
            rows.push_back({QStringLiteral("    its whole time, ms"), median(both(QStringLiteral("relist_whole"))),
                            QStringLiteral("first listing"), fig(n, QStringLiteral("first_folder_whole")),
                            QStringLiteral("<= 0.5x")});
        }
        // Growth: the whole time at each size over the one before it (a square growth gives
        // the square of the sizes' ratio).
        for (size_t k = 1; k < sizes.size(); ++k) {
            // Compares the median whole times of consecutive sizes: for 1,000 then 10,000 the
            // ratio is 10, the target <= 15.0x, and square growth would be 100x. Pairs with a
            // stopped size are skipped.
            const int n = sizes[k], m = sizes[k - 1];
            if (over[n] || over[m])
                continue;
            const double linear = double(n) / m;
            rows.push_back({QStringLiteral("Folder beside %1: whole time on %2 fonts, ms").arg(beside, english.toString(n)),
                            fig(n, QStringLiteral("first_folder_whole")),
                            QStringLiteral("on %1 fonts").arg(english.toString(m)),
                            fig(m, QStringLiteral("first_folder_whole")),
                            QStringLiteral("<= %1x (square: %2x)").arg(1.5 * linear, 0, 'f', 1).arg(linear * linear, 0, 'f', 0)});
        }
    }
    return rows;
}

} // namespace benchfolder
