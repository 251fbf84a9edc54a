// Editors that save a group with a backup: they rename the group's file to the backup ("Alpha~"),
// then write a new file of the group's name. The main window as a user drives it keeps every add
// made beside such saves or tells it, keeps showing a group whose name is empty for a while, and
// takes no backup for a group.

#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupsSidebar.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/SharedFile.h"
#include "support/FileBytes.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QElapsedTimer>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using testsupport::mainList;
using testsupport::Sandbox;
using testsupport::sampleRowOf;
using testsupport::window;
using namespace testsupport::groups;

namespace {

QStringList messages;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// "--backup-save PATH EVERYMS GAPMS": until told to stop (its standard input closed), saves the
// group as an editor with backups does, every EVERYMS: reads it, renames it to PATH~, waits GAPMS
// (the name empty meanwhile), then writes a new file of what it read and a line of its own
// ("Writer 0", ...).
int backupSaveAsAnotherProgram(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const char *path = argv[2];
    const QByteArray backup = QByteArray(path) + '~';
    const int every = QByteArray(argv[3]).toInt();
    const int gap = QByteArray(argv[4]).toInt();
    for (int written = 0; !testsupport::toldToStop(); ++written) {
        QByteArray bytes;
        if (!testsupport::readPlainly(path, bytes) || ::rename(path, backup.constData()) != 0)
            return 1;
        sleepMs(gap);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !testsupport::writeAll(fd, bytes + "Writer " + QByteArray::number(written) + '\n'))
            return 1;
        ::close(fd);
        sleepMs(every);
    }
    return 0;
}

QProcess *startBackupSaver(const QString &group, int everyMs, int gapMs, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProcessEnvironment(Sandbox::processEnvironment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--backup-save"), groupPath(group),
                                                             QString::number(everyMs), QString::number(gapMs)});
    return process;
}

bool stopAndWait(QProcess *process)
{
    process->closeWriteChannel();
    return (process->state() == QProcess::NotRunning || process->waitForFinished(60000))
        && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

QStringList linesOf(const QString &group)
{
    return QString::fromUtf8(readGroup(group)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A right-click on the family's row of the main list, its "Add to group:" menu answered as a user
// answers it: the group's item clicked, or reached with the arrow keys and Return. Answers the
// menu's items (empty when no menu opened).
QStringList addThroughTheMenu(const QString &family, const QString &group, bool byKeys)
{
    const int row = sampleRowOf(family);
    if (row < 0)
        return {};
    const QModelIndex index = mainList()->model()->index(row, 0);
    mainList()->scrollTo(index);
    const QPoint at = mainList()->visualRect(index).center();
    QStringList items;
    QTimer answer;
    answer.setInterval(2);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        answer.stop();
        QList<QAction *> actions;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                actions << action;
        }
        for (QAction *action : std::as_const(actions))
            items << action->text();
        const qsizetype chosen = items.indexOf(group);
        if (chosen < 0) {
            QTest::keyClick(menu, Qt::Key_Escape);
        } else if (byKeys) {
            for (qsizetype i = 0; i <= chosen; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions.at(chosen)).center());
        }
    });
    answer.start();
    QCursor::setPos(mainList()->viewport()->mapToGlobal(at));
    QTest::mouseClick(mainList()->viewport(), Qt::RightButton, {}, at);
    return items;
}

QStringList rowsOf(const platform::Listbox *list)
{
    QStringList rows;
    for (int row = 0; row < list->listCount(); ++row)
        rows << list->cell(row, 0);
    return rows;
}

QStringList popupRows()
{
    QStringList rows;
    for (int i = 0; i < window()->PopupMenu1()->count(); ++i)
        rows << window()->PopupMenu1()->itemText(i);
    return rows;
}

// What differs from every view showing Alpha with these members ("" when nothing does): the
// sidebar and the group editor's pop-up list it, the editor shows it, the main list lists it, and
// the "Groups:" line of its first member names it.
QString alphaShownWith(const QStringList &members)
{
    const QString alpha = QStringLiteral("Alpha");
    if (!rowsOf(window()->groupsListbox()).contains(alpha))
        return QStringLiteral("the sidebar lists ") + rowsOf(window()->groupsListbox()).join(QStringLiteral(", "));
    if (!popupRows().contains(alpha) || window()->PopupMenu1()->currentText() != alpha)
        return QStringLiteral("the editor shows '%1' of %2").arg(window()->PopupMenu1()->currentText(), popupRows().join(QStringLiteral(", ")));
    if (rowsOf(window()->editgroupslistbox()) != members)
        return QStringLiteral("the editor lists ") + rowsOf(window()->editgroupslistbox()).join(QStringLiteral(", "));
    if (testsupport::listedFamilies() != members)
        return QStringLiteral("the main list lists ") + testsupport::listedFamilies().join(QStringLiteral(", "));
    if (testsupport::statusLine() != QStringLiteral("Alpha: %1 fonts").arg(members.size()))
        return QStringLiteral("the status line says ") + testsupport::statusLine();
    if (window()->GroupText()->text() != QStringLiteral("Groups: Alpha"))
        return window()->GroupText()->text();
    return {};
}

} // namespace

