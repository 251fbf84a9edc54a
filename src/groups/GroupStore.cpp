#include "groups/GroupStore.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "platform/FileNames.h"
#include "platform/LineFile.h"
#include "platform/MacRoman.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"

#include <QHash>

#include <algorithm>
#include <cerrno>

namespace GroupStore {

namespace {

void announce()
{
    CatalogueState::instance().announceGroupsChanged();
}

// Why the last failed write failed (see lastFailure).
QString failureText;

// Notes why a write failed: what could not be done to the item, and the system's reason.
bool failed(const platform::FolderItem &item, const char *what, const QString &reason)
{
    // Only folders are made; everything else done is done to a group's file.
    const bool folder = qstrcmp(what, "made") == 0;
    failureText = QStringLiteral("the %1 '%2' could not be %3 (%4)")
                      .arg(folder ? QStringLiteral("folder") : QStringLiteral("file"), item.absolutePath(),
                           QLatin1String(what), reason);
    return false;
}

// The system's words for the error of the call that just failed.
QString systemReason()
{
    return platform::systemErrorText(errno);
}

// The AppleDouble sidecar that may carry a file's Mac type.
platform::FolderItem sidecarOf(const platform::FolderItem &target)
{
    return target.parent().child(QStringLiteral("._") + target.name());
}

// Writes the members whole (empty ones left out) as an ordinary group file. A member the file
// holds goes back as the bytes of its line (a line that is not UTF-8 stays as it was); a new or
// edited one is UTF-8. A file that was one of the earlier product's is written anew, every
// member in UTF-8, and loses its type: the new file carries no extended attribute, and a
// sidecar that still marks it goes.
bool writeMembers(const platform::FolderItem &target, const QStringList &members)
{
    const bool earlier = groupfiles::isEarlierForm(target);
    platform::LineFile file(target.absolutePath(), groupfiles::kMaxGroupFileSize);
    // A line that is UTF-8 is its member's UTF-8 again: only the others need their bytes kept.
    QHash<QString, QByteArray> notUtf8;
    if (!earlier) {
        for (const QByteArray &line : file.lines()) {
            if (!platform::isValidUtf8(line))
                notUtf8.insert(platform::decodeLine(line), line);
        }
    }
    QList<QByteArray> lines;
    lines.reserve(members.size());
    for (const QString &member : members) {
        if (member.isEmpty())
            continue;
        const auto kept = notUtf8.constFind(member);
        lines << (kept != notUtf8.constEnd() ? *kept : member.toUtf8());
    }
    if (!earlier && file.isRead()) {
        // Written only when the lines differ, each with the file's own line end.
        if (file.save(lines) == platform::LineFile::SaveResult::Failed)
            return failed(target, "written", file.errorString());
        return true;
    }
    // A new group, one whose file could not be read, or the Pascal strings of the earlier form
    // (no lines): the file is written whole.
    QString error;
    if (!platform::writeLineBytes(target.absolutePath(), lines, &error))
        return failed(target, "written", error);
    if (earlier)
        sidecarOf(target).remove();
    return true;
}

bool ensureFolder()
{
    const platform::FolderItem groups = folder();
    if (!groups.isValid())
        return false;
    if (groups.exists())
        return groups.isFolder() || failed(groups, "made", QStringLiteral("a file has its name"));
    const platform::FolderItem data = groups.parent();
    if (!data.exists() && !data.createFolder())
        return failed(data, "made", systemReason());
    if (!groups.createFolder())
        return failed(groups, "made", systemReason());
    return true;
}

// The file a new group of that name would take: there must be nothing of that name yet.
Result checkNewName(const QString &name)
{
    if (!isValidName(name))
        return Result::BadName;
    if (!existingName(name).isEmpty() || file(name).exists())
        return Result::Exists;
    return Result::Ok;
}

} // namespace

platform::FolderItem folder()
{
    return groupfiles::groupsFolder();
}

QString lastFailure()
{
    return failureText;
}

bool isValidName(const QString &name)
{
    return platform::FolderItem::isSafeChildName(name) && !name.startsWith(QLatin1Char('.'));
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
    if (!isValidName(name))
        return {};
    if (groupfiles::isGroupFile(file(name)))
        return name;
    for (const QString &existing : names()) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return existing;
    }
    return {};
}

platform::FolderItem file(const QString &name)
{
    if (!isValidName(name))
        return {};
    return groupfiles::groupFile(name);
}

bool isEarlierForm(const QString &name)
{
    const QString existing = existingName(name);
    return !existing.isEmpty() && groupfiles::isEarlierForm(file(existing));
}

std::optional<QStringList> entries(const QString &name)
{
    const QString existing = existingName(name);
    if (existing.isEmpty())
        return std::nullopt;
    QString reason;
    auto read = groupfiles::readEntries(file(existing), &reason);
    if (!read)
        failed(file(existing), "read", reason.isEmpty() ? QStringLiteral("it is gone") : reason);
    return read;
}

