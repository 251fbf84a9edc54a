#include "catalogue/ActiveFontRecords.h"

#include "catalogue/DictGlobals.h"
#include "platform/Text.h"

namespace DictGlobals {

void dropActiveFontRecord(const QString &family)
{
    for (qsizetype i = 1; i < aFonts.size(); ++i) {
        const auto &record = aFonts.at(i);
        if (record && platform::text::equals(record->fontName, family)) {
            aFonts.removeAt(i);
            return;
        }
    }
}

} // namespace DictGlobals
