#pragma once

// The favourite folders file ("FavoriteFontFolders" in the data folder) as plain values: one
// "name#@#path" line per favourite, in the sidebar's order.

#include <QByteArray>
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

// A favourite as its line was read. Paths are bytes on Linux: the path is the folder's path as
// one Qt can open (a path whose bytes are not text is reached through platform::reachablePath),
// and `line` keeps the bytes of the whole line, written back as they were (fields after the
// path, a line without "#@#").
struct ReadFavourite
{
    Favourite favourite;
    QByteArray line;
};
// The favourites of the file's non-empty lines (their bytes), read as parse() reads lines.
QList<ReadFavourite> parseLines(const QList<QByteArray> &fileLines);
// The bytes of a favourite's line: those it was read from when it has them, else its text.
QByteArray lineBytes(const Favourite &favourite, const QByteArray &readFrom);

// Whether a favourite reads back from the file as itself: neither its name nor its path holds
// "#@#" or a line break.
bool storable(const Favourite &favourite);
// A stored path is used only when it is absolute (a relative one would name a folder relative
// to wherever the program was started).
bool usablePath(const QString &path);

} // namespace favouritefolders
