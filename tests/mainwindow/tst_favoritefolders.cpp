// Favourite folders: the "FavoriteFontFolders" file, saved after every change, and the list's
// choose, add and remove.

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "fonts/FontKit.h"
#include "mainwindow/FavoriteFolders.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/ChangeWatch.h"
#include "platform/Desktop.h"
#include "shell/AutoButton.h"
#include "shell/Module1.h"
#include "shell/ProjectPictures.h"
#include "support/FileBytes.h"
#include "support/FileSystems.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <sys/stat.h>
#include <QLabel>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

using testsupport::Sandbox;
namespace FontMaker = testsupport::FontMaker;

namespace {

FontViewerWindow *window() { return FontViewerWindow::instance(); }
platform::Listbox *favourites() { return window()->favoriteFolders()->favsBox(); }
platform::Listbox *mainList() { return window()->MainListbox(); }

using Rows = QList<QStringList>;

Rows favouriteRows()
{
    Rows rows;
    for (int row = 0; row < favourites()->listCount(); ++row)
        rows << QStringList{favourites()->cell(row, 0), favourites()->cell(row, 1)};
    return rows;
}

QByteArray fileText()
{
    QFile file(FavoriteFolders::favFoldersFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void writeFile(const QByteArray &text)
{
    QDir().mkpath(QFileInfo(FavoriteFolders::favFoldersFile()).absolutePath());
    QVERIFY(testsupport::writeBytes(FavoriteFolders::favFoldersFile(), text));
}

// The list as a new start of the program finds it.
void loadAgain()
{
    favourites()->deleteAllRows();
    window()->favoriteFolders()->getFavFolders();
}

QStringList listedFamilies()
{
    QStringList names;
    for (int row = 1; row < mainList()->listCount(); row += 2)
        names << mainList()->cell(row, 1);
    return names;
}

} // namespace

class TestFavoriteFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileFormat_data();
    void fileFormat();
    void unchangedFileStaysAtQuit();
    void addIsSavedAtOnce();
    void aFailedSaveIsToldOnce();
    void cancelAddsNothing();
    void chooseListsTheFolder();
    void pathThatIsNotUtf8ListsItsFolder();
    void anUnreadableFileIsKept();
    void aPipeInTheFilesPlaceIsToldOnce();
    void goneFolder();
    void unsafeNameRefused_data();
    void unsafeNameRefused();
    void relativePathNeverUsed();
    void removeEmptiesOnlyTheShownFolder_data();
    void removeEmptiesOnlyTheShownFolder();

private:
    QString makeFontFolder(const QString &name, const QString &family);

    QStringList m_messages;
    QString m_chosen;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFavoriteFolders::initTestCase()
{
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    platform::hooks::folderChooser = [this](const QString &prompt, const QString &caption) {
        return prompt == QStringLiteral("Select a folder of uninstalled fonts") && caption == QStringLiteral("Select")
            ? m_chosen
            : QStringLiteral("<wrong chooser>");
    };
    QVERIFY(ProjectPictures::blueStar());
    // No file yet: the list opened empty.
    QCOMPARE(favourites()->listCount(), 0);
    QVERIFY(!window()->favoriteFolders()->deleteFavBtn()->isEnabled());
}

void TestFavoriteFolders::init()
{
    // Each test writes the file as another program would: no change of an earlier one is watched.
    platform::ChangeWatch::forgetAll();
    Sandbox::restoreFixtureFonts();
    window()->forgetUninstalledFolders();
    window()->activatedFontList()->deleteAllRows();
    window()->listFontsFast(QStringLiteral("All"));
    favourites()->deleteAllRows();
    m_messages.clear();
    m_chosen.clear();
    m_dir = std::make_unique<QTemporaryDir>(Sandbox::tempDir() + QStringLiteral("/favXXXXXX"));
    QVERIFY(m_dir->isValid());
}

QString TestFavoriteFolders::makeFontFolder(const QString &name, const QString &family)
{
    const QString folder = m_dir->filePath(name);
    FontMaker::makeFontFile(family, folder);
    return folder;
}

void TestFavoriteFolders::fileFormat_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("one folder") << QByteArray("Fonts#@#/home/me/Fonts\n") << Rows{{"Fonts", "/home/me/Fonts"}};
    QTest::newRow("order kept, twice the same") << QByteArray("B#@#/b\nA#@#/a\nB#@#/b\n")
                                                << Rows{{"B", "/b"}, {"A", "/a"}, {"B", "/b"}};
    QTest::newRow("empty lines skipped") << QByteArray("\nA#@#/a\n\n\nB#@#/b") << Rows{{"A", "/a"}, {"B", "/b"}};
    QTest::newRow("no separator: all name") << QByteArray("Just A Name\n") << Rows{{"Just A Name", ""}};
    QTest::newRow("after a second separator ignored") << QByteArray("A#@#/a#@#more\n") << Rows{{"A", "/a"}};
    QTest::newRow("CR LF and CR line ends") << QByteArray("A#@#/a\r\nB#@#/b\rC#@#/c\r\n")
                                            << Rows{{"A", "/a"}, {"B", "/b"}, {"C", "/c"}};
    QTest::newRow("spaces and accents") << QByteArray("Mes Polices \xc3\xa9t\xc3\xa9#@#/home/me/Mes Polices \xc3\xa9t\xc3\xa9\n")
                                        << Rows{{QString::fromUtf8("Mes Polices \xc3\xa9t\xc3\xa9"),
                                                 QString::fromUtf8("/home/me/Mes Polices \xc3\xa9t\xc3\xa9")}};
    QTest::newRow("empty file") << QByteArray() << Rows{};
}

// The list as the file holds it; a save with no change leaves the file byte for byte.
void TestFavoriteFolders::fileFormat()
{
    QFETCH(QByteArray, file);
    QFETCH(Rows, rows);
    writeFile(file);
    loadAgain();
    QTRY_COMPARE(favouriteRows(), rows);
    for (int row = 0; row < favourites()->listCount(); ++row)
        QCOMPARE(favourites()->rowPicture(row), ProjectPictures::blueStar());
    QVERIFY(window()->favoriteFolders()->saveFavFolders());
    QCOMPARE(fileText(), file);
    loadAgain();
    QCOMPARE(favouriteRows(), rows);
}

// Quitting with no change writes nothing; a change writes the favourites read from the file as
// the bytes of their lines (fields after the path, a line without "#@#"), with the file's own
// line ends.
void TestFavoriteFolders::unchangedFileStaysAtQuit()
{
    const QByteArray original("Fonts#@#/tmp#@#extra\r\n\nPlain line\n");
    writeFile(original);
    loadAgain();
    const QFileInfo before(FavoriteFolders::favFoldersFile());
    QTest::qWait(20);
    // What quitting does with the list.
    window()->favoriteFolders()->favsBox_Close();
    QCOMPARE(fileText(), original);
    QCOMPARE(QFileInfo(FavoriteFolders::favFoldersFile()).lastModified(), before.lastModified());

    m_chosen = makeFontFolder(QStringLiteral("Added"), QStringLiteral("Added Family"));
    window()->favoriteFolders()->addgroupbutton1_Action();
    QCOMPARE(fileText(), QByteArray("Fonts#@#/tmp#@#extra\r\nPlain line\r\nAdded#@#") + m_chosen.toUtf8() + "\r\n");
}

void TestFavoriteFolders::addIsSavedAtOnce()
{
    writeFile("Old#@#/old\n");
    loadAgain();
    m_chosen = makeFontFolder(QStringLiteral("My Fonts"), QStringLiteral("Favourite One"));
    window()->favoriteFolders()->addgroupbutton1_Action();
    // On disk now, with no quit: a program that is killed keeps it.
    QCOMPARE(fileText(), QByteArray("Old#@#/old\nMy Fonts#@#") + m_chosen.toUtf8() + "\n");
    loadAgain();
    QCOMPARE(favouriteRows(), (Rows{{"Old", "/old"}, {"My Fonts", m_chosen}}));
    // Appended, not selected, nothing listed.
    QCOMPARE(favourites()->listIndex(), -1);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
}

// A favourite that cannot be saved (the disk is full) is told at the add, not again when the
// same list fails at quit; a later change that fails is told again.
void TestFavoriteFolders::aFailedSaveIsToldOnce()
{
    writeFile("Old#@#/old\n");
    loadAgain();
    FavoriteFolders *folders = window()->favoriteFolders();
    {
        testsupport::FileSizeLimit full(8);
        m_chosen = makeFontFolder(QStringLiteral("First"), QStringLiteral("Failed One"));
        folders->addgroupbutton1_Action();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(m_messages.last().startsWith(QStringLiteral("Favorite folders not saved")), qPrintable(m_messages.last()));
        // What quitting does with the list.
        QVERIFY(!folders->saveFavFolders());
        folders->favsBox_Close();
        QCOMPARE(m_messages.size(), 1);
        m_chosen = makeFontFolder(QStringLiteral("Second"), QStringLiteral("Failed Two"));
        folders->addgroupbutton1_Action();
        QCOMPARE(m_messages.size(), 2);
    }
    QVERIFY(folders->saveFavFolders());
    QCOMPARE(fileText().count('\n'), 3);
    // Once a save went through, the next failure is told again.
    testsupport::FileSizeLimit full(8);
    favourites()->setListIndex(1);
    folders->deleteFavBtn_Action();
    QCOMPARE(m_messages.size(), 3);
}

void TestFavoriteFolders::cancelAddsNothing()
{
    writeFile("Old#@#/old\n");
    loadAgain();
    m_chosen.clear();
    window()->favoriteFolders()->addgroupbutton1_Action();
    QCOMPARE(favouriteRows(), (Rows{{"Old", "/old"}}));
    QCOMPARE(fileText(), QByteArray("Old#@#/old\n"));
}

void TestFavoriteFolders::chooseListsTheFolder()
{
    const QString folder = makeFontFolder(QStringLiteral("Chosen"), QStringLiteral("Chosen Family"));
    writeFile("Chosen#@#" + folder.toUtf8() + "\n");
    loadAgain();
    favourites()->setListIndex(0);
    QVERIFY(window()->favoriteFolders()->deleteFavBtn()->isEnabled());
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Chosen Family")});
    QCOMPARE(window()->StaticText5()->text(), QStringLiteral("Chosen: 1"));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("uninstalled"));
    QVERIFY(DictGlobals::uninstalledListed);
    favourites()->setListIndex(-1);
    QVERIFY(!window()->favoriteFolders()->deleteFavBtn()->isEnabled());
}

