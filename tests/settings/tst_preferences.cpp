// The preferences window and the preference file it writes, read back by start-up.

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "platform/ChangeWatch.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/SharedFile.h"
#include "settings/PrefWindow.h"
#include "settings/PreferenceFile.h"
#include "settings/Preferences.h"
#include "shell/App.h"
#include "shell/FileTypes.h"
#include "shell/Module1.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <thread>

#include <sys/stat.h>

using testsupport::listedFamilies;
using testsupport::pstrings;
using testsupport::window;

namespace {

QByteArray prefsFile()
{
    return testsupport::readBytes(prefs::path());
}

// Records as Pascal strings of the bytes given (a byte that is not UTF-8 stays as it is).
QByteArray records(std::initializer_list<QByteArray> fields)
{
    QByteArray bytes;
    for (const QByteArray &field : fields)
        bytes += char(field.size()) + field;
    return bytes;
}

} // namespace

class tst_Preferences : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowShowsTheSettings();
    void okWithNoChangeWritesNothing_data();
    void okWithNoChangeWritesNothing();
    void aChangeKeepsTheRecordsNobodyChanged();
    void everySettingIsWrittenAndReadBack();
    void aMissingConfigFolderIsMade();
    void longSampleIsCutAtACharacter();
    void sampleTextReadsBack_data();
    void sampleTextReadsBack();
    void failedWriteIsReported();
    void anUnreadableFileIsKept();
    void aSaveThatCannotWorkIsToldOnce_data();
    void aSaveThatCannotWorkIsToldOnce();
    void aDamagedFileIsToldAndKept_data();
    void aDamagedFileIsToldAndKept();
    void tooLongSampleIsTold();
    void popupsShowStoredSizes_data();
    void popupsShowStoredSizes();
    void filterBoxesRelistAtOnce();
    void filterBoxesWaitWhileAGroupIsListed();
    void okAppliesTheSample_data();
    void okAppliesTheSample();
    void closedWithoutOkItKeepsWhatItSaved_data();
    void closedWithoutOkItKeepsWhatItSaved();
    void theClosingWindowTakesNoMoreSettings();
    void settingsSayWhenTheyChange_data();
    void settingsSayWhenTheyChange();

private:
    QStringList m_messages;
};

