#include "platform/WholeFile.h"

#include "platform/FileNames.h"
#include "platform/FolderItem.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString notRegular(mode_t mode)
{
    QString kind;
    if (S_ISDIR(mode))
        kind = QStringLiteral("a folder");
    else if (S_ISFIFO(mode))
        kind = QStringLiteral("a named pipe");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = QStringLiteral("a device");
    else if (S_ISSOCK(mode))
        kind = QStringLiteral("a socket");
    else
        return QStringLiteral("not a regular file");
    return QStringLiteral("not a regular file (%1)").arg(kind);
}

} // namespace

QString tooLargeReason(qint64 limit)
{
    // A limit of whole kibibytes or mebibytes is said as the README says it: "4 MiB".
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    if (limit >= kMiB && limit % kMiB == 0)
        return QStringLiteral("larger than %1 MiB").arg(limit / kMiB);
    if (limit >= kKiB && limit % kKiB == 0)
        return QStringLiteral("larger than %1 KiB").arg(limit / kKiB);
    return QStringLiteral("larger than %1 bytes").arg(limit);
}

namespace {

// Why a save does not follow a link to something that is not a regular file.
QString linkTo(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a link to a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a link to a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a link to a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a link to a socket");
    return QStringLiteral("a link to something that is not a regular file");
}

const QString kLinkToNothing = QStringLiteral("a link to nothing (its target does not exist)");

FileRead::Status refuse(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return FileRead::Status::Refused;
}

// Opens the path as the guarded readers do; answers the descriptor (or -1) and its stat.
// The type is looked at before the open, so a pipe or a device is never opened; the open
// does not block and the descriptor's own type is checked again, so a pipe swapped in
// between is refused as well.
int openGuarded(const QString &path, struct stat &info, FileRead::Status &status, QString *reason)
{
    // The path's own bytes, also where a name is not UTF-8.
    const QByteArray native = encodeFileName(path);
    if (native.isEmpty()) {
        status = FileRead::Status::Missing;
        return -1;
    }
    if (::lstat(native.constData(), &info) != 0) {
        const int error = errno;
        status = error == ENOENT ? FileRead::Status::Missing : refuse(reason, systemErrorText(error));
        return -1;
    }
    if (S_ISLNK(info.st_mode) && ::stat(native.constData(), &info) != 0) {
        const int error = errno;
        status = refuse(reason, error == ENOENT ? kLinkToNothing : systemErrorText(error));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        status = refuse(reason, notRegular(info.st_mode));
        return -1;
    }
    int fd;
    do
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        status = refuse(reason, systemErrorText(errno));
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const mode_t mode = info.st_mode;
        ::close(fd);
        status = refuse(reason, notRegular(mode));
        return -1;
    }
    // A regular file never blocks; reads go on as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    status = FileRead::Status::Read;
    return fd;
}

} // namespace

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileRead readWholeFile(const QString &path, qint64 limit)
{
    FileRead result;
    struct stat info;
    const int fd = openGuarded(path, info, result.status, &result.reason);
    if (fd < 0)
        return result;
    if (info.st_size > limit) {
        ::close(fd);
        result.status = refuse(&result.reason, tooLargeReason(limit));
        return result;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.status = refuse(&result.reason, systemErrorText(errno));
            break;
        }
        if (got == 0)
            break;
        // The file may have grown since it was measured.
        if (bytes.size() + got > limit) {
            result.status = refuse(&result.reason, tooLargeReason(limit));
            break;
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    if (result.isRead())
        result.bytes = bytes;
    return result;
}

FileRead::Status openRegularFile(const QString &path, QFile &file, QString *reason)
{
    struct stat info;
    FileRead::Status status;
    const int fd = openGuarded(path, info, status, reason);
    if (fd < 0)
        return status;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(reason, file.errorString());
    }
    return FileRead::Status::Read;
}

