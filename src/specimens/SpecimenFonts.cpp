#include "specimens/SpecimenFonts.h"

#include "platform/FontKit.h"

namespace specimens {

QFont systemFont(int size)
{
    return platform::FontKit::instance().fontFor(QStringLiteral("System"), size);
}

QFont familyFont(const QString &family, int size)
{
    return platform::FontKit::instance().sampleFont(family, size);
}

} // namespace specimens
