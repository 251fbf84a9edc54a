// The write protocol for groups against the writers that broke the layers it replaced: every edit
// lands on a whole read or not at all, never repeats or cuts a line, never passes the group's
// limit, and tells what another program undid or what it had to refuse.

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/SharedFile.h"
#include "platform/WholeFile.h"
#include "support/FileBytes.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using testsupport::Sandbox;
using testsupport::readPlainly;
using testsupport::toldToStop;
using testsupport::writeAll;
using namespace testsupport::groups;

namespace {

QStringList messages;

// The test program run again as another program on the same home.
QProcess *startAsAnotherProgram(const QStringList &arguments, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProcessEnvironment(Sandbox::processEnvironment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    return process;
}

// Tells the other program to stop (it polls its standard input) and waits for it.
bool stopAndWait(QProcess *process)
{
    process->closeWriteChannel();
    return (process->state() == QProcess::NotRunning || process->waitForFinished(120000))
        && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Other programs, each until told to stop, each adding a line of its own ("Writer 0", ...) at
// every save of what it read:
//  "--truncate-write PATH MS": empties the file, then appends what it read (": > G", then
//  "cat ... >> G");
//  "--backup-save PATH MS": renames the file to a backup (G~), then writes a new one, as editors
//  save;
//  "--pause-write PATH MS PAUSEMS": rewrites it in place in two halves, cut in the middle of a
//  line, with a pause between them.
int writeAsAnotherProgram(int argc, char **argv)
{
    const QByteArray kind(argv[1]);
    if (argc < 4)
        return 2;
    const char *path = argv[2];
    const QByteArray backup = QByteArray(path) + '~';
    const int every = QByteArray(argv[3]).toInt();
    const int pause = argc > 4 ? QByteArray(argv[4]).toInt() : 0;
    for (int written = 0; !toldToStop(); ++written) {
        QByteArray bytes;
        if (!readPlainly(path, bytes))
            return 1;
        const QByteArray saved = bytes + "Writer " + QByteArray::number(written) + '\n';
        int fd = -1;
        if (kind == "--truncate-write") {
            fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
            ::close(fd);
            fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd < 0 || !writeAll(fd, saved))
                return 1;
        } else if (kind == "--backup-save") {
            if (::rename(path, backup.constData()) != 0)
                return 1;
            fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || !writeAll(fd, saved))
                return 1;
        } else if (kind == "--pause-write") {
            fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
            // Cut where no line ends.
            qsizetype half = saved.size() / 2;
            while (half > 0 && (saved.at(half - 1) == '\n' || saved.at(half) == '\n'))
                --half;
            if (fd < 0 || !writeAll(fd, saved.left(half)))
                return 1;
            sleepMs(pause);
            if (!writeAll(fd, saved.mid(half)))
                return 1;
        } else {
            return 2;
        }
        ::close(fd);
        sleepMs(every);
    }
    return 0;
}

// "--empty-and-hold PATH HOLDMS SIGN": once the file SIGN exists, reads the group, empties it and
// holds it open for HOLDMS, then writes what it read and ends.
int emptyAndHoldAsAnotherProgram(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    while (::access(argv[4], F_OK) != 0)
        sleepMs(1);
    QByteArray bytes;
    if (!readPlainly(argv[2], bytes))
        return 1;
    const int fd = ::open(argv[2], O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return 1;
    sleepMs(QByteArray(argv[3]).toInt());
    const bool written = writeAll(fd, bytes);
    ::close(fd);
    return written ? 0 : 1;
}

// Writers that pause for seconds where a read of theirs is not whole. Each makes the file SIGN once
// its first part is written.
//  "--pause-in-line PATH PAUSEMS SIGN": opens the group emptied (O_TRUNC), writes its lines up to
//  the middle of the third, pauses, writes the rest and ends.
//  "--preallocate PATH PAUSEMS SIGN HELD": makes the group its new size first (NUL bytes), and
//  fills it after the pause; HELD 1 keeps it open meanwhile, 0 fills it through a new open.
//  "--appender PATH EVERYMS COUNT SIGN": keeps one descriptor open for appending and writes a line
//  ("Appended 0", ...) every EVERYMS, COUNT lines in all.
const QByteArray kSlowLines = "Bitstream Charter\nC059\nLiberation Sans\nWriter Own Line\n";

bool makeSign(const char *sign)
{
    const int fd = ::open(sign, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

int writeSlowlyAsAnotherProgram(int argc, char **argv)
{
    const QByteArray kind(argv[1]);
    if (argc < 5)
        return 2;
    const char *path = argv[2];
    if (kind == "--pause-in-line") {
        const int fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
        const qsizetype cut = kSlowLines.indexOf("Liberation ") + qsizetype(qstrlen("Liberation "));
        if (fd < 0 || !writeAll(fd, kSlowLines.left(cut)) || !makeSign(argv[4]))
            return 1;
        sleepMs(QByteArray(argv[3]).toInt());
        const bool written = writeAll(fd, kSlowLines.mid(cut));
        return ::close(fd) == 0 && written ? 0 : 1;
    }
    if (kind == "--preallocate" && argc == 6) {
        const bool held = qstrcmp(argv[5], "1") == 0;
        int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::ftruncate(fd, kSlowLines.size()) != 0)
            return 1;
        if (!held)
            ::close(fd);
        if (!makeSign(argv[4]))
            return 1;
        sleepMs(QByteArray(argv[3]).toInt());
        if (!held)
            fd = ::open(path, O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::pwrite(fd, kSlowLines.constData(), size_t(kSlowLines.size()), 0) == kSlowLines.size();
        return ::close(fd) == 0 && written ? 0 : 1;
    }
    if (kind == "--appender" && argc == 6) {
        const int fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
        const int every = QByteArray(argv[3]).toInt();
        const int count = QByteArray(argv[4]).toInt();
        for (int i = 0; i < count; ++i) {
            if (fd < 0 || !writeAll(fd, "Appended " + QByteArray::number(i) + '\n'))
                return 1;
            if (i == 0 && !makeSign(argv[5]))
                return 1;
            sleepMs(every);
        }
        return ::close(fd) == 0 ? 0 : 1;
    }
    return 2;
}

// Each line of the group's file with how many times it stands there.
QHash<QByteArray, int> lineCounts(const QString &group)
{
    QHash<QByteArray, int> counts;
    for (const QByteArray &line : readGroup(group).split('\n')) {
        if (!line.isEmpty())
            ++counts[line];
    }
    return counts;
}

// What is wrong with the group's file: a line twice, or a line that is neither one of `known`
// nor a whole line of the other program ("Writer " and a number: anything else is a piece).
QStringList wrongLines(const QString &group, const QSet<QByteArray> &known)
{
    static const QRegularExpression writer(QStringLiteral("^Writer \\d+$"));
    QStringList wrong;
    const QHash<QByteArray, int> counts = lineCounts(group);
    for (auto line = counts.cbegin(); line != counts.cend(); ++line) {
        if (line.value() > 1)
            wrong << QStringLiteral("'%1' %2 times").arg(QString::fromLatin1(line.key())).arg(line.value());
        if (!known.contains(line.key()) && !writer.match(QString::fromLatin1(line.key())).hasMatch())
            wrong << QStringLiteral("'%1' is a piece of a line").arg(QString::fromLatin1(line.key()));
    }
    return wrong;
}

// The families added (their edits answered Ok) that the file lacks and no message names.
QStringList goneUntold(const QString &group, const QStringList &added)
{
    const QHash<QByteArray, int> counts = lineCounts(group);
    const QString told = messages.join(QLatin1Char('\n'));
    QStringList gone;
    for (const QString &family : added) {
        if (!counts.contains(family.toUtf8()) && !told.contains(QLatin1Char('\'') + family + QLatin1Char('\'')))
            gone << family;
    }
    return gone;
}

// A group file of exactly `size` bytes: lines of families, the last one padded.
QByteArray groupOfSize(qint64 size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; bytes.size() + 40 < size; ++i)
        bytes += "Family " + QByteArray::number(i).rightJustified(8, '0') + '\n';
    bytes += "Last " + QByteArray(size - bytes.size() - 6, 'x') + '\n';
    return bytes;
}

} // namespace

class tst_WriteProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addPastTheLimitIsRefused_data();
    void addPastTheLimitIsRefused();
    void emptiedAndHeldOpenAcrossTheSwap_data();
    void emptiedAndHeldOpenAcrossTheSwap();
    void addsBesideAnotherProgram_data();
    void addsBesideAnotherProgram();
    void viewsFollowAGroupThatGoesAndComesBack();
    void aWriterInStepsIsWaitedFor();
    void aWriterPausingForSecondsIsWaitedFor_data();
    void aWriterPausingForSecondsIsWaitedFor();
    void aLongLivedAppenderKeepsItsLines_data();
    void aLongLivedAppenderKeepsItsLines();
    void aLateLineJustBeforeTheQuitIsPutBack();
};

void tst_WriteProtocol::initTestCase()
{
    platform::hooks::messageBox = [](const QString &text) { messages << text; };
    GroupsWatcher::instance();
}

void tst_WriteProtocol::init()
{
    QDir(groupsDir()).removeRecursively();
    GroupStore::forgetChanges();
    messages.clear();
}

void tst_WriteProtocol::cleanup()
{
    platform::hooks::refuseLeases = false;
    platform::hooks::refuseExchange = false;
    platform::shared::hooks::afterRead = nullptr;
    platform::shared::hooks::editWaitMs = 0;
    // No watch of a test outlives it.
    QTRY_VERIFY_WITH_TIMEOUT(!platform::shared::LateWrites::instance().hasUntold(), 20000);
    platform::shared::LateWrites::instance().forget();
}

void tst_WriteProtocol::addPastTheLimitIsRefused_data()
{
    QTest::addColumn<bool>("throughTheMenu");
    QTest::addColumn<GroupStore::Placement>("placement");
    QTest::newRow("Add to group:") << true << GroupStore::Placement::Sorted;
    QTest::newRow("Group Manager >") << false << GroupStore::Placement::AtEnd;
}

// A group of 4,194,301 bytes: an add would take it past 4 MiB. It is refused, the user is told
// with the family, the group, its file and why, and the file stays byte for byte.
void tst_WriteProtocol::addPastTheLimitIsRefused()
{
    QFETCH(bool, throughTheMenu);
    QFETCH(GroupStore::Placement, placement);
    const QString group = QStringLiteral("Big");
    const QByteArray before = groupOfSize(4194301);
    QVERIFY(writeGroup(group, before));
    const QString family = QStringLiteral("Zz Added");
    if (throughTheMenu) {
        FontViewerWindow::instance();
        CatalogueState::instance().requestAddToGroup(group, family);
        QCOMPARE(messages, QStringList{QStringLiteral("'Zz Added' could not be added to the group 'Big': the file '%1' "
                                                      "would be larger than 4 MiB.")
                                           .arg(groupPath(group))});
    } else {
        QCOMPARE(GroupStore::addMembers(group, {family}, placement), GroupStore::Result::TooLarge);
        QCOMPARE(GroupStore::lastFailure(),
                 QStringLiteral("the file '%1' would be larger than 4 MiB").arg(groupPath(group)));
    }
    QCOMPARE(readGroup(group), before);
    QCOMPARE(GroupStore::members(group)->size(), before.count('\n'));
    messages.clear();
}

void tst_WriteProtocol::emptiedAndHeldOpenAcrossTheSwap_data()
{
    QTest::addColumn<bool>("leases");
    QTest::addColumn<int>("holdMs");
    QTest::newRow("leases, held a moment") << true << 200;
    QTest::newRow("leases, held past the wait for a writer") << true << 1500;
    QTest::newRow("no leases, held a moment") << false << 200;
    QTest::newRow("no leases, held past the wait for a writer") << false << 1500;
}

// Another program reads the group, empties it and holds it open while an edit (slowed between its
// read and its swap) goes on, then writes back what it read: every line stands once, the
// family added among them.
void tst_WriteProtocol::emptiedAndHeldOpenAcrossTheSwap()
{
    QFETCH(bool, leases);
    QFETCH(int, holdMs);
    platform::hooks::refuseLeases = !leases;
    const QString group = QStringLiteral("Logos");
    QVERIFY(writeGroup(group, "C059\nDejaVu Serif\nZ003\nzz-1\nzz-2\n"));
    const QString sign = Sandbox::sandboxRoot() + QStringLiteral("/empty-now");
    QProcess *other = startAsAnotherProgram(
        {QStringLiteral("--empty-and-hold"), groupPath(group), QString::number(holdMs), sign}, this);
    QVERIFY(other->waitForStarted());
    bool signalled = false;
    platform::shared::hooks::afterRead = [&] {
        if (signalled)
            return;
        signalled = true;
        QVERIFY(writeFile(sign, "now\n"));
        // The swap held up while the other program empties the group.
        sleepMs(100);
    };
    const GroupStore::Result added = GroupStore::addMembers(group, {QStringLiteral("zz-3")}, GroupStore::Placement::Sorted);
    QVERIFY(stopAndWait(other));
    QVERIFY2(added == GroupStore::Result::Ok, qPrintable(GroupStore::lastFailure()));
    // Where the other program's write went to the file the swap took out, it is put back.
    const QSet<QByteArray> lines{"C059", "DejaVu Serif", "Z003", "zz-1", "zz-2", "zz-3"};
    QTRY_COMPARE_WITH_TIMEOUT(QSet<QByteArray>(lineCounts(group).keyBegin(), lineCounts(group).keyEnd()), lines, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!platform::shared::LateWrites::instance().hasUntold(), 20000);
    QCOMPARE(wrongLines(group, lines), QStringList());
    QCOMPARE(messages, QStringList());
}

void tst_WriteProtocol::addsBesideAnotherProgram_data()
{
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<bool>("leases");
    QTest::newRow("empties it and appends what it read, every 10 ms")
        << QStringList{QStringLiteral("--truncate-write"), QStringLiteral("10")} << true;
    QTest::newRow("the same, no leases") << QStringList{QStringLiteral("--truncate-write"), QStringLiteral("10")} << false;
    QTest::newRow("an editor's save with a backup, every 20 ms")
        << QStringList{QStringLiteral("--backup-save"), QStringLiteral("20")} << true;
    QTest::newRow("the same, no leases") << QStringList{QStringLiteral("--backup-save"), QStringLiteral("20")} << false;
    QTest::newRow("no leases, a pause of 50 ms in the middle of a line, every 20 ms")
        << QStringList{QStringLiteral("--pause-write"), QStringLiteral("20"), QStringLiteral("50")} << false;
}

// 40 adds beside another program that keeps saving the group: no line twice, no piece of a line,
// and every family added is in the file or named in a message (undone, or refused: where nothing
// can tell that the other program's write is over, the edit gives up rather than build on a read
// it cannot prove whole).
void tst_WriteProtocol::addsBesideAnotherProgram()
{
    QFETCH(QStringList, other);
    QFETCH(bool, leases);
    platform::hooks::refuseLeases = !leases;
    // An edit that finds no whole read gives up sooner than a person would wait, for the test's time.
    platform::shared::hooks::editWaitMs = 500;
    const QString group = QStringLiteral("Alpha");
    QVERIFY(writeGroup(group, "First Member\n"));
    QProcess *writer = startAsAnotherProgram(QStringList{other.first(), groupPath(group)} + other.mid(1), this);
    QVERIFY(writer->waitForStarted());
    const auto stop = qScopeGuard([writer] { stopAndWait(writer); });
    // Started: its first save has begun (a writer that cuts its lines leaves its first one whole
    // only for moments).
    QTRY_VERIFY_WITH_TIMEOUT(readGroup(group).contains("Writer "), 60000);

    QSet<QByteArray> known{"First Member"};
    QStringList added;
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        const QString family = QStringLiteral("Family %1").arg(i);
        known << family.toUtf8();
        const GroupStore::Result result = GroupStore::addMembers(group, {family}, GroupStore::Placement::Sorted);
        if (result == GroupStore::Result::Ok) {
            added << family;
        } else {
            // Refused with the file and the reason.
            QCOMPARE(result, GroupStore::Result::Failed);
            QVERIFY2(GroupStore::lastFailure().contains(groupPath(group)), qPrintable(GroupStore::lastFailure()));
            ++refused;
        }
        QTest::qWait(5);
    }
    QVERIFY(stopAndWait(writer));
    // Every undone add told, and any line written to a file a swap took out put back.
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!platform::shared::LateWrites::instance().hasUntold(), 20000);
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    qInfo("%lld added, %d refused, %lld messages", qlonglong(added.size()), refused, qlonglong(messages.size()));
    QCOMPARE(wrongLines(group, known), QStringList());
    QCOMPARE(goneUntold(group, added), QStringList());
    messages.clear();
}

