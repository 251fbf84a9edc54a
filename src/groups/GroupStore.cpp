#include "groups/GroupStore.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "platform/TextStreams.h"

namespace GroupStore {

namespace {

void announce()
{
    CatalogueState::instance().announceGroupsChanged();
}

bool containsIgnoringCase(const QStringList &list, const QString &name)
{
    for (const QString &entry : list) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool writeMembers(const platform::FolderItem &target, const QStringList &members)
{
    platform::TextOutputStream out(target.absolutePath());
    if (!out.isOpen())
        return false;
    for (const QString &member : members)
        out.writeLine(member);
    return out.close();
}

bool ensureFolder()
{
    const platform::FolderItem groups = folder();
    if (!groups.isValid())
        return false;
    if (groups.exists())
        return groups.isFolder();
    return groups.createFolder();
}

} // namespace

platform::FolderItem folder()
{
    return groupfiles::groupsFolder();
}

bool isValidName(const QString &name)
{
    return platform::FolderItem::isSafeChildName(name);
}

QStringList names()
{
    QStringList result;
    for (const platform::FolderItem &entry : groupfiles::groupFiles())
        result << entry.name();
    return result;
}

QString existingName(const QString &name)
{
    for (const QString &existing : names()) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return existing;
    }
    return {};
}

platform::FolderItem file(const QString &name)
{
    return groupfiles::groupFile(name);
}

std::optional<QStringList> members(const QString &name)
{
    const QString existing = existingName(name);
    if (existing.isEmpty())
        return std::nullopt;
    bool opened = false;
    QStringList read = groupfiles::readMembers(file(existing), groupfiles::Read::ToEnd, &opened);
    if (!opened)
        return std::nullopt;
    read.removeAll(QString());
    return read;
}

QStringList allMembers()
{
    return groupfiles::allMembers();
}

QStringList groupsHolding(const QString &family)
{
    QStringList holders;
    for (const QString &name : names()) {
        const auto read = members(name);
        if (read && containsIgnoringCase(*read, family))
            holders << name;
    }
    return holders;
}

Result append(const QString &name, const QString &family)
{
    if (!isValidName(name))
        return Result::BadName;
    const QString existing = existingName(name);
    if (existing.isEmpty())
        return Result::Missing;
    const auto read = members(existing);
    if (!read)
        return Result::Failed;
    if (containsIgnoringCase(*read, family))
        return Result::Unchanged;
    if (!writeMembers(file(existing), *read + QStringList{family}))
        return Result::Failed;
    announce();
    return Result::Ok;
}

Result rewrite(const QString &name, const QStringList &list)
{
    if (!isValidName(name))
        return Result::BadName;
    const QString existing = existingName(name);
    if (existing.isEmpty())
        return Result::Missing;
    if (!writeMembers(file(existing), list))
        return Result::Failed;
    announce();
    return Result::Ok;
}

Result create(const QString &name)
{
    if (!isValidName(name))
        return Result::BadName;
    if (!existingName(name).isEmpty())
        return Result::Exists;
    if (!ensureFolder() || !writeMembers(file(name), {}))
        return Result::Failed;
    announce();
    return Result::Ok;
}

Result rename(const QString &from, const QString &to)
{
    if (!isValidName(from) || !isValidName(to))
        return Result::BadName;
    const QString existing = existingName(from);
    if (existing.isEmpty())
        return Result::Missing;
    const QString clash = existingName(to);
    // A change of letter case only renames the group itself.
    if (!clash.isEmpty() && clash != existing)
        return Result::Exists;
    platform::FolderItem item = file(existing);
    if (!item.setName(to))
        return Result::Failed;
    announce();
    return Result::Ok;
}

Result duplicate(const QString &from, const QString &to)
{
    if (!isValidName(from) || !isValidName(to))
        return Result::BadName;
    const auto read = members(from);
    if (!read)
        return existingName(from).isEmpty() ? Result::Missing : Result::Failed;
    if (!existingName(to).isEmpty())
        return Result::Exists;
    if (!writeMembers(file(to), *read))
        return Result::Failed;
    announce();
    return Result::Ok;
}

Result remove(const QString &name)
{
    if (!isValidName(name))
        return Result::BadName;
    const QString existing = existingName(name);
    if (existing.isEmpty())
        return Result::Missing;
    if (!file(existing).remove())
        return Result::Failed;
    announce();
    return Result::Ok;
}

} // namespace GroupStore