// Paths are bytes: a favourite whose path is not UTF-8 lists its folder and is written back
// byte for byte.
void TestFavoriteFolders::pathThatIsNotUtf8ListsItsFolder()
{
    const QString made = makeFontFolder(QStringLiteral("cafe"), QStringLiteral("Cafe Family"));
    const QByteArray folder = QFile::encodeName(m_dir->path()) + "/caf\xE9";
    QCOMPARE(::rename(QFile::encodeName(made).constData(), folder.constData()), 0);
    const QByteArray line = "Cafe#@#" + folder + "\n";
    writeFile(line);
    loadAgain();
    favourites()->setListIndex(0);
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Cafe Family")});
    QVERIFY(window()->favoriteFolders()->saveFavFolders());
    QCOMPARE(fileText(), line);
}

// A file that is there but could not be read (over the limit: root cannot read it either) is
// told, and is replaced only when the user says so.
void TestFavoriteFolders::anUnreadableFileIsKept()
{
    const QByteArray big = QByteArray("Big#@#/nowhere\n").repeated(300000);
    writeFile(big);
    loadAgain();
    QCOMPARE(favouriteRows(), Rows{});
    QTRY_COMPARE(m_messages, QStringList{"The file '" + FavoriteFolders::favFoldersFile()
                                         + "' could not be read: larger than 4 MiB. It is left as it is."});
    int asked = 0;
    platform::hooks::confirm = [&](const QString &) { return ++asked > 1; };
    m_chosen = makeFontFolder(QStringLiteral("Added"), QStringLiteral("Added Family"));
    window()->favoriteFolders()->addgroupbutton1_Action();
    QCOMPARE(asked, 1);
    QVERIFY(fileText() == big);
    window()->favoriteFolders()->addgroupbutton1_Action();
    QCOMPARE(asked, 2);
    QCOMPARE(fileText(), QByteArray("Added#@#" + m_chosen.toUtf8() + "\nAdded#@#" + m_chosen.toUtf8() + "\n"));
    platform::hooks::confirm = nullptr;
}

