// The group files that the Group Manager's "-" and ">" write, byte for byte: only the members
// they name are removed or added, on small groups with gone members, names that differ only in
// letter case, legacy per-style names, Mac Roman bytes and a file of the earlier product; the
// installed test that the lists apply; and a list brought from one reading of a group to the
// next by the rows that differ.

#include "fonts/FontKit.h"
#include "groups/GroupLists.h"
#include "groups/GroupManager.h"
#include "groups/GroupStore.h"
#include "platform/Listbox.h"
#include "shell/App.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;
using namespace testsupport::groups;

namespace {

// Selects the rows that show these families (exactly as shown).
void select(platform::Listbox *list, const QStringList &families)
{
    for (int row = 0; row < list->listCount(); ++row) {
        if (families.contains(list->cell(row, 0)))
            list->setSelected(row, true);
    }
}

void choose(QComboBox *popup, const QString &group)
{
    for (int row = 1; row < popup->count(); ++row) {
        if (popup->itemText(row) == group) {
            popup->setCurrentIndex(row);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no group ") + group));
}

enum class Edit { Remove, Copy };

} // namespace

Q_DECLARE_METATYPE(Edit)

class tst_GroupLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void managerEditsOnlyTheirMembers_data();
    void managerEditsOnlyTheirMembers();
    void installedTestFindsGoneFiles_data();
    void installedTestFindsGoneFiles();
    void membersInAFolderNamedInOtherBytes_data();
    void membersInAFolderNamedInOtherBytes();
    void listFollowsChangedMembers_data();
    void listFollowsChangedMembers();

private:
    QStringList m_legacyFiles;
};

void tst_GroupLists::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    const auto files = testsupport::FontMaker::makeLegacyNamedFamily(QStringLiteral("Quill Legacy"),
                                                                     Sandbox::tempDir() + QStringLiteral("/legacy"));
    for (const QString &file : files) {
        QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);
        m_legacyFiles << file;
    }
}

void tst_GroupLists::cleanupTestCase()
{
    for (const QString &file : std::as_const(m_legacyFiles))
        fonts::FontKit::instance().deactivate(file);
}

void tst_GroupLists::init()
{
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    GroupStore::forgetChanges(); // the last test's changes went with its folder
}

void tst_GroupLists::cleanup()
{
    if (groupManager *manager = groupManager::existing())
        manager->close();
}

void tst_GroupLists::managerEditsOnlyTheirMembers_data()
{
    QTest::addColumn<QByteArray>("group");  // the edited group's file
    QTest::addColumn<bool>("earlierForm");  // ... as a file of the earlier product (Pascal strings)
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("selected"); // families selected in the edited list (Remove) or the source (Copy)
    QTest::addColumn<QByteArray>("source"); // the group copied from
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("remove one; gone members stay, each line in its place")
        << QByteArray("Lightning\nGone\nAlpha Bold\ngone\nBoldface\nGONE\n") << false << Edit::Remove
        << QStringList{"Boldface"} << QByteArray() << QByteArray("Lightning\nGone\nAlpha Bold\ngone\nGONE\n");
    QTest::newRow("remove two; installed twins that differ in case stay")
        << QByteArray("Boldface\nZeta 2\nBOLDFACE\nAlpha Bold\nboldface\n") << false << Edit::Remove
        << QStringList{"Alpha Bold", "Zeta 2"} << QByteArray() << QByteArray("Boldface\nBOLDFACE\nboldface\n");
    QTest::newRow("remove one of twins: every line naming it goes")
        << QByteArray("Boldface\nZeta 2\nBOLDFACE\n") << false << Edit::Remove << QStringList{"BOLDFACE"} << QByteArray()
        << QByteArray("Zeta 2\n");
    QTest::newRow("remove; a legacy per-style name is another member, Mac Roman bytes kept")
        << QByteArray("Quill Legacy Condensed Medium\n\x83psilon Sans\nZeta 2\nGone \x83t\xe9\nquill legacy\n")
        << false << Edit::Remove << QStringList{"quill legacy"} << QByteArray()
        << QByteArray("Quill Legacy Condensed Medium\n\x83psilon Sans\nZeta 2\nGone \x83t\xe9\n");
    QTest::newRow("remove from a file of the earlier product: an ordinary file after")
        << (pascal("Zeta 2") + pascal("Gone") + pascal("Alpha Bold") + pascal("\x83psilon Sans")) << true
        << Edit::Remove << QStringList{"Alpha Bold"} << QByteArray() << QByteArray("Zeta 2\nGone\n\xC3\x89psilon Sans\n");
    QTest::newRow("copy; behind the file's lines in the list's order, members held in any case skipped")
        << QByteArray("Alpha Bold\nGone\nZeta 2\n") << false << Edit::Copy
        << QStringList{"alpha bold", "Boldface", "BOLDFACE", "Lightning", "ZETA 2", "Quill Legacy Condensed Medium"}
        << QByteArray("alpha bold\nBoldface\nBOLDFACE\nLightning\nZETA 2\nQuill Legacy Condensed Medium\n")
        << QByteArray("Alpha Bold\nGone\nZeta 2\nBoldface\nLightning\nQuill Legacy Condensed Medium\n");
    QTest::newRow("copy some; Mac Roman and gone members stay")
        << QByteArray("Gone \x83t\xe9\nBoldface\ngone \x83t\xe9\n") << false << Edit::Copy
        << QStringList{"Delta Light", QStringLiteral("Épsilon Sans")}
        << QByteArray("\x83psilon Sans\nDelta Light\nLightning\nGone\n")
        << QByteArray("Gone \x83t\xe9\nBoldface\ngone \x83t\xe9\nDelta Light\n\xC3\x89psilon Sans\n");
    QTest::newRow("copy into a file of the earlier product")
        << (pascal("Lightning") + pascal("Gone") + pascal("Alpha Bold")) << true << Edit::Copy
        << QStringList{"Boldface", "lightning"} << QByteArray("Boldface\nlightning\n")
        << QByteArray("Lightning\nGone\nAlpha Bold\nBoldface\n");
    QTest::newRow("copy of members held already writes nothing")
        << QByteArray("Lightning\nGone\n") << false << Edit::Copy << QStringList{"LIGHTNING"} << QByteArray("LIGHTNING\n")
        << QByteArray("Lightning\nGone\n");
}

