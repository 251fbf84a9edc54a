// Font file operations the window offers: trash the selected fonts, install one font of a
// folder, fit the character display, list fonts outside any Fonts folder.

#include "catalogue/DictGlobals.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "settings/Preferences.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Clears the selection first, so earlier selections never add to the set trashFonts acts on, then
// selects the row sampleRowOf gives for each named family.
void selectFamilies(const QStringList &families)
{
    mainList()->setListIndex(-1);
    for (const QString &family : families)
        mainList()->setSelected(sampleRowOf(family), true);
}

// Where a trashed file is expected to land: trashed("a.ttf") gives the sandbox data dir followed
// by "/Trash/files/a.ttf".
QString trashed(const QString &fileName)
{
    return Sandbox::dataDir() + QStringLiteral("/Trash/files/") + fileName;
}

// The wrapped height of the character display's text at a pixel size.
int displayTextHeight(int size)
{
    QTextEdit *display = window()->displayfld();
    QFont font = display->font();
    font.setPixelSize(size);
    // Measures within the display's width (at least 1, so a zero-width widget still has a width to
    // wrap in) and a height of INT_MAX / 2, so the rectangle never clips and word wrapping alone
    // sets how tall the text grows.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, qMax(1, display->width()), INT_MAX / 2), Qt::TextWordWrap, display->toPlainText())
        .height();
}

// Reads the pixel size the tests set through setDisplaySize; QFont gives -1 here when a size was
// set in points instead.
int displaySize() { return window()->displayfld()->font().pixelSize(); }

// The widget's font is read as a copy, changed, and set back, because a changed copy alone would
// not reach the display.
void setDisplaySize(int size)
{
    QFont font = window()->displayfld()->font();
    font.setPixelSize(size);
    window()->displayfld()->setFont(font);
}

} // namespace

// QtTest runs the private slots in their declared order, with init before and cleanup after each
// test function; the fields hold what the platform hooks report and what must be put back
// afterwards.
class TestFontFileOps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void trashCancelled();
    void trashInInstalledView();
    void trashInFolderView();
    void trashFailureKeepsRows();
    void trashNeverTakesOwnFiles();
    void trashOfAPathThatIsNotText();
    void activateFontGlobal_data();
    void activateFontGlobal();
    void sizeCharsEnds_data();
    void sizeCharsEnds();
    void sizeCharsExactHeight();
    void listOFonts();

private:
    // Lists a folder through the toolbar's folder action without a real dialog.
    void listFolder(const QString &folder);

    // Every text the messageBox hook receives, in order; tests compare it whole, so both order and
    // count matter.
    QStringList m_messages;
    // How many times the confirm hook ran; trashCancelled expects exactly one ask.
    int m_asked = 0;
    // What the confirm hook answers; init resets it to true, so only a test that sets it false
    // sees a cancelled trash.
    bool m_answer = true;
    // A fresh temporary folder per test, made in init; replacing it drops the previous test's
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The resources variable as it stood before any test, with m_hadResources telling an unset
    // variable apart from a set one, so cleanup can restore exactly that state.
    QByteArray m_resources;
    bool m_hadResources = false;
};

// The hooks capture this and stay installed for the whole run, so every test's messages and
// confirmations land in the fields that init resets.
void TestFontFileOps::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    platform::hooks::confirm = [this](const QString &) {
        ++m_asked;
        return m_answer;
    };
    // Saved before any test changes the variable, so cleanup always has the run's starting value.
    m_hadResources = qEnvironmentVariableIsSet("QUILLORY_RESOURCES");
    m_resources = qgetenv("QUILLORY_RESOURCES");
    // The window is shown and exposed before the tests, so widget geometry such as the display's
    // width is laid out when the sizing tests measure it.
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

