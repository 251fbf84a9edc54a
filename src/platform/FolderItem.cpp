#include "platform/FolderItem.h"

#include "platform/FileNames.h"
#include "platform/MacRoman.h"
#include "platform/PathNames.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

const char kFinderInfoAttr[] = "user.com.apple.FinderInfo";
const char kResourceForkAttr[] = "user.com.apple.ResourceFork";

constexpr quint32 kAppleDoubleMagic = 0x00051607;
constexpr quint32 kAppleSingleMagic = 0x00051600;
constexpr quint32 kResourceForkEntry = 2;
constexpr quint32 kFinderInfoEntry = 9;

// The path's bytes: a name that is not UTF-8 keeps its own bytes.
QByteArray nativePath(const QString &path)
{
    return encodeFileName(path);
}

// The item's status after links; false when there is none.
bool statItem(const QString &path, struct stat *info)
{
    return ::stat(nativePath(path).constData(), info) == 0;
}

QDateTime fromTimespec(const struct timespec &when)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(when.tv_sec) * 1000 + when.tv_nsec / 1000000);
}

fs::path fsPath(const QString &path)
{
    return fs::path(nativePath(path).toStdString());
}

// The whole value of an extended attribute; false when it is not there.
bool readXattr(const QString &path, const char *name, QByteArray *value)
{
    const QByteArray native = nativePath(path);
    const ssize_t size = ::getxattr(native.constData(), name, nullptr, 0);
    if (size < 0)
        return false;
    QByteArray buffer(size, '\0');
    const ssize_t got = size > 0 ? ::getxattr(native.constData(), name, buffer.data(), buffer.size()) : 0;
    if (got < 0)
        return false;
    buffer.truncate(got);
    if (value)
        *value = buffer;
    return true;
}

