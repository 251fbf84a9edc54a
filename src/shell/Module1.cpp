#include "shell/Module1.h"

namespace Module1 {

void resetToLoadValues()
{
    gAppOpening = false;
    openingApp = false;
    viewerUp = false;
    gmUp = false;
    charwindowUp = false;
    charSheetOpen = false;
    fontbooklisted = false;
    deleteFlag = false;
    gDirection.clear();
    theWords.clear();
    fontListSize = 0;
}

} // namespace Module1
