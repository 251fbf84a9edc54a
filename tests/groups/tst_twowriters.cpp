// Two writers on one group: a window lists the group, another program then changes its file, and
// the user's command edits the file as it is now. Every member the command does not touch stays,
// with its bytes (a Latin-1 line stays Latin-1) and its place; a list as shown is never written.

#include "groups/GroupEditorPanel.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/FontKit.h"
#include "platform/Listbox.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using testsupport::Sandbox;
using namespace testsupport::groups;

namespace {

enum class Command {
    ManagerRemove,
    ManagerCopy,
    ManagerDuplicate,
    EditorRemove,
    EditorReorder,
    EditorDrop,
    SidebarDrop,
    AddToGroup,
    Rename,
};

FontViewerWindow *window() { return FontViewerWindow::instance(); }

int rowOf(const platform::Listbox *list, const QString &family, int column = 0)
{
    for (int row = 0; row < list->listCount(); ++row) {
        if (list->cell(row, column) == family)
            return row;
    }
    return -1;
}

void choose(QComboBox *popup, const QString &group)
{
    const int row = popup->findText(group);
    QVERIFY(row > 0);
    popup->setCurrentIndex(row);
}

// Another program adds lines to the end of the group's file.
void appendElsewhere(const QString &group, const QByteArray &lines)
{
    QFile file(groupPath(group));
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(lines), lines.size());
}

// Moves the group editor's selected member rows to just above `row` by dragging them.
void dragMembersAbove(int row)
{
    platform::Listbox *members = window()->editgroupslistbox();
    dropOnList(members, QString(), members->visualRect(members->listModel()->index(row, 0)).topLeft() + QPoint(4, 2));
}

// The group as the windows list it first: three installed members and a Latin-1 line of a
// family that is not installed.
const QByteArray kLogos("Alpha Bold\nCaf\xE9\nBoldface\nLightning\n");
// What another program appends meanwhile: an installed family and another Latin-1 line.
const QByteArray kAppended("Zeta 2\nNouveaut\xE9\n");

QStringList messages;

} // namespace

Q_DECLARE_METATYPE(Command)

class tst_TwoWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void removalKeepsWhatAnotherProgramAppended();
    void commandEditsTheFileAsItIsNow_data();
    void commandEditsTheFileAsItIsNow();

private:
    QStringList m_fontFiles;
};

