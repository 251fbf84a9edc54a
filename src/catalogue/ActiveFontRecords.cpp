/*
 * Keeps the activated-font records and the uninstalled-folder listings in step: records in
 * DictGlobals::aFonts are dropped by family name, and folder listings are built and updated as
 * plain values. listedFamilies turns two installed-font snapshots and a folder's files into sorted
 * Family rows, through a FileIndex of the faces' names. relisting compares a fresh walk with a
 * cached Listing so that only new or changed files are read again. movesFor and familiesLeaving
 * turn a Listing into the files Install moves and the families those moves empty.
 * ActivatedFontCache keeps one Listing per folder key and prunes them through filesMoved, which
 * also invalidates the name index that Listing::family rebuilds lazily.
 */
#include "catalogue/ActiveFontRecords.h"

#include "catalogue/DictGlobals.h"
#include "fonts/FontFiles.h"
#include "platform/Text.h"

#include <algorithm>

namespace DictGlobals {

void dropActiveFontRecord(const QString &family)
{
    // Starts at 1 because slot 0 holds the empty placeholder record; null records are passed over,
    // and only the first match is removed before returning.
    for (qsizetype i = 1; i < aFonts.size(); ++i) {
        const auto &record = aFonts.at(i);
        if (record && platform::text::equals(record->fontName, family)) {
            aFonts.removeAt(i);
            return;
        }
    }
}

void dropActiveFontRecords(const QStringList &families)
{
    // One pass over the records, each name dropping its first record as the single drop does.
    QSet<QString> left;
    for (const QString &family : families)
        left.insert(family.toCaseFolded());
    if (left.isEmpty())
        return;
    QList<std::shared_ptr<activeFonts>> kept;
    kept.reserve(aFonts.size());
    for (qsizetype i = 0; i < aFonts.size(); ++i) {
        const auto &record = aFonts.at(i);
        // remove() succeeds once per name, so only the first record of each name is skipped; slot
        // 0 and null records are always kept.
        if (i > 0 && record && left.remove(record->fontName.toCaseFolded()))
            continue;
        kept << record;
    }
    aFonts = std::move(kept);
}

} // namespace DictGlobals

namespace folderfonts {

bool copiesInstalled(const FontFile &file, const QSet<QString> &installed)
{
    // A file with no faces read is never counted as a copy.
    if (file.faces.isEmpty())
        return false;
    return std::all_of(file.faces.cbegin(), file.faces.cend(), [&](const QStringList &names) {
        // Only each face's first family name is checked, case folded, against the installed set.
        return installed.contains(names.first().toCaseFolded());
    });
}

namespace {

// The folder's files by the names their faces bear (case folded), each file once under a name,
// in the folder's order; and the folder's paths.
struct FileIndex
{
    QHash<QString, QList<qsizetype>> byName;
    QSet<QString> paths;