void tst_Preferences::initTestCase()
{
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    _ApplicationAddMenuHandlers(App::instance());
    // The file types the program registers at start, before its application object.
    FileTypes::_Initialize();
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_Preferences::init()
{
    // Each test writes the file as another program would: no change of an earlier one is watched.
    platform::ChangeWatch::forgetAll();
    // The defaults, as a start without a preference file has them.
    QFile::remove(prefs::path());
    QDir(prefs::path()).removeRecursively();
    App::instance()->getPrefs();
    Preferences::instance().setFilterChars(false);
    m_messages.clear();
    DictGlobals::groupListed = false;
    window()->EditField2()->setText(QStringLiteral("Sample text"));
    window()->sampleBar()->PushButton1_Action();
    window()->listFontsFast(QStringLiteral("All"));
}

void tst_Preferences::cleanup()
{
    if (PrefWindow *w = PrefWindow::existing())
        w->close();
    QTRY_VERIFY(!PrefWindow::existing());
}

void tst_Preferences::windowShowsTheSettings()
{
    Preferences::instance().setGListNestedFonts(false);
    Preferences::instance().setFilterChars(true);
    Preferences::instance().setDefaultSampleText(QStringLiteral("Shown here"));
    // The Preferences command opens the one window and brings it back when it is open.
    App::instance()->dispatchMenuCommand(QStringLiteral("EditPreferences"));
    PrefWindow *w = PrefWindow::existing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    App::instance()->dispatchMenuCommand(QStringLiteral("EditPreferences"));
    QCOMPARE(PrefWindow::existing(), w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Preferences"));
    QCOMPARE(w->content()->size(), QSize(580, 237));
    QVERIFY(w->Canvas1()->backdrop());
    QVERIFY(!w->CheckBox1()->isChecked());
    QVERIFY(w->CheckBox2()->isChecked());
    QVERIFY(!w->CheckBox3()->isChecked());
    QVERIFY(w->CheckBox4()->isChecked());
    QCOMPARE(w->EditField1()->text(), QStringLiteral("Shown here"));
    QCOMPARE(w->PopupMenu2()->currentText(), QStringLiteral("30"));
    QCOMPARE(w->PopupMenu3()->currentText(), QStringLiteral("60"));
    // Filling the controls stored nothing and re-listed nothing.
    QVERIFY(Preferences::instance().filterChars());
    QVERIFY(listedFamilies().contains(QStringLiteral("Zeta 2")));
}

void tst_Preferences::okWithNoChangeWritesNothing_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("size 31, no item") << records({"31", "true", "false", "Plain words", "72", "false", "true"}) << false;
    QTest::newRow("size 48.5") << records({"48.5", "true", "false", "Plain words", "72", "false", "true"}) << false;
    QTest::newRow("size 12, read as 18") << records({"12", "true", "true", "Plain words", "60", "false", "false"}) << false;
    QTest::newRow("a Latin-1 byte in the sample")
        << records({"31", "true", "false", "Caf\xE9 fonts", "72", "false", "true"}) << false;
    QTest::newRow("flags in capitals, display size no item")
        << records({"36", "TRUE", "False", "Words", "100", "FALSE", "True"}) << false;
    QTest::newRow("read-only file") << records({"30", "true", "true", "Plain words", "60", "false", "false"}) << true;
    QTest::newRow("no file") << QByteArray() << false;
}

// Opened and closed with OK, the window leaves the file as it is: the same bytes, the same file
// (its inode), and nothing said.
void tst_Preferences::okWithNoChangeWritesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readOnly);
    const QByteArray path = QFile::encodeName(prefs::path());
    struct stat before = {};
    if (!file.isEmpty()) {
        QVERIFY(testsupport::writeBytes(prefs::path(), file));
        if (readOnly)
            QVERIFY(::chmod(path.constData(), 0444) == 0);
        QVERIFY(::stat(path.constData(), &before) == 0);
    }
    auto writable = qScopeGuard([&path] { ::chmod(path.constData(), 0644); });
    App::instance()->getPrefs();
    QCOMPARE(prefs::unreadableReason(), QString());
    App::instance()->dispatchMenuCommand(QStringLiteral("EditPreferences"));
    PrefWindow *w = PrefWindow::existing();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->PushButton1()->click();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(m_messages, QStringList());
    if (file.isEmpty()) {
        QVERIFY(!QFileInfo::exists(prefs::path()));
        return;
    }
    QCOMPARE(prefsFile(), file);
    struct stat after = {};
    QVERIFY(::stat(path.constData(), &after) == 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// A change writes the file: the changed record as its new value, every other record as the
// bytes it was read from; a sample text edited is UTF-8.
void tst_Preferences::aChangeKeepsTheRecordsNobodyChanged()
{
    QVERIFY(testsupport::writeBytes(prefs::path(), records({"31", "TRUE", "false", "Caf\xE9 fonts", "100", "false", "False"})));
    App::instance()->getPrefs();
    // Not UTF-8: read as Mac Roman, where the byte is "È".
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Caf\u00C8 fonts"));
    PrefWindow *w = PrefWindow::instance();
    w->CheckBox3()->click();
    w->PushButton1()->click();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(prefsFile(), records({"31", "TRUE", "false", "Caf\xE9 fonts", "100", "true", "False"}));

    // The sample edited, and a size picked: those two are new, in UTF-8.
    w = PrefWindow::instance();
    w->EditField1()->setText(QStringLiteral("Caf\u00E9 types"));
    w->PopupMenu2()->setCurrentIndex(w->PopupMenu2()->findText(QStringLiteral("42")));
    w->PushButton1()->click();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(prefsFile(), records({"42", "TRUE", "false", "Caf\xC3\xA9 types", "100", "true", "False"}));
}

void tst_Preferences::everySettingIsWrittenAndReadBack()
{
    App::instance()->dispatchMenuCommand(QStringLiteral("EditPreferences"));
    PrefWindow *w = PrefWindow::existing();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->PopupMenu2()->setCurrentIndex(w->PopupMenu2()->findText(QStringLiteral("48")));
    w->CheckBox1()->click();
    w->CheckBox2()->click();
    w->EditField1()->setText(QStringLiteral("Hello, types"));
    w->PopupMenu3()->setCurrentIndex(w->PopupMenu3()->findText(QStringLiteral("14")));
    w->CheckBox3()->click();
    w->CheckBox4()->click();
    // Each control stored its setting as it changed; the sample waits for OK.
    QCOMPARE(Preferences::instance().vSize(), QStringLiteral("48"));
    QCOMPARE(Preferences::instance().gDisplayTextSize(), 14);
    QVERIFY(!Preferences::instance().gListNestedFonts() && !Preferences::instance().checkForNewVersion());
    QVERIFY(Preferences::instance().filterStyles() && Preferences::instance().filterChars());
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Find fonts fast with Quillory."));
    QTest::keyClick(w->EditField1(), Qt::Key_Return);
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(prefsFile(), pstrings({"48", "false", "false", "Hello, types", "14", "true", "true"}));
    // Created with the registered type "TyplixFile".
    QCOMPARE(platform::FolderItem(prefs::path()).macType(), QStringLiteral("typr"));
    QCOMPARE(platform::FolderItem(prefs::path()).macCreator(), QStringLiteral("tyff"));

    // The next start loads the seven again, and the window shows them.
    Module1::resetToLoadValues();
    Preferences::instance().resetToLoadValues();
    App::instance()->getPrefs();
    QCOMPARE(Preferences::instance().vSize(), QStringLiteral("48"));
    QVERIFY(!Preferences::instance().gListNestedFonts());
    QVERIFY(!Preferences::instance().checkForNewVersion());
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Hello, types"));
    QCOMPARE(Preferences::instance().gDisplayTextSize(), 14);
    QVERIFY(Preferences::instance().filterStyles());
    QVERIFY(Preferences::instance().filterChars());
    w = PrefWindow::instance();
    QCOMPARE(w->PopupMenu2()->currentText(), QStringLiteral("48"));
    QCOMPARE(w->PopupMenu3()->currentText(), QStringLiteral("14"));
    QVERIFY(w->CheckBox3()->isChecked() && w->CheckBox4()->isChecked());
}

void tst_Preferences::longSampleIsCutAtACharacter()
{
    PrefWindow *w = PrefWindow::instance();
    // 400 bytes of two-byte characters: 127 of them fit in one record.
    w->EditField1()->setText(QString(200, QChar(0x00E9)));
    w->close();
    const QList<QByteArray> stored = testsupport::pstringRecords(prefsFile());
    QCOMPARE(stored.size(), 7);
    QCOMPARE(stored[3], QString(127, QChar(0x00E9)).toUtf8());
    QCOMPARE(stored[4], QByteArray("60"));
    App::instance()->getPrefs();
    QCOMPARE(Preferences::instance().defaultSampleText(), QString(127, QChar(0x00E9)));
}

void tst_Preferences::sampleTextReadsBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("line break") << QStringLiteral("one\ntwo") << QStringLiteral("one two");
    QTest::newRow("carriage return") << QStringLiteral("one\rtwo") << QStringLiteral("one two");
    QTest::newRow("CRLF at the end") << QStringLiteral("one two\r\n") << QStringLiteral("one two  ");
    QTest::newRow("tab") << QStringLiteral("one\ttwo") << QStringLiteral("one\ttwo");
    QTest::newRow("NUL and DEL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\x7F") << QStringLiteral("a b ");
    // Qt writes a lone surrogate as "?".
    QTest::newRow("a lone surrogate") << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")
                                      << QStringLiteral("x?y");
    QTest::newRow("non-ASCII") << QStringLiteral("Épsilon «字体»") << QStringLiteral("Épsilon «字体»");
}

