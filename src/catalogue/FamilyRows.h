#pragma once

#include "catalogue/GroupListings.h"
#include "platform/Listbox.h"
#include "platform/Picture.h"

#include <QString>
#include <QStringList>
#include <vector>

// One family as a listing writes it: its name, its font file and its name row's picture.
struct FamilyRow {
    QString name;
    QString path;
    platform::PictureRef picture;
};
using FamilyRows = std::vector<FamilyRow>;

// The listed families as the main list's rows, each with the picture `pictureOf` gives its file.
FamilyRows withPictures(const grouplistings::ListedFamilies &listed,
                        const std::function<platform::PictureRef(const QString &path)> &pictureOf);

// The families' names, in order.
QStringList familyNames(const FamilyRows &rows);

// Adds the two rows of one family to the main list: the name row (family name, picture) and
// the sample row (sample text, family name, file path).
void addFamilyPair(platform::Listbox *list, const FamilyRow &row, const QString &sample);

// Replaces the list's rows with the pairs of the families, in one batch.
void writeFamilyRows(platform::Listbox *list, const FamilyRows &rows, const QString &sample);
