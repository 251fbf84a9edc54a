// Install of the selected fonts of a folder of uninstalled fonts: activated for all programs,
// their files moved into the user's Fonts folder, every failure said.

#include "catalogue/DictGlobals.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "settings/Preferences.h"
#include "support/FileSystems.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace testsupport;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A click on a row as the user makes it (Ctrl adds to the selection).
void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    platform::Listbox *list = mainList();
    list->scrollTo(list->model()->index(row, 0));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installTwo();
    void fontsFolderNotWritable();
    void sameNamedFileAlreadyThere();
    void familyThatDoesNotFitStaysWhole();
    void onlyInTheFolderView();
    void everyFileOfTheFamily();
    void collectionTakesAPartOfAFamily();
    void symbolicLinkMovesTheFile();
    void selectionTakenWhenPressed();
    void progressAndCancel();
    // Last: it quits the program.
    void quitDuringInstall();

private:
    // A folder of `count` single-file families "Many 000", "Many 001"..., listed.
    QString listMany(int count);
    // The files of the folder and of the Fonts folder whose names begin with `prefix`.
    static QStringList filesIn(const QString &dir, const QString &prefix);

    // Lists a folder of three new families as the toolbar's "Folder" does.
    void listDownloads();

    QStringList m_messages;
    QString m_chosen;
    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_blocker;
};

void TestInstall::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    platform::hooks::folderChooser = [this](const QString &, const QString &) { return m_chosen; };
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestInstall::init()
{
    Sandbox::restoreFixtureFonts();
    window()->forgetUninstalledFolders();
    window()->activatedFontList()->deleteAllRows();
    m_messages.clear();
    m_dir = std::make_unique<QTemporaryDir>(Sandbox::tempDir() + QStringLiteral("/installXXXXXX"));
    QVERIFY(m_dir->isValid());
    listDownloads();
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Install Alpha"), QStringLiteral("Install Beta"),
                                            QStringLiteral("Install Gamma")}));
}

