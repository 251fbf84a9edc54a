#pragma once

// The one guarded way in for every file the program reads, and the end of a whole-file save.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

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
    // Why the file was refused: "not a regular file (a named pipe)", "larger than 4 MiB", the system's own words ("Permission denied").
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
// Why a file over `limit` bytes is refused: "larger than 4 MiB", "larger than 64 KiB",
// "larger than 100 bytes".
QString tooLargeReason(qint64 limit);
FileRead readWholeFile(const QString &path, qint64 limit = kLineFileLimit);

// For readers that take only parts of a file: opens it read-only with the same checks (a
// regular file, opened without blocking), `file` taking the open descriptor. Answers the
// status; `reason` says why it was refused.
FileRead::Status openRegularFile(const QString &path, QFile &file, QString *reason = nullptr);
// The same, answering the open descriptor (the caller closes it), or -1 with the status.
int openRegularDescriptor(const QString &path, FileRead::Status &status, QString *reason = nullptr);

// The system's text for an error number ("Permission denied").
QString systemErrorText(int error);

// Writes all of `bytes`, going on after a partial write, so that a failure meets the system's
// own reason (Qt keeps none for a write that was cut short); false with the reason in `error`.
bool writeAll(QIODevice &device, const QByteArray &bytes, QString *error = nullptr);

// The name of a save's temporary file: this prefix, then six letters or digits
// (".quillory-save-a1B2c3"). Hidden (no group name starts with a dot), so no user's file is
// taken for one. Only regular files named exactly so are a save's leftovers.
inline constexpr char kSaveTempPrefix[] = ".quillory-save-";
inline constexpr int kSaveTempRandomLength = 6;

// Whether a file name is one a save's temporary file takes: the prefix and exactly six ASCII
// letters or digits, nothing before or after.
bool isSaveTemporaryName(const QString &name);
// Removes what cut-short saves left in the folder: the regular files (no link, folder, pipe or
// device) whose names are save temporary names; nothing else, nothing in sub-folders, and never
// a temporary file that a save still writes (its writer holds a lock on it, in this program or
// in another one running at the same time). Answers how many went.
int removeSaveLeftovers(const QString &folder);

// Why the folder a file belongs in cannot hold it: "'/home/u/.config' is a file, not a folder"
// when the folder, or a folder above it, is something other than a folder; empty otherwise
// (also when folders are missing: a save makes them).
QString folderCannotHold(const QString &path);

// Why a folder that is there cannot be read ("Permission denied"); empty when it can be, or when
// nothing (or no folder) is at the path.
QString folderUnreadable(const QString &path);

// What a save does when its path is a symbolic link to something that is not a regular file
// (a named pipe, a device, a folder, nothing): refuse, or put the new file in the link's place.
// A link to a regular file is always written through (the link stays).
enum class LinkRule { Refuse, ReplaceLink };

// "a link to a named pipe" (a folder, a device, nothing) when the path is a symbolic link to
// something that is not a regular file, which a save does not write through; empty otherwise.
QString linkToNonRegular(const QString &path);

// Why a save to `path` could not even start (the target not a regular file, its folder not a
// folder, no permission to write there); empty when it could. Nothing is changed: a temporary
// file is made beside the target and removed again.
QString whySaveCannotStart(const QString &path, LinkRule links = LinkRule::Refuse);

// File leases: a read lease on an open file is granted only while no program holds the file open
// for writing, and a program that opens it for writing meanwhile waits until the lease is dropped;
// a write lease, only while no other program holds it open at all. takeLease answers true when
// taken, false when another program's open excludes it, nullopt when the system grants none (a
// file system without leases, as NFS, SMB and sshfs are, or a file of another user).
enum class Lease { Read, Write };
std::optional<bool> takeLease(int fd, Lease kind);
void dropLease(int fd);
// Whether the lease taken on the open file is still held (a program that opens the file in a way
// it excludes breaks it).
bool leaseHeld(int fd);

namespace hooks {
// Tests meet the program with a file system that grants no lease (takeLease answers nullopt) or
// cannot exchange two names nor refuse to replace one (a save renames its file over the target),
// as NFS does.
inline bool refuseLeases = false;
inline bool refuseExchange = false;
// Tests slow a whole-file save down as a slow disk would, or stop it at a step: run just before
// the temporary file is synced, just before it is renamed or exchanged into place (and back),
// and just after an exchange put it in place.
inline std::function<void()> beforeSync;
inline std::function<void()> beforeRename;
inline std::function<void()> afterExchange;
} // namespace hooks

