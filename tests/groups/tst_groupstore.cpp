// The group store on real files in the sandbox's Groups folder: the two file forms, which
// items are groups, names confined to the folder and compared ignoring case, and writes that
// are edits of the file as it is: every line they do not touch kept, whole files put in place,
// and said.

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "groups/GroupStore.h"
#include "platform/FileNames.h"
#include "platform/FolderItem.h"
#include "platform/MacRoman.h"
#include "platform/SharedFile.h"
#include "platform/WholeFile.h"
#include "support/FileSystems.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;
using namespace testsupport::groups;
using GroupStore::Result;

Q_DECLARE_METATYPE(GroupStore::Result)

namespace {

QString dataFolder() { return Sandbox::dataDir() + QStringLiteral("/Quillory"); }

enum class Marker { None, Attribute, Sidecar };
enum class Item { File, Link, Folder };
enum class Edit { AddAtEnd, AddSorted, Remove, Move };

// Writes a group file, marked as the earlier product's the given way; false when the file
// system keeps no extended attributes.
bool writeGroup(const QString &name, const QByteArray &bytes, Marker marker)
{
    if (marker == Marker::Sidecar)
        return writeEarlierGroup(name, bytes);
    if (!writeFile(groupPath(name), bytes))
        return false;
    if (marker == Marker::Attribute)
        return platform::FolderItem(groupPath(name)).setMacTypeAndCreator(QStringLiteral("typr"), QStringLiteral("tyff"));
    return true;
}

// A file named by raw bytes (a name that need not be UTF-8) in the Groups folder.
bool writeRawNamed(const QByteArray &name, const QByteArray &bytes)
{
    if (!QDir().mkpath(groupsDir()))
        return false;
    const QByteArray path = QFile::encodeName(groupsDir()) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray readRawNamed(const QByteArray &name)
{
    const QByteArray path = QFile::encodeName(groupsDir()) + '/' + name;
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return file.readAll();
}

// Every name in the Groups folder, as bytes.
QList<QByteArray> rawNames()
{
    // Qt's own listing leaves out names that are not UTF-8: the system's lists them all (the
    // processes' turn file aside).
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(QFile::encodeName(groupsDir()).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != ".." && name != groupfiles::kTurnFileName)
                names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class tst_GroupStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readsBothForms_data();
    void readsBothForms();
    void whichItemsAreGroups();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();
    void namesIgnoreLetterCase();
    void addKeepsEveryMemberSorted();
    void addToEarlierFormLeavesAnOrdinaryFile_data();
    void addToEarlierFormLeavesAnOrdinaryFile();
    void writesAreWholeAndAnnounced();
    void anEditWaitingForAWriterLetsEventsRun();
    void leftoversOfCutShortSaves_data();
    void leftoversOfCutShortSaves();
    void theFileAnEditSwappedOutIsNoLeftover();
    void editsChangeOnlyWhatTheySay_data();
    void editsChangeOnlyWhatTheySay();
    void linesKeepTheirBytes_data();
    void linesKeepTheirBytes();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void unreadableGroupsSayWhy_data();
    void unreadableGroupsSayWhy();
};

void tst_GroupStore::init()
{
    QDir(dataFolder()).removeRecursively();
}

void tst_GroupStore::readsBothForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Marker>("marker");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("LF") << QByteArray("Alpha\nBeta\n") << Marker::None << QStringList{"Alpha", "Beta"};
    QTest::newRow("CRLF") << QByteArray("Alpha\r\nBeta\r\n") << Marker::None << QStringList{"Alpha", "Beta"};
    QTest::newRow("CR") << QByteArray("Alpha\rBeta\r") << Marker::None << QStringList{"Alpha", "Beta"};
    QTest::newRow("mixed, last line without end")
        << QByteArray("Alpha\rBeta\r\nGamma\nDelta") << Marker::None << QStringList{"Alpha", "Beta", "Gamma", "Delta"};
    QTest::newRow("empty lines kept as entries, blanks kept")
        << QByteArray("Alpha\n\n Beta \n") << Marker::None << QStringList{"Alpha", "", " Beta "};
    QTest::newRow("empty file") << QByteArray() << Marker::None << QStringList{""};
    QTest::newRow("byte order mark, comma in a name")
        << QByteArray("\xEF\xBB\xBF" "Foo, Inc Sans\n") << Marker::None << QStringList{"Foo, Inc Sans"};
    QTest::newRow("Mac Roman line") << QByteArray("\x83psilon\n") << Marker::None << QStringList{"Épsilon"};

    QTest::newRow("earlier form, UTF-8 and Mac Roman")
        << pascal("Alpha") + pascal("\xC3\x89psilon") + pascal("\x83psilon") << Marker::Sidecar
        << QStringList{"Alpha", "Épsilon", "Épsilon"};
    QTest::newRow("earlier form, an empty string between")
        << pascal("Alpha") + pascal("") + pascal("Beta") << Marker::Sidecar << QStringList{"Alpha", "", "Beta"};
    QTest::newRow("earlier form, last string cut short")
        << pascal("Alpha") + QByteArray("\x09" "Bet") << Marker::Sidecar << QStringList{"Alpha", "Bet"};
    QTest::newRow("earlier form, empty file") << QByteArray() << Marker::Sidecar << QStringList{""};
    QTest::newRow("earlier form, no line ends taken as such")
        << pascal("A\nB") << Marker::Sidecar << QStringList{"A\nB"};
    QTest::newRow("earlier form in the extended attribute")
        << pascal("Alpha") + pascal("Beta") << Marker::Attribute << QStringList{"Alpha", "Beta"};
}

void tst_GroupStore::readsBothForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Marker, marker);
    QFETCH(QStringList, entries);
    if (!writeGroup(QStringLiteral("G"), bytes, marker))
        QSKIP("The file system keeps no extended attributes.");

    QCOMPARE(GroupStore::isEarlierForm(QStringLiteral("G")), marker != Marker::None);
    QCOMPARE(GroupStore::entries(QStringLiteral("G")), std::optional<QStringList>(entries));
    QStringList members = entries;
    members.removeAll(QString());
    QCOMPARE(GroupStore::members(QStringLiteral("G")), std::optional<QStringList>(members));
    QCOMPARE(GroupStore::names(), QStringList{QStringLiteral("G")});
}