void TestInstall::cleanup()
{
    QFile::setPermissions(Sandbox::userFontsDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fonts::FontKit::instance().setUserFontsFolder(QString());
}

void TestInstall::listDownloads()
{
    m_folder = m_dir->filePath(QStringLiteral("Downloads"));
    QDir().mkpath(m_folder);
    FontMaker::makeFontFile(QStringLiteral("Install Alpha"), m_folder);
    FontMaker::makeFontFile(QStringLiteral("Install Beta"), m_folder);
    FontMaker::makeFontFile(QStringLiteral("Install Gamma"), m_folder);
    m_chosen = m_folder;
    window()->toolbarFolder_Action();
}

void TestInstall::installTwo()
{
    const QString alphaFile = FontMaker::defaultFileName(QStringLiteral("Install Alpha"));
    const QString gammaFile = FontMaker::defaultFileName(QStringLiteral("Install Gamma"));
    clickRow(sampleRowOf(QStringLiteral("Install Alpha")));
    clickRow(sampleRowOf(QStringLiteral("Install Gamma")), Qt::ControlModifier);
    QCOMPARE(mainList()->selCount(), 2);

    window()->installSelectedFonts();

    QCOMPARE(m_messages, QStringList{QStringLiteral("Selected font(s) installed.")});
    for (const QString &name : {alphaFile, gammaFile}) {
        QVERIFY2(QFileInfo::exists(Sandbox::userFontsDir() + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY2(!QFileInfo::exists(m_folder + QLatin1Char('/') + name), qPrintable(name));
    }
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Install Beta")});
    // The listed folder, not the folder the files went to.
    QCOMPARE(statusLine(), QStringLiteral("Downloads: 1"));
    QCOMPARE(recordedFamilies(), QStringList{QStringLiteral("Install Beta")});

    // Other programs see them now.
    const QStringList others = familiesOfFcList();
    QVERIFY(others.contains(QStringLiteral("Install Alpha")));
    QVERIFY(others.contains(QStringLiteral("Install Gamma")));
    QVERIFY(!others.contains(QStringLiteral("Install Beta")));
    // And this program draws them from their new place.
    auto &kit = fonts::FontKit::instance();
    QCOMPARE(kit.familyFile(QStringLiteral("Install Alpha")), Sandbox::userFontsDir() + QLatin1Char('/') + alphaFile);

    // Installed fonts have left the cache: listing the folder again shows what is left there.
    window()->listFontsFast(QStringLiteral("All"));
    m_chosen = m_folder;
    window()->toolbarFolder_Action();
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Install Beta")});
}

void TestInstall::fontsFolderNotWritable()
{
    auto &kit = fonts::FontKit::instance();
    QFile::setPermissions(Sandbox::userFontsDir(), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(Sandbox::userFontsDir() + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        // The superuser writes anywhere: a Fonts folder whose parent is a file cannot be made.
        probe.close();
        probe.remove();
        m_blocker = m_dir->filePath(QStringLiteral("blocker"));
        FontMaker::makeEmptyFile(m_blocker);
        kit.setUserFontsFolder(m_blocker + QStringLiteral("/fonts"));
    }

    const QString betaFile = FontMaker::defaultFileName(QStringLiteral("Install Beta"));
    clickRow(sampleRowOf(QStringLiteral("Install Beta")));
    window()->installSelectedFonts();

    QCOMPARE(m_messages.size(), 2);
    QVERIFY2(m_messages.first().contains(QLatin1Char('\'') + betaFile + QLatin1Char('\'')), qPrintable(m_messages.first()));
    QCOMPARE(m_messages.last(), QStringLiteral("'Install Beta' was not installed: not every file of it could be moved "
                                               "into your Fonts folder. Its files stay where they were."));
    QVERIFY(QFileInfo::exists(m_folder + QLatin1Char('/') + betaFile));
    QVERIFY(!QFileInfo::exists(Sandbox::userFontsDir() + QLatin1Char('/') + betaFile));
    QCOMPARE(listedFamilies().size(), 3);
    QCOMPARE(recordedFamilies().size(), 3);
    QCOMPARE(statusLine(), QStringLiteral("Downloads: 3"));
}

void TestInstall::sameNamedFileAlreadyThere()
{
    // The user's own font under the file name the folder's font has.
    const QString betaFile = FontMaker::defaultFileName(QStringLiteral("Install Beta"));
    const QString theirs = FontMaker::makeFontFile(QStringLiteral("Users Own"), Sandbox::userFontsDir(),
                                                   FontMaker::Style::Regular, betaFile);
    const QByteArray theirBytes = contents(theirs);
    const QByteArray ourBytes = contents(m_folder + QLatin1Char('/') + betaFile);

    clickRow(sampleRowOf(QStringLiteral("Install Beta")));
    window()->installSelectedFonts();

    QCOMPARE(m_messages.size(), 2);
    QVERIFY(m_messages.first().contains(QStringLiteral("already in your Fonts folder")));
    QVERIFY(m_messages.first().contains(betaFile));
    QVERIFY(m_messages.last().startsWith(QStringLiteral("'Install Beta' was not installed")));
    QCOMPARE(contents(theirs), theirBytes);
    QCOMPARE(contents(m_folder + QLatin1Char('/') + betaFile), ourBytes);
    QCOMPARE(listedFamilies().size(), 3);
}

// From another file system onto a disk with room for one face of a two-face family: the
// family goes whole or not at all, no part of a file is left in the Fonts folder, both its
// files stay in the folder, and "installed" is said only of the family that went.
void TestInstall::familyThatDoesNotFitStaysWhole()
{
    const auto other = folderOnAnotherFileSystem(Sandbox::userFontsDir());
    if (!other)
        QSKIP("no second file system to install from");
    const QString folder = other->filePath(QStringLiteral("Quarto"));
    const QString bold = FontMaker::makeFontFile(QStringLiteral("QuartoDuo"), folder, FontMaker::Style::Bold);
    const QString regular = FontMaker::makeFontFile(QStringLiteral("QuartoDuo"), folder, FontMaker::Style::Regular);
    const QString solo = FontMaker::makeFontFile(QStringLiteral("Solo Fits"), folder);
    {
        // The Regular is the larger file: padding after the font's tables.
        QFile file(regular);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(64 * 1024, '\0'));
    }
    m_chosen = folder;
    window()->toolbarFolder_Action();
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("QuartoDuo"), QStringLiteral("Solo Fits")}));
    const QByteArray boldBytes = contents(bold);
    const QByteArray regularBytes = contents(regular);
    const QDir fonts(Sandbox::userFontsDir());
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList before = fonts.entryList(everything);

    clickRow(sampleRowOf(QStringLiteral("QuartoDuo")));
    clickRow(sampleRowOf(QStringLiteral("Solo Fits")), Qt::ControlModifier);
    {
        // Room for any one face but the Regular.
        FileSizeLimit full(std::max(boldBytes.size(), contents(solo).size()) + 1024);
        window()->installSelectedFonts();
    }

    QCOMPARE(m_messages,
             (QStringList{QStringLiteral("Unable to install 'QuartoDuo-Regular.ttf': it could not be moved into your "
                                         "Fonts folder (File too large)."),
                          QStringLiteral("'QuartoDuo' was not installed: not every file of it could be moved into your "
                                         "Fonts folder. Its files stay where they were. The other selected font(s) were "
                                         "installed.")}));
    QCOMPARE(contents(bold), boldBytes);
    QCOMPARE(contents(regular), regularBytes);
    QVERIFY(!QFileInfo::exists(solo));
    QStringList expected = before;
    expected << QFileInfo(solo).fileName();
    const QStringList after = fonts.entryList(everything);
    QCOMPARE(QSet<QString>(after.cbegin(), after.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("QuartoDuo")});
    QCOMPARE(statusLine(), QStringLiteral("Quarto: 1"));
    const QStringList others = familiesOfFcList();
    QVERIFY(others.contains(QStringLiteral("Solo Fits")));
    QVERIFY(!others.contains(QStringLiteral("QuartoDuo")));
}