bool itemExists(const QString &path)
{
    struct stat st;
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

// One entry of an AppleDouble (or AppleSingle) file: its data, cut to `maxBytes`, and its
// full length. False when the file is not one or lacks the entry.
bool readAppleDoubleEntry(const QString &sidecar, quint32 entryId, qint64 maxBytes,
                          QByteArray *data, qint64 *length)
{
    // Only a regular file is read: a pipe or a device in the sidecar's place would never end.
    QFile file;
    if (openRegularFile(sidecar, file) != FileRead::Status::Read)
        return false;
    const QByteArray header = file.read(26);
    if (header.size() < 26)
        return false;
    const quint32 magic = qFromBigEndian<quint32>(header.constData());
    if (magic != kAppleDoubleMagic && magic != kAppleSingleMagic)
        return false;
    const quint16 entries = qFromBigEndian<quint16>(header.constData() + 24);
    const QByteArray table = file.read(qint64(entries) * 12);
    if (table.size() < qsizetype(entries) * 12)
        return false;
    const qint64 fileSize = file.size();
    for (int i = 0; i < entries; ++i) {
        const char *e = table.constData() + i * 12;
        if (qFromBigEndian<quint32>(e) != entryId)
            continue;
        const qint64 offset = qFromBigEndian<quint32>(e + 4);
        const qint64 entryLength = qFromBigEndian<quint32>(e + 8);
        if (offset + entryLength > fileSize)
            return false;
        if (length)
            *length = entryLength;
        if (data) {
            if (!file.seek(offset))
                return false;
            *data = file.read(qMin(entryLength, maxBytes));
        }
        return true;
    }
    return false;
}

// Renames without ever replacing an existing item.
bool renameNoReplace(const QString &from, const QString &to, int *error)
{
    const QByteArray src = nativePath(from);
    const QByteArray dst = nativePath(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        *error = errno;
        return false;
    }
    // The file system cannot refuse by itself: look first.
    if (itemExists(to)) {
        *error = EEXIST;
        return false;
    }
    if (::rename(src.constData(), dst.constData()) == 0)
        return true;
    *error = errno;
    return false;
}

// Copies the extended attributes of one item to another (best effort).
void copyXattrs(const QString &from, const QString &to)
{
    const QByteArray src = nativePath(from);
    const QByteArray dst = nativePath(to);
    const ssize_t size = ::listxattr(src.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t got = ::listxattr(src.constData(), names.data(), names.size());
    if (got <= 0)
        return;
    for (const QByteArray &name : names.left(got).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value;
        if (readXattr(from, name.constData(), &value))
            ::setxattr(dst.constData(), name.constData(), value.constData(), value.size(), 0);
    }
}

void setReason(QString *reason, int error)
{
    if (reason)
        *reason = systemErrorText(error);
}

// A file for a copy in progress, beside `target` under a hidden name of the program's own
// (kCopyTempPrefix and six random characters; fontconfig and folder listings skip dot files),
// locked while the copy runs so that another start of the program leaves it alone; -1 with
// errno set when none could be made.
int createHiddenTemporary(const QString &target, QString *tempPath)
{
    QByteArray name = nativePath(QFileInfo(target).path() + QLatin1Char('/') + QLatin1String(kCopyTempPrefix)
                                 + QStringLiteral("XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fd;
    ::flock(fd, LOCK_EX | LOCK_NB);
    *tempPath = decodeFileName(name);
    return fd;
}

// Copies a regular file to `to`, which must not exist: written whole under a hidden name beside
// it, then renamed into place. On failure nothing is left at `to` or beside it.
bool copyFileIntoPlace(const QString &from, const QString &to, QString *reason)
{
    QFile source;
    QString refusal;
    if (openRegularFile(from, source, &refusal) != FileRead::Status::Read) {
        if (reason)
            *reason = refusal.isEmpty() ? systemErrorText(ENOENT) : refusal;
        return false;
    }
    QString temp;
    const int fd = createHiddenTemporary(to, &temp);
    if (fd < 0) {
        setReason(reason, errno);
        return false;
    }
    // The lock goes with the last descriptor: this one keeps it until the copy has its name.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const auto unlock = qScopeGuard([lock] {
        if (lock >= 0)
            ::close(lock);
    });
    int error = 0;
    QString readError;
    std::vector<char> buffer(256 * 1024);
    while (!error && readError.isEmpty()) {
        const qint64 got = source.read(buffer.data(), qint64(buffer.size()));
        if (got < 0) {
            readError = source.errorString();
            break;
        }
        if (got == 0)
            break;
        for (qint64 done = 0; done < got;) {
            const ssize_t written = ::write(fd, buffer.data() + done, size_t(got - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += written;
        }
    }
    struct stat info;
    if (!error && readError.isEmpty() && ::fstat(source.handle(), &info) == 0) {
        ::fchmod(fd, info.st_mode & 0777);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(fd, times);
    }
    if (!error && readError.isEmpty() && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && readError.isEmpty()) {
        copyXattrs(from, temp);
        if (renameNoReplace(temp, to, &error))
            return true;
    }
    ::unlink(nativePath(temp).constData());
    if (!readError.isEmpty()) {
        if (reason)
            *reason = readError;
    } else {
        setReason(reason, error);
    }
    return false;
}

// Moves across devices: copies, then deletes the original. Never replaces an existing item;
// a copy that fails is removed again and the original kept.
bool copyThenDelete(const QString &from, const QString &to)
{
    std::error_code ec;
    const fs::path src = fsPath(from);
    const fs::path dst = fsPath(to);
    const fs::file_status status = fs::symlink_status(src, ec);
    if (ec)
        return false;
    if (fs::is_directory(status)) {
        if (!fs::create_directory(dst, ec) || ec)
            return false;
        fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    } else if (fs::is_symlink(status)) {
        fs::copy_symlink(src, dst, ec);
    } else {
        // A file appears at the target only whole.
        if (!copyFileIntoPlace(from, to, nullptr))
            return false;
    }
    if (ec) {
        std::error_code ignored;
        fs::remove_all(dst, ignored);
        return false;
    }
    fs::remove_all(src, ec);
    return !ec;
}

bool moveNoReplace(const QString &from, const QString &to)
{
    int error = 0;
    if (renameNoReplace(from, to, &error))
        return true;
    if (error != EXDEV)
        return false;
    if (itemExists(to))
        return false;
    return copyThenDelete(from, to);
}

} // namespace

bool moveFileWhole(const QString &from, const QString &to, QString *reason)
{
    int error = 0;
    if (renameNoReplace(from, to, &error))
        return true;
    if (error != EXDEV) {
        setReason(reason, error);
        return false;
    }
    if (!copyFileIntoPlace(from, to, reason))
        return false;
    // The original goes only once its copy is in place; one that cannot go takes the copy back.
    if (::unlink(nativePath(from).constData()) != 0) {
        error = errno;
        ::unlink(nativePath(to).constData());
        setReason(reason, error);
        return false;
    }
    return true;
}

bool isCopyLeftoverName(const QString &name)
{
    // The prefix and exactly six ASCII letters or digits: nothing after them, not even a line end.
    const QLatin1String prefix(kCopyTempPrefix);
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    });
}

int removeCopyLeftovers(const QString &folder)
{
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(fsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string native = it->path().native();
        if (!isCopyLeftoverName(decodeFileName(QByteArray::fromStdString(it->path().filename().native()))))
            continue;
        // Only a regular file of that name, never through a link; one whose copy is still
        // running (another start of the program holds its lock) stays.
        const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        struct stat named;
        const bool leftover = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
                              && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(native.c_str(), &named) == 0
                              && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
        if (leftover && ::unlink(native.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

namespace {

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString fourCharCode(const QByteArray &bytes)
{
    if (bytes.size() < 4 || bytes == QByteArray(4, '\0'))
        return QString();
    return macRomanToUnicode(bytes.left(4));
}

// A four-character code as its bytes: the empty text is four zero bytes, a shorter code is
// padded with spaces; false for a longer code or a character Mac Roman lacks.
bool codeBytes(const QString &code, QByteArray *bytes)
{
    if (code.isEmpty()) {
        *bytes = QByteArray(4, '\0');
        return true;
    }
    bool ok = false;
    QByteArray encoded = unicodeToMacRoman(code, &ok);
    if (!ok || encoded.size() > 4)
        return false;
    while (encoded.size() < 4)
        encoded.append(' ');
    *bytes = encoded;
    return true;
}

} // namespace

FolderItem::FolderItem(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return;
    m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool FolderItem::isSafeChildName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

FolderItem FolderItem::child(const QString &name) const
{
    if (!isValid() || !isSafeChildName(name))
        return FolderItem();
    FolderItem result;
    result.m_path = joinPath(m_path, name);
    return result;
}

QStringList FolderItem::listing() const
{
    if (!isValid())
        return QStringList();
    // The names as bytes: Qt's own listing leaves out a name that is not UTF-8.
    QStringList names;
    std::error_code ec;
    for (fs::directory_iterator it(fsPath(m_path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string native = it->path().filename().native();
        names << decodeFileName(QByteArray(native.data(), qsizetype(native.size())));
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const bool hiddenA = a.startsWith(QLatin1Char('.'));
        const bool hiddenB = b.startsWith(QLatin1Char('.'));
        if (hiddenA != hiddenB)
            return hiddenB;
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

int FolderItem::count() const
{
    m_listing = listing();
    m_listed = true;
    return static_cast<int>(m_listing.size());
}

FolderItem FolderItem::item(int index) const
{
    if (!m_listed) {
        m_listing = listing();
        m_listed = true;
    }
    if (index < 1 || index > m_listing.size())
        return FolderItem();
    return child(m_listing.at(index - 1));
}

bool FolderItem::exists() const
{
    struct stat st;
    return isValid() && ::stat(nativePath(m_path).constData(), &st) == 0;
}

bool FolderItem::isFolder() const
{
    struct stat st;
    return isValid() && ::stat(nativePath(m_path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderItem::isRegularFile() const
{
    struct stat st;
    return isValid() && ::stat(nativePath(m_path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderItem::isVisible() const
{
    return isValid() && !name().startsWith(QLatin1Char('.'));
}

QString FolderItem::name() const
{
    if (!isValid())
        return QString();
    return QFileInfo(m_path).fileName();
}

QString FolderItem::displayName() const
{
    if (!isValid())
        return QString();
    const QString itemName = readablePath(name());
    return itemName.isEmpty() ? readablePath(m_path) : itemName;
}

bool FolderItem::setName(const QString &newName)
{
    if (!exists() || !isSafeChildName(newName))
        return false;
    const FolderItem folder = parent();
    if (!folder.isValid())
        return false;
    if (newName == name())
        return true;
    const QString oldSidecar = sidecarPath();
    const QString target = joinPath(folder.m_path, newName);
    int error = 0;
    if (!renameNoReplace(m_path, target, &error))
        return false;
    m_path = target;
    m_listed = false;
    // The Mac type and resource fork of the sidecar go with the file.
    if (itemExists(oldSidecar))
        renameNoReplace(oldSidecar, sidecarPath(), &error);
    return true;
}

FolderItem FolderItem::parent() const
{
    if (!isValid() || m_path == QLatin1String("/"))
        return FolderItem();
    FolderItem result;
    result.m_path = QFileInfo(m_path).path();
    return result;
}

bool FolderItem::createFolder() const
{
    if (!isValid())
        return false;
    std::error_code ec;
    return fs::create_directory(fsPath(m_path), ec) && !ec;
}

bool FolderItem::remove() const
{
    if (!isValid() || !itemExists(m_path))
        return false;
    const QString sidecar = sidecarPath();
    std::error_code ec;
    if (!fs::remove(fsPath(m_path), ec) || ec)
        return false;
    if (itemExists(sidecar))
        fs::remove(fsPath(sidecar), ec);
    return true;
}

bool FolderItem::renameOver(const FolderItem &target)
{
    if (!isValid() || !target.isValid())
        return false;
    if (::rename(nativePath(m_path).constData(), nativePath(target.m_path).constData()) != 0)
        return false;
    m_path = target.m_path;
    m_listed = false;
    return true;
}

bool FolderItem::moveTo(const FolderItem &folder)
{
    if (!exists() || !folder.isFolder())
        return false;
    const FolderItem target = folder.child(name());
    if (!target.isValid() || target.m_path == m_path)
        return false;
    const QString oldSidecar = sidecarPath();
    if (!moveNoReplace(m_path, target.m_path))
        return false;
    m_path = target.m_path;
    m_listed = false;
    if (itemExists(oldSidecar))
        moveNoReplace(oldSidecar, sidecarPath());
    return true;
}

qint64 FolderItem::dataLength() const
{
    struct stat st;
    if (!isValid() || ::stat(nativePath(m_path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return qint64(st.st_size);
}

qint64 FolderItem::resourceForkLength() const
{
    if (!isValid())
        return 0;
    qint64 length = 0;
    if (readAppleDoubleEntry(sidecarPath(), kResourceForkEntry, 0, nullptr, &length))
        return length;
    const ssize_t size = ::getxattr(nativePath(m_path).constData(), kResourceForkAttr, nullptr, 0);
    return size > 0 ? size : 0;
}

QDateTime FolderItem::creationDate() const
{
    if (!exists())
        return QDateTime();
    struct statx info;
    if (::statx(AT_FDCWD, nativePath(m_path).constData(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return QDateTime();
    const struct statx_timestamp &when = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    return QDateTime::fromMSecsSinceEpoch(when.tv_sec * 1000 + when.tv_nsec / 1000000);
}

QDateTime FolderItem::modificationDate() const
{
    struct stat info;
    if (!isValid() || !statItem(m_path, &info))
        return QDateTime();
    return fromTimespec(info.st_mtim);
}

QString FolderItem::macType() const
{
    if (!isValid())
        return QString();
    QByteArray info;
    if (readXattr(m_path, kFinderInfoAttr, &info) && info.size() >= 8)
        return fourCharCode(info.left(4));
    if (readAppleDoubleEntry(sidecarPath(), kFinderInfoEntry, 32, &info, nullptr) && info.size() >= 8)
        return fourCharCode(info.left(4));
    return QString();
}

QString FolderItem::macCreator() const
{
    if (!isValid())
        return QString();
    QByteArray info;
    if (readXattr(m_path, kFinderInfoAttr, &info) && info.size() >= 8)
        return fourCharCode(info.mid(4, 4));
    if (readAppleDoubleEntry(sidecarPath(), kFinderInfoEntry, 32, &info, nullptr) && info.size() >= 8)
        return fourCharCode(info.mid(4, 4));
    return QString();
}

bool FolderItem::setMacTypeAndCreator(const QString &macType, const QString &macCreator) const
{
    if (!exists())
        return false;
    QByteArray typeBytes;
    QByteArray creatorBytes;
    if (!codeBytes(macType, &typeBytes) || !codeBytes(macCreator, &creatorBytes))
        return false;
    // Keep the rest of the Finder info (flags, location) when there is one.
    QByteArray info;
    if (!readXattr(m_path, kFinderInfoAttr, &info) || info.size() != 32)
        info = QByteArray(32, '\0');
    info.replace(0, 4, typeBytes);
    info.replace(4, 4, creatorBytes);
    return ::setxattr(nativePath(m_path).constData(), kFinderInfoAttr, info.constData(),
                      info.size(), 0) == 0;
}

QString FolderItem::sidecarPath() const
{
    const FolderItem folder = parent();
    if (!folder.isValid())
        return QString();
    return joinPath(folder.m_path, QLatin1String("._") + name());
}

bool makeFolders(const QString &path, QString *reason)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Each missing folder from the top down: the first that cannot be made gives the reason.
    int from = 1;
    while (from <= absolute.size()) {
        int end = absolute.indexOf(QLatin1Char('/'), from);
        if (end < 0)
            end = int(absolute.size());
        const QByteArray native = nativePath(absolute.left(end));
        from = end + 1;
        struct stat info;
        if (::stat(native.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            setReason(reason, ENOTDIR);
            return false;
        }
        // The user's own folders: readable by the user alone, as the base directory rules ask.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            setReason(reason, errno);
            return false;
        }
    }
    return true;
}

bool isUserBaseFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        const QString base = QStandardPaths::writableLocation(location);
        if (!base.isEmpty() && QDir::cleanPath(base) == folder)
            return true;
    }
    return false;
}

FolderItem preferencesFolder()
{
    return FolderItem(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

FolderItem applicationSupportFolder()
{
    return FolderItem(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

FolderItem temporaryFolder()
{
    return FolderItem(QDir::tempPath());
}

bool isTextPath(const QByteArray &nativePath)
{
    return QFile::encodeName(QFile::decodeName(nativePath)) == nativePath;
}

QString reachablePath(const QByteArray &nativePath)
{
    if (nativePath.isEmpty() || isTextPath(nativePath) || !nativePath.startsWith('/'))
        return QFile::decodeName(nativePath);
    // One link per path for the run, each in a folder of its own so that two paths whose last
    // elements read alike keep apart; removed with the private folder at exit.
    // Paths are made reachable on other threads too (a group edit's own): one at a time.
    static QMutex making;
    const QMutexLocker lock(&making);
    static QTemporaryDir links(QDir::tempPath() + QStringLiteral("/quillory-paths-XXXXXX"));
    // An end that leaves a thread waiting in the system runs no static destructor
    // (ProgramEnd): the folder goes all the same.
    [[maybe_unused]] static const int removedAtEnd = std::at_quick_exit([] { links.remove(); });
    static QHash<QByteArray, QString> made;
    if (const auto found = made.constFind(nativePath); found != made.cend())
        return *found;
    if (!links.isValid())
        return QString();
    const QByteArray last = nativePath.mid(nativePath.lastIndexOf('/') + 1);
    QString name = QFile::decodeName(last);
    if (name.isEmpty() || !FolderItem::isSafeChildName(name))
        name = QStringLiteral("folder");
    const QString holder = links.filePath(QString::number(made.size() + 1));
    if (!QDir().mkpath(holder))
        return QString();
    const QString link = holder + QLatin1Char('/') + name;
    if (::symlink(nativePath.constData(), QFile::encodeName(link).constData()) != 0)
        return QString();
    made.insert(nativePath, link);
    return link;
}

} // namespace platform
