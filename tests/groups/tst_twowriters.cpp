// Two writers on one group: a window lists the group, another program then changes its file, and
// the user's command edits the file as it is now. Every member the command does not touch stays,
// with its bytes (a Latin-1 line stays Latin-1) and its place; a list as shown is never written.
// Writers at once: two of the program's processes editing one group keep every member of both,
// and lines another program appends while the program edits the group are all kept.

#include "groups/GroupEditorPanel.h"
#include "groups/GroupFiles.h"
#include "groups/GroupLists.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "groups/GroupsWatcher.h"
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
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The test program run again as another process on the same home.
QProcess *startAsAnotherProcess(const QStringList &arguments, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProcessEnvironment(Sandbox::processEnvironment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    return process;
}

bool endedWell(QProcess *process)
{
    return (process->state() == QProcess::NotRunning || process->waitForFinished(120000))
        && process->exitStatus() == QProcess::NormalExit
        && process->exitCode() == 0;
}

// "--add GROUP PREFIX COUNT": another process of the program adds the families PREFIX1 ..
// PREFIXCOUNT to the group one at a time, at full speed, as the Group Manager's ">" writes them.
int addAsAnotherProcess(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString group = QString::fromUtf8(argv[2]);
    const QString prefix = QString::fromUtf8(argv[3]);
    const int count = QByteArray(argv[4]).toInt();
    for (int i = 1; i <= count; ++i) {
        if (GroupStore::addMembers(group, {prefix + QString::number(i)}) != GroupStore::Result::Ok) {
            qWarning("adding %d failed: %s", i, qPrintable(GroupStore::lastFailure()));
            return 1;
        }
    }
    return 0;
}

// "--append PATH COUNT MICROSECONDS": another program that takes no lock appends the lines
// "Appended 0" .. to the file as a shell's ">>" does (open, write, close), one every so often.
int appendAsAnotherProgram(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const int count = QByteArray(argv[3]).toInt();
    const auto every = std::chrono::microseconds(QByteArray(argv[4]).toInt());
    for (int i = 0; i < count; ++i) {
        const int fd = ::open(argv[2], O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return 1;
        const QByteArray line = "Appended " + QByteArray::number(i) + '\n';
        const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
        ::close(fd);
        if (!written)
            return 1;
        std::this_thread::sleep_for(every);
    }
    return 0;
}

// How many times each line stands in the group's file.
QHash<QByteArray, int> lineCounts(const QString &group)
{
    QHash<QByteArray, int> counts;
    for (const QByteArray &line : readGroup(group).split('\n')) {
        if (!line.isEmpty())
            ++counts[line];
    }
    return counts;
}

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
    void twoProcessesAddToOneGroup();
    void anEditWaitsForItsTurn();
    void viewsShowWhatAnEditTookIn_data();
    void viewsShowWhatAnEditTookIn();
    void writeIntoTheReplacedFileIsKept();
    void editsWhileAnotherProgramAppends_data();
    void editsWhileAnotherProgramAppends();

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
    files.removeAll(QLatin1String(groupfiles::kTurnFileName));
    QCOMPARE(files, QStringList());
}

// Two processes of the program on one home, each adding 80 families to Alpha at full speed:
// they take turns, so the group holds its first line, then all 160, each process's in the
// order it added them.
void tst_TwoWriters::twoProcessesAddToOneGroup()
{
    QVERIFY(writeGroup(QStringLiteral("Alpha"), "First Member\n"));
    QProcess *left = startAsAnotherProcess({QStringLiteral("--add"), QStringLiteral("Alpha"), QStringLiteral("Left "), QStringLiteral("80")}, this);
    QProcess *right = startAsAnotherProcess({QStringLiteral("--add"), QStringLiteral("Alpha"), QStringLiteral("Right "), QStringLiteral("80")}, this);
    QVERIFY(endedWell(left));
    QVERIFY(endedWell(right));

    const QList<QByteArray> lines = readGroup(QStringLiteral("Alpha")).split('\n');
    QCOMPARE(lines.size(), 162); // and the empty text after the last line end
    QCOMPARE(lines.first(), QByteArray("First Member"));
    for (const QByteArray &prefix : {QByteArray("Left "), QByteArray("Right ")}) {
        QList<QByteArray> added;
        for (const QByteArray &line : lines) {
            if (line.startsWith(prefix))
                added << line;
        }
        QList<QByteArray> expected;
        for (int i = 1; i <= 80; ++i)
            expected << prefix + QByteArray::number(i);
        QCOMPARE(added, expected);
    }
    QCOMPARE(GroupStore::names(), QStringList{QStringLiteral("Alpha")});
}

// While another process of the program holds the turn on the groups, an edit waits for it.
void tst_TwoWriters::anEditWaitsForItsTurn()
{
    QVERIFY(writeGroup(QStringLiteral("Alpha"), "First Member\n"));
    const QByteArray turnFile = QFile::encodeName(groupsDir() + QLatin1Char('/') + QLatin1String(groupfiles::kTurnFileName));
    const int turn = ::open(turnFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(turn >= 0);
    QCOMPARE(::flock(turn, LOCK_EX), 0);
    QProcess *waiting = startAsAnotherProcess({QStringLiteral("--add"), QStringLiteral("Alpha"), QStringLiteral("Waiting "), QStringLiteral("1")}, this);
    QVERIFY(waiting->waitForStarted());
    QTest::qWait(500);
    QCOMPARE(readGroup(QStringLiteral("Alpha")), QByteArray("First Member\n"));
    ::close(turn);
    QVERIFY(endedWell(waiting));
    QCOMPARE(readGroup(QStringLiteral("Alpha")), QByteArray("First Member\nWaiting 1\n"));
}

void tst_TwoWriters::viewsShowWhatAnEditTookIn_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("Group Manager >") << Command::ManagerCopy << QByteArray("Alpha Bold\nBoldface\nZeta 2\nBeta Italic\n");
    QTest::newRow("Group Manager -") << Command::ManagerRemove << QByteArray("Alpha Bold\nZeta 2\n");
    QTest::newRow("group editor Remove From Group") << Command::EditorRemove << QByteArray("Alpha Bold\nZeta 2\n");
}

// Another process of the program holds the turn on the groups, adds a family to the group and
// lets go while the user's command waits for its turn: the command's edit takes the family in,
// and the list that shows the group shows it too, at once and after the other writer's file
// events.
void tst_TwoWriters::viewsShowWhatAnEditTookIn()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, after);
    QVERIFY(writeGroup(QStringLiteral("Logos"), "Alpha Bold\nBoldface\n"));
    QVERIFY(writeGroup(QStringLiteral("Other"), "Beta Italic\n"));
    FontViewerWindow *w = window();
    GroupEditorPanel *editor = w->groupEditorPanel();
    editor->getGroups();
    groupManager *m = command == Command::EditorRemove ? nullptr : groupManager::instance();
    platform::Listbox *list = m ? m->Listbox2() : w->editgroupslistbox();
    const int column = m ? 0 : 1;
    if (m) {
        choose(m->PopupMenu1(), QStringLiteral("Other"));
        choose(m->PopupMenu2(), QStringLiteral("Logos"));
    } else {
        QVERIFY(editor->chooseGroup(QStringLiteral("Logos")));
    }
    QCOMPARE(list->listCount(), 2);
    // The view has heard every change before the other writer starts.
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);

    const QByteArray turnFile = QFile::encodeName(groupsDir() + QLatin1Char('/') + QLatin1String(groupfiles::kTurnFileName));
    const int turn = ::open(turnFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(turn >= 0);
    QCOMPARE(::flock(turn, LOCK_EX), 0);
    const QByteArray logos = QFile::encodeName(groupPath(QStringLiteral("Logos")));
    std::atomic<bool> appended = false;
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int fd = ::open(logos.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        appended = fd >= 0 && ::write(fd, "Zeta 2\n", 7) == 7;
        if (fd >= 0)
            ::close(fd);
        ::close(turn);
    });
    switch (command) {
    case Command::ManagerCopy:
        m->Listbox1()->selectAll();
        QTest::mouseClick(m->rightbtn(), Qt::LeftButton);
        break;
    case Command::ManagerRemove:
        m->Listbox2()->setSelected(rowOf(list, QStringLiteral("Boldface")), true);
        QTest::mouseClick(m->del2(), Qt::LeftButton);
        break;
    default:
        list->setSelected(rowOf(list, QStringLiteral("Boldface"), 1), true);
        QTest::mouseClick(w->deleteFont(), Qt::LeftButton);
        break;
    }
    other.join();
    QVERIFY(appended);
    QCOMPARE(readGroup(QStringLiteral("Logos")), after);
    QVERIFY2(rowOf(list, QStringLiteral("Zeta 2"), column) >= 0, qPrintable(grouplists::columnTexts(list, column).join(", ")));

    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    QStringList shown = grouplists::columnTexts(list, column);
    QStringList expected = QString::fromUtf8(after).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
}

