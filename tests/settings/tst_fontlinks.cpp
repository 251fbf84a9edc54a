// The Font Links window, its add-site dialog and the font sites file.

#include "mainwindow/FontViewerWindow.h"
#include "platform/ChangeWatch.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "settings/FontURLs.h"
#include "settings/NewURLwindow.h"
#include "shell/App.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <sys/stat.h>

namespace {

using Sites = QList<QPair<QString, QString>>;

// Reads the list box row by row, column 0 as the name and column 1 as the URL, so tests compare
// what the window shows rather than the file.
Sites sitesShown(FontURLs *w)
{
    Sites sites;
    for (int row = 0; row < w->ListBox1()->listCount(); ++row)
        sites << qMakePair(w->ListBox1()->cell(row, 0), w->ListBox1()->cell(row, 1));
    return sites;
}

void writeSitesFile(const QByteArray &bytes)
{
    // On failure QVERIFY returns only from this helper; the calling test goes on running.
    QVERIFY(testsupport::writeBytes(FontURLs::sitesFile(), bytes));
}

QByteArray sitesFileBytes()
{
    return testsupport::readBytes(FontURLs::sitesFile());
}

void addThroughDialog(const QString &name, const QString &url)
{
    // instance() gives the open dialog or makes one, so tests can add a site with no Font Links
    // window open. PushButton1 is the button that submits the two fields.
    NewURLwindow *dialog = NewURLwindow::instance();
    dialog->EditField1()->setText(name);
    dialog->EditField2()->setText(url);
    dialog->PushButton1()->click();
}

} // namespace

class tst_FontLinks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sitesFileIsRead_data();
    void sitesFileIsRead();
    void sitesAddedAndRemovedAreKept();
    void anUnreadableFileIsKept();
    void bytesThatAreNotUtf8RoundTrip();
    void unchangedFileIsNotWritten_data();
    void unchangedFileIsNotWritten();
    void addingNeedsASafeNameAndUrl_data();
    void addingNeedsASafeNameAndUrl();
    void addingOpensTheLinksWindow();
    void doubleClickOpensWebSitesOnly_data();
    void doubleClickOpensWebSitesOnly();
    void openedFromTheToolbarAndClosedFromTheMenu();
    void ctrlWAfterAddASiteClosedByEscape();
    // Last: its second row quits.
    void aSiteThatCannotBeSavedIsTold_data();
    void aSiteThatCannotBeSavedIsTold();

private:
    // Texts that would have gone to a message box, collected by the hook set in initTestCase.
    QStringList m_messages;
    // URLs that would have been opened in a browser, collected the same way.
    QStringList m_opened;
};

void tst_FontLinks::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    // The hooks collect texts and URLs instead of showing boxes or opening a browser.
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    platform::hooks::browser = [this](const QString &url) { m_opened << url; };
}

void tst_FontLinks::init()
{
    // Each test writes the file as another program would: no change of an earlier one is watched.
    platform::ChangeWatch::forgetAll();
    m_messages.clear();
    m_opened.clear();
    // Each test starts with no sites file.
    QFile::remove(FontURLs::sitesFile());
}

void tst_FontLinks::cleanup()
{
    if (auto *dialog = NewURLwindow::existing())
        dialog->close();
    if (auto *links = FontURLs::existing())
        links->close();
    // Polled because closing finishes in the event loop. The next instance() must then make fresh
    // windows that read the file again.
    QTRY_VERIFY(!FontURLs::existing() && !NewURLwindow::existing());
}

void tst_FontLinks::sitesFileIsRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Sites>("sites");
    // "(none)" is a marker meaning the file is not written at all, unlike the empty file of the
    // next row.
    QTest::newRow("no file") << QByteArray("(none)") << Sites{};
    QTest::newRow("empty file") << QByteArray() << Sites{};
    // Sites are kept in the file's order, not sorted.
    QTest::newRow("two sites in order")
        << QByteArray("Zeta###https://z.example\nAlpha###http://a.example/fonts\n")
        << Sites{{"Zeta", "https://z.example"}, {"Alpha", "http://a.example/fonts"}};
    // Each line is split on ###: a line without it is a name with an empty URL, and fields after
    // the second are dropped.
    QTest::newRow("no separator") << QByteArray("Just a name\n") << Sites{{"Just a name", ""}};
    QTest::newRow("third field dropped") << QByteArray("a###b###c\n") << Sites{{"a", "b"}};
    QTest::newRow("no name") << QByteArray("###http://x.example\n") << Sites{{"", "http://x.example"}};
    // Blank lines are skipped and the CR before each LF is stripped; a last line without a newline
    // still counts.
    QTest::newRow("blank and CRLF lines")
        << QByteArray("\r\nOne###http://1.example\r\n\r\nTwo###http://2.example")
        << Sites{{"One", "http://1.example"}, {"Two", "http://2.example"}};
}