// Whatever the sample text holds, the file written is one the next start reads: every setting
// comes back, the text as near as a record can keep it.
void tst_Preferences::sampleTextReadsBack()
{
    QFETCH(QString, typed);
    QFETCH(QString, readBack);
    PrefWindow *w = PrefWindow::instance();
    w->PopupMenu3()->setCurrentIndex(w->PopupMenu3()->findText(QStringLiteral("14")));
    w->EditField1()->setText(typed);
    w->close();
    QTRY_VERIFY(!PrefWindow::existing());
    // The program uses the text as the file keeps it, from the close on.
    QCOMPARE(Preferences::instance().defaultSampleText(), readBack);

    Module1::resetToLoadValues();
    Preferences::instance().resetToLoadValues();
    App::instance()->getPrefs();
    QCOMPARE(prefs::unreadableReason(), QString());
    QCOMPARE(Preferences::instance().gDisplayTextSize(), 14);
    QCOMPARE(Preferences::instance().defaultSampleText(), readBack);
}

void tst_Preferences::failedWriteIsReported()
{
    // A folder where the file would go: nothing can be read or written there. The window reads
    // the file as it opens, and tells it then.
    QVERIFY(QDir().mkpath(prefs::path()));
    PrefWindow::instance()->CheckBox1()->click();
    QCOMPARE(m_messages, QStringList{"The file '" + prefs::path()
                                     + "' could not be read: not a regular file (a folder). It is left as it is."});
    PrefWindow::existing()->close();
    // It says what, where and why.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.constLast(), "Prefs not saved: the setting 'Display fonts within nested folders'. The file '"
                                         + prefs::path()
                                         + "' could not be read (not a regular file (a folder)) and is left as it is.");
    QVERIFY(QFileInfo(prefs::path()).isDir());
}