// Another program opened the group's file before an edit put its new file in place, and
// writes into it a while after (a shell's ">>" slow between its open and its write): the edit
// waits for it to close the file, the line it wrote into the replaced file is kept, and the
// edit is applied after it.
void tst_TwoWriters::writeIntoTheReplacedFileIsKept()
{
    QVERIFY(writeGroup(QStringLiteral("Alpha"), "First Member\n"));
    const QByteArray path = QFile::encodeName(groupPath(QStringLiteral("Alpha")));
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(fd >= 0);
    struct stat opened {};
    QCOMPARE(::fstat(fd, &opened), 0);
    std::atomic<bool> wrote = false;
    std::thread late([&] {
        // Waits until the group's name leads to another file (the edit's new one), then writes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        struct stat now {};
        while (::stat(path.constData(), &now) == 0 && now.st_ino == opened.st_ino
               && std::chrono::steady_clock::now() < deadline) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wrote = ::write(fd, "Late Line\n", 10) == 10;
        ::close(fd);
    });
    const GroupStore::Result added = GroupStore::addMembers(QStringLiteral("Alpha"), {QStringLiteral("Added")});
    late.join();
    QCOMPARE(added, GroupStore::Result::Ok);
    QVERIFY(wrote);
    QCOMPARE(readGroup(QStringLiteral("Alpha")), QByteArray("First Member\nLate Line\nAdded\n"));
}

