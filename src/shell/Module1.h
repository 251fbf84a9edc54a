#pragma once

#include <QString>

// The way the slideshow steps through the main list.
enum class SlideshowDirection { Forward, Reverse };

// The one value windows share that has no window of its own to live in. The settings live in
// the Preferences object (settings/Preferences.h); whether a window is up is asked of its
// existing(); start-up is over once the main window has opened (App::isOpening()).
namespace Module1 {

// The slideshow's direction: the display window's "Reverse" box sets it, the main window's
// slideshow step reads it, and the main window's Open starts it forward.
inline SlideshowDirection gDirection = SlideshowDirection::Forward;

// Puts every global back to its value at load (for tests that start the program again).
void resetToLoadValues();

} // namespace Module1
