#pragma once

#include "platform/FileType.h"

namespace FileTypes {

inline platform::FileType pTextPlain;
inline platform::FileType pTextRichtext;
inline platform::FileType pTyplixFile;
inline platform::FileType pHelpText;
inline platform::FileType pAlltypes;

// Creates and registers the five file types, once, before the application object exists.
void _Initialize();

} // namespace FileTypes
