#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace testsupport {

// Makes writes past `bytes` in one file fail with EFBIG ("File too large") for the life of the
// guard, as on a full disk, also for the superuser; SIGXFSZ is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};

// A new temporary folder on another file system than `than` (a tmpfs such as /dev/shm), for
// moves that must copy; nullptr when the machine offers none.
inline std::unique_ptr<QTemporaryDir> folderOnAnotherFileSystem(const QString &than)
{
    struct stat reference;
    if (::stat(QFile::encodeName(than).constData(), &reference) != 0)
        return nullptr;
    for (const QString &base : {QStringLiteral("/dev/shm"), QStringLiteral("/run/shm")}) {
        struct stat info;
        if (::stat(QFile::encodeName(base).constData(), &info) != 0 || info.st_dev == reference.st_dev)
            continue;
        auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/quillory-testXXXXXX"));
        if (dir->isValid())
            return dir;
    }
    return nullptr;
}

} // namespace testsupport
