// The index behind the "Groups:" line: the same answers as reading every group file at each
// question, read once, and read again after a group is written, after another program changes
// the Groups folder and after the installed families change.

#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "groups/GroupMembership.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>

using testsupport::Sandbox;
using namespace testsupport::groups;

namespace {

// The line as a reading of every group file gives it: each line equal to the family, or whose
// installed family is the family, names its group.
QString readEveryFile(const QString &family)
{
    fonts::FontKit &kit = fonts::FontKit::instance();
    QStringList holders;
    for (const GroupStore::Group &group : GroupStore::allGroups()) {
        for (const QString &member : group.entries.value_or(QStringList())) {
            if (!member.isEmpty() && !family.isEmpty()
                && (QString::compare(member, family, Qt::CaseInsensitive) == 0
                    || QString::compare(kit.familyName(member), family, Qt::CaseInsensitive) == 0))
                holders << group.name;
        }
    }
    return holders.isEmpty() ? QStringLiteral("Groups: none") : QStringLiteral("Groups: ") + holders.join(QStringLiteral(", "));
}

// The Groups folder's time put back, as if it last changed a while ago.
void ageGroupsFolder()
{
    const std::filesystem::path folder(QFile::encodeName(groupsDir()).toStdString());
    std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(30));
}

QStringList m_legacyFiles;

void activateLegacyFamily()
{
    const auto files = testsupport::FontMaker::makeLegacyNamedFamily(QStringLiteral("Quill Legacy"),
                                                                     Sandbox::tempDir() + QStringLiteral("/legacy"));
    for (const QString &file : files) {
        QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);
        m_legacyFiles << file;
    }
}

} // namespace

class tst_GroupMembership : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersAsReadingEveryFile();
    void readsTheFilesOnlyAfterAChange();
    void indexesALargeGroupBetweenEvents();
};

void tst_GroupMembership::init()
{
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    GroupStore::forgetChanges(); // the last test's changes went with its folder
}

void tst_GroupMembership::cleanup()
{
    for (const QString &file : std::as_const(m_legacyFiles))
        fonts::FontKit::instance().deactivate(file);
    m_legacyFiles.clear();
}

void tst_GroupMembership::answersAsReadingEveryFile()
{
    activateLegacyFamily();
    QVERIFY(writeGroup(QStringLiteral("Sans"), "Alpha Bold\nBOLDFACE\n\nQuill Legacy Condensed Medium\nGone Family\n"));
    QVERIFY(writeGroup(QStringLiteral("Display"), "alpha bold\nalpha bold\n \xc3\x89psilon Sans\nquill legacy\n"));
    QVERIFY(writeGroup(QStringLiteral("Roman"), "\x83psilon Sans\nZeta 2\r\nQuill Legacy Condensed Medium\n"));
    QVERIFY(writeEarlierGroup(QStringLiteral("Earlier"), pascal("Boldface") + pascal("") + pascal("Lightning")));
    QVERIFY(writeGroup(QStringLiteral("Empty"), ""));
    QVERIFY(writeGroup(QStringLiteral(".hidden"), "Alpha Bold\n"));
    QVERIFY(QDir().mkpath(groupPath(QStringLiteral("Folder"))));

    QStringList families = fonts::FontKit::instance().families();
    families << QStringLiteral("Quill Legacy Condensed Medium") << QStringLiteral("quill legacy")
             << QStringLiteral("Gone Family") << QStringLiteral(" Épsilon Sans") << QStringLiteral("gone family")
             << QString() << QStringLiteral("Zeta");
    for (const QString &family : std::as_const(families))
        QCOMPARE(GroupMembership::instance().groupLine(family), readEveryFile(family));
    // Among them: a group that names a family twice, legacy names, a file of the earlier product.
    GroupMembership &index = GroupMembership::instance();
    QCOMPARE(index.groupsNaming(QStringLiteral("ALPHA BOLD")).count(QStringLiteral("Display")), 2);
    QCOMPARE(index.groupsNaming(QStringLiteral("Quill Legacy")).size(), 3);
    QCOMPARE(index.groupsNaming(QStringLiteral("Lightning")), QStringList{QStringLiteral("Earlier")});
}

