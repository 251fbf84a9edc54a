/*
 * Reads and writes favourite-folder lines, splitting each on "#@#" into a name and a path, either
 * as text or as raw bytes whose original line is kept for writing back.
 */
#include "catalogue/FavoriteFolderFile.h"

#include "platform/FolderItem.h"
#include "platform/TextStreams.h"

#include <QDir>

namespace favouritefolders {

namespace {
const QString kSeparator = QStringLiteral("#@#");

bool holdsBreak(const QString &text)
{
    return text.contains(kSeparator) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
} // namespace

QList<Favourite> parse(const QStringList &fileLines)
{
    QList<Favourite> favourites;
    for (const QString &line : fileLines) {
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(kSeparator);
        // value() gives an empty string for a missing part, and parts after the second are
        // dropped: "Fonts#@#/fonts#@#x" gives the name "Fonts" and the path "/fonts".
        favourites << Favourite{parts.value(0), parts.value(1)};
    }
    return favourites;
}

QStringList lines(const QList<Favourite> &favourites)
{
    QStringList out;
    for (const Favourite &favourite : favourites)
        out << favourite.name + kSeparator + favourite.path;
    return out;
}

QList<ReadFavourite> parseLines(const QList<QByteArray> &fileLines)
{
    static const QByteArray separator = kSeparator.toUtf8();
    QList<ReadFavourite> favourites;
    for (const QByteArray &line : fileLines) {
        if (line.isEmpty())
            continue;
        const qsizetype first = line.indexOf(separator);
        const QByteArray name = first < 0 ? line : line.left(first);
        QByteArray path;
        if (first >= 0) {
            const qsizetype start = first + separator.size();
            const qsizetype second = line.indexOf(separator, start);
            // Without a second separator the path runs to the line's end.
            path = second < 0 ? line.mid(start) : line.mid(start, second - start);
        }
        favourites << ReadFavourite{{platform::decodeLine(name), platform::reachablePath(path)}, line};
    }
    return favourites;
}

QByteArray lineBytes(const Favourite &favourite, const QByteArray &readFrom)
{
    // Bytes that were read are written back unchanged, keeping extra fields and bytes that are not
    // text.
    if (!readFrom.isEmpty())
        return readFrom;
    return lines({favourite}).constFirst().toUtf8();
}

bool storable(const Favourite &favourite)
{
    // Both fields are checked, since a separator or break in either would split or shift the line
    // when it is read back.
    return !holdsBreak(favourite.name) && !holdsBreak(favourite.path);
}

bool usablePath(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

} // namespace favouritefolders
