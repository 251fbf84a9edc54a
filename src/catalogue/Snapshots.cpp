// Installed-font snapshots: every family the font kit offers this process, with the file of
// its plain instance, taken before and after a folder of uninstalled fonts is activated.

#include "catalogue/DictGlobals.h"

#include "fonts/FontKit.h"
#include "platform/Walk.h"

namespace {

QHash<QString, QString> takeSnapshot()
{
    QHash<QString, QString> snapshot;
    fonts::FontKit &kit = fonts::FontKit::instance();
    const QStringList families = kit.families();
    int step = 0;
    for (const QString &name : families) {
        DictGlobals::fontFamilies.append(name);
        if (!name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char('#'))) {
            const QString file = kit.familyFile(name);
            if (!file.isEmpty())
                snapshot.insert(name, file);
        }
        if (!platform::breathe(++step))
            break; // the walk was asked to stop: its caller ends it
    }
    platform::breatheNow();
    return snapshot;
}

} // namespace

namespace DictGlobals {

void makeFontsDictionary1()
{
    fontDict1 = takeSnapshot();
}

void makeFontsDictionary2()
{
    fontDict2 = takeSnapshot();
}

} // namespace DictGlobals
