#include "fonts/PlatformFontServices.h"
#include "platform/Application.h"
#include "platform/QuitSignals.h"
#include "support/Sandbox.h"

#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

// A quit signal that comes once the program is going (the second of two, or one that crosses a
// Ctrl+Q) is absorbed: the process still exits with 0. Each case runs in a process of its own,
// this program started again as the program itself starts and ends, since a signal that is not
// absorbed ends the process.
class tst_QuitSignals : public QObject
{
    Q_OBJECT
private slots:
    void signalsAsTheProgramGoes_data();
    void signalsAsTheProgramGoes();
};

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The signals once more in the program's last moments, after the application object and the
// handover are gone, while static objects are destroyed; then what each signal does now.
struct LastMoments
{
    bool armed = false;
    ~LastMoments()
    {
        if (!armed)
            return;
        for (int signal : kQuitSignals)
            ::raise(signal);
        char line[128] = "DISPOSITIONS";
        for (int signal : kQuitSignals) {
            struct sigaction action = {};
            ::sigaction(signal, nullptr, &action);
            const bool ignored = !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
            const bool byDefault = !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
            std::strcat(line, ignored ? " ignored" : byDefault ? " default" : " caught");
        }
        std::strcat(line, "\n");
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, std::strlen(line));
    }
};

// The process the test starts: quits by `quitSignal` (0: by the quit command, as Ctrl+Q), and
// the quit signals come again as the event loop ends and once everything is torn down.
int runGoingProgram(int argc, char **argv, int quitSignal)
{
    static LastMoments lastMoments;
    lastMoments.armed = true;
    int code = -1;
    {
        fonts::registerPlatformFontServices();
        platform::Application app(argc, argv);
        new platform::QuitSignals(&app);
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
            for (int signal : kQuitSignals)
                ::raise(signal);
        });
        QTimer::singleShot(0, &app, [&app, quitSignal] {
            if (quitSignal)
                ::raise(quitSignal);
            else
                app.quitCommand();
        });
        code = app.exec();
        std::printf("EXIT %d\n", code);
        std::fflush(stdout);
    }
    return code;
}

} // namespace

void tst_QuitSignals::signalsAsTheProgramGoes_data()
{
    QTest::addColumn<int>("quitSignal");      // 0: the quit command
    QTest::addColumn<int>("ignoredAtStart");  // a signal the program is started with ignored, or 0
    QTest::addColumn<QByteArray>("dispositions");
    QTest::newRow("SIGTERM quits") << SIGTERM << 0 << QByteArray("caught caught caught");
    QTest::newRow("SIGHUP quits") << SIGHUP << 0 << QByteArray("caught caught caught");
    QTest::newRow("SIGINT quits") << SIGINT << 0 << QByteArray("caught caught caught");
    QTest::newRow("Ctrl+Q quits") << 0 << 0 << QByteArray("caught caught caught");
    // As under nohup: a hangup stays ignored, also once the program is going.
    QTest::newRow("SIGTERM quits, SIGHUP ignored from the start") << SIGTERM << SIGHUP
                                                                  << QByteArray("caught ignored caught");
}

// Every quit signal, again as the event loop ends and again in the process's last moments: the
// process exits with 0. A signal is caught then, not ignored, so that a program started from
// here would get the signal's default action; one ignored from the start stays ignored.
void tst_QuitSignals::signalsAsTheProgramGoes()
{
    QFETCH(int, quitSignal);
    QFETCH(int, ignoredAtStart);
    QFETCH(QByteArray, dispositions);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setChildProcessModifier([ignoredAtStart] {
        for (int signal : kQuitSignals)
            ::signal(signal, signal == ignoredAtStart ? SIG_IGN : SIG_DFL);
    });
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--going"), QString::number(quitSignal)});
    QVERIFY(program.waitForFinished(60000));
    const QByteArray said = program.readAll();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit,
             qPrintable(QStringLiteral("ended by signal %1; it said: %2").arg(program.exitCode()).arg(QString::fromUtf8(said))));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(said.contains("EXIT 0\n"), said.constData());
    QVERIFY2(said.contains("DISPOSITIONS " + dispositions + '\n'), said.constData());
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--going") == 0) {
        int appArgc = 1;
        return runGoingProgram(appArgc, argv, std::atoi(argv[2]));
    }
    return testsupport::runTests(argc, argv, [](int c, char **v) {
        tst_QuitSignals tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, c, v);
    });
}

#include "tst_quitsignals.moc"
