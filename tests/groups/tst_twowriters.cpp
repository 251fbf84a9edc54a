// Two writers on one group: a window lists the group, another program then changes its file, and
// the user's command edits the file as it is now. Every member the command does not touch stays,
// with its bytes (a Latin-1 line stays Latin-1) and its place; a list as shown is never written.
// Writers at once: two of the program's processes editing one group keep every member of both,
// and lines another program appends while the program edits the group are all kept.

#include "fonts/FontKit.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupFiles.h"
#include "platform/SharedFile.h"
#include "groups/GroupLists.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "groups/GroupsWatcher.h"
#include "catalogue/CatalogueState.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/MainList.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/WholeFile.h"
#include "support/FontMaker.h"
#include "support/FileBytes.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;
using testsupport::readPlainly;
using testsupport::toldToStop;
using testsupport::writeAll;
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

// How long the other program may take to write its first line: its start, which under a
// sanitizer on a busy machine may take seconds.
constexpr int kOtherProgramStartsMs = 60000;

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

// "--rewrite PATH MICROSECONDS [PAUSE]": another program that takes no lock rewrites the file in
// place until told to stop, as `cat > file` and some editors do: it reads it, opens it truncating,
// (waits PAUSE microseconds, a program slow to fill the file), writes what it read and one line
// more ("Rewritten 0" ..), and closes it; then it says how many lines it wrote, and how many of
// them it began to write more than 10 ms after its read (held up by a busy machine).
int rewriteAsAnotherProgram(int argc, char **argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const auto every = std::chrono::microseconds(QByteArray(argv[3]).toInt());
    const auto pause = std::chrono::microseconds(argc == 5 ? QByteArray(argv[4]).toInt() : 0);
    int written = 0;
    int late = 0;
    for (; !toldToStop(); ++written) {
        QByteArray bytes;
        if (!readPlainly(argv[2], bytes))
            return 1;
        const auto read = std::chrono::steady_clock::now();
        const int fd = ::open(argv[2], O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (std::chrono::steady_clock::now() - read > std::chrono::milliseconds(10))
            ++late;
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
        if (fd < 0 || !writeAll(fd, bytes + "Rewritten " + QByteArray::number(written) + '\n'))
            return 1;
        ::close(fd);
        std::this_thread::sleep_for(every);
    }
    std::printf("%d %d\n", written, late);
    return 0;
}

// "--save-by-rename PATH MICROSECONDS [SYNC]": another program that takes no lock saves the file
// until told to stop, as sync tools and editors do: it reads it, writes what it read and one line
// more ("~~ 00000" ..) to a hidden file beside it, (syncs it, SYNC microseconds on a slow disk),
// and renames that over it; then it says how many lines it wrote, and the number of each line of
// its own that a read lacked when the save of that read came later than an edit watches for one
// (platform::shared::kHeldOpenMs after the read: held up by a busy machine).
int saveByRenameAsAnotherProgram(int argc, char **argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    const auto every = std::chrono::microseconds(QByteArray(argv[3]).toInt());
    const auto sync = std::chrono::microseconds(argc == 5 ? QByteArray(argv[4]).toInt() : 0);
    const QByteArray path(argv[2]);
    const QByteArray hidden = path.left(path.lastIndexOf('/') + 1) + ".saving-" + path.mid(path.lastIndexOf('/') + 1);
    int written = 0;
    QByteArray lostLate;
    for (; !toldToStop(); ++written) {
        QByteArray bytes;
        if (!readPlainly(path.constData(), bytes))
            return 1;
        const auto read = std::chrono::steady_clock::now();
        const bool lacksLast = written > 0
            && !bytes.contains("~~ " + QByteArray::number(written - 1).rightJustified(5, '0') + '\n');
        const int fd = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !writeAll(fd, bytes + QByteArray("~~ ") + QByteArray::number(written).rightJustified(5, '0') + '\n'))
            return 1;
        ::close(fd);
        if (sync.count() > 0)
            std::this_thread::sleep_for(sync);
        if (::rename(hidden.constData(), path.constData()) != 0)
            return 1;
        if (lacksLast && std::chrono::steady_clock::now() - read >= std::chrono::milliseconds(platform::shared::kHeldOpenMs))
            lostLate += ' ' + QByteArray::number(written - 1);
        std::this_thread::sleep_for(every);
    }
    std::printf("%d%s\n", written, lostLate.constData());
    return 0;
}

