// Every command that writes a group, against a Groups folder or a group file that cannot be
// written and against a full disk: the file stays as it was, the user is told which group's file
// and the system's reason, and the sidebar, the group editor and the Group Manager show the
// groups as their files hold them.

#include "groups/GroupEditorPanel.h"
#include "groups/GroupFiles.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "support/FileSystems.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;
using namespace testsupport::groups;

namespace {

// Permissions do not stop root: for root, a read-only bind mount does, in a mount namespace of
// this test program's own (made before any thread starts), so nothing outlives the program.
const bool privateMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
    && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;

// What the test makes unwritable: the groups folder, the Logos file alone, or every file through a
// size limit, whatever its path.
enum class Blocked { Folder, File, DiskFull };
enum class Write {
    ManagerCopy,
    ManagerRemove,
    ManagerDelete,
    ManagerDuplicate,
    EditorDelete,
    EditorRemove,
    EditorDrop,
    SidebarDrop,
    Add,
    Create,
    Rename,
};

// Makes a folder or file read-only, or the disk full, while it lives.
class Blocker
{
public:
    // The path is kept as encoded bytes because each branch passes it straight to mount, umount2
    // or chmod; m_reason is the text the user's message must contain.
    Blocker(Blocked how, const QString &path)
        : m_how(how)
        , m_path(QFile::encodeName(path))
    {
        if (how == Blocked::DiskFull) {
            // Writes past a few bytes fail, as on a full disk (also for root).
            m_full.emplace(8);
            m_ok = true;
            m_reason = QStringLiteral("File too large");
        } else if (::geteuid() == 0) {
            // Root needs the private mount namespace from privateMounts; the path is first
            // bind-mounted onto itself, and m_mounted records that step alone, so the destructor
            // unmounts it even when the read-only remount after it fails.
            m_ok = privateMounts && ::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0;
            m_mounted = m_ok;
            m_ok = m_ok
                && ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            m_reason = QStringLiteral("Read-only file system");
        } else {
            // 0555 leaves the folder listable and enterable but forbids creating, renaming or
            // deleting entries in it; 0444 forbids rewriting the file.
            m_ok = ::chmod(m_path.constData(), how == Blocked::Folder ? 0555 : 0444) == 0;
            m_reason = QStringLiteral("Permission denied");
        }
    }
    // Undoes the constructor's change so the next data row and init start writable: a lazy unmount
    // for root, otherwise the usual folder or file modes.
    ~Blocker()
    {
        if (m_mounted) {
            ::umount2(m_path.constData(), MNT_DETACH);
        } else if (m_how != Blocked::DiskFull && ::geteuid() != 0) {
            ::chmod(m_path.constData(), m_how == Blocked::Folder ? 0755 : 0644);
        }
    }
    // False makes the test row skip rather than fail.
    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }

private:
    Blocked m_how;
    QByteArray m_path;
    bool m_ok = false;
    bool m_mounted = false;
    QString m_reason;
    // Holds the size limit only in the DiskFull case; it is released with the Blocker.
    std::optional<testsupport::FileSizeLimit> m_full;
};

FontViewerWindow *window() { return FontViewerWindow::instance(); }

// Texts of one column in every row; the group editor's list keeps family names in column 1, so
// callers pass that.
QStringList rows(const platform::Listbox *list, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < list->listCount(); ++row)
        texts << list->cell(row, column);
    return texts;
}

QStringList rows(const QComboBox *popup)
{
    QStringList texts;
    for (int i = 0; i < popup->count(); ++i)
        texts << popup->itemText(i);
    return texts;
}

// Row 0 is the "Select Group:" heading, so a group must be found past it; a missing group gives -1
// and fails the check.
void choose(QComboBox *popup, const QString &group)
{
    const int row = rows(popup).indexOf(group);
    QVERIFY(row > 0);
    popup->setCurrentIndex(row);
}

// Written in this unsorted order; the lists are expected to show it sorted (logosSorted below), so
// the checks see the program's lists, not the raw file.
const QByteArray kLogos("Lightning\nAlpha Bold\nBoldface\n");
const QByteArray kOther("Zeta 2\n");

// Filled by the message-box hook instead of modal boxes, cleared in init, so each row counts only
// its own messages.
QStringList messages;

} // namespace

Q_DECLARE_METATYPE(Blocked)
Q_DECLARE_METATYPE(Write)

class TestGroupWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failedWriteIsToldAndListsShowTheFile_data();
    void failedWriteIsToldAndListsShowTheFile();
};