void tst_GroupLists::managerEditsOnlyTheirMembers()
{
    QFETCH(QByteArray, group);
    QFETCH(bool, earlierForm);
    QFETCH(Edit, edit);
    QFETCH(QStringList, selected);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, written);
    const QString name = QStringLiteral("Edited");
    QVERIFY(earlierForm ? writeEarlierGroup(name, group) : writeGroup(name, group));
    if (!source.isEmpty())
        QVERIFY(writeGroup(QStringLiteral("Source"), source));

    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    groupManager *m = groupManager::existing();
    QVERIFY(m);
    choose(m->PopupMenu2(), name);
    if (edit == Edit::Remove) {
        select(m->Listbox2(), selected);
        QCOMPARE(m->Listbox2()->selCount(), selected.size());
        QTest::mouseClick(m->del2(), Qt::LeftButton);
    } else {
        choose(m->PopupMenu1(), QStringLiteral("Source"));
        select(m->Listbox1(), selected);
        QCOMPARE(m->Listbox1()->selCount(), selected.size());
        QTest::mouseClick(m->rightbtn(), Qt::LeftButton);
    }
    QCOMPARE(readGroup(name), written);
    QCOMPARE(GroupStore::isEarlierForm(name), earlierForm && group == written);
    // The list shows the installed members the file holds.
    QStringList shown;
    for (int row = 0; row < m->Listbox2()->listCount(); ++row)
        shown << m->Listbox2()->cell(row, 0);
    QCOMPARE(shown, GroupStore::sortedAscending(grouplists::installedMembers(name).value()));
    m->close();
}

// A group whose members' files lie in one folder: a file removed and a link whose target went
// since the fonts were listed are not installed, whether each file is asked after or the
// folder is read once (a large group).
void tst_GroupLists::installedTestFindsGoneFiles_data()
{
    QTest::addColumn<int>("copies"); // lines per family
    QTest::newRow("a few members") << 1;
    QTest::newRow("many members in one folder") << 150;
}

void tst_GroupLists::installedTestFindsGoneFiles()
{
    QFETCH(int, copies);
    using testsupport::FontMaker::makeFontFile;
    const QString dir = Sandbox::tempDir() + QStringLiteral("/shared %1").arg(copies);
    const QString targets = Sandbox::tempDir() + QStringLiteral("/targets %1").arg(copies);
    const QString kept = makeFontFile(QStringLiteral("Kept Face"), dir);
    const QString removed = makeFontFile(QStringLiteral("Removed Face"), dir);
    const QString target = makeFontFile(QStringLiteral("Linked Face"), targets);
    const QString link = dir + QStringLiteral("/linked.ttf");
    QVERIFY(QFile::link(target, link));
    fonts::FontKit &kit = fonts::FontKit::instance();
    for (const QString &file : {kept, removed, link})
        QCOMPARE(kit.activate(file, true), 0);
    QCOMPARE(QFileInfo(kit.familyFile(QStringLiteral("Linked Face"))).fileName(), QStringLiteral("linked.ttf"));

    QByteArray lines;
    for (int i = 0; i < copies; ++i)
        lines += "Kept Face\nRemoved Face\nlinked face\n";
    QVERIFY(writeGroup(QStringLiteral("Shared"), lines + "Alpha Bold\nNobody\n"));
    QVERIFY(QFile::remove(removed));
    QVERIFY(QFile::remove(target));

    QStringList expected(copies, QStringLiteral("Kept Face"));
    expected << QStringLiteral("Alpha Bold");
    QCOMPARE(grouplists::installedMembers(QStringLiteral("Shared")).value(), expected);
    for (const QString &file : {kept, removed, link})
        kit.deactivate(file);
}

void tst_GroupLists::membersInAFolderNamedInOtherBytes_data()
{
    QTest::addColumn<int>("copies"); // lines of the family
    QTest::newRow("a few members") << 1;
    QTest::newRow("many members in one folder") << 300;
}

