#pragma once

#include <QString>

// How the desktop knows the program: its desktop entry's id (also the icon's name in the icon
// theme) and the icon every window shows.
namespace DesktopIdentity {

// The reverse-DNS id of the desktop entry and the icon: "org.quillory.Quillory".
QString desktopId();

// Gives the application its desktop entry name and its window icon (the application picture
// at every size the resources hold). Windows made later show the icon too.
void apply();

} // namespace DesktopIdentity