void TestInstall::onlyInTheFolderView()
{
    window()->listFontsFast(QStringLiteral("All"));
    const int row = sampleRowOf(QStringLiteral("Library Serif"));
    QVERIFY(row > 0);
    clickRow(row);
    window()->installSelectedFonts();
    QVERIFY(m_messages.isEmpty());
    QVERIFY(QFileInfo::exists(Sandbox::fixtureFile(QStringLiteral("Library Serif"))));
    QVERIFY(listedFamilies().contains(QStringLiteral("Library Serif")));
}

QString TestInstall::listMany(int count)
{
    const QString folder = m_dir->filePath(QStringLiteral("Many"));
    for (int i = 0; i < count; ++i)
        FontMaker::makeFontFile(QStringLiteral("Many %1").arg(i, 3, 10, QLatin1Char('0')), folder);
    m_chosen = folder;
    window()->toolbarFolder_Action();
    return folder;
}

QStringList TestInstall::filesIn(const QString &dir, const QString &prefix)
{
    return QDir(dir).entryList({prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
}

// A family row stands for every file of the folder that holds the family; a collection file
// holding several families moves once and takes all their rows with it.
void TestInstall::everyFileOfTheFamily()
{
    const QString folder = m_dir->filePath(QStringLiteral("Mixed"));
    const QString regular = FontMaker::makeFontFile(QStringLiteral("Pair Family"), folder, FontMaker::Style::Regular);
    const QString bold = FontMaker::makeFontFile(QStringLiteral("Pair Family"), folder, FontMaker::Style::Bold);
    const QString duo = FontMaker::makeCollectionFile(
        {FontMaker::makeFont(QStringLiteral("Duo One")), FontMaker::makeFont(QStringLiteral("Duo Two"))},
        folder + QStringLiteral("/duo.ttc"));
    FontMaker::makeFontFile(QStringLiteral("Solo Family"), folder);
    QVERIFY(!regular.isEmpty() && !bold.isEmpty() && !duo.isEmpty());
    m_chosen = folder;
    window()->toolbarFolder_Action();
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Duo One"), QStringLiteral("Duo Two"),
                                            QStringLiteral("Pair Family"), QStringLiteral("Solo Family")}));

    clickRow(sampleRowOf(QStringLiteral("Pair Family")));
    window()->installSelectedFonts();
    QCOMPARE(m_messages, QStringList{QStringLiteral("Selected font(s) installed.")});
    for (const QString &file : {regular, bold}) {
        QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QVERIFY(QFileInfo::exists(Sandbox::userFontsDir() + QLatin1Char('/') + QFileInfo(file).fileName()));
    }
    // Other programs see both styles.
    QProcess fcList;
    fcList.setProcessEnvironment(Sandbox::processEnvironment());
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral(":family=Pair Family"), QStringLiteral("style")});
    QVERIFY(fcList.waitForFinished(30000));
    const QString styles = QString::fromUtf8(fcList.readAllStandardOutput());
    QVERIFY2(styles.contains(QStringLiteral("Regular")) && styles.contains(QStringLiteral("Bold")), qPrintable(styles));

    m_messages.clear();
    clickRow(sampleRowOf(QStringLiteral("Duo Two")));
    window()->installSelectedFonts();
    // The family that came with the chosen one is named.
    QCOMPARE(m_messages, QStringList{QStringLiteral("Selected font(s) installed. 'Duo One' was installed too: a "
                                                    "collection file holds it with a selected font.")});
    QVERIFY(!QFileInfo::exists(duo));
    QVERIFY(QFileInfo::exists(Sandbox::userFontsDir() + QStringLiteral("/duo.ttc")));
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Solo Family")});
    QCOMPARE(statusLine(), QStringLiteral("Mixed: 1"));
    QCOMPARE(recordedFamilies(), QStringList{QStringLiteral("Solo Family")});
    const QStringList others = familiesOfFcList();
    QVERIFY(others.contains(QStringLiteral("Duo One")));
    QVERIFY(others.contains(QStringLiteral("Duo Two")));

    // The folder listed again shows what is left in it.
    window()->listFontsFast(QStringLiteral("All"));
    window()->toolbarFolder_Action();
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Solo Family")});
}

