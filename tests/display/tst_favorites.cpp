// The favourite sample phrases: the file read and written, adding and deleting, and a phrase
// applied to the main window, the shared sample and the display window.

#include "catalogue/CatalogueState.h"
#include "display/DisplayWindow.h"
#include "display/FavoritesWindow.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/ChangeWatch.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "settings/Preferences.h"
#include "shell/AutoButton.h"
#include "support/FileBytes.h"
#include "support/FileSystems.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalServer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/resource.h>

using testsupport::mainList;
using testsupport::window;

namespace {

// The path is asked for on each call, not stored, so after a test sets XDG_CONFIG_HOME (as
// aConfigFolderThatIsNoFolderIsToldOnce does) it names the file below the new folder.
QString fileName()
{
    return favoritesWindow::favoritesFile();
}

// A failed write is recorded as a test failure, but QVERIFY returns only from this helper, so the
// calling test goes on.
void writeFile(const QByteArray &content)
{
    QVERIFY(testsupport::writeBytes(fileName(), content));
}

// When the file cannot be opened the text "(no file)" comes back instead, which is what the "no
// file" row of fileRoundTrip expects as its written bytes.
QByteArray readFile()
{
    QFile file(fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// Column 0 of every row, top to bottom, is the phrase as the window lists it.
QStringList rows()
{
    QStringList phrases;
    platform::Listbox *list = favoritesWindow::instance()->ListBox1();
    for (int row = 0; row < list->listCount(); ++row)
        phrases << list->cell(row, 0);
    return phrases;
}

// Sending DeferredDelete events runs pending deleteLater calls now, so a window that deletes
// itself on close is gone before the next test's init runs.
void closeWindows()
{
    if (favoritesWindow *f = favoritesWindow::existing())
        f->close();
    if (displayWindow *d = displayWindow::existing())
        d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types a phrase into the field and presses the add button.
void add(const QString &phrase)
{
    favoritesWindow *f = favoritesWindow::instance();
    f->EditField1()->setText(phrase);
    // A real click goes through the button's enabled state: Qt delivers no mouse event to a
    // disabled button, so an add with the button off adds nothing.
    QTest::mouseClick(f->AddTextBtn(), Qt::LeftButton, Qt::NoModifier, f->AddTextBtn()->rect().center());
}

} // namespace

// QTest runs init before and cleanup after each slot, and each _data slot feeds its rows to the
// test of the same name.
class TestFavorites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileRoundTrip_data();
    void fileRoundTrip();
    void anUnreadableFileIsKept();
    void bytesThatAreNotUtf8RoundTrip();
    void replacingALinkToAPipe();
    void aConfigFolderThatIsNoFolderIsToldOnce_data();
    void aConfigFolderThatIsNoFolderIsToldOnce();
    void addingAndDeleting();
    void openingAgainReadsNothing();
    void okApplies_data();
    void okApplies();
    void okWithAnEmptyMainList();
    void doubleClickApplies();
};

void TestFavorites::initTestCase()
{
    // Main-window and catalogue checks below compare against this "Sample" text.
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    FontViewerWindow::answerRequests(this);
}

void TestFavorites::init()
{
    // Each test writes the file as another program would: no change of an earlier one is watched.
    platform::ChangeWatch::forgetAll();
    // Each test starts with no phrases file; the "no file" row of fileRoundTrip depends on it.
    QFile::remove(fileName());
    window()->EditField2()->setText(QStringLiteral("Sample"));
    // Refills the main list so the row checks in okApplies and doubleClickApplies, and the
    // deleteAllRows in okWithAnEmptyMainList, start from a full list.
    window()->listFontsFast(QStringLiteral("All"));
    CatalogueState::instance().setSampleText(QStringLiteral("Sample"));
}

void TestFavorites::cleanup()
{
    closeWindows();
}

void TestFavorites::fileRoundTrip_data()
{
    // Columns are the bytes written before opening (a null array means none), the phrases listed,
    // the phrases then added, and the bytes found after the close box.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QByteArray>("written");
    // Nothing to keep: no file is made.
    QTest::newRow("no file") << QByteArray() << QStringList() << QStringList() << QByteArray("(no file)");
    // Unchanged, a file of empty lines lists nothing and is left byte for byte.
    QTest::newRow("only empty lines") << QByteArray("\n\n\n") << QStringList() << QStringList()
                                      << QByteArray("\n\n\n");
    QTest::newRow("an empty line between two phrases")
        << QByteArray("One\n\nTwo\n") << QStringList{"One", "Two"} << QStringList() << QByteArray("One\n\nTwo\n");
    // Mixed line ends with no final one list three phrases and, unchanged, stay as they were.
    QTest::newRow("other line ends, no final one")
        << QByteArray("One\r\nTwo\rThree") << QStringList{"One", "Two", "Three"} << QStringList()
        << QByteArray("One\r\nTwo\rThree");
    // Once a phrase is added the file is rewritten: "One\r\n\r\nTwo" plus Three becomes
    // "One\r\nTwo\r\nThree\r\n", the empty line dropped and every line ending in CRLF.
    QTest::newRow("CRLF file gains a phrase") << QByteArray("One\r\n\r\nTwo") << QStringList{"One", "Two"}
                                              << QStringList{"Three"} << QByteArray("One\r\nTwo\r\nThree\r\n");
    // A line of spaces is kept as a phrase, and an added phrase keeps its leading and trailing
    // spaces.
    QTest::newRow("spaces only is a phrase") << QByteArray("   \n") << QStringList{"   "} << QStringList{"  x "}
                                            << QByteArray("   \n  x \n");
    // Adding the same phrase twice keeps both copies.
    QTest::newRow("the same phrase twice") << QByteArray() << QStringList() << QStringList{"Twice", "Twice"}
                                           << QByteArray("Twice\nTwice\n");
    // The line break inside an added phrase is written as a space, so the phrase stays on one
    // line.
    QTest::newRow("a line break stays inside its line")
        << QByteArray("Kept\n") << QStringList{"Kept"} << QStringList{"Two\nlines"} << QByteArray("Kept\nTwo lines\n");
    QTest::newRow("not ASCII") << QByteArray("Ǽlan ñandú\n") << QStringList{"Ǽlan ñandú"} << QStringList()
                               << QByteArray("Ǽlan ñandú\n");
}

void TestFavorites::fileRoundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, added);
    QFETCH(QByteArray, written);
    // QByteArray() is null while QByteArray("\n\n\n") is not, so only the "no file" row skips the
    // write.
    if (!file.isNull())
        writeFile(file);
    favoritesWindow::instance()->bringUp();
    // The comparison is retried, so a list that fills after bringUp returns still passes.
    QTRY_COMPARE(rows(), listed);
    for (const QString &phrase : added)
        add(phrase);
    // The close box: the list is written when it changed, nothing is applied.
    favoritesWindow::instance()->close();
    QCOMPARE(readFile(), written);
    // The close box applies nothing, so the main window's sample field keeps "Sample".
    QCOMPARE(window()->EditField2()->text(), QStringLiteral("Sample"));
}