// Tells another program that writes until told to stop that it should, and answers how many
// lines it wrote (-1 when it did not end well); `late` gets the second number it says, if any,
// and `more` every number after the first.
int stopAndCount(QProcess *process, int *late = nullptr, QList<int> *more = nullptr)
{
    process->closeWriteChannel();
    if (!endedWell(process))
        return -1;
    const QList<QByteArray> said = process->readAllStandardOutput().simplified().split(' ');
    bool ok = false;
    const int written = said.value(0).toInt(&ok);
    if (late)
        *late = said.value(1).toInt();
    for (qsizetype i = 1; more && i < said.size(); ++i)
        *more << said.at(i).toInt();
    return ok ? written : -1;
}

// Ends another program that a failed test leaves running.
void endAtOnce(QProcess *process)
{
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(10000);
    }
}

// What is wrong with the lines, each of which should stand once among the counted ones: how many
// are missing and how many stand more than once, with the first few of each ("" when none).
QString notOnce(const QHash<QByteArray, int> &counts, const QList<QByteArray> &lines, const QString &what)
{
    QList<QByteArray> missing;
    QList<QByteArray> repeated;
    for (const QByteArray &line : lines) {
        if (counts.value(line) == 0)
            missing << line;
        else if (counts.value(line) > 1)
            repeated << line;
    }
    QStringList said;
    if (!missing.isEmpty())
        said << QStringLiteral("%1 of %2 %3 missing (%4)").arg(missing.size()).arg(lines.size()).arg(what,
                    QString::fromLatin1(missing.mid(0, 5).join(", ")));
    if (!repeated.isEmpty())
        said << QStringLiteral("%1 of %2 %3 more than once (%4)").arg(repeated.size()).arg(lines.size()).arg(what,
                    QString::fromLatin1(repeated.mid(0, 5).join(", ")));
    return said.join(QStringLiteral("; "));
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

// Waits until another program has written its first line into the group. The file may be
// empty at any read (the program rewrites it in place): the first sighting counts.
bool otherProgramWrote(const QString &group, const QByteArray &line)
{
    bool seen = false;
    QElapsedTimer waited;
    waited.start();
    while (!(seen = readGroup(group).contains(line)) && waited.elapsed() < kOtherProgramStartsMs)
        QTest::qWait(5);
    return seen;
}

// The families that the messages told were taken out of the group again after their adds, or
// could not be added to it.
QSet<QByteArray> namedInMessages(const QString &group, const QList<QByteArray> &families)
{
    QSet<QByteArray> named;
    for (const QString &message : std::as_const(messages)) {
        if (!message.contains(QStringLiteral("the group '") + group + QLatin1Char('\'')))
            continue;
        for (const QByteArray &family : families) {
            if (message.contains(QLatin1Char('\'') + QString::fromLatin1(family) + QLatin1Char('\'')))
                named << family;
        }
    }
    return named;
}

// The families neither in the file nor named in a message ("" when none).
QString neitherThereNorTold(const QHash<QByteArray, int> &counts, const QString &group, const QList<QByteArray> &families)
{
    const QSet<QByteArray> named = namedInMessages(group, families);
    QList<QByteArray> lost;
    for (const QByteArray &family : families) {
        if (!counts.contains(family) && !named.contains(family))
            lost << family;
    }
    if (lost.isEmpty())
        return {};
    return QStringLiteral("%1 of %2 families neither in the file nor told (%3)")
        .arg(lost.size()).arg(families.size()).arg(QString::fromLatin1(lost.mid(0, 5).join(", ")));
}

// The lines that stand more than once ("" when none).
QString repeatedLines(const QHash<QByteArray, int> &counts)
{
    QStringList repeated;
    for (auto line = counts.cbegin(); line != counts.cend(); ++line) {
        if (line.value() > 1)
            repeated << QStringLiteral("%1 (%2 times)").arg(QString::fromLatin1(line.key())).arg(line.value());
    }
    if (repeated.isEmpty())
        return {};
    return QStringLiteral("%1 lines repeated: %2").arg(repeated.size()).arg(repeated.mid(0, 5).join(QStringLiteral(", ")));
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
    void editsWhileAnotherProgramRewritesInPlace();
    void viewsShowAGroupRewrittenInPlace_data();
    void viewsShowAGroupRewrittenInPlace();
    void addsWithoutLeasesBesideAnInPlaceRewriter();
    void linesAppendedJustBeforeASaveOutliveAWriterMidRewrite();
    void editsWithASlowRenameWhileAnotherProgramAppends();
    void sortedAddsWithSlowSyncsWhileAnotherProgramSavesByRename_data();
    void sortedAddsWithSlowSyncsWhileAnotherProgramSavesByRename();
    void slowSaveReadWhileASaveWasTakenOutKeepsItsLines_data();
    void slowSaveReadWhileASaveWasTakenOutKeepsItsLines();

private:
    QStringList m_fontFiles;
};

void tst_TwoWriters::initTestCase()
{
    platform::hooks::messageBox = [](const QString &text) { messages << text; };
    const QString dir = Sandbox::tempDir() + QStringLiteral("/two writers");
    for (const QString &family : {QStringLiteral("Ann Script"), QStringLiteral("Times New Roman")}) {
        const QString file = testsupport::FontMaker::makeFontFile(family, dir);
        QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);
        m_fontFiles << file;
    }
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_TwoWriters::cleanupTestCase()
{
    for (const QString &file : std::as_const(m_fontFiles))
        fonts::FontKit::instance().deactivate(file);
}

void tst_TwoWriters::init()
{
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    // What an earlier test's edits left noted is not this one's.
    GroupStore::forgetChanges();
    messages.clear();
}

void tst_TwoWriters::cleanup()
{
    platform::hooks::beforeSync = nullptr;
    platform::hooks::beforeRename = nullptr;
    platform::hooks::afterExchange = nullptr;
    platform::hooks::refuseLeases = false;
    platform::hooks::refuseExchange = false;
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

// Without leases (NFS, SMB, sshfs), another program opened the group's file before an edit put
// its new file in place, and writes into it a while after (a shell's ">>" slow between its open
// and its write): nothing tells the edit that it holds the file, which goes by the file's standing
// still, and the line written into the file the swap took out is put back into the group. (Where
// leases tell, the edit waits for it: tst_writeprotocol's long-lived appender.)
void tst_TwoWriters::writeIntoTheReplacedFileIsKept()
{
    platform::hooks::refuseLeases = true;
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
    QVERIFY2(added == GroupStore::Result::Ok, qPrintable(GroupStore::lastFailure()));
    QVERIFY(wrote);
    // In the order the file went back in, or as put back once the edit landed.
    const auto lines = [] {
        QList<QByteArray> held = readGroup(QStringLiteral("Alpha")).split('\n');
        std::sort(held.begin(), held.end());
        return held;
    };
    QTRY_COMPARE(lines(), (QList<QByteArray>{"", "Added", "First Member", "Late Line"}));
}

void tst_TwoWriters::editsWhileAnotherProgramAppends_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("everyUs");
    QTest::addColumn<int>("editGapMs"); // between the program's edits
    QTest::addColumn<bool>("leases");   // and exchanges
    QTest::newRow("a line every 100 ms, an edit at a person's pace") << 20 << 100000 << 30 << true;
    QTest::newRow("a line every 3 ms, edits at full speed") << 600 << 3000 << 0 << true;
    QTest::newRow("a line every 100 ms, an edit at a person's pace, no leases nor exchange") << 20 << 100000 << 30 << false;
}

// The program edits Alpha (adds at the end and sorted, removals, moves) at least 60 times while
// another program appends lines to it: every appended line is in the file once, and so is
// every member the edits leave.
void tst_TwoWriters::editsWhileAnotherProgramAppends()
{
    QFETCH(int, lines);
    QFETCH(int, everyUs);
    QFETCH(int, editGapMs);
    QFETCH(bool, leases);
    platform::hooks::refuseLeases = !leases;
    platform::hooks::refuseExchange = !leases;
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
                         && GroupStore::lastFailure().contains(QLatin1String("kept changing it")),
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

// The Group Manager's ">" adds 200 families to Alpha one by one while another program rewrites
// the file in place every 3 ms: no edit is built on the file while that program has it open
// (for a moment it is empty), and no edit puts in place a file without a line that program
// wrote. Every one of its lines and every family stand in the file once.
void tst_TwoWriters::editsWhileAnotherProgramRewritesInPlace()
{
    const QString group = QStringLiteral("Alpha");
    QVERIFY(writeGroup(group, "First Member\n"));
    // A rewrite every 3 ms; in the sanitized build, whose edits take several times as long to read,
    // write and swap, every 30 ms, so that an edit still fits between two.
#if defined(__SANITIZE_ADDRESS__)
    const QString every = QStringLiteral("30000");
#else
    const QString every = QStringLiteral("3000");
#endif
    QProcess *rewriter = startAsAnotherProcess({QStringLiteral("--rewrite"), groupPath(group), every}, this);
    QVERIFY(rewriter->waitForStarted());
    const auto stop = qScopeGuard([rewriter] { endAtOnce(rewriter); });
    QVERIFY(otherProgramWrote(group, "Rewritten 0\n"));
    QList<QByteArray> families;
    int notOk = 0;
    for (int i = 1; i <= 200; ++i) {
        families << "Family " + QByteArray::number(i);
        if (GroupStore::addMembers(group, {QString::fromLatin1(families.last())}) != GroupStore::Result::Ok)
            ++notOk;
    }
    int late = 0;
    const int written = stopAndCount(rewriter, &late);
    QVERIFY(written > 0);

    const QHash<QByteArray, int> counts = lineCounts(group);
    QList<QByteArray> rewritten;
    for (int i = 0; i < written; ++i)
        rewritten << "Rewritten " + QByteArray::number(i);
    // A rewrite that began late may also drop one of the other program's own lines: one it wrote
    // into the file an edit had just replaced, read back before the edit carried it over (the
    // README says so). Never more than one a late rewrite, and never a line twice.
    const QString otherWrong = notOnce(counts, rewritten, QStringLiteral("lines of the other program"));
    const auto otherMissing = std::count_if(rewritten.cbegin(), rewritten.cend(),
                                            [&counts](const QByteArray &line) { return !counts.contains(line); });
    QStringList wrong;
    if (late > 0 && otherMissing <= late && repeatedLines(counts).isEmpty()) {
        if (otherMissing > 0)
            qInfo("%d of %d rewrites began late: %s", late, written, qPrintable(otherWrong));
    } else {
        wrong << otherWrong;
    }
    if (notOk > 0)
        wrong << QStringLiteral("%1 adds did not answer Ok").arg(notOk);
    // A rewrite whose read came before an add and whose write after it writes back what it read,
    // over the family: no program that takes no lock can be kept from that, and the user is told.
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    const QString familiesWrong = notOnce(counts, families, QStringLiteral("families"));
    if (!familiesWrong.isEmpty())
        qInfo("%d of %d rewrites began late: %s", late, written, qPrintable(familiesWrong));
    wrong << neitherThereNorTold(counts, group, families) << repeatedLines(counts);
    messages.clear();
    wrong.removeAll(QString());
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 lines written, %2 late; ").arg(written).arg(late)
                                         + wrong.join(QStringLiteral("; "))));
    QCOMPARE(counts.value("First Member"), 1);
    // Nothing else stands in the file.
    const auto present = std::count_if(families.cbegin(), families.cend(),
                                       [&counts](const QByteArray &family) { return counts.contains(family); });
    QCOMPARE(counts.size(), written - otherMissing + present + 1);
}