// A collection that holds one style of a family whose other style is a file of its own: the
// family's row stays with the file left in the folder, and the message says what went of it.
void TestInstall::collectionTakesAPartOfAFamily()
{
    const QString folder = m_dir->filePath(QStringLiteral("Trio"));
    const QString trio = FontMaker::makeCollectionFile(
        {FontMaker::makeFont(QStringLiteral("Trio One")), FontMaker::makeFont(QStringLiteral("Trio Two")),
         FontMaker::makeFont(QStringLiteral("Trio Three"))},
        folder + QStringLiteral("/trio.ttc"));
    const QString bold = FontMaker::makeFontFile(QStringLiteral("Trio Three"), folder, FontMaker::Style::Bold);
    QVERIFY(!trio.isEmpty() && !bold.isEmpty());
    m_chosen = folder;
    window()->toolbarFolder_Action();
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Trio One"), QStringLiteral("Trio Three"),
                                            QStringLiteral("Trio Two")}));

    clickRow(sampleRowOf(QStringLiteral("Trio One")));
    window()->installSelectedFonts();
    QCOMPARE(m_messages, QStringList{QStringLiteral(
                             "Selected font(s) installed. 'Trio Two' was installed too: a collection file holds it "
                             "with a selected font. Some files of 'Trio Three' were installed too, since a collection "
                             "file holds them with a selected font; its other files stay where they were.")});
    QVERIFY(QFileInfo::exists(Sandbox::userFontsDir() + QStringLiteral("/trio.ttc")));
    QVERIFY(QFileInfo::exists(bold));
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Trio Three")});
}

