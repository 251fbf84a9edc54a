/*
 * Byte and file helpers for tests: length-prefixed string records, whole-file reads and writes
 * through Qt or raw POSIX calls, back-dating a file's modification time, and a non-blocking check
 * of standard input.
 */
#include "support/FileBytes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testsupport {

QByteArray pstrings(const QStringList &strings)
{
    QByteArray bytes;
    for (const QString &s : strings) {
        const QByteArray utf8 = s.toUtf8();
        // One byte holds each string's UTF-8 length, so {"ab"} gives 0x02 'a' 'b'.
        bytes.append(char(utf8.size()));
        bytes.append(utf8);
    }
    return bytes;
}

QList<QByteArray> pstringRecords(const QByteArray &bytes)
{
    QList<QByteArray> records;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const int length = static_cast<unsigned char>(bytes[pos]);
        // A record that runs past the end discards everything: 0x02 'a' returns an empty list, not
        // a partial one.
        if (pos + 1 + length > bytes.size())
            return {};
        records.append(bytes.mid(pos + 1, length));
        pos += 1 + length;
    }
    return records;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // Missing parent directories are created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    // Content that looksUnfinished gets its modification time set a minute back, and if that fails
    // the write reports failure.
    return !looksUnfinished(bytes) || ageFile(path);
}

bool looksUnfinished(const QByteArray &bytes)
{
    return bytes.isEmpty() || !(bytes.endsWith('\n') || bytes.endsWith('\r')) || bytes.contains('\0');
}

bool ageFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite)
        && f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

bool toldToStop()
{
    struct pollfd input = {0, POLLIN, 0};
    // A zero timeout reports at once whether standard input has anything pending, without
    // blocking.
    return ::poll(&input, 1, 0) > 0;
}

bool readPlainly(const char *path, QByteArray &bytes)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes.clear();
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    ::close(fd);
    // True only when reading stopped at end of file; a read error gives false.
    return got == 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    // A single write call; anything short of the whole buffer returns false.
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

} // namespace testsupport
