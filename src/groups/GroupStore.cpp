#include "groups/GroupStore.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "platform/FileNames.h"
#include "platform/LineFile.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace GroupStore {

namespace {

void announce()
{
    CatalogueState::instance().announceGroupsChanged();
}

// Said before a write touches the folder, so that the watcher can tell what was there before it.
void writeStarting()
{
    CatalogueState::instance().announceGroupWriteStarting();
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

size_t NameHash::operator()(const QString &name) const noexcept
{
    // Code point by code point, as the comparison ignoring case folds them.
    size_t hash = 14695981039346656037ull;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && name.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name.at(++i).unicode());
        hash = (hash ^ QChar::toCaseFolded(c)) * 1099511628211ull;
    }
    return hash;
}

namespace {

// A group's file as it is at the moment of an edit: the lines the edit works on.
struct GroupLines {
    platform::FolderItem target;
    // The line form as read; an earlier-form or new file has none and is written whole.
    platform::LineFile file;
    bool earlier = false;
    bool isNew = false;
    // Each non-empty line's bytes; the earlier form's strings as UTF-8.
    QList<QByteArray> lines;
};

// Reads the group's file for an edit: Ok with its lines, or why not (a file that exists but
// cannot be read is Failed, and is not written over). `createMissing`: a group that does not
// exist is a new, empty file (its folders made).
Result readForEdit(const QString &name, bool createMissing, GroupLines &group)
{
    failureText.clear();
    if (!isValidName(name))
        return Result::BadName;
    const QString existing = existingName(name);
    if (!existing.isEmpty()) {
        group.target = file(existing);
        group.earlier = groupfiles::isEarlierForm(group.target);
        if (group.earlier) {
            QString reason;
            const auto read = groupfiles::readEntries(group.target, &reason);
            if (read) {
                for (const QString &entry : *read) {
                    if (!entry.isEmpty())
                        group.lines << entry.toUtf8();
                }
                return Result::Ok;
            }
            if (!reason.isEmpty()) {
                failed(group.target, "read", reason);
                return Result::Failed;
            }
        } else {
            group.file.read(group.target.absolutePath(), groupfiles::kMaxGroupFileSize);
            if (group.file.isRead()) {
                group.lines = group.file.lines();
                return Result::Ok;
            }
            if (group.file.isRefused()) {
                failed(group.target, "read", group.file.reason());
                return Result::Failed;
            }
        }
        // Gone since it was listed: as if it had never been.
    }
    if (!createMissing)
        return Result::Missing;
    const Result free = checkNewName(name);
    if (free != Result::Ok)
        return free;
    if (!ensureFolder())
        return Result::Failed;
    group = GroupLines{};
    group.target = file(name);
    group.isNew = true;
    return Result::Ok;
}

// Puts the edited lines in place as an ordinary group file, each with the file's own line end.
// A file that was one of the earlier product's is written anew and loses its type: the new file
// carries no extended attribute, and a sidecar that still marks it goes.
bool writeLines(GroupLines &group)
{
    if (!group.earlier && !group.isNew) {
        if (group.file.save(group.lines) == platform::LineFile::SaveResult::Failed)
            return failed(group.target, "written", group.file.errorString());
        return true;
    }
    QString error;
    if (!platform::writeLineBytes(group.target.absolutePath(), group.lines, &error))
        return failed(group.target, "written", error);
    if (group.earlier)
        sidecarOf(group.target).remove();
    return true;
}

// Applies `change` to the group's lines as the file holds them now and writes them when it
// answers that it changed them.
Result edit(const QString &name, bool createMissing, const std::function<bool(QList<QByteArray> &)> &change)
{
    writeStarting();
    GroupLines group;
    const Result read = readForEdit(name, createMissing, group);
    if (read != Result::Ok)
        return read;
    if (!change(group.lines) && !group.isNew)
        return Result::Unchanged;
    if (!writeLines(group))
        return Result::Failed;
    announce();
    return Result::Ok;
}

// The member each line names.
QStringList namesOf(const QList<QByteArray> &lines)
{
    QStringList names;
    names.reserve(lines.size());
    for (const QByteArray &line : lines)
        names << platform::decodeLine(line);
    return names;
}

// The lines in the program's ascending order of the names they hold (equal names keep their
// order).
QList<QByteArray> sortedLines(const QList<QByteArray> &lines)
{
    const QStringList names = namesOf(lines);
    std::vector<qsizetype> order(size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&names](qsizetype a, qsizetype b) {
        return QString::compare(names.at(a), names.at(b), Qt::CaseInsensitive) < 0;
    });
    QList<QByteArray> sorted;
    sorted.reserve(lines.size());
    for (qsizetype i : order)
        sorted << lines.at(i);
    return sorted;
}

} // namespace