// Only visible regular files are groups (no editor's backup, "Sans~"), in the folder's order; one
// too large is listed and not read; nothing that would never end a read (a pipe, a link to a device) is opened.
void tst_GroupStore::whichItemsAreGroups()
{
    QCOMPARE(GroupStore::names(), QStringList());
    QCOMPARE(GroupStore::allMembers(), QStringList());

    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Alpha Bold\nBeta Italic\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Empty")), ""));
    QVERIFY(writeFile(groupPath(QStringLiteral(".hidden")), "Alpha Bold\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans~")), "Alpha Bold\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Sub/Inner")), "Alpha Bold\n"));
    writeGroup(QStringLiteral("Old"), pascal("Lightning"), Marker::Sidecar);
    QVERIFY(::mkfifo(QFile::encodeName(groupPath(QStringLiteral("Pipe"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), groupPath(QStringLiteral("Zero"))));
    QVERIFY(QFile::link(groupPath(QStringLiteral("Sans")), groupPath(QStringLiteral("Link to Sans"))));
    QVERIFY(makeLargeFile(groupPath(QStringLiteral("Large")), 64 * 1024 * 1024));

    QStringList expected;
    const platform::FolderItem folder(groupsDir());
    for (int i = 1; i <= folder.count(); ++i) {
        const QString name = folder.item(i).name();
        if (QStringList{"Sans", "Empty", "Old", "Link to Sans", "Large"}.contains(name))
            expected << name;
    }
    QCOMPARE(expected.size(), 5);
    QCOMPARE(GroupStore::names(), expected);

    QCOMPARE(GroupStore::entries(QStringLiteral("Large")), std::nullopt);
    QCOMPARE(GroupStore::entries(QStringLiteral("Pipe")), std::nullopt);
    QCOMPARE(GroupStore::entries(QStringLiteral("Zero")), std::nullopt);
    QCOMPARE(GroupStore::members(QStringLiteral("Old")), std::optional<QStringList>(QStringList{"Lightning"}));
    QStringList holding = expected;
    holding.removeIf([](const QString &name) { return name != QLatin1String("Sans") && name != QLatin1String("Link to Sans"); });
    QCOMPARE(GroupStore::groupsHolding(QStringLiteral("alpha bold")), holding);
    QCOMPARE(GroupStore::allMembers().count(QStringLiteral("Alpha Bold")), 2);
    QVERIFY(GroupStore::allMembers().contains(QStringLiteral("Lightning")));

    // A large group is not written over by an add that could not read it.
    QCOMPARE(GroupStore::addMembers(QStringLiteral("Large"), {QStringLiteral("Alpha Bold")}), Result::Failed);
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("Large"), {QStringLiteral("Alpha Bold")}), Result::Failed);
    QCOMPARE(QFileInfo(groupPath(QStringLiteral("Large"))).size(), 64 * 1024 * 1024);
}

void tst_GroupStore::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("parent") << "../Outside";
    QTest::newRow("absolute") << "/tmp/x";
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("hidden") << ".hidden";
    QTest::newRow("an editor's backup") << "Real~";
}