// A file that cannot be read is told, and is not replaced by the empty list at close.
void TestFavorites::anUnreadableFileIsKept()
{
    QStringList told;
    platform::hooks::messageBox = [&](const QString &text) { told << text; };
    QStringList asked;
    bool replace = true;
    platform::hooks::confirm = [&](const QString &text) {
        asked << text;
        return replace;
    };
    QLocalServer socket;
    // A local server listening at the file's path puts a socket there, a thing that exists but is
    // no regular file.
    QVERIFY(socket.listen(fileName()));
    favoritesWindow::instance()->bringUp();
    QCOMPARE(rows(), QStringList());
    QCOMPARE(told, QStringList{"The file '" + fileName() + "' could not be read: not a regular file (a socket). "
                               "It is left as it is."});
    favoritesWindow::instance()->close();
    QVERIFY(QFileInfo(fileName()).exists());
    QVERIFY(!QFileInfo(fileName()).isFile());
    // Nothing was changed, so closing asks no question.
    QCOMPARE(asked, QStringList());
    socket.close();

    // A change made after a failed read is saved only over a regular file: a socket in the
    // file's place is not replaced, and no question is asked whose answer cannot be carried out.
    // One message names what was not saved and why.
    QFile::remove(fileName());
    QVERIFY(socket.listen(fileName()));
    favoritesWindow::instance();
    // Cleared after the window opens again, so the read failure it tells is dropped and only the
    // save message is compared.
    told.clear();
    add(QStringLiteral("New"));
    add(QStringLiteral("Newer"));
    favoritesWindow::instance()->close();
    QCOMPARE(asked, QStringList());
    // Both added phrases are named in the one message.
    QCOMPARE(told, QStringList{"Favorite phrases not saved: the phrases 'New' and 'Newer'. The file '" + fileName()
                               + "' could not be read (not a regular file (a socket)) and is left as it is."});
    QVERIFY(!QFileInfo(fileName()).isFile());
    socket.close();

    // Kept when the user says so: byte for byte (a file over the limit, which root cannot read
    // either).
    QFile::remove(fileName());
    // The line is 11 bytes; 400000 of them make 4400000 bytes, more than the 4194304 of 4 MiB.
    const QByteArray big = QByteArray("Big phrase\n").repeated(400000);
    writeFile(big);
    // The replace question is answered No from here on.
    replace = false;
    favoritesWindow::instance();
    QCOMPARE(rows(), QStringList());
    QVERIFY(told.constLast().contains("larger than 4 MiB"));
    add(QStringLiteral("Lost"));
    favoritesWindow::instance()->close();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.constFirst().startsWith("The file '" + fileName() + "' could not be read (larger than"));
    // With No answered, the big file is left byte for byte and the added phrase Lost is not
    // written.
    QVERIFY(readFile() == big);
    // Set back to null so later tests do not call lambdas that capture this test's locals.
    platform::hooks::messageBox = nullptr;
    platform::hooks::confirm = nullptr;
}

