#include "specimens/SpecimenFonts.h"

#include "platform/FontKit.h"

namespace specimens {

QFont systemFont(int size)
{
    return platform::FontKit::instance().fontFor(QStringLiteral("System"), size);
}

QFont familyFont(const QString &family, int size)
{
    QFont font = platform::FontKit::instance().fontFor(family, size);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace specimens
