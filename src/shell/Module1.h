#pragma once

#include <QString>

// The way the slideshow steps through the main list.
enum class SlideshowDirection { Forward, Reverse };

// Start-up state and the few values windows share that have no window of their own to live
// in. The settings live in the Preferences object (settings/Preferences.h); whether a window
// is up is asked of its existing().
namespace Module1 {

// Start-up is not finished: set by the application's Open, cleared by the main window's Open
// once it has listed the installed fonts; the application's Activate waits for it.
inline bool gAppOpening = false;
// The preference file is being read; the sample phrase buttons skip their refresh meanwhile.
inline bool openingApp = false;
// The groups sidebar shows Font Book's collections; read again at quit, which then asks Font
// Book to quit.
inline bool fontbooklisted = false;
// The slideshow's direction: the display window's "Reverse" box sets it, the main window's
// slideshow step reads it, and the main window's Open starts it forward.
inline SlideshowDirection gDirection = SlideshowDirection::Forward;
// The printable list's sample phrase and last row, kept for the length of one build.
inline QString theWords;
inline qint32 fontListSize = 0;

// Puts every global back to its value at load (for tests that start the program again).
void resetToLoadValues();

} // namespace Module1
