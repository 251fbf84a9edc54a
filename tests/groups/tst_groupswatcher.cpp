// The Groups folder's watcher: what it tells of the program's own writes and of changes made by
// another program with plain file operations (written in place, replaced by a rename, added,
// removed, renamed, the folder made and removed), each burst told once, with what the changed
// files hold as read once for every view.

#include "catalogue/CatalogueState.h"
#include "groups/GroupMembership.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/Desktop.h"
#include "platform/FileNames.h"
#include "platform/WholeFile.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;
using namespace testsupport::groups;

using Change = std::function<bool()>;
Q_DECLARE_METATYPE(GroupChanges)
Q_DECLARE_METATYPE(Change)

namespace {

// Written in place, as a plain editor or script does: the file keeps its inode.
bool writeInPlace(const QString &name, const QByteArray &bytes)
{
    QFile file(groupPath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Written beside and renamed over the group, as most editors save.
bool replaceByRename(const QString &name, const QByteArray &bytes)
{
    const QString beside = groupsDir() + QStringLiteral("/.edit-") + name;
    return writeFile(beside, bytes) && ::rename(QFile::encodeName(beside).constData(),
                                                 QFile::encodeName(groupPath(name)).constData()) == 0;
}

GroupChanges changesOf(const QSignalSpy &spy, int at)
{
    return spy.at(at).at(0).value<GroupChanges>();
}

// What the echo of a write already told is to the watcher: a file event that changes nothing a
// look compares (the group's file given the mode it has).
bool echoOf(const QString &name)
{
    const QByteArray path = QFile::encodeName(groupPath(name));
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && ::chmod(path.constData(), info.st_mode & 07777) == 0;
}

// Lets events run until file events wait to be told (a burst waits only kSettleMs).
bool eventsWaiting()
{
    QElapsedTimer waited;
    waited.start();
    while (!GroupsWatcher::instance().isPending() && waited.elapsed() < 2000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return GroupsWatcher::instance().isPending();
}

// A file of these bytes at a path of bytes, dated a minute back (so that no look takes it for
// just written).
bool writeDatedBack(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    const bool dated = ::futimens(fd, times) == 0;
    return ::close(fd) == 0 && written && dated;
}

// Appended in place, as an editor or a script adds a line.
bool appendInPlace(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

} // namespace

class tst_GroupsWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void ownWriteToldOnceAtOnce();
    void writeSoonAfterAWriteIsToldOnce();
    void otherProgram_data();
    void otherProgram();
    void burstToldOnce();
    void replacedFileStillWatched();
    void groupNamedInOtherBytesIsWatched();
    void sameSizeRewriteInTheSameTick();
    void folderMadeLaterAndRemoved();
    void groupLineFollowsAContentChange();
    void groupLineIndexMatchesAFreshRead_data();
    void groupLineIndexMatchesAFreshRead();
    void halfWrittenGroupNeverShown_data();
    void halfWrittenGroupNeverShown();
    void addUndoneElsewhereIsTold_data();
    void addUndoneElsewhereIsTold();
    void undoneChangeNamesEveryFamily_data();
    void undoneChangeNamesEveryFamily();
    void linesNotPutBackAreNamedInFull();

private:
    // What the program told the user: messages, and those with details (text, then details).
    QStringList m_messages;
    QList<QPair<QString, QString>> m_detailed;
};

void tst_GroupsWatcher::initTestCase()
{
    // Another program's change that takes out a family just added is told.
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    platform::hooks::detailedMessageBox = [this](const QString &text, const QString &details) {
        m_detailed.append({text, details});
    };
}

void tst_GroupsWatcher::init()
{
    m_messages.clear();
    m_detailed.clear();
    QDir(groupsDir()).removeRecursively();
    QVERIFY(QDir().mkpath(groupsDir()));
    QVERIFY(writeGroup(QStringLiteral("Logos"), "Alpha Bold\nBoldface\n"));
    QVERIFY(writeGroup(QStringLiteral("Sans"), "Zeta 2\n"));
    // What the folder holds now is the watcher's starting point.
    GroupsWatcher::instance().lookNow();
    QTest::qWait(GroupsWatcher::kLongestWaitMs);
    GroupsWatcher::instance().lookNow();
}

// The store's write is told before the write returns, once: its file events, which come after,
// find nothing new.
void tst_GroupsWatcher::ownWriteToldOnceAtOnce()
{
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("Logos"), {QStringLiteral("Alpha Bold")}), GroupStore::Result::Ok);
    QCOMPARE(told.count(), 1);
    QCOMPARE(changesOf(told, 0).groups, QStringList{QStringLiteral("Logos")});
    QVERIFY(!changesOf(told, 0).namesChanged);
    // What the file holds after the write, for the views to show without reading it again.
    QCOMPARE(changesOf(told, 0).entries.value(QStringLiteral("Logos")), QStringList{QStringLiteral("Boldface")});
    QCOMPARE(changesOf(told, 0).entries.size(), 1);

    QCOMPARE(GroupStore::create(QStringLiteral("New")), GroupStore::Result::Ok);
    QCOMPARE(told.count(), 2);
    QCOMPARE(changesOf(told, 1).groups, QStringList{QStringLiteral("New")});
    QVERIFY(changesOf(told, 1).namesChanged);

    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    QCOMPARE(told.count(), 2);
}

// File events still waiting when the program writes again that find the folder as its last look
// left it are the echo of its last write: the next write is told once, as the group it changed.
// Another program's change waiting then is told with the write.
void tst_GroupsWatcher::writeSoonAfterAWriteIsToldOnce()
{
    const QString logos = QStringLiteral("Logos");
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);
    QCOMPARE(GroupStore::removeMembers(logos, {QStringLiteral("Alpha Bold")}), GroupStore::Result::Ok);
    QCOMPARE(told.count(), 1);
    // A write that lasts long lets events run, and its own file events may come in then and be
    // taken in by the look that tells it: an echo is made sure of.
    QVERIFY(echoOf(logos));
    QVERIFY(eventsWaiting());
    QCOMPARE(GroupStore::addMembers(logos, {QStringLiteral("Zeta 2")}), GroupStore::Result::Ok);
    QCOMPARE(told.count(), 2);
    QCOMPARE(changesOf(told, 1).groups, QStringList{logos});

    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    QCOMPARE(told.count(), 2);
    QVERIFY(writeInPlace(QStringLiteral("Sans"), "Zeta 2\nOther\n"));
    QVERIFY(eventsWaiting());
    QCOMPARE(GroupStore::removeMembers(logos, {QStringLiteral("Zeta 2")}), GroupStore::Result::Ok);
    QCOMPARE(told.count(), 3);
    QStringList groups = changesOf(told, 2).groups;
    groups.sort();
    QCOMPARE(groups, (QStringList{logos, QStringLiteral("Sans")}));

    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    QCOMPARE(told.count(), 3);
}