// A name that would leave the Groups folder, or hide the group, is refused by every write;
// nothing is written anywhere.
void tst_GroupStore::unsafeNamesAreRefused()
{
    QFETCH(QString, name);
    QVERIFY(writeFile(groupPath(QStringLiteral("Real")), "Alpha Bold\n"));
    QVERIFY(writeFile(dataFolder() + QStringLiteral("/Outside"), "kept\n"));
    QSignalSpy changed(&CatalogueState::instance(), &CatalogueState::groupsChanged);

    QVERIFY(!GroupStore::isValidName(name));
    QCOMPARE(GroupStore::create(name), Result::BadName);
    QCOMPARE(GroupStore::rename(QStringLiteral("Real"), name), Result::BadName);
    QCOMPARE(GroupStore::duplicate(QStringLiteral("Real"), name), Result::BadName);
    QCOMPARE(GroupStore::addMembers(name, {QStringLiteral("x")}, GroupStore::Placement::AtEnd, true), Result::BadName);
    QCOMPARE(GroupStore::addMembers(name, {QStringLiteral("x")}, GroupStore::Placement::Sorted), Result::BadName);
    QCOMPARE(GroupStore::removeMembers(name, {QStringLiteral("x")}), Result::BadName);
    QCOMPARE(GroupStore::moveMembers(name, {QStringLiteral("x")}, QStringLiteral("y")), Result::BadName);
    QCOMPARE(GroupStore::remove(name), Result::BadName);
    QCOMPARE(GroupStore::entries(name), std::nullopt);

    QCOMPARE(changed.count(), 0);
    QCOMPARE(readFile(dataFolder() + QStringLiteral("/Outside")), QByteArray("kept\n"));
    QCOMPARE(QDir(groupsDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Real")});
}

// Names that differ only in letter case are one group: found either way, and no new or
// renamed group ever takes the place of another.
void tst_GroupStore::namesIgnoreLetterCase()
{
    QCOMPARE(GroupStore::create(QStringLiteral("Sans")), Result::Ok);
    QCOMPARE(GroupStore::create(QStringLiteral("Serif")), Result::Ok);
    QVERIFY(GroupStore::addMembers(QStringLiteral("SERIF"), {QStringLiteral("Library Serif")}) == Result::Ok);
    QCOMPARE(readFile(groupPath(QStringLiteral("Serif"))), QByteArray("Library Serif\n"));

    QCOMPARE(GroupStore::create(QStringLiteral("sans")), Result::Exists);
    QCOMPARE(GroupStore::rename(QStringLiteral("Sans"), QStringLiteral("serif")), Result::Exists);
    QCOMPARE(GroupStore::duplicate(QStringLiteral("Sans"), QStringLiteral("SERIF")), Result::Exists);
    QCOMPARE(readFile(groupPath(QStringLiteral("Serif"))), QByteArray("Library Serif\n"));

    // A change of letter case renames the group itself.
    QCOMPARE(GroupStore::rename(QStringLiteral("sans"), QStringLiteral("SANS")), Result::Ok);
    QCOMPARE(GroupStore::names().count(), 2);
    QVERIFY(GroupStore::names().contains(QStringLiteral("SANS")));
    QCOMPARE(GroupStore::existingName(QStringLiteral("Sans")), QStringLiteral("SANS"));

    // Nothing of the new name may stand in the folder, a group or not.
    QVERIFY(QDir().mkpath(groupPath(QStringLiteral("Folder"))));
    QCOMPARE(GroupStore::create(QStringLiteral("Folder")), Result::Exists);
    QCOMPARE(GroupStore::rename(QStringLiteral("SANS"), QStringLiteral("Folder")), Result::Exists);
    QVERIFY(QFileInfo(groupPath(QStringLiteral("Folder"))).isDir());
}

// Adding keeps every member, installed or not, and writes the group sorted; a family the
// group holds in any letter case leaves the file byte for byte.
void tst_GroupStore::addKeepsEveryMemberSorted()
{
    const QByteArray before("Zeta 2\r\nNot Installed Anywhere\n\nalpha bold");
    QVERIFY(writeFile(groupPath(QStringLiteral("G")), before));

    const auto sorted = GroupStore::Placement::Sorted;
    QCOMPARE(GroupStore::addMembers(QStringLiteral("g"), {QStringLiteral("ALPHA BOLD")}, sorted), Result::Unchanged);
    QCOMPARE(readFile(groupPath(QStringLiteral("G"))), before);

    QCOMPARE(GroupStore::addMembers(QStringLiteral("G"), {QStringLiteral("Beta Italic")}, sorted), Result::Ok);
    QCOMPARE(readFile(groupPath(QStringLiteral("G"))),
             QByteArray("alpha bold\r\nBeta Italic\r\nNot Installed Anywhere\r\nZeta 2\r\n"));

    QCOMPARE(GroupStore::addMembers(QStringLiteral("Gone"), {QStringLiteral("Beta Italic")}, sorted), Result::Missing);
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Gone"))));
}

void tst_GroupStore::addToEarlierFormLeavesAnOrdinaryFile_data()
{
    QTest::addColumn<Marker>("marker");
    QTest::newRow("type in a sidecar") << Marker::Sidecar;
    QTest::newRow("type in the extended attribute") << Marker::Attribute;
}

void tst_GroupStore::addToEarlierFormLeavesAnOrdinaryFile()
{
    QFETCH(Marker, marker);
    const QByteArray epsilon = platform::unicodeToMacRoman(QStringLiteral("Épsilon Sans"));
    if (!writeGroup(QStringLiteral("Old"), pascal("Zeta 2") + pascal(epsilon) + pascal("Gone Face"), marker))
        QSKIP("The file system keeps no extended attributes.");

    QCOMPARE(GroupStore::addMembers(QStringLiteral("Old"), {QStringLiteral("Alpha Bold")}, GroupStore::Placement::Sorted),
             Result::Ok);

    QVERIFY(!GroupStore::isEarlierForm(QStringLiteral("Old")));
    QCOMPARE(platform::FolderItem(groupPath(QStringLiteral("Old"))).macType(), QString());
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("._Old"))));
    // The one order of the program's lists: letter case ignored, then by character.
    QCOMPARE(QString::fromUtf8(readFile(groupPath(QStringLiteral("Old")))),
             QStringLiteral("Alpha Bold\nGone Face\nZeta 2\nÉpsilon Sans\n"));
    QCOMPARE(GroupStore::names(), QStringList{QStringLiteral("Old")});
}