// A whole-file save: the bytes go to a temporary file beside the target (named with
// kSaveTempPrefix), which commit() renames over the target, so the target changes only when
// everything was written. The target's permissions are kept; a new file gets 0666 less the
// umask. A writer destroyed, cancelled or opened again without commit() removes its temporary
// file and leaves the old file byte for byte. The temporary file is locked (flock) from its
// creation until it has its name or is gone, so that the removal of leftovers at start leaves it
// alone.
// Nothing is written through a link to something that is not a regular file, and a target that
// is not a regular file itself (a pipe, a device, a folder) is refused with its reason. A target
// in the user's config or data folder makes that folder (mode 0700) when it is missing.
class WholeFileWriter
{
public:
    WholeFileWriter() = default;
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // False with the reason in errorString() when the target may not or cannot be written.
    bool open(const QString &path, LinkRule links = LinkRule::Refuse);
    bool isOpen() const { return m_fd >= 0; }
    // Adds bytes; a failed write is remembered and makes commit() fail.
    bool write(const QByteArray &bytes);
    // Puts the file in place; false (the old file kept, the temporary file gone) when any
    // write, the flush or the rename failed.
    bool commit();
    void cancel();
    // The system's reason for the last failure ("Permission denied", "a link to a named pipe").
    QString errorString() const { return m_error; }

    // commit() in steps, for a file that another program may change while it is saved (a
    // group): prepare() writes the temporary file out (and syncs it, unless the caller syncs the
    // file once it is in place), so that the caller can look at the target once more just before
    // putInPlace() puts the new file there.
    bool prepare(bool sync = true);
    enum class Placed {
        // In place; the file it replaced now lies at replacedPath() for the caller to look at,
        // until giveBack() or the writer's end (which removes it).
        Exchanged,
        // In place by a plain rename: a new file, or a file system that cannot exchange two
        // names (what it replaced is gone).
        Renamed,
        // An existing target was to be replaced, but nothing has its name any more.
        Gone,
        // A new file was to be made, but something has its name now.
        Exists,
        Failed,
    };
    // After prepare(): `replacing` says whether the target existed when it was last looked at.
    // An existing target is exchanged with the new file where the file system can, else
    // renamed over; a new file never replaces anything that took its name meanwhile. Whatever
    // lies at the temporary name stays locked, as the temporary file was while written, until
    // the writer's end removes it, so that a start of the program never takes it for a
    // leftover; the program keeps nothing open for writing on the file put in place.
    Placed putInPlace(bool replacing);
    // Where the replaced file lies after Exchanged (the temporary file's name), and where the new
    // file lies before it is put in place.
    QByteArray replacedPath() const { return m_temporary; }
    // The path the new file goes to: the target, or the file a link to a regular file leads to.
    QByteArray targetPath() const { return m_target; }
    // After Exchanged: puts the replaced file back in its place, in one exchange more; what had
    // the target's name then (the new file, or what another program put there meanwhile) lies
    // at replacedPath(), locked, for the caller to look at, and goes with the writer. When that
    // fails, what lies at replacedPath() is left there.
    bool giveBack();

private:
    bool flushBuffer();
    // Flushes and syncs the temporary file; false (and the reason) when either failed.
    bool syncOut();
    // Flushes, syncs and closes the temporary file; false (and the reason) when any failed.
    bool writeOut();
    // After prepare(): closes the temporary file, whose lock passes to a descriptor that only
    // reads; false (and the reason, the file gone) when the close failed.
    bool finishWriting();

    void releaseLock();

    // Exchanges the target with what lies at the temporary name, keeping a lock on what comes
    // to lie there.
    bool exchange();

    int m_fd = -1;
    int m_lock = -1;        // holds the lock on what lies at the temporary name
    QByteArray m_temporary; // the temporary file's path
    QByteArray m_target;    // the path renamed over: the link's final target when written through
    QByteArray m_buffer;
    bool m_failed = false;
    // prepare() wrote the temporary file out; it lies at m_temporary, closed.
    bool m_prepared = false;
    QString m_error;
};

} // namespace platform