void tst_GroupsWatcher::otherProgram_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<bool>("namesChanged");
    // The entries the announcement carries of the one group whose file changed (none when the
    // group names changed: every view then lists its groups anew).
    QTest::addColumn<bool>("carried");
    QTest::addColumn<QStringList>("entries");
    // The groups a second announcement names, once a group gone stood for kGoneGraceMs.
    QTest::addColumn<QStringList>("later");
    QTest::newRow("written in place") << Change([] { return writeInPlace(QStringLiteral("Logos"), "Boldface\n\nGone\n"); })
                                      << QStringList{QStringLiteral("Logos")} << false << true
                                      << QStringList{"Boldface", "", "Gone"} << QStringList();
    QTest::newRow("emptied in place") << Change([] { return writeInPlace(QStringLiteral("Sans"), ""); })
                                      << QStringList{QStringLiteral("Sans")} << false << true << QStringList{""} << QStringList();
    QTest::newRow("replaced by a rename")
        << Change([] { return replaceByRename(QStringLiteral("Logos"), "Alpha Bold\r\nBoldface\r\n"); })
        << QStringList{QStringLiteral("Logos")} << false << true << QStringList{"Alpha Bold", "Boldface"} << QStringList();
    QTest::newRow("added") << Change([] { return writeGroup(QStringLiteral("Display"), "Lightning\n"); })
                           << QStringList{QStringLiteral("Display")} << true << false << QStringList() << QStringList();
    QTest::newRow("removed") << Change([] { return QFile::remove(groupPath(QStringLiteral("Sans"))); })
                             << QStringList{QStringLiteral("Sans")} << true << false << QStringList() << QStringList();
    // Renamed by another program: the new name comes at once, the old one stands a moment longer
    // (an editor's save renames the group to a backup before it makes it anew).
    QTest::newRow("renamed")
        << Change([] { return QFile::rename(groupPath(QStringLiteral("Sans")), groupPath(QStringLiteral("Grotesque"))); })
        << QStringList{QStringLiteral("Grotesque")} << true << false << QStringList() << QStringList{QStringLiteral("Sans")};
    QTest::newRow("a sub-folder and a hidden file: no group")
        << Change([] { return QDir().mkpath(groupPath(QStringLiteral("Folder"))) && writeGroup(QStringLiteral(".hidden"), "x\n"); })
        << QStringList() << false << false << QStringList() << QStringList();
}

