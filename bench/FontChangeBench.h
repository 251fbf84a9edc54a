#pragma once

#include <QString>

#include <functional>

class FontViewerWindow;

// A font another program adds to the user's Fonts folder while the program runs: the next
// listing reads fontconfig again. How long that listing holds the window.
namespace benchfontchange {

using Report = std::function<void(const char *key, double value)>;

// The family of the font the measure adds.
inline const QString kAddedFamily = QStringLiteral("Bench Added Later");

// In a measuring child whose main window lists every family: the "User" location chosen
// with nothing changed ("unchanged_hold", the longest hold, ms); then `fontFile` (a font of
// kAddedFamily) copied into the user's Fonts folder and the location chosen again
// ("added_hold", "added_whole" ms, "added_listed" 1 when the family is listed and the font
// kit knows its file); then the copy removed and the location chosen again ("removed_hold",
// "removed_gone" 1 when the family is no longer listed).
void measureAddedFont(FontViewerWindow *window, const QString &fontFile, const Report &report);

} // namespace benchfontchange