    explicit FileIndex(const QList<FontFile> &files)
    {
        paths.reserve(files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const FontFile &file = files.at(i);
            paths.insert(file.path);
            for (const QStringList &names : file.faces) {
                for (const QString &name : names) {
                    QList<qsizetype> &holders = byName[name.toCaseFolded()];
                    // Files are visited in rising index order, so checking the last holder is
                    // enough to add each file once per name, even when several of its faces share
                    // that name.
                    if (holders.isEmpty() || holders.constLast() != i)
                        holders << i;
                }
            }
        }
    }
};

Family familyOf(const QString &name, const QString &snapshotPath, const QList<FontFile> &files,
                const FileIndex &index)
{
    Family family{name, snapshotPath, {}};
    for (const qsizetype i : index.byName.value(name.toCaseFolded()))
        family.files << files.at(i).path;
    // With no folder file holding the name, the snapshot's own file is used, so the family still
    // has a file to show.
    if (family.files.isEmpty() && !snapshotPath.isEmpty())
        family.files << snapshotPath;
    // The row shows the snapshot's file of the first font when it is one of the folder's.
    if (!family.files.contains(family.path) && !family.files.isEmpty())
        family.path = family.files.first();
    return family;
}

} // namespace

QList<Family> listedFamilies(const QHash<QString, QString> &before, const QHash<QString, QString> &after,
                             const QList<FontFile> &files, const QStringList &carried, const Breath &breath)
{
    const FileIndex index(files);
    // An empty Breath never stops the listing; one that returns false ends it with the families
    // gathered so far, unsorted.
    const auto goOn = [&breath] { return !breath || breath(); };
    QList<Family> families;
    QSet<QString> seen;
    // Only families new in `after` are listed, because a name also in `before` was installed
    // already; `seen` keeps them case folded so a carried name is not listed twice.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!goOn())
            return families;
        if (before.contains(it.key()))
            continue;
        families << familyOf(it.key(), it.value(), files, index);
        seen.insert(it.key().toCaseFolded());
    }
    for (const QString &name : carried) {
        if (!goOn())
            return families;
        if (seen.contains(name.toCaseFolded()))
            continue;
        // A carried family takes its snapshot file when `after` still has it, else an empty path;
        // with no folder file either, it is skipped below.
        Family family = familyOf(name, after.value(name), files, index);
        // Still in the folder only when one of its files is.
        family.files.removeIf([&](const QString &path) { return !index.paths.contains(path); });
        if (family.files.isEmpty())
            continue;
        // The shown file may have been pruned above, so the row moves to the first file left.
        if (!family.files.contains(family.path))
            family.path = family.files.first();
        families << family;
        seen.insert(name.toCaseFolded());
    }
    // Names equal when case is ignored are ordered case-sensitively, giving a total order: "ABC"
    // sorts before "abc" because 'A' precedes 'a'.
    std::sort(families.begin(), families.end(), [](const Family &a, const Family &b) {
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return families;
}

Relisting relisting(const Listing *previous, const QList<fonts::WalkedFile> &walked)
{
    Relisting result;
    result.files.reserve(walked.size());
    for (const fonts::WalkedFile &file : walked) {
        const ListedFile *before = nullptr;
        if (previous) {
            const auto it = previous->files.constFind(file.path);
            if (it != previous->files.constEnd())
                before = &*it;
        }
        // A file counts as unchanged only when the previous listing has its path with the same
        // size, modification time and real path; its faces are then reused.
        const bool same = before && before->size == file.size && before->modified == file.modified
            && before->realPath == file.realPath;
        // New files are read but not reported as changed, while changed ones are both. Each toRead
        // entry is the index the file gets in result.files, taken before the append: a new third
        // file adds 2.
        if (before && !same)
            result.changed << file.path;
        if (!same)
            result.toRead << result.files.size();
        result.files << FontFile{file.path, file.realPath, same ? before->faces : QList<QStringList>{}};
    }
    // Without a previous listing nothing is removed and every file is to read.
    if (previous) {
        QSet<QString> walkedPaths;
        walkedPaths.reserve(walked.size());
        for (const fonts::WalkedFile &file : walked)
            walkedPaths.insert(file.path);
        for (auto it = previous->files.cbegin(); it != previous->files.cend(); ++it) {
            if (!walkedPaths.contains(it.key()))
                result.removed << it.key();
        }
        // Sorted because the hash order of previous->files is not fixed.
        result.removed.sort();
    }
    return result;
}

const Family *Listing::family(const QString &wanted) const
{
    const auto lookUp = [&]() -> const Family * {
        // byName can be stale after families have left, so the index is checked against the bounds
        // and against the name it points at.
        const qsizetype at = byName.value(wanted, -1);
        return at >= 0 && at < families.size() && families.at(at).name == wanted ? &families.at(at) : nullptr;
    };
    // A matching count means the index was built for this many families, so a name missing from it
    // is taken as absent; a name present but pointing elsewhere falls through to a rebuild.
    if (indexedCount == families.size()) {
        if (const Family *found = lookUp())
            return found;
        if (!byName.contains(wanted))
            return nullptr;
    }
    // The rebuild walks from the end so that earlier indices overwrite later ones: for families A,
    // B, A, A is inserted at 2 and then at 0.
    byName.clear();
    byName.reserve(families.size());
    // The first of a name, as a search from the top finds it.
    for (qsizetype i = families.size() - 1; i >= 0; --i)
        byName.insert(families.at(i).name, i);
    indexedCount = families.size();
    return lookUp();
}

QList<Move> movesFor(const Listing &listing, const QStringList &families)
{
    QList<Move> moves;
    QSet<QString> taken;
    for (const QString &name : families) {
        const Family *family = listing.family(name);
        // Names not in the listing are skipped.
        if (!family)
            continue;
        for (const QString &path : family->files) {
            // Files are deduplicated by the file itself, with a path missing from realPaths
            // standing for itself; two links to one file give one Move, kept with the first path
            // met.
            const QString real = listing.realPaths.value(path, path);
            if (taken.contains(real))
                continue;
            taken.insert(real);
            moves << Move{path, real};
        }
    }
    return moves;
}

QStringList familiesLeaving(const Listing &listing, const QSet<QString> &moved)
{
    QStringList leaving;
    for (const Family &family : listing.families) {
        // A family with no files never counts as leaving.
        if (!family.files.isEmpty()
            && std::all_of(family.files.cbegin(), family.files.cend(),
                           [&](const QString &path) { return moved.contains(path); }))
            leaving << family.name;
    }
    return leaving;
}

const Listing *ActivatedFontCache::find(const QString &key) const
{
    for (const Listing &listing : m_listings) {
        if (listing.key == key)
            return &listing;
    }
    return nullptr;
}

void ActivatedFontCache::store(const Listing &listing)
{
    // The earlier listing of the same key is removed, so the new one goes to the end of the order.
    m_listings.erase(std::remove_if(m_listings.begin(), m_listings.end(),
                                    [&](const Listing &l) { return l.key == listing.key; }),
                     m_listings.end());
    m_listings << listing;
}

void ActivatedFontCache::filesMoved(const QSet<QString> &moved)
{
    for (Listing &listing : m_listings) {
        const auto gone = [&](const QString &path) {
            // A file is gone when either its listed path or its real path was moved.
            return moved.contains(path) || moved.contains(listing.realPaths.value(path, path));
        };
        for (Family &family : listing.families) {
            family.files.removeIf(gone);
            if (!family.files.isEmpty() && !family.files.contains(family.path))
                family.path = family.files.first();
        }
        listing.families.removeIf([](const Family &family) { return family.files.isEmpty(); });
        // -1 never equals a size, so the next family() call rebuilds byName.
        listing.indexedCount = -1;
        // The file table drops gone files too, so a later relisting does not report them as
        // removed.
        for (auto it = listing.files.begin(); it != listing.files.end();) {
            if (gone(it.key()))
                it = listing.files.erase(it);
            else
                ++it;
        }
    }
}

} // namespace folderfonts