int openRegularDescriptor(const QString &path, FileRead::Status &status, QString *reason)
{
    struct stat info;
    return openGuarded(path, info, status, reason);
}

bool writeAll(QIODevice &device, const QByteArray &bytes, QString *error)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        done += written;
    }
    return true;
}

QString linkToNonRegular(const QString &path)
{
    const QByteArray native = encodeFileName(path);
    struct stat info;
    if (native.isEmpty() || ::lstat(native.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return QString();
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT ? kLinkToNothing : QString();
    return S_ISREG(info.st_mode) ? QString() : linkTo(info.st_mode);
}

// ---- WholeFileWriter ----

namespace {

constexpr qsizetype kWriteBuffer = 64 * 1024;

// The characters after the prefix of a temporary file's name.
constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool writeFully(int fd, const char *data, qsizetype size, QString &error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = systemErrorText(written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Creates the temporary file in `folder` with `mode` (a mode of 0666 lets the umask and a
// folder's default permissions decide, as for any new file).
int createTemporary(const QByteArray &folder, mode_t mode, QByteArray &path, QString &error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = folder + kSaveTempPrefix;
        for (int i = 0; i < kSaveTempRandomLength; ++i)
            name += kTempLetters[QRandomGenerator::global()->bounded(int(sizeof kTempLetters - 1))];
        int fd;
        do
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            // Locked while it is written, so that a start of the program (this one's or another's)
            // does not take it for a leftover. The removal at start locks a file exclusively before
            // it removes it: when it came first, the file is, or is about to be, gone, and another
            // name is taken. The lock is a shared one, so that the writer can hold it through a
            // descriptor that only reads once the file is written. A file system without locks
            // leaves it unlocked, and the removal, which cannot lock it either, leaves it alone.
            if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            struct stat opened;
            struct stat named;
            if (::fstat(fd, &opened) != 0 || ::lstat(name.constData(), &named) != 0 || opened.st_dev != named.st_dev
                || opened.st_ino != named.st_ino) {
                ::close(fd);
                continue;
            }
            path = name;
            return fd;
        }
        if (errno != EEXIST) {
            error = systemErrorText(errno);
            return -1;
        }
    }
    error = systemErrorText(EEXIST);
    return -1;
}

// Opens a regular file to read (never a link, never waiting on a pipe) and takes a shared lock
// on it, so that the removal of leftovers at start leaves it alone; -1 when it is not one.
int openLocked(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    int fd;
    do
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        ::flock(fd, LOCK_SH | LOCK_NB);
    return fd;
}

// Whether the descriptor is open on the file that has the name now.
bool isNamed(int fd, const QByteArray &path)
{
    struct stat opened;
    struct stat named;
    return fd >= 0 && ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

namespace {

// A folder that is no folder is named as the reason; any other reason stays as the system gave it.
QString folderReason(const QString &path, const QString &reason)
{
    const QString folder = folderCannotHold(path);
    return folder.isEmpty() ? reason : folder;
}

} // namespace

bool isSaveTemporaryName(const QString &name)
{
    const QLatin1String prefix(kSaveTempPrefix);
    if (name.size() != prefix.size() + kSaveTempRandomLength || !name.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c >= 0x80 || !std::strchr(kTempLetters, char(c)) || c == 0)
            return false;
    }
    return true;
}

int removeSaveLeftovers(const QString &folder)
{
    const QByteArray native = encodeFileName(folder);
    DIR *dir = native.isEmpty() ? nullptr : ::opendir(native.constData());
    if (!dir)
        return 0;
    int removed = 0;
    const int folderFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!isSaveTemporaryName(QString::fromLatin1(entry->d_name)))
            continue;
        // The item itself, not what a link leads to: only a regular file is a save's. It is
        // opened without following a link or waiting on a pipe, and locked: a save still
        // writing it holds the lock.
        struct stat named;
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(folderFd, entry->d_name, O_RDONLY | flags);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(folderFd, entry->d_name, O_WRONLY | flags);
        if (fd < 0)
            continue;
        struct stat opened;
        const bool leftover = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
                              && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                              && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
                              && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        if (leftover && ::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

QString folderCannotHold(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString folder = QFileInfo(path).absolutePath();
    while (!folder.isEmpty()) {
        const QByteArray native = encodeFileName(folder);
        struct stat info;
        if (::stat(native.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                return QString();
            QString kind = QStringLiteral("something other than a folder");
            if (S_ISREG(info.st_mode))
                kind = QStringLiteral("a file");
            else if (S_ISFIFO(info.st_mode))
                kind = QStringLiteral("a named pipe");
            else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
                kind = QStringLiteral("a device");
            else if (S_ISSOCK(info.st_mode))
                kind = QStringLiteral("a socket");
            return QStringLiteral("'%1' is %2, not a folder").arg(folder, kind);
        }
        const int error = errno;
        if (error == ENOENT && ::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode))
            return QStringLiteral("'%1' is a link to nothing, not a folder").arg(folder);
        // A folder that is missing is made by the save; one above it may be what stands in the way.
        if (error != ENOENT && error != ENOTDIR)
            return QString();
        const QString above = QFileInfo(folder).path();
        if (above == folder)
            break;
        folder = above;
    }
    return QString();
}

QString folderUnreadable(const QString &path)
{
    const QByteArray native = encodeFileName(path);
    struct stat info;
    if (native.isEmpty() || ::stat(native.constData(), &info) != 0) {
        // A folder above that may not be searched hides it.
        return errno == EACCES ? systemErrorText(errno) : QString();
    }
    if (!S_ISDIR(info.st_mode))
        return QString();
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return systemErrorText(errno);
    ::closedir(dir);
    return QString();
}

QString whySaveCannotStart(const QString &path, LinkRule links)
{
    WholeFileWriter writer;
    if (writer.open(path, links)) {
        writer.cancel();
        return QString();
    }
    return writer.errorString();
}

WholeFileWriter::~WholeFileWriter()
{
    // Never a commit: a writer that returned early or threw leaves the old file.
    cancel();
}

bool WholeFileWriter::open(const QString &path, LinkRule links)
{
    cancel();
    m_error.clear();
    const QByteArray native = encodeFileName(path);
    if (native.isEmpty()) {
        m_error = systemErrorText(ENOENT);
        return false;
    }
    QByteArray target = native;
    bool keepMode = false;
    mode_t mode = 0666;
    struct stat info;
    if (::lstat(native.constData(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            struct stat pointed;
            const bool reached = ::stat(native.constData(), &pointed) == 0;
            const int error = errno;
            if (reached && S_ISREG(pointed.st_mode)) {
                // Written through: the link stays, the file it leads to gets the new bytes.
                char *real = ::realpath(native.constData(), nullptr);
                if (!real) {
                    m_error = systemErrorText(errno);
                    return false;
                }
                target = real;
                std::free(real);
                info = pointed;
                keepMode = true;
            } else if (links != LinkRule::ReplaceLink) {
                m_error = reached ? linkTo(pointed.st_mode)
                                  : error == ENOENT ? kLinkToNothing : systemErrorText(error);
                return false;
            }
        } else if (S_ISREG(info.st_mode)) {
            keepMode = true;
        } else {
            m_error = notRegular(info.st_mode);
            return false;
        }
    } else if (const int error = errno; error != ENOENT) {
        m_error = error == ENOTDIR ? folderReason(path, systemErrorText(error)) : systemErrorText(error);
        return false;
    }
    // A file the user may not write is not replaced behind its permissions.
    if (keepMode) {
        if (::access(target.constData(), W_OK) != 0) {
            m_error = systemErrorText(errno);
            return false;
        }
        mode = info.st_mode & 07777;
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    // The user's config or data folder is made on the first save into it.
    if (!folder.isEmpty() && ::access(folder.constData(), F_OK) != 0 && isUserBaseFolder(decodeFileName(folder))
        && !makeFolders(decodeFileName(folder), &m_error)) {
        m_error = folderReason(path, m_error);
        return false;
    }
    QByteArray temporary;
    const int fd = createTemporary(folder, keepMode ? 0600 : mode, temporary, m_error);
    if (fd < 0) {
        m_error = folderReason(path, m_error);
        return false;
    }
    if (keepMode)
        ::fchmod(fd, mode); // a file system without permissions keeps its own
    m_fd = fd;
    m_lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    m_temporary = temporary;
    m_target = target;
    m_failed = false;
    return true;
}

bool WholeFileWriter::flushBuffer()
{
    if (!m_failed && !m_buffer.isEmpty() && !writeFully(m_fd, m_buffer.constData(), m_buffer.size(), m_error))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

bool WholeFileWriter::write(const QByteArray &bytes)
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the file was not open");
        return false;
    }
    if (m_failed)
        return false;
    m_buffer += bytes;
    return m_buffer.size() < kWriteBuffer || flushBuffer();
}

bool WholeFileWriter::syncOut()
{
    if (!flushBuffer())
        return false;
    if (hooks::beforeSync)
        hooks::beforeSync();
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        m_error = systemErrorText(errno);
        return false;
    }
    return true;
}

bool WholeFileWriter::writeOut()
{
    bool ok = syncOut();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && ok && errno != EINTR) {
        m_error = systemErrorText(errno);
        ok = false;
    }
    return ok;
}

bool WholeFileWriter::commit()
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the file was not open");
        return false;
    }
    bool ok = writeOut();
    // Another program may have put something other than a file at the name since open() looked
    // (a named pipe, a device, a folder): the rename would take it away, so the save is refused.
    struct stat there;
    if (ok && ::lstat(m_target.constData(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
        m_error = notRegular(there.st_mode);
        ok = false;
    }
    if (ok && ::rename(m_temporary.constData(), m_target.constData()) != 0) {
        m_error = systemErrorText(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(m_temporary.constData());
    releaseLock();
    m_prepared = false;
    m_temporary.clear();
    m_target.clear();
    m_failed = false;
    return ok;
}

bool WholeFileWriter::prepare(bool sync)
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the file was not open");
        return false;
    }
    if (sync ? !syncOut() : !flushBuffer()) {
        cancel();
        return false;
    }
    m_prepared = true;
    return true;
}

bool WholeFileWriter::finishWriting()
{
    if (m_fd < 0)
        return true;
    // The lock passes to a descriptor that only reads, so that nothing of the program holds the
    // file open for writing once it is in place.
    int reader = openLocked(m_temporary);
    struct stat written;
    struct stat read;
    if (reader >= 0
        && (::fstat(m_fd, &written) != 0 || ::fstat(reader, &read) != 0 || written.st_dev != read.st_dev
            || written.st_ino != read.st_ino)) {
        ::close(reader);
        reader = -1;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        m_error = systemErrorText(errno);
        if (reader >= 0)
            ::close(reader);
        ::unlink(m_temporary.constData());
        return false;
    }
    if (reader >= 0) {
        releaseLock();
        m_lock = reader;
    }
    return true;
}

namespace {

// Whether leases can be taken in this process: a broken lease sends a signal, SIGURG, which does
// nothing unless someone handles it.
bool leasesQuiet()
{
    struct sigaction urgent {};
    return ::sigaction(SIGURG, nullptr, &urgent) == 0 && !(urgent.sa_flags & SA_SIGINFO)
        && (urgent.sa_handler == SIG_DFL || urgent.sa_handler == SIG_IGN);
}

} // namespace

std::optional<bool> takeLease(int fd, Lease kind)
{
    if (hooks::refuseLeases || fd < 0 || !leasesQuiet() || ::fcntl(fd, F_SETSIG, SIGURG) != 0)
        return std::nullopt;
    if (::fcntl(fd, F_SETLEASE, kind == Lease::Read ? F_RDLCK : F_WRLCK) == 0)
        return true;
    return errno == EAGAIN ? std::optional<bool>(false) : std::nullopt;
}

void dropLease(int fd)
{
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
}

bool leaseHeld(int fd)
{
    const int held = ::fcntl(fd, F_GETLEASE);
    return held == F_RDLCK || held == F_WRLCK;
}

bool WholeFileWriter::exchange()
{
    // What has the target's name is locked before the exchange, so that what comes to lie at
    // the temporary name is locked from its first moment there.
    int coming = openLocked(m_target);
    if (hooks::beforeRename)
        hooks::beforeRename();
    if (hooks::refuseExchange)
        errno = EINVAL;
    if (hooks::refuseExchange
        || ::renameat2(AT_FDCWD, m_temporary.constData(), AT_FDCWD, m_target.constData(), RENAME_EXCHANGE) != 0) {
        const int error = errno;
        if (coming >= 0)
            ::close(coming);
        errno = error;
        return false;
    }
    // Another file took the target's name between the lock and the exchange: that one is locked.
    if (!isNamed(coming, m_temporary)) {
        if (coming >= 0)
            ::close(coming);
        coming = openLocked(m_temporary);
    }
    releaseLock();
    m_lock = coming;
    return true;
}

WholeFileWriter::Placed WholeFileWriter::putInPlace(bool replacing)
{
    if (!m_prepared) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the file was not written out");
        return Placed::Failed;
    }
    if (!finishWriting()) {
        const QString error = m_error;
        cancel();
        m_error = error;
        return Placed::Failed;
    }
    const char *from = m_temporary.constData();
    const char *to = m_target.constData();
    bool done;
    if (replacing) {
        done = exchange();
    } else {
        if (hooks::beforeRename)
            hooks::beforeRename();
        if (hooks::refuseExchange)
            errno = EINVAL;
        done = !hooks::refuseExchange && ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
    }
    if (done) {
        if (replacing) {
            if (hooks::afterExchange)
                hooks::afterExchange();
            return Placed::Exchanged;
        }
        m_prepared = false;
        m_temporary.clear();
        releaseLock();
        return Placed::Renamed;
    }
    const int error = errno;
    const bool unsupported = error == EINVAL || error == ENOSYS || error == ENOTSUP;
    if (!unsupported) {
        if (error == ENOENT && replacing && ::access(from, F_OK) == 0)
            return Placed::Gone;
        if (error == EEXIST && !replacing)
            return Placed::Exists;
        m_error = systemErrorText(error);
        cancel();
        return Placed::Failed;
    }
    // The file system cannot exchange two names or refuse to replace: the caller looked at the
    // target just now, and the new file is renamed over it.
    struct stat info;
    const bool exists = ::lstat(to, &info) == 0;
    if (exists != replacing)
        return exists ? Placed::Exists : Placed::Gone;
    if (hooks::beforeRename)
        hooks::beforeRename();
    if (::rename(from, to) != 0) {
        m_error = systemErrorText(errno);
        cancel();
        return Placed::Failed;
    }
    m_prepared = false;
    m_temporary.clear();
    releaseLock();
    return Placed::Renamed;
}

bool WholeFileWriter::giveBack()
{
    if (!m_prepared)
        return false;
    if (!exchange()) {
        m_error = systemErrorText(errno);
        // What lies at the temporary name is another program's, and is left alone.
        m_prepared = false;
        m_temporary.clear();
        return false;
    }
    return true;
}

void WholeFileWriter::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temporary.constData());
    } else if (m_prepared) {
        // The temporary file written out, or after an exchange the file it replaced.
        ::unlink(m_temporary.constData());
    }
    releaseLock();
    m_prepared = false;
    m_temporary.clear();
    m_target.clear();
    m_buffer.clear();
    m_failed = false;
}

void WholeFileWriter::releaseLock()
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

} // namespace platform
