#include "shell/Module1.h"

namespace Module1 {

void resetToLoadValues()
{
    vSize.clear();
    gListNestedFonts = false;
    checkForNewVersion = false;
    defaultSampleText.clear();
    gDisplayTextSize = 0;
    filterStyles = false;
    filterChars = false;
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
