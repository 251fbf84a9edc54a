#include "specimens/SpecimenFonts.h"

#include "platform/FontKit.h"
#include "platform/PathNames.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <sys/stat.h>

namespace specimens {

QFont systemFont(int size)
{
    return platform::FontKit::instance().fontFor(QStringLiteral("System"), size);
}

QFont familyFont(const QString &family, int size)
{
    return platform::FontKit::instance().sampleFont(family, size);
}

bool familyFileFound(const QString &family)
{
    const QString file = platform::FontKit::instance().familyFile(family);
    struct stat info;
    return !file.isEmpty() && ::stat(platform::encodePath(file).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

void keepLoaded(const QFont &font)
{
    // Never deleted: letting the fonts go at the quit would hand them back to Qt's cache all at
    // once, and a font must not be deleted after the application object.
    static auto *kept = new QHash<QString, QFont>;
    static const bool watching = [] {
        // Qt's cache lets go of every font when the installed fonts change: so does this one,
        // and Qt deletes the fonts at once, each on its own.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { kept->clear(); });
        return true;
    }();
    Q_UNUSED(watching);
    const QString key = font.key();
    if (kept->contains(key))
        return;
    QFont loaded = font;
    // Loads the font's engine into this copy, which holds it from now on.
    QFontMetricsF(loaded).height();
    kept->insert(key, loaded);
}

QString markedNotFound(const QString &family)
{
    return family + QStringLiteral(" (") + QLatin1String(kFileNotFound) + QLatin1Char(')');
}

} // namespace specimens
