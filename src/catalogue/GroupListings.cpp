#include "catalogue/GroupListings.h"

#include "platform/Text.h"

#include <QSet>

namespace grouplistings {

namespace {

void breathe(const Breath &breath)
{
    if (breath)
        breath();
}

// The family a member stands for when it is a legacy name of one, else "".
QString familyOfLegacyName(const QString &member, const FamilyOf &familyOf)
{
    if (!familyOf)
        return {};
    const QString family = familyOf(member);
    return family.compare(member, Qt::CaseInsensitive) == 0 ? QString() : family;
}

} // namespace

ListedFamilies ungroupedFamilies(const QStringList &installed, const QStringList &groupMembers,
                                 const FileOf &fileOf, const LeaveOut &leaveOut, const Breath &breath,
                                 const FamilyOf &familyOf)
{
    QSet<QString> grouped;
    for (const QString &member : groupMembers) {
        // A group may hold hundreds of thousands of lines: each member breathes too.
        breathe(breath);
        grouped.insert(member.toCaseFolded());
        const QString family = familyOfLegacyName(member, familyOf);
        if (!family.isEmpty())
            grouped.insert(family.toCaseFolded());
    }

    ListedFamilies listed;
    for (const QString &family : installed) {
        // Every family examined breathes, also one left out: a long run of grouped or
        // filtered families still lets events run.
        breathe(breath);
        if (grouped.contains(family.toCaseFolded()))
            continue;
        if (leaveOut && leaveOut(family))
            continue;
        const QString path = fileOf(family);
        if (!path.isEmpty())
            listed.push_back({family, path});
    }
    return listed;
}

ListedFamilies groupFamilies(const QStringList &entries, const FileOf &fileOf, const Breath &breath,
                             const FamilyOf &familyOf)
{
    ListedFamilies listed;
    for (const QString &entry : entries) {
        breathe(breath);
        if (entry.isEmpty())
            continue;
        const QString path = fileOf(entry);
        if (path.isEmpty())
            continue;
        // The line as written, unless it is a legacy name: then the family it belongs to.
        const QString family = familyOfLegacyName(entry, familyOf);
        listed.push_back({family.isEmpty() ? entry : family, path});
    }
    return listed;
}

ListedFamilies collectionFamilies(const QStringList &names)
{
    ListedFamilies listed;
    listed.reserve(size_t(names.size()));
    for (const QString &name : names)
        listed.push_back({name, QString()});
    return listed;
}

QString ungroupedStatus(int count, bool filtered)
{
    return QStringLiteral("Ungrouped Fonts: ") + QString::number(count)
           + (filtered ? QStringLiteral(" (filtered)") : QStringLiteral(" (unfiltered)"));
}

QString groupStatus(const QString &group, int count)
{
    return platform::text::nameInLine(group) + QStringLiteral(": ") + QString::number(count) + QStringLiteral(" fonts");
}

QStringList collectionNames(const QString &scriptResult)
{
    QStringList names;
    if (scriptResult.isEmpty())
        return names;
    for (const QString &line : scriptResult.split(QLatin1Char('\n')))
        names << line.trimmed();
    return names;
}

QStringList collectionFontNames(const QString &scriptResult)
{
    QStringList names = collectionNames(scriptResult);
    names.removeAll(QString());
    return names;
}

} // namespace grouplistings