void tst_FontLinks::sitesFileIsRead()
{
    QFETCH(QByteArray, file);
    if (file != "(none)")
        writeSitesFile(file);
    FontURLs *w = FontURLs::instance();
    QFETCH(Sites, sites);
    QTRY_COMPARE(sitesShown(w), sites);
    // Remove is disabled while no row is selected.
    QVERIFY(!w->PushButton2()->isEnabled());
}

void tst_FontLinks::sitesAddedAndRemovedAreKept()
{
    FontURLs *w = FontURLs::instance();
    QCOMPARE(w->windowTitle(), QStringLiteral("Font Links"));
    QCOMPARE(w->content()->size(), QSize(593, 303));
    QVERIFY(w->Canvas1()->backdrop());
    w->PushButton1()->click();
    QVERIFY(NewURLwindow::existing());
    addThroughDialog(QStringLiteral("First"), QStringLiteral("https://one.example"));
    // A successful add closes the dialog.
    QTRY_VERIFY(!NewURLwindow::existing());
    w->PushButton1()->click();
    // A new dialog starts empty.
    QVERIFY(NewURLwindow::existing()->EditField1()->text().isEmpty());
    addThroughDialog(QStringLiteral("Second"), QStringLiteral("two.example"));
    // Adding the same site twice is allowed; both rows are kept.
    addThroughDialog(QStringLiteral("Second"), QStringLiteral("two.example"));
    QCOMPARE(sitesShown(w), (Sites{{"First", "https://one.example"}, {"Second", "two.example"},
                                   {"Second", "two.example"}}));

    // "Remove" follows the selection.
    w->ListBox1()->setListIndex(0);
    QVERIFY(w->PushButton2()->isEnabled());
    // Removes the selected row, First, and clears the selection, which disables Remove again.
    w->PushButton2()->click();
    QCOMPARE(w->ListBox1()->listIndex(), -1);
    QVERIFY(!w->PushButton2()->isEnabled());
    // PushButton3 closes the window, which writes the remaining sites as one name###url line each,
    // every line ending in a newline.
    w->PushButton3()->click();
    QTRY_VERIFY(!FontURLs::existing());
    QCOMPARE(sitesFileBytes(), QByteArray("Second###two.example\nSecond###two.example\n"));

    // A new window reads back what was written.
    QCOMPARE(sitesShown(FontURLs::instance()), (Sites{{"Second", "two.example"}, {"Second", "two.example"}}));
}

// A file that is there but could not be read (over the limit: root cannot read it either) is
// told, and is replaced only when the user says so.
void tst_FontLinks::anUnreadableFileIsKept()
{
    // 26 bytes × 200000 = 5,200,000 bytes, over the 4 MiB (4,194,304 byte) limit.
    const QByteArray big = QByteArray("Big###https://big.example\n").repeated(200000);
    writeSitesFile(big);
    QStringList asked;
    bool replace = false;
    // Records each question and answers with replace, which decides whether the unread file may be
    // overwritten.
    platform::hooks::confirm = [&](const QString &text) {
        asked << text;
        return replace;
    };
    FontURLs *w = FontURLs::instance();
    // Nothing is shown, and one message names the file and the reason.
    QCOMPARE(sitesShown(w), Sites{});
    QCOMPARE(m_messages, QStringList{"The file '" + FontURLs::sitesFile()
                                     + "' could not be read: larger than 4 MiB. It is left as it is."});
    w->PushButton3()->click();
    QTRY_VERIFY(!FontURLs::existing());
    QCOMPARE(asked, QStringList()); // nothing changed: nothing to ask
    QVERIFY(sitesFileBytes() == big);

    // The added site is a change, so closing asks once. Answering no leaves the big file untouched
    // and the site is not saved.
    addThroughDialog(QStringLiteral("Lost"), QStringLiteral("https://lost.example"));
    FontURLs::existing()->close();
    QTRY_VERIFY(!FontURLs::existing());
    QCOMPARE(asked.size(), 1);
    QVERIFY(sitesFileBytes() == big);

    replace = true;
    addThroughDialog(QStringLiteral("Kept"), QStringLiteral("https://kept.example"));
    FontURLs::existing()->close();
    QTRY_VERIFY(!FontURLs::existing());
    // Answering yes replaces the file with only this session's site: the unread contents are not
    // merged in.
    QCOMPARE(sitesFileBytes(), QByteArray("Kept###https://kept.example\n"));
    platform::hooks::confirm = nullptr;
}