// Another program's change is told once it has settled, with the groups it touched.
void tst_GroupsWatcher::otherProgram()
{
    QFETCH(Change, change);
    QFETCH(QStringList, groups);
    QFETCH(bool, namesChanged);
    QFETCH(bool, carried);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, later);
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);
    QVERIFY(change());
    if (groups.isEmpty()) {
        QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
        QCOMPARE(told.count(), 0);
        return;
    }
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(changesOf(told, 0).groups, groups);
    QCOMPARE(changesOf(told, 0).namesChanged, namesChanged);
    const GroupChanges changes = changesOf(told, 0);
    QCOMPARE(changes.entries.size(), carried ? 1 : 0);
    if (carried) {
        QVERIFY(changes.entriesOf(groups.first().toUpper()));
        QCOMPARE(*changes.entriesOf(groups.first().toUpper()), entries);
    }
    if (!later.isEmpty()) {
        QTRY_COMPARE(told.count(), 2);
        QCOMPARE(changesOf(told, 1).groups, later);
        QVERIFY(changesOf(told, 1).namesChanged);
    }
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    QCOMPARE(told.count(), later.isEmpty() ? 1 : 2);
}

// Many writes in a row, to several groups, are one announcement naming them all.
void tst_GroupsWatcher::burstToldOnce()
{
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);
    for (int i = 0; i < 10; ++i) {
        QVERIFY(writeInPlace(QStringLiteral("Logos"), QByteArray("Alpha Bold\n").repeated(i + 1)));
        QVERIFY(replaceByRename(QStringLiteral("Sans"), QByteArray("Zeta 2\n").repeated(i + 1)));
        QTest::qWait(2);
    }
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(changesOf(told, 0).groups, (QStringList{QStringLiteral("Logos"), QStringLiteral("Sans")}));
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    QCOMPARE(told.count(), 1);
}

// A group file replaced by a rename (the store's own save among them) leaves the system's
// watch: it is watched again, so that a later write in place is seen.
void tst_GroupsWatcher::replacedFileStillWatched()
{
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);
    QVERIFY(replaceByRename(QStringLiteral("Logos"), "Boldface\n"));
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(GroupStore::addMembers(QStringLiteral("Sans"), {QStringLiteral("Lightning")}), GroupStore::Result::Ok);
    QCOMPARE(told.count(), 2);
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);

    QVERIFY(writeInPlace(QStringLiteral("Logos"), "Alpha Bold\n"));
    QVERIFY(writeInPlace(QStringLiteral("Sans"), "Zeta 2\n"));
    QTRY_COMPARE(told.count(), 3);
    QCOMPARE(changesOf(told, 2).groups, (QStringList{QStringLiteral("Logos"), QStringLiteral("Sans")}));
}