// With no config folder at all (a new account), a change is saved: the folder is made, for the
// user alone.
void tst_Preferences::aMissingConfigFolderIsMade()
{
    const QString config = QFileInfo(prefs::path()).path();
    QVERIFY(QDir(config).removeRecursively());
    App::instance()->getPrefs();
    PrefWindow *w = PrefWindow::instance();
    w->CheckBox4()->click();
    w->PushButton1()->click();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(m_messages, QStringList());
    QCOMPARE(prefsFile(), pstrings({"30", "true", "true", "Find fonts fast with Quillory.", "60", "false", "true"}));
    struct stat folder = {};
    QVERIFY(::stat(QFile::encodeName(config).constData(), &folder) == 0);
    QCOMPARE(folder.st_mode & 0777, 0700u);
}

// A preference file that is there but could not be read at start (over the limit: root cannot
// read it either) gives the defaults, is told when the window opens, and is replaced only when
// the user changed a preference and says so.
void tst_Preferences::anUnreadableFileIsKept()
{
    const QByteArray big = testsupport::pstrings({"48", "false", "false", "Kept", "72", "true", "true"})
                           + QByteArray(70000, 'x');
    QVERIFY(testsupport::writeBytes(prefs::path(), big));
    App::instance()->getPrefs();
    QCOMPARE(Preferences::instance().vSize(), QStringLiteral("30"));
    QCOMPARE(prefs::unreadableReason(), QStringLiteral("larger than 64 KiB"));
    QStringList asked;
    bool replace = false;
    platform::hooks::confirm = [&](const QString &text) {
        asked << text;
        return replace;
    };
    PrefWindow::instance();
    QCOMPARE(m_messages, QStringList{"The file '" + prefs::path()
                                     + "' could not be read: larger than 64 KiB. It is left as it is."});
    // Closed with no change: nothing to ask, the file left as it is.
    PrefWindow::existing()->close();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(asked.size(), 0);
    QVERIFY(prefsFile() == big);

    PrefWindow::instance()->CheckBox1()->click();
    PrefWindow::existing()->close();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(asked.size(), 1);
    QVERIFY(prefsFile() == big);

    replace = true;
    PrefWindow::instance()->CheckBox1()->click();
    PrefWindow::instance()->close();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(testsupport::pstringRecords(prefsFile()).size(), 7);
    QCOMPARE(prefs::unreadableReason(), QString());
    platform::hooks::confirm = nullptr;
}

void tst_Preferences::aSaveThatCannotWorkIsToldOnce_data()
{
    QTest::addColumn<QString>("inTheWay"); // "pipe": the file is a named pipe; "config": the config folder is a file
    QTest::newRow("the file is a named pipe") << "pipe";
    QTest::newRow("the config folder is a file") << "config";
}

