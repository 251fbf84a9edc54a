// A seeded random drive of the real program.
//
//   quillory_drive [--seed N] [--actions N] [--families N] [--seconds S] [--data DIR] [--keep]
//                  [--hold-ms MS] [--no-system-fonts] [--no-folder-10000] [--no-leases]
//                  [--no-exchange] [--verbose] [--keep-going] [--timeout S]
//
// The drive makes a world of its own (a temporary home, XDG folders, a fontconfig configuration
// whose fonts are N generated families beside the machine's own font folders, folders of real
// and broken fonts to list and install, a folder of 10,000 fonts that are not installed, groups
// and folders named in several scripts) and starts the program in it again and again, each
// time as a child process of this very binary (the program's own start, as main does it, with
// a monkey at the keyboard). A start does a random number of actions and then quits with
// Ctrl+Q, or is sent SIGTERM, SIGHUP, SIGINT, two of them, or SIGKILL at a random action or
// while it starts. In some starts another program writes the Groups folder meanwhile: it
// appends lines, saves whole groups by rename, rewrites them in place (truncate, then write)
// and saves a group of 20,000 members by rename. With --no-leases every start runs on a file
// system without file leases (a preloaded library refuses them, as NFS, SMB and sshfs do);
// --no-exchange refuses RENAME_EXCHANGE too (as NFS does).
//
// The generated font sets are kept in the data folder (--data) and reused by later runs.
// The same seed replays the same run: the same starts, ending the same way, each doing the
// same actions (each action draws from a generator of its own, and the program's hashes are
// seeded alike in every start, and two starts in three begin in the world as it was made, not
// in the one the last start left); what other programs and the machine's timing do differs.
//
// While a start runs, a watch inside it meters the event loop: a hold of more than HOLD_MS
// (2000 ms unless told) fails the start, with the main thread's stack, the seed and the action;
// so does a longest hold over the limit that the watch's polling missed.
//
// After every start it checks: the main window showed, the quit exited 0 with no sanitizer
// report, a quit signal sent once the program took signals was told within 4 s (whatever the
// hold limit) and ended the program within 5 s, with no more than a few actions after it;
// every line the other program wrote into a group is still there, every family the drive
// added to a group (and the program reported done) is in the group's file, no group file
// disappeared without a delete or rename the drive asked for, what the start set in
// Preferences (the settings of each close of the window that was over, and what the program
// held at its quit) is what its file reads as and what the next start reads, long work the
// drive waited for ended, and no temporary file of the program's is left (after a SIGKILL one
// may stay until the next start, which removes it). A failure prints the seed, the start, the
// action it happened at and the command line that replays the run.
//
// Child mode (used by the drive itself):
//   quillory_drive --child SEED ACTIONS FAMILIES SPLASH_MS WORLD groups-busy|- HOLD_MS
#include "drive/HoldWatch.h"
#include "drive/Monkey.h"
#include "drive/OutsideWriter.h"

#include "bench/BenchFonts.h"
#include "support/FontMaker.h"

#include "platform/ProgramEnd.h"
#include "platform/QuitSignals.h"
#include "settings/PreferenceFile.h"
#include "settings/Preferences.h"
#include "settings/SplashWindow.h"
#include "shell/App.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <execinfo.h>
#include <sys/stat.h>
#include <unistd.h>
#include <random>

namespace {

// ---------------------------------------------------------------------------------- the child

#ifndef __SANITIZE_ADDRESS__
// A crash tells where it happened (a sanitized build has its own report): the stack's frames
// on standard error, from a stack of its own so that an overflow is told too.
void tellCrash(int signal)
{
    void *frames[64];
    const int n = ::backtrace(frames, 64);
    const char header[] = "\ndrive: the program crashed; its stack:\n";
    (void)!::write(2, header, sizeof header - 1);
    ::backtrace_symbols_fd(frames, n, 2);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void tellCrashes()
{
    static char stack[1 << 16];
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = sizeof stack;
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action{};
    action.sa_handler = tellCrash;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL})
        ::sigaction(signal, &action, nullptr);
}
#else
void tellCrashes() {}
#endif

// Names of groups and folders in several scripts: Japanese, Arabic, Thaana, Devanagari, Thai,
// and Latin with emoji.
QStringList scriptNames()
{
    return {QString::fromUtf8("\u65e5\u672c\u8a9e\u306e\u30d5\u30a9\u30f3\u30c8"),
            QString::fromUtf8("\u062e\u0637\u0648\u0637 \u0639\u0631\u0628\u064a\u0629"),
            QString::fromUtf8("\u078b\u07a8\u0788\u07ac\u0780\u07a8"),
            QString::fromUtf8("\u0939\u093f\u0928\u094d\u0926\u0940 \u092b\u093c\u0949\u0928\u094d\u091f"),
            QString::fromUtf8("\u0e1f\u0e2d\u0e19\u0e15\u0e4c\u0e44\u0e17\u0e22"),
            QString::fromUtf8("Emoji \U0001F600\U0001F389")};
}

int childMain(int argc, char **argv)
{
    // quillory_drive --child SEED ACTIONS FAMILIES SPLASH_MS WORLD groups-busy|- HOLD_MS
    if (argc < 7)
        return 2;
    const int holdMs = argc > 8 ? QByteArray(argv[8]).toInt() : 0;
    drive::Monkey::Options options;
    options.seed = QByteArray(argv[2]).toULongLong();
    options.actions = QByteArray(argv[3]).toInt();
    const int families = QByteArray(argv[4]).toInt();
    const int splashMs = QByteArray(argv[5]).toInt();
    const QString world = QString::fromLocal8Bit(argv[6]);
    options.groupsBusy = argc > 7 && qstrcmp(argv[7], "groups-busy") == 0;
    options.fontFolders = {world + QStringLiteral("/loose"), world + QStringLiteral("/loose/real"),
                           world + QStringLiteral("/loose/broken"), world + QStringLiteral("/loose/nested"),
                           world + QStringLiteral("/no such folder")};
    for (const QString &name : scriptNames())
        options.fontFolders << world + QStringLiteral("/loose/") + name;
    if (QFileInfo(world + QStringLiteral("/loose/many")).isDir())
        options.fontFolders << world + QStringLiteral("/loose/many");
    options.smallGroups = QStringList{QStringLiteral("Alpha"), QStringLiteral("Mixed")} + scriptNames();
    options.userFontsFolder = world + QStringLiteral("/home/.local/share/fonts");
    options.scratchFolder = world + QStringLiteral("/scratch");
    std::mt19937_64 names(options.seed);
    for (int i = 0; i < 40 && families > 0; ++i)
        options.families << bench::familyName(int(names() % quint64(families)));
    options.families << QStringLiteral("Quillory Fixture Sans") << QStringLiteral("Loose Real One");

    tellCrashes();
    // The program's own start, as main does it; the drive's arguments are not the program's.
    int appArgc = 1;
    _EarlyStartup();
    App app(appArgc, argv);
    // The watch ends with the event loop, before anything the program does at its end.
    drive::HoldWatch watch(holdMs);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&watch] { watch.stop(); });
    App::setApplicationName(QStringLiteral("Quillory"));
    App::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    SplashWindow::setShowTime(splashMs);
    drive::installDialogHooks(options);
    drive::Monkey monkey(options);
    monkey.setWatch(&watch);
    // On a file system without leases (the drive's --no-leases), the library that refuses
    // them is in place.
    if (qEnvironmentVariableIsSet("QUILLORY_DRIVE_NO_LEASES")) {
        QTemporaryFile probe(QDir::tempPath() + QStringLiteral("/lease-probe-XXXXXX"));
        const bool refused = probe.open() && ::fcntl(probe.handle(), F_SETLEASE, F_RDLCK) != 0 && errno == EINVAL;
        if (probe.isOpen())
            ::fcntl(probe.handle(), F_SETLEASE, F_UNLCK);
        drive::tellLine(refused ? "NOLEASES refused" : "NOLEASES taken");
    }
    app.start();
    // A signal taken is told (the handlers are there from the start on, and this is told from
    // before STARTED, so every signal the drive sends after it is told).
    if (auto *quitSignals = app.findChild<platform::QuitSignals *>()) {
        QObject::connect(quitSignals, &platform::QuitSignals::received, &app, [](int signal) {
            drive::tellLine("SIGNAL " + QByteArray::number(signal));
        });
    }
    // From here a quit signal quits as File > Quit does (before, it ends the process as any
    // program's start is ended).
    drive::tellLine("STARTED");
    monkey.begin();
    watch.start();
    const int code = app.exec();
    watch.stop();
    std::printf("LONGEST %lld %s\n", (long long)watch.longestMs(), qPrintable(watch.longestPhase()));
    monkey.finish();
    std::printf("EXIT %d\n", code);
    std::fflush(stdout);
    // As the program's main ends.
    return platform::ProgramEnd::finish(code);
}