// An editor saves a group with a backup (the group's name empty for a moment, here long enough for
// the watcher to look meanwhile): the views are never told that the group went, and find what
// the new file holds.
void tst_WriteProtocol::viewsFollowAGroupThatGoesAndComesBack()
{
    const QString group = QStringLiteral("Logos");
    QVERIFY(writeGroup(group, "Ann Script\n"));
    GroupsWatcher::instance().lookNow();
    // What the views would find when told: the group names at that moment.
    QList<QStringList> namesWhenTold;
    const QMetaObject::Connection follow = connect(&CatalogueState::instance(), &CatalogueState::groupFilesChanged, this,
                                                   [&namesWhenTold] { namesWhenTold << GroupStore::names(); });
    const auto unfollow = qScopeGuard([follow] { disconnect(follow); });
    const QByteArray path = QFile::encodeName(groupPath(group));
    const QByteArray backup = path + '~';
    QCOMPARE(::rename(path.constData(), backup.constData()), 0);
    // The watcher sees the folder's event and looks meanwhile (kSettleMs after it).
    QTRY_VERIFY(GroupsWatcher::instance().isPending());
    QTRY_VERIFY(!GroupsWatcher::instance().isPending());
    QVERIFY(writeGroup(group, "Ann Script\nTimes New Roman\n"));
    QTRY_VERIFY(!namesWhenTold.isEmpty());
    QTest::qWait(2 * GroupsWatcher::kGoneGraceMs);
    for (const QStringList &names : std::as_const(namesWhenTold))
        QVERIFY2(names.contains(group), qPrintable(QStringLiteral("told while the group was gone: ") + names.join(QLatin1Char(','))));
    // The backup ("Logos~") is no group: each view finds Logos as the new file holds it.
    QCOMPARE(GroupStore::members(group), (QStringList{QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")}));
}

// A program that holds the group open and writes it anew in place, in steps with pauses longer
// than the stand-still rule, for longer than a writer holding the file is waited for: no read
// counts as whole while it writes, and none shows the new lines over the old.
void tst_WriteProtocol::aWriterInStepsIsWaitedFor()
{
    const QString group = QStringLiteral("Steps");
    QByteArray before;
    for (int i = 0; i < 10; ++i)
        before += "Family " + QByteArray::number(i).rightJustified(12, '0') + '\n';
    const QByteArray after = before.mid(20); // its first line removed
    QVERIFY(writeGroup(group, before));
    const QByteArray path = QFile::encodeName(groupPath(group));
    std::atomic<bool> written = false;
    std::thread writer([&] {
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
        for (qsizetype at = 0; at < after.size(); at += 40) {
            const QByteArray piece = after.mid(at, 40);
            if (::pwrite(fd, piece.constData(), size_t(piece.size()), at) != piece.size())
                break;
            sleepMs(300);
        }
        if (::ftruncate(fd, after.size()) != 0)
            std::perror("ftruncate");
        ::close(fd);
        written = true;
    });
    platform::shared::Looks looks;
    QList<QByteArray> mixed;
    int wholeReads = 0;
    while (!written) {
        const platform::shared::Read read =
            platform::shared::readWhole(groupPath(group), groupfiles::kMaxGroupFileSize, 0,
                                        platform::shared::endsAtLineEnd, &looks);
        if (read.status == platform::shared::Read::Status::Whole) {
            ++wholeReads;
            if (read.bytes != before && read.bytes != after)
                mixed << read.bytes;
        }
        sleepMs(20);
    }
    writer.join();
    QVERIFY2(mixed.isEmpty(), mixed.value(0).constData());
    const platform::shared::Read last = platform::shared::readWhole(groupPath(group), groupfiles::kMaxGroupFileSize, 2000);
    QCOMPARE(last.status, platform::shared::Read::Status::Whole);
    QCOMPARE(last.bytes, after);
}

void tst_WriteProtocol::aWriterPausingForSecondsIsWaitedFor_data()
{
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<bool>("leases");
    const QString pause = QString::number(8000);
    QTest::newRow("8 s inside a line") << QStringList{QStringLiteral("--pause-in-line"), pause} << true;
    QTest::newRow("8 s inside a line, no leases") << QStringList{QStringLiteral("--pause-in-line"), pause} << false;
    QTest::newRow("made its size, filled 8 s later")
        << QStringList{QStringLiteral("--preallocate"), pause, QStringLiteral("0")} << true;
    QTest::newRow("made its size and held open, filled 8 s later, no leases")
        << QStringList{QStringLiteral("--preallocate"), pause, QStringLiteral("1")} << false;
}

// Another program pauses for seconds where what the file holds is not what it will hold: in the
// middle of a line, or with the file made its size and not yet filled (NUL bytes). An "Add to
// group:" meanwhile never writes the piece or the NUL bytes as a line, no view shows them, and the
// other program's lines all stand in the file at the end; the family added is there too or named
// in a message.
void tst_WriteProtocol::aWriterPausingForSecondsIsWaitedFor()
{
    QFETCH(QStringList, other);
    QFETCH(bool, leases);
    platform::hooks::refuseLeases = !leases;
    const QString group = QStringLiteral("Slow");
    QVERIFY(writeGroup(group, "Bitstream Charter\nC059\n"));
    FontViewerWindow::instance();
    GroupsWatcher::instance().lookNow();
    const QString sign = Sandbox::sandboxRoot() + QStringLiteral("/paused");
    QFile::remove(sign);
    QStringList arguments{other.first(), groupPath(group), other.at(1), sign};
    arguments += other.mid(2);
    QProcess *writer = startAsAnotherProgram(arguments, this);
    QVERIFY(writer->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sign), 10000);

    // What a view finds meanwhile, and what an add does.
    const auto pieces = [](const QStringList &members) {
        QStringList wrong;
        for (const QString &member : members) {
            if (member == QLatin1String("Liberation") || member.contains(QChar(0)) || member.trimmed() != member)
                wrong << member;
        }
        return wrong;
    };
    QStringList seen;
    for (int i = 0; i < 10; ++i) {
        GroupsWatcher::instance().lookNow();
        seen += pieces(GroupStore::members(group).value_or(QStringList()));
        QTest::qWait(100);
    }
    const QString family = QStringLiteral("Zz Added Meanwhile");
    CatalogueState::instance().requestAddToGroup(group, family);
    seen += pieces(GroupStore::members(group).value_or(QStringList()));
    QVERIFY(writer->waitForFinished(30000));
    QCOMPARE(writer->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!platform::shared::LateWrites::instance().hasUntold(), 20000);
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);

    QCOMPARE(seen, QStringList());
    const QByteArray bytes = readGroup(group);
    QVERIFY2(!bytes.contains('\0'), bytes.toPercentEncoding(" \n").constData());
    const QSet<QByteArray> known{"Bitstream Charter", "C059", "Liberation Sans", "Writer Own Line", family.toUtf8()};
    QCOMPARE(wrongLines(group, known), QStringList());
    for (const QByteArray &line : kSlowLines.split('\n')) {
        if (!line.isEmpty())
            QVERIFY2(lineCounts(group).value(line) == 1, line.constData());
    }
    QCOMPARE(goneUntold(group, {family}), QStringList());
    // A refusal names the file and why.
    for (const QString &message : std::as_const(messages))
        QVERIFY2(message.contains(groupPath(group)), qPrintable(message));
    messages.clear();
}

void tst_WriteProtocol::aLongLivedAppenderKeepsItsLines_data()
{
    QTest::addColumn<bool>("leases");
    QTest::newRow("leases, the program done before the appender") << true;
    QTest::newRow("no leases, while the program runs") << false;
}

// Another program keeps one descriptor open for appending and writes a line every 1.5 s. Adds
// through "Add to group:" meanwhile lose none of its lines: under a lease no edit takes the file
// from under it (each waits, then gives up with a message), so its lines stand in the file even
// once the program has stopped watching (as after a quit); without leases, what it writes into the
// file an edit's swap took out is put back for as long as the program runs.
void tst_WriteProtocol::aLongLivedAppenderKeepsItsLines()
{
    QFETCH(bool, leases);
    platform::hooks::refuseLeases = !leases;
    const QString group = QStringLiteral("Logged");
    QVERIFY(writeGroup(group, "First Member\n"));
    FontViewerWindow::instance();
    const QString sign = Sandbox::sandboxRoot() + QStringLiteral("/appending");
    QFile::remove(sign);
    const int lines = 10;
    QProcess *appender = startAsAnotherProgram(
        {QStringLiteral("--appender"), groupPath(group), QStringLiteral("1500"), QString::number(lines), sign}, this);
    QVERIFY(appender->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sign), 10000);
    QStringList adding{QStringLiteral("Zz One"), QStringLiteral("Zz Two")};
    for (const QString &family : std::as_const(adding)) {
        CatalogueState::instance().requestAddToGroup(group, family);
        QTest::qWait(700);
    }
    if (leases) {
        // Nothing left to put back when the program stops watching, as at its quit.
        QVERIFY(!platform::shared::LateWrites::instance().hasUntold());
        platform::shared::LateWrites::instance().forget();
    }
    QVERIFY(appender->waitForFinished(30000));
    QCOMPARE(appender->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!platform::shared::LateWrites::instance().hasUntold(), 20000);
    QSet<QByteArray> known{"First Member"};
    for (int i = 0; i < lines; ++i)
        known << "Appended " + QByteArray::number(i);
    for (const QByteArray &line : std::as_const(known))
        QTRY_VERIFY2_WITH_TIMEOUT(lineCounts(group).value(line) == 1, line.constData(), 10000);
    for (const QString &family : std::as_const(adding))
        known << family.toUtf8();
    QCOMPARE(wrongLines(group, known), QStringList());
    QCOMPARE(goneUntold(group, adding), QStringList());
    messages.clear();
}

