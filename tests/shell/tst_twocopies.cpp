// Two copies of the program on one home: the favourite folders, phrases, font sites and
// preferences are each saved as an edit of what the file holds then. Each copy read the file
// before either saved, and the one that saves last keeps the other's change; the windows show
// what the file holds. A change of this copy's that another program's save undoes a moment later
// is told once, naming it and the file.

#include "display/FavoritesWindow.h"
#include "mainwindow/FavoriteFolders.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/ChangeWatch.h"
#include "platform/Desktop.h"
#include "platform/LineList.h"
#include "platform/Listbox.h"
#include "platform/TextStreams.h"
#include "settings/FontURLs.h"
#include "settings/PrefWindow.h"
#include "settings/PreferenceFile.h"
#include "settings/Preferences.h"
#include "shell/App.h"
#include "shell/AutoButton.h"
#include "shell/FileTypes.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTest>

#include <cstdio>

using testsupport::Sandbox;

namespace {

// What a test names its change by, in each file: this copy's and the other copy's.
const QString kMine = QStringLiteral("Mine");
const QString kTheirs = QStringLiteral("Theirs");

QString pathOf(const QString &kind)
{
    if (kind == QLatin1String("folders"))
        return FavoriteFolders::favFoldersFile();
    if (kind == QLatin1String("phrases"))
        return favoritesWindow::favoritesFile();
    if (kind == QLatin1String("sites"))
        return FontURLs::sitesFile();
    return prefs::path();
}

// The line a copy adds to a file of lines.
QByteArray lineOf(const QString &kind, const QString &name)
{
    if (kind == QLatin1String("folders"))
        return (name + QStringLiteral("#@#/home/fonts/") + name).toUtf8();
    if (kind == QLatin1String("sites"))
        return (name + QStringLiteral("###https://") + name.toLower() + QStringLiteral(".example")).toUtf8();
    return (name + QStringLiteral(" phrase")).toUtf8();
}

// What each file holds at first: one line nobody edits (not UTF-8, to be kept byte for byte),
// or the seven records as a start without a file writes them.
QByteArray firstBytes(const QString &kind)
{
    if (kind == QLatin1String("prefs"))
        return testsupport::pstrings({"30", "true", "true", "Find fonts fast with Quillory.", "60", "false", "false"});
    return "Caf\xE9 " + lineOf(kind, QStringLiteral("Old")) + "\r\n";
}

// The preference record each copy sets, and the value: this copy clears "Display fonts within
// nested folders", the other sets "Filter out bold and italic versions".
constexpr int kMyRecord = 1;
constexpr int kTheirRecord = 5;

// "--other KIND": another copy of the program on the same home. It reads the file as a copy does
// at its start (a window's list, the preferences), says "read", waits for a line on its input,
// then makes its change through the program's own edit and saves.
int otherCopy(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    platform::hooks::messageBox = [](const QString &text) { std::fprintf(stderr, "told: %s\n", qPrintable(text)); };
    const QString kind = QString::fromUtf8(argv[2]);
    const auto waitForGo = [] {
        std::fputs("read\n", stdout);
        std::fflush(stdout);
        char line[16];
        return std::fgets(line, sizeof line, stdin) != nullptr;
    };
    if (kind == QLatin1String("prefs")) {
        prefs::read(prefs::path());
        if (!waitForGo())
            return 3;
        prefs::Records records;
        records.filterStyles = true;
        return prefs::set(prefs::path(), records, {kTheirRecord}).status == prefs::Set::Status::Landed ? 0 : 1;
    }
    platform::LineList list(kind, {kind, kind, kind}, [](const QByteArray &line) { return QString::fromUtf8(line); });
    list.load(pathOf(kind));
    if (!waitForGo())
        return 3;
    list.add(lineOf(kind, kTheirs));
    return list.save(nullptr) && !list.hasEdits() ? 0 : 1;
}

QProcess *startOtherCopy(const QString &kind, QObject *parent)
{
    auto *process = new QProcess(parent);
    process->setProcessEnvironment(Sandbox::processEnvironment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--other"), kind});
    return process;
}

bool endedWell(QProcess *process)
{
    return (process->state() == QProcess::NotRunning || process->waitForFinished(120000))
        && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

FontViewerWindow *mainWindow() { return FontViewerWindow::instance(); }

// Another program saves the file as editors do: written beside it and renamed over it.
bool saveAsAnotherProgram(const QString &path, const QByteArray &bytes)
{
    const QString beside = path + QStringLiteral(".other");
    return testsupport::writeBytes(beside, bytes) && ::rename(QFile::encodeName(beside).constData(),
                                                               QFile::encodeName(path).constData()) == 0;
}

} // namespace

class tst_TwoCopies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bothCopiesChangesAreKept_data();
    void bothCopiesChangesAreKept();
    void anUndoneChangeIsToldOnce_data();
    void anUndoneChangeIsToldOnce();

private:
    // This copy, as its windows read the file: at start, or as the window opens.
    void read(const QString &kind);
    // This copy's windows shown again (the main window's list is always shown).
    void showAgain(const QString &kind);
    // This copy's change through its window, saved as the window saves it.
    void change(const QString &kind, const QString &action);
    // What this copy shows of the file (its list's lines, or the records as the settings are).
    QList<QByteArray> shown(const QString &kind);

    QStringList m_messages;
    QString m_chosen;
};

void tst_TwoCopies::initTestCase()
{
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    platform::hooks::folderChooser = [this](const QString &, const QString &) { return m_chosen; };
    _ApplicationAddMenuHandlers(App::instance());
    FileTypes::_Initialize();
    mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
}

void tst_TwoCopies::init()
{
    platform::ChangeWatch::forgetAll();
    m_messages.clear();
    for (const QString kind : {"folders", "phrases", "sites", "prefs"})
        QVERIFY(testsupport::writeBytes(pathOf(kind), firstBytes(kind)));
}

void tst_TwoCopies::cleanup()
{
    if (auto *w = favoritesWindow::existing())
        w->close();
    if (auto *w = FontURLs::existing())
        w->close();
    if (auto *w = PrefWindow::existing())
        w->close();
    QTRY_VERIFY(!favoritesWindow::existing() && !FontURLs::existing() && !PrefWindow::existing());
}

void tst_TwoCopies::read(const QString &kind)
{
    if (kind == QLatin1String("folders"))
        mainWindow()->favoriteFolders()->getFavFolders();
    else if (kind == QLatin1String("phrases"))
        favoritesWindow::instance()->bringUp();
    else if (kind == QLatin1String("sites"))
        FontURLs::instance()->show();
    else {
        App::instance()->getPrefs();
        PrefWindow::instance()->show();
    }
}

void tst_TwoCopies::showAgain(const QString &kind)
{
    if (kind == QLatin1String("phrases"))
        favoritesWindow::instance()->bringUp();
    else if (kind == QLatin1String("sites"))
        FontURLs::instance()->show();
    else if (kind == QLatin1String("prefs"))
        PrefWindow::instance()->show();
}

void tst_TwoCopies::change(const QString &kind, const QString &action)
{
    const bool removes = action == QLatin1String("remove");
    if (kind == QLatin1String("folders")) {
        FavoriteFolders *folders = mainWindow()->favoriteFolders();
        if (removes) {
            // Selected without choosing it (its folder is nowhere).
            const QSignalBlocker quiet(folders->favsBox());
            folders->favsBox()->setListIndex(0);
            folders->deleteFavBtn_Action();
        } else {
            m_chosen = QStringLiteral("/home/fonts/") + kMine;
            folders->addgroupbutton1_Action();
        }
    } else if (kind == QLatin1String("phrases")) {
        favoritesWindow *w = favoritesWindow::instance();
        if (removes) {
            w->ListBox1()->setListIndex(0);
            w->delTextBtn_Action();
        } else {
            w->EditField1()->setText(QString::fromUtf8(lineOf(kind, kMine)));
            w->AddTextBtn_Action();
        }
        w->close();
    } else if (kind == QLatin1String("sites")) {
        FontURLs *w = FontURLs::instance();
        if (removes) {
            w->ListBox1()->setListIndex(0);
            w->PushButton2()->click();
        } else {
            w->addSite(kMine, QStringLiteral("https://mine.example"));
        }
        w->PushButton3()->click();
    } else {
        PrefWindow *w = PrefWindow::instance();
        w->CheckBox1()->click();
        w->PushButton1()->click();
    }
    QTRY_VERIFY(!favoritesWindow::existing() && !FontURLs::existing() && !PrefWindow::existing());
}

QList<QByteArray> tst_TwoCopies::shown(const QString &kind)
{
    QList<QByteArray> lines;
    if (kind == QLatin1String("prefs")) {
        const Preferences &settings = Preferences::instance();
        lines << QByteArray(settings.gListNestedFonts() ? "true" : "false")
              << QByteArray(settings.filterStyles() ? "true" : "false");
        return lines;
    }
    platform::Listbox *list = kind == QLatin1String("folders") ? mainWindow()->favoriteFolders()->favsBox()
                            : kind == QLatin1String("phrases") ? favoritesWindow::instance()->ListBox1()
                                                               : FontURLs::instance()->ListBox1();
    // Each row keeps the bytes of its line in its last cell.
    const int bytesCell = kind == QLatin1String("phrases") ? 1 : 2;
    for (int row = 0; row < list->listCount(); ++row)
        lines << list->cell(row, bytesCell).toLatin1();
    return lines;
}

void tst_TwoCopies::bothCopiesChangesAreKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("thisCopySavesLast");
    for (const char *kind : {"folders", "phrases", "sites", "prefs"}) {
        QTest::addRow("%s, this copy saves last", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s, the other copy saves last", kind) << QString::fromLatin1(kind) << false;
    }
}

// Both copies read the file, then each makes its change: the file ends with both, the line
// nobody edited as its bytes, and this copy shows both.
void tst_TwoCopies::bothCopiesChangesAreKept()
{
    QFETCH(QString, kind);
    QFETCH(bool, thisCopySavesLast);
    read(kind);
    QProcess *other = startOtherCopy(kind, this);
    QVERIFY(other->waitForReadyRead(120000));
    QCOMPARE(other->readLine(), QByteArray("read\n"));
    const auto letOtherSave = [other] {
        other->write("go\n");
        other->closeWriteChannel();
        return endedWell(other);
    };
    if (thisCopySavesLast)
        QVERIFY(letOtherSave());
    change(kind, QStringLiteral("add"));
    if (!thisCopySavesLast)
        QVERIFY(letOtherSave());

    const QByteArray held = testsupport::readBytes(pathOf(kind));
    QList<QByteArray> expected;
    if (kind == QLatin1String("prefs")) {
        QList<QByteArray> records = testsupport::pstringRecords(firstBytes(kind));
        records[kMyRecord] = "false";
        records[kTheirRecord] = "true";
        QCOMPARE(testsupport::pstringRecords(held), records);
        expected = {records[kMyRecord], records[kTheirRecord]};
    } else {
        expected = platform::nonEmptyLines(firstBytes(kind)) + QList<QByteArray>{lineOf(kind, kMine), lineOf(kind, kTheirs)};
        if (thisCopySavesLast)
            expected.swapItemsAt(1, 2);
        QCOMPARE(held, expected.join("\r\n") + "\r\n");
    }
    // What this copy shows: after its own save, once the window is shown again, and (the main
    // window's list, the settings) when the other copy's save is seen.
    showAgain(kind);
    QTRY_COMPARE(shown(kind), expected);
    QCOMPARE(m_messages, QStringList());
}

void tst_TwoCopies::anUndoneChangeIsToldOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("told"); // %1: the file
    QTest::newRow("a folder added") << "folders" << "add"
                                    << "The folder 'Mine', added to the favourite folders, was taken out again by "
                                       "another program, which saved its file '%1'.";
    QTest::newRow("a folder removed") << "folders" << "remove"
                                      << "The folder 'Caf\u00C8 Old', removed from the favourite folders, was put "
                                         "back by another program, which saved its file '%1'.";
    QTest::newRow("a phrase added") << "phrases" << "add"
                                    << "The phrase 'Mine phrase', added to the favourite phrases, was taken out again "
                                       "by another program, which saved its file '%1'.";
    QTest::newRow("a site removed") << "sites" << "remove"
                                    << "The site 'Caf\u00C8 Old', removed from the font sites, was put back by another "
                                       "program, which saved its file '%1'.";
    QTest::newRow("a setting changed") << "prefs" << "set"
                                       << "The setting 'Display fonts within nested folders', changed in the "
                                          "preferences, was undone by another program, which saved its file '%1'.";
}