// A change that cannot be saved, since the file could not be read and cannot be replaced, or
// its folder is no folder, is told once, naming the setting and why; no question is asked whose
// answer cannot be carried out, and what stands in the file's place stays.
void tst_Preferences::aSaveThatCannotWorkIsToldOnce()
{
    QFETCH(QString, inTheWay);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    int asked = 0;
    platform::hooks::confirm = [&asked](const QString &) { return ++asked, true; };
    auto restore = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", configHome);
        platform::hooks::confirm = nullptr;
        QFile::remove(prefs::path());
        App::instance()->getPrefs();
    });
    QString expected;
    if (inTheWay == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(prefs::path()).constData(), 0600), 0);
        expected = "Prefs not saved: the setting 'Display fonts within nested folders'. The file '" + prefs::path()
                   + "' could not be read (not a regular file (a named pipe)) and is left as it is.";
    } else {
        const QString notAFolder = home.filePath(QStringLiteral("config"));
        QVERIFY(testsupport::writeBytes(notAFolder, "another program's settings\n"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(notAFolder));
        expected = "Prefs not saved: the setting 'Display fonts within nested folders'. The file '" + prefs::path()
                   + "' could not be written ('" + notAFolder + "' is a file, not a folder).";
    }
    App::instance()->getPrefs();
    QVERIFY(!prefs::unreadableReason().isEmpty());
    PrefWindow::instance()->CheckBox1()->click();
    // The pipe is told when the window opens; a folder that is no folder has nothing to read.
    QCOMPARE(m_messages.size(), inTheWay == QLatin1String("pipe") ? 1 : 0);
    m_messages.clear();
    PrefWindow::existing()->PushButton1()->click();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(asked, 0);
    QCOMPARE(m_messages, QStringList{expected});
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(prefs::path()).constData(), &info), inTheWay == QLatin1String("pipe") ? 0 : -1);
}

void tst_Preferences::aDamagedFileIsToldAndKept_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason"); // empty: any reason
    QByteArray random(4096, '\0');
    QRandomGenerator generator(6);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    QByteArray cut = testsupport::pstrings({"40", "false"});
    cut.append(char(200));
    cut.append("only a few bytes");
    QTest::newRow("random bytes") << random << QString();
    QTest::newRow("a record cut short") << cut << "not a preference file: record 3 runs past the end of the file";
    QTest::newRow("bytes after the last record")
        << testsupport::pstrings({"48", "false", "false", "Kept", "72", "true", "true"}) + "xyz"
        << "not a preference file: 3 bytes follow the last record";
    QTest::newRow("a record that is not text")
        << testsupport::pstrings({"48", QStringLiteral("tr\x01ue"), "false", "Kept", "72", "true", "true"})
        << "not a preference file: record 2 holds bytes that are not text";
}

// A preference file that does not read as the records gives the defaults, is told with what
// is wrong, and is left as it is while no preference changes.
void tst_Preferences::aDamagedFileIsToldAndKept()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    QVERIFY(testsupport::writeBytes(prefs::path(), file));
    App::instance()->getPrefs();
    QCOMPARE(Preferences::instance().vSize(), QStringLiteral("30"));
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Find fonts fast with Quillory."));
    const QString found = prefs::unreadableReason();
    QVERIFY2(found.startsWith("not a preference file: "), qPrintable(found));
    if (!reason.isEmpty())
        QCOMPARE(found, reason);
    int asked = 0;
    platform::hooks::confirm = [&](const QString &) { return ++asked, false; };
    PrefWindow::instance();
    QCOMPARE(m_messages,
             QStringList{"The file '" + prefs::path() + "' could not be read: " + found + ". It is left as it is."});
    PrefWindow::existing()->close();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(asked, 0);
    QVERIFY(testsupport::readBytes(prefs::path()) == file);
    platform::hooks::confirm = nullptr;
}

// OK with a default sample text the file cannot keep whole says so and keeps the window open.
void tst_Preferences::tooLongSampleIsTold()
{
    PrefWindow *w = PrefWindow::instance();
    w->EditField1()->setText(QString(256, u'a'));
    w->PushButton1()->click();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.constFirst().startsWith(
        "The default sample text is too long: the preference file keeps at most 255 bytes of it, and this text has 256."));
    QVERIFY(PrefWindow::existing());
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Find fonts fast with Quillory."));
    w->EditField1()->setText(QString(255, u'a'));
    w->PushButton1()->click();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(Preferences::instance().defaultSampleText(), QString(255, u'a'));
}