// A named pipe where the file should be can be neither read nor replaced: a favourite added is
// not saved, no question is asked whose answer cannot be carried out, and one message names the
// favourite and why; quitting with the same list says nothing more.
void TestFavoriteFolders::aPipeInTheFilesPlaceIsToldOnce()
{
    const QByteArray pipe = QFile::encodeName(FavoriteFolders::favFoldersFile());
    QFile::remove(FavoriteFolders::favFoldersFile());
    QVERIFY(QDir().mkpath(QFileInfo(FavoriteFolders::favFoldersFile()).path()));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    int asked = 0;
    platform::hooks::confirm = [&asked](const QString &) { return ++asked, true; };
    auto tidy = qScopeGuard([] {
        QFile::remove(FavoriteFolders::favFoldersFile());
        platform::hooks::confirm = nullptr;
    });
    loadAgain();
    QTRY_COMPARE(m_messages.size(), 1); // the failed read
    m_messages.clear();
    m_chosen = makeFontFolder(QStringLiteral("Kept Here"), QStringLiteral("Pipe Family"));
    window()->favoriteFolders()->addgroupbutton1_Action();
    QCOMPARE(asked, 0);
    QCOMPARE(m_messages, QStringList{"Favorite folders not saved: the folder 'Kept Here'. The file '"
                                     + FavoriteFolders::favFoldersFile()
                                     + "' could not be read (not a regular file (a named pipe)) and is left as it is."});
    window()->favoriteFolders()->favsBox_Close();
    QCOMPARE(m_messages.size(), 1);
    struct stat info = {};
    QCOMPARE(::lstat(pipe.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
}

void TestFavoriteFolders::goneFolder()
{
    writeFile("Was Here#@#" + m_dir->filePath(QStringLiteral("Moved Away")).toUtf8() + "\n");
    loadAgain();
    const QStringList before = listedFamilies();
    favourites()->setListIndex(0);
    QCOMPARE(m_messages, QStringList{QStringLiteral("Font folder 'Moved Away' not found.")});
    QCOMPARE(listedFamilies(), before);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
    QCOMPARE(favourites()->listCount(), 1);
}

void TestFavoriteFolders::unsafeNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("separator") << QStringLiteral("Fonts#@#/elsewhere");
    QTest::newRow("line feed") << QStringLiteral("Two\nLines");
    QTest::newRow("carriage return") << QStringLiteral("Two\rLines");
}

// A favourite must read back as itself: a name that would split into other rows or another
// path is refused, and the file keeps what it had.
void TestFavoriteFolders::unsafeNameRefused()
{
    QFETCH(QString, name);
    writeFile("Old#@#/old\n");
    loadAgain();
    m_chosen = makeFontFolder(name, QStringLiteral("Odd Family"));
    QVERIFY(QFileInfo(m_chosen).isDir());
    window()->favoriteFolders()->addgroupbutton1_Action();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QStringLiteral("cannot be kept as a favourite")), qPrintable(m_messages.first()));
    QCOMPARE(favouriteRows(), (Rows{{"Old", "/old"}}));
    QCOMPARE(fileText(), QByteArray("Old#@#/old\n"));
}