Result addMembers(const QString &name, const QStringList &families, Placement placement, bool createMissing)
{
    return edit(name, createMissing, [&families, placement](QList<QByteArray> &lines) {
        const QStringList held = namesOf(lines);
        NameSet names(held.begin(), held.end());
        bool added = false;
        for (const QString &family : families) {
            if (!family.isEmpty() && names.insert(family).second) {
                lines << family.toUtf8();
                added = true;
            }
        }
        if (added && placement == Placement::Sorted)
            lines = sortedLines(lines);
        return added;
    });
}

Result removeMembers(const QString &name, const QStringList &families)
{
    const NameSet gone(families.begin(), families.end());
    return edit(name, false, [&gone](QList<QByteArray> &lines) {
        const qsizetype before = lines.size();
        lines.removeIf([&gone](const QByteArray &line) { return gone.count(platform::decodeLine(line)) > 0; });
        return lines.size() != before;
    });
}

Result moveMembers(const QString &name, const QStringList &families, const QString &before, const QString &after)
{
    // Each family's rank in the order given; its lines move together, in file order.
    std::unordered_map<QString, qsizetype, NameHash, SameName> rank;
    for (const QString &family : families)
        rank.emplace(family, qsizetype(rank.size()));
    return edit(name, false, [&](QList<QByteArray> &lines) {
        std::vector<std::pair<qsizetype, QByteArray>> moving;
        QList<QByteArray> staying;
        QStringList stayingNames;
        for (const QByteArray &line : std::as_const(lines)) {
            const QString member = platform::decodeLine(line);
            const auto found = rank.find(member);
            if (found != rank.end()) {
                moving.emplace_back(found->second, line);
            } else {
                staying << line;
                stayingNames << member;
            }
        }
        if (moving.empty())
            return false;
        std::stable_sort(moving.begin(), moving.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        const SameName same;
        const auto first = before.isEmpty() ? stayingNames.cend()
                                            : std::find_if(stayingNames.cbegin(), stayingNames.cend(),
                                                           [&](const QString &member) { return same(member, before); });
        const auto last = after.isEmpty() ? stayingNames.crend()
                                          : std::find_if(stayingNames.crbegin(), stayingNames.crend(),
                                                         [&](const QString &member) { return same(member, after); });
        qsizetype at = staying.size();
        if (first != stayingNames.cend())
            at = first - stayingNames.cbegin();
        else if (last != stayingNames.crend())
            at = stayingNames.crend() - last;
        QList<QByteArray> moved;
        moved.reserve(lines.size());
        moved << staying.mid(0, at);
        for (const auto &line : moving)
            moved << line.second;
        moved << staying.mid(at);
        if (moved == lines)
            return false;
        lines = std::move(moved);
        return true;
    });
}

Result create(const QString &name)
{
    failureText.clear();
    const Result free = checkNewName(name);
    if (free != Result::Ok)
        return free;
    writeStarting();
    GroupLines group;
    group.target = file(name);
    group.isNew = true;
    if (!ensureFolder() || !writeLines(group))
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
    writeStarting();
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
    GroupLines source;
    const Result read = readForEdit(from, false, source);
    if (read != Result::Ok)
        return read;
    const Result free = checkNewName(to);
    if (free != Result::Ok)
        return free;
    writeStarting();
    GroupLines copy;
    copy.target = file(to);
    copy.isNew = true;
    copy.lines = source.lines;
    if (!ensureFolder() || !writeLines(copy))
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
    writeStarting();
    errno = 0;
    if (!file(existing).remove()) {
        failed(file(existing), "deleted", systemReason());
        return Result::Failed;
    }
    announce();
    return Result::Ok;
}

} // namespace GroupStore
