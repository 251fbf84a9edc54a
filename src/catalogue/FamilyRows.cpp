/*
 * Builds the main list's rows from the listed families, calling `pictureOf` once per family in
 * order, and reads the names back out of rows.
 */
#include "catalogue/FamilyRows.h"

FamilyRows withPictures(const grouplistings::ListedFamilies &listed,
                        const std::function<platform::PictureRef(const QString &path)> &pictureOf)
{
    FamilyRows rows;
    rows.reserve(listed.size());
    for (const grouplistings::Listed &family : listed)
        rows.push_back({family.name, family.path, pictureOf(family.path)});
    return rows;
}

QStringList familyNames(const FamilyRows &rows)
{
    QStringList names;
    names.reserve(qsizetype(rows.size()));
    for (const FamilyRow &row : rows)
        names.append(row.name);
    return names;
}
