#pragma once

#include <QString>

// Start-up state and the flags by which windows learn about each other. The settings live in
// the Preferences object (settings/Preferences.h).
namespace Module1 {

// Start-up and cross-window flags and values.
inline bool gAppOpening = false;
inline bool openingApp = false;
inline bool fontbooklisted = false;
inline QString gDirection;
inline QString theWords;
inline qint32 fontListSize = 0;

// Puts every global back to its value at load (for tests that start the program again).
void resetToLoadValues();

} // namespace Module1