// A phrase whose bytes are not UTF-8 is written back as it was read; a save that fails says
// where and why.
void TestFavorites::bytesThatAreNotUtf8RoundTrip()
{
    // The byte \xE9 standing alone is not valid UTF-8; the first line ends in CRLF and the second
    // in LF.
    writeFile("caf\xE9 au lait\r\nplain\n");
    favoritesWindow::instance()->bringUp();
    add(QStringLiteral("Neue Zeile"));
    favoritesWindow *f = favoritesWindow::instance();
    f->ListBox1()->setListIndex(1);
    // Pressing PushButton1 closes the window and writes the file.
    QTest::mouseClick(f->PushButton1(), Qt::LeftButton);
    // The file was rewritten with CRLF throughout, plain's former LF included, while the \xE9 byte
    // comes back unchanged.
    QCOMPARE(readFile(), QByteArray("caf\xE9 au lait\r\nplain\r\nNeue Zeile\r\n"));

    QStringList told;
    platform::hooks::messageBox = [&](const QString &text) { told << text; };
    // Opening again rereads the file that was just written.
    favoritesWindow::instance();
    add(QStringLiteral("Nowhere"));
    {
        // Writes past a few bytes fail, as on a full disk (also for root).
        const testsupport::FileSizeLimit full(8);
        favoritesWindow::instance()->close();
    }
    QCOMPARE(told, QStringList{"Favorite phrases not saved: the file '" + fileName() + "' could not be written (File too large)."});
    // The failed save leaves the earlier contents whole.
    QCOMPARE(readFile(), QByteArray("caf\xE9 au lait\r\nplain\r\nNeue Zeile\r\n"));
    platform::hooks::messageBox = nullptr;
}

// A phrases file that is a link to a named pipe elsewhere: Replace puts a file in the link's
// place (the question says so) and the pipe stays a pipe.
void TestFavorites::replacingALinkToAPipe()
{
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString pipe = elsewhere.filePath(QStringLiteral("pipe"));
    // The named pipe is made in a directory of its own, away from the phrases file, with mode
    // 0600.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The phrases file becomes a symbolic link to that pipe.
    QVERIFY(QFile::link(pipe, fileName()));
    QStringList told;
    platform::hooks::messageBox = [&](const QString &text) { told << text; };
    QStringList asked;
    platform::hooks::confirm = [&](const QString &text) {
        asked << text;
        return true;
    };
    favoritesWindow::instance()->bringUp();
    add(QStringLiteral("Through no pipe"));
    favoritesWindow::instance()->close();
    QCOMPARE(asked, QStringList{"The file '" + fileName() + "' is a link to a named pipe. Replace the link with a "
                                "file that holds what this window holds? What the link leads to is left as it is."});
    QCOMPARE(told.size(), 1); // the failed read only
    const QFileInfo saved(fileName());
    // The link itself was replaced by a regular file.
    QVERIFY(!saved.isSymLink());
    QCOMPARE(readFile(), QByteArray("Through no pipe\n"));
    struct stat info{};
    // lstat on the pipe's own path shows that what the link led to is still a pipe.
    QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    platform::hooks::messageBox = nullptr;
    platform::hooks::confirm = nullptr;
}

