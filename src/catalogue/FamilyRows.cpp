#include "catalogue/FamilyRows.h"

void addFamilyPair(platform::Listbox *list, const FamilyRow &row, const QString &sample)
{
    list->addRow(row.name);
    if (row.picture)
        list->setRowPicture(list->lastIndex(), row.picture);
    list->addRow(sample);
    const int sampleRow = list->lastIndex();
    list->setCell(sampleRow, 1, row.name);
    list->setCell(sampleRow, 2, row.path);
}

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

void writeFamilyRows(platform::Listbox *list, const FamilyRows &rows, const QString &sample)
{
    list->beginUpdate();
    if (list->listCount() > 0) // a listing that ran while this one let events run
        list->deleteAllRows();
    for (const FamilyRow &row : rows)
        addFamilyPair(list, row, sample);
    list->endUpdate();
}