// Every write is one whole file put in place with no events run meanwhile, and one
// groupsChanged; a write that does nothing says nothing.
void tst_GroupStore::writesAreWholeAndAnnounced()
{
    QSignalSpy changed(&CatalogueState::instance(), &CatalogueState::groupsChanged);
    bool eventRan = false;
    QTimer::singleShot(0, this, [&eventRan] { eventRan = true; });

    QCOMPARE(GroupStore::create(QStringLiteral("A")), Result::Ok);
    QCOMPARE(readFile(groupPath(QStringLiteral("A"))), QByteArray());
    // A family given twice, or held already in another case, is added once.
    QCOMPARE(GroupStore::addMembers(QStringLiteral("A"), {"Beta", "", "Alpha", "beta"}), Result::Ok);
    QCOMPARE(readFile(groupPath(QStringLiteral("A"))), QByteArray("Beta\nAlpha\n"));
    QCOMPARE(GroupStore::addMembers(QStringLiteral("A"), {QStringLiteral("Gamma")}), Result::Ok);
    QCOMPARE(GroupStore::addMembers(QStringLiteral("A"), {QStringLiteral("gamma")}), Result::Unchanged);
    QCOMPARE(GroupStore::moveMembers(QStringLiteral("A"), {QStringLiteral("gamma")}, QStringLiteral("Beta")), Result::Ok);
    QCOMPARE(GroupStore::moveMembers(QStringLiteral("A"), {QStringLiteral("Gamma")}, QStringLiteral("Beta")),
             Result::Unchanged);
    QCOMPARE(GroupStore::duplicate(QStringLiteral("A"), QStringLiteral("B")), Result::Ok);
    QCOMPARE(readFile(groupPath(QStringLiteral("B"))), QByteArray("Gamma\nBeta\nAlpha\n"));
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("B"), {QStringLiteral("BETA")}), Result::Ok);
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("B"), {QStringLiteral("Beta")}), Result::Unchanged);
    QCOMPARE(readFile(groupPath(QStringLiteral("B"))), QByteArray("Gamma\nAlpha\n"));
    QCOMPARE(GroupStore::rename(QStringLiteral("B"), QStringLiteral("C")), Result::Ok);
    QCOMPARE(GroupStore::addMembers(QStringLiteral("D"), {"Delta"}), Result::Missing);
    QCOMPARE(GroupStore::removeMembers(QStringLiteral("D"), {"Delta"}), Result::Missing);
    QCOMPARE(GroupStore::addMembers(QStringLiteral("D"), {"Delta"}, GroupStore::Placement::AtEnd, true), Result::Ok);
    QCOMPARE(readFile(groupPath(QStringLiteral("D"))), QByteArray("Delta\n"));
    QCOMPARE(GroupStore::remove(QStringLiteral("C")), Result::Ok);
    QCOMPARE(GroupStore::remove(QStringLiteral("C")), Result::Missing);
    QCOMPARE(GroupStore::names().size(), 2);

    // Quick edits let no event run (a slow one may: anEditWaitingForAWriterLetsEventsRun); on a
    // loaded machine one of these can be slow, so the events are not counted here.
    QCOMPARE(changed.count(), 9);
    // No temporary file is left beside the groups; the processes' turn file stays.
    QCOMPARE(QDir(groupsDir()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QLatin1String(groupfiles::kTurnFileName), QStringLiteral("A"), QStringLiteral("D")}));
    QTRY_VERIFY(eventRan);
}