void TestFavorites::aConfigFolderThatIsNoFolderIsToldOnce_data()
{
    QTest::addColumn<QString>("below"); // the config folder, below the file that stands in the way
    // With an empty suffix XDG_CONFIG_HOME is the file itself.
    QTest::newRow("the config folder is a file") << "";
    // With this suffix XDG_CONFIG_HOME lies below the file, so the path runs through a file.
    QTest::newRow("a folder above it is a file") << "/quillory";
}

// With the config folder set to a file, a phrase saved is one message that names the folder and
// why: nothing told when the window opens (there is nothing to read), no question to replace
// the file.
void TestFavorites::aConfigFolderThatIsNoFolderIsToldOnce()
{
    QFETCH(QString, below);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString notAFolder = home.filePath(QStringLiteral("config"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The 28 bytes are the line written, its final newline included.
    QCOMPARE(file.write("settings of another program\n"), 28);
    file.close();
    // Kept so the scope guard can put it back.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(notAFolder + below));
    QStringList told;
    QStringList asked;
    platform::hooks::messageBox = [&](const QString &text) { told << text; };
    // The comma expression records the question, then answers Yes.
    platform::hooks::confirm = [&](const QString &text) { return asked << text, true; };
    // The guard puts the environment and hooks back when the test leaves, even early on a failed
    // check.
    auto restore = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", configHome);
        platform::hooks::messageBox = nullptr;
        platform::hooks::confirm = nullptr;
    });
    QCOMPARE(fileName(), notAFolder + below + QStringLiteral("/QuilloryFavorites"));

    favoritesWindow::instance()->bringUp();
    add(QStringLiteral("Nowhere to go"));
    favoritesWindow *f = favoritesWindow::instance();
    f->ListBox1()->setListIndex(0);
    QTest::mouseClick(f->PushButton1(), Qt::LeftButton);
    // Waits until OK has closed the window and it is gone.
    QTRY_VERIFY(!favoritesWindow::existing());
    QCOMPARE(asked, QStringList());
    // The message names the file that stands in the way, not the configured path below it.
    QCOMPARE(told, QStringList{"Favorite phrases not saved: the phrase 'Nowhere to go'. The file '" + fileName()
                               + "' could not be written ('" + notAFolder + "' is a file, not a folder)."});
    // The other program's file is still there as a file.
    QVERIFY(QFileInfo(notAFolder).isFile());
}

void TestFavorites::addingAndDeleting()
{
    favoritesWindow *f = favoritesWindow::instance();
    f->bringUp();
    // With an empty field and no selection both buttons start disabled.
    QVERIFY(!f->AddTextBtn()->isEnabled());
    QVERIFY(!f->delTextBtn()->isEnabled());
    QTest::keyClicks(f->EditField1(), QStringLiteral("Hamburgefonts"));
    QVERIFY(f->AddTextBtn()->isEnabled());
    // add replaces the typed "Hamburgefonts" with "Second", so only Second is listed.
    add(QStringLiteral("Second"));
    QCOMPARE(rows(), QStringList{"Second"});
    QCOMPARE(f->EditField1()->text(), QString());
    QCOMPARE(f->focusWidget(), f->EditField1());
    // After an add the field is emptied, keeps the focus and the add button turns off again.
    QVERIFY(!f->AddTextBtn()->isEnabled());

    add(QStringLiteral("Third"));
    f->ListBox1()->setListIndex(0);
    QVERIFY(f->delTextBtn()->isEnabled());
    QTest::mouseClick(f->delTextBtn(), Qt::LeftButton, Qt::NoModifier, f->delTextBtn()->rect().center());
    QCOMPARE(rows(), QStringList{"Third"});
    // An index of -1 clears the selection, which turns the delete button off.
    f->ListBox1()->setListIndex(-1);
    QVERIFY(!f->delTextBtn()->isEnabled());
    f->close();
    QCOMPARE(readFile(), QByteArray("Third\n"));
}

void TestFavorites::openingAgainReadsNothing()
{
    writeFile("From the file\n");
    favoritesWindow *f = favoritesWindow::instance();
    add(QStringLiteral("Added"));
    // instance() hands back the window already open rather than a new one.
    QCOMPARE(favoritesWindow::instance(), f);
    window()->Toolbar11()->ToolItem4->trigger();
    // Triggering ToolItem4 does not reread the file: the unsaved Added still follows the file's
    // phrase.
    QCOMPARE(rows(), (QStringList{"From the file", "Added"}));
}

