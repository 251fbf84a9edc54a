#pragma once

#include <QString>

// The program's shared settings and the flags by which windows learn about each other.
namespace Module1 {

// Settings, loaded from the preference file at start-up.
inline QString vSize;
inline bool gListNestedFonts = false;
inline bool checkForNewVersion = false;
inline QString defaultSampleText;
inline qint32 gDisplayTextSize = 0;
inline bool filterStyles = false;
inline bool filterChars = false;

// Start-up and cross-window flags and values.
inline bool gAppOpening = false;
inline bool openingApp = false;
inline bool viewerUp = false;
inline bool gmUp = false;
inline bool charwindowUp = false;
inline bool charSheetOpen = false;
inline bool fontbooklisted = false;
inline bool deleteFlag = false;
inline QString gDirection;
inline QString theWords;
inline qint32 fontListSize = 0;

// Puts every global back to its value at load (for tests that start the program again).
void resetToLoadValues();

} // namespace Module1