// --------------------------------------------------------------------------------- the parent

struct Run {
    quint64 seed = 0;
    int actions = 300;
    int families = 200;
    int seconds = 0;        // 0: no time limit
    int startTimeout = 120; // seconds for the main window to show
    int stallTimeout = 120; // seconds without a word from a start
    int holdMs = 2000;      // the longest the event loop may hold (0: no check)
    bool systemFonts = true; // the machine's own font folders beside the generated families
    bool folder10000 = true; // a folder of 10,000 fonts that are not installed, to list and install
    bool noLeases = false;   // every start on a file system without file leases
    bool noExchange = false; // ... and without RENAME_EXCHANGE
    QString data;
    bool keep = false;
    bool verbose = false;
    bool keepGoing = false;
    QString self;
};

enum class Ending { MonkeyQuits, Signal, TwoSignals, Kill };

struct Plan {
    int index = 0;
    quint64 childSeed = 0;
    int actions = 0;
    Ending ending = Ending::MonkeyQuits;
    int signal = 0;
    int secondSignal = 0;
    // The ending comes at this action (-1: while the program starts, after `delayMs`).
    int atAction = -1;
    int delayMs = 0;
    int secondSignalDelayMs = 0;
    bool writer = false;
    int splashMs = 50;
    // The start begins in the world as it was made (its home: settings, groups, the user's
    // fonts), not in the one the last start left: what the last start did (and when its ending
    // came) then changes nothing this one meets, so a replay of the seed does the same here.
    bool freshWorld = true;

    QString describe() const
    {
        QString end;
        switch (ending) {
        case Ending::MonkeyQuits: end = QStringLiteral("Ctrl+Q after its actions"); break;
        case Ending::Signal: end = QStringLiteral("signal %1").arg(signal); break;
        case Ending::TwoSignals: end = QStringLiteral("signals %1 and %2").arg(signal).arg(secondSignal); break;
        case Ending::Kill: end = QStringLiteral("SIGKILL"); break;
        }
        if (ending != Ending::MonkeyQuits)
            end += atAction < 0 ? QStringLiteral(" %1 ms into the start").arg(delayMs)
                                : QStringLiteral(" at action %1").arg(atAction);
        return QStringLiteral("start %1: %2 actions, ends by %3%4, splash %5 ms%6")
            .arg(index).arg(actions).arg(end, writer ? QStringLiteral(", another program writes the Groups folder") : QString())
            .arg(splashMs)
            .arg(index > 0 && !freshWorld ? QStringLiteral(", in the world the last start left") : QString());
    }
};

const QRegularExpression &leftoverForm()
{
    static const QRegularExpression form(QStringLiteral("^\\.quillory-(save|copy)-[A-Za-z0-9]{6}$"));
    return form;
}

QStringList leftovers(const QStringList &roots)
{
    QStringList found;
    for (const QString &root : roots) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (leftoverForm().match(it.fileName()).hasMatch())
                found << it.filePath();
        }
    }
    return found;
}

// Copies a folder with everything in it, links, modes and times as they are.
bool copyTree(const QString &from, const QString &to)
{
    QProcess copy;
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--"), from, to});
    return copy.waitForFinished(-1) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
}

// The folders of fonts the folder chooser offers: real fonts, broken ones, nested ones. Install
// moves fonts away, so each start finds them whole again.
void refillLooseFonts(const QString &world)
{
    using namespace testsupport::FontMaker;
    const QString loose = world + QStringLiteral("/loose");
    auto ensure = [](const QString &path, const std::function<void()> &make) {
        if (!QFileInfo::exists(path))
            make();
    };
    const QString real = loose + QStringLiteral("/real");
    const QString broken = loose + QStringLiteral("/broken");
    const QString nested = loose + QStringLiteral("/nested/deeper/deepest");
    for (const QString &d : {real, broken, nested})
        QDir().mkpath(d);
    for (const char *family : {"Loose Real One", "Loose Real Two", "Loose \xc3\x89t\xc3\xa9"}) {
        const QString name = QString::fromUtf8(family);
        ensure(real + QLatin1Char('/') + defaultFileName(name), [&] { makeFontFile(name, real); });
    }
    ensure(real + QStringLiteral("/styled-regular.ttf"),
           [&] { makeLegacyNamedFamily(QStringLiteral("Loose Styled"), real); });
    ensure(broken + QStringLiteral("/cut.ttf"), [&] { makeTruncatedFont(QStringLiteral("Loose Cut"), broken + QStringLiteral("/cut.ttf")); });
    ensure(broken + QStringLiteral("/noise.otf"), [&] { makeRandomFile(broken + QStringLiteral("/noise.otf")); });
    ensure(broken + QStringLiteral("/empty.ttf"), [&] { makeEmptyFile(broken + QStringLiteral("/empty.ttf")); });
    ensure(broken + QStringLiteral("/README.txt"), [&] {
        QFile f(broken + QStringLiteral("/README.txt"));
        if (f.open(QIODevice::WriteOnly))
            f.write("not a font\n");
    });
    ensure(nested + QLatin1Char('/') + defaultFileName(QStringLiteral("Loose Deep")),
           [&] { makeFontFile(QStringLiteral("Loose Deep"), nested); });
    ensure(loose + QStringLiteral("/nested/") + defaultFileName(QStringLiteral("Loose Nested")),
           [&] { makeFontFile(QStringLiteral("Loose Nested"), loose + QStringLiteral("/nested")); });
    // Folders named in other scripts, a font in each.
    int n = 0;
    for (const QString &name : scriptNames()) {
        const QString folder = loose + QLatin1Char('/') + name;
        const QString family = QStringLiteral("Loose Script %1").arg(QChar(QLatin1Char(char('A' + n++))));
        QDir().mkpath(folder);
        ensure(folder + QLatin1Char('/') + defaultFileName(family), [&] { makeFontFile(family, folder); });
    }
}

// The folder of 10,000 fonts that are not installed: made once in the data folder, and linked
// into the world (Install moves the world's links away; the data folder keeps its files).
constexpr int kFolderFonts = 10000;

QString manyFileName(int i)
{
    return QStringLiteral("many-%1.ttf").arg(i, 5, 10, QLatin1Char('0'));
}

QString ensureManyFolder(const QString &dataDir)
{
    const QString dir = dataDir + QStringLiteral("/folder-%1").arg(kFolderFonts);
    const QString marker = dir + QStringLiteral("/.complete");
    if (QFileInfo::exists(marker))
        return dir;
    QDir().mkpath(dir);
    for (int i = 0; i < kFolderFonts; ++i) {
        // Family names of their own: none of them is installed.
        const QString file = dir + QLatin1Char('/') + manyFileName(i);
        if (!QFileInfo::exists(file))
            testsupport::FontMaker::makeFontFile(bench::familyName(i).replace(QStringLiteral("Bench "), QStringLiteral("Folder ")),
                                                 dir, testsupport::FontMaker::Style::Regular, manyFileName(i));
    }
    QFile f(marker);
    f.open(QIODevice::WriteOnly);
    return dir;
}

void refillManyFolder(const QString &source, const QString &world)
{
    const QString many = world + QStringLiteral("/loose/many");
    QDir().mkpath(many);
    if (QDir(many).entryList(QDir::Files).size() >= kFolderFonts)
        return;
    for (int i = 0; i < kFolderFonts; ++i) {
        const QByteArray from = QFile::encodeName(source + QLatin1Char('/') + manyFileName(i));
        const QByteArray to = QFile::encodeName(many + QLatin1Char('/') + manyFileName(i));
        if (::link(from.constData(), to.constData()) != 0 && errno != EEXIST)
            QFile::copy(QFile::decodeName(from), QFile::decodeName(to));
    }
}