void tst_FontLinks::bytesThatAreNotUtf8RoundTrip()
{
    // \xE9 on its own is not valid UTF-8; those bytes are expected back unchanged, with the new
    // site appended after them.
    writeSitesFile("Caf\xE9###http://caf\xE9.example\nPlain###http://plain.example\n");
    addThroughDialog(QStringLiteral("Neu"), QStringLiteral("https://neu.example"));
    FontURLs::existing()->close();
    QTRY_VERIFY(!FontURLs::existing());
    QCOMPARE(sitesFileBytes(),
             QByteArray("Caf\xE9###http://caf\xE9.example\nPlain###http://plain.example\nNeu###https://neu.example\n"));
}

void tst_FontLinks::unchangedFileIsNotWritten_data()
{
    QTest::addColumn<QByteArray>("file");
    // 4096 pseudo-random bytes from a fixed seed, so the row holds the same bytes on every run.
    QByteArray random(4096, '\0');
    QRandomGenerator generator(6731);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    QTest::newRow("a line not UTF-8 without separator") << QByteArray("Caf\xe9 site\nGood###http://good.example\n");
    QTest::newRow("CRLF, blank lines, a third field") << QByteArray("A###http://a.example###x\r\n\r\nB\r\n");
    QTest::newRow("random bytes") << random;
}

// Opening and closing Sites with no change leaves the file byte for byte.
void tst_FontLinks::unchangedFileIsNotWritten()
{
    QFETCH(QByteArray, file);
    writeSitesFile(file);
    // The time is taken before opening; an equal time afterwards shows that the file was not
    // rewritten, not even with identical bytes.
    const QDateTime before = QFileInfo(FontURLs::sitesFile()).lastModified();
    FontURLs::instance()->show();
    QTest::qWait(20);
    FontURLs::existing()->PushButton3()->click();
    QTRY_VERIFY(!FontURLs::existing());
    QVERIFY(sitesFileBytes() == file);
    QCOMPARE(QFileInfo(FontURLs::sitesFile()).lastModified(), before);
    // None of these files gives a message.
    QCOMPARE(m_messages, QStringList());
}

void tst_FontLinks::addingNeedsASafeNameAndUrl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("message");
    const QString both = QStringLiteral("Both the name and URL must be filled in.");
    // Either text in the dialog would break the file's format: a line break turns one stored line
    // into two, and ### in the second line would make it a separate site.
    const QString refused = QStringLiteral("The name and URL cannot contain \"###\" or a line break.");
    QTest::newRow("no URL") << "Name" << "" << both;
    QTest::newRow("no name") << "" << "http://x.example" << both;
    QTest::newRow("separator in the name") << "A###B" << "http://x.example" << refused;
    QTest::newRow("separator in the URL") << "Name" << "http://x.example/###" << refused;
    QTest::newRow("line break in the URL") << "Name" << "http://x.example\nEvil###http://y" << refused;
}

void tst_FontLinks::addingNeedsASafeNameAndUrl()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    FontURLs *w = FontURLs::instance();
    addThroughDialog(name, url);
    // QTEST compares the first message with the row's message column; no message gives an empty
    // string.
    QTEST(m_messages.value(0), "message");
    // Nothing is added when the fields are refused.
    QCOMPARE(w->ListBox1()->listCount(), 0);
    // The dialog stays open with what was typed.
    QVERIFY(NewURLwindow::existing());
    QCOMPARE(NewURLwindow::existing()->EditField1()->text(), name);
}

void tst_FontLinks::addingOpensTheLinksWindow()
{
    // Adding with no Font Links window open opens one, which reads the stored site first, so the
    // new site comes after it.
    writeSitesFile("Stored###http://stored.example\n");
    addThroughDialog(QStringLiteral("New"), QStringLiteral("http://new.example"));
    FontURLs *w = FontURLs::existing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(sitesShown(w), (Sites{{"Stored", "http://stored.example"}, {"New", "http://new.example"}}));
}