// A relative symbolic link in the folder: the file it names is installed, no link is left
// dangling in the Fonts folder.
void TestInstall::symbolicLinkMovesTheFile()
{
    const QString store = m_dir->filePath(QStringLiteral("store"));
    const QString real = FontMaker::makeFontFile(QStringLiteral("Linked Family"), store);
    const QString folder = m_dir->filePath(QStringLiteral("Links"));
    QDir().mkpath(folder);
    QVERIFY(QFile::link(QStringLiteral("../store/") + QFileInfo(real).fileName(), folder + QStringLiteral("/linked.ttf")));
    m_chosen = folder;
    window()->toolbarFolder_Action();
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Linked Family")});

    clickRow(1);
    window()->installSelectedFonts();
    QCOMPARE(m_messages, QStringList{QStringLiteral("Selected font(s) installed.")});
    const QFileInfo installed(Sandbox::userFontsDir() + QLatin1Char('/') + QFileInfo(real).fileName());
    QVERIFY(installed.exists());
    QVERIFY(!installed.isSymLink());
    QVERIFY(!QFileInfo::exists(real));
    QVERIFY(!QFileInfo(folder + QStringLiteral("/linked.ttf")).isSymLink());
    QVERIFY(familiesOfFcList().contains(QStringLiteral("Linked Family")));
}

