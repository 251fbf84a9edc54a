#include "catalogue/FavoriteFolderFile.h"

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

bool storable(const Favourite &favourite)
{
    return !holdsBreak(favourite.name) && !holdsBreak(favourite.path);
}

bool usablePath(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

} // namespace favouritefolders