// Fonts of the folder of 10,000 that a start installed go from the user's Fonts folder before
// the next start (another program tidies them away): the world stays a world of the size asked.
void tidyInstalledMany(const QString &userFonts)
{
    for (const QString &name : QDir(userFonts).entryList({QStringLiteral("many-*.ttf")}, QDir::Files))
        QFile::remove(userFonts + QLatin1Char('/') + name);
}

void seedGroups(const QString &groups, int families)
{
    QDir().mkpath(groups);
    auto write = [&](const QString &name, const QStringList &members) {
        QFile f(groups + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(members.join(QLatin1Char('\n')).toUtf8() + '\n');
    };
    QStringList alpha, mixed;
    for (int i = 0; i < qMin(families, 30); ++i)
        alpha << bench::familyName(i * 7 % qMax(1, families));
    mixed << QStringLiteral("Quillory Fixture Sans") << QStringLiteral("Gone Family") << bench::familyName(0);
    write(QStringLiteral("Alpha"), alpha);
    write(QStringLiteral("Mixed"), mixed);
    // Groups named in other scripts, a few families each.
    int n = 0;
    for (const QString &name : scriptNames()) {
        QStringList members;
        for (int i = 0; i < qMin(families, 5); ++i)
            members << bench::familyName((n * 131 + i * 17) % qMax(1, families));
        members << QStringLiteral("Loose Script %1").arg(QChar(QLatin1Char(char('A' + n++))));
        write(name, members);
    }
}

// The machine's own font folders (Debian's real script fonts among them) beside the generated
// families, where the program finds system fonts.
void addSystemFontFolders(const QString &fontsConf)
{
    static const char *const folders[] = {"/usr/share/fonts", "/usr/share/X11/fonts", "/usr/share/texmf/fonts",
                                          "/usr/share/texlive/texmf-dist/fonts", "/usr/share/poppler"};
    QFile conf(fontsConf);
    if (!conf.open(QIODevice::ReadOnly))
        return;
    QByteArray text = conf.readAll();
    conf.close();
    QByteArray dirs;
    for (const char *folder : folders) {
        if (QFileInfo(QString::fromLatin1(folder)).isDir())
            dirs += QByteArray("  <dir>") + folder + "</dir>\n";
    }
    const int end = text.lastIndexOf("</fontconfig>");
    if (dirs.isEmpty() || end < 0)
        return;
    text.insert(end, dirs);
    if (conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        conf.write(text);
}

// What a start told of its preferences (the monkey's PREFS_ lines).
struct PrefsTold {
    QByteArray loaded;    // what it read at its start
    QByteArray closing;   // a close of the preferences window not told over: its save may not be done
    QByteArray committed; // what the last close that was over saved
    QByteArray held;      // what it held once its own quit ended the event loop
    int commits = 0;

    void follow(const QByteArray &line)
    {
        if (line.startsWith("PREFS_LOADED ")) {
            loaded = line.mid(13);
        } else if (line.startsWith("PREFS_CLOSING ")) {
            closing = line.mid(14);
        } else if (line.startsWith("PREFS_COMMITTED ")) {
            committed = line.mid(16);
            closing.clear();
            ++commits;
        } else if (line.startsWith("PREFS_HELD ")) {
            held = line.mid(11);
        }
    }
};

// The settings the preference file gives a start, read as the program's start reads it.
QByteArray preferencesAsAStartReads(const QString &path)
{
    Preferences &settings = Preferences::instance();
    settings.resetToLoadValues();
    settings.assignDefaults();
    prefs::assign(prefs::read(path), settings);
    return drive::recordsLine(settings.vSize(), settings.gListNestedFonts(), settings.checkForNewVersion(),
                              settings.defaultSampleText(), settings.gDisplayTextSize(), settings.filterStyles(),
                              settings.filterChars());
}

// A sanitized program runs a few times slower.
#ifdef __SANITIZE_ADDRESS__
constexpr int kSlowness = 3;
#else
constexpr int kSlowness = 1;
#endif

class Driver
{
public:
    explicit Driver(const Run &run)
        : m_run(run)
        , m_rng(run.seed)
    {
    }

    int drive();

private:
    Plan makePlan(int index, int actionsLeft);
    bool runStart(const Plan &plan, int *actionsDone);
    void fail(const Plan &plan, int action, const QString &why, const QByteArray &stderrText = {});

    Run m_run;
    std::mt19937_64 m_rng;
    bench::World m_world;
    QString m_groups;
    // The preference file as the last start that showed found it, and what that start read.
    QString m_prefsPath;
    QByteArray m_lastPrefsFile;
    QByteArray m_lastLoadedPrefs;
    // The last lines of the running start, told with a failure.
    QStringList m_recent;
    QString m_childCommand;
    // The families the drive added to each group and the program reported done (by the
    // group's name in lower case): its file must hold them until the drive asks otherwise.
    struct Expected {
        QString group;
        QHash<QString, QString> families;
    };
    QHash<QString, Expected> m_expected;
    // A start's lines about group edits, in order.
    void followEditLine(const QByteArray &line, bool writerRuns, QList<drive::OutsideWriter::Removal> *asked);
    QStringList checkGroupFiles(const QSet<QString> &before, const QList<drive::OutsideWriter::Removal> &asked,
                                bool killed, qint64 lastWordNs);
    // The wall clock in nanoseconds (files' times are on it).
    static qint64 wallNs()
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }
    QSet<QString> m_windowsSeen;
    // The folder of 10,000 fonts in the data folder ("" when the run has none).
    QString m_manySource;
    // What the last start said of file leases (with --no-leases).
    QString m_leaseProbe;
    // Long work the monkey waited for that ended.
    int m_workEnded = 0;
    // What a start set in Preferences is what the next start reads: the settings a start in
    // the world the last start left must read (any one of them: a start killed while its
    // preferences window closed may or may not have saved; none known when empty), and those a
    // start in the world as made reads (as the first such start that showed read them).
    QList<QByteArray> m_prefsExpected;
    QByteArray m_prefsAsMade;
    bool checkPreferences(const Plan &plan, bool shown, const PrefsTold &told, const QByteArray &fileBefore,
                          const QByteArray &errors);
    int m_prefsCommits = 0;
    int m_prefsReadBack = 0;
    int m_prefsFilesRead = 0;
    // A quit signal is told within a bound of its own, whatever the hold limit (a program that
    // holds longer leaves a logout or a service manager unanswered all the same), and ends the
    // event loop a few seconds after.
    static constexpr int kSignalToldMs = 4000;
    static int signalTakenLimitMs() { return kSlowness * kSignalToldMs; }
    static int signalQuitLimitMs() { return kSlowness * 5000; }
    // The ticks that may still come while the quit runs (a message it shows, a walk ending).
    static constexpr int kActionsAfterSignal = 20;
    // The holds over the limit: "start N: <what>".
    QStringList m_holds;
    qint64 m_longestHoldMs = 0;
    QString m_longestHold;
    int m_editsChecked = 0;
    bool m_failed = false;
    int m_starts = 0;
    int m_signals = 0;
    int m_kills = 0;
    int m_monkeyQuits = 0;
};

Plan Driver::makePlan(int index, int actionsLeft)
{
    Plan plan;
    plan.index = index;
    plan.childSeed = m_rng();
    // Every draw is made whatever happened in the starts before: the same seed gives the same
    // plans (only the last start is cut to the actions left).
    const int drawnActions = 10 + int(m_rng() % 110);
    plan.actions = drawnActions;
    const int draw = int(m_rng() % 100);
    static const int quitSignals[] = {SIGTERM, SIGHUP, SIGINT};
    if (draw < 45) {
        plan.ending = Ending::MonkeyQuits;
    } else if (draw < 72) {
        plan.ending = Ending::Signal;
        plan.signal = quitSignals[m_rng() % 3];
    } else if (draw < 80) {
        plan.ending = Ending::TwoSignals;
        plan.signal = quitSignals[m_rng() % 3];
        plan.secondSignal = quitSignals[m_rng() % 3];
        plan.secondSignalDelayMs = int(m_rng() % 50);
    } else {
        plan.ending = Ending::Kill;
        plan.signal = SIGKILL;
    }
    if (plan.ending != Ending::MonkeyQuits) {
        // One ending in six comes while the program starts (the splash, fontconfig's reading).
        if (m_rng() % 6 == 0) {
            plan.atAction = -1;
            plan.delayMs = int(m_rng() % 1500);
        } else {
            plan.atAction = 1 + int(m_rng() % quint64(plan.actions));
            plan.delayMs = int(m_rng() % 40);
        }
    }
    plan.writer = m_rng() % 100 < 35;
    plan.splashMs = m_rng() % 4 == 0 ? 1000 : 50;
    plan.actions = qMin(actionsLeft, drawnActions);
    // One start in three goes on in the world the last one left (what one start saved, the next
    // reads); the others begin in the world as made. Drawn from the start's own seed, so that the
    // draws above stay what they were.
    plan.freshWorld = (plan.childSeed >> 32) % 3 != 0;
    return plan;
}

void Driver::fail(const Plan &plan, int action, const QString &why, const QByteArray &stderrText)
{
    m_failed = true;
    std::fprintf(stderr, "\nDRIVE FAILED: seed %llu, %s, at action %d:\n  %s\n", (unsigned long long)m_run.seed,
                 qPrintable(plan.describe()), action, qPrintable(why));
    if (!m_recent.isEmpty())
        std::fprintf(stderr, "--- the start's last lines ---\n%s\n", qPrintable(m_recent.join(QLatin1Char('\n'))));
    if (!stderrText.isEmpty()) {
        // Qt's line for every family it tries as a fallback would bury the rest.
        QByteArray kept;
        int fallbackLines = 0;
        for (const QByteArray &line : stderrText.split('\n')) {
            if (line.startsWith("OpenType support missing for"))
                ++fallbackLines;
            else
                kept += line + '\n';
        }
        const QByteArray tail = kept.size() > 12000 ? kept.right(12000) : kept;
        std::fprintf(stderr, "--- the start's standard error (end) ---\n%s\n---\n", tail.constData());
        if (fallbackLines > 0)
            std::fprintf(stderr, "(and %d lines \"OpenType support missing for ...\" left out)\n", fallbackLines);
    }
    std::fprintf(stderr, "This start alone (in the world as the run left it): %s\n", qPrintable(m_childCommand));
    std::fprintf(stderr, "Replay: %s --seed %llu --actions %d --families %d%s%s\n", qPrintable(m_run.self),
                 (unsigned long long)m_run.seed, m_run.actions, m_run.families,
                 qPrintable(QStringLiteral("%1%2%3%4%5").arg(m_run.systemFonts ? QString() : QStringLiteral(" --no-system-fonts"),
                                                          m_run.folder10000 ? QString() : QStringLiteral(" --no-folder-10000"),
                                                          m_run.noLeases ? QStringLiteral(" --no-leases") : QString(),
                                                          m_run.noExchange ? QStringLiteral(" --no-exchange") : QString(),
                                                          QStringLiteral(" --data ") + m_run.data)),
                 m_run.holdMs == 2000 ? "" : qPrintable(QStringLiteral(" --hold-ms %1").arg(m_run.holdMs)));
}

void Driver::followEditLine(const QByteArray &line, bool writerRuns, QList<drive::OutsideWriter::Removal> *asked)
{
    QStringList parts;
    for (const QByteArray &field : line.split('\t'))
        parts << drive::fromLineField(field);
    auto isOutside = [](const QString &group) {
        return drive::OutsideWriter::groupNames().contains(group, Qt::CaseInsensitive);
    };
    if (parts.value(0) == QLatin1String("EDIT") && parts.value(1) == QLatin1String("add") && parts.size() > 3) {
        const QString group = parts.at(2);
        if (writerRuns && isOutside(group))
            return;
        Expected &expected = m_expected[group.toLower()];
        expected.group = group;
        for (const QString &family : parts.mid(3))
            expected.families.insert(family.toLower(), family);
    } else if (parts.value(0) == QLatin1String("TOUCH") && parts.size() > 1) {
        // A write the drive does not follow member by member (a removal, say): the group's
        // record starts afresh.
        m_expected.remove(parts.at(1).toLower());
    } else if (parts.value(0) == QLatin1String("ASKED") && parts.value(1) == QLatin1String("delete") && parts.size() > 3) {
        asked->append({parts.at(2), parts.at(3).toLongLong()});
        m_expected.remove(parts.at(2).toLower());
    } else if (parts.value(0) == QLatin1String("ASKED") && parts.value(1) == QLatin1String("rename") && parts.size() > 4) {
        asked->append({parts.at(2), parts.at(4).toLongLong()});
        // The members go with the group to its new name.
        Expected moved = m_expected.take(parts.at(2).toLower());
        if (!moved.families.isEmpty() && !(writerRuns && isOutside(parts.at(3)))) {
            Expected &expected = m_expected[parts.at(3).toLower()];
            expected.group = parts.at(3);
            for (auto it = moved.families.cbegin(); it != moved.families.cend(); ++it)
                expected.families.insert(it.key(), it.value());
        }
    }
}

QStringList Driver::checkGroupFiles(const QSet<QString> &before, const QList<drive::OutsideWriter::Removal> &asked,
                                    bool killed, qint64 lastWordNs)
{
    QStringList faults;
    QHash<QString, QString> now; // lower case -> the name as the file spells it
    for (const QString &name : QDir(m_groups).entryList(QDir::Files))
        now.insert(name.toLower(), name);
    auto wasAsked = [&asked](const QString &group) {
        return std::any_of(asked.begin(), asked.end(), [&group](const drive::OutsideWriter::Removal &r) {
            return r.group.compare(group, Qt::CaseInsensitive) == 0;
        });
    };
    for (const QString &name : before) {
        if (!now.contains(name.toLower()) && !wasAsked(name) && !name.startsWith(QLatin1Char('.')))
            faults << QStringLiteral("the group file '%1' disappeared, and the drive had asked for no delete or rename of it")
                          .arg(name);
    }
    for (auto it = m_expected.begin(); it != m_expected.end();) {
        const QString path = m_groups + QLatin1Char('/') + now.value(it.key());
        if (!now.contains(it.key())) {
            if (!before.contains(it.value().group))
                faults << QStringLiteral("the group file '%1', to which the program reported adding %2, is gone, and the "
                                         "drive had asked for no delete or rename of it")
                              .arg(it.value().group, it.value().families.values().mid(0, 3).join(QStringLiteral(", ")));
            it = m_expected.erase(it);
            continue;
        }
        // A start ended by SIGKILL may have been in a write it had no time to tell (a removal
        // the drive does not follow): a file written after its last word is not held against it.
        struct stat info {};
        if (killed && ::stat(QFile::encodeName(path).constData(), &info) == 0
            && qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec > lastWordNs - 50000000LL) {
            it = m_expected.erase(it);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            faults << QStringLiteral("the group file '%1' could not be read: %2").arg(path, file.errorString());
            ++it;
            continue;
        }
        QSet<QString> held;
        for (const QByteArray &line : file.readAll().split('\n'))
            held.insert(QString::fromUtf8(line).trimmed().toLower());
        QStringList missing;
        for (auto f = it.value().families.cbegin(); f != it.value().families.cend(); ++f) {
            ++m_editsChecked;
            if (!held.contains(f.key()))
                missing << f.value();
        }
        if (!missing.isEmpty()) {
            faults << QStringLiteral("the program reported adding %1 to the group '%2', but its file does not hold %3")
                          .arg(missing.mid(0, 5).join(QStringLiteral(", ")), it.value().group,
                               missing.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
            // Told once.
            it = m_expected.erase(it);
            continue;
        }
        ++it;
    }
    return faults;
}

// What a start set in Preferences is what the next start reads. A start reads what the last
// start left: what it read itself when its preferences window never closed, else what the last
// close that was over saved (or, when it was killed while the window closed, that close's
// settings or the ones before); a start in the world as made reads what the first one there
// read. A start whose own quit ended its event loop holds what it saved (the sample text apart:
// only OK stores it as the program's). And the file a start left reads, as a start reads it,
// as the settings it set.
bool Driver::checkPreferences(const Plan &plan, bool shown, const PrefsTold &told, const QByteArray &fileBefore,
                              const QByteArray &errors)
{
    auto lines = [](const QList<QByteArray> &records) {
        QStringList text;
        for (const QByteArray &line : records)
            text << QString::fromUtf8(line);
        return text.join(QStringLiteral("\n  or\n    "));
    };
    const bool asMade = plan.index == 0 || plan.freshWorld;
    // (A start killed as it showed may not have told what it read.)
    const bool read = shown && !told.loaded.isEmpty();
    const QList<QByteArray> before = asMade ? (m_prefsAsMade.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{m_prefsAsMade})
                                            : m_prefsExpected;
    QList<QByteArray> after = before;
    if (read) {
        if (!before.isEmpty() && !before.contains(told.loaded)) {
            fail(plan, 0,
                 (asMade ? QStringLiteral("a start in the world as made read other settings than the first start there: "
                                          "that one read\n    %1\n  and this one\n    %2")
                         : QStringLiteral("a start read other settings than the last start set in Preferences: it set\n    %1\n"
                                          "  and this one read\n    %2"))
                     .arg(lines(before), QString::fromUtf8(told.loaded)),
                 errors);
            return false;
        }
        if (!before.isEmpty() && !asMade)
            ++m_prefsReadBack;
        if (asMade && m_prefsAsMade.isEmpty())
            m_prefsAsMade = told.loaded;
        after = {told.loaded};
    }
    // The settings a start reads follow from the file alone: a start that found the file as the
    // last start that showed found it reads what that one read.
    if (read && !m_lastPrefsFile.isNull() && fileBefore == m_lastPrefsFile && told.loaded != m_lastLoadedPrefs) {
        fail(plan, 0, QStringLiteral("the same preference file was read as other settings: the last start read\n    %1\n"
                                     "  and this one\n    %2")
                          .arg(QString::fromUtf8(m_lastLoadedPrefs), QString::fromUtf8(told.loaded)), errors);
        return false;
    }
    if (read) {
        m_lastPrefsFile = fileBefore;
        m_lastLoadedPrefs = told.loaded;
    }
    m_prefsCommits += told.commits;
    if (!told.committed.isEmpty())
        after = {told.committed};
    if (!told.closing.isEmpty() && !after.isEmpty() && !after.contains(told.closing))
        after << told.closing;
    // The sample text too: the window's close keeps what it saved as the program's default.
    if (!told.held.isEmpty() && after.size() == 1 && told.held != after.first()) {
        fail(plan, 0, QStringLiteral("the program held other settings at its quit than its preferences window saved: it "
                                     "held\n    %1\n  and saved (or read, with no save)\n    %2")
                          .arg(QString::fromUtf8(told.held), QString::fromUtf8(after.first())), errors);
        return false;
    }
    if (!after.isEmpty() && !m_prefsPath.isEmpty()) {
        const QByteArray reads = preferencesAsAStartReads(m_prefsPath);
        ++m_prefsFilesRead;
        if (!after.contains(reads)) {
            fail(plan, 0, QStringLiteral("the preference file the start left does not hold what it set in Preferences: it "
                                         "set\n    %1\n  and the file reads as\n    %2")
                              .arg(lines(after), QString::fromUtf8(reads)), errors);
            return false;
        }
        after = {reads};
    }
    m_prefsExpected = after;
    return true;
}

bool Driver::runStart(const Plan &plan, int *actionsDone)
{
    refillLooseFonts(m_world.root);
    if (!m_manySource.isEmpty())
        refillManyFolder(m_manySource, m_world.root);
    QDir().mkpath(m_world.root + QStringLiteral("/scratch"));
    drive::OutsideWriter writer(m_groups, plan.childSeed ^ 0x5bd1e995ULL, m_run.families);
    // The group files there are before the start: none may go without a delete or rename the
    // drive asked for.
    const QSet<QString> groupsBefore = [this] {
        QSet<QString> names;
        for (const QString &name : QDir(m_groups).entryList(QDir::Files))
            names.insert(name);
        return names;
    }();
    // The other program saves its groups by rename with no lock: an edit the program lands
    // between its read and its rename is lost by that program, not by this one.
    if (plan.writer) {
        for (const QString &group : drive::OutsideWriter::groupNames())
            m_expected.remove(group.toLower());
    }
    QList<drive::OutsideWriter::Removal> asked;
    qint64 lastWordNs = wallNs();
    QString hold;
    bool holdEnded = false;
    // The outside writer's record spans starts only within one: each start checks its own lines.
    if (plan.writer)
        writer.start();

    m_recent.clear();
    QProcess child;
    child.setProcessEnvironment(m_world.environment);
    child.setWorkingDirectory(m_world.root + QStringLiteral("/scratch"));
    const QStringList arguments = {QStringLiteral("--child"), QString::number(plan.childSeed), QString::number(plan.actions),
                                   QString::number(m_run.families), QString::number(plan.splashMs), m_world.root,
                                   plan.writer ? QStringLiteral("groups-busy") : QStringLiteral("-"),
                                   QString::number(m_run.holdMs)};
    m_childCommand = m_run.self + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    // The program keeps a quit signal ignored when it was started so (as under nohup, or as a
    // background job of a script): each start gets the signals' own dispositions.
    child.setChildProcessModifier([] {
        for (int signal : {SIGINT, SIGHUP, SIGTERM})
            ::signal(signal, SIG_DFL);
    });
    child.start(m_run.self, arguments);
    if (!child.waitForStarted(30000)) {
        writer.stop();
        fail(plan, 0, QStringLiteral("the program did not start: %1").arg(child.errorString()));
        // Nothing more can be driven.
        m_run.keepGoing = false;
        return false;
    }
    const qint64 pid = child.processId();
    QElapsedTimer sinceStart, sinceWord, sinceQuit, sinceEnding;
    sinceStart.start();
    sinceWord.start();
    bool shown = false;
    bool handlersIn = false;
    bool exitedLoop = false;
    bool endingSent = false;
    bool quitting = false;
    // The quit signal: whether the program took signals when it was sent, when the program
    // told it took it, when its event loop ended, and the actions begun after it took it.
    bool handlersAtSend = false;
    bool signalTold = false;
    bool quittingAfterSignal = false;
    int actionsAfterSignal = 0;
    int actionsAfterSend = 0;
    QElapsedTimer sinceSignalTold;
    qint64 signalToExitMs = -1;
    qint64 sendToExitMs = -1;
    int lastAction = 0;
    QByteArray pending, errors;
    PrefsTold prefsTold;
    QByteArray prefsPath;
    // The file as this start finds it ("" when there is none; null before a start told where).
    QByteArray prefsFileBefore;
    if (!m_prefsPath.isEmpty()) {
        QFile file(m_prefsPath);
        prefsFileBefore = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("");
        if (prefsFileBefore.isNull())
            prefsFileBefore = QByteArray("");
    }
    QString lastWhat;
    qint64 longestMs = 0;
    QString longestAt;
    auto sendEnding = [&] {
        endingSent = true;
        handlersAtSend = handlersIn;
        sinceEnding.start();
        ::kill(pid_t(pid), plan.signal);
        if (plan.ending == Ending::TwoSignals) {
            QThread::msleep(plan.secondSignalDelayMs);
            ::kill(pid_t(pid), plan.secondSignal);
        }
    };
    QString stuck;
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(20);
        errors += child.readAllStandardError();
        pending += child.readAllStandardOutput();
        int newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(newline);
            pending.remove(0, newline + 1);
            sinceWord.restart();
            lastWordNs = wallNs();
            m_recent << QString::fromUtf8(line);
            if (m_recent.size() > 30)
                m_recent.removeFirst();
            if (m_run.verbose)
                std::printf("    | %s\n", line.constData());
            if (line.startsWith("EXIT ")) {
                exitedLoop = line == "EXIT 0";
                if (signalTold)
                    signalToExitMs = sinceSignalTold.elapsed();
                if (endingSent)
                    sendToExitMs = sinceEnding.elapsed();
            } else if (line.startsWith("SIGNAL ")) {
                if (!signalTold) {
                    signalTold = true;
                    sinceSignalTold.start();
                }
            } else if (line.startsWith("NOLEASES ")) {
                m_leaseProbe = QString::fromUtf8(line.mid(9));
            } else if (line.startsWith("ENDED ")) {
                ++m_workEnded;
            } else if (line.startsWith("WAITED ")) {
                stuck = QStringLiteral("long work did not end: %1 (last: %2)").arg(QString::fromUtf8(line.mid(7)), lastWhat);
            } else if (line == "STARTED") {
                handlersIn = true;
            } else if (line == "SHOWN") {
                shown = true;
            } else if (line.startsWith("ACT ") || line.startsWith("QUIT ")) {
                if (line.startsWith("ACT ")) {
                    lastAction = line.mid(4).split(' ').first().toInt();
                    if (signalTold)
                        ++actionsAfterSignal;
                    if (endingSent)
                        ++actionsAfterSend;
                }
                lastWhat = QString::fromUtf8(line);
                if (!endingSent && plan.ending != Ending::MonkeyQuits && plan.atAction == lastAction) {
                    QThread::msleep(plan.delayMs);
                    sendEnding();
                }
            } else if (line == "QUITTING") {
                quitting = true;
                sinceQuit.start();
                if (signalTold)
                    quittingAfterSignal = true;
            } else if (line.startsWith("HOLD ")) {
                const QList<QByteArray> parts = line.mid(5).split(' ');
                hold = QStringLiteral("the event loop held more than %1 ms (the limit) at %2")
                           .arg(m_run.holdMs).arg(QString::fromUtf8(line.mid(5 + parts.first().size() + 1)));
            } else if (line.startsWith("HELD ")) {
                const QList<QByteArray> parts = line.mid(5).split(' ');
                hold = QStringLiteral("the event loop held %1 ms (over the %2 ms limit) at %3")
                           .arg(QString::fromUtf8(parts.first())).arg(m_run.holdMs)
                           .arg(QString::fromUtf8(line.mid(5 + parts.first().size() + 1)));
                holdEnded = true;
            } else if (line.startsWith("LONGEST ")) {
                const QList<QByteArray> parts = line.mid(8).split(' ');
                const qint64 ms = parts.first().toLongLong();
                if (ms > longestMs) {
                    longestMs = ms;
                    longestAt = QString::fromUtf8(line.mid(8 + parts.first().size() + 1));
                }
            } else if (line.startsWith("WINDOW\t")) {
                m_windowsSeen.insert(QString::fromUtf8(line.mid(7)));
            } else if (line.startsWith("EDIT\t") || line.startsWith("TOUCH\t") || line.startsWith("ASKED\t")) {
                followEditLine(line, plan.writer, &asked);
            } else if (line.startsWith("PREFS_")) {
                prefsTold.follow(line);
                if (line.startsWith("PREFS_PATH "))
                    prefsPath = line.mid(11);
            }
        }
        // A quit signal sent once the program took signals is told within its bound, and ends the
        // event loop within a few seconds.
        // (A hold being told stops the program for its stack: the hold is the fault then.)
        if (stuck.isEmpty() && hold.isEmpty() && endingSent && handlersAtSend && plan.ending != Ending::Kill && !exitedLoop) {
            if (!signalTold && sinceEnding.elapsed() > signalTakenLimitMs())
                stuck = QStringLiteral("the quit signal sent at action %1 was not taken within %2 ms (last: %3)")
                            .arg(plan.atAction).arg(signalTakenLimitMs()).arg(lastWhat);
            else if (signalTold && sinceSignalTold.elapsed() > signalQuitLimitMs())
                stuck = QStringLiteral("the program took the quit signal sent at action %1, but its event loop had not ended "
                                       "%2 ms later (%3 actions since; last: %4)")
                            .arg(plan.atAction).arg(signalQuitLimitMs()).arg(actionsAfterSignal).arg(lastWhat);
        }
        if (!stuck.isEmpty())
            break;
        // A hold fails the start once the loop runs again and its stack is written (or the
        // silence check gives up on it).
        if (!hold.isEmpty() && holdEnded && errors.contains(drive::HoldWatch::stackEnd())) {
            stuck = hold;
            break;
        }
        if (!endingSent && plan.ending != Ending::MonkeyQuits && plan.atAction < 0 && sinceStart.elapsed() >= plan.delayMs)
            sendEnding();
        if (!shown && !endingSent && sinceStart.elapsed() > m_run.startTimeout * 1000) {
            stuck = QStringLiteral("the main window did not show within %1 s").arg(m_run.startTimeout);
            break;
        }
        if (quitting && sinceQuit.elapsed() > m_run.stallTimeout * 1000) {
            stuck = QStringLiteral("Ctrl+Q did not end the program within %1 s (last: %2)").arg(m_run.stallTimeout).arg(lastWhat);
            break;
        }
        if (sinceWord.elapsed() > m_run.stallTimeout * 1000) {
            stuck = endingSent || quitting
                ? QStringLiteral("the program did not end within %1 s of its quit (last: %2)").arg(m_run.stallTimeout).arg(lastWhat)
                : QStringLiteral("no action ended within %1 s (last: %2)").arg(m_run.stallTimeout).arg(lastWhat);
            break;
        }
    }
    if (stuck.isEmpty() && !hold.isEmpty())
        stuck = hold;
    if (!stuck.isEmpty() && !hold.isEmpty()) {
        // The watch took the main thread's stack when the hold passed the limit.
        ::kill(pid_t(pid), SIGKILL);
        child.waitForFinished(10000);
    } else if (!stuck.isEmpty()) {
        // A stack of where it hangs, when gdb is there to take one.
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                                          QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
        if (gdb.waitForFinished(60000))
            errors += "\n--- gdb ---\n" + gdb.readAllStandardOutput().right(8000);
        ::kill(pid_t(pid), SIGKILL);
        child.waitForFinished(10000);
    }
    writer.stop();
    errors += child.readAllStandardError();
    pending += child.readAllStandardOutput();
    for (const QByteArray &line : pending.split('\n')) {
        if (line.startsWith("EDIT\t") || line.startsWith("TOUCH\t") || line.startsWith("ASKED\t"))
            followEditLine(line, plan.writer, &asked);
        else if (line.startsWith("WINDOW\t"))
            m_windowsSeen.insert(QString::fromUtf8(line.mid(7)));
        if (line.startsWith("SIGNAL ") && !signalTold) {
            signalTold = true;
            sinceSignalTold.start();
        } else if (line.startsWith("ACT ")) {
            actionsAfterSignal += signalTold ? 1 : 0;
            actionsAfterSend += endingSent ? 1 : 0;
        } else if (line == "QUITTING" && signalTold) {
            quittingAfterSignal = true;
        } else if (line.startsWith("ENDED ")) {
            ++m_workEnded;
        } else if (line.startsWith("NOLEASES ")) {
            m_leaseProbe = QString::fromUtf8(line.mid(9));
        } else if (line.startsWith("PREFS_")) {
            prefsTold.follow(line);
        }
        if (line.startsWith("EXIT ")) {
            exitedLoop = line == "EXIT 0";
            if (signalTold && signalToExitMs < 0)
                signalToExitMs = sinceSignalTold.elapsed();
            if (endingSent && sendToExitMs < 0)
                sendToExitMs = sinceEnding.elapsed();
        }
        if (line.startsWith("ACT "))
            lastAction = line.mid(4).split(' ').first().toInt();
    }
    *actionsDone = lastAction;
    ++m_starts;
    if (plan.ending == Ending::Kill && endingSent)
        ++m_kills;
    else if (endingSent)
        ++m_signals;
    else
        ++m_monkeyQuits;

    if (longestMs > m_longestHoldMs) {
        m_longestHoldMs = longestMs;
        m_longestHold = QStringLiteral("start %1, %2").arg(plan.index).arg(longestAt);
    }
    if (!stuck.isEmpty()) {
        if (!hold.isEmpty()) {
            // The stack the watch wrote, shown on its own.
            const int begin = errors.indexOf(drive::HoldWatch::stackBegin());
            const int end = errors.indexOf(drive::HoldWatch::stackEnd(), begin);
            if (begin >= 0) {
                const int from = begin + int(qstrlen(drive::HoldWatch::stackBegin())) + 1;
                const int length = end > begin ? end - from : 20000;
                stuck += QStringLiteral("\n  the main thread's stack when it had held %1 ms:\n").arg(m_run.holdMs)
                         + QString::fromUtf8(errors.mid(from, length));
                errors.remove(begin, end > begin ? end - begin + int(qstrlen(drive::HoldWatch::stackEnd())) : errors.size() - begin);
            }
            m_holds << QStringLiteral("start %1: %2").arg(plan.index).arg(hold.section(QLatin1Char('\n'), 0, 0));
            // The action the hold came in, not the one the start had reached when it was told.
            static const QRegularExpression action(QStringLiteral(" at action (\\d+) "));
            const QRegularExpressionMatch match = action.match(hold);
            lastAction = match.hasMatch() ? match.captured(1).toInt() : 0;
        }
        fail(plan, lastAction, stuck, errors);
        return false;
    }
    const bool killed = plan.ending == Ending::Kill && endingSent;
    if (errors.contains("ERROR: AddressSanitizer") || errors.contains("ERROR: LeakSanitizer")
        || errors.contains("runtime error:")) {
        fail(plan, lastAction, QStringLiteral("a sanitizer report"), errors);
        return false;
    }
    // A signal that came before the program could take it ended the process as it ends any.
    const bool endedEarly = endingSent && !handlersIn && child.exitStatus() == QProcess::CrashExit
                            && (child.exitCode() == plan.signal || child.exitCode() == plan.secondSignal);
    if (!killed && !endedEarly) {
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            // A signal that comes once the quit is done and the program is going (the second of
            // two, or one that crossed a Ctrl+Q) is absorbed: it never ends the process.
            fail(plan, lastAction,
                 child.exitStatus() != QProcess::NormalExit
                     ? (exitedLoop ? QStringLiteral("the program was ended by signal %1 after its event loop had ended with 0")
                                   : QStringLiteral("the program crashed (signal %1)")).arg(child.exitCode())
                     : QStringLiteral("the quit exited %1, not 0").arg(child.exitCode()),
                 errors);
            return false;
        }
        // The ending may have come before the window could show; otherwise it must have shown.
        if (!shown && !(endingSent && plan.atAction < 0)) {
            fail(plan, lastAction, QStringLiteral("no main window showed"), errors);
            return false;
        }
    }
    // A quit signal the program could take quit it, as File > Quit does: it was told, the event
    // loop ended within a few seconds, and the monkey did not go on to the end of its actions.
    if (endingSent && handlersAtSend && plan.ending != Ending::Kill && !endedEarly && hold.isEmpty()) {
        QString why;
        // A monkey at the end of its actions may quit before the signal's turn comes: only a
        // quit that came later than the signal's limit, or after many actions, tells.
        if (!signalTold && (actionsAfterSend > kActionsAfterSignal || sendToExitMs > signalTakenLimitMs()))
            why = QStringLiteral("the quit signal sent at action %1 was never taken: the program went on for %2 actions and "
                                 "%3 ms, and ended %4")
                      .arg(plan.atAction).arg(actionsAfterSend).arg(sendToExitMs)
                      .arg(quitting ? QStringLiteral("by the monkey's own Ctrl+Q after its last action")
                                    : QStringLiteral("by other means"));
        else if (signalToExitMs > signalQuitLimitMs())
            why = QStringLiteral("the program took the quit signal sent at action %1, but its event loop ended only %2 ms later")
                      .arg(plan.atAction).arg(signalToExitMs);
        else if (quittingAfterSignal && actionsAfterSignal > kActionsAfterSignal)
            why = QStringLiteral("the program took the quit signal sent at action %1 and went on: %2 more actions, to its last "
                                 "action %3 and the monkey's own Ctrl+Q")
                      .arg(plan.atAction).arg(actionsAfterSignal).arg(lastAction);
        if (!why.isEmpty()) {
            fail(plan, lastAction, why, errors);
            return false;
        }
    }
    // A hold over the limit that the watch's polling did not catch is a hold all the same.
    if (m_run.holdMs > 0 && longestMs > m_run.holdMs) {
        fail(plan, lastAction,
             QStringLiteral("the event loop held %1 ms (over the %2 ms limit) at %3: the start's longest wait, which the "
                            "watch's polling did not catch as it went").arg(longestMs).arg(m_run.holdMs).arg(longestAt),
             errors);
        return false;
    }
    if (!prefsPath.isEmpty())
        m_prefsPath = prefsPath;
    if (!checkPreferences(plan, shown, prefsTold, prefsFileBefore, errors))
        return false;

    const QStringList outside = writer.problems(asked);
    if (!outside.isEmpty()) {
        fail(plan, lastAction, QStringLiteral("%1 faults in the groups another program wrote (%2 lines written): %3")
                                   .arg(outside.size()).arg(writer.written()).arg(outside.mid(0, 10).join(QStringLiteral("; "))),
             errors);
        return false;
    }
    const QStringList edits = checkGroupFiles(groupsBefore, asked, killed, lastWordNs);
    if (!edits.isEmpty()) {
        fail(plan, lastAction, edits.mid(0, 10).join(QStringLiteral(";\n  ")), errors);
        return false;
    }
    if (!killed && !endedEarly) {
        const QStringList left = leftovers({m_world.home, m_world.root + QStringLiteral("/loose")});
        if (!left.isEmpty()) {
            fail(plan, lastAction, QStringLiteral("temporary files were left: %1").arg(left.join(QStringLiteral(", "))), errors);
            return false;
        }
    }
    std::printf("  %s: %d actions done, longest hold %lld ms, %s%s\n", qPrintable(plan.describe()), lastAction,
                (long long)longestMs,
                killed ? "killed" : endedEarly ? "ended by the signal before its handlers were in place" : shown ? "quit with 0" : "quit with 0 before the window showed",
                plan.writer ? qPrintable(QStringLiteral(", %1 outside lines kept").arg(writer.written())) : "");
    std::fflush(stdout);
    return true;
}