QString whyUnreadable(const QString &name)
{
    const QString existing = existingName(name);
    QString reason;
    if (!existing.isEmpty() && groupfiles::readEntries(file(existing), &reason))
        return {};
    if (existing.isEmpty() || reason.isEmpty())
        return QStringLiteral("The group '") + name + QStringLiteral("' no longer exists.");
    return QStringLiteral("The group '") + existing + QStringLiteral("' could not be read: ") + reason
        + QLatin1Char('.');
}

void removeLeftovers()
{
    groupfiles::removeLeftovers();
}

std::optional<QStringList> members(const QString &name)
{
    auto read = entries(name);
    if (read)
        read->removeAll(QString());
    return read;
}

QList<Group> allGroups()
{
    QList<Group> groups;
    for (const platform::FolderItem &entry : groupfiles::groupFiles())
        groups.append({entry.name(), groupfiles::readEntries(entry)});
    return groups;
}

QStringList allMembers()
{
    QStringList all;
    for (const Group &group : allGroups()) {
        for (const QString &member : group.entries.value_or(QStringList())) {
            if (!member.isEmpty())
                all << member;
        }
    }
    return all;
}

bool holds(const QStringList &members, const QString &family)
{
    return std::any_of(members.begin(), members.end(), [&family](const QString &member) {
        return member.compare(family, Qt::CaseInsensitive) == 0;
    });
}

QStringList groupsHolding(const QString &family)
{
    QStringList holders;
    for (const Group &group : allGroups()) {
        if (group.entries && holds(*group.entries, family))
            holders << group.name;
    }
    return holders;
}

QStringList sortedAscending(QStringList names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

namespace {

// Adds the family to the group unless it holds it already (letter case ignored), at the end or
// with the members sorted again.
Result addMember(const QString &name, const QString &family, bool sorted)
{
    failureText.clear();
    if (!isValidName(name))
        return Result::BadName;
    const QString existing = existingName(name);
    if (existing.isEmpty())
        return Result::Missing;
    const auto read = members(existing);
    if (!read)
        return Result::Failed;
    if (family.isEmpty() || holds(*read, family))
        return Result::Unchanged;
    const QStringList added = *read + QStringList{family};
    if (!writeMembers(file(existing), sorted ? sortedAscending(added) : added))
        return Result::Failed;
    announce();
    return Result::Ok;
}

} // namespace

Result append(const QString &name, const QString &family)
{
    return addMember(name, family, false);
}

Result addSorted(const QString &name, const QString &family)
{
    return addMember(name, family, true);
}

Result rewrite(const QString &name, const QStringList &list, bool createMissing)
{
    failureText.clear();
    if (!isValidName(name))
        return Result::BadName;
    QString existing = existingName(name);
    if (existing.isEmpty()) {
        if (!createMissing)
            return Result::Missing;
        const Result free = checkNewName(name);
        if (free != Result::Ok)
            return free;
        if (!ensureFolder())
            return Result::Failed;
        existing = name;
    }
    if (!writeMembers(file(existing), list))
        return Result::Failed;
    announce();
    return Result::Ok;
}

Result create(const QString &name)
{
    failureText.clear();
    const Result free = checkNewName(name);
    if (free != Result::Ok)
        return free;
    if (!ensureFolder() || !writeMembers(file(name), {}))
        return Result::Failed;
    announce();
    return Result::Ok;
}

Result rename(const QString &from, const QString &to)
{
    failureText.clear();
    if (!isValidName(from) || !isValidName(to))
        return Result::BadName;
    const QString existing = existingName(from);
    if (existing.isEmpty())
        return Result::Missing;
    if (existing == to)
        return Result::Unchanged;
    // A change of letter case only renames the group itself.
    const QString clash = existingName(to);
    if (!clash.isEmpty() && clash != existing)
        return Result::Exists;
    if (clash.isEmpty() && file(to).exists())
        return Result::Exists;
    platform::FolderItem item = file(existing);
    errno = 0;
    if (!item.setName(to)) {
        failed(item, "renamed", systemReason());
        return Result::Failed;
    }
    announce();
    return Result::Ok;
}

Result duplicate(const QString &from, const QString &to)
{
    failureText.clear();
    if (!isValidName(from) || !isValidName(to))
        return Result::BadName;
    const QString existing = existingName(from);
    if (existing.isEmpty())
        return Result::Missing;
    const auto read = members(existing);
    if (!read)
        return Result::Failed;
    const Result free = checkNewName(to);
    if (free != Result::Ok)
        return free;
    if (!ensureFolder() || !writeMembers(file(to), *read))
        return Result::Failed;
    announce();
    return Result::Ok;
}

Result remove(const QString &name)
{
    failureText.clear();
    if (!isValidName(name))
        return Result::BadName;
    const QString existing = existingName(name);
    if (existing.isEmpty())
        return Result::Missing;
    errno = 0;
    if (!file(existing).remove()) {
        failed(file(existing), "deleted", systemReason());
        return Result::Failed;
    }
    announce();
    return Result::Ok;
}

} // namespace GroupStore
