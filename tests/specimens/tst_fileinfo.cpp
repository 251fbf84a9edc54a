/*
 * Tests the file information window and the text helpers that fill it. The pure helpers (kind,
 * version, isNoVersion, whereText) are checked from data rows built by infoText. The window is
 * checked both when filled directly with getInfo and when opened by the sample bar's Canvas8
 * action for the main list's selected row. SlowScript swaps in an information script that waits
 * for a file the test creates, so the tests can prove that events run while the script works, that
 * a second press is ignored, and that pressing OK stops the script. init closes any open window
 * first, so instance() in each test builds a fresh one.
 */
#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "platform/Desktop.h"
#include "shell/AutoButton.h"
#include "specimens/InfoWindow.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/SpecimenProbes.h"
#include "support/WindowProbes.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using testsupport::Sandbox;

namespace {

// A file information text whose segment 16 and 37 are given ("" leaves the text short).
QString infoText(const QString &kindSegment, const QString &versionSegment)
{
    QStringList segments;
    for (int i = 1; i <= 37; ++i)
        segments << QStringLiteral("key%1:value, ").arg(i);
    // Empties the first segment, so the joined text starts with the marker and, after a split on
    // it, segment 16 sits at index 15 and segment 37 at index 36.
    segments[0] = QString();
    segments[15] = kindSegment;
    segments[36] = versionSegment;
    return segments.join(QStringLiteral("\u00AB"));
}

void closeInfo()
{
    testsupport::closeOpenWindow<infoWindow>();
}

// A resources folder whose information script works until the file "go" beside it exists
// (which only the test's own events make), at most ten seconds, then gives a kind and a
// version; "pid" holds its process id, "ended" says it ran to its end.
class SlowScript
{
public:
    // Records the variable's old value and whether it was set at all, so the destructor can
    // restore it exactly: unset and empty are different states.
    SlowScript()
        : m_folder(Sandbox::tempDir() + QStringLiteral("/slowXXXXXX"))
        , m_kept(qgetenv("QUILLORY_RESOURCES"))
        , m_hadKept(qEnvironmentVariableIsSet("QUILLORY_RESOURCES"))
    {
        // The script goes under the folder that the environment variable set at the end of this
        // constructor points the program to.
        QDir().mkpath(m_folder.filePath(QStringLiteral("scripts")));
        QFile script(m_folder.filePath(QStringLiteral("scripts/173")));
        if (script.open(QIODevice::WriteOnly)) {
            const QString dir = m_folder.path();
            // The script writes its own pid ($$) first, so pid() can read it while the loop waits.
            // It polls 100 times at 0.1 s, about ten seconds, and touches "ended" however the loop
            // ends. It prints the text only if "go" exists, so a timeout gives empty output.
            // QString::arg replaces only %1 and %2, so printf's %s survives.
            script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1/pid'\ni=0\n"
                                        "while [ ! -e '%1/go' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                                        "touch '%1/ended'\n"
                                        "[ -e '%1/go' ] && printf '%s' '%2'\n")
                             .arg(dir, infoText(QStringLiteral("kind:Slow kindXY"), QStringLiteral("v:Version 9.1")))
                             .toUtf8());
            script.close();
            // Without the owner's execute bit the script could not be run.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("QUILLORY_RESOURCES", m_folder.path().toLocal8Bit());
    }
    // The folder itself is removed afterwards by m_folder's own destructor, which runs after this
    // body.
    ~SlowScript()
    {
        if (m_hadKept)
            qputenv("QUILLORY_RESOURCES", m_kept);
        else
            qunsetenv("QUILLORY_RESOURCES");
    }
    // Opening for writing creates an empty "go"; the temporary QFile closes it at the end of the
    // statement.
    void letGo() const { QFile(file(QStringLiteral("go"))).open(QIODevice::WriteOnly); }
    QString file(const QString &name) const { return m_folder.filePath(name); }
    pid_t pid() const
    {
        QFile file(m_folder.filePath(QStringLiteral("pid")));
        // Returns 0 while the script has not yet written the file, and also when its contents are
        // not a number; callers poll for a value above 0.
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_kept;
    bool m_hadKept;
};

} // namespace