// A second write of the same size right after a change was told leaves the file's size and
// time as the watcher saw them: its bytes tell it.
// A group whose file name is not UTF-8 (Qt's watcher cannot name it) is watched as every other:
// another program's writes in place are told, also after the file was replaced by a rename.
void tst_GroupsWatcher::groupNamedInOtherBytesIsWatched()
{
    const QByteArray folder = QFile::encodeName(groupsDir());
    const QByteArray file = folder + "/caf\xe9";
    const QString name = platform::decodeFileName("caf\xe9");
    // Qt's removal of the folder leaves out a name that is not UTF-8.
    auto remove = qScopeGuard([&file] { ::unlink(file.constData()); });
    QVERIFY(writeDatedBack(file, "Alpha Bold\n"));
    GroupsWatcher::instance().lookNow();
    QVERIFY(GroupStore::names().contains(name));
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);

    QVERIFY(appendInPlace(file, "Boldface\n"));
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(changesOf(told, 0).groups, QStringList{name});

    QVERIFY(writeDatedBack(folder + "/.edit", "Zeta 2\n"));
    QCOMPARE(::rename((folder + "/.edit").constData(), file.constData()), 0);
    QTRY_COMPARE(told.count(), 2);
    QCOMPARE(changesOf(told, 1).groups, QStringList{name});
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);

    QVERIFY(appendInPlace(file, "Lightning\n"));
    QTRY_COMPARE(told.count(), 3);
    QCOMPARE(changesOf(told, 2).groups, QStringList{name});
    QCOMPARE(GroupStore::groupsHolding(QStringLiteral("Lightning")), QStringList{name});
}

void tst_GroupsWatcher::sameSizeRewriteInTheSameTick()
{
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("Logos"), {QStringLiteral("Boldface")}), GroupStore::Result::Ok);
    QCOMPARE(told.count(), 1);
    QVERIFY(writeInPlace(QStringLiteral("Logos"), "Boldface  \n"));
    QTRY_COMPARE(told.count(), 2);
    QCOMPARE(changesOf(told, 1).groups, QStringList{QStringLiteral("Logos")});
}

// With no Groups folder (no data folder either), the folder made later is watched from then on,
// and its removal is told as every group gone.
void tst_GroupsWatcher::folderMadeLaterAndRemoved()
{
    const QString data = Sandbox::dataDir() + QStringLiteral("/Quillory");
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);
    QVERIFY(QDir(data).removeRecursively());
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(changesOf(told, 0).groups, (QStringList{QStringLiteral("Logos"), QStringLiteral("Sans")}));
    QVERIFY(changesOf(told, 0).namesChanged);

    QVERIFY(writeGroup(QStringLiteral("Later"), "Boldface\n"));
    QTRY_COMPARE(told.count(), 2);
    QCOMPARE(changesOf(told, 1).groups, QStringList{QStringLiteral("Later")});
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    QVERIFY(writeInPlace(QStringLiteral("Later"), "Lightning\n"));
    QTRY_COMPARE(told.count(), 3);

    QVERIFY(QDir(groupsDir()).removeRecursively());
    QTRY_COMPARE(told.count(), 4);
    QCOMPARE(changesOf(told, 3).groups, QStringList{QStringLiteral("Later")});
    QVERIFY(GroupStore::names().isEmpty());
}

// The "Groups:" line's index reads only the group that changed, and answers as the files do.
void tst_GroupsWatcher::groupLineFollowsAContentChange()
{
    GroupMembership &index = GroupMembership::instance();
    QCOMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: Logos"));
    const int reads = index.rebuildCount();
    QVERIFY(writeInPlace(QStringLiteral("Sans"), "Zeta 2\nboldface\n"));
    QTRY_COMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: Logos, Sans"));
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("Logos"), {QStringLiteral("Boldface")}), GroupStore::Result::Ok);
    QCOMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: Sans"));
    QCOMPARE(index.groupLine(QStringLiteral("Alpha Bold")), QStringLiteral("Groups: Logos"));
    QCOMPARE(index.rebuildCount(), reads);
    // A group made: every file is read again.
    QVERIFY(writeGroup(QStringLiteral("Display"), "Boldface\n"));
    QTRY_COMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: Display, Sans"));
    QCOMPARE(index.rebuildCount(), reads + 1);
}

