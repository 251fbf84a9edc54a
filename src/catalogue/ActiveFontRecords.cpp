#include "catalogue/ActiveFontRecords.h"

#include "catalogue/DictGlobals.h"
#include "platform/Text.h"

#include <algorithm>

namespace DictGlobals {

void dropActiveFontRecord(const QString &family)
{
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
        if (i > 0 && record && left.remove(record->fontName.toCaseFolded()))
            continue;
        kept << record;
    }
    aFonts = std::move(kept);
}

} // namespace DictGlobals

namespace folderfonts {

bool holdsFamily(const FontFile &file, const QString &family)
{
    for (const QStringList &names : file.faces) {
        for (const QString &name : names) {
            if (platform::text::equals(name, family))
                return true;
        }
    }
    return false;
}

bool copiesInstalled(const FontFile &file, const QSet<QString> &installed)
{
    if (file.faces.isEmpty())
        return false;
    return std::all_of(file.faces.cbegin(), file.faces.cend(), [&](const QStringList &names) {
        return installed.contains(names.first().toCaseFolded());
    });
}

namespace {

// The files of each family name (case-folded), in the folder's order: a family's files are
// looked up, not searched for among all the folder's files.
QHash<QString, QStringList> filesByFamily(const QList<FontFile> &files)
{
    QHash<QString, QStringList> byFamily;
    for (const FontFile &file : files) {
        QSet<QString> named; // a file once for each of its names
        for (const QStringList &names : file.faces) {
            for (const QString &name : names) {
                const QString key = name.toCaseFolded();
                if (!named.contains(key)) {
                    named.insert(key);
                    byFamily[key] << file.path;
                }
            }
        }
    }
    return byFamily;
}

Family familyOf(const QString &name, const QString &snapshotPath, const QHash<QString, QStringList> &byFamily)
{
    Family family{name, snapshotPath, byFamily.value(name.toCaseFolded())};
    if (family.files.isEmpty() && !snapshotPath.isEmpty())
        family.files << snapshotPath;
    // The row shows the snapshot's file of the first font when it is one of the folder's.
    if (!family.files.contains(family.path) && !family.files.isEmpty())
        family.path = family.files.first();
    return family;
}

} // namespace

QList<Family> listedFamilies(const QHash<QString, QString> &before, const QHash<QString, QString> &after,
                             const QList<FontFile> &files, const QStringList &carried)
{
    QList<Family> families;
    QSet<QString> seen;
    const QHash<QString, QStringList> byFamily = filesByFamily(files);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()))
            continue;
        families << familyOf(it.key(), it.value(), byFamily);
        seen.insert(it.key().toCaseFolded());
    }
    QSet<QString> inFolder;
    for (const FontFile &file : files)
        inFolder.insert(file.path);
    for (const QString &name : carried) {
        if (seen.contains(name.toCaseFolded()))
            continue;
        Family family = familyOf(name, after.value(name), byFamily);
        // Still in the folder only when one of its files is.
        family.files.removeIf([&](const QString &path) { return !inFolder.contains(path); });
        if (family.files.isEmpty())
            continue;
        if (!family.files.contains(family.path))
            family.path = family.files.first();
        families << family;
        seen.insert(name.toCaseFolded());
    }
    std::sort(families.begin(), families.end(), [](const Family &a, const Family &b) {
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return families;
}

const Family *Listing::family(const QString &wanted) const
{
    for (const Family &f : families) {
        if (f.name == wanted)
            return &f;
    }
    return nullptr;
}

QList<Move> movesFor(const Listing &listing, const QStringList &families)
{
    QList<Move> moves;
    QSet<QString> taken;
    for (const QString &name : families) {
        const Family *family = listing.family(name);
        if (!family)
            continue;
        for (const QString &path : family->files) {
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
    m_listings.erase(std::remove_if(m_listings.begin(), m_listings.end(),
                                    [&](const Listing &l) { return l.key == listing.key; }),
                     m_listings.end());
    m_listings << listing;
}

void ActivatedFontCache::filesMoved(const QSet<QString> &moved)
{
    for (Listing &listing : m_listings) {
        const auto gone = [&](const QString &path) {
            return moved.contains(path) || moved.contains(listing.realPaths.value(path, path));
        };
        for (Family &family : listing.families) {
            family.files.removeIf(gone);
            if (!family.files.isEmpty() && !family.files.contains(family.path))
                family.path = family.files.first();
        }
        listing.families.removeIf([](const Family &family) { return family.files.isEmpty(); });
    }
}

} // namespace folderfonts
