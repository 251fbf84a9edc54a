#include "platform/WholeFile.h"

#include "platform/FileNames.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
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

QString tooLarge(qint64 limit)
{
    return QStringLiteral("larger than %1 bytes").arg(limit);
}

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
        status = refuse(reason, error == ENOENT ? QStringLiteral("a link to nothing (its target does not exist)")
                                                : systemErrorText(error));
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
        result.status = refuse(&result.reason, tooLarge(limit));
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
            result.status = refuse(&result.reason, tooLarge(limit));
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

bool finishSaveFile(std::unique_ptr<QSaveFile> &save, bool ok, QString *error)
{
    if (!save)
        return false;
    // The buffer is flushed first because commit() does not notice a write that fails while
    // it flushes. A flush that wrote only part of the buffer keeps no reason: the second one
    // meets the system's error for the rest.
    if (ok) {
        bool flushed = save->flush();
        if (!flushed)
            save->flush();
        ok = flushed && save->error() == QFileDevice::NoError && save->commit();
        if (!ok && error)
            *error = save->errorString();
    } else {
        save->cancelWriting();
    }
    save.reset();
    return ok;
}

} // namespace platform