void tst_Preferences::popupsShowStoredSizes_data()
{
    QTest::addColumn<QString>("vSize");
    QTest::addColumn<int>("displaySize");
    QTest::addColumn<QString>("shownMain");
    QTest::addColumn<QString>("shownDisplay");
    QTest::addColumn<QByteArray>("record1");
    QTest::addColumn<QByteArray>("record5");
    QTest::newRow("items") << "36" << 9 << "36" << "9" << QByteArray("36") << QByteArray("9");
    // Sizes that are no item: the pop-ups keep their first choice, and both sizes are written
    // back as they were until the user picks one.
    QTest::newRow("no items") << "18" << 100 << "24" << "60" << QByteArray("18") << QByteArray("100");
    QTest::newRow("empty and negative") << "" << -5 << "48" << "18" << QByteArray("48") << QByteArray("-5");
}

void tst_Preferences::popupsShowStoredSizes()
{
    QFETCH(QString, vSize);
    QFETCH(int, displaySize);
    Preferences::instance().setVSize(vSize);
    Preferences::instance().setGDisplayTextSize(displaySize);
    PrefWindow *w = PrefWindow::instance();
    QTEST(w->PopupMenu2()->currentText(), "shownMain");
    QTEST(w->PopupMenu3()->currentText(), "shownDisplay");
    QCOMPARE(Preferences::instance().vSize(), vSize);
    // A change elsewhere has the file written.
    w->CheckBox2()->click();
    w->close();
    const QList<QByteArray> stored = testsupport::pstringRecords(prefsFile());
    QCOMPARE(stored.size(), 7);
    QTEST(stored[0], "record1");
    QTEST(stored[4], "record5");
}

void tst_Preferences::filterBoxesRelistAtOnce()
{
    QVERIFY(FontViewerWindow::existing());
    const QStringList all = listedFamilies();
    QVERIFY(all.contains(QStringLiteral("Alpha Bold")));
    QVERIFY(all.contains(QStringLiteral("\u00C9psilon Sans")));
    PrefWindow *w = PrefWindow::instance();
    w->CheckBox3()->click();
    QVERIFY(Preferences::instance().filterStyles());
    QVERIFY(!listedFamilies().contains(QStringLiteral("Alpha Bold")));
    QVERIFY(!listedFamilies().contains(QStringLiteral("Beta Italic")));
    QVERIFY(listedFamilies().contains(QStringLiteral("\u00C9psilon Sans")));
    w->CheckBox4()->click();
    QVERIFY(!listedFamilies().contains(QStringLiteral("\u00C9psilon Sans")));
    QVERIFY(listedFamilies().contains(QStringLiteral("Library Serif")));
    // Both off: the whole set again.
    w->CheckBox3()->click();
    w->CheckBox4()->click();
    QCOMPARE(listedFamilies(), all);
}

void tst_Preferences::filterBoxesWaitWhileAGroupIsListed()
{
    const QStringList before = listedFamilies();
    DictGlobals::groupListed = true;
    PrefWindow::instance()->CheckBox3()->click();
    QVERIFY(Preferences::instance().filterStyles());
    QCOMPARE(listedFamilies(), before);
    // The next listing filters.
    DictGlobals::groupListed = false;
    window()->listFontsFast(QStringLiteral("All"));
    QVERIFY(!listedFamilies().contains(QStringLiteral("Alpha Bold")));
}

void tst_Preferences::okAppliesTheSample_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("applied"); // the main window's sample afterwards
    QTest::newRow("new phrase") << "Pack my box" << "Pack my box";
    QTest::newRow("letter case only") << "SAMPLE TEXT" << "SAMPLE TEXT";
    QTest::newRow("typed back as in the main window") << "Sample text" << "Sample text";
}

void tst_Preferences::okAppliesTheSample()
{
    QFETCH(QString, typed);
    QFETCH(QString, applied);
    QSignalSpy announced(&CatalogueState::instance(), &CatalogueState::sampleChanged);
    PrefWindow *w = PrefWindow::instance();
    w->EditField1()->setText(typed);
    w->PushButton1()->click();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(Preferences::instance().defaultSampleText(), typed);
    QCOMPARE(window()->EditField2()->text(), applied);
    QCOMPARE(window()->MainListbox()->cell(1, 0), applied);
    QCOMPARE(CatalogueState::instance().sampleText(), applied);
    QCOMPARE(announced.isEmpty(), typed == QLatin1String("Sample text"));
}

