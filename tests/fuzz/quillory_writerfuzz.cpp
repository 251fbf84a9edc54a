// The writer fuzzer: outside writers of every kind and Quillory copies edit the same groups at
// once, and a checker holds each run to the group file protocol's properties (see DEVELOPERS.md,
// "The writer fuzzer"). One binary: the conductor, and run again by it as each writer and copy.

#include "fuzz/Conductor.h"
#include "fuzz/FuzzPlan.h"
#include "fuzz/OutsideWriter.h"
#include "fuzz/QuilloryCopy.h"

#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/Application.h"
#include "platform/SharedFile.h"
#include "platform/WholeFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A writer or copy ends with the conductor that started it (stopped, or killed).
bool endWithParent()
{
    // The parent is read before the death signal is set so that a conductor that died in between
    // can still be caught: by the check below, the process then has a different parent (or pid 1),
    // and a signal set now would never come.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // True only when the parent from before the prctl call is still the parent and is not pid 1;
    // on false, main returns 2 before the plan is even read.
    return ::getppid() == parent && parent != 1;
}

// Runs one outside writer from the plan file the conductor passes; its exit code is run()'s
// result, or 2 when the plan cannot be loaded.
int writerMain(int index, const QString &planPath)
{
    bool ok = false;
    const fuzz::FuzzPlan plan = fuzz::FuzzPlan::load(planPath, &ok);
    if (!ok) {
        std::fprintf(stderr, "writer %d: the plan cannot be read\n", index);
        return 2;
    }
    fuzz::OutsideWriter writer(plan, index);
    return writer.run();
}

