#include "groups/GroupMembership.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupStore.h"
#include "platform/FontKit.h"

#include <QFile>
#include <QPointer>

#include <filesystem>
#include <system_error>

namespace {

// A change of the folder within this long before it was read may carry the same time stamp
// as a change right after (file times come from the kernel's coarse clock, a tick behind):
// until the folder's time is older than this, every question reads the files again.
constexpr std::chrono::milliseconds kRacyWindow{100};

} // namespace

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
    connect(&CatalogueState::instance(), &CatalogueState::groupsChanged, this, &GroupMembership::invalidate);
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
    return m_valid && !m_racy && kit.rebuildCount() == m_fontIndexBuilds && stampNow() == m_stamp;
}

void GroupMembership::rebuild()
{
    platform::FontKit &kit = platform::FontKit::instance();
    m_stamp = stampNow();
    const auto readAt = std::filesystem::file_time_type::clock::now().time_since_epoch();
    m_racy = m_stamp.present && readAt - m_stamp.modified < kRacyWindow;
    m_groups.clear();
    m_naming.clear();
    for (const GroupStore::Group &group : GroupStore::allGroups()) {
        const int at = int(m_groups.size());
        m_groups << group.name;
        for (const QString &member : group.entries.value_or(QStringList())) {
            if (member.isEmpty())
                continue;
            const QString key = member.toCaseFolded();
            m_naming[key] << at;
            // A legacy name names its family too (once: the family may be the name itself).
            const QString family = kit.familyName(member).toCaseFolded();
            if (!family.isEmpty() && family != key)
                m_naming[family] << at;
        }
    }
    m_fontIndexBuilds = kit.rebuildCount();
    m_valid = true;
    ++m_rebuilds;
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