// Puts the fixture fonts back, forgets listed folders and activated rows, and lists everything, so
// each test starts from the same installed listing whatever the last test trashed or listed.
void TestFontFileOps::init()
{
    Sandbox::restoreFixtureFonts();
    window()->forgetUninstalledFolders();
    window()->activatedFontList()->deleteAllRows();
    window()->listFontsFast(QStringLiteral("All"));
    m_messages.clear();
    m_asked = 0;
    m_answer = true;
    m_dir = std::make_unique<QTemporaryDir>(Sandbox::tempDir() + QStringLiteral("/opsXXXXXX"));
    QVERIFY(m_dir->isValid());
}

// Restores the resources variable, which trashFailureKeepsRows points at an empty folder, and
// undoes the user fonts folder that activateFontGlobal's blocked row changes; both run even when a
// test failed early.
void TestFontFileOps::cleanup()
{
    if (m_hadResources)
        qputenv("QUILLORY_RESOURCES", m_resources);
    else
        qunsetenv("QUILLORY_RESOURCES");
    fonts::FontKit::instance().setUserFontsFolder(QString());
}

// The chooser ignores its arguments and returns the folder; it is cleared right after, so no later
// action gets this folder without asking.
void TestFontFileOps::listFolder(const QString &folder)
{
    platform::hooks::folderChooser = [folder](const QString &, const QString &) { return folder; };
    window()->toolbarFolder_Action();
    platform::hooks::folderChooser = nullptr;
}

// Selects rows 0 and 3 and answers no to the confirmation: nothing may change, neither rows nor
// selection, and no message may appear.
void TestFontFileOps::trashCancelled()
{
    mainList()->setListIndex(-1);
    mainList()->setSelected(0, true);
    mainList()->setSelected(3, true);
    const QList<int> selected = mainList()->selectedRows();
    const QStringList families = listedFamilies();
    m_answer = false;
    window()->trashFonts();
    QCOMPARE(m_asked, 1);
    QCOMPARE(listedFamilies(), families);
    QCOMPARE(mainList()->selectedRows(), selected);
    QVERIFY(m_messages.isEmpty());
}

// Two fixture families sit outside the user's Fonts folder and are refused one by one, while the
// user's own font goes to the Trash; the refused file stays on disk.
void TestFontFileOps::trashInInstalledView()
{
    const QString userFile = FontMaker::makeFontFile(QStringLiteral("Trash Me"), Sandbox::userFontsDir());
    fonts::FontKit::instance().refreshFolder(Sandbox::userFontsDir());
    window()->listFontsFast(QStringLiteral("All"));
    const int before = listedFamilies().size();
    QVERIFY(sampleRowOf(QStringLiteral("Trash Me")) > 0);

    selectFamilies({QStringLiteral("Alpha Bold"), QStringLiteral("Library Serif"), QStringLiteral("Trash Me")});
    window()->trashFonts();

    // The list is compared whole and in order, so the refusals must come in exactly this order,
    // which is not the order the families were selected in.
    QCOMPARE(m_messages,
             (QStringList{QStringLiteral("'Library Serif' cannot be trashed because it is not in your User Fonts folder."),
                          QStringLiteral("'Alpha Bold' cannot be trashed because it is not in your User Fonts folder.")}));
    QVERIFY(!QFileInfo::exists(userFile));
    QVERIFY(QFileInfo::exists(trashed(QFileInfo(userFile).fileName())));
    QVERIFY(QFileInfo::exists(Sandbox::fixtureFile(QStringLiteral("Library Serif"))));
    QCOMPARE(listedFamilies().size(), before - 1);
    QCOMPARE(sampleRowOf(QStringLiteral("Trash Me")), -1);
    // The status line counts one font fewer than before, the one that was trashed.
    QCOMPARE(statusLine(), QStringLiteral("Installed Fonts: %1 fonts").arg(before - 1));
}