void tst_Preferences::closedWithoutOkItKeepsWhatItSaved_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("escape");     // else the close box
    QTest::newRow("close box, no file") << QByteArray() << false;
    QTest::newRow("Esc, no file") << QByteArray() << true;
    // The records it lacks are written from the window: none is taken for another copy's.
    QTest::newRow("close box, a file of three records") << testsupport::pstrings({"30", "true", "true"}) << false;
}

// There is no Cancel: closed without OK, the window saves the phrase typed into it, and the
// program keeps it as its default, so that the window opened again shows what the file holds
// and OK there keeps it. Only OK puts the phrase into the main list.
void tst_Preferences::closedWithoutOkItKeepsWhatItSaved()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, escape);
    if (!file.isEmpty()) {
        QVERIFY(testsupport::writeBytes(prefs::path(), file));
        App::instance()->getPrefs();
    }
    PrefWindow *w = PrefWindow::instance();
    w->EditField1()->setText(QStringLiteral("Only in the file"));
    if (escape) {
        w->show();
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QTest::keyClick(w->EditField1(), Qt::Key_Escape);
    }
    else
        w->close();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(testsupport::pstringRecords(prefsFile()).value(3), QByteArray("Only in the file"));
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Only in the file"));
    QCOMPARE(window()->EditField2()->text(), QStringLiteral("Sample text"));

    w = PrefWindow::instance();
    QCOMPARE(w->EditField1()->text(), QStringLiteral("Only in the file"));
    w->PushButton1()->click();
    QTRY_VERIFY(!PrefWindow::existing());
    QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Only in the file"));
    QCOMPARE(testsupport::pstringRecords(prefsFile()).value(3), QByteArray("Only in the file"));
    QCOMPARE(window()->EditField2()->text(), QStringLiteral("Sample text"));
}

// The close's save may wait for another program, the window breathing meanwhile: a click then
// changes no setting the save has no part in.
void tst_Preferences::theClosingWindowTakesNoMoreSettings()
{
    PrefWindow *w = PrefWindow::instance();
    const bool filtered = Preferences::instance().filterStyles();
    QTest::mouseClick(w->CheckBox1(), Qt::LeftButton);
    platform::shared::hooks::afterRead = [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); };
    const auto restore = qScopeGuard([] { platform::shared::hooks::afterRead = nullptr; });
    bool clickedDuringTheSave = false;
    QTimer::singleShot(150, w, [w, &clickedDuringTheSave] {
        clickedDuringTheSave = true;
        QTest::mouseClick(w->CheckBox3(), Qt::LeftButton);
    });
    w->close();
    QVERIFY(clickedDuringTheSave);
    QCOMPARE(Preferences::instance().filterStyles(), filtered);
    QCOMPARE(testsupport::pstringRecords(prefsFile()).value(5), QByteArray(filtered ? "true" : "false"));
}

// Each setting is a property under its own name; its signal tells a real change once and a
// value stored again not at all.
void tst_Preferences::settingsSayWhenTheyChange_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("vSize") << "vSize" << QVariant(QStringLiteral("42"));
    QTest::newRow("gListNestedFonts") << "gListNestedFonts" << QVariant(false);
    QTest::newRow("checkForNewVersion") << "checkForNewVersion" << QVariant(false);
    QTest::newRow("defaultSampleText") << "defaultSampleText" << QVariant(QStringLiteral("Other words"));
    QTest::newRow("gDisplayTextSize") << "gDisplayTextSize" << QVariant(qint32(96));
    QTest::newRow("filterStyles") << "filterStyles" << QVariant(true);
    QTest::newRow("filterChars") << "filterChars" << QVariant(true);
}

void tst_Preferences::settingsSayWhenTheyChange()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    Preferences &settings = Preferences::instance();
    const QMetaObject *meta = settings.metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    QVERIFY(index >= 0);
    const QMetaProperty property = meta->property(index);
    QVERIFY(property.hasNotifySignal());
    QVERIFY(property.read(&settings) != value);

    QSignalSpy changed(&settings, property.notifySignal());
    QVERIFY(property.write(&settings, value));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0), value);
    QCOMPARE(property.read(&settings), value);
    QVERIFY(property.write(&settings, value));
    QCOMPARE(changed.count(), 1);
}

QUILLORY_TEST_MAIN_APP(tst_Preferences, App)
#include "tst_preferences.moc"
