#include "shell/Module1.h"

namespace Module1 {

void resetToLoadValues()
{
    gAppOpening = false;
    openingApp = false;
    fontbooklisted = false;
    gDirection = SlideshowDirection::Forward;
    theWords.clear();
    fontListSize = 0;
}

} // namespace Module1