void tst_GroupsWatcher::groupLineIndexMatchesAFreshRead_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray five("Alpha Bold\nBeta Italic\nBoldface\nLightning\nZeta 2\n");
    QTest::newRow("one removed in the middle") << five << QByteArray("Alpha Bold\nBeta Italic\nLightning\nZeta 2\n");
    QTest::newRow("one added first") << five << "Delta Light\n" + five;
    QTest::newRow("a line twice, then once") << "Boldface\n" + five << five;
    QTest::newRow("once, then twice in another case") << five << five + "BOLDFACE\n";
    QTest::newRow("reversed") << five << QByteArray("Zeta 2\nLightning\nBoldface\nBeta Italic\nAlpha Bold\n");
    QTest::newRow("emptied, with empty lines") << five << QByteArray("\n\n");
    QTest::newRow("all new") << five << QByteArray("User Script\nLibrary Serif\n");
}

// However a group's lines change, the index that read only its changed lines answers as one
// that read every file again.
void tst_GroupsWatcher::groupLineIndexMatchesAFreshRead()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QStringList families{QStringLiteral("Alpha Bold"), QStringLiteral("Beta Italic"), QStringLiteral("Boldface"),
                               QStringLiteral("Lightning"), QStringLiteral("Zeta 2"), QStringLiteral("Delta Light"),
                               QStringLiteral("User Script"), QStringLiteral("Library Serif")};
    GroupMembership &index = GroupMembership::instance();
    GroupsWatcher &watcher = GroupsWatcher::instance();
    const int told = watcher.announcementCount();
    QVERIFY(writeInPlace(QStringLiteral("Logos"), before));
    QTRY_COMPARE(watcher.announcementCount(), told + 1);
    index.invalidate();
    index.groupLine(QString());
    const int reads = index.rebuildCount();
    QVERIFY(writeInPlace(QStringLiteral("Logos"), after));
    QTRY_COMPARE(watcher.announcementCount(), told + 2);
    QStringList followed;
    for (const QString &family : families)
        followed << index.groupLine(family);
    QCOMPARE(index.rebuildCount(), reads);
    index.invalidate();
    QStringList fresh;
    for (const QString &family : families)
        fresh << index.groupLine(family);
    QCOMPARE(followed, fresh);
}
void tst_GroupsWatcher::halfWrittenGroupNeverShown_data()
{
    QTest::addColumn<bool>("leases");
    QTest::newRow("leases") << true;
    QTest::newRow("no leases, as on NFS") << false;
}

