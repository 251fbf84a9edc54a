#pragma once

// The one guarded way in for every file the program reads, and the end of a whole-file save.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

class QFile;
class QIODevice;

namespace platform {

// How much a file of each kind may hold before it is refused unread.
inline constexpr qint64 kLineFileLimit = 4 * 1024 * 1024;     // the program's own line files
inline constexpr qint64 kSettingsFileLimit = 64 * 1024;       // the preference file (seven short records)
inline constexpr qint64 kPictureFileLimit = 32 * 1024 * 1024; // a picture

// What reading a whole file found: its bytes, no file at all, or a refusal with its reason.
struct FileRead
{
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    QByteArray bytes;
    // Why the file was refused: "not a regular file (a named pipe)", "larger than 4194304
    // bytes", the system's own words ("Permission denied").
    QString reason;

    bool isRead() const { return status == Status::Read; }
    bool isMissing() const { return status == Status::Missing; }
    // Something is at the path, but it could not be read: it must not be replaced by a save.
    bool isRefused() const { return status == Status::Refused; }
};

// Reads the file whole, up to `limit` bytes. Only a regular file is read (a symbolic link is
// followed); it is opened without ever blocking, so a named pipe or a device in its place is
// refused at once, as is a folder, a link to nothing, a file larger than the limit and one the
// system will not open. Nothing at the path at all is Missing.
FileRead readWholeFile(const QString &path, qint64 limit = kLineFileLimit);

// For readers that take only parts of a file: opens it read-only with the same checks (a
// regular file, opened without blocking), `file` taking the open descriptor. Answers the
// status; `reason` says why it was refused.
FileRead::Status openRegularFile(const QString &path, QFile &file, QString *reason = nullptr);

// The system's text for an error number ("Permission denied").
QString systemErrorText(int error);

// Writes all of `bytes`, going on after a partial write, so that a failure meets the system's
// own reason (Qt keeps none for a write that was cut short); false with the reason in `error`.
bool writeAll(QIODevice &device, const QByteArray &bytes, QString *error = nullptr);

// Ends a save file: when `ok`, flushes and commits it, so that it replaces the target;
// otherwise, or when the flush fails, the target stays as it was. The save file is released
// either way (an uncommitted one removes its temporary file). True when the file was put in
// place; false for no save file. On a failure `error` (when given) holds the save file's reason.
bool finishSaveFile(std::unique_ptr<QSaveFile> &save, bool ok, QString *error = nullptr);

} // namespace platform
