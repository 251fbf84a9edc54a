/*
 * Takes the specimens' fonts and family files from the font kit's one instance; systemFaceAlone
 * passes the system font's family back through familyFont.
 */
#include "specimens/SpecimenFonts.h"

#include "fonts/FontKit.h"
#include "platform/PathNames.h"

#include <sys/stat.h>

namespace specimens {

QFont systemFont(int size)
{
    return fonts::FontKit::instance().fontFor(QStringLiteral("System"), size);
}

QFont systemFaceAlone(int size)
{
    return familyFont(systemFont(size).family(), size);
}

QFont familyFont(const QString &family, int size)
{
    return fonts::FontKit::instance().sampleFont(family, size);
}

bool familyFileFound(const QString &family)
{
    const QString file = fonts::FontKit::instance().familyFile(family);
    struct stat info;
    // An empty path fails before stat runs; stat follows links, and anything but a regular file,
    // such as a folder, is false.
    return !file.isEmpty() && ::stat(platform::encodePath(file).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QString markedNotFound(const QString &family)
{
    return family + QStringLiteral(" (") + QLatin1String(kFileNotFound) + QLatin1Char(')');
}

} // namespace specimens