int Driver::drive()
{
    QElapsedTimer clock;
    clock.start();
    QDir().mkpath(m_run.data);
    std::printf("drive: seed %llu, %d actions, %d families%s, hold limit %d ms%s\n", (unsigned long long)m_run.seed,
                m_run.actions, m_run.families, m_run.systemFonts ? " beside the system's fonts" : "", m_run.holdMs,
                m_run.seconds > 0 ? qPrintable(QStringLiteral(", at most %1 s").arg(m_run.seconds)) : "");
    std::fflush(stdout);
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillory-drive-XXXXXX"));
    m_world = bench::makeWorld(m_run.data, m_run.families, root.path());
    if (m_run.folder10000) {
        std::printf("drive: the folder of %d fonts (made once in the data folder)\n", kFolderFonts);
        std::fflush(stdout);
        m_manySource = ensureManyFolder(m_run.data);
    }
    if (m_run.systemFonts)
        addSystemFontFolders(m_world.fontsConf);
    m_world.environment.remove(QStringLiteral("QUILLORY_RESOURCES"));
    // A desktop-sized screen, as the tests have (Qt's offscreen one is 800 x 800).
    const QString screen = root.path() + QStringLiteral("/screen.json");
    QFile screenFile(screen);
    if (screenFile.open(QIODevice::WriteOnly))
        screenFile.write("{\"screens\":[{\"name\":\"main\",\"x\":0,\"y\":0,\"width\":1920,\"height\":1080,"
                         "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}\n");
    screenFile.close();
    m_world.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
    // The maker's web server is never reached: a start's version check goes where nothing listens.
    m_world.environment.insert(QStringLiteral("QUILLORY_SERVER"), QStringLiteral("http://127.0.0.1:9"));
    // Qt's hashes are seeded alike in every start, so that what the program lists in a hash's
    // order is the same for the same seed.
    m_world.environment.insert(QStringLiteral("QT_HASH_SEED"), QStringLiteral("0"));
    if (m_run.noLeases || m_run.noExchange) {
        // A file system without file leases (as NFS, SMB, sshfs), and without RENAME_EXCHANGE
        // when asked (as NFS).
        const QString shim = QStringLiteral(QUILLORY_NOLEASE_SHIM);
        const QString preload = m_world.environment.value(QStringLiteral("LD_PRELOAD"));
        m_world.environment.insert(QStringLiteral("LD_PRELOAD"), preload.isEmpty() ? shim : shim + QLatin1Char(':') + preload);
        m_world.environment.insert(QStringLiteral("QUILLORY_DRIVE_NO_LEASES"), QStringLiteral("1"));
        if (m_run.noExchange)
            m_world.environment.insert(QStringLiteral("QUILLORY_SHIM_NO_EXCHANGE"), QStringLiteral("1"));
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer's runtime is not the first library then: it is told that this is meant.
        const QString asan = m_world.environment.value(QStringLiteral("ASAN_OPTIONS"));
        m_world.environment.insert(QStringLiteral("ASAN_OPTIONS"),
                                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
#endif
    }
    // fontconfig's cache of the set is made once, before the first start (at 20,000 families
    // it takes minutes the first time); the drive is about the program, not a cold cache.
    QProcess cache;
    cache.setProcessEnvironment(m_world.environment);
    cache.start(QStringLiteral("fc-cache"), {});
    cache.waitForFinished(-1);
    m_groups = m_world.home + QStringLiteral("/.local/share/Quillory/Groups");
    seedGroups(m_groups, m_run.families);
    // The home as made, for the starts that begin in it.
    const QString homeAsMade = root.path() + QStringLiteral("/home-as-made");
    if (!copyTree(m_world.home, homeAsMade)) {
        std::fprintf(stderr, "drive: the home could not be copied to %s\n", qPrintable(homeAsMade));
        return 2;
    }
    std::printf("drive: the world is %s (fonts ready after %.1f s)\n", qPrintable(root.path()), clock.elapsed() / 1000.0);

    int actionsLeft = m_run.actions;
    int index = 0;
    int done = 0;
    int failures = 0;
    while (actionsLeft > 0 && (!m_failed || m_run.keepGoing)) {
        if (m_run.seconds > 0 && clock.elapsed() > m_run.seconds * 1000LL)
            break;
        const Plan plan = makePlan(index++, actionsLeft);
        if (plan.index > 0 && plan.freshWorld) {
            if (!QDir(m_world.home).removeRecursively() || !copyTree(homeAsMade, m_world.home)) {
                std::fprintf(stderr, "drive: the home could not be made again from %s\n", qPrintable(homeAsMade));
                return 2;
            }
            // What earlier starts added to groups is gone with their files.
            m_expected.clear();
        }
        int actionsDone = 0;
        const bool passed = runStart(plan, &actionsDone);
        if (!m_manySource.isEmpty())
            tidyInstalledMany(m_world.home + QStringLiteral("/.local/share/fonts"));
        if (!passed) {
            ++failures;
            if (!m_run.keepGoing)
                break;
            // The next start is checked afresh: what this one left is not held against it.
            for (const QString &left : leftovers({m_world.home, m_world.root + QStringLiteral("/loose")}))
                QFile::remove(left);
            m_prefsExpected.clear();
        }
        // A start that ended before its first action still counts one, so the drive ends.
        actionsLeft -= qMax(1, actionsDone);
        done += actionsDone;
    }
    if (failures > 0)
        std::printf("drive: %d of the starts failed\n", failures);
    QStringList windows(m_windowsSeen.begin(), m_windowsSeen.end());
    windows.sort();
    std::printf("drive: windows shown: %s\n", qPrintable(windows.join(QStringLiteral(", "))));
    std::printf("drive: %d printable lists waited for ended; %d closes of the preferences window saved; the settings "
                "set compared with the file %d times after their start and %d times with what the next start read%s\n",
                m_workEnded, m_prefsCommits, m_prefsFilesRead, m_prefsReadBack,
                m_leaseProbe.isEmpty() ? "" : qPrintable(QStringLiteral("; file leases %1 in the starts").arg(m_leaseProbe)));
    if (!m_holds.isEmpty())
        std::printf("drive: %d holds over the limit:\n  %s\n", int(m_holds.size()),
                    qPrintable(m_holds.join(QStringLiteral("\n  "))));
    std::printf("drive: %d group edits checked in their files; the longest hold of the event loop in a start that passed "
                "%lld ms (%s)%s\n",
                m_editsChecked, (long long)m_longestHoldMs, qPrintable(m_longestHold),
                m_run.holdMs > 0 ? qPrintable(QStringLiteral(", limit %1 ms").arg(m_run.holdMs)) : ", no limit");
    std::printf("drive: %s: seed %llu, %d starts (%d quit by Ctrl+Q, %d by signals, %d killed), %d actions, "
                "%d families%s, %.1f s\n",
                m_failed ? "FAILED" : "passed", (unsigned long long)m_run.seed, m_starts, m_monkeyQuits, m_signals,
                m_kills, done, m_run.families, m_run.systemFonts ? " and the system's fonts" : "", clock.elapsed() / 1000.0);
    // --keep keeps a failed run's world only.
    root.setAutoRemove(!(m_failed && m_run.keep));
    if (m_failed && m_run.keep)
        std::printf("drive: the world is kept in %s\n", qPrintable(root.path()));
    return m_failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A seeded random drive of Quillory."));
    parser.addHelpOption();
    QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The seed (random when not given)."), QStringLiteral("n"));
    QCommandLineOption actions(QStringLiteral("actions"), QStringLiteral("Actions over all starts."), QStringLiteral("n"), QStringLiteral("300"));
    QCommandLineOption families(QStringLiteral("families"), QStringLiteral("Installed families (up to 20000)."), QStringLiteral("n"), QStringLiteral("200"));
    QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Start no program after this long (0: no limit)."), QStringLiteral("s"), QStringLiteral("0"));
    QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Where the generated font sets are kept."), QStringLiteral("dir"),
                            QStringLiteral(QUILLORY_BUILD_DIR "/drive-data"));
    QCommandLineOption timeout(QStringLiteral("timeout"), QStringLiteral("Seconds a start may take to show its window or an action to end."),
                               QStringLiteral("s"), QStringLiteral("120"));
    QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("Keep the world's folder when the run fails (a run that passes leaves nothing)."));
    QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print every action as it is done."));
    QCommandLineOption keepGoing(QStringLiteral("keep-going"), QStringLiteral("Go on after a failed start (to find more faults in one run)."));
    QCommandLineOption holdMs(QStringLiteral("hold-ms"), QStringLiteral("The longest the event loop may hold, in ms (0: no check)."),
                              QStringLiteral("ms"), QStringLiteral("2000"));
    QCommandLineOption noSystemFonts(QStringLiteral("no-system-fonts"),
                                     QStringLiteral("Only the generated families: not the machine's own font folders."));
    QCommandLineOption noFolder10000(QStringLiteral("no-folder-10000"),
                                     QStringLiteral("No folder of 10,000 fonts to list and install (it is made once in the data folder)."));
    QCommandLineOption noLeases(QStringLiteral("no-leases"),
                                QStringLiteral("Every start on a file system without file leases (as NFS, SMB, sshfs)."));
    QCommandLineOption noExchange(QStringLiteral("no-exchange"),
                                  QStringLiteral("Without file leases and without RENAME_EXCHANGE (as NFS)."));
    parser.addOptions({seed, actions, families, seconds, data, timeout, keep, verbose, keepGoing, holdMs, noSystemFonts,
                       noFolder10000, noLeases, noExchange});
    parser.process(app);

    Run run;
    run.seed = parser.isSet(seed) ? parser.value(seed).toULongLong() : QRandomGenerator::system()->generate64() % 1000000000ULL;
    run.actions = qMax(1, parser.value(actions).toInt());
    run.families = qBound(0, parser.value(families).toInt(), 20000);
    run.seconds = parser.value(seconds).toInt();
    run.startTimeout = run.stallTimeout = qMax(10, parser.value(timeout).toInt());
    // A relative folder is taken from where the drive was started, not from where its starts run.
    run.data = QFileInfo(parser.value(data)).absoluteFilePath();
    run.keep = parser.isSet(keep);
    run.folder10000 = !parser.isSet(noFolder10000);
    run.noLeases = parser.isSet(noLeases) || parser.isSet(noExchange);
    run.noExchange = parser.isSet(noExchange);
    run.verbose = parser.isSet(verbose);
    run.keepGoing = parser.isSet(keepGoing);
    run.holdMs = qMax(0, parser.value(holdMs).toInt());
    run.systemFonts = !parser.isSet(noSystemFonts);
    run.self = QCoreApplication::applicationFilePath();
    return Driver(run).drive();
}
