#include "groups/GroupMembership.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/FontKit.h"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <system_error>

GroupMembership &GroupMembership::instance()
{
    static QPointer<GroupMembership> index;
    if (!index)
        index = new GroupMembership(&CatalogueState::instance());
    return *index;
}

GroupMembership::GroupMembership(QObject *parent)
    : QObject(parent)
{
    // The watcher tells every change, the program's own writes among them (a change within the
    // same tick of the folder's clock too, which its time stamp cannot tell).
    GroupsWatcher::instance();
}

GroupMembership::FolderStamp GroupMembership::stampNow()
{
    FolderStamp stamp;
    const platform::FolderItem folder = GroupStore::folder();
    if (!folder.isValid())
        return stamp;
    stamp.path = folder.absolutePath();
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(stamp.path).toStdString()), error);
    stamp.present = !error;
    if (stamp.present)
        stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch());
    return stamp;
}

bool GroupMembership::upToDate()
{
    // A legacy name resolves through the font kit's index as it stands now.
    platform::FontKit &kit = platform::FontKit::instance();
    kit.warmUp();
    return m_valid && kit.rebuildCount() == m_fontIndexBuilds && stampNow() == m_stamp;
}

void GroupMembership::rebuild()
{
    m_stamp = stampNow();
    m_groups.clear();
    m_naming.clear();
    m_namesOf.clear();
    for (const GroupStore::Group &group : GroupStore::allGroups()) {
        m_groups << group.name;
        m_namesOf.append(QStringList());
        addLines(int(m_groups.size()) - 1, group.entries.value_or(QStringList()));
    }
    m_fontIndexBuilds = platform::FontKit::instance().rebuildCount();
    m_valid = true;
    ++m_rebuilds;
}

void GroupMembership::addLines(int at, const QStringList &entries)
{
    platform::FontKit &kit = platform::FontKit::instance();
    QStringList &names = m_namesOf[at];
    const auto index = [this, at, &names](const QString &key) {
        // In folder order: a group read again alone takes its place among the others.
        QList<int> &holders = m_naming[key];
        holders.insert(std::upper_bound(holders.begin(), holders.end(), at), at);
        names << key;
    };
    for (const QString &member : entries) {
        if (member.isEmpty())
            continue;
        const QString key = member.toCaseFolded();
        index(key);
        // A legacy name names its family too (once: the family may be the name itself).
        const QString family = kit.familyName(member).toCaseFolded();
        if (!family.isEmpty() && family != key)
            index(family);
    }
}

void GroupMembership::removeLines(int at)
{
    for (const QString &key : std::as_const(m_namesOf[at])) {
        auto found = m_naming.find(key);
        if (found == m_naming.end())
            continue;
        found->removeOne(at);
        if (found->isEmpty())
            m_naming.erase(found);
    }
    m_namesOf[at].clear();
}

void GroupMembership::follow(const GroupChanges &changes)
{
    if (!m_valid)
        return;
    if (changes.namesChanged) {
        invalidate();
        return;
    }
    for (const QString &group : changes.groups) {
        const int at = int(m_groups.indexOf(group));
        if (at < 0) {
            invalidate();
            return;
        }
        removeLines(at);
        addLines(at, GroupStore::entries(group).value_or(QStringList()));
    }
    // The store's writes move the folder's time (a file renamed over the group's): that change
    // is this one.
    m_stamp = stampNow();
}

QStringList GroupMembership::groupsNaming(const QString &family)
{
    if (!upToDate())
        rebuild();
    QStringList names;
    if (family.isEmpty())
        return names;
    const auto found = m_naming.constFind(family.toCaseFolded());
    if (found == m_naming.constEnd())
        return names;
    names.reserve(found->size());
    for (int at : *found)
        names << m_groups.at(at);
    return names;
}

QString GroupMembership::groupLine(const QString &family)
{
    const QStringList holders = groupsNaming(family);
    if (holders.isEmpty())
        return QStringLiteral("Groups: none");
    return QStringLiteral("Groups: ") + holders.join(QStringLiteral(", "));
}