class tst_EditorBackups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addsThroughTheMenuBesideBackupSaves_data();
    void addsThroughTheMenuBesideBackupSaves();
    void viewsKeepAGroupWhileAnEditorSaves_data();
    void viewsKeepAGroupWhileAnEditorSaves();
    void backupsAreNoGroups();

private:
    QStringList m_families;
};

void tst_EditorBackups::initTestCase()
{
    for (int i = 0; i < 40; ++i) {
        m_families << QStringLiteral("Menu Face %1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(!testsupport::FontMaker::makeFontFile(m_families.last(), Sandbox::systemFontsDir()).isEmpty());
    }
    fonts::FontKit::instance().invalidate();
    platform::hooks::messageBox = [](const QString &text) { messages << text; };
    window()->groupEditorPanel()->setShown(true);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_EditorBackups::init()
{
    QDir(groupsDir()).removeRecursively();
    GroupStore::forgetChanges();
    QVERIFY(writeGroup(QStringLiteral("Alpha"), "Alpha Bold\nBoldface\n"));
    GroupsWatcher::instance().lookNow();
    window()->listFontsFast(QStringLiteral("All"));
    window()->PopupMenu1()->setCurrentIndex(0);
    messages.clear();
}

void tst_EditorBackups::cleanup()
{
    QTRY_VERIFY_WITH_TIMEOUT(!platform::shared::LateWrites::instance().isWatching(), 70000);
}

void tst_EditorBackups::addsThroughTheMenuBesideBackupSaves_data()
{
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("the group's item clicked") << false;
    QTest::newRow("the arrow keys and Return") << true;
}

// 40 families added to Alpha through the main list's "Add to group:" menu while an editor saves
// Alpha with a backup every 20 ms, its saves ending 1.5 s after the last add and the program
// running on for 2.5 s more: every family is in Alpha at the end, or named in a message.
void tst_EditorBackups::addsThroughTheMenuBesideBackupSaves()
{
    QFETCH(bool, byKeys);
    const QString group = QStringLiteral("Alpha");
    QProcess *saver = startBackupSaver(group, 20, 0, this);
    QVERIFY(saver->waitForStarted());
    const auto stop = qScopeGuard([saver] { stopAndWait(saver); });
    QTRY_VERIFY_WITH_TIMEOUT(readGroup(group).contains("Writer "), 20000);
    // What the user asked for that went wrong: a menu that did not offer Alpha, a family that is
    // neither in Alpha nor named in a message.
    QStringList wrong;
    for (const QString &family : std::as_const(m_families)) {
        const QStringList items = addThroughTheMenu(family, group, byKeys);
        if (!items.contains(group))
            wrong << QStringLiteral("the menu for %1 held %2").arg(family, items.join(QStringLiteral(", ")));
        QTest::qWait(5);
    }
    QTest::qWait(1500);
    QVERIFY(stopAndWait(saver));
    QTest::qWait(2500);
    const QStringList lines = linesOf(group);
    const QString told = messages.join(QLatin1Char('\n'));
    for (const QString &family : std::as_const(m_families)) {
        if (!lines.contains(family) && !told.contains(QLatin1Char('\'') + family + QLatin1Char('\'')))
            wrong << family + QStringLiteral(" is lost untold");
    }
    qInfo("%lld messages", qlonglong(messages.size()));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

enum class Going { SlowSave, ToItsBackupForGood, DeletedBesideAnOldBackup };
Q_DECLARE_METATYPE(Going)

void tst_EditorBackups::viewsKeepAGroupWhileAnEditorSaves_data()
{
    QTest::addColumn<Going>("going");
    QTest::newRow("renamed to its backup, the new file written 5 s later") << Going::SlowSave;
    QTest::newRow("renamed to its backup for good") << Going::ToItsBackupForGood;
    QTest::newRow("deleted, an old backup beside it") << Going::DeletedBesideAnOldBackup;
}

// Alpha is shown everywhere (the sidebar and the main list, the group editor, the "Groups:" line)
// when an editor renames its file to the backup and writes the new file 5 s later: every view
// shows Alpha as it was meanwhile, then as the new file holds it. A group that stays away, or
// that another program deleted (an old backup beside it), is followed once its grace is over.
void tst_EditorBackups::viewsKeepAGroupWhileAnEditorSaves()
{
    QFETCH(Going, going);
    const QString alpha = QStringLiteral("Alpha");
    const QByteArray path = QFile::encodeName(groupPath(alpha));
    const QByteArray backup = path + '~';
    const QStringList before{QStringLiteral("Alpha Bold"), QStringLiteral("Boldface")};
    if (going == Going::DeletedBesideAnOldBackup) {
        QVERIFY(writeFile(QFile::decodeName(backup), "Alpha Bold\n"));
        // Older than the watcher's look by more than a tick of the file times' clock.
        QTest::qWait(50);
        GroupsWatcher::instance().lookNow();
    }
    window()->groupEditorPanel()->getGroups();
    window()->groupsSidebar()->getGroupList();
    const int row = int(rowsOf(window()->groupsListbox()).indexOf(alpha, 1));
    QVERIFY(row > 0);
    window()->groupsListbox()->setListIndex(row);
    QVERIFY(window()->groupEditorPanel()->chooseGroup(alpha));
    mainList()->setListIndex(sampleRowOf(QStringLiteral("Alpha Bold")));
    QTRY_COMPARE(alphaShownWith(before), QString());

    QElapsedTimer gone;
    gone.start();
    if (going == Going::DeletedBesideAnOldBackup) {
        QCOMPARE(::unlink(path.constData()), 0);
        // Followed within the grace of a group that went, well before that of a backup save.
        QTRY_VERIFY_WITH_TIMEOUT(!rowsOf(window()->groupsListbox()).contains(alpha), GroupsWatcher::kBackupGraceMs - 1000);
        QCOMPARE(window()->PopupMenu1()->currentIndex(), 0);
        return;
    }
    QCOMPARE(::rename(path.constData(), backup.constData()), 0);
    while (gone.elapsed() < 5000) {
        const QString wrong = alphaShownWith(before);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("after %1 ms: ").arg(gone.elapsed()) + wrong));
        QVERIFY(!popupRows().contains(alpha + QLatin1Char('~')));
        QTest::qWait(50);
    }
    if (going == Going::SlowSave) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0 && testsupport::writeAll(fd, "Alpha Bold\nBoldface\nZeta 2\n") && ::close(fd) == 0);
        QTRY_COMPARE(alphaShownWith(before + QStringList{QStringLiteral("Zeta 2")}), QString());
        QCOMPARE(readFile(QFile::decodeName(backup)), QByteArray("Alpha Bold\nBoldface\n"));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!rowsOf(window()->groupsListbox()).contains(alpha), GroupsWatcher::kBackupGraceMs + 2000);
        QCOMPARE(window()->PopupMenu1()->currentIndex(), 0);
    }
    QCOMPARE(messages, QStringList());
}