// Another program rewrites Logos in place and is in the middle of it (the file cut short, still
// open for writing): no view is told of the group as it stands, the store answers the group as
// last read whole, and the change is told once the file is whole (closed, or where no lease
// tells that, once it stood still). A writer that holds the file open longer than
// platform::shared::kHeldOpenMs is waited for no more: from then on the file's standing still
// decides, as where no lease tells.
void tst_GroupsWatcher::halfWrittenGroupNeverShown()
{
    QFETCH(bool, leases);
    platform::hooks::refuseLeases = !leases;
    const auto restore = qScopeGuard([] { platform::hooks::refuseLeases = false; });
    const QString logos = QStringLiteral("Logos");
    const QStringList before{QStringLiteral("Alpha Bold"), QStringLiteral("Boldface")};
    QCOMPARE(GroupStore::members(logos), before);
    QSignalSpy told(&CatalogueState::instance(), &CatalogueState::groupFilesChanged);

    // The other program truncates the file and writes it in parts, again and again (where
    // leases tell, it holds the file open for writing all along).
    // Without leases a file that stood still for kSettleMs counts as whole: a pause of the writer
    // that long (a busy machine holding this test up between its write and its look) is beyond
    // what can be told apart, so only the looks that came sooner are held to it. With leases the
    // looks are held to it while the writer has held the file less than kHeldOpenMs (the
    // sanitizer on a busy machine makes the hundred rewrites last longer).
    QElapsedTimer held;
    held.start();
    QFile writer(groupPath(logos));
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    int looked = 0;
    bool settledTorn = false;
    for (int rewrite = 0; rewrite < 100; ++rewrite) {
        QVERIFY(writer.resize(0) && writer.seek(0));
        QVERIFY(writer.write("Alpha Bo") == 8 && writer.flush());
        QElapsedTimer sinceWrite;
        sinceWrite.start();
        QTest::qWait(2);
        const std::optional<QStringList> shown = GroupStore::members(logos);
        if (leases && held.elapsed() >= platform::shared::kHeldOpenMs) {
            // Beyond the wait for a writer: the file standing still for a moment counts as whole
            // from now on, as the other row tests.
            settledTorn = true;
            break;
        }
        if (!leases && sinceWrite.elapsed() >= platform::shared::kSettleMs - 2) {
            // A late look: the file may have been taken as whole as it stood, and kept as the
            // group's last whole read for the looks after it.
            settledTorn = true;
            continue;
        }
        ++looked;
        // A group that reads as none says why (a look at which no read was taken at all).
        QVERIFY2(shown.has_value(), qPrintable(GroupStore::lastFailure()));
        if (!settledTorn) {
            QCOMPARE(told.count(), 0);
            QCOMPARE(shown, before);
        } else {
            QVERIFY(shown == before || shown == QStringList{QStringLiteral("Alpha Bo")});
        }
    }
    QVERIFY(looked > 0);
    QVERIFY(writer.write("ld\nBoldface\nZeta 2\n") > 0);
    writer.close();
    if (settledTorn)
        QTRY_VERIFY(told.count() > 0 && changesOf(told, told.count() - 1).entriesOf(logos)
                    && changesOf(told, told.count() - 1).entriesOf(logos)->size() == 3);
    else
        QTRY_COMPARE(told.count(), 1);
    const GroupChanges changes = changesOf(told, told.count() - 1);
    QCOMPARE(changes.groups, QStringList{logos});
    QVERIFY(changes.entriesOf(logos));
    QCOMPARE(*changes.entriesOf(logos),
             (QStringList{QStringLiteral("Alpha Bold"), QStringLiteral("Boldface"), QStringLiteral("Zeta 2")}));
    QCOMPARE(GroupStore::members(logos)->size(), 3);
}

void tst_GroupsWatcher::addUndoneElsewhereIsTold_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("told");
    const QString undone = QStringLiteral("The family 'Zeta 2', added to the group 'Logos', was taken out of it again by "
                                          "another program, which saved its file '%1'.")
                               .arg(groupPath(QStringLiteral("Logos")));
    QTest::newRow("saved by rename from what was read before the add")
        << Change([] { return replaceByRename(QStringLiteral("Logos"), "Alpha Bold\nBoldface\nOther\n"); })
        << QStringList{undone};
    QTest::newRow("rewritten in place from what was read before the add")
        << Change([] { return writeInPlace(QStringLiteral("Logos"), "Alpha Bold\nBoldface\nOther\n"); })
        << QStringList{undone};
    QTest::newRow("saved with it")
        << Change([] { return replaceByRename(QStringLiteral("Logos"), "Alpha Bold\nBoldface\nZeta 2\nOther\n"); })
        << QStringList();
    QTest::newRow("removed by the program itself") << Change([] {
        return GroupStore::removeMembers(QStringLiteral("Logos"), {QStringLiteral("zeta 2")}) == GroupStore::Result::Ok;
    }) << QStringList();
}

// Just after the program added Zeta 2 to Logos, another program's save puts the group back
// without it: the user is told once, naming the family and the group, and nothing is added back.
void tst_GroupsWatcher::addUndoneElsewhereIsTold()
{
    QFETCH(Change, change);
    QFETCH(QStringList, told);
    QCOMPARE(GroupStore::addMembers(QStringLiteral("Logos"), {QStringLiteral("Zeta 2")}, GroupStore::Placement::Sorted),
             GroupStore::Result::Ok);
    QVERIFY(readGroup(QStringLiteral("Logos")).contains("Zeta 2"));
    QTest::qWait(20);
    QVERIFY(change());
    const QByteArray changed = readGroup(QStringLiteral("Logos"));
    QTest::qWait(3 * GroupsWatcher::kLongestWaitMs);
    QCOMPARE(m_messages, told);
    QCOMPARE(readGroup(QStringLiteral("Logos")), changed);
}