void tst_FontLinks::doubleClickOpensWebSitesOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("opened");
    // A site whose address is not a web page's is told, never passed on silently.
    QTest::addColumn<bool>("told");
    QTest::newRow("https") << "Site" << "https://fonts.example/a?b=c" << QStringList{"https://fonts.example/a?b=c"}
                           << false;
    QTest::newRow("http") << "Site" << "http://fonts.example" << QStringList{"http://fonts.example"} << false;
    QTest::newRow("bare host") << "Site" << "fonts.example/list" << QStringList{"http://fonts.example/list"} << false;
    // Addresses whose scheme is not http or https are refused with a message.
    QTest::newRow("file") << "Site" << "file:///etc/passwd" << QStringList{} << true;
    QTest::newRow("other scheme") << "Site" << "ftp://fonts.example" << QStringList{} << true;
    QTest::newRow("script") << "Site" << "javascript:alert(1)" << QStringList{} << true;
    QTest::newRow("empty URL") << "Site" << "" << QStringList{} << true;
    // An empty name does not stop the site from opening; only the URL is checked.
    QTest::newRow("no name") << "" << "http://fonts.example" << QStringList{} << false;
}

void tst_FontLinks::doubleClickOpensWebSitesOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QFETCH(bool, told);
    FontURLs *w = FontURLs::instance();
    w->addSite(name, url);
    w->ListBox1()->setListIndex(0);
    // Sends the list box's doubleClick signal directly, with row 0 selected.
    emit w->ListBox1()->doubleClick();
    QTEST(m_opened, "opened");
    QCOMPARE(m_messages.size(), told ? 1 : 0);
    if (told) {
        // The message names the site and the URL, each in single quotes.
        QVERIFY2(m_messages.constFirst().contains(QLatin1Char('\'') + name + QLatin1Char('\'')), qPrintable(m_messages.constFirst()));
        QVERIFY2(m_messages.constFirst().contains(QLatin1Char('\'') + url + QLatin1Char('\'')), qPrintable(m_messages.constFirst()));
    }
}

void tst_FontLinks::openedFromTheToolbarAndClosedFromTheMenu()
{
    writeSitesFile("Kept###http://kept.example\n");
    FontViewerWindow *main = FontViewerWindow::instance();
    // Toolbar11_Action is called directly with ToolItem15, the Sites item.
    main->Toolbar11_Action(main->Toolbar11(), main->Toolbar11()->ToolItem15);
    FontURLs *w = FontURLs::existing();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Clicking "Sites" again brings the same window, nothing reloaded.
    w->addSite(QStringLiteral("Added"), QStringLiteral("http://added.example"));
    main->Toolbar11_Action(main->Toolbar11(), main->Toolbar11()->ToolItem15);
    QCOMPARE(FontURLs::existing(), w);
    // Two rows, the file's one and the one added, so the second open did not read the file again.
    QCOMPARE(w->ListBox1()->listCount(), 2);
    QVERIFY(QTest::qWaitForWindowActive(w));
    // FileClose, with Font Links active, closes it, and the save writes both sites.
    App::instance()->dispatchMenuCommand(QStringLiteral("FileClose"));
    QTRY_VERIFY(!FontURLs::existing());
    QCOMPARE(sitesFileBytes(), QByteArray("Kept###http://kept.example\nAdded###http://added.example\n"));
}

