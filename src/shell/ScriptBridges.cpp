#include "shell/ScriptBridges.h"

#include "platform/FolderItem.h"
#include "platform/ScriptRunner.h"
#include "platform/Walk.h"
#include "platform/WholeFile.h"

#include <QStringList>

namespace {

// The largest collections file read.
constexpr qint64 kCollectionsFileLimit = 8 * 1024 * 1024;

QString runBridge(int number, const QVariantList &arguments, const QByteArray &input = QByteArray(),
                  platform::Walk *walk = nullptr)
{
    QStringList parameters;
    parameters.reserve(arguments.size());
    for (const QVariant &element : arguments) {
        if (element.typeId() == QMetaType::Int)
            parameters << QString::number(element.toInt());
        else
            parameters << element.toString();
    }
    return platform::runScript(number, parameters, platform::kScriptTimeoutMs, input, walk);
}

// Runs a collections script on what the collections file holds ("" when there is none).
QString runCollectionsBridge(int number, const QVariantList &arguments, QString *refusal)
{
    if (refusal)
        refusal->clear();
    const platform::FolderItem config = platform::preferencesFolder();
    const QString path = config.isValid()
        ? config.child(QStringLiteral("font-manager")).child(QStringLiteral("Collections.json")).absolutePath()
        : QString();
    const platform::FileRead read = platform::readWholeFile(path, kCollectionsFileLimit);
    if (read.isRefused()) {
        if (refusal)
            *refusal = QStringLiteral("The collections file '") + path + QStringLiteral("' could not be read: ")
                + read.reason + QLatin1Char('.');
        return QString();
    }
    // Even an empty file is handed over as input, never as no input at all.
    return runBridge(number, arguments, read.bytes.isNull() ? QByteArray("") : read.bytes);
}

} // namespace

void revealInFinder2(const QVariantList &arguments)
{
    runBridge(171, arguments);
}

void trashItem(const QVariantList &arguments)
{
    runBridge(172, arguments);
}

QString getFullFileInfo(const QVariantList &arguments)
{
    // The information takes seconds to gather: its wait breathes for the walk that asked for it.
    return runBridge(173, arguments, QByteArray(), platform::Walk::current());
}

QString GetCollectionFonts2(const QVariantList &arguments, QString *refusal)
{
    return runCollectionsBridge(174, arguments, refusal);
}

QString getFontCollectionNames(const QVariantList &arguments, QString *refusal)
{
    return runCollectionsBridge(175, arguments, refusal);
}

QString quitFontBook(const QVariantList &arguments)
{
    return runBridge(176, arguments);
}
