#include "shell/Module1.h"

namespace Module1 {

void resetToLoadValues()
{
    gAppOpening = false;
    openingApp = false;
    fontbooklisted = false;
    gDirection.clear();
    theWords.clear();
    fontListSize = 0;
}

} // namespace Module1