void tst_TwoWriters::viewsShowAGroupRewrittenInPlace_data()
{
    QTest::addColumn<bool>("leases");
    QTest::addColumn<int>("everyUs");
    QTest::addColumn<int>("pauseUs"); // between truncating the file and writing it
    QTest::addColumn<int>("sampleEveryMs");
    QTest::newRow("every 3 ms") << true << 3000 << 0 << 5;
    QTest::newRow("every 3 ms, no leases") << false << 3000 << 0 << 5;
    QTest::newRow("slow to fill: every 700 ms, 300 ms between truncating and writing") << true << 700000 << 300000 << 10;
    QTest::newRow("slow to fill, no leases") << false << 700000 << 300000 << 10;
}

// The group editor shows Alpha and the main list's "Groups:" line names it for Ann Script while
// another program rewrites the file in place (for a moment it is empty, or cut short): in every
// sample the editor lists the group's members and the line names the group.
void tst_TwoWriters::viewsShowAGroupRewrittenInPlace()
{
    QFETCH(bool, leases);
    QFETCH(int, everyUs);
    QFETCH(int, pauseUs);
    QFETCH(int, sampleEveryMs);
    platform::hooks::refuseLeases = !leases;
    const QString group = QStringLiteral("Alpha");
    QVERIFY(writeGroup(group, "Ann Script\nTimes New Roman\n"));
    GroupsWatcher::instance().lookNow();
    GroupEditorPanel *editor = window()->groupEditorPanel();
    editor->getGroups();
    QVERIFY(editor->chooseGroup(group));
    platform::Listbox *members = window()->editgroupslistbox();
    QCOMPARE(members->listCount(), 2);
    MainList *list = window()->mainList();
    QCOMPARE(list->getMyGroup(QStringLiteral("Ann Script")), QStringLiteral("Groups: Alpha"));

    QProcess *rewriter = startAsAnotherProcess(
        {QStringLiteral("--rewrite"), groupPath(group), QString::number(everyUs), QString::number(pauseUs)}, this);
    QVERIFY(rewriter->waitForStarted());
    const auto stop = qScopeGuard([rewriter] { endAtOnce(rewriter); });
    QVERIFY(otherProgramWrote(group, "Rewritten 0\n"));
    const int toldBefore = GroupsWatcher::instance().announcementCount();
    int emptyEditor = 0;
    int noGroup = 0;
    for (int sample = 0; sample < 200; ++sample) {
        QTest::qWait(sampleEveryMs);
        if (rowOf(members, QStringLiteral("Ann Script"), 1) < 0 || rowOf(members, QStringLiteral("Times New Roman"), 1) < 0)
            ++emptyEditor;
        if (list->getMyGroup(QStringLiteral("Ann Script")) != QStringLiteral("Groups: Alpha"))
            ++noGroup;
    }
    const int written = stopAndCount(rewriter);
    QVERIFY(written > 0);
    QVERIFY2(emptyEditor == 0 && noGroup == 0,
             qPrintable(QStringLiteral("of 200 samples, %1 without the members in the editor, %2 without the group "
                                       "on the \"Groups:\" line (%3 rewrites)")
                            .arg(emptyEditor).arg(noGroup).arg(written)));
    // The rewrites were told as they came, when leases tell when each ends.
    if (leases)
        QVERIFY(GroupsWatcher::instance().announcementCount() > toldBefore);
}

