#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the group, ungrouped and collection views list, without a window: families in, the
// listed families with their files out.
namespace grouplistings {

// One listed family: its name as the view shows it, and its font file ("" for a collection).
struct Listed {
    QString name;
    QString path;
    bool operator==(const Listed &other) const { return name == other.name && path == other.path; }
};
using ListedFamilies = std::vector<Listed>;

// The file of a family's plain face, "" when no installed family has the name.
using FileOf = std::function<QString(const QString &family)>;
// Whether a family is left out (the style filter).
using LeaveOut = std::function<bool(const QString &family)>;
// The installed family a name stands for: a legacy per-style name ("DejaVu Sans Condensed")
// gives the family it belongs to; "" when the name is not installed.
using FamilyOf = std::function<QString(const QString &name)>;
// Called once for every family examined, listed or left out (and, for the Ungrouped listing, for
// every group member gathered first): the walk's chance to let events run.
using Breath = std::function<void()>;

// The installed families that no group names: whole names, letter case ignored; a member that
// is a legacy name of a family (given by `familyOf`) names that family. A family the filter
// leaves out, or that has no file, is not listed. Installed order is kept.
ListedFamilies ungroupedFamilies(const QStringList &installed, const QStringList &groupMembers,
                                 const FileOf &fileOf, const LeaveOut &leaveOut = {},
                                 const Breath &breath = {}, const FamilyOf &familyOf = {});

// A group's members that are installed, as the file spells them (not trimmed), in file order;
// empty entries are none, and a member written twice is listed twice. A member that is a
// legacy name of a family (given by `familyOf`) is listed under the family's name.
ListedFamilies groupFamilies(const QStringList &entries, const FileOf &fileOf, const Breath &breath = {},
                             const FamilyOf &familyOf = {});

// A collection's names as it gives them, installed or not, with no file.
ListedFamilies collectionFamilies(const QStringList &names);

// The status lines.
QString ungroupedStatus(int count, bool filtered);
QString groupStatus(const QString &group, int count);

// What the collection scripts answer: one name per line (a name never holds a line end),
// each trimmed. The collections keep their positions (the fonts script counts them); a
// collection's families leave out empty lines. The empty text holds none.
QStringList collectionNames(const QString &scriptResult);
QStringList collectionFontNames(const QString &scriptResult);

} // namespace grouplistings