void tst_GroupsWatcher::undoneChangeNamesEveryFamily_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("detailed");
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("Undone %1").arg(i, 2, 10, QLatin1Char('0'));
    const QString path = groupPath(QStringLiteral("Logos"));
    QTest::newRow("twelve added, taken out again")
        << true << twelve
        << QStringLiteral("The 12 families 'Undone 01', 'Undone 02', 'Undone 03', 'Undone 04' and 8 more, added to the "
                          "group 'Logos', were taken out of it again by another program, which saved its file '%1'.")
               .arg(path)
        << true;
    QTest::newRow("twelve removed, put back")
        << false << twelve
        << QStringLiteral("The 12 families 'Undone 01', 'Undone 02', 'Undone 03', 'Undone 04' and 8 more, removed from "
                          "the group 'Logos', were put back into it by another program, which saved its file '%1'.")
               .arg(path)
        << true;
    QTest::newRow("three added, each named")
        << true << twelve.mid(0, 3)
        << QStringLiteral("The families 'Undone 01', 'Undone 02' and 'Undone 03', added to the group 'Logos', were "
                          "taken out of it again by another program, which saved its file '%1'.")
               .arg(path)
        << false;
    const QString longName = QStringLiteral("Undone ") + QString(70, QLatin1Char('x'));
    QTest::newRow("a name longer than the message shows")
        << true << QStringList{longName}
        << QStringLiteral("The family '%1\u2026', added to the group 'Logos', was taken out of it again by another "
                          "program, which saved its file '%2'.")
               .arg(longName.left(59), path)
        << true;
}

// Another program's save undoes a change of the program's to many families: the message says
// how many and names the first few, and its details name every one of them, whole.
void tst_GroupsWatcher::undoneChangeNamesEveryFamily()
{
    QFETCH(bool, adding);
    QFETCH(QStringList, families);
    QFETCH(QString, told);
    QFETCH(bool, detailed);
    const QString logos = QStringLiteral("Logos");
    if (!adding) {
        QVERIFY(writeGroup(logos, "Alpha Bold\nBoldface\n" + families.join(QLatin1Char('\n')).toUtf8() + '\n'));
        GroupsWatcher::instance().lookNow();
    }
    const QByteArray before = readGroup(logos);
    QCOMPARE(adding ? GroupStore::addMembers(logos, families) : GroupStore::removeMembers(logos, families),
             GroupStore::Result::Ok);
    QTest::qWait(20);
    QVERIFY(replaceByRename(logos, before));
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.size() + m_detailed.size(), 1, 3 * GroupsWatcher::kLongestWaitMs);
    if (detailed) {
        QCOMPARE(m_detailed.constFirst().first, told);
        QCOMPARE(m_detailed.constFirst().second, families.join(QLatin1Char('\n')));
    } else {
        QCOMPARE(m_messages, QStringList{told});
    }
}

// Lines another program wrote while the program saved, which cannot be put back (the group is
// gone): the message counts them and names the first few, its details every one.
void tst_GroupsWatcher::linesNotPutBackAreNamedInFull()
{
    QStringList lines;
    for (int i = 1; i <= 7; ++i)
        lines << QStringLiteral("Late %1").arg(i);
    const QString path = groupPath(QStringLiteral("Gone"));
    GroupStore::putBackLateLines(path, QByteArray(), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    QTRY_COMPARE_WITH_TIMEOUT(m_detailed.size(), 1, 15000);
    QCOMPARE(m_detailed.constFirst().first,
             QStringLiteral("Another program wrote to the group 'Gone' while Quillory saved it, and the 7 lines 'Late 1', "
                            "'Late 2', 'Late 3', 'Late 4' and 3 more could not be put back into its file: the file '%1' "
                            "no longer exists.")
                 .arg(path));
    QCOMPARE(m_detailed.constFirst().second, lines.join(QLatin1Char('\n')));
    QVERIFY(m_messages.isEmpty());
}

QUILLORY_TEST_MAIN(tst_GroupsWatcher)
#include "tst_groupswatcher.moc"