// On a file system without leases that cannot exchange two names (as NFS), another program
// rewrites Alpha in place every 150 ms while "Add to group:" adds 30 families: no line ever
// stands twice, no line of the other program is lost, and every family added is in the file or
// named in a message. (Where nothing tells when a rewrite ends, a read counts once the file stood
// still a moment: a rewriter that never pauses that long has every add refused, and told.)
void tst_TwoWriters::addsWithoutLeasesBesideAnInPlaceRewriter()
{
    platform::hooks::refuseLeases = true;
    platform::hooks::refuseExchange = true;
    const QString group = QStringLiteral("Alpha");
    QVERIFY(writeGroup(group, "First Member\n"));
    GroupsWatcher::instance().lookNow();
    window()->groupEditorPanel()->getGroups();
    QProcess *rewriter = startAsAnotherProcess({QStringLiteral("--rewrite"), groupPath(group), QStringLiteral("150000")}, this);
    QVERIFY(rewriter->waitForStarted());
    const auto stop = qScopeGuard([rewriter] { endAtOnce(rewriter); });
    QVERIFY(otherProgramWrote(group, "Rewritten 0\n"));
    QList<QByteArray> families;
    for (int i = 1; i <= 30; ++i) {
        families << "Family " + QByteArray::number(i);
        CatalogueState::instance().requestAddToGroup(group, QString::fromLatin1(families.last()));
        QTest::qWait(50);
    }
    int late = 0;
    const int written = stopAndCount(rewriter, &late);
    QVERIFY(written > 0);
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    const QHash<QByteArray, int> counts = lineCounts(group);
    QList<QByteArray> rewritten;
    for (int i = 0; i < written; ++i)
        rewritten << "Rewritten " + QByteArray::number(i);
    int lostOfTheirs = 0;
    for (const QByteArray &line : std::as_const(rewritten))
        lostOfTheirs += counts.contains(line) ? 0 : 1;
    int lostOfOurs = 0;
    for (const QByteArray &family : std::as_const(families))
        lostOfOurs += counts.contains(family) ? 0 : 1;
    qInfo("%d rewrites (%d late): %d of their lines missing; %d of 30 families missing, %lld messages", written, late,
          lostOfTheirs, lostOfOurs, qlonglong(messages.size()));
    QStringList wrong{repeatedLines(counts), neitherThereNorTold(counts, group, families)};
    wrong.removeAll(QString());
    messages.clear();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QCOMPARE(lostOfTheirs, 0);
}