// "Add a Site" is a sheet of Font Links: it keeps the keyboard while it is up, a click on Font
// Links (the window manager activating it) handing it back without the two taking it from each
// other; once Esc has closed it, Font Links has the keyboard again, and Ctrl+W closes Font Links
// alone.
void tst_FontLinks::ctrlWAfterAddASiteClosedByEscape()
{
    FontViewerWindow *main = FontViewerWindow::instance();
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QPointer<FontURLs> links = FontURLs::instance();
    links->show();
    links->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(links));
    links->PushButton1()->click();
    QPointer<NewURLwindow> dialog = NewURLwindow::existing();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    // Every activation the windows take from here on.
    int activations = 0;
    // Counts WindowActivate events on top-level widgets only; returning false lets every event
    // through.
    struct Counter : QObject {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::WindowActivate && qobject_cast<QWidget *>(watched)
                && static_cast<QWidget *>(watched)->isWindow())
                ++*count;
            return false;
        }
    } counter(&activations);
    // Installed on the application, so it sees every window's events.
    qApp->installEventFilter(&counter);
    // Activates Font Links while its sheet is up.
    links->activateWindow();
    // Font Links' activation, then the dialog's own again.
    QTRY_VERIFY(activations >= 2 && QApplication::activeWindow() == dialog.data());
    // The count once things have settled. Fifty rounds of events must add no activation, so the
    // two windows do not keep passing activation back and forth.
    const int settled = activations;
    for (int round = 0; round < 50; ++round)
        QCoreApplication::processEvents();
    qApp->removeEventFilter(&counter);
    QCOMPARE(activations, settled);
    QCOMPARE(QApplication::activeWindow(), dialog.data());

    // Escape goes to whichever widget has the keyboard focus, which is inside the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog || dialog->isClosed());
    // The window manager gives the keyboard to the window the dialog belonged to.
    links->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), links.data());
    // Falls back to the window itself if no widget has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : links.data(), Qt::Key_W,
                    Qt::ControlModifier);
    QTRY_VERIFY(!links || links->isClosed());
    // Ctrl+W closes only Font Links; the main window stays open.
    QVERIFY(main->isVisible());
    QVERIFY(!NewURLwindow::existing());
}

void tst_FontLinks::aSiteThatCannotBeSavedIsTold_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("the window closed") << false;
    QTest::newRow("the program quit") << true;
}

// With a named pipe where the sites file should be, a site added is not saved (the pipe is left
// as it is, and no question is asked whose answer cannot be carried out), and one message says
// which site and why: when the window closes, or at the quit in a message of its own.
void tst_FontLinks::aSiteThatCannotBeSavedIsTold()
{
    QFETCH(bool, quit);
    // encodeName gives the path's bytes as the file system expects them for mkfifo and lstat.
    const QByteArray pipe = QFile::encodeName(FontURLs::sitesFile());
    // mkfifo returns 0 on success; the pipe, readable and writable by the user only (0600), takes
    // the sites file's place.
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    int asked = 0;
    // Counts questions and answers yes; the test expects none to be asked.
    platform::hooks::confirm = [&asked](const QString &) { return ++asked, true; };
    // Runs however the test leaves, even after a failed check: it removes the pipe, clears
    // confirm, puts back the collecting message hook and clears the quitting state.
    auto tidy = qScopeGuard([this] {
        QFile::remove(FontURLs::sitesFile());
        platform::hooks::confirm = nullptr;
        platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
        App::instance()->resetQuitting();
    });
    FontURLs *w = FontURLs::instance();
    // Opening tells that the file could not be read and why.
    QCOMPARE(m_messages, QStringList{"The file '" + FontURLs::sitesFile()
                                     + "' could not be read: not a regular file (a named pipe). It is left as it is."});
    m_messages.clear();
    addThroughDialog(QStringLiteral("Type Foundry"), QStringLiteral("https://foundry.example"));
    QTRY_VERIFY(!NewURLwindow::existing());
    // The one message expected, whether it comes when the window closes or at the quit.
    const QString expected = "Font sites not saved: the site 'Type Foundry'. The file '" + FontURLs::sitesFile()
                             + "' could not be read (not a regular file (a named pipe)) and is left as it is.";
    if (!quit) {
        w->close();
        QTRY_VERIFY(!FontURLs::existing());
        QCOMPARE(m_messages, QStringList{expected});
    } else {
        // The real message box, answered as soon as it shows: it stands alone, on no window the
        // quit is closing.
        platform::hooks::messageBox = nullptr;
        QList<QPair<QString, QWidget *>> shown;
        // Every 10 ms looks for a visible modal message box, records its text and parent, and
        // presses OK so the quit can go on.
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown << qMakePair(box->text(), box->parentWidget());
            box->button(QMessageBox::Ok)->click();
        });
        answer.start();
        QPointer<FontURLs> going = w;
        // The quit closes Font Links, which brings up the unsaved-site message.
        App::instance()->quitApplication();
        QTRY_VERIFY(!going);
        answer.stop();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.constFirst().first, expected);
        // The box has no parent widget.
        QCOMPARE(shown.constFirst().second, nullptr);
    }
    // No question is asked in either row.
    QCOMPARE(asked, 0);
    struct stat info = {};
    // lstat looks at the path itself; it is still a FIFO, so nothing was written in its place.
    QCOMPARE(::lstat(pipe.constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
}

QUILLORY_TEST_MAIN_APP(tst_FontLinks, App)
#include "tst_fontlinks.moc"