// Editors' backups beside the groups ("Logos~" beside Logos, "Old~" of a group gone): no list
// offers them, the store reads and writes none, a name ending so is refused with a message that
// says why, and nothing the program does to the groups touches them (the removal of what saves
// cut short left, a rename and a deletion of their groups).
void tst_EditorBackups::backupsAreNoGroups()
{
    const QString logos = QStringLiteral("Logos");
    const QString backup = groupPath(logos) + QLatin1Char('~');
    const QString old = groupPath(QStringLiteral("Old~"));
    QVERIFY(writeGroup(logos, "Alpha Bold\n"));
    QVERIFY(writeFile(backup, "Lightning\n"));
    QVERIFY(writeFile(old, "Zeta 2\n"));
    GroupsWatcher::instance().lookNow();
    window()->groupEditorPanel()->getGroups();
    window()->groupsSidebar()->getGroupList();
    const QStringList groups{QStringLiteral("Alpha"), logos};
    QCOMPARE(GroupStore::names(), groups);
    QCOMPARE(rowsOf(window()->groupsListbox()), QStringList{QStringLiteral("UNGROUPED")} + groups);
    QCOMPARE(popupRows(), QStringList{QStringLiteral("Select Group:")} + groups);
    QCOMPARE(addThroughTheMenu(QStringLiteral("Lightning"), QString(), false), QStringList{QStringLiteral("Add to group:")} + groups);
    QCOMPARE(GroupStore::members(logos + QLatin1Char('~')), std::nullopt);
    QCOMPARE(GroupStore::groupsHolding(QStringLiteral("Lightning")), QStringList());
    mainList()->setListIndex(sampleRowOf(QStringLiteral("Zeta 2")));
    QCOMPARE(window()->GroupText()->text(), QStringLiteral("Groups: none"));

    // A new group named as a backup would vanish from every list: it is refused, and why is told.
    QTest::mouseClick(window()->addgroupbutton(), Qt::LeftButton);
    answerNameDialog<newGroupWindow>(QStringLiteral("Fonts~"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.constFirst().contains(QStringLiteral("end with \"~\"")), qPrintable(messages.constFirst()));
    QVERIFY(!QFile::exists(groupPath(QStringLiteral("Fonts~"))));
    newGroupWindow::existing()->close();
    messages.clear();

    GroupStore::removeLeftovers();
    QCOMPARE(GroupStore::rename(logos, QStringLiteral("Brands")), GroupStore::Result::Ok);
    QCOMPARE(GroupStore::remove(QStringLiteral("Brands")), GroupStore::Result::Ok);
    QCOMPARE(GroupStore::remove(logos + QLatin1Char('~')), GroupStore::Result::BadName);
    QCOMPARE(readFile(backup), QByteArray("Lightning\n"));
    QCOMPARE(readFile(old), QByteArray("Zeta 2\n"));
    QCOMPARE(GroupStore::names(), QStringList{QStringLiteral("Alpha")});
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--backup-save") == 0)
        return backupSaveAsAnotherProgram(argc, argv);
    return testsupport::runTests(argc, argv, [](int c, char **v) {
        tst_EditorBackups tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, c, v);
    });
}

#include "tst_editorbackups.moc"