// Without file leases nor an exchange (as on NFS), another program appends a line to Alpha just
// before an add renames its new file over it, and a second program is in the middle of rewriting
// that new file in place (it wrote the same bytes again and has its last line still to write at
// the same place). The appended line must not go in at the file's end then, where that write
// lands over it: it is in the group once when both are done, beside the family added.
void tst_TwoWriters::linesAppendedJustBeforeASaveOutliveAWriterMidRewrite()
{
    platform::hooks::refuseLeases = true;
    platform::hooks::refuseExchange = true;
    const QString group = QStringLiteral("Alpha");
    QVERIFY(writeGroup(group, "First Member\n"));
    const QString folder = groupsDir();
    int rewriter = -1;
    std::thread rewriteEnd;
    platform::hooks::beforeRename = [&] {
        if (rewriter >= 0)
            return;
        QFile appender(groupPath(group));
        if (!appender.open(QIODevice::Append) || appender.write("Late Line\n") != 10)
            return;
        appender.close();
        const QStringList temporary = QDir(folder).entryList({QStringLiteral(".quillory-save-*")}, QDir::Files | QDir::Hidden);
        if (temporary.size() != 1)
            return;
        rewriter = ::open(QFile::encodeName(folder + QLatin1Char('/') + temporary.first()).constData(), O_RDWR | O_CLOEXEC);
        if (rewriter < 0)
            return;
        char read[256];
        const ssize_t size = ::pread(rewriter, read, sizeof read, 0);
        if (size <= 0 || ::ftruncate(rewriter, 0) != 0 || ::pwrite(rewriter, read, size_t(size), 0) != size)
            return;
        // Its last line, as long as the appended one, at the end of what it wrote.
        rewriteEnd = std::thread([fd = rewriter, size] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            [[maybe_unused]] const ssize_t wrote = ::pwrite(fd, "Rewritten\n", 10, size);
            ::close(fd);
        });
    };
    const GroupStore::Result added = GroupStore::addMembers(group, {QStringLiteral("Family 1")});
    if (rewriteEnd.joinable())
        rewriteEnd.join();
    platform::hooks::beforeRename = nullptr;
    QVERIFY2(rewriter >= 0, "the other programs never came in");
    QCOMPARE(added, GroupStore::Result::Ok);
    // The appended line went to the file the rename replaced: it is put back.
    const auto wrong = [group] {
        const QHash<QByteArray, int> counts = lineCounts(group);
        QStringList wrong{repeatedLines(counts), notOnce(counts, {"First Member", "Late Line", "Family 1"}, QStringLiteral("lines"))};
        wrong.removeAll(QString());
        const QString holds = QString::fromLatin1(readGroup(group)).replace(QLatin1Char('\n'), QLatin1Char('/'));
        return wrong.isEmpty() ? QString() : wrong.join(QStringLiteral("; ")) + QStringLiteral(" in ") + holds;
    };
    QTRY_VERIFY2(wrong().isEmpty(), qPrintable(wrong()));
    QTRY_VERIFY(!platform::shared::LateWrites::instance().hasUntold());
    QVERIFY2(wrong().isEmpty(), qPrintable(wrong()));
}

