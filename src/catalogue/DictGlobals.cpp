/*
 * Puts the listing globals back as at load, keeping slot 0 empty.
 */
#include "catalogue/DictGlobals.h"

namespace DictGlobals {

void resetToLoadValues()
{
    groupListed = false;
    uninstalledListed = false;
    fontDict1.clear();
    fontDict2.clear();
    fontFamilies = QStringList{QString()};
    aFonts = {nullptr};
}

} // namespace DictGlobals