// Another program holds the group open for writing when an edit begins: the edit waits for it
// with the window's events running, and lands on what the program wrote before it let go.
void tst_GroupStore::anEditWaitingForAWriterLetsEventsRun()
{
    QVERIFY(writeGroup(QStringLiteral("Held"), "Alpha\n", Marker::None));
    const int writer = ::open(QFile::encodeName(groupPath(QStringLiteral("Held"))).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(writer >= 0);
    bool editing = true;
    bool wroteDuringEdit = false;
    bool closed = false;
    QTimer::singleShot(300, this, [&] {
        wroteDuringEdit = editing && ::write(writer, "Written\n", 8) == 8;
        closed = ::close(writer) == 0;
    });
    const Result added = GroupStore::addMembers(QStringLiteral("Held"), {QStringLiteral("Added")});
    editing = false;
    QTRY_VERIFY(closed);
    QCOMPARE(added, Result::Ok);
    QVERIFY(wroteDuringEdit);
    QCOMPARE(readFile(groupPath(QStringLiteral("Held"))), QByteArray("Alpha\nWritten\nAdded\n"));
}

// Every visible regular file is a group, whatever its name; only the writer's own temporary
// files (regular files named exactly as it names them) are removed at start, and a hidden file,
// link or folder of anyone else stays, whatever its name begins with.
void tst_GroupStore::leftoversOfCutShortSaves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Item>("item");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("kept");

    QTest::newRow("version after a dot, beside its stem") << "Logos.2024v2" << Item::File << true << true;
    QTest::newRow("word after a dot, beside its stem") << "Sans.Script" << Item::File << true << true;
    QTest::newRow("six random letters, beside its stem") << "Sans.SRCLrj" << Item::File << true << true;
    QTest::newRow("dot in a name, no stem") << "Notes.Better" << Item::File << true << true;
    QTest::newRow("writer's temporary file") << ".quillory-save-a1B2c3" << Item::File << false << false;
    QTest::newRow("writer's temporary file, letters only") << ".quillory-save-AbCdEf" << Item::File << false << false;
    QTest::newRow("the prefix alone") << ".quillory-save" << Item::File << false << true;
    QTest::newRow("the prefix and its dash alone") << ".quillory-save-" << Item::File << false << true;
    QTest::newRow("user's notes") << ".quillory-saved-notes" << Item::File << false << true;
    QTest::newRow("user's backup") << ".quillory-save-Logos-backup" << Item::File << false << true;
    QTest::newRow("five characters") << ".quillory-save-AbCdE" << Item::File << false << true;
    QTest::newRow("seven characters") << ".quillory-save-AbCdEfG" << Item::File << false << true;
    QTest::newRow("a character the writer never uses") << ".quillory-save-AbC_Ef" << Item::File << false << true;
    QTest::newRow("a letter that is not ASCII") << ".quillory-save-AbCdÉf" << Item::File << false << true;
    QTest::newRow("a link named as the writer's") << ".quillory-save-AbCdEf" << Item::Link << false << true;
    QTest::newRow("a folder named as the writer's") << ".quillory-save-AbCdEf" << Item::Folder << false << true;
    QTest::newRow("another program's hidden file") << ".directory" << Item::File << false << true;
    QTest::newRow("the processes' turn file") << groupfiles::kTurnFileName << Item::File << false << true;
}

void tst_GroupStore::leftoversOfCutShortSaves()
{
    QFETCH(QString, name);
    QFETCH(Item, item);
    QFETCH(bool, group);
    QFETCH(bool, kept);
    QVERIFY(writeFile(groupPath(QStringLiteral("Logos")), "Alpha Bold\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Zeta 2\n"));
    const QString target = dataFolder() + QStringLiteral("/link target");
    switch (item) {
    case Item::File:
        QVERIFY(writeFile(groupPath(name), "Beta Italic\n"));
        break;
    case Item::Link:
        QVERIFY(writeFile(target, "Beta Italic\n"));
        QVERIFY(QFile::link(target, groupPath(name)));
        break;
    case Item::Folder:
        QVERIFY(writeFile(groupPath(name) + QStringLiteral("/inner"), "Beta Italic\n"));
        break;
    }

    QStringList groups{QStringLiteral("Logos"), QStringLiteral("Sans")};
    if (group)
        groups << name;
    QCOMPARE(GroupStore::sortedAscending(GroupStore::names()), GroupStore::sortedAscending(groups));
    QCOMPARE(GroupStore::groupsHolding(QStringLiteral("Beta Italic")), group ? QStringList{name} : QStringList());

    GroupStore::removeLeftovers();
    QCOMPARE(QFileInfo(groupPath(name)).exists() || QFileInfo(groupPath(name)).isSymLink(), kept);
    if (item == Item::Link)
        QCOMPARE(readFile(target), QByteArray("Beta Italic\n"));
    if (item == Item::Folder)
        QCOMPARE(readFile(groupPath(name) + QStringLiteral("/inner")), QByteArray("Beta Italic\n"));
    QCOMPARE(GroupStore::sortedAscending(GroupStore::names()), GroupStore::sortedAscending(groups));
    QCOMPARE(readGroup(QStringLiteral("Logos")), QByteArray("Alpha Bold\n"));
}