void TestFontFileOps::trashInFolderView()
{
    const QString folder = m_dir->filePath(QStringLiteral("Elsewhere"));
    const QString goner = FontMaker::makeFontFile(QStringLiteral("Folder Goner"), folder);
    FontMaker::makeFontFile(QStringLiteral("Folder Keeper"), folder);
    listFolder(folder);
    // Both fonts of the folder are recorded before anything is trashed.
    QCOMPARE(recordedFamilies().size(), 2);

    // Outside the user's folders, yet every font of the folder view may go.
    selectFamilies({QStringLiteral("Folder Goner")});
    window()->trashFonts();
    QVERIFY(m_messages.isEmpty());
    QVERIFY(!QFileInfo::exists(goner));
    QVERIFY(QFileInfo::exists(trashed(QFileInfo(goner).fileName())));
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Folder Keeper")});
    QCOMPARE(recordedFamilies(), QStringList{QStringLiteral("Folder Keeper")});
    // Trashing also deactivates the file, not just its rows.
    QVERIFY(!fonts::FontKit::instance().isActivated(goner));
    // The folder view's status line begins with the folder's own name.
    QCOMPARE(statusLine(), QStringLiteral("Elsewhere: 1 fonts"));
    // Gone from the cache as well.
    window()->relistUninstalled();
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Folder Keeper")});
}

void TestFontFileOps::trashFailureKeepsRows()
{
    const QString folder = m_dir->filePath(QStringLiteral("Stuck"));
    const QString file = FontMaker::makeFontFile(QStringLiteral("Stuck Font"), folder);
    listFolder(folder);
    // No script to move files to the Trash: the file stays where it is.
    QTemporaryDir noScripts(Sandbox::tempDir() + QStringLiteral("/noscriptsXXXXXX"));
    // Points the resources variable at an empty folder; cleanup puts the old value back.
    qputenv("QUILLORY_RESOURCES", noScripts.path().toLocal8Bit());

    selectFamilies({QStringLiteral("Stuck Font")});
    window()->trashFonts();
    // One message for the one font; its file, its listed row and its recorded row all stay.
    QCOMPARE(m_messages, QStringList{QStringLiteral("'Stuck Font' could not be trashed.")});
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Stuck Font")});
    QCOMPARE(recordedFamilies(), QStringList{QStringLiteral("Stuck Font")});
}

// A font in a folder whose name is not UTF-8: the script that moves files to the Trash takes
// its arguments as text and would be handed another path, so the file is not trashed, and that
// is said; its rows stay.
void TestFontFileOps::trashOfAPathThatIsNotText()
{
    // Built as raw bytes and handled with POSIX calls, so the folder name keeps its byte that is
    // not UTF-8 instead of passing through a QString.
    const QByteArray folder = QFile::encodeName(Sandbox::userFontsDir()) + "/Caf\xe9";
    const QByteArray file = folder + "/cafe.ttf";
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    // The guard removes the file before the folder (rmdir needs an empty folder) and rescans, so
    // later tests never see this font, even when a check returns early.
    auto removeFolder = qScopeGuard([&] {
        ::unlink(file.constData());
        ::rmdir(folder.constData());
        fonts::FontKit::instance().refreshFolder(Sandbox::userFontsDir());
    });
    const QByteArray font = FontMaker::makeFont(QStringLiteral("Cafe Latin"));
    // O_EXCL makes the open fail if the file already exists, so the test always writes a fresh
    // file.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    // Comparing the count written with the font's full size makes a short write fail the test.
    QCOMPARE(::write(fd, font.constData(), size_t(font.size())), ssize_t(font.size()));
    ::close(fd);
    fonts::FontKit::instance().refreshFolder(Sandbox::userFontsDir());
    window()->listFontsFast(QStringLiteral("All"));
    QVERIFY(sampleRowOf(QStringLiteral("Cafe Latin")) > 0);

    selectFamilies({QStringLiteral("Cafe Latin")});
    window()->trashFonts();
    QCOMPARE(m_messages, QStringList{QStringLiteral("'Cafe Latin' could not be trashed.")});
    // Checked through the byte path, since the file's name cannot be given as text.
    QVERIFY(::access(file.constData(), F_OK) == 0);
    QVERIFY(sampleRowOf(QStringLiteral("Cafe Latin")) > 0);
}

