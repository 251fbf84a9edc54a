#pragma once

namespace fonts {

// Registers with the platform layer what its controls ask of the program's fonts
// (platform::FontServices): the index of the installed families, the short list of fallback
// families and the names drawn through it, and the application's style. Called at start,
// before the application object is made.
void registerPlatformFontServices();

} // namespace fonts