// An edit has just swapped its new file in, and the file it replaced lies under the temporary
// name while the edit watches it. A start of another copy of the program that did not get its turn
// on the groups meanwhile removes what saves cut short left, but not that file, which the edit
// holds locked as it held its temporary file while it wrote it; a line that another program that
// holds it open writes into it 0.3 s later is not lost: the file goes back in place and the edit is
// applied again, or, once the edit has landed, the line is put back into the group.
void tst_GroupStore::theFileAnEditSwappedOutIsNoLeftover()
{
    QVERIFY(writeGroup(QStringLiteral("Alpha"), "First Member\n"));
    const QString leftover = QStringLiteral(".quillory-save-Left01");
    QVERIFY(writeFile(groupPath(leftover), "half a save\n"));
    const QStringList temporaries{QStringLiteral(".quillory-save-*")};
    const QDir groups(groupsDir());
    int exchanges = 0;
    QStringList before;
    QStringList after;
    std::atomic<bool> wrote = false;
    std::thread writer;
    platform::hooks::afterExchange = [&] {
        if (++exchanges > 1)
            return;
        before = groups.entryList(temporaries, QDir::Files | QDir::Hidden);
        before.removeAll(leftover);
        platform::removeSaveLeftovers(groupsDir());
        after = groups.entryList(temporaries, QDir::Files | QDir::Hidden);
        // The other program opens the file the swap took out for writing and writes a while later.
        if (before.size() != 1)
            return;
        const QByteArray replaced = QFile::encodeName(groups.filePath(before.first()));
        writer = std::thread([&wrote, replaced] {
            const int late = ::open(replaced.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            wrote = late >= 0 && ::write(late, "Late Line\n", 10) == 10;
            ::close(late);
        });
    };
    const Result added = GroupStore::addMembers(QStringLiteral("Alpha"), {QStringLiteral("Added")});
    platform::hooks::afterExchange = nullptr;
    if (writer.joinable())
        writer.join();
    QVERIFY2(added == Result::Ok, qPrintable(GroupStore::lastFailure()));
    QCOMPARE(before.size(), 1);
    QCOMPARE(after, before);
    QVERIFY(wrote);
    // Every line once, whichever came first.
    const auto lines = [] {
        QList<QByteArray> held = readGroup(QStringLiteral("Alpha")).split('\n');
        std::sort(held.begin(), held.end());
        return held;
    };
    QTRY_COMPARE(lines(), (QList<QByteArray>{"", "Added", "First Member", "Late Line"}));
    QTRY_VERIFY(!platform::shared::LateWrites::instance().hasUntold());
    QCOMPARE(lines(), (QList<QByteArray>{"", "Added", "First Member", "Late Line"}));
    QCOMPARE(groups.entryList(QDir::Files | QDir::Hidden),
             (QStringList{QLatin1String(groupfiles::kTurnFileName), QStringLiteral("Alpha")}));
}

// Each edit changes what it says in the file as it is, and nothing else: every other line
// keeps its bytes (Latin-1, Mac Roman), its place and the file's line end.
void tst_GroupStore::editsChangeOnlyWhatTheySay_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("anchor"); // Move: before this member; "after:" and a name: after it
    QTest::addColumn<QByteArray>("after");

    const QByteArray logos("Ann Script\nTimes New Roman\nDejaVu Serif\n");
    QTest::newRow("remove one, another program's line kept")
        << logos << Edit::Remove << QStringList{"Ann Script"} << "" << QByteArray("Times New Roman\nDejaVu Serif\n");
    QTest::newRow("remove: every line naming it, in any case, and no other")
        << QByteArray("Boldface\nZeta 2\nBOLDFACE\nboldface\nBoldface Two\n") << Edit::Remove
        << QStringList{"Boldface"} << "" << QByteArray("Zeta 2\nBoldface Two\n");
    QTest::newRow("remove: Latin-1 and Mac Roman lines and CRLF kept")
        << QByteArray("Caf\xE9\r\nAnn Script\r\nGone \x83t\xE9\r\n") << Edit::Remove << QStringList{"Ann Script"} << ""
        << QByteArray("Caf\xE9\r\nGone \x83t\xE9\r\n");
    QTest::newRow("remove a line that is not UTF-8 by its name")
        << QByteArray("\x83psilon\nZeta 2\n") << Edit::Remove << QStringList{QStringLiteral("Épsilon")} << ""
        << QByteArray("Zeta 2\n");
    QTest::newRow("remove what no line names: the file as it was")
        << QByteArray("Zeta 2\n\nCaf\xE9") << Edit::Remove << QStringList{"Beta Italic"} << ""
        << QByteArray("Zeta 2\n\nCaf\xE9");
    QTest::newRow("add behind the file's lines, in the order given, each once")
        << QByteArray("Zeta 2\nCaf\xE9\n") << Edit::AddAtEnd << QStringList{"Beta", "zeta 2", "Alpha", "beta"} << ""
        << QByteArray("Zeta 2\nCaf\xE9\nBeta\nAlpha\n");
    QTest::newRow("add to a last line without its line end")
        << QByteArray("Zeta 2\r\nAlpha") << Edit::AddAtEnd << QStringList{"Beta"} << ""
        << QByteArray("Zeta 2\r\nAlpha\r\nBeta\r\n");
    QTest::newRow("add sorted: the file as it is, sorted")
        << QByteArray("Zeta 2\nCaf\xE9\nAlpha\n") << Edit::AddSorted << QStringList{"Beta"} << ""
        << QByteArray("Alpha\nBeta\nCaf\xE9\nZeta 2\n");
    QTest::newRow("move before a member; a member not shown stays")
        << QByteArray("A\nGone\nB\nC\n") << Edit::Move << QStringList{"C"} << "B" << QByteArray("A\nGone\nC\nB\n");
    QTest::newRow("move after a member when none follows")
        << QByteArray("A\nB\nGone\nC\nLater\n") << Edit::Move << QStringList{"A"} << "after:C"
        << QByteArray("B\nGone\nC\nA\nLater\n");
    QTest::newRow("move several: every line of each, in the order given")
        << QByteArray("A\nb\nC\nB\nD\n") << Edit::Move << QStringList{"B", "A"} << "D"
        << QByteArray("C\nb\nB\nA\nD\n");
    QTest::newRow("move with the anchor gone: to the end")
        << QByteArray("A\nB\nC\n") << Edit::Move << QStringList{"A"} << "Gone" << QByteArray("B\nC\nA\n");
    QTest::newRow("move: a Latin-1 line keeps its bytes and place")
        << QByteArray("Caf\xE9\nB\nC\n") << Edit::Move << QStringList{"B"} << "after:C"
        << QByteArray("Caf\xE9\nC\nB\n");
    QTest::newRow("move a Mac Roman line: its bytes move with it")
        << QByteArray("\x83psilon\nB\nC\n") << Edit::Move << QStringList{QStringLiteral("Épsilon")} << "after:C"
        << QByteArray("B\nC\n\x83psilon\n");
    QTest::newRow("move to where it stands: the file as it was")
        << QByteArray("A\r\nB\r\n\r\nC") << Edit::Move << QStringList{"B"} << "C" << QByteArray("A\r\nB\r\n\r\nC");
}