// Every rename of a save takes 20 ms (a slow disk) while another program appends a line every
// 3 ms: edits land, lines appended meanwhile following their own; an edit that gives up wrote
// nothing and says so, and one that answers Ok is in the file. No appended line is lost.
void tst_TwoWriters::editsWithASlowRenameWhileAnotherProgramAppends()
{
    const QString group = QStringLiteral("Alpha");
    QVERIFY(writeGroup(group, "First Member\n"));
    platform::hooks::beforeRename = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    const int lines = 400;
    QProcess *appender = startAsAnotherProcess(
        {QStringLiteral("--append"), groupPath(group), QString::number(lines), QStringLiteral("3000")}, this);
    QVERIFY(appender->waitForStarted());
    const auto stop = qScopeGuard([appender] { endAtOnce(appender); });

    QList<QByteArray> landed;
    QList<QByteArray> givenUp;
    QStringList saidWrong;
    for (int edit = 0; edit < 20 || appender->state() != QProcess::NotRunning; ++edit) {
        const QString name = QStringLiteral("Edit %1").arg(edit);
        const auto placement = edit % 2 ? GroupStore::Placement::Sorted : GroupStore::Placement::AtEnd;
        const GroupStore::Result result = GroupStore::addMembers(group, {name}, placement);
        if (result == GroupStore::Result::Ok) {
            landed << name.toUtf8();
        } else {
            givenUp << name.toUtf8();
            if (result != GroupStore::Result::Failed
                || !GroupStore::lastFailure().contains(QLatin1String("kept changing it")))
                saidWrong << QStringLiteral("%1 answered %2 (%3)").arg(name).arg(int(result)).arg(GroupStore::lastFailure());
        }
        appender->waitForFinished(0);
    }
    QVERIFY(endedWell(appender));
    platform::hooks::beforeRename = nullptr;

    const QHash<QByteArray, int> counts = lineCounts(group);
    QList<QByteArray> appended;
    for (int i = 0; i < lines; ++i)
        appended << "Appended " + QByteArray::number(i);
    QStringList wrong{notOnce(counts, appended, QStringLiteral("appended lines")),
                      notOnce(counts, landed, QStringLiteral("families of edits that answered Ok"))};
    for (const QByteArray &name : std::as_const(givenUp)) {
        if (counts.contains(name))
            wrong << QStringLiteral("%1 is there, though its edit gave up").arg(QString::fromLatin1(name));
    }
    wrong << saidWrong;
    wrong.removeAll(QString());
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 edits landed, %2 gave up; ").arg(landed.size()).arg(givenUp.size())
                                         + wrong.join(QStringLiteral("; "))));
    QVERIFY2(!landed.isEmpty(), "no edit landed");
    QCOMPARE(counts.size(), lines + landed.size() + 1);
}