// Without leases, another program holds the group open unseen and writes a line into the file an
// edit took out a moment before the program quits: the quit puts it back, since nothing watches
// that file once the program has gone.
void tst_WriteProtocol::aLateLineJustBeforeTheQuitIsPutBack()
{
    platform::hooks::refuseLeases = true;
    const QString group = QStringLiteral("Quitting");
    QVERIFY(writeGroup(group, "First Member\n"));
    const QByteArray path = QFile::encodeName(groupPath(group));
    const int other = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(other >= 0);
    const auto close = qScopeGuard([other] { ::close(other); });
    QCOMPARE(GroupStore::addMembers(group, {QStringLiteral("Zz Added")}), GroupStore::Result::Ok);
    QVERIFY(writeAll(other, "Written Last\n"));
    GroupStore::finishAtQuit();
    QCOMPARE(lineCounts(group), (QHash<QByteArray, int>{{"First Member", 1}, {"Zz Added", 1}, {"Written Last", 1}}));
    QCOMPARE(messages, QStringList());
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--empty-and-hold") == 0)
        return emptyAndHoldAsAnotherProgram(argc, argv);
    if (argc > 1 && QByteArray(argv[1]).startsWith("--") && QByteArray(argv[1]).endsWith("-write"))
        return writeAsAnotherProgram(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--backup-save") == 0)
        return writeAsAnotherProgram(argc, argv);
    if (argc > 1
        && (qstrcmp(argv[1], "--pause-in-line") == 0 || qstrcmp(argv[1], "--preallocate") == 0
            || qstrcmp(argv[1], "--appender") == 0))
        return writeSlowlyAsAnotherProgram(argc, argv);
    return testsupport::runTests(argc, argv, [](int c, char **v) {
        tst_WriteProtocol tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, c, v);
    });
}

#include "tst_writeprotocol.moc"