void tst_GroupStore::editsChangeOnlyWhatTheySay()
{
    QFETCH(QByteArray, before);
    QFETCH(Edit, edit);
    QFETCH(QStringList, families);
    QFETCH(QString, anchor);
    QFETCH(QByteArray, after);
    QVERIFY(writeFile(groupPath(QStringLiteral("G")), before));

    Result result = Result::Failed;
    switch (edit) {
    case Edit::AddAtEnd:
        result = GroupStore::addMembers(QStringLiteral("G"), families);
        break;
    case Edit::AddSorted:
        result = GroupStore::addMembers(QStringLiteral("G"), families, GroupStore::Placement::Sorted);
        break;
    case Edit::Remove:
        result = GroupStore::removeMembers(QStringLiteral("G"), families);
        break;
    case Edit::Move:
        result = anchor.startsWith(QLatin1String("after:"))
            ? GroupStore::moveMembers(QStringLiteral("G"), families, QString(), anchor.mid(6))
            : GroupStore::moveMembers(QStringLiteral("G"), families, anchor);
        break;
    }
    QCOMPARE(result, before == after ? Result::Unchanged : Result::Ok);
    QCOMPARE(readFile(groupPath(QStringLiteral("G"))), after);
    // Nothing else is left in the folder.
    QCOMPARE(QDir(groupsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QLatin1String(groupfiles::kTurnFileName), QStringLiteral("G")}));
}

// A member the file holds goes back as the bytes of its line, with the file's own line end; an
// added one is UTF-8; an edit that changes nothing leaves the file as it was.
void tst_GroupStore::linesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("added"); // added sorted
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("Latin-1 member kept after an add")
        << QByteArray("Caf\xE9\nZeta 2\n") << "Alpha Bold" << QByteArray("Alpha Bold\nCaf\xE9\nZeta 2\n");
    QTest::newRow("new member in UTF-8, CRLF kept")
        << QByteArray("Zeta 2\r\n\x83psilon\r\n") << QStringLiteral("Épsilon Sans")
        << QByteArray("Zeta 2\r\n\x83psilon\r\n\xC3\x89psilon Sans\r\n");
    QTest::newRow("no change, no write: blank lines and no last line end kept")
        << QByteArray("Zeta 2\r\n\r\nCaf\xE9") << "zeta 2" << QByteArray("Zeta 2\r\n\r\nCaf\xE9");
}

