// The group files that removes, reorders and Group Manager copies write, byte for byte against
// the straightforward writer they replaced (every "is it written already?" a scan of the list),
// on small groups with gone members, names that differ only in letter case, legacy per-style
// names, Mac Roman bytes and a file of the earlier product.

#include "groups/GroupLists.h"
#include "groups/GroupManager.h"
#include "groups/GroupStore.h"
#include "platform/FontKit.h"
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
#include <QTest>

#include <algorithm>

using testsupport::Sandbox;
using namespace testsupport::groups;

namespace {

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool listHolds(const QStringList &list, const QString &name)
{
    return std::any_of(list.begin(), list.end(), [&name](const QString &held) { return sameName(held, name); });
}

// The writer as it was: the shown members, then each file member that is not installed unless
// the list written so far holds it.
QStringList referenceShown(const QStringList &fileMembers, const QStringList &shown)
{
    QStringList written;
    for (const QString &member : shown) {
        if (!member.isEmpty())
            written << member;
    }
    for (const QString &member : fileMembers) {
        if (!listHolds(written, member) && !grouplists::isInstalled(member))
            written << member;
    }
    return written;
}

// The copy as it was: each selected family added unless the target list holds it (looked for
// again before every row), then the list sorted ascending, letter case ignored, stably.
QStringList referenceCopy(QStringList target, const QStringList &selected)
{
    for (const QString &family : selected) {
        if (!family.isEmpty() && !listHolds(target, family))
            target << family;
    }
    std::stable_sort(target.begin(), target.end(),
                     [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return target;
}

QStringList rows(platform::Listbox *list)
{
    QStringList texts;
    for (int row = 0; row < list->listCount(); ++row)
        texts << list->cell(row, 0);
    return texts;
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

enum class Edit { Remove, Reverse, Copy };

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

    void writesTheSameBytes_data();
    void writesTheSameBytes();
    void installedTestFindsGoneFiles_data();
    void installedTestFindsGoneFiles();

private:
    QStringList m_legacyFiles;
};

void tst_GroupLists::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    const auto files = testsupport::FontMaker::makeLegacyNamedFamily(QStringLiteral("Quill Legacy"),
                                                                     Sandbox::tempDir() + QStringLiteral("/legacy"));
    for (const QString &file : files) {
        QCOMPARE(platform::FontKit::instance().activate(file, true), 0);
        m_legacyFiles << file;
    }
}

void tst_GroupLists::cleanupTestCase()
{
    for (const QString &file : std::as_const(m_legacyFiles))
        platform::FontKit::instance().deactivate(file);
}

void tst_GroupLists::init()
{
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
}

void tst_GroupLists::cleanup()
{
    if (groupManager *manager = groupManager::existing())
        manager->close();
}

void tst_GroupLists::writesTheSameBytes_data()
{
    QTest::addColumn<QByteArray>("group");  // the edited group's file
    QTest::addColumn<bool>("earlierForm");  // ... as a file of the earlier product (Pascal strings)
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QList<int>>("selected"); // rows of the edited list (Remove) or of the source (Copy)
    QTest::addColumn<QByteArray>("source"); // the group copied from

    QTest::newRow("remove one; gone members kept once, whatever their case")
        << QByteArray("Lightning\nGone\nAlpha Bold\ngone\nBoldface\nGONE\n") << false << Edit::Remove
        << QList<int>{1} << QByteArray();
    QTest::newRow("remove two; installed twins that differ in case both stay")
        << QByteArray("Boldface\nZeta 2\nBOLDFACE\nAlpha Bold\nboldface\n") << false << Edit::Remove
        << QList<int>{0, 4} << QByteArray();
    QTest::newRow("remove; legacy per-style names and Mac Roman bytes")
        << QByteArray("Quill Legacy Condensed Medium\n\x83psilon Sans\nZeta 2\nGone \x83t\xe9\nquill legacy\n")
        << false << Edit::Remove << QList<int>{3} << QByteArray();
    QTest::newRow("remove from a file of the earlier product")
        << (pascal("Zeta 2") + pascal("Gone") + pascal("Alpha Bold") + pascal("\x83psilon Sans")) << true
        << Edit::Remove << QList<int>{0} << QByteArray();
    QTest::newRow("reorder; gone members after the list")
        << QByteArray("Alpha Bold\nGone\nBoldface\nLightning\ngone\nQuill Legacy\n") << false << Edit::Reverse
        << QList<int>{} << QByteArray();
    QTest::newRow("copy; members held in another case and twins in the selection are not added again")
        << QByteArray("Alpha Bold\nGone\nZeta 2\n") << false << Edit::Copy << QList<int>{0, 1, 2, 3, 4, 5}
        << QByteArray("alpha bold\nBoldface\nBOLDFACE\nLightning\nZETA 2\nQuill Legacy Condensed Medium\n");
    QTest::newRow("copy some; Mac Roman and gone members")
        << QByteArray("Gone \x83t\xe9\nBoldface\ngone \x83t\xe9\n") << false << Edit::Copy << QList<int>{0, 2}
        << QByteArray("\x83psilon Sans\nDelta Light\nLightning\nGone\n");
    QTest::newRow("copy into a file of the earlier product")
        << (pascal("Lightning") + pascal("Gone") + pascal("Alpha Bold")) << true << Edit::Copy << QList<int>{0, 1}
        << QByteArray("Boldface\nlightning\n");
    QTest::newRow("copy of members held already writes nothing")
        << QByteArray("Lightning\nGone\n") << false << Edit::Copy << QList<int>{0} << QByteArray("LIGHTNING\n");
}

void tst_GroupLists::writesTheSameBytes()
{
    QFETCH(QByteArray, group);
    QFETCH(bool, earlierForm);
    QFETCH(Edit, edit);
    QFETCH(QList<int>, selected);
    QFETCH(QByteArray, source);
    const QString name = QStringLiteral("Edited");
    auto lay = [&] {
        QVERIFY(earlierForm ? writeEarlierGroup(name, group) : writeGroup(name, group));
        if (!source.isEmpty())
            QVERIFY(writeGroup(QStringLiteral("Source"), source));
    };
    lay();

    // The edit as the windows make it.
    QStringList reference;
    // A copy that adds nothing writes nothing.
    bool rewritten = true;
    if (edit == Edit::Reverse) {
        const QStringList shown = grouplists::installedMembers(name).value();
        const QStringList reversed(shown.crbegin(), shown.crend());
        QCOMPARE(grouplists::saveShown(name, reversed), GroupStore::Result::Ok);
        reference = reversed;
    } else {
        App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
        groupManager *m = groupManager::existing();
        QVERIFY(m);
        choose(m->PopupMenu2(), name);
        if (edit == Edit::Remove) {
            reference = rows(m->Listbox2());
            for (auto row = selected.crbegin(); row != selected.crend(); ++row) {
                m->Listbox2()->setSelected(*row, true);
                reference.removeAt(*row);
            }
            QTest::mouseClick(m->del2(), Qt::LeftButton);
        } else {
            choose(m->PopupMenu1(), QStringLiteral("Source"));
            QStringList chosen;
            for (int row : selected) {
                m->Listbox1()->setSelected(row, true);
                chosen << m->Listbox1()->cell(row, 0);
            }
            const QStringList held = rows(m->Listbox2());
            reference = referenceCopy(held, chosen);
            rewritten = reference.size() > held.size();
            QTest::mouseClick(m->rightbtn(), Qt::LeftButton);
        }
        m->close();
    }
    const QByteArray written = readGroup(name);

    // The same edit through the writer as it was, on the same file laid out again.
    QDir(groupsDir()).removeRecursively();
    lay();
    if (rewritten) {
        reference = referenceShown(GroupStore::members(name).value(), reference);
        QCOMPARE(GroupStore::rewrite(name, reference), GroupStore::Result::Ok);
    }
    QCOMPARE(written, readGroup(name));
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
    platform::FontKit &kit = platform::FontKit::instance();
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

QUILLORY_TEST_MAIN_APP(tst_GroupLists, App)
#include "tst_grouplists.moc"