// A font file named quillory-own.ttf is refused with the same message as a failed move, and its
// file and row stay.
void TestFontFileOps::trashNeverTakesOwnFiles()
{
    const QString folder = m_dir->filePath(QStringLiteral("Own"));
    const QString file = FontMaker::makeFontFile(QStringLiteral("Own Font"), folder, FontMaker::Style::Regular,
                                                 QStringLiteral("quillory-own.ttf"));
    listFolder(folder);
    selectFamilies({QStringLiteral("Own Font")});
    window()->trashFonts();
    QCOMPARE(m_messages, QStringList{QStringLiteral("'Own Font' could not be trashed.")});
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Own Font")});
}

// Each row names a file prefix, a setup of the user's Fonts folder, the one message expected, and
// which file should end up installed (empty when none).
void TestFontFileOps::activateFontGlobal_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("setup"); // "", "taken", "blocked", "not a font"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("installed"); // the file that reaches the Fonts folder
    // The lowercase "brand" matches both Brand-A.ttf and Brand-B.ttf, and Brand-B.ttf, the later
    // one, is installed.
    QTest::newRow("the later match wins") << "brand" << "" << "Font 'Brand-B.ttf' installed." << "Brand-B.ttf";
    QTest::newRow("no match") << "Zed" << "" << "Unable to install font." << "";
    // Notes.ttf holds random bytes, so it matches the prefix but is no font.
    QTest::newRow("not a font") << "Notes" << "not a font" << "Unable to install font." << "";
    QTest::newRow("same name already there")
        << "Brand-B" << "taken"
        << "A font file named 'Brand-B.ttf' is already in your Fonts folder. 'Brand-B.ttf' was not installed." << "";
    QTest::newRow("fonts folder cannot be made") << "Brand-A" << "blocked" << "Unable to install font." << "";
}

// Builds a folder of two fonts and one non-font file, then asks activateFontGlobal for one prefix;
// the installed file leaves the folder and appears in the user's Fonts folder, and every other
// file stays.
void TestFontFileOps::activateFontGlobal()
{
    QFETCH(QString, prefix);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(QString, installed);
    const QString folder = m_dir->filePath(QStringLiteral("Singles"));
    FontMaker::makeFontFile(QStringLiteral("Brand A"), folder, FontMaker::Style::Regular, QStringLiteral("Brand-A.ttf"));
    FontMaker::makeFontFile(QStringLiteral("Brand B"), folder, FontMaker::Style::Regular, QStringLiteral("Brand-B.ttf"));
    FontMaker::makeRandomFile(folder + QStringLiteral("/Notes.ttf"));
    QByteArray takenBytes;
    if (setup == QStringLiteral("taken")) {
        const QString taken = FontMaker::makeFontFile(QStringLiteral("Taken Family"), Sandbox::userFontsDir(),
                                                      FontMaker::Style::Regular, QStringLiteral("Brand-B.ttf"));
        QFile f(taken);
        QVERIFY(f.open(QIODevice::ReadOnly));
        takenBytes = f.readAll();
    } else if (setup == QStringLiteral("blocked")) {
        // The new Fonts folder path lies below a plain file, so it can never be made.
        const QString blocker = FontMaker::makeEmptyFile(m_dir->filePath(QStringLiteral("blocker")));
        fonts::FontKit::instance().setUserFontsFolder(blocker + QStringLiteral("/fonts"));
    }
    const QStringList before = QDir(folder).entryList(QDir::Files);

    window()->activateFontGlobal(prefix, platform::FolderItem(folder));

    QCOMPARE(m_messages, QStringList{message});
    QStringList expectedLeft = before;
    if (!installed.isEmpty()) {
        expectedLeft.removeAll(installed);
        // Checked only when a file should be installed; in every failing row the folder must keep
        // all its files.
        QVERIFY(QFileInfo::exists(Sandbox::userFontsDir() + QLatin1Char('/') + installed));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files), expectedLeft);
    // The font that was already there keeps its bytes, so the clash never overwrote it.
    if (setup == QStringLiteral("taken")) {
        QFile f(Sandbox::userFontsDir() + QStringLiteral("/Brand-B.ttf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), takenBytes);
    }
}

// The test's target is height minus 40: 20 gives -20, 41 gives 1, 151 gives 111; the last two rows
// try empty text and a single letter in a tall display.
void TestFontFileOps::sizeCharsEnds_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("shown");
    const QString characters = QString::fromUtf8(FontViewerWindow::kCharacterText);
    QTest::newRow("no room at all") << 20 << characters;
    QTest::newRow("just over the margin") << 41 << characters;
    QTest::newRow("layout height") << 151 << characters;
    QTest::newRow("tall") << 600 << characters;
    QTest::newRow("no text") << 151 << QString();
    QTest::newRow("one short word") << 800 << QStringLiteral("a");
}