class tst_FileInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void kind_data();
    void kind();
    void version_data();
    void version();
    void where_data();
    void where();
    void showsAFontFile();
    void versionLineEmptiedForAFileWithout();
    void invalidFileChangesNothing();
    void infoButtonOpensTheWindow();
    void infoOfAFileNotNamedInUtf8();
    void eventsRunWhileTheScriptWorks();
    void closingTheWindowStopsTheScript();
};

void tst_FileInfo::initTestCase()
{
    // The main window is shown once for all tests, because the tests drive its list and sample
    // bar.
    FontViewerWindow::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(FontViewerWindow::instance()));
}

void tst_FileInfo::init()
{
    // Without this, instance() could return a window left filled by an earlier test.
    closeInfo();
}

void tst_FileInfo::kind_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("kind");
    // The kind is the text after the colon with its last two characters dropped, whatever they
    // are: "TrueType font, " becomes "TrueType font". The key holds », which is not the segment
    // marker «. "x" has fewer than two characters, so the result is empty.
    QTest::newRow("the last two characters go") << infoText("kind\u00BB:TrueType font, ", "") << "TrueType font";
    QTest::newRow("whatever they are") << infoText("kind:OpenType fontXY", "") << "OpenType font";
    QTest::newRow("shorter than two") << infoText("kind:x", "") << "";
    QTest::newRow("no field") << infoText("kind", "") << "";
    QTest::newRow("empty text") << "" << "";
}

void tst_FileInfo::kind()
{
    QFETCH(QString, info);
    QFETCH(QString, kind);
    QCOMPARE(fileinfo::kind(info), kind);
}

void tst_FileInfo::version_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("none");
    // The version is the second colon field when there are two fields and the third when there are
    // more, so "a:b:c:d" gives "c". isNoVersion matches "false" in any case, even inside a word
    // such as "notFalsely".
    QTest::newRow("two fields: the second") << infoText("", "version:Version 1.0") << "Version 1.0" << false;
    QTest::newRow("three fields: the third") << infoText("", "version:x:3.1") << "3.1" << false;
    QTest::newRow("four fields: the third") << infoText("", "a:b:c:d") << "c" << false;
    QTest::newRow("false") << infoText("", "version:false") << "false" << true;
    QTest::newRow("False in capitals") << infoText("", "version:FALSE") << "FALSE" << true;
    QTest::newRow("false inside") << infoText("", "version:notFalsely") << "notFalsely" << true;
    QTest::newRow("no segment marker") << "just text" << "" << false;
}

void tst_FileInfo::version()
{
    QFETCH(QString, info);
    QFETCH(QString, version);
    QFETCH(bool, none);
    QCOMPARE(fileinfo::version(info), version);
    QCOMPARE(fileinfo::isNoVersion(version), none);
}

void tst_FileInfo::where_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("where");
    // Keeps the path up to and including its last slash, so a file at the root gives "/".
    QTest::newRow("nested") << "/home/someone/.local/share/fonts/Face.otf" << "/home/someone/.local/share/fonts/";
    QTest::newRow("at the root") << "/Face.otf" << "/";
}

void tst_FileInfo::where()
{
    QFETCH(QString, path);
    QFETCH(QString, where);
    QCOMPARE(fileinfo::whereText(path), where);
}

void tst_FileInfo::showsAFontFile()
{
    const QString file = Sandbox::fixtureFile(QStringLiteral("Library Serif"));
    infoWindow *w = infoWindow::instance();
    QVERIFY(!w->isVisible());
    w->getInfo(platform::FolderItem(file));
    const QFileInfo fi(file);
    QCOMPARE(w->nameText()->text(), fi.fileName());
    QCOMPARE(w->kindtext()->text(), QStringLiteral("TrueType font"));
    QCOMPARE(w->sizeText()->text(), QStringLiteral("%1 bytes").arg(fi.size()));
    QCOMPARE(w->whereText()->text(), fi.absolutePath() + QLatin1Char('/'));
    QVERIFY(w->modifiedText()->text().contains(QString::number(fi.lastModified().date().year())));
    QVERIFY(!w->createdText()->text().isEmpty());
    QCOMPARE(w->versionText()->text(), QStringLiteral("Version 2.37"));

    // OK closes it; the next one starts from the layout's texts.
    QPointer<infoWindow> gone = w;
    // The QPointer turns null once the window is deleted; QTRY waits because the deletion may come
    // later, on the event loop. The new instance then shows the layout's "untitled".
    QTest::mouseClick(w->PushButton1(), Qt::LeftButton);
    QTRY_VERIFY(!gone);
    QCOMPARE(infoWindow::instance()->versionText()->text(), QStringLiteral("untitled"));
}

