#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// Makes file permissions bind this thread (the one tests run on) for the life of the guard, also
// for the superuser: the capabilities that pass over them are left out of its effective set,
// and put back at the end. ok() is false when that could not be done.
class PermissionsBind
{
public:
    PermissionsBind()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        m_ok = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PermissionsBind()
    {
        if (m_ok)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    PermissionsBind(const PermissionsBind &) = delete;
    PermissionsBind &operator=(const PermissionsBind &) = delete;
    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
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