// A stored path that is not absolute would name a folder relative to wherever the program
// started: it is never listed.
void TestFavoriteFolders::relativePathNeverUsed()
{
    const QString previous = QDir::currentPath();
    auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
    makeFontFolder(QStringLiteral("relative"), QStringLiteral("Relative Family"));
    QVERIFY(QDir::setCurrent(m_dir->path()));
    writeFile("Rel#@#relative\n");
    loadAgain();
    const QStringList before = listedFamilies();
    favourites()->setListIndex(0);
    QCOMPARE(m_messages, QStringList{QStringLiteral("Font folder 'Rel' not found.")});
    QCOMPARE(listedFamilies(), before);
}

void TestFavoriteFolders::removeEmptiesOnlyTheShownFolder_data()
{
    QTest::addColumn<QString>("shown"); // "removed", "other folder" or "installed"
    QTest::addColumn<bool>("emptied");
    QTest::newRow("shows the removed folder") << "removed" << true;
    QTest::newRow("shows another folder") << "other folder" << false;
    QTest::newRow("shows installed fonts") << "installed" << false;
}

void TestFavoriteFolders::removeEmptiesOnlyTheShownFolder()
{
    QFETCH(QString, shown);
    QFETCH(bool, emptied);
    const QString removed = makeFontFolder(QStringLiteral("Leaving"), QStringLiteral("Leaving Family"));
    const QString kept = makeFontFolder(QStringLiteral("Staying"), QStringLiteral("Staying Family"));
    writeFile("Leaving#@#" + removed.toUtf8() + "\nStaying#@#" + kept.toUtf8() + "\n");
    loadAgain();

    favourites()->setListIndex(0);
    // The removed folder is the selected favourite; the main list shows it or something else.
    if (shown == QStringLiteral("installed"))
        window()->listFontsFast(QStringLiteral("All"));
    else if (shown == QStringLiteral("other folder"))
        window()->listUninstalledFonts2(platform::FolderItem(kept));
    const QStringList showing = listedFamilies();
    const QString statusShowing = window()->StaticText5()->text();

    window()->favoriteFolders()->deleteFavBtn_Action();

    QCOMPARE(favouriteRows(), (Rows{{"Staying", kept}}));
    QCOMPARE(fileText(), QByteArray("Staying#@#") + kept.toUtf8() + "\n");
    QCOMPARE(favourites()->listIndex(), -1);
    QVERIFY(!window()->favoriteFolders()->deleteFavBtn()->isEnabled());
    if (emptied) {
        // The list and the status line alike: the folder that left is no longer named.
        QCOMPARE(mainList()->listCount(), 0);
        QCOMPARE(statusShowing, QStringLiteral("Leaving: 1"));
        QCOMPARE(window()->StaticText5()->text(), QString());
        QVERIFY(CatalogueState::instance().listedFamilies().isEmpty());
    } else {
        QVERIFY(!showing.isEmpty());
        QCOMPARE(listedFamilies(), showing);
        QCOMPARE(window()->StaticText5()->text(), statusShowing);
    }
}

QUILLORY_TEST_MAIN(TestFavoriteFolders)
#include "tst_favoritefolders.moc"
