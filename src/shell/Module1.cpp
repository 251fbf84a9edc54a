/*
 * Puts the slideshow direction back to forward, its load value.
 */
#include "shell/Module1.h"

namespace Module1 {

void resetToLoadValues()
{
    gDirection = SlideshowDirection::Forward;
}

} // namespace Module1