void TestFavorites::okApplies_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("displayOpen");
    QTest::newRow("a phrase, display window open") << true << true;
    QTest::newRow("a phrase, display window closed") << true << false;
    // With nothing selected, OK still closes and writes, but every sample stays as it was.
    QTest::newRow("no phrase selected") << false << true;
}

void TestFavorites::okApplies()
{
    QFETCH(bool, selected);
    QFETCH(bool, displayOpen);
    writeFile("First phrase\nFavourite phrase\n");
    if (displayOpen)
        displayWindow::instance()->setDisplayText(QStringLiteral("Display text"));
    // Row 2 is kept to show that OK leaves rows outside the sample rows alone.
    const QString nameRow = mainList()->cell(2, 0);
    favoritesWindow *f = favoritesWindow::instance();
    if (selected)
        f->ListBox1()->setListIndex(1);
    // The QPointer turns null once the window is deleted, which the sent DeferredDelete events
    // make happen now.
    QPointer<favoritesWindow> guard(f);
    QTest::mouseClick(f->PushButton1(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);

    // The text expected wherever a phrase is applied; with no selection "Sample" stays.
    const QString expected = selected ? QStringLiteral("Favourite phrase") : QStringLiteral("Sample");
    QCOMPARE(window()->EditField2()->text(), expected);
    QCOMPARE(CatalogueState::instance().sampleText(), expected);
    // The sample rows of the main list are the odd ones, 1, 3, 5 and so on.
    for (int row = 1; row < mainList()->listCount(); row += 2)
        QCOMPARE(mainList()->cell(row, 0), selected ? expected : QStringLiteral("Sample"));
    QCOMPARE(mainList()->cell(2, 0), nameRow);
    if (displayOpen)
        QCOMPARE(displayWindow::existing()->displayText(), selected ? expected : QStringLiteral("Display text"));
    else
        QVERIFY(!displayWindow::existing());
    // Closing by OK writes the file as well.
    QCOMPARE(readFile(), QByteArray("First phrase\nFavourite phrase\n"));
}

void TestFavorites::okWithAnEmptyMainList()
{
    writeFile("Favourite phrase\n");
    displayWindow::instance()->setDisplayText(QStringLiteral("Display text"));
    // The main list is emptied before OK is pressed.
    mainList()->deleteAllRows();
    favoritesWindow *f = favoritesWindow::instance();
    f->ListBox1()->setListIndex(0);
    f->PushButton1_Action();
    QCOMPARE(window()->EditField2()->text(), QStringLiteral("Favourite phrase"));
    // With the main list empty only the sample field takes the phrase; the catalogue's sample text
    // and the display text stay as they were.
    QCOMPARE(CatalogueState::instance().sampleText(), QStringLiteral("Sample"));
    QCOMPARE(displayWindow::existing()->displayText(), QStringLiteral("Display text"));
}

void TestFavorites::doubleClickApplies()
{
    writeFile("Favourite phrase\n");
    displayWindow::instance()->setDisplayText(QStringLiteral("Display text"));
    favoritesWindow *f = favoritesWindow::instance();
    f->bringUp();
    f->ListBox1()->setListIndex(0);
    // The list's doubleClick signal is emitted directly instead of a mouse double-click.
    emit f->ListBox1()->doubleClick();
    QCOMPARE(window()->EditField2()->text(), QStringLiteral("Favourite phrase"));
    QCOMPARE(mainList()->cell(1, 0), QStringLiteral("Favourite phrase"));
    QCOMPARE(CatalogueState::instance().sampleText(), QStringLiteral("Favourite phrase"));
    // Unlike OK, a double click leaves the display window's text alone.
    QCOMPARE(displayWindow::existing()->displayText(), QStringLiteral("Display text"));
    // The favourites window stays open after a double click.
    QCOMPARE(favoritesWindow::existing(), f);

    // With no phrase selected a double click does nothing.
    window()->EditField2()->setText(QStringLiteral("Sample"));
    // An index of -1 clears the selection before the second double click.
    f->ListBox1()->setListIndex(-1);
    emit f->ListBox1()->doubleClick();
    QCOMPARE(window()->EditField2()->text(), QStringLiteral("Sample"));
}

QUILLORY_TEST_MAIN(TestFavorites)
#include "tst_favorites.moc"
