// The script runner: arguments reach the script one by one, untouched by any shell; a script that
// is missing, fails or hangs answers the empty text.

#include "platform/ScriptRunner.h"
#include "platform/Walk.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

class tst_ScriptRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void argumentsArriveIntact_data();
    void argumentsArriveIntact();
    void manyArgumentsKeepTheirOrder();
    void outputIsText_data();
    void outputIsText();
    void failuresAnswerEmpty_data();
    void failuresAnswerEmpty();
    void hangingScriptIsStopped();
    void waitInsideAWalkBreathes();
    void walkAskedToStopStopsTheScript();
    void noResourcesFolder();

private:
    void writeScript(const QString &name, const QByteArray &body, bool executable = true);
    // Created only if a shell runs a command hidden in an argument, which argumentsArriveIntact
    // checks for afterwards.
    QString marker() const { return m_resources.path() + QLatin1String("/ran"); }
    QString go() const { return m_resources.path() + QLatin1String("/go"); }
    QString ended() const { return m_resources.path() + QLatin1String("/ended"); }

    // Holds the resources folder for the whole test case; scripts and marker files all live under
    // it.
    QTemporaryDir m_resources;
    // The variable's earlier value; cleanupTestCase treats a null value as "was not set" and
    // unsets it again.
    QByteArray m_keptResources;
};