// This copy saves its change; a moment later another program saves the file from what it read
// before: that is told once, naming the change and the file. A later save of the other program
// that still lacks the change says nothing more, and nothing is changed back.
void tst_TwoCopies::anUndoneChangeIsToldOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, told);
    const QString path = pathOf(kind);
    read(kind);
    const QByteArray before = testsupport::readBytes(path);
    change(kind, action);
    QVERIFY(testsupport::readBytes(path) != before);
    QVERIFY(saveAsAnotherProgram(path, before));
    QTRY_COMPARE(m_messages, QStringList{told.arg(path)});

    QByteArray again = before;
    if (kind == QLatin1String("prefs"))
        again[again.indexOf("false")] = 'F';
    else
        again += lineOf(kind, QStringLiteral("Later")) + "\r\n";
    QVERIFY(saveAsAnotherProgram(path, again));
    platform::ChangeWatch *watch = platform::ChangeWatch::of(path, {}, 0);
    QTRY_COMPARE(watch->lastKnown(), again);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(testsupport::readBytes(path), again);
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--other") == 0)
        return otherCopy(argc, argv);
    return testsupport::runTestsWithApp(
        argc, argv, [](int &c, char **v) -> std::unique_ptr<QApplication> { return std::make_unique<App>(c, v); },
        [](int c, char **v) {
            tst_TwoCopies tc;
            QTEST_SET_MAIN_SOURCE_PATH
            return QTest::qExec(&tc, c, v);
        });
}

#include "tst_twocopies.moc"