void TestGroupWrites::initTestCase()
{
    platform::hooks::messageBox = [](const QString &text) { messages << text; };
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestGroupWrites::init()
{
    // Each row starts from exactly two group files, Logos with three members and Other with one,
    // and from editor and sidebar lists reread from them.
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    GroupStore::forgetChanges(); // the last test's changes went with its folder
    QVERIFY(writeGroup(QStringLiteral("Logos"), kLogos));
    QVERIFY(writeGroup(QStringLiteral("Other"), kOther));
    messages.clear();
    window()->groupEditorPanel()->getGroups();
    window()->groupsSidebar()->getGroupList();
}

void TestGroupWrites::cleanup()
{
    // Any dialog a row left open is closed, so the next row's instance() starts fresh; existing()
    // gives null for those not open.
    for (platform::Window *open : {static_cast<platform::Window *>(newGroupWindow::existing()),
                                   static_cast<platform::Window *>(renameGroupWindow::existing()),
                                   static_cast<platform::Window *>(newGroupWindow1::existing()),
                                   static_cast<platform::Window *>(groupManager::existing())}) {
        if (open)
            open->close();
    }
    window()->PopupMenu1()->setCurrentIndex(0);
}

void TestGroupWrites::failedWriteIsToldAndListsShowTheFile_data()
{
    QTest::addColumn<Blocked>("blocked");
    QTest::addColumn<Write>("write");
    // The group the message names, and the file it names.
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("file");

    // Eleven commands give eleven read-only-folder rows; the six with changesContent set add
    // read-only-file rows, and the two full-disk rows below make nineteen in all.
    const struct {
        const char *name;
        Write write;
        const char *named;
        const char *file;
        bool changesContent;
    } writes[] = {
        {"Group Manager >", Write::ManagerCopy, "Logos", "Logos", true},
        {"Group Manager -", Write::ManagerRemove, "Logos", "Logos", true},
        {"Group Manager Delete Group", Write::ManagerDelete, "Logos", "Logos", false},
        {"Group Manager Duplicate", Write::ManagerDuplicate, "Logos", "Copy", false},
        {"group editor delete", Write::EditorDelete, "Logos", "Logos", false},
        {"group editor Remove From Group", Write::EditorRemove, "Logos", "Logos", true},
        {"group editor drop", Write::EditorDrop, "Logos", "Logos", true},
        {"sidebar drop", Write::SidebarDrop, "Logos", "Logos", true},
        {"Add to group", Write::Add, "Logos", "Logos", true},
        {"new group", Write::Create, "Fresh", "Fresh", false},
        {"rename", Write::Rename, "Logos", "Logos", false},
    };
    for (const auto &w : writes) {
        QTest::addRow("read-only folder, %s", w.name) << Blocked::Folder << w.write << w.named << w.file;
        // A read-only file in a writable folder can still be renamed or deleted.
        if (w.changesContent)
            QTest::addRow("read-only file, %s", w.name) << Blocked::File << w.write << w.named << w.file;
    }
    // Only two commands are run against a full disk.
    QTest::addRow("full disk, Group Manager >") << Blocked::DiskFull << Write::ManagerCopy << "Logos" << "Logos";
    QTest::addRow("full disk, sidebar drop") << Blocked::DiskFull << Write::SidebarDrop << "Logos" << "Logos";
}

void TestGroupWrites::failedWriteIsToldAndListsShowTheFile()
{
    QFETCH(Blocked, blocked);
    QFETCH(Write, write);
    QFETCH(QString, named);
    QFETCH(QString, file);
    FontViewerWindow *w = window();
    GroupEditorPanel *editor = w->groupEditorPanel();
    const bool inManager = write == Write::ManagerCopy || write == Write::ManagerRemove
        || write == Write::ManagerDelete || write == Write::ManagerDuplicate;
    // Opening the manager puts Other, with its one member, in the left pop-up and Logos in the
    // right, so each manager command writes Logos.
    groupManager *m = inManager ? groupManager::instance() : nullptr;
    if (m) {
        choose(m->PopupMenu1(), QStringLiteral("Other"));
        choose(m->PopupMenu2(), QStringLiteral("Logos"));
    } else if (write != Write::Create) {
        QVERIFY(editor->chooseGroup(QStringLiteral("Logos")));
    }
    // Taken before the write, to prove the group list afterwards is unchanged.
    const QStringList names = GroupStore::names();

    {
        // Scoped by the braces so the block is lifted before the file contents and folder listing
        // are checked; the folder path is passed for DiskFull too, where it goes unused.
        const Blocker blocker(blocked, blocked == Blocked::File ? groupPath(QStringLiteral("Logos")) : groupsDir());
        if (!blocker.ok())
            QSKIP("The folder could not be made read-only here.");
        QStringList asked;
        switch (write) {
        case Write::ManagerCopy:
            m->Listbox1()->selectAll();
            QTest::mouseClick(m->rightbtn(), Qt::LeftButton);
            break;
        case Write::ManagerRemove:
            // Two of Logos's three members are selected, so a successful removal would change the
            // file.
            m->Listbox2()->setSelected(0, true);
            m->Listbox2()->setSelected(2, true);
            QTest::mouseClick(m->del2(), Qt::LeftButton);
            break;
        case Write::ManagerDelete:
            m->RadioButton2()->setChecked(true);
            QTest::mouseClick(m->PushButton1(), Qt::LeftButton);
            // Accepts the warning and records it; exactly one question means the command reached
            // its write.
            answerDeleteWarning(true, &asked);
            QCOMPARE(asked.size(), 1);
            break;
        case Write::ManagerDuplicate:
            m->RadioButton2()->setChecked(true);
            QTest::mouseClick(m->PushButton2(), Qt::LeftButton);
            // The duplicate's message names the source group Logos but the path of the new file
            // Copy.
            answerNameDialog<newGroupWindow1>(QStringLiteral("Copy"));
            break;
        case Write::EditorDelete:
            QTest::mouseClick(w->deletegroupbutton(), Qt::LeftButton);
            answerDeleteWarning(true, &asked);
            QCOMPARE(asked.size(), 1);
            break;
        case Write::EditorRemove:
            w->editgroupslistbox()->setSelected(0, true);
            w->editgroupslistbox()->setSelected(2, true);
            QTest::mouseClick(w->deleteFont(), Qt::LeftButton);
            break;
        case Write::EditorDrop:
            dropOnList(w->editgroupslistbox(), QStringLiteral("Zeta 2\rUser Script"));
            break;
        case Write::SidebarDrop:
            // The drop lands on the Logos row, whose index is looked up from the sidebar's current
            // rows.
            w->groupsSidebar()->groupsListbox_DropObject(QStringLiteral("Zeta 2\rUser Script"),
                                                        rows(w->groupsListbox()).indexOf(QStringLiteral("Logos")));
            break;
        case Write::Add:
            editor->addtogroup(QStringLiteral("Logos"), QStringLiteral("Zeta 2"));
            break;
        case Write::Create: {
            newGroupWindow *dialog = newGroupWindow::instance();
            dialog->EditField1()->setText(QStringLiteral("Fresh"));
            QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
            // After a failed create the name dialog stays open; the same holds for the rename
            // dialog below.
            QVERIFY(newGroupWindow::existing());
            break;
        }
        case Write::Rename:
            QTest::mouseClick(w->editnameBtn(), Qt::LeftButton);
            answerNameDialog<renameGroupWindow>(QStringLiteral("Brands"));
            QVERIFY(renameGroupWindow::existing());
            break;
        }
        // Lets queued work run, so any message it raises is collected before counting.
        QCoreApplication::processEvents();

        // One message: the group, its file and the system's reason.
        QCOMPARE(messages.size(), 1);
        const QString told = messages.constFirst();
        // Both the group name and the full file path must appear in single quotes.
        QVERIFY2(told.contains(QLatin1Char('\'') + named + QLatin1Char('\'')), qPrintable(told));
        QVERIFY2(told.contains(QLatin1Char('\'') + groupPath(file) + QLatin1Char('\'')), qPrintable(told));
        QVERIFY2(told.contains(blocker.reason()), qPrintable(told));
    }

    // The files are as they were, and every list shows them.
    QCOMPARE(readGroup(QStringLiteral("Logos")), kLogos);
    QCOMPARE(readGroup(QStringLiteral("Other")), kOther);
    QCOMPARE(GroupStore::names(), names);
    // Counts what the failed write left behind: any new file, such as Copy or Fresh, or a leftover
    // temporary, raises the count above the two group files.
    QStringList left = QDir(groupsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QLatin1String(groupfiles::kTurnFileName));
    QVERIFY2(left.size() == 2, qPrintable(left.join(QLatin1Char(','))));
    const QStringList logosSorted{"Alpha Bold", "Boldface", "Lightning"};
    if (m) {
        // The manager's pop-up must be the heading plus the unchanged names, still showing Logos,
        // with both member lists reread from the files.
        QCOMPARE(rows(m->PopupMenu2()), QStringList{QStringLiteral("Select Group:")} + names);
        QCOMPARE(m->PopupMenu2()->currentText(), QStringLiteral("Logos"));
        QCOMPARE(rows(m->Listbox2()), logosSorted);
        QCOMPARE(rows(m->Listbox1()), QStringList{QStringLiteral("Zeta 2")});
    }
    QCOMPARE(rows(w->PopupMenu1()), QStringList{QStringLiteral("Select Group:")} + names);
    // The editor's list is checked only where the editor had chosen Logos; manager rows and
    // new-group rows leave it unchosen.
    if (!m && write != Write::Create) {
        QCOMPARE(w->PopupMenu1()->currentText(), QStringLiteral("Logos"));
        QCOMPARE(rows(w->editgroupslistbox(), 1), logosSorted);
    }
    // The sidebar lists its UNGROUPED row first, then the same group names.
    QCOMPARE(rows(w->groupsListbox()), QStringList{QStringLiteral("UNGROUPED")} + names);
}

QUILLORY_TEST_MAIN(TestGroupWrites)
#include "tst_groupwrites.moc"