void tst_FileInfo::versionLineEmptiedForAFileWithout()
{
    infoWindow *w = infoWindow::instance();
    w->getInfo(platform::FolderItem(Sandbox::fixtureFile(QStringLiteral("Alpha Bold"))));
    QCOMPARE(w->versionText()->text(), QStringLiteral("Version 2.37"));
    // A file with no version (not a font at all) shows none, not the one before.
    const QString plain = testsupport::FontMaker::makeRandomFile(QDir(Sandbox::tempDir()).filePath("notes.bin"), 100);
    // A 100-byte random file has no version, so the line must be emptied rather than keep "Version
    // 2.37" from Alpha Bold.
    w->getInfo(platform::FolderItem(plain));
    QCOMPARE(w->nameText()->text(), QStringLiteral("notes.bin"));
    QCOMPARE(w->sizeText()->text(), QStringLiteral("100 bytes"));
    QCOMPARE(w->versionText()->text(), QString());
}

void tst_FileInfo::invalidFileChangesNothing()
{
    infoWindow *w = infoWindow::instance();
    // A default FolderItem leaves every text as the layout set it.
    w->getInfo(platform::FolderItem());
    QCOMPARE(w->nameText()->text(), QStringLiteral("untitled"));
    QCOMPARE(w->kindtext()->text(), QStringLiteral("untitled"));
}

void tst_FileInfo::infoButtonOpensTheWindow()
{
    FontViewerWindow *main = FontViewerWindow::instance();
    main->listFontsFast(QStringLiteral("System"));
    // Nothing selected: nothing opens.
    main->MainListbox()->setListIndex(-1);
    // With no row selected the action opens nothing; existing(), unlike instance(), never creates
    // the window.
    emit main->sampleBar()->Canvas8()->action();
    QVERIFY(!infoWindow::existing());

    main->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Zeta 2")));
    emit main->sampleBar()->Canvas8()->action();
    infoWindow *w = infoWindow::existing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->nameText()->text(), QFileInfo(Sandbox::fixtureFile(QStringLiteral("Zeta 2"))).fileName());
}

// A font file whose name is Latin-1: the info button shows its information; once the file is
// gone, the button says so.
void tst_FileInfo::infoOfAFileNotNamedInUtf8()
{
    // The name holds the raw byte 0xE9 (Latin-1 é), which is not valid UTF-8. POSIX open writes
    // these exact bytes, whereas a QString path would be re-encoded.
    const QByteArray path = QFile::encodeName(Sandbox::userFontsDir()) + "/Caf\xe9 Sans.ttf";
    const QByteArray bytes = testsupport::FontMaker::makeFont(QStringLiteral("Cafe Sans"));
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    FontViewerWindow *main = FontViewerWindow::instance();
    // Waits until the font kit lists the new family, so the listing below includes it.
    QTRY_VERIFY(fonts::FontKit::instance().families().contains(QStringLiteral("Cafe Sans")));
    main->listFontsFast(QStringLiteral("All"));
    main->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Cafe Sans")));
    emit main->sampleBar()->Canvas8()->action();
    infoWindow *w = infoWindow::existing();
    QVERIFY(w && w->isVisible());
    // Reading the name as UTF-8 turns the lone 0xE9 byte into U+FFFD.
    QCOMPARE(w->nameText()->text(), QStringLiteral("Caf\uFFFD Sans.ttf"));
    QCOMPARE(w->sizeText()->text(), QStringLiteral("%1 bytes").arg(bytes.size()));
    QCOMPARE(w->kindtext()->text(), QStringLiteral("TrueType font"));
    QCOMPARE(w->versionText()->text(), QStringLiteral("Version 2.37"));
    QCOMPARE(w->whereText()->text(), Sandbox::userFontsDir() + QLatin1Char('/'));
    closeInfo();

    QStringList told;
    // Messages are collected instead of shown. The hook is cleared right after the press, before
    // any check can return early and leave it pointing at the local list.
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    // The row stays listed while its file is gone, so the press must report the missing file and
    // open no window.
    QCOMPARE(::unlink(path.constData()), 0);
    emit main->sampleBar()->Canvas8()->action();
    platform::hooks::messageBox = nullptr;
    QVERIFY(!infoWindow::existing());
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("Caf\uFFFD Sans.ttf' was not found")), qPrintable(told.first()));
    Sandbox::restoreFixtureFonts();
}

