#pragma once

// What a folder of uninstalled fonts lists and what Install moves, as plain values: no window,
// no control. The main window's folder methods fill these from the folder walk and the font
// kit, and write the main list from them.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace fonts {
struct WalkedFile;
}

namespace DictGlobals {

// Drops the first record of the family from aFonts, searching from index 1; nothing happens
// when no record has that name.
void dropActiveFontRecord(const QString &family);
// The same for many families at once, in one pass over the records.
void dropActiveFontRecords(const QStringList &families);

} // namespace DictGlobals

namespace folderfonts {

// A font file of a listed folder with the family names of each of its faces.
struct FontFile
{
    QString path;     // in the listed folder
    QString realPath; // symbolic links resolved: the file a move takes
    QList<QStringList> faces;
};

// A family of a folder listing: its name, the file its row shows (that of its first font) and
// every file of the folder that holds the family.
struct Family
{
    QString name;
    QString path;
    QStringList files;
    bool operator==(const Family &) const = default;
};

// A copy of installed fonts: every face's first family name is one of `installed` (case
// folded). Such a file is not activated, so an installed family keeps its installed file.
bool copiesInstalled(const FontFile &file, const QSet<QString> &installed);

// Called once for each family a listing handles: false stops the listing (its result is then
// cut short, and the caller drops it).
using Breath = std::function<bool()>;

// The families a first listing shows: those the after-activation snapshot has and the one
// before lacks, and the `carried` families (an earlier listing of the folder) that a file of
// the folder still holds; each with its files in the folder, sorted by name ignoring case.
// Linear in the files and the families: the files are indexed by their faces' names once.
QList<Family> listedFamilies(const QHash<QString, QString> &before, const QHash<QString, QString> &after,
                             const QList<FontFile> &files, const QStringList &carried = {},
                             const Breath &breath = {});

// A file of a listed folder as its listing read it: what the walk saw of it then, and its faces.
struct ListedFile
{
    QString realPath;
    qint64 size = 0;
    qint64 modified = 0;
    QList<QStringList> faces;
};

// One folder's listing in the activated-font cache.
struct Listing
{
    QString key;          // the folder's path, symbolic links resolved
    QString name;         // the folder's name
    QByteArray signature; // of the folder's files when listed: the entry holds while it is unchanged
    QList<Family> families;
    QHash<QString, QString> realPaths; // a family file -> the file itself
    // Every file of the folder when listed, by its path: a changed folder is listed again by
    // what changed.
    QHash<QString, ListedFile> files = {};

    // The family of that name (exactly), or nullptr.
    const Family *family(const QString &name) const;

    // family()'s own: where each family is in `families`, made again at a look-up once they
    // changed (families only ever leave a listing, so a changed count tells).
    mutable QHash<QString, qsizetype> byName = {};
    mutable qsizetype indexedCount = -1;
};

// A folder's files against its last listing: each file with its faces, those of a file the
// listing read unchanged (same size, time and real file) taken from it.
struct Relisting
{
    QList<FontFile> files;  // in the walk's order
    QList<qsizetype> toRead; // the files (indices) whose faces are still to be read: new or changed
    QStringList changed;     // the paths of the files listed before that have changed since
    QStringList removed;     // the paths of the files listed before that the folder no longer has
};
Relisting relisting(const Listing *previous, const QList<fonts::WalkedFile> &walked);

// The files Install moves for the chosen families of a listing, each once (a collection that
// holds several chosen families, or a file reached twice through links, is one file), in the
// order of the families.
struct Move
{
    QString path;
    QString realPath;
};
QList<Move> movesFor(const Listing &listing, const QStringList &families);

// The families of a listing all of whose files have left the folder (by `moved`, paths as the
// listing holds them).
QStringList familiesLeaving(const Listing &listing, const QSet<QString> &moved);

// The activated-font cache: every folder listed in this run, in listing order.
class ActivatedFontCache
{
public:
    // The listing of the folder, or nullptr when it was not listed in this run.
    const Listing *find(const QString &key) const;
    // Keeps a listing; an earlier one of the same folder is replaced.
    void store(const Listing &listing);
    // Files have left their folders: every listing forgets them; a family left without files
    // leaves its listing.
    void filesMoved(const QSet<QString> &moved);
    void clear() { m_listings.clear(); }
    bool isEmpty() const { return m_listings.isEmpty(); }

private:
    QList<Listing> m_listings;
};

} // namespace folderfonts
