#include "groups/GroupLists.h"

#include "platform/FontKit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSet>
#include <QSignalBlocker>

namespace grouplists {

bool isInstalled(const QString &family)
{
    platform::FontKit &kit = platform::FontKit::instance();
    if (family.isEmpty() || !kit.hasFamily(family))
        return false;
    const QString file = kit.familyFile(family);
    return !file.isEmpty() && QFileInfo::exists(file);
}

std::optional<QStringList> installedMembers(const QString &group)
{
    std::optional<QStringList> members = GroupStore::members(group);
    if (members)
        members->removeIf([](const QString &member) { return !isInstalled(member); });
    return members;
}

GroupStore::Result saveShown(const QString &group, const QStringList &shown)
{
    const std::optional<QStringList> before = GroupStore::members(group);
    if (!before)
        return GroupStore::existingName(group).isEmpty() ? GroupStore::Result::Missing : GroupStore::Result::Failed;
    QStringList written;
    // Whether a file member is written already is one look-up, whatever the group's size.
    QSet<QString> writtenNames;
    for (const QString &member : shown) {
        if (!member.isEmpty()) {
            written << member;
            writtenNames.insert(nameKey(member));
        }
    }
    for (const QString &member : *before) {
        if (!writtenNames.contains(nameKey(member)) && !isInstalled(member)) {
            written << member;
            writtenNames.insert(nameKey(member));
        }
    }
    return GroupStore::rewrite(group, written);
}

GroupStore::Result checkNewName(const QString &name)
{
    if (!GroupStore::isValidName(name))
        return GroupStore::Result::BadName;
    // Any other item of that name (a sub-folder, say) is no group, and is not replaced either.
    if (!GroupStore::existingName(name).isEmpty() || GroupStore::file(name).exists())
        return GroupStore::Result::Exists;
    return GroupStore::Result::Ok;
}

QString refusal(GroupStore::Result result, const QString &name, const QString &doing)
{
    switch (result) {
    case GroupStore::Result::Ok:
    case GroupStore::Result::Unchanged:
        return {};
    case GroupStore::Result::BadName:
        return QStringLiteral("'") + name
            + QStringLiteral("' cannot be a group name: a group name cannot contain \"/\" or begin with \".\".");
    case GroupStore::Result::Exists: {
        const QString existing = GroupStore::existingName(name);
        return QStringLiteral("A group named '") + (existing.isEmpty() ? name : existing)
            + QStringLiteral("' already exists.");
    }
    case GroupStore::Result::Missing:
        return QStringLiteral("The group '") + name + QStringLiteral("' no longer exists.");
    case GroupStore::Result::Failed:
        break;
    }
    return QStringLiteral("The group '") + name + QStringLiteral("' could not be ") + doing + QLatin1Char('.');
}

QString nameKey(const QString &name)
{
    return name.toCaseFolded();
}

int indexOfName(const QStringList &names, const QString &name, int from, bool last)
{
    int found = -1;
    for (int i = qMax(0, from); i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

void fillPopup(QComboBox *popup)
{
    const QSignalBlocker quiet(popup);
    popup->clear();
    popup->addItem(QStringLiteral("Select Group:"));
    popup->addItems(GroupStore::names());
    popup->setCurrentIndex(0);
}

void chooseRow(QComboBox *popup, int row, const std::function<void()> &change)
{
    if (popup->currentIndex() == row)
        change();
    else
        popup->setCurrentIndex(row);
}

} // namespace grouplists