void tst_TwoWriters::initTestCase()
{
    platform::hooks::messageBox = [](const QString &text) { messages << text; };
    const QString dir = Sandbox::tempDir() + QStringLiteral("/two writers");
    for (const QString &family : {QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")}) {
        const QString file = testsupport::FontMaker::makeFontFile(family, dir);
        QCOMPARE(platform::FontKit::instance().activate(file, true), 0);
        m_fontFiles << file;
    }
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_TwoWriters::cleanupTestCase()
{
    for (const QString &file : std::as_const(m_fontFiles))
        platform::FontKit::instance().deactivate(file);
}

void tst_TwoWriters::init()
{
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    messages.clear();
}

void tst_TwoWriters::cleanup()
{
    if (groupManager *m = groupManager::existing())
        m->close();
    if (renameGroupWindow *dialog = renameGroupWindow::existing())
        dialog->close();
    window()->PopupMenu1()->setCurrentIndex(0);
    QCOMPARE(messages, QStringList());
}

// The Group Manager shows Logos; another program appends a family; the user removes one of
// the two shown with "-": the file holds the other one and the family appended.
void tst_TwoWriters::removalKeepsWhatAnotherProgramAppended()
{
    QVERIFY(writeGroup(QStringLiteral("Logos"), "Ann Script\nTimes New Roman\n"));
    groupManager *m = groupManager::instance();
    choose(m->PopupMenu1(), QStringLiteral("Logos"));
    QCOMPARE(m->Listbox1()->listCount(), 2);

    appendElsewhere(QStringLiteral("Logos"), "DejaVu Serif\n");
    m->Listbox1()->setSelected(rowOf(m->Listbox1(), QStringLiteral("Ann Script")), true);
    QTest::mouseClick(m->del1(), Qt::LeftButton);

    QCOMPARE(readGroup(QStringLiteral("Logos")), QByteArray("Times New Roman\nDejaVu Serif\n"));
    QCOMPARE(m->Listbox1()->cell(0, 0), QStringLiteral("Times New Roman"));
}

void tst_TwoWriters::commandEditsTheFileAsItIsNow_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("file"); // the group file the command leaves
    QTest::addColumn<QByteArray>("after");

    const QByteArray now = kLogos + kAppended;
    const QByteArray sortedWithDelta("Alpha Bold\nBoldface\nCaf\xE9\nDelta Light\nLightning\nNouveaut\xE9\nZeta 2\n");
    QTest::newRow("Group Manager -")
        << Command::ManagerRemove << "Logos" << QByteArray("Alpha Bold\nCaf\xE9\nLightning\nZeta 2\nNouveaut\xE9\n");
    QTest::newRow("Group Manager >: behind the file's lines, in the order chosen; the appended one not twice")
        << Command::ManagerCopy << "Logos" << now + "Beta Italic\nDelta Light\n";
    QTest::newRow("Group Manager Duplicate Group: every line, as its bytes")
        << Command::ManagerDuplicate << "Copy" << now;
    QTest::newRow("group editor Remove From Group")
        << Command::EditorRemove << "Logos" << QByteArray("Alpha Bold\nCaf\xE9\nLightning\nZeta 2\nNouveaut\xE9\n");
    QTest::newRow("group editor reorder: only the member dragged moves")
        << Command::EditorReorder << "Logos" << QByteArray("Lightning\nAlpha Bold\nCaf\xE9\nBoldface\n") + kAppended;
    // Dropped and added families join the file as it is, which is then sorted.
    QTest::newRow("group editor drop") << Command::EditorDrop << "Logos" << sortedWithDelta;
    QTest::newRow("sidebar drop") << Command::SidebarDrop << "Logos" << sortedWithDelta;
    QTest::newRow("Add to group") << Command::AddToGroup << "Logos" << sortedWithDelta;
    QTest::newRow("rename: the file keeps what it holds now") << Command::Rename << "Brands" << now;
}

void tst_TwoWriters::commandEditsTheFileAsItIsNow()
{
    QFETCH(Command, command);
    QFETCH(QString, file);
    QFETCH(QByteArray, after);
    QVERIFY(writeGroup(QStringLiteral("Logos"), kLogos));
    QVERIFY(writeGroup(QStringLiteral("Other"), "Beta Italic\nDelta Light\nzeta 2\n"));
    FontViewerWindow *w = window();
    GroupEditorPanel *editor = w->groupEditorPanel();
    editor->getGroups();
    w->groupsSidebar()->getGroupList();
    const bool inManager = command == Command::ManagerRemove || command == Command::ManagerCopy
        || command == Command::ManagerDuplicate;

    // The windows list the group, then another program appends to its file.
    groupManager *m = inManager ? groupManager::instance() : nullptr;
    platform::Listbox *members = w->editgroupslistbox();
    if (m) {
        choose(m->PopupMenu1(), QStringLiteral("Other"));
        choose(m->PopupMenu2(), QStringLiteral("Logos"));
        QCOMPARE(m->Listbox2()->listCount(), 3);
    } else {
        QVERIFY(editor->chooseGroup(QStringLiteral("Logos")));
        QCOMPARE(members->listCount(), 3);
    }
    appendElsewhere(QStringLiteral("Logos"), kAppended);

    switch (command) {
    case Command::ManagerRemove:
        m->Listbox2()->setSelected(rowOf(m->Listbox2(), QStringLiteral("Boldface")), true);
        QTest::mouseClick(m->del2(), Qt::LeftButton);
        break;
    case Command::ManagerCopy:
        m->Listbox1()->selectAll();
        QTest::mouseClick(m->rightbtn(), Qt::LeftButton);
        break;
    case Command::ManagerDuplicate:
        m->RadioButton2()->setChecked(true);
        m->Listbox2()->setFocus();
        m->whichSide = QStringLiteral("right");
        QTest::mouseClick(m->PushButton2(), Qt::LeftButton);
        answerNameDialog<newGroupWindow1>(QStringLiteral("Copy"));
        break;
    case Command::EditorRemove:
        members->setSelected(rowOf(members, QStringLiteral("Boldface"), 1), true);
        QTest::mouseClick(w->deleteFont(), Qt::LeftButton);
        break;
    case Command::EditorReorder:
        members->setListIndex(rowOf(members, QStringLiteral("Lightning"), 1));
        dragMembersAbove(0);
        break;
    case Command::EditorDrop:
        dropOnList(members, QStringLiteral("Delta Light\rzeta 2"));
        break;
    case Command::SidebarDrop:
        w->groupsSidebar()->groupsListbox_DropObject(QStringLiteral("Delta Light\rzeta 2"),
                                                    rowOf(w->groupsListbox(), QStringLiteral("Logos")));
        break;
    case Command::AddToGroup:
        editor->addtogroup(QStringLiteral("Logos"), QStringLiteral("Delta Light"));
        break;
    case Command::Rename:
        QTest::mouseClick(w->editnameBtn(), Qt::LeftButton);
        answerNameDialog<renameGroupWindow>(QStringLiteral("Brands"));
        break;
    }
    QCoreApplication::processEvents();

    QCOMPARE(readGroup(file), after);
    if (file != QLatin1String("Logos") && command != Command::Rename)
        QCOMPARE(readGroup(QStringLiteral("Logos")), kLogos + kAppended);
    QCOMPARE(readGroup(QStringLiteral("Other")), QByteArray("Beta Italic\nDelta Light\nzeta 2\n"));
    // Nothing is left beside the groups.
    QStringList files = QDir(groupsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    files.removeAll(QStringLiteral("Other"));
    files.removeAll(QStringLiteral("Logos"));
    files.removeAll(file);
    QCOMPARE(files, QStringList());
}

QUILLORY_TEST_MAIN(tst_TwoWriters)
#include "tst_twowriters.moc"