void tst_TwoWriters::sortedAddsWithSlowSyncsWhileAnotherProgramSavesByRename_data()
{
    QTest::addColumn<int>("ourSyncMs");
    QTest::addColumn<int>("theirSyncMs");
    QTest::newRow("the program's syncs slow") << 30 << 0;
    QTest::newRow("the other program's syncs slow") << 0 << 30;
}

// Every sync of a save takes 30 ms (a slow disk), the program's or the other program's, while
// that program saves the group by rename every 20 ms; "Add to group:" adds a family every 100 ms,
// 30 times: each answers, every line the other program saved is in the group at the end, and a
// family that a save the other program made from what it read before the add took out again is
// named in a message. A line of the other program's may be missing only where that program read
// the group in the instant an edit had taken the line out and saved that read later than the
// edit watches for it.
void tst_TwoWriters::sortedAddsWithSlowSyncsWhileAnotherProgramSavesByRename()
{
    QFETCH(int, ourSyncMs);
    QFETCH(int, theirSyncMs);
    const QString group = QStringLiteral("Alpha");
    if (ourSyncMs > 0)
        platform::hooks::beforeSync = [ourSyncMs] { std::this_thread::sleep_for(std::chrono::milliseconds(ourSyncMs)); };
    QVERIFY(writeGroup(group, "First Member\n"));
    QProcess *saver = startAsAnotherProcess({QStringLiteral("--save-by-rename"), groupPath(group), QStringLiteral("20000"),
                                             QString::number(theirSyncMs * 1000)},
                                            this);
    QVERIFY(saver->waitForStarted());
    const auto stop = qScopeGuard([saver] { endAtOnce(saver); });
    QVERIFY(otherProgramWrote(group, "~~ 00000\n"));
    QStringList wrong;
    QList<QByteArray> families;
    for (int i = 1; i <= 30; ++i) {
        families << "Family " + QByteArray::number(i);
        const GroupStore::Result added
            = GroupStore::addMembers(group, {QString::fromLatin1(families.last())}, GroupStore::Placement::Sorted);
        if (added != GroupStore::Result::Ok)
            wrong << QStringLiteral("Family %1 answered %2 (%3)").arg(i).arg(int(added)).arg(GroupStore::lastFailure());
        QTest::qWait(100);
    }
    QList<int> lostLate;
    const int written = stopAndCount(saver, nullptr, &lostLate);
    QVERIFY(written > 0);
    const QHash<QByteArray, int> counts = lineCounts(group);
    QList<QByteArray> saved;
    for (int i = 0; i < written; ++i) {
        const QByteArray line = "~~ " + QByteArray::number(i).rightJustified(5, '0');
        if (lostLate.contains(i) && !counts.contains(line))
            qInfo("%s lost: the other program read the group without it and saved that read late", line.constData());
        else
            saved << line;
    }
    wrong << notOnce(counts, saved, QStringLiteral("saved lines"));
    // A family may be missing: a save the other program made from what it read before an edit's
    // last look writes over it. The user is told.
    QTest::qWait(2 * GroupsWatcher::kLongestWaitMs);
    const QString familiesLost = notOnce(counts, families, QStringLiteral("families"));
    if (!familiesLost.isEmpty())
        qInfo("%s; %lld told", qPrintable(familiesLost), qlonglong(namedInMessages(group, families).size()));
    wrong << neitherThereNorTold(counts, group, families);
    wrong.removeAll(QString());
    messages.clear();
    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 lines saved; ").arg(written) + wrong.join(QStringLiteral("; "))));
}

