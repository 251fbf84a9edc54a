#pragma once

#include "catalogue/GroupListings.h"
#include "platform/Picture.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One family as a listing writes it: its name, its font file and its name row's picture.
struct FamilyRow {
    QString name;
    QString path;
    platform::PictureRef picture;
};
using FamilyRows = std::vector<FamilyRow>;

// The main list shows each family as a pair of rows, its name row and then its sample row:
// family f has rows 2f and 2f + 1. These are the only words for that pairing.
namespace familypair {

constexpr int nameRow(int family) { return 2 * family; }
constexpr int sampleRow(int family) { return 2 * family + 1; }
// The family a row shows (-1 for no row).
constexpr int familyOf(int row) { return row < 0 ? -1 : row / 2; }
constexpr bool isNameRow(int row) { return row >= 0 && row % 2 == 0; }
constexpr bool isSampleRow(int row) { return row >= 0 && row % 2 == 1; }
// The number of whole families in a list of `rowCount` rows.
constexpr int familyCount(int rowCount) { return rowCount < 0 ? 0 : rowCount / 2; }
// The sample row of the last whole family of a list of `rowCount` rows (-1 when none).
constexpr int lastSampleRow(int rowCount) { return familyCount(rowCount) > 0 ? sampleRow(familyCount(rowCount) - 1) : -1; }

} // namespace familypair

// The listed families as the main list's rows, each with the picture `pictureOf` gives its file.
FamilyRows withPictures(const grouplistings::ListedFamilies &listed,
                        const std::function<platform::PictureRef(const QString &path)> &pictureOf);

// The families' names, in order.
QStringList familyNames(const FamilyRows &rows);
