#include "shell/ScriptBridges.h"

#include "platform/ScriptRunner.h"

#include <QStringList>

namespace {

QString runBridge(int number, const QVariantList &arguments)
{
    QStringList parameters;
    parameters.reserve(arguments.size());
    for (const QVariant &element : arguments) {
        if (element.typeId() == QMetaType::Int)
            parameters << QString::number(element.toInt());
        else
            parameters << element.toString();
    }
    return platform::runScript(number, parameters);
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
    return runBridge(173, arguments);
}

QString GetCollectionFonts2(const QVariantList &arguments)
{
    return runBridge(174, arguments);
}

QString getFontCollectionNames(const QVariantList &arguments)
{
    return runBridge(175, arguments);
}

QString quitFontBook(const QVariantList &arguments)
{
    return runBridge(176, arguments);
}