void tst_GroupStore::linesKeepTheirBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, added);
    QFETCH(QByteArray, after);
    QVERIFY(writeFile(groupPath(QStringLiteral("G")), before));

    QCOMPARE(GroupStore::addMembers(QStringLiteral("G"), {added}, GroupStore::Placement::Sorted),
             before == after ? Result::Unchanged : Result::Ok);
    QCOMPARE(readFile(groupPath(QStringLiteral("G"))), after);
}

// File names are bytes: a group whose name is not UTF-8 is listed, read, written back into the
// same file, renamed and deleted. Its content keeps the Mac Roman rule.
void tst_GroupStore::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Latin-1") << QByteArray("caf\xE9");
    QTest::newRow("stray bytes only") << QByteArray("\xFF\xFE");
    QTest::newRow("UTF-8 with a stray byte") << QByteArray("Caf\xC3\xA9 \xE9t\xE9");
    QTest::newRow("looks like an escape") << QByteArray("\xED\xB3\xA9");
}

void tst_GroupStore::namesThatAreNotUtf8()
{
    QFETCH(QByteArray, name);
    QVERIFY(writeRawNamed(name, "Alpha Bold\n\x83psilon\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Zeta 2\n"));

    const QStringList names = GroupStore::names();
    QCOMPARE(names.size(), 2);
    const QString group = names.at(names.at(0) == QLatin1String("Sans") ? 1 : 0);
    QCOMPARE(platform::encodeFileName(group), name);
    QCOMPARE(GroupStore::entries(group), std::optional<QStringList>(QStringList{"Alpha Bold", "Épsilon"}));
    QCOMPARE(GroupStore::groupsHolding(QStringLiteral("alpha bold")), QStringList{group});
    QVERIFY(GroupStore::whyUnreadable(group).isEmpty());

    // Written back into the same file: no second file appears.
    QCOMPARE(GroupStore::addMembers(group, {QStringLiteral("Beta Italic")}, GroupStore::Placement::Sorted), Result::Ok);
    QCOMPARE(readRawNamed(name), QByteArray("Alpha Bold\nBeta Italic\n\x83psilon\n"));
    QList<QByteArray> both{QByteArrayLiteral("Sans"), name};
    std::sort(both.begin(), both.end());
    QCOMPARE(rawNames(), both);

    QCOMPARE(GroupStore::rename(group, QStringLiteral("Cafe")), Result::Ok);
    QCOMPARE(readGroup(QStringLiteral("Cafe")), QByteArray("Alpha Bold\nBeta Italic\n\x83psilon\n"));
    QCOMPARE(GroupStore::rename(QStringLiteral("Cafe"), group), Result::Ok);
    QCOMPARE(readRawNamed(name), QByteArray("Alpha Bold\nBeta Italic\n\x83psilon\n"));
    QCOMPARE(GroupStore::remove(group), Result::Ok);
    QCOMPARE(rawNames(), QList<QByteArray>{"Sans"});
}

// A group that cannot be listed says why, naming it; the reader refuses it at once.
void tst_GroupStore::unreadableGroupsSayWhy_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("why"); // a part of the sentence; empty: it reads

    QTest::newRow("reads") << "Sans" << "";
    QTest::newRow("over the limit") << "Large" << "The group 'Large' could not be read: larger than";
    QTest::newRow("no read permission") << "Locked" << "The group 'Locked' could not be read: Permission denied.";
    QTest::newRow("gone") << "Gone" << "The group 'Gone' no longer exists.";
    QTest::newRow("a pipe is no group") << "Pipe" << "The group 'Pipe' no longer exists.";
}

void tst_GroupStore::unreadableGroupsSayWhy()
{
    QFETCH(QString, group);
    QFETCH(QString, why);
    QVERIFY(writeFile(groupPath(QStringLiteral("Sans")), "Alpha Bold\n"));
    QVERIFY(makeLargeFile(groupPath(QStringLiteral("Large")), 64 * 1024 * 1024));
    QVERIFY(writeFile(groupPath(QStringLiteral("Locked")), "Alpha Bold\n"));
    QVERIFY(QFile::setPermissions(groupPath(QStringLiteral("Locked")), QFileDevice::WriteOwner));
    QVERIFY(::mkfifo(QFile::encodeName(groupPath(QStringLiteral("Pipe"))).constData(), 0600) == 0);
    // Permissions bind the superuser as well.
    testsupport::PermissionsBind bind;
    QVERIFY(bind.ok());

    const QString said = GroupStore::whyUnreadable(group);
    QVERIFY2(why.isEmpty() ? said.isEmpty() : said.startsWith(why), qPrintable(said));
    QCOMPARE(GroupStore::entries(group).has_value(), why.isEmpty());
}

QUILLORY_TEST_MAIN(tst_GroupStore)
#include "tst_groupstore.moc"