void tst_TwoWriters::slowSaveReadWhileASaveWasTakenOutKeepsItsLines_data()
{
    // What the other program renames over the group between the edit's last look and its
    // exchange: the group as the edit read it with these lines after it, or these lines alone
    // (a save made from what it read before an earlier change).
    QTest::addColumn<bool>("fromTheEditsRead");
    QTest::addColumn<QByteArray>("firstSave");
    QTest::addColumn<QList<QByteArray>>("theirs");
    QTest::newRow("its save made from what the edit read") << true << QByteArray("Theirs 1\n")
                                                            << QList<QByteArray>{"Theirs 1", "Theirs 2"};
    QTest::newRow("its save made from an earlier read") << false << QByteArray("Old Member\nTheirs 1\n")
                                                         << QList<QByteArray>{"Old Member", "Theirs 1", "Theirs 2"};
}

// Another program renames a save over Alpha just before an edit's exchange, which takes it out of
// the group until the edit has put its lines back; in that instant the program reads the group
// again, and renames what it read, with a line more, over it 60 ms later (a slow sync). Every line
// of the other program's two saves and the family added are in the group once.
void tst_TwoWriters::slowSaveReadWhileASaveWasTakenOutKeepsItsLines()
{
    QFETCH(bool, fromTheEditsRead);
    QFETCH(QByteArray, firstSave);
    QFETCH(QList<QByteArray>, theirs);
    const QString group = QStringLiteral("Alpha");
    QVERIFY(writeGroup(group, "First Member\n"));
    const QByteArray path = QFile::encodeName(groupPath(group));
    const QByteArray hidden = QFile::encodeName(groupsDir() + QStringLiteral("/.saving-Alpha"));
    const auto saveByRename = [path, hidden](const QByteArray &bytes) {
        return writeFile(QFile::decodeName(hidden), bytes) && ::rename(hidden.constData(), path.constData()) == 0;
    };
    bool firstSaved = false;
    int renames = 0;
    platform::hooks::beforeRename = [&] {
        if (++renames == 1)
            firstSaved = saveByRename(fromTheEditsRead ? readGroup(group) + firstSave : firstSave);
    };
    std::atomic<bool> secondSaved = false;
    std::thread saver;
    int exchanges = 0;
    platform::hooks::afterExchange = [&] {
        if (++exchanges > 1)
            return;
        saver = std::thread([&secondSaved, saveByRename, read = readGroup(group)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            secondSaved = saveByRename(read + "Theirs 2\n");
        });
    };
    const GroupStore::Result added = GroupStore::addMembers(group, {QStringLiteral("Added")});
    if (saver.joinable())
        saver.join();
    QCOMPARE(added, GroupStore::Result::Ok);
    QVERIFY(firstSaved);
    QVERIFY(secondSaved);
    // The second save lacks the lines of the first: they are put back once it is seen.
    const auto wrong = [group, theirs] {
        const QString missing = notOnce(lineCounts(group), theirs + QList<QByteArray>{"First Member", "Added"}, QStringLiteral("lines"));
        return missing.isEmpty() ? QString() : missing + QStringLiteral(": ") + QString::fromLatin1(readGroup(group));
    };
    QTRY_VERIFY2(wrong().isEmpty(), qPrintable(wrong()));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--rewrite") == 0)
        return rewriteAsAnotherProgram(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--save-by-rename") == 0)
        return saveByRenameAsAnotherProgram(argc, argv);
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