// What Install does is fixed when it is pressed: a click in the list meanwhile changes nothing.
void TestInstall::selectionTakenWhenPressed()
{
    const QString folder = listMany(200);
    QCOMPARE(listedFamilies().size(), 200);
    // Every other family selected.
    clickRow(1);
    for (int row = 5; row < mainList()->listCount(); row += 4)
        clickRow(row, Qt::ControlModifier);
    QCOMPARE(mainList()->selCount(), 100);
    bool clicked = false;
    QTimer::singleShot(0, this, [&] {
        clickRow(3); // an unselected family, alone
        window()->installSelectedFonts(); // pressed again meanwhile: does nothing
        clicked = true;
    });
    QSignalSpy removed(mainList()->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy refilled(mainList()->model(), &QAbstractItemModel::modelReset);
    window()->installSelectedFonts();
    QVERIFY(clicked);
    // A hundred runs of rows leave in one refill, not a removal each (every removal costs Qt
    // a pass over the list).
    QCOMPARE(removed.count(), 0);
    QCOMPARE(refilled.count(), 1);
    QCOMPARE(m_messages, QStringList{QStringLiteral("Selected font(s) installed.")});
    const QStringList left = listedFamilies();
    QCOMPARE(left.size(), 100);
    bool selected = true; // every other family, from the first
    for (int i = 0; i < 200; ++i) {
        const QString family = QStringLiteral("Many %1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(left.contains(family), !selected);
        selected = !selected;
    }
    QCOMPARE(filesIn(folder, QStringLiteral("Many")).size(), 100);
    QCOMPARE(filesIn(Sandbox::userFontsDir(), QStringLiteral("Many")).size(), 100);
    // The rows that stay are whole families with their own files, nothing is selected, and a
    // selection made now is the families clicked (the remembered rows followed the refill).
    QCOMPARE(mainList()->listCount(), 200);
    QCOMPARE(mainList()->listIndex(), -1);
    for (int row = 1; row < mainList()->listCount(); row += 2) {
        QCOMPARE(mainList()->cell(row - 1, 0), mainList()->cell(row, 1));
        QCOMPARE(QFileInfo(mainList()->cell(row, 2)).fileName(), FontMaker::defaultFileName(mainList()->cell(row, 1)));
        QVERIFY(QFileInfo::exists(mainList()->cell(row, 2)));
    }
    clickRow(3);
    clickRow(8, Qt::ControlModifier);
    QCOMPARE(mainList()->selectedRows(), (QList<int>{3, 9}));
    QCOMPARE(mainList()->selectionModel()->selection().size(), 2);
}

void TestInstall::progressAndCancel()
{
    const QString folder = listMany(60);
    for (int row = 1; row < mainList()->listCount(); row += 2)
        mainList()->setSelected(row, true);
    QStringList progress;
    std::function<void()> watch = [&] {
        progress << statusLine();
        if (progress.size() == 3)
            QTest::keyClick(mainList(), Qt::Key_Escape);
        else
            QTimer::singleShot(0, this, watch);
    };
    QTimer::singleShot(0, this, watch);
    window()->installSelectedFonts();

    QVERIFY(progress.size() >= 3);
    QVERIFY2(progress.first().startsWith(QStringLiteral("Installing ")) && progress.first().endsWith(QStringLiteral(" of 60")),
             qPrintable(progress.first()));
    // Stopped after the file in hand: some moved, the rest where they were, nothing lost.
    const int moved = int(filesIn(Sandbox::userFontsDir(), QStringLiteral("Many")).size());
    QVERIFY2(moved >= 1 && moved < 60, qPrintable(QString::number(moved)));
    QCOMPARE(filesIn(folder, QStringLiteral("Many")).size(), 60 - moved);
    QCOMPARE(listedFamilies().size(), 60 - moved);
    QCOMPARE(statusLine(), QStringLiteral("Many: %1").arg(60 - moved));
    QCOMPARE(m_messages, QStringList{QStringLiteral("Install stopped: %1 of the 60 selected families installed.").arg(moved)});
}

void TestInstall::quitDuringInstall()
{
    const int count = 800;
    const QString folder = listMany(count);
    for (int row = 1; row < mainList()->listCount(); row += 2)
        mainList()->setSelected(row, true);
    auto *app = platform::Application::instance();
    int breaths = 0;
    bool shownAtQuit = false;
    bool hiddenAfterQuit = false;
    std::function<void()> quitSoon = [&] {
        if (++breaths == count / 2) {
            shownAtQuit = window()->isVisible();
            app->quitApplication();
            hiddenAfterQuit = !window()->isVisible();
        } else {
            QTimer::singleShot(0, app, quitSoon);
        }
    };
    QTimer::singleShot(0, app, quitSoon);
    QSignalSpy quit(app, &platform::Application::quitRequested);
    // When the quit is taken, no reading of the fonts is left running for windows nobody sees.
    bool readingAtQuit = true;
    connect(app, &platform::Application::quitRequested, this,
            [&] { readingAtQuit = fonts::FontKit::instance().isRereading(); });
    window()->installSelectedFonts();
    // The install stopped at the quit, the windows left the screen at once, and the quit went
    // on once the files in hand were placed: nothing is read again for windows nobody sees.
    QTRY_COMPARE(quit.count(), 1);
    QVERIFY(shownAtQuit);
    QVERIFY(hiddenAfterQuit);
    QVERIFY(!readingAtQuit);
    // Every file is whole, in its folder or in the Fonts folder.
    const QStringList there = filesIn(folder, QStringLiteral("Many"));
    const QStringList installed = filesIn(Sandbox::userFontsDir(), QStringLiteral("Many"));
    QCOMPARE(there.size() + installed.size(), count);
    QVERIFY(!installed.isEmpty() && !there.isEmpty());
    for (const QString &name : installed)
        QVERIFY(fonts::FontKit::isFontFile(Sandbox::userFontsDir() + QLatin1Char('/') + name));
    QVERIFY(!m_messages.contains(QStringLiteral("Selected font(s) installed.")));
    app->resetQuitting();
}

QUILLORY_TEST_MAIN(TestInstall)
#include "tst_install.moc"
