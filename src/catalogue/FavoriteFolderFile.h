#pragma once

// The favourite folders file ("FavoriteFontFolders" in the data folder) as plain values: one
// "name#@#path" line per favourite, in the sidebar's order.

#include <QList>
#include <QString>
#include <QStringList>

namespace favouritefolders {

struct Favourite
{
    QString name;
    QString path;
    bool operator==(const Favourite &) const = default;
};

// The favourites of the file's lines: empty lines are skipped; the name is the text before the
// first "#@#", the path the text up to the second (none: all name, no path).
QList<Favourite> parse(const QStringList &lines);
// The file's lines.
QStringList lines(const QList<Favourite> &favourites);

// Whether a favourite reads back from the file as itself: neither its name nor its path holds
// "#@#" or a line break.
bool storable(const Favourite &favourite);
// A stored path is used only when it is absolute (a relative one would name a folder relative
// to wherever the program was started).
bool usablePath(const QString &path);

} // namespace favouritefolders
