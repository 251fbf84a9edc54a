#pragma once

#include <QString>

// A registered file type: name, extensions joined by ";", Mac type and creator.
struct FileType {
    QString name;
    QString extensions;
    QString macType;
    QString macCreator;
};

namespace FileTypes {

inline FileType pTextPlain;
inline FileType pTextRichtext;
inline FileType pTyplixFile;
inline FileType pHelpText;
inline FileType pAlltypes;

// Creates the five file types, once, before the application object exists.
void _Initialize();

} // namespace FileTypes