// The result must stay within 1 to 512; away from those bounds, the text at the chosen size
// reaches the target and one size smaller does not exceed it.
void TestFontFileOps::sizeCharsEnds()
{
    QFETCH(int, height);
    QFETCH(QString, shown);
    QTextEdit *display = window()->displayfld();
    display->setPlainText(shown);
    display->resize(display->width(), height);
    // Stepping starts where the first measurement is taken.
    setDisplaySize(18);

    window()->sizeChars();

    const int size = displaySize();
    QVERIFY(size >= 1);
    QVERIFY(size <= 512);
    const int target = height - 40;
    // Ends at the smallest size whose text reaches the target, unless a bound stopped it.
    if (size > 1 && size < 512) {
        QVERIFY(displayTextHeight(size) >= target);
        QVERIFY(displayTextHeight(size - 1) <= target);
    }
}

// The display height makes the target (height minus 40) equal the text height at 18 exactly;
// started at 20, sizeChars must leave the size at 20.
void TestFontFileOps::sizeCharsExactHeight()
{
    QTextEdit *display = window()->displayfld();
    display->setPlainText(QString::fromUtf8(FontViewerWindow::kCharacterText));
    setDisplaySize(20);
    display->resize(display->width(), displayTextHeight(18) + 40);
    window()->sizeChars();
    QCOMPARE(displaySize(), 20);
}

// Activates one font under a folder whose name only begins with "FontsExtra" and one two levels
// below a folder named "Fonts"; ListOFonts fills the working table with the first only, and the
// main list is left as it was.
void TestFontFileOps::listOFonts()
{
    auto &kit = fonts::FontKit::instance();
    const QString kept = FontMaker::makeFontFile(QStringLiteral("Kept Outside"), m_dir->filePath(QStringLiteral("FontsExtra")));
    const QString dropped = FontMaker::makeFontFile(QStringLiteral("Dropped Inside"),
                                                    m_dir->filePath(QStringLiteral("deep/Fonts/more")));
    // 0 is the result activate gives when it succeeds.
    QCOMPARE(kit.activate(kept, true), 0);
    QCOMPARE(kit.activate(dropped, true), 0);
    const QStringList shown = listedFamilies();

    window()->ListOFonts();
    QStringList names;
    for (int row = 0; row < window()->preBox()->listCount(); ++row)
        names << window()->preBox()->cell(row, 0);
    // The sandbox's own fonts all lie in folders named "fonts".
    QCOMPARE(names, QStringList{QStringLiteral("Kept Outside")});
    QCOMPARE(listedFamilies(), shown);
}

QUILLORY_TEST_MAIN(TestFontFileOps)
#include "tst_fontfileops.moc"