// A family installed in a folder whose name is not UTF-8 (a Latin-1 name copied from an old
// disk) is listed by the kit, and a group naming it counts it as installed, whether its file is
// asked after or its folder read once.
void tst_GroupLists::membersInAFolderNamedInOtherBytes()
{
    QFETCH(int, copies);
    const QByteArray folder = QFile::encodeName(Sandbox::userFontsDir()) + "/Caf\xe9 " + QByteArray::number(copies);
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    fonts::FontKit &kit = fonts::FontKit::instance();
    auto removeFolder = qScopeGuard([&] {
        ::unlink((folder + "/cafe.ttf").constData());
        ::rmdir(folder.constData());
        kit.refreshFolder(Sandbox::userFontsDir());
    });
    const QByteArray font = testsupport::FontMaker::makeFont(QStringLiteral("Cafe Latin"));
    const int fd = ::open((folder + "/cafe.ttf").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, font.constData(), size_t(font.size())), ssize_t(font.size()));
    ::close(fd);
    kit.refreshFolder(Sandbox::userFontsDir());
    QTRY_VERIFY(kit.families().contains(QStringLiteral("Cafe Latin")));

    QVERIFY(grouplists::isInstalled(QStringLiteral("Cafe Latin")));
    QVERIFY(writeGroup(QStringLiteral("Cafes"), QByteArray("Cafe Latin\n").repeated(copies) + "Alpha Bold\n"));
    QStringList expected(copies, QStringLiteral("Cafe Latin"));
    expected << QStringLiteral("Alpha Bold");
    QCOMPARE(grouplists::installedMembers(QStringLiteral("Cafes")).value(), expected);
}

// A list made from one reading of a group's members shows the installed ones of the next,
// sorted, whichever way it gets there: rows of members that did not change stay (a selected one
// stays selected), twins that differ in case are rows of their own, and many new members have
// the list made anew.
void tst_GroupLists::listFollowsChangedMembers_data()
{
    QTest::addColumn<QStringList>("shown"); // the members the list was made from
    QTest::addColumn<QStringList>("members"); // the members read next
    QTest::addColumn<bool>("known"); // the list knows what it was made from

    const QStringList five{"Lightning", "Gone", "Alpha Bold", "Boldface", "Zeta 2"};
    QTest::newRow("one removed") << five << QStringList{"Lightning", "Gone", "Boldface", "Zeta 2"} << true;
    QTest::newRow("one appended, one not installed")
        << five << (five + QStringList{"Delta Light", "Nobody"}) << true;
    QTest::newRow("moved in the file") << five << QStringList{"Zeta 2", "Lightning", "Gone", "Alpha Bold", "Boldface"}
                                       << true;
    QTest::newRow("one removed, the same family appended in another case")
        << five << QStringList{"Lightning", "Gone", "Boldface", "Zeta 2", "ALPHA BOLD"} << true;
    QTest::newRow("one of twins that differ in case removed")
        << QStringList{"Boldface", "Zeta 2", "BOLDFACE", "boldface"} << QStringList{"Boldface", "Zeta 2", "boldface"}
        << true;
    QTest::newRow("one of two equal lines removed")
        << QStringList{"Zeta 2", "Boldface", "Zeta 2"} << QStringList{"Boldface", "Zeta 2"} << true;
    QTest::newRow("all removed") << five << QStringList() << true;
    QStringList many = five;
    for (int i = 0; i < 70; ++i)
        many << (i % 2 ? QStringLiteral("Delta Light") : QStringLiteral("Nobody %1").arg(i));
    QTest::newRow("many appended") << five << many << true;
    QTest::newRow("made from an unknown reading") << QStringList{"Boldface", "Zeta 2"} << five << false;
}

void tst_GroupLists::listFollowsChangedMembers()
{
    QFETCH(QStringList, shown);
    QFETCH(QStringList, members);
    QFETCH(bool, known);
    platform::Listbox list;
    list.setColumnCount(2);
    for (const QString &family : GroupStore::sortedAscending(grouplists::installedOf(shown))) {
        list.addRow(family);
        list.setCell(list.lastIndex(), 1, family);
    }
    const int boldface = int(grouplists::columnTexts(&list, 0).indexOf(QStringLiteral("Boldface")));
    if (boldface >= 0)
        list.setSelected(boldface, true);

    grouplists::showMembers(&list, 2, known ? std::optional<QStringList>(shown) : std::nullopt, members);

    const QStringList expected = GroupStore::sortedAscending(grouplists::installedOf(members));
    QCOMPARE(grouplists::columnTexts(&list, 0), expected);
    QCOMPARE(grouplists::columnTexts(&list, 1), expected);
    const int kept = int(expected.indexOf(QStringLiteral("Boldface")));
    QCOMPARE(list.selectedRows(), boldface >= 0 && kept >= 0 ? QList<int>{kept} : QList<int>());
}

QUILLORY_TEST_MAIN_APP(tst_GroupLists, App)
#include "tst_grouplists.moc"