// Writes a script under the resources "scripts" folder, named by its number, with owner-only
// permissions; executable false leaves off the execute bit.
void tst_ScriptRunner::writeScript(const QString &name, const QByteArray &body, bool executable)
{
    QFile file(m_resources.path() + QLatin1String("/scripts/") + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}

void tst_ScriptRunner::initTestCase()
{
    QVERIFY(m_resources.isValid());
    // The scripts folder must exist before writeScript can open files in it.
    QVERIFY(QDir().mkpath(m_resources.path() + QLatin1String("/scripts")));
    // Each argument followed by a NUL, so that any byte of an argument shows.
    writeScript(QStringLiteral("900"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done\n");
    // Prints two lines with an empty line between and a final line end, so only that last line end
    // should be dropped.
    writeScript(QStringLiteral("901"), "#!/bin/sh\nprintf 'a\\n\\nb\\n'\n");
    writeScript(QStringLiteral("902"), "#!/bin/sh\nprintf 'one\\r\\n'\n");
    // Prints raw bytes whose expected UTF-8 reading is given in outputIsText_data.
    writeScript(QStringLiteral("903"), "#!/bin/sh\nprintf '\\303\\211psilon \\302\\253x\\302\\273'\n");
    // Prints some output and then exits with 3, so partial output must still give the empty
    // answer.
    writeScript(QStringLiteral("904"), "#!/bin/sh\nprintf 'half done'\nexit 3\n");
    // Prints, then kills itself with SIGKILL, ending abnormally rather than with an exit code.
    writeScript(QStringLiteral("905"), "#!/bin/sh\nprintf 'half done'\nkill -9 $$\n");
    // Written without the execute bit, so it cannot be started.
    writeScript(QStringLiteral("906"), "#!/bin/sh\nprintf 'never'\n", false);
    // Sleeps far beyond the 300 ms timeout that hangingScriptIsStopped passes.
    writeScript(QStringLiteral("907"), "#!/bin/sh\nsleep 20\nprintf 'late'\n");
    // The interpreter line names a path that does not exist, so starting the script fails.
    writeScript(QStringLiteral("908"), "#!/nonexistent/interpreter\n");
    // Answers once the file "go" exists (which only the test's own events make), at most after
    // ten seconds; "ended" says it ran to its end.
    writeScript(QStringLiteral("909"),
                "#!/bin/sh\ni=0\nwhile [ ! -e \"$1/go\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                "touch \"$1/ended\"\n[ -e \"$1/go\" ] && printf 'went'\n");
    m_keptResources = qgetenv("QUILLORY_RESOURCES");
    // The runner finds its scripts through this variable, as noResourcesFolder shows, so it is
    // pointed at the temporary folder for the whole test case.
    qputenv("QUILLORY_RESOURCES", m_resources.path().toLocal8Bit());
}

void tst_ScriptRunner::cleanupTestCase()
{
    if (m_keptResources.isNull())
        qunsetenv("QUILLORY_RESOURCES");
    else
        qputenv("QUILLORY_RESOURCES", m_keptResources);
}

void tst_ScriptRunner::argumentsArriveIntact_data()
{
    QTest::addColumn<QString>("argument");
    const QString m = marker();
    QTest::newRow("plain") << QStringLiteral("/fonts/Sans.ttf");
    QTest::newRow("spaces") << QStringLiteral("/my fonts/Font Name  Bold.ttf");
    QTest::newRow("quotes") << QStringLiteral("it's \"quoted\" \\ back");
    // These rows hide commands that touch the marker; a shell between runner and script would run
    // them and create the file.
    QTest::newRow("command substitution") << QStringLiteral("$(touch %1)").arg(m);
    QTest::newRow("backticks") << QStringLiteral("`touch %1`").arg(m);
    QTest::newRow("separators") << QStringLiteral("x; touch %1 && touch %1 | touch %1").arg(m);
    QTest::newRow("leading dash") << QStringLiteral("-rf");
    QTest::newRow("double dash") << QStringLiteral("--");
    // An empty argument must still arrive as one argument, so script 900 prints just a NUL.
    QTest::newRow("empty") << QString();
    QTest::newRow("line end") << QStringLiteral("two\nlines");
    QTest::newRow("glob") << QStringLiteral("*");
    QTest::newRow("non-ASCII") << QStringLiteral("Épsilon «Sans» 字体");
}

void tst_ScriptRunner::argumentsArriveIntact()
{
    QFETCH(QString, argument);
    const QString out = platform::runScript(900, {argument});
    // Script 900 ends each argument with a NUL, so "-rf" must come back as "-rf" followed by one
    // NUL.
    QCOMPARE(out, argument + QChar(0));
    QVERIFY2(!QFile::exists(marker()), "an argument ran as a command");
}

void tst_ScriptRunner::manyArgumentsKeepTheirOrder()
{
    const QStringList arguments = {QStringLiteral("3"), QStringLiteral("a b"), QString(), QStringLiteral("-x")};
    // Splitting on NUL leaves one empty piece after the final NUL: four arguments give five
    // pieces, and the empty argument in the middle stays an empty piece.
    QStringList out = platform::runScript(900, arguments).split(QChar(0));
    QCOMPARE(out.takeLast(), QString());
    QCOMPARE(out, arguments);
    // With no arguments the loop prints nothing, so the answer is the empty text.
    QCOMPARE(platform::runScript(900, {}), QString());
}

void tst_ScriptRunner::outputIsText_data()
{
    QTest::addColumn<int>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one trailing line end dropped") << 901 << QStringLiteral("a\n\nb");
    QTest::newRow("CRLF dropped") << 902 << QStringLiteral("one");
    QTest::newRow("UTF-8") << 903 << QStringLiteral("Épsilon «x»");
}

void tst_ScriptRunner::outputIsText()
{
    QFETCH(int, script);
    QFETCH(QString, expected);
    QCOMPARE(platform::runScript(script), expected);
}

void tst_ScriptRunner::failuresAnswerEmpty_data()
{
    QTest::addColumn<int>("script");
    QTest::newRow("non-zero exit") << 904;
    QTest::newRow("killed") << 905;
    QTest::newRow("not executable") << 906;
    QTest::newRow("interpreter missing") << 908;
    // No script 999 is written, so this row checks a script file that is absent.
    QTest::newRow("missing") << 999;
}

void tst_ScriptRunner::failuresAnswerEmpty()
{
    QFETCH(int, script);
    // One argument is passed so that each row fails for its own reason, not for a missing
    // argument.
    QCOMPARE(platform::runScript(script, {QStringLiteral("x")}), QString());
}

void tst_ScriptRunner::hangingScriptIsStopped()
{
    QElapsedTimer clock;
    clock.start();
    // The third argument is the timeout in milliseconds; 300 ms against a 20 s sleep.
    QCOMPARE(platform::runScript(907, {}, 300), QString());
    // Five seconds is far below the script's 20 s sleep, so passing shows the runner did not wait
    // it out.
    QVERIFY2(clock.elapsed() < 5000, "the runner waited for the hanging script");
}

// Inside a walk the wait lets events run: a timer of the caller's fires while the script works,
// and the script's answer still arrives.
void tst_ScriptRunner::waitInsideAWalkBreathes()
{
    // Leftover marker files from an earlier test would let script 909 answer at once or fake its
    // end.
    QFile::remove(go());
    QFile::remove(ended());
    platform::Walk walk;
    QVERIFY(walk.started());
    bool fired = false;
    // A zero-delay timer fires only while an event loop runs, so its firing during runScript shows
    // the wait processes events; creating "go" is what lets script 909 answer "went".
    QTimer::singleShot(0, [&] {
        fired = true;
        QFile file(go());
        QVERIFY(file.open(QIODevice::WriteOnly));
    });
    // The resources path is the script's $1, the folder in which it polls for "go" and writes
    // "ended".
    QCOMPARE(platform::runScript(909, {m_resources.path()}, platform::kScriptTimeoutMs, QByteArray(), &walk),
             QStringLiteral("went"));
    QVERIFY(fired);
}

// A walk asked to stop while the script works (a quit, a window closed) stops the script: it
// answers nothing and does not run on to its end.
void tst_ScriptRunner::walkAskedToStopStopsTheScript()
{
    QFile::remove(go());
    QFile::remove(ended());
    platform::Walk walk;
    QVERIFY(walk.started());
    bool fired = false;
    QTimer::singleShot(0, [&] {
        fired = true;
        // Stops the walk from inside the wait, while script 909 is still polling for "go", which
        // never appears here.
        walk.stop();
    });
    QCOMPARE(platform::runScript(909, {m_resources.path()}, platform::kScriptTimeoutMs, QByteArray(), &walk),
             QString());
    QVERIFY(fired);
    QTest::qWait(300);
    QVERIFY2(!QFile::exists(ended()), "the script ran on after its walk stopped");
}

void tst_ScriptRunner::noResourcesFolder()
{
    // A resources folder that does not exist gives no script path, and running the script answers
    // empty.
    qputenv("QUILLORY_RESOURCES", QByteArray(m_resources.path().toLocal8Bit() + "/nowhere"));
    QCOMPARE(platform::scriptPath(900), QString());
    QCOMPARE(platform::runScript(900, {QStringLiteral("x")}), QString());
    qputenv("QUILLORY_RESOURCES", m_resources.path().toLocal8Bit());
    // With the folder restored the same call answers again, so the empty answer above came from
    // the folder alone.
    QCOMPARE(platform::runScript(900, {QStringLiteral("x")}), QStringLiteral("x") + QChar(0));
}

QUILLORY_TEST_MAIN(tst_ScriptRunner)
#include "tst_scriptrunner.moc"