// The script takes its time without holding the window: a timer fires while it works, and its
// answer still fills the window, which opens once it is filled.
void tst_FileInfo::eventsRunWhileTheScriptWorks()
{
    FontViewerWindow *main = FontViewerWindow::instance();
    main->listFontsFast(QStringLiteral("System"));
    main->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Zeta 2")));
    // The script must exist before the press, since the press looks for it through the environment
    // variable. The zero-delay timer fires only if the press runs the event loop while it waits.
    // The timer checks that the window is still hidden, then releases the script; if no event ran,
    // the script times out and prints nothing.
    const SlowScript script;
    bool fired = false;
    bool shownEarly = false;
    QTimer::singleShot(0, this, [&] {
        fired = true;
        shownEarly = infoWindow::existing() && infoWindow::existing()->isVisible();
        script.letGo();
    });
    // Returns only after the script has answered, which the checks below rely on.
    emit main->sampleBar()->Canvas8()->action();
    QVERIFY2(fired, "no event ran while the information script worked");
    QVERIFY(!shownEarly);
    infoWindow *w = infoWindow::existing();
    QVERIFY(w && w->isVisible());
    // "Slow kindXY" loses its last two characters; "v:Version 9.1" yields its second field.
    QCOMPARE(w->kindtext()->text(), QStringLiteral("Slow kind"));
    QCOMPARE(w->versionText()->text(), QStringLiteral("Version 9.1"));
    QCOMPARE(w->nameText()->text(), QFileInfo(Sandbox::fixtureFile(QStringLiteral("Zeta 2"))).fileName());

    // A second press while the first still works does nothing.
    closeInfo();
    // 1 means the nested press returned without a visible window; 2 means it opened one.
    int answered = 0;
    QTimer::singleShot(0, this, [&] {
        emit main->sampleBar()->Canvas8()->action();
        answered = infoWindow::existing() && infoWindow::existing()->isVisible() ? 2 : 1;
        script.letGo();
    });
    // Removing "go" makes the script wait again. The nested press in the timer then comes while
    // the outer one still waits, and letGo releases the outer one.
    QFile::remove(script.file(QStringLiteral("go")));
    emit main->sampleBar()->Canvas8()->action();
    QCOMPARE(answered, 1);
    QVERIFY(infoWindow::existing() && infoWindow::existing()->isVisible());
}

// OK pressed on an open window while the script works for the next file: the script is
// stopped, nothing is filled and the window stays closed.
void tst_FileInfo::closingTheWindowStopsTheScript()
{
    FontViewerWindow *main = FontViewerWindow::instance();
    main->listFontsFast(QStringLiteral("System"));
    // The window is filled and shown for Alpha Bold, so the press for Zeta 2 goes to a window that
    // is already open.
    infoWindow *w = infoWindow::instance();
    w->getInfo(platform::FolderItem(Sandbox::fixtureFile(QStringLiteral("Alpha Bold"))));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    main->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Zeta 2")));
    const SlowScript script;
    QPointer<infoWindow> open = w;
    bool fired = false;
    // Clicks OK only once the script has written its pid, so it is surely running; a failed QTRY
    // here only returns from the lambda.
    QTimer::singleShot(0, this, [&] {
        fired = true;
        QTRY_VERIFY(script.pid() > 0);
        QTest::mouseClick(open->PushButton1(), Qt::LeftButton);
    });
    emit main->sampleBar()->Canvas8()->action();
    QVERIFY2(fired, "no event ran while the information script worked");
    QVERIFY(script.pid() > 0);
    // kill with signal 0 fails once no process with that pid exists.
    QVERIFY2(::kill(script.pid(), 0) != 0, "the script still runs");
    QTRY_VERIFY(!open);
    QVERIFY(!infoWindow::existing());
    // "go" is never created, so a script left alone would loop for ten seconds and then touch
    // "ended".
    QVERIFY2(!QFile::exists(script.file(QStringLiteral("ended"))), "the script ran on to its end");
}

QUILLORY_TEST_MAIN(tst_FileInfo)
#include "tst_fileinfo.moc"
