/*
 * Keeps registered file types in one table for the whole process, keyed by name.
 */
#include "platform/FileType.h"

#include <QHash>

namespace platform {

namespace {

QHash<QString, FileType> &registered()
{
    // A function-local static exists on first use, even for a registration made during static
    // initialization.
    static QHash<QString, FileType> types;
    return types;
}

} // namespace

void registerFileType(const FileType &type)
{
    registered().insert(type.name, type);
}

FileType registeredFileType(const QString &name)
{
    return registered().value(name);
}

} // namespace platform