// Runs one Quillory copy: the plan's options become hooks before the Application is constructed,
// the store's leftovers go and the watcher is created, and only then does the copy start and the
// event loop run.
int copyMain(int argc, char **argv, int index, const QString &planPath)
{
    bool ok = false;
    const fuzz::FuzzPlan plan = fuzz::FuzzPlan::load(planPath, &ok);
    if (!ok) {
        std::fprintf(stderr, "copy %d: the plan cannot be read\n", index);
        return 2;
    }
    // The file system as the options make it, through the program's own seam.
    platform::hooks::refuseLeases = !plan.leases;
    // Each hook is the inverse of the plan's flag: a plan with leases false sets refuseLeases
    // true, and the same holds for exchange.
    platform::hooks::refuseExchange = !plan.exchange;
    // A protocol made wrong on purpose, which the run's checks must catch.
    platform::shared::hooks::faultNotWhole = plan.fault == QLatin1String("not-whole");
    platform::shared::hooks::faultHeldOpenExit = plan.fault == QLatin1String("held-open-exit");
    platform::Application app(argc, argv);
    // As the program starts: what cut-short saves left goes, and the watcher runs from then on.
    GroupStore::removeLeftovers();
    // Called only for its effect of creating the watcher, so that it exists before the copy's
    // first edit.
    GroupsWatcher::instance();
    fuzz::QuilloryCopy copy(plan, index);
    // A false start() ends the copy with 2, the same code as an unreadable plan, which the
    // conductor's loop in main treats as fatal.
    if (!copy.start()) {
        std::fprintf(stderr, "copy %d: its log cannot be opened\n", index);
        return 2;
    }
    // The copy's exit status is whatever code ends the event loop.
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Child mode needs the exact form "--writer|--copy INDEX --plan PATH" in argv[1] to argv[4];
    // anything else, even a bare "--writer", falls through to the option parser below, and extra
    // arguments after PATH reach the copy's Application.
    if (argc >= 5 && (std::strcmp(argv[1], "--writer") == 0 || std::strcmp(argv[1], "--copy") == 0)
        && std::strcmp(argv[3], "--plan") == 0) {
        if (!endWithParent())
            return 2;
        // atoi answers 0 for text that is not a number, so a bad index runs as index 0.
        const int index = std::atoi(argv[2]);
        const QString plan = QString::fromLocal8Bit(argv[4]);
        return std::strcmp(argv[1], "--writer") == 0 ? writerMain(index, plan) : copyMain(argc, argv, index, plan);
    }

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Outside writers of every kind and Quillory copies edit the same groups at once; each run is checked "
        "against the group file protocol."));
    parser.addHelpOption();
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The seed (random when not given)."), QStringLiteral("n"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs of seeds one after another, from the seed on."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption writers(QStringLiteral("writers"), QStringLiteral("Outside writers (drawn from 1 to 3 when not given; 0: the copies alone for --seconds)."),
                                     QStringLiteral("n"));
    const QCommandLineOption copies(QStringLiteral("copies"), QStringLiteral("Quillory copies (drawn from 1 to 3 when not given; 0: the writers alone, a check of the fuzzer itself)."),
                                    QStringLiteral("n"));
    const QCommandLineOption ops(QStringLiteral("ops"), QStringLiteral("Operations of each writer."), QStringLiteral("n"),
                                 QStringLiteral("100"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("The writers stop after this long."),
                                     QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption kinds(QStringLiteral("kinds"),
                                   QStringLiteral("The writers' kinds, separated by commas (default all: %1).")
                                       .arg(fuzz::FuzzPlan::allKinds().join(QLatin1Char(','))),
                                   QStringLiteral("list"));
    const QCommandLineOption slow(QStringLiteral("slow"),
                                  QStringLiteral("How many writers (the first ones) pause for up to 10 s now and then inside their writes "
                                                 "(drawn from 1 to the writers when not given)."),
                                  QStringLiteral("n"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Switches a deliberate fault of the write protocol on in the copies (%1): the run must fail.")
                                       .arg(fuzz::FuzzPlan::allFaults().join(QStringLiteral(", "))),
                                   QStringLiteral("name"));
    const QCommandLineOption noLeases(QStringLiteral("no-leases"), QStringLiteral("The copies meet a file system without file leases."));
    const QCommandLineOption noExchange(QStringLiteral("no-exchange"),
                                       QStringLiteral("The copies meet a file system that cannot exchange two names."));
    const QCommandLineOption fuse(QStringLiteral("fuse"), QStringLiteral("The Groups folder on a FUSE mount (bindfs), where the machine allows."));
    const QCommandLineOption nearLimit(QStringLiteral("near-limit"), QStringLiteral("Always a group near the 4 MiB limit."));
    const QCommandLineOption noNearLimit(QStringLiteral("no-near-limit"), QStringLiteral("Never a group near the limit."));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Keep a failed run's world."));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print every operation and edit, and every fault found."));
    parser.addOptions({seed, runs, writers, copies, ops, seconds, kinds, slow, fault, noLeases, noExchange, fuse, nearLimit, noNearLimit, keep, verbose});
    parser.process(app);

    fuzz::FuzzPlan::Options options;
    // An unset seed is drawn from the system generator and kept in 0 to 999999999.
    options.seed = parser.isSet(seed) ? parser.value(seed).toULongLong() : QRandomGenerator::system()->generate64() % 1000000000ULL;
    // Given counts are clamped to 0..9, so "--writers 12" runs 9 and a non-number runs 0; -1 marks
    // "not given" and is left to FuzzPlan::draw.
    options.writers = parser.isSet(writers) ? qBound(0, parser.value(writers).toInt(), 9) : -1;
    options.copies = parser.isSet(copies) ? qBound(0, parser.value(copies).toInt(), 9) : -1;
    // At least 1, so "--ops 0" or a non-number still runs one operation.
    options.ops = qMax(1, parser.value(ops).toInt());
    options.seconds = qMax(1, parser.value(seconds).toInt());
    if (parser.isSet(kinds)) {
        // Each kind is checked and stored trimmed, so "a, b" works, and SkipEmptyParts drops the
        // empty piece of ",,"; the first unknown kind ends the program with 2 before any run.
        for (const QString &kind : parser.value(kinds).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!fuzz::FuzzPlan::allKinds().contains(kind.trimmed())) {
                std::fprintf(stderr, "writerfuzz: no writer kind '%s' (the kinds: %s)\n", qPrintable(kind),
                             qPrintable(fuzz::FuzzPlan::allKinds().join(QStringLiteral(", "))));
                return 2;
            }
            options.kinds << kind.trimmed();
        }
    }
    options.slow = parser.isSet(slow) ? qBound(0, parser.value(slow).toInt(), 9) : -1;
    if (parser.isSet(fault)) {
        options.fault = parser.value(fault);
        // Unlike kinds, a fault name is not trimmed: it must equal one of allFaults exactly.
        if (!fuzz::FuzzPlan::allFaults().contains(options.fault)) {
            std::fprintf(stderr, "writerfuzz: no fault '%s' (the faults: %s)\n", qPrintable(options.fault),
                         qPrintable(fuzz::FuzzPlan::allFaults().join(QStringLiteral(", "))));
            return 2;
        }
    }
    options.leases = !parser.isSet(noLeases);
    options.exchange = !parser.isSet(noExchange);
    options.fuse = parser.isSet(fuse);
    // --near-limit wins when both options are given; 1 and 0 force the choice, -1 leaves it to the
    // draw.
    options.near = parser.isSet(nearLimit) ? 1 : parser.isSet(noNearLimit) ? 0 : -1;
    options.verbose = parser.isSet(verbose);
    const int count = qMax(1, parser.value(runs).toInt());
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        fuzz::FuzzPlan::Options one = options;
        // Seeds follow one another: "--seed 40 --runs 3" draws its plans from 40, 41 and 42, so a
        // run that failed can be redone alone with "--seed 41".
        one.seed = options.seed + quint64(i);
        // A new Conductor is made for each run from its own drawn plan and is passed this binary's
        // own path.
        const int result = fuzz::Conductor(fuzz::FuzzPlan::draw(one), QCoreApplication::applicationFilePath(), parser.isSet(keep)).run();
        // A result of 2 ends the whole program at once; any other result is added to the failure
        // count, so results 0, 1, 1 give failed = 2 and exit code 1.
        if (result == 2)
            return 2;
        failed += result;
    }
    // The summary line is printed only when more than one run was made.
    if (count > 1)
        std::printf("writerfuzz: %d of %d runs failed\n", failed, count);
    return failed > 0 ? 1 : 0;
}