void tst_GroupMembership::readsTheFilesOnlyAfterAChange()
{
    GroupMembership &index = GroupMembership::instance();
    QVERIFY(writeGroup(QStringLiteral("Sans"), "Alpha Bold\n"));
    ageGroupsFolder();
    QCOMPARE(index.groupLine(QStringLiteral("Alpha Bold")), QStringLiteral("Groups: Sans"));
    const int reads = index.rebuildCount();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(index.groupLine(QStringLiteral("alpha bold")), QStringLiteral("Groups: Sans"));
    QCOMPARE(index.groupsNaming(QStringLiteral("Boldface")), QStringList());
    QCOMPARE(index.rebuildCount(), reads);

    // Another program adds a group: the folder's time moved.
    QVERIFY(writeGroup(QStringLiteral("Other"), "Boldface\nalpha bold\n"));
    QCOMPARE(index.groupLine(QStringLiteral("Alpha Bold")), QStringLiteral("Groups: Other, Sans"));
    ageGroupsFolder();
    QCOMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: Other"));
    const int afterOther = index.rebuildCount();
    QVERIFY(afterOther > reads);
    QCOMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: Other"));
    QCOMPARE(index.rebuildCount(), afterOther);

    // The program writes a group.
    QCOMPARE(GroupStore::addMembers(QStringLiteral("Sans"), {QStringLiteral("Boldface")}), GroupStore::Result::Ok);
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("Sans"), {QStringLiteral("Alpha Bold")}), GroupStore::Result::Ok);
    ageGroupsFolder();
    QCOMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: Other, Sans"));
    QCOMPARE(index.groupLine(QStringLiteral("Alpha Bold")), QStringLiteral("Groups: Other"));

    // A family activated later: its legacy name, written before, now names it.
    QVERIFY(writeGroup(QStringLiteral("Legacy"), "Quill Legacy Condensed Medium\n"));
    ageGroupsFolder();
    QCOMPARE(index.groupLine(QStringLiteral("Quill Legacy")), QStringLiteral("Groups: none"));
    activateLegacyFamily();
    QCOMPARE(index.groupLine(QStringLiteral("Quill Legacy")), QStringLiteral("Groups: Legacy"));

    // The folder gone, and made again.
    QVERIFY(QDir(groupsDir()).removeRecursively());
    QCOMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: none"));
    QVERIFY(writeGroup(QStringLiteral("Again"), "Boldface\n"));
    QCOMPARE(index.groupLine(QStringLiteral("Boldface")), QStringLiteral("Groups: Again"));
}

void tst_GroupMembership::indexesALargeGroupBetweenEvents()
{
    GroupMembership &index = GroupMembership::instance();
    // Another program's writes below are told as they are made, not at a moment of the
    // watcher's own while the index is made (a change told then has the indexing start over,
    // and the reading given up may still tell an end when it comes in): the index is waited
    // for, never a count of ends told.
    GroupsWatcher &watcher = GroupsWatcher::instance();
    // Some megabytes of members: more than one slice of indexing on any machine.
    QByteArray large;
    for (int i = 0; i < 200000; ++i)
        large += "Member Family " + QByteArray::number(i) + '\n';
    large += "Alpha Bold\n";
    QVERIFY(writeGroup(QStringLiteral("Large"), large));
    QVERIFY(writeGroup(QStringLiteral("Sans"), "Alpha Bold\n"));
    ageGroupsFolder();
    watcher.lookNow();

    QSignalSpy known(&index, &GroupMembership::known);
    QVERIFY(!index.makeKnown());
    QVERIFY(!index.isKnown());
    // Events run while the index is made.
    bool ranMeanwhile = false;
    QTimer::singleShot(0, &index, [&] { ranMeanwhile = !index.isKnown(); });
    QTRY_VERIFY_WITH_TIMEOUT(index.isKnown(), 60000);
    QVERIFY(!known.isEmpty());
    QVERIFY(ranMeanwhile);
    QVERIFY(index.makeKnown());
    QCOMPARE(index.groupLine(QStringLiteral("Alpha Bold")), QStringLiteral("Groups: Large, Sans"));
    QCOMPARE(index.groupLine(QStringLiteral("member family 199999")), QStringLiteral("Groups: Large"));

    // A question meanwhile is answered at once, and the end is told still.
    QVERIFY(writeGroup(QStringLiteral("Other"), "Member Family 7\n"));
    watcher.lookNow();
    qsizetype told = known.size();
    QVERIFY(!index.makeKnown());
    QCOMPARE(index.groupLine(QStringLiteral("Member Family 7")), QStringLiteral("Groups: Large, Other"));
    QTRY_VERIFY_WITH_TIMEOUT(known.size() > told, 60000);

    // A group written meanwhile has the indexing start over from the files.
    QVERIFY(writeGroup(QStringLiteral("Later"), "Alpha Bold\n"));
    watcher.lookNow();
    told = known.size();
    QVERIFY(!index.makeKnown());
    QCOMPARE(GroupStore::addMembers(QStringLiteral("Sans"), {QStringLiteral("Zeta")}), GroupStore::Result::Ok);
    QTRY_VERIFY_WITH_TIMEOUT(index.isKnown(), 60000);
    QVERIFY(known.size() > told);
    QCOMPARE(index.groupLine(QStringLiteral("Zeta")), QStringLiteral("Groups: Sans"));
    QCOMPARE(index.groupLine(QStringLiteral("Alpha Bold")), QStringLiteral("Groups: Large, Later, Sans"));
}

QUILLORY_TEST_MAIN(tst_GroupMembership)
#include "tst_groupmembership.moc"
