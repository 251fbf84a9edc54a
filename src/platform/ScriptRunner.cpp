/*
 * Runs the executables kept under the resources folder's scripts directory, chosen by number, and
 * answers their standard output as text. runScript checks the file, starts it directly with
 * QProcess, feeds it any input and then waits, either plainly or, given a Walk, through
 * waitBreathing, which waits in slices and calls walk.breatheNow between them. Every failure,
 * timeout or stop is logged under lcScripts and answers an empty string, and stopScript kills and
 * reaps any process still running.
 */
#include "platform/ScriptRunner.h"

#include "platform/Picture.h"
#include "platform/Walk.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

// With QtWarningMsg as the default threshold, the qCInfo messages here show only once the category
// is enabled for info.
Q_LOGGING_CATEGORY(lcScripts, "quillory.scripts", QtWarningMsg)

namespace platform {

QString scriptPath(int number)
{
    const QString folder = resourcesFolder();
    // With no resources folder the path is empty, which runScript treats as a missing script.
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1String("/scripts/") + QString::number(number);
}

namespace {

// Stops a script that is still running and reaps it.
void stopScript(QProcess &process)
{
    process.kill();
    // Waiting after the kill reaps the process, and the one-second bound keeps a stuck process
    // from blocking the caller longer.
    process.waitForFinished(1000);
}

// Waits for the script's end in short slices, letting events run after each; false when the
// time ran out or the walk was asked to stop (the script is then stopped).
bool waitBreathing(QProcess &process, int number, int timeoutMs, Walk &walk)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            qCInfo(lcScripts) << "script" << number << "timed out";
            stopScript(process);
            return false;
        }
        // Each slice waits for whichever is smaller, the time left or kScriptBreathMs: with 45 ms
        // left and a 20 ms breath, it waits 20 ms.
        if (process.waitForFinished(int(qMin<qint64>(left, kScriptBreathMs))))
            return true;
        // waitForFinished also answers false for a process that has already ended, so the state is
        // checked before treating the false as a timeout.
        if (process.state() == QProcess::NotRunning)
            return true;
        if (!walk.breatheNow()) {
            qCInfo(lcScripts) << "script" << number << "stopped: its walk was asked to stop";
            stopScript(process);
            return false;
        }
    }
}

} // namespace

QString runScript(int number, const QStringList &arguments, int timeoutMs, const QByteArray &input, Walk *walk)
{
    const QString path = scriptPath(number);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isExecutable()) {
        qCInfo(lcScripts) << "no script" << number;
        return QString();
    }

    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    // A null input sends the null device to standard input, so a script that reads it meets end of
    // file at once. An empty but non-null input is written and closed instead.
    if (input.isNull())
        process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(timeoutMs)) {
        qCInfo(lcScripts) << "script" << number << "did not start:" << process.errorString();
        return QString();
    }
    if (!input.isNull()) {
        process.write(input);
        // Closing the channel gives the script end of file after the input.
        process.closeWriteChannel();
    }
    if (walk) {
        if (!waitBreathing(process, number, timeoutMs, *walk))
            return QString();
    } else if (!process.waitForFinished(timeoutMs)) {
        qCInfo(lcScripts) << "script" << number << "timed out";
        stopScript(process);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCInfo(lcScripts) << "script" << number << "failed:" << process.exitCode()
                          << process.readAllStandardError().trimmed();
        return QString();
    }

    // Only one line end is removed: "a\r\n" becomes "a", but "a\n\n" becomes "a\n".
    QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    if (output.endsWith(QLatin1Char('\r')))
        output.chop(1);
    return output;
}

} // namespace platform
