#pragma once

// Internal helpers of the file streams, which read a file whole and write one whole.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace platform {

// Reads the whole file into `data`; false (and `data` empty) when it cannot be opened or read.
bool readWholeFile(const QString &path, QByteArray &data);

// Ends a save file: when `ok`, flushes and commits it, so that it replaces the target;
// otherwise, or when the flush fails, the target stays as it was. The save file is released
// either way (an uncommitted one removes its temporary file). True when the file was put in
// place; false for no save file.
bool finishSaveFile(std::unique_ptr<QSaveFile> &save, bool ok);

} // namespace platform
