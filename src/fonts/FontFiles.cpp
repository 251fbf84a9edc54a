#include "fonts/FontFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fonts {

namespace {

// A font of at most this size is read whole and its faces asked of fontconfig from memory:
// FreeType maps a file it opens by name, and unmapping it at each close (with the processors
// told to forget the mapping) costs more than the read when thousands of files are read in turn.
constexpr qint64 kReadWhole = 4 * 1024 * 1024;

// The family names of a face as fontconfig reads them, in its order, each once.
QStringList familyNames(FcPattern *pattern)
{
    QStringList names;
    FcChar8 *name = nullptr;
    for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        const QString family = QString::fromUtf8(reinterpret_cast<const char *>(name));
        if (!family.isEmpty() && !names.contains(family))
            names << family;
    }
    return names;
}

// The faces of a font file read into memory; false when FreeType cannot open it so.
bool facesFromMemory(const QByteArray &file, const QByteArray &bytes, QList<QStringList> &faces)
{
    // One library for the thread that reads (the GUI thread).
    thread_local FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    if (!library)
        return false;
    FT_Long count = 1;
    for (FT_Long index = 0; index < count; ++index) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(bytes.constData()), FT_Long(bytes.size()),
                               index, &face)
                != 0
            || !face)
            return index > 0;
        count = face->num_faces;
        // Named instances of a variable font repeat the face's names: the face alone.
        if (FcPattern *pattern = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8 *>(file.constData()),
                                                     unsigned(index), nullptr)) {
            const QStringList names = familyNames(pattern);
            if (!names.isEmpty() && !faces.contains(names))
                faces << names;
            FcPatternDestroy(pattern);
        }
        FT_Done_Face(face);
    }
    return true;
}

} // namespace

QList<QStringList> fontFileFaceFamilies(const QString &path)
{
    QList<QStringList> faces;
    const QByteArray file = QFile::encodeName(path);
    QFile whole(path);
    if (whole.size() <= kReadWhole && whole.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = whole.readAll();
        if (facesFromMemory(file, bytes, faces))
            return faces;
        faces.clear();
    }
    FcFontSet *set = FcFontSetCreate();
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8 *>(file.constData()), -1, nullptr, nullptr, set);
    for (int i = 0; i < set->nfont; ++i) {
        // Named instances of a variable font repeat the face's names.
        const QStringList names = familyNames(set->fonts[i]);
        if (!names.isEmpty() && !faces.contains(names))
            faces << names;
    }
    FcFontSetDestroy(set);
    return faces;
}

namespace {

struct Entry
{
    QByteArray name;
    QString text;
};

bool isText(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

QString escaped(const QByteArray &name)
{
    QString out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && byte >= 0x20)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// A path as text, when it is text; else with its bad bytes as \xNN.
QString shown(const QByteArray &path)
{
    return isText(path) ? QFile::decodeName(path) : escaped(path);
}

// `realPath`: the file with its links resolved, when the caller knows it; otherwise it is
// resolved here.
WalkedFile walkedFile(const QByteArray &path, const struct stat &info, const QByteArray &realPath = {})
{
    WalkedFile file;
    file.path = QFile::decodeName(path);
    // A real path that is not text (reached through a link of reachablePath) cannot be opened
    // by Qt: the walked path, which reaches the same file, stands for it.
    if (!realPath.isEmpty()) {
        file.realPath = isText(realPath) ? QFile::decodeName(realPath) : file.path;
    } else {
        char *resolved = ::realpath(path.constData(), nullptr);
        file.realPath = resolved && isText(resolved) ? QFile::decodeName(resolved) : file.path;
        free(resolved);
    }
    file.size = info.st_size;
    file.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return file;
}

QByteArray realInside(const QByteArray &realDir, const QByteArray &name)
{
    return realDir.endsWith('/') ? realDir + name : realDir + '/' + name;
}

// `start`: the walked folder, whose sub-folders' paths name an unreadable file.
void walk(const QByteArray &dir, const QByteArray &start, bool nested, QSet<QByteArray> &visited, FolderWalk &result,
          const std::function<bool()> &breathe)
{
    char *real = ::realpath(dir.constData(), nullptr);
    const QByteArray key = real ? QByteArray(real) : dir;
    const bool resolved = real != nullptr;
    free(real);
    if (visited.contains(key))
        return;
    visited.insert(key);

    std::vector<Entry> entries;
    DIR *d = ::opendir(dir.constData());
    if (!d) {
        // A folder the user may not read is said, not left out silently.
        if (errno == EACCES || errno == EPERM)
            result.unopened.push_back({dir == start ? QString() : shown(dir.mid(start.size() + 1)),
                                       QString::fromLocal8Bit(std::strerror(errno))});
    } else {
        while (dirent *e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name == "." || name == "..")
                continue;
            entries.push_back({name, QFile::decodeName(name)});
        }
        ::closedir(d);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const bool hiddenA = a.name.startsWith('.');
        const bool hiddenB = b.name.startsWith('.');
        if (hiddenA != hiddenB)
            return hiddenB;
        const int order = QString::compare(a.text, b.text, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });

    for (const Entry &entry : entries) {
        if (result.stopped)
            return;
        const QByteArray path = dir + '/' + entry.name;
        // An entry that is no link lies where the folder really is: only links are resolved
        // one by one.
        struct stat info;
        if (::lstat(path.constData(), &info) != 0)
            continue;
        const bool link = S_ISLNK(info.st_mode);
        if (link && ::stat(path.constData(), &info) != 0)
            continue; // a dangling link
        if (S_ISDIR(info.st_mode)) {
            if (nested)
                walk(path, start, nested, visited, result, breathe);
        } else if (S_ISREG(info.st_mode)) {
            if (!isText(path)) // named from the walked folder: the name that is not text may be a sub-folder's
                result.unreadable << escaped(path.mid(start.size() + 1));
            else if (::faccessat(AT_FDCWD, path.constData(), R_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
                result.unopened.push_back({shown(path.mid(start.size() + 1)), QString::fromLocal8Bit(std::strerror(errno))});
            else
                result.files << walkedFile(path, info, link || !resolved ? QByteArray() : realInside(key, entry.name));
        }
        if (breathe && !breathe())
            result.stopped = true;
    }
}

} // namespace

FolderWalk walkFolder(const QString &path, bool nested, const std::function<bool()> &breathe)
{
    FolderWalk result;
    const QByteArray start = QFile::encodeName(QDir::cleanPath(path));
    struct stat info;
    if (start.isEmpty() || ::stat(start.constData(), &info) != 0)
        return result;
    if (S_ISDIR(info.st_mode)) {
        QSet<QByteArray> visited;
        walk(start, start, nested, visited, result, breathe);
    } else if (S_ISREG(info.st_mode)) {
        result.files << walkedFile(start, info);
    }
    return result;
}

QByteArray FolderWalk::signature() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const WalkedFile &file : files) {
        hash.addData(QFile::encodeName(file.path));
        hash.addData(QByteArray::number(file.size) + ':' + QByteArray::number(file.modified) + '\n');
    }
    for (const QString &name : unreadable)
        hash.addData(name.toUtf8() + '\n');
    for (const Unopened &item : unopened)
        hash.addData("unopened:" + item.path.toUtf8() + '\n');
    return hash.result();
}

} // namespace fonts
