#include "platform/ScriptRunner.h"

#include "platform/Picture.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcScripts, "quillory.scripts", QtWarningMsg)

namespace platform {

QString scriptPath(int number)
{
    const QString folder = resourcesFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1String("/scripts/") + QString::number(number);
}

QString runScript(int number, const QStringList &arguments, int timeoutMs, const QByteArray &input)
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
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(timeoutMs)) {
        qCInfo(lcScripts) << "script" << number << "timed out";
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCInfo(lcScripts) << "script" << number << "failed:" << process.exitCode()
                          << process.readAllStandardError().trimmed();
        return QString();
    }

    QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    if (output.endsWith(QLatin1Char('\r')))
        output.chop(1);
    return output;
}

} // namespace platform