void tst_TwoWriters::editsWhileAnotherProgramAppends_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("everyUs");
    QTest::addColumn<int>("editGapMs"); // between the program's edits
    QTest::newRow("a line every 100 ms, an edit at a person's pace") << 20 << 100000 << 30;
    QTest::newRow("a line every 3 ms, edits at full speed") << 600 << 3000 << 0;
}

// The program edits Alpha (adds at the end and sorted, removals, moves) at least 60 times while
// another program appends lines to it: every appended line is in the file once, and so is
// every member the edits leave.
void tst_TwoWriters::editsWhileAnotherProgramAppends()
{
    QFETCH(int, lines);
    QFETCH(int, everyUs);
    QFETCH(int, editGapMs);
    const QString group = QStringLiteral("Alpha");
    QVERIFY(writeGroup(group, "First Member\n"));
    QProcess *appender = startAsAnotherProcess(
        {QStringLiteral("--append"), groupPath(group), QString::number(lines), QString::number(everyUs)}, this);
    QVERIFY(appender->waitForStarted());

    QSet<QByteArray> left{"First Member"};
    QSet<QByteArray> removed;
    int edits = 0;
    int given = 0;
    for (; edits < 60 || appender->state() != QProcess::NotRunning; ++edits) {
        const QString name = QStringLiteral("Edit %1").arg(edits);
        const QString earlier = QStringLiteral("Edit %1").arg(edits - 2);
        GroupStore::Result result = GroupStore::Result::Failed;
        switch (edits % 4) {
        case 0:
            result = GroupStore::addMembers(group, {name});
            break;
        case 1:
            result = GroupStore::addMembers(group, {name}, GroupStore::Placement::Sorted);
            break;
        case 2:
            result = GroupStore::removeMembers(group, {earlier});
            break;
        case 3:
            // To the end: the sorted add left "First Member" after it.
            result = GroupStore::moveMembers(group, {earlier}, QString());
            break;
        }
        // An edit slower than the other program's pace (a slow machine, a sanitizer build)
        // may find the file changed at every try: it then gives up, says why, and writes
        // nothing. At a person's pace every edit lands.
        if (result == GroupStore::Result::Unchanged && edits % 4 >= 2 && !left.contains(earlier.toUtf8())) {
            // The member's add gave up: nothing to remove or move.
        } else if (result != GroupStore::Result::Ok) {
            QVERIFY2(editGapMs == 0 && result == GroupStore::Result::Failed
                         && GroupStore::lastFailure().contains(QLatin1String("other programs kept changing it")),
                     qPrintable(QString::number(edits) + QLatin1Char(' ') + GroupStore::lastFailure()));
            ++given;
        } else if (edits % 4 < 2) {
            left << name.toUtf8();
        } else if (edits % 4 == 2) {
            left.remove(earlier.toUtf8());
            removed << earlier.toUtf8();
        }
        if (editGapMs > 0)
            QTest::qWait(editGapMs);
        else
            QCoreApplication::processEvents();
        appender->waitForFinished(0);
    }
    QVERIFY(endedWell(appender));
    QVERIFY(edits >= 60);
    QVERIFY2(given < edits, "no edit landed");

    const QHash<QByteArray, int> counts = lineCounts(group);
    for (int i = 0; i < lines; ++i) {
        const QByteArray line = "Appended " + QByteArray::number(i);
        QVERIFY2(counts.value(line) == 1, line + " stands " + QByteArray::number(counts.value(line)) + " times");
    }
    for (const QByteArray &member : std::as_const(left))
        QVERIFY2(counts.value(member) == 1, member + " stands " + QByteArray::number(counts.value(member)) + " times");
    for (const QByteArray &member : std::as_const(removed))
        QVERIFY2(!counts.contains(member), member);
    QCOMPARE(counts.size(), lines + left.size());
    QStringList files = QDir(groupsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(files, (QStringList{QLatin1String(groupfiles::kTurnFileName), group}));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--add") == 0)
        return addAsAnotherProcess(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--append") == 0)
        return appendAsAnotherProgram(argc, argv);
    return testsupport::runTests(argc, argv, [](int c, char **v) {
        tst_TwoWriters tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, c, v);
    });
}

#include "tst_twowriters.moc"
