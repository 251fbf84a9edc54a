#pragma once

#include <QString>

namespace platform {

// A file type as the program registers it at start: its name, its extensions joined by ";",
// its four-character Mac type and creator. A file created with a registered type's name gets
// that type and creator.
struct FileType {
    QString name;
    QString extensions;
    QString macType;
    QString macCreator;
};

// Keeps the type under its name (a later one of the same name takes its place).
void registerFileType(const FileType &type);
// The registered type of that name; an empty one when none is.
FileType registeredFileType(const QString &name);

} // namespace platform
