#include "groups/GroupStore.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "platform/AsideWork.h"
#include "platform/Desktop.h"
#include "platform/FileNames.h"
#include "platform/SharedFile.h"
#include "platform/TextStreams.h"
#include "platform/Walk.h"
#include "platform/WholeFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <atomic>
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

// Why the last failed write failed (see lastFailure): each thread's own, since an edit's work is
// done on a thread of its own (see edit()) while the GUI thread may read a group; the edit hands
// its reason to the thread that asked for it.
thread_local QString failureText;

// Runs the part of a write that reads, waits and writes the group's file on a thread of its own,
// the window breathing meanwhile (platform::runAside), and takes its reason for a failure over.
template<typename Work>
auto runWrite(Work work)
{
    decltype(work()) result{};
    QString failure;
    platform::runAside([&] {
        result = work();
        failure = failureText;
    });
    failureText = failure;
    return result;
}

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

qint64 clockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The key a group's noted changes and whole reads are kept under: its name, letter case folded.
QString groupKey(const QString &group)
{
    return group.toCaseFolded();
}

// The changes of the last kWatchMs (see notedChanges), each group's under its key, in the order
// noted: what concerns one group is found without a look at the others. The GUI thread's alone.
QHash<QString, QList<Noted>> &noted()
{
    static QHash<QString, QList<Noted>> changes;
    return changes;
}

// When each group (by its key) was last read whole and checked. The GUI thread's.
QHash<QString, qint64> &wholeReads()
{
    static QHash<QString, qint64> reads;
    return reads;
}

// Whether a noted change is watched no more: past kWatchMs, once a whole read of its group made
// after them was checked (`lastRead`: when its group was last read whole, -1 never).
bool watchEnded(const Noted &change, qint64 now, qint64 lastRead)
{
    if (now - change.atMs <= change.watchMs)
        return false;
    if (now - change.atMs > kLongestWatchMs)
        return true;
    return lastRead > change.atMs + change.watchMs;
}

// Forgets the changes watched no more of the group under `key`.
void forgetEnded(const QString &key)
{
    const auto changes = noted().find(key);
    if (changes == noted().end())
        return;
    const qint64 now = clockMs();
    const qint64 lastRead = wholeReads().value(key, -1);
    changes->removeIf([&](const Noted &change) { return watchEnded(change, now, lastRead); });
    if (changes->isEmpty())
        noted().erase(changes);
}

// Forgets the changes watched no more, of every group.
void forgetEnded()
{
    const qint64 now = clockMs();
    for (auto changes = noted().begin(); changes != noted().end();) {
        const qint64 lastRead = wholeReads().value(changes.key(), -1);
        changes->removeIf([&](const Noted &change) { return watchEnded(change, now, lastRead); });
        changes = changes->isEmpty() ? noted().erase(changes) : std::next(changes);
    }
}

qint64 nowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000;
}

void note(Noted::Kind kind, const QString &group, const QStringList &names)
{
    if (names.isEmpty())
        return;
    const qint64 now = clockMs();
    const qint64 atNs = nowNs();
    QList<Noted> &changes = noted()[groupKey(group)];
    if (hooks::faultNoteEachAlone) {
        // The deliberate fault: a pass over the group's changes for each family.
        for (const QString &name : names) {
            changes.removeIf([&](const Noted &change) {
                return change.kind != Noted::Kind::Kept && SameName{}(change.name, name);
            });
            changes.append({kind, group, name, QByteArray(), now, atNs});
        }
        return;
    }
    // A family added, then removed (or the reverse), is noted as what it is now: one pass over the
    // group's changes, each compared with the few families noted now, or looked up in a set of the
    // many.
    NameSet noting(names.cbegin(), names.cend());
    if (noting.size() <= 8) {
        const SameName same;
        changes.removeIf([&](const Noted &change) {
            return change.kind != Noted::Kind::Kept
                && std::any_of(names.cbegin(), names.cend(), [&](const QString &name) { return same(change.name, name); });
        });
    } else {
        changes.removeIf([&noting](const Noted &change) {
            return change.kind != Noted::Kind::Kept && noting.count(change.name) > 0;
        });
    }
    changes.reserve(changes.size() + qsizetype(noting.size()));
    for (const QString &name : names) {
        // Each family once.
        if (noting.erase(name) > 0)
            changes.append({kind, group, name, QByteArray(), now, atNs});
    }
}

void noteKept(const QString &group, const QList<QByteArray> &lines, int watchMs = kWatchMs)
{
    if (lines.isEmpty())
        return;
    const qint64 now = clockMs();
    const qint64 atNs = nowNs();
    QList<Noted> &changes = noted()[groupKey(group)];
    // A line noted again is noted once, from now.
    const QSet<QByteArray> noting(lines.cbegin(), lines.cend());
    changes.removeIf([&noting](const Noted &change) { return change.kind == Noted::Kind::Kept && noting.contains(change.line); });
    for (const QByteArray &line : noting)
        changes.append({Noted::Kind::Kept, group, platform::decodeLine(line), line, now, atNs, watchMs});
}

void putBack(const QString &group, const QString &path, const QList<QByteArray> &late);

// Lines of other programs waiting to go back into their groups (see putBack), in the order they
// came. The GUI thread's.
struct PutBack {
    QString group;
    QString path;
    QList<QByteArray> lines;
};
QList<PutBack> &putBacks()
{
    static QList<PutBack> waiting;
    return waiting;
}
bool puttingBack = false;
// At the quit, how long a put-back waits for a whole read (0: as long as any edit).
std::atomic<int> quitWaitMs = 0;
// At the quit, counts the time its put-backs have taken.
QElapsedTimer quitClock;

// Puts back every line waiting. `atOnce`: also while a walk runs (before an edit begins, which
// would otherwise keep them waiting behind it; at the quit); else once none runs.
void putBackWaiting(bool atOnce)
{
    if (puttingBack || putBacks().isEmpty())
        return;
    if (!atOnce && platform::busy()) {
        QTimer::singleShot(50, &notices(), [] { putBackWaiting(false); });
        return;
    }
    puttingBack = true;
    while (!putBacks().isEmpty()) {
        const PutBack next = putBacks().takeFirst();
        if (quitClock.isValid())
            quitWaitMs = int(std::clamp<qint64>(kQuitPutBacksMs - quitClock.elapsed(), 1, kQuitPutBackWaitMs));
        putBack(next.group, next.path, next.lines);
    }
    puttingBack = false;
}

void putBackLater(const QString &group, const QString &path, const QList<QByteArray> &lines)
{
    putBacks().append({group, path, lines});
    QTimer::singleShot(0, &notices(), [] { putBackWaiting(false); });
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

void tell(Notice notice)
{
    emit notices().told(notice);
}

// The groups this process deleted or renamed away, with when.
QList<std::pair<QString, qint64>> &wentByThisProcess()
{
    static QList<std::pair<QString, qint64>> went;
    return went;
}

void noteWent(const QString &name)
{
    const qint64 now = clockMs();
    wentByThisProcess().removeIf([now](const auto &went) { return now - went.second > kWatchMs; });
    wentByThisProcess().append({name, now});
    groupfiles::forgetLooked(name);
}

} // namespace

Notices &notices()
{
    static Notices source;
    return source;
}

QList<Noted> notedChanges(const QString &group)
{
    const QString key = groupKey(group);
    forgetEnded(key);
    return noted().value(key);
}

QList<Noted> contradicted(const QStringList &entries, const QList<Noted> &changes)
{
    if (changes.isEmpty())
        return {};
    // The few names looked for in one pass over the entries; lines are compared as they stand,
    // families ignoring letter case.
    NameSet families;
    QSet<QString> lines;
    for (const Noted &change : changes) {
        if (change.kind == Noted::Kind::Kept)
            lines.insert(change.name);
        else
            families.insert(change.name);
    }
    NameSet heldFamilies;
    QSet<QString> heldLines;
    for (const QString &entry : entries) {
        if (families.count(entry) > 0)
            heldFamilies.insert(entry);
        if (lines.contains(entry))
            heldLines.insert(entry);
    }
    QList<Noted> against;
    for (const Noted &change : changes) {
        const bool held = change.kind == Noted::Kind::Kept ? heldLines.contains(change.name)
                                                          : heldFamilies.count(change.name) > 0;
        if (held == (change.kind == Noted::Kind::Removed))
            against << change;
    }
    return against;
}

void tellContradicted(const QString &group, const QString &path, const QList<Noted> &changes)
{
    if (changes.isEmpty())
        return;
    const QString key = groupKey(group);
    const auto found = noted().find(key);
    if (found == noted().end())
        return;
    // Only those still noted, each once: the contradicted ones of each kind in a set, and one pass
    // over the group's changes.
    QSet<QString> against[3];
    for (const Noted &change : changes)
        against[int(change.kind)].insert(change.name);
    QStringList added;
    QStringList removed;
    QList<QByteArray> lost;
    const qint64 now = clockMs();
    const qint64 lastRead = wholeReads().value(key, -1);
    found->removeIf([&](const Noted &change) {
        if (watchEnded(change, now, lastRead) || !against[int(change.kind)].contains(change.name))
            return false;
        if (change.kind == Noted::Kind::Kept)
            lost << change.line;
        else
            (change.kind == Noted::Kind::Added ? added : removed) << change.name;
        return true;
    });
    if (found->isEmpty())
        noted().erase(found);
    const auto undone = [&](const QStringList &names, bool wasAdded) {
        if (names.isEmpty())
            return;
        Notice notice;
        notice.kind = Notice::Kind::Undone;
        notice.group = group;
        notice.path = path;
        notice.names = names;
        notice.added = wasAdded;
        notice.details = platform::itemsInFull(names);
        const QString named = capitalised(platform::namedItems(QStringLiteral("family"), QStringLiteral("families"), names));
        const QString were = names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were");
        notice.text = wasAdded
            ? QStringLiteral("%1, added to the group '%2', %3 taken out of it again by another program, which saved its file '%4'.")
                  .arg(named, group, were, path)
            : QStringLiteral("%1, removed from the group '%2', %3 put back into it by another program, which saved its file '%4'.")
                  .arg(named, group, were, path);
        tell(notice);
    };
    undone(added, true);
    undone(removed, false);
    // Lines of another program that a save made in the instant they were out of the group lacks.
    if (!lost.isEmpty())
        putBackLater(group, path, lost);
}

bool watchesChanges(const QString &group)
{
    const QString key = groupKey(group);
    const auto found = noted().constFind(key);
    if (found == noted().cend())
        return false;
    const qint64 now = clockMs();
    const qint64 lastRead = wholeReads().value(key, -1);
    return std::any_of(found->cbegin(), found->cend(),
                       [&](const Noted &change) { return !watchEnded(change, now, lastRead); });
}

void wholeReadChecked(const QString &group)
{
    const qint64 now = clockMs();
    wholeReads().insert(groupKey(group), now);
    if (wholeReads().size() > 256)
        wholeReads().removeIf([now](const auto &read) { return now - read.value() > kLongestWatchMs; });
}

void forgetChanges(qint64 bornNs)
{
    if (bornNs == 0) {
        noted().clear();
        putBacks().clear();
        return;
    }
    for (auto changes = noted().begin(); changes != noted().end();) {
        changes->removeIf([bornNs](const Noted &change) { return change.atNs < bornNs; });
        changes = changes->isEmpty() ? noted().erase(changes) : std::next(changes);
    }
}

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
    return platform::FolderItem::isSafeChildName(name) && !name.startsWith(QLatin1Char('.'))
        && !groupfiles::isBackupName(name);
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

EntryChanges entryChanges(const QStringList &from, const QStringList &to)
{
    qsizetype first = 0;
    while (first < from.size() && first < to.size() && from.at(first) == to.at(first))
        ++first;
    qsizetype fromEnd = from.size();
    qsizetype toEnd = to.size();
    while (fromEnd > first && toEnd > first && from.at(fromEnd - 1) == to.at(toEnd - 1)) {
        --fromEnd;
        --toEnd;
    }
    EntryChanges changes;
    for (qsizetype i = first; i < fromEnd; ++i)
        ++changes.gone[from.at(i)];
    for (qsizetype i = first; i < toEnd; ++i) {
        const auto kept = changes.gone.find(to.at(i));
        if (kept != changes.gone.end() && *kept > 0)
            --*kept;
        else
            changes.added << to.at(i);
    }
    return changes;
}

std::vector<qsizetype> ascendingOrder(const QStringList &names)
{
    // Each name's characters folded once, as the comparison ignoring case folds them one by one
    // (code point by code point, each written back as UTF-16): two keys compare code unit by code
    // unit as their names compare ignoring case, and a sort of many names folds each name once
    // instead of at every comparison.
    std::vector<QString> keys;
    keys.reserve(size_t(names.size()));
    for (const QString &name : names) {
        QString key;
        key.reserve(name.size());
        const qsizetype size = name.size();
        for (qsizetype i = 0; i < size; ++i) {
            char32_t c = name.at(i).unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < size && name.at(i + 1).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), name.at(++i).unicode());
            const char32_t folded = QChar::toCaseFolded(c);
            if (QChar::requiresSurrogates(folded)) {
                key += QChar(QChar::highSurrogate(folded));
                key += QChar(QChar::lowSurrogate(folded));
            } else {
                key += QChar(char16_t(folded));
            }
        }
        keys.push_back(std::move(key));
    }
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseSensitive) < 0;
    });
    return order;
}

QStringList sortedAscending(QStringList names)
{
    QStringList sorted;
    sorted.reserve(names.size());
    for (qsizetype i : ascendingOrder(names))
        sorted << names.at(i);
    return sorted;
}

size_t NameHash::operator()(const QString &name) const noexcept
{
    // Code point by code point, as the comparison ignoring case folds them (an ASCII letter folds
    // to its small letter, without a look in Unicode's tables).
    size_t hash = 14695981039346656037ull;
    const QChar *chars = name.constData();
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = chars[i].unicode();
        if (c < 0x80) {
            hash = (hash ^ (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)) * 1099511628211ull;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && chars[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), chars[++i].unicode());
        hash = (hash ^ QChar::toCaseFolded(c)) * 1099511628211ull;
    }
    return hash;
}

namespace {

using Change = std::function<bool(QList<QByteArray> &)>;

// CRLF when the bytes end their first line so; LF otherwise (also for CR alone).
QByteArray lineEndOf(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    return end > 0 && bytes.at(end - 1) == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

// The lines an edit works on from a file's bytes: its non-empty lines, or the earlier form's
// non-empty strings as UTF-8.
QList<QByteArray> linesOf(const QByteArray &bytes, bool earlier)
{
    if (!earlier)
        return platform::nonEmptyLines(bytes);
    QList<QByteArray> lines;
    for (const QString &entry : groupfiles::earlierEntries(bytes)) {
        if (!entry.isEmpty())
            lines << entry.toUtf8();
    }
    return lines;
}

// Whether an earlier-form file's bytes end where its last string ends.
bool endsWithWholeString(const QByteArray &bytes)
{
    qsizetype pos = 0;
    while (pos < bytes.size())
        pos += 1 + static_cast<unsigned char>(bytes.at(pos));
    return pos == bytes.size();
}

// This process's turn on the groups (see groupfiles::takeTurn), held until its end.
class Turn
{
public:
    Turn() = default;
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    ~Turn() { groupfiles::endTurn(m_fd); }
    // Takes the turn once the Groups folder exists.
    void take()
    {
        if (m_fd < 0 && groupfiles::groupsFolder().isFolder())
            m_fd = groupfiles::takeTurn();
    }

private:
    int m_fd = -1;
};

// What an edit that landed leaves for the GUI thread to note and tell.
struct Landed {
    QString group;
    QString path;
    // The entries the edit placed in the file.
    QStringList placed;
    QList<QByteArray> outForAnInstant;
    bool saveReplaced = false;
};

// The families an edit's change added or removed, as the change that landed found them: noted
// before the edit is announced, so that the views' first read is checked against them.
struct Noting {
    Noted::Kind kind = Noted::Kind::Added;
    QStringList names;
};

// Applies `change` to the group's lines as the file holds them when the edit lands (see
// platform::shared::edit: read whole, changed, swapped in only over exactly what was read) and
// writes them as an ordinary group file, each line with the file's own line end. A file that was
// one of the earlier product's is written anew and loses its type: the new file carries no
// extended attribute, and a sidecar that still marks it goes. `createMissing`: a group that does
// not exist is made. The program's processes take turns on the groups for the whole edit.
QStringList namesOf(const QList<QByteArray> &lines);

Result edit(const QString &name, bool createMissing, const Change &change, const Noting *noting = nullptr)
{
    // Lines waiting to go back go first: edits one after another (a walk's) would keep them waiting.
    putBackWaiting(true);
    writeStarting();
    failureText.clear();
    if (!isValidName(name))
        return Result::BadName;
    Landed done;
    // The edit's read is a whole read like the watcher's: the program's earlier changes it finds
    // undone are told from it too (a file that other programs keep replacing may give the
    // watcher no whole read of its own in the seconds that count).
    // A Groups folder made anew since holds none of them.
    QList<Noted> earlierChanges = notedChanges(name);
    const qint64 folderBornNs = groupfiles::groupsFolderIdentity().bornNs;
    earlierChanges.removeIf([folderBornNs](const Noted &change) { return change.atNs < folderBornNs; });
    QList<Noted> undone;
    QString readPath;
    const Result result = runWrite([&name, createMissing, &change, &done, &earlierChanges, &undone, &readPath] {
        Turn turn;
        turn.take();
        QString existing = existingName(name);
        if (existing.isEmpty() && platform::shared::comesBack(file(name).absolutePath()))
            existing = existingName(name);
        if (existing.isEmpty()) {
            if (!createMissing) {
                failureText = QStringLiteral("the file '%1' no longer exists").arg(file(name).absolutePath());
                return Result::Missing;
            }
            const Result free = checkNewName(name);
            if (free != Result::Ok)
                return free;
            if (!ensureFolder())
                return Result::Failed;
            turn.take();
            existing = name;
        }
        const platform::FolderItem target = file(existing);
        const bool earlier = groupfiles::isEarlierForm(target);
        platform::shared::EditRules rules;
        rules.limit = groupfiles::kMaxGroupFileSize;
        rules.waitMs = quitWaitMs;
        rules.createMissing = createMissing;
        if (earlier)
            rules.endsWhole = endsWithWholeString;
        readPath = target.absolutePath();
        const platform::shared::Edit edited = platform::shared::edit(
            target.absolutePath(),
            [&](const std::optional<QByteArray> &held) -> std::optional<QByteArray> {
                QList<QByteArray> lines = held ? linesOf(*held, earlier) : QList<QByteArray>();
                undone = held ? contradicted(namesOf(lines), earlierChanges) : QList<Noted>();
                const QByteArray lineEnd = held && !earlier ? lineEndOf(*held) : QByteArray("\n");
                if (!change(lines) && held)
                    return std::nullopt;
                QByteArray bytes;
                qsizetype size = 0;
                for (const QByteArray &line : std::as_const(lines))
                    size += line.size() + lineEnd.size();
                bytes.reserve(size);
                for (const QByteArray &line : std::as_const(lines))
                    bytes.append(line).append(lineEnd);
                return bytes;
            },
            rules);
        failureText = edited.reason;
        done.group = existing;
        done.path = target.absolutePath();
        // Lines of other programs out of the group for an instant, whether the edit landed or not
        // (those an edit that landed placed in the end: a line it removes itself is not kept).
        if (!edited.outForAnInstant.isEmpty()) {
            const bool landed = edited.status == platform::shared::Edit::Status::Landed;
            const QList<QByteArray> placed = linesOf(edited.placed, false);
            const QSet<QByteArray> kept(placed.cbegin(), placed.cend());
            QSet<QByteArray> taken;
            for (const auto &instant : edited.outForAnInstant) {
                const QList<QByteArray> shown = linesOf(instant.instead, false);
                const QSet<QByteArray> seen(shown.cbegin(), shown.cend());
                for (const QByteArray &line : linesOf(instant.out, false)) {
                    if ((!landed || kept.contains(line)) && !seen.contains(line) && !taken.contains(line)) {
                        taken.insert(line);
                        done.outForAnInstant << line;
                    }
                }
            }
        }
        switch (edited.status) {
        case platform::shared::Edit::Status::Landed:
            break;
        case platform::shared::Edit::Status::Unchanged:
            return Result::Unchanged;
        case platform::shared::Edit::Status::Missing:
            return Result::Missing;
        case platform::shared::Edit::Status::TooLarge:
            return Result::TooLarge;
        case platform::shared::Edit::Status::Refused:
        case platform::shared::Edit::Status::Failed:
        case platform::shared::Edit::Status::GaveUp:
            return Result::Failed;
        }
        if (earlier)
            sidecarOf(target).remove();
        done.saveReplaced = edited.saveReplaced;
        done.placed = groupfiles::entriesOf(edited.placed, false);
        return Result::Ok;
    });
    if (result == Result::Ok || result == Result::Unchanged) {
        tellContradicted(done.group.isEmpty() ? name : done.group, readPath, undone);
        wholeReadChecked(done.group.isEmpty() ? name : done.group);
    }
    // Lines out of the group for an instant must stay in it, whatever the edit's end.
    if (!done.outForAnInstant.isEmpty())
        noteKept(done.group, done.outForAnInstant);
    if (result != Result::Ok)
        return result;
    groupfiles::noteWholeRead(file(done.group), done.placed);
    if (noting) {
        forgetEnded();
        note(noting->kind, done.group, noting->names);
    }
    // A save replaced unseen is told.
    if (done.saveReplaced) {
        Notice notice;
        notice.kind = Notice::Kind::SaveReplaced;
        notice.group = done.group;
        notice.path = done.path;
        notice.text = QStringLiteral("Another program saved the group '%1' at the very moment Quillory saved it, and "
                                     "Quillory's save replaced it: what that program saved is not in the file '%2'.")
                          .arg(done.group, done.path);
        // Told once the edit is over, never from within it.
        QTimer::singleShot(0, &notices(), [notice] { tell(notice); });
    }
    announce();
    return result;
}

// Writes a new group file holding the lines; Exists when something took its name meanwhile.
Result placeNew(const platform::FolderItem &target, const QList<QByteArray> &lines)
{
    platform::WholeFileWriter writer;
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    if (bytes.size() > groupfiles::kMaxGroupFileSize) {
        failureText = QStringLiteral("the file '%1' would be %2")
                          .arg(target.absolutePath(), platform::tooLargeReason(groupfiles::kMaxGroupFileSize));
        return Result::TooLarge;
    }
    if (!writer.open(target.absolutePath()) || !writer.write(bytes) || !writer.prepare()) {
        failed(target, "written", writer.errorString());
        return Result::Failed;
    }
    switch (writer.putInPlace(false)) {
    case platform::WholeFileWriter::Placed::Exists:
        return Result::Exists;
    case platform::WholeFileWriter::Placed::Renamed:
        return Result::Ok;
    default:
        failed(target, "written", writer.errorString());
        return Result::Failed;
    }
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
    QList<QByteArray> sorted;
    sorted.reserve(lines.size());
    for (qsizetype i : ascendingOrder(namesOf(lines)))
        sorted << lines.at(i);
    return sorted;
}

// Adds the lines (each its bytes) that the group does not hold yet; `noting` (when given) notes
// the families added.
Result addLines(const QString &name, const QList<QByteArray> &given, Placement placement, bool createMissing,
                bool noteAdded)
{
    QStringList families;
    families.reserve(given.size());
    for (const QByteArray &line : given)
        families << platform::decodeLine(line);
    Noting noting;
    QStringList &added = noting.names;
    return edit(name, createMissing, [&](QList<QByteArray> &lines) {
        added.clear();
        QStringList held = namesOf(lines);
        // The families not held yet, each once. A few are looked for in the lines as they are;
        // many through a set of every name held.
        QList<qsizetype> adding;
        if (families.size() <= 8) {
            for (qsizetype i = 0; i < families.size(); ++i) {
                const QString &family = families.at(i);
                const auto same = [&family](const QString &other) { return SameName{}(family, other); };
                if (!family.isEmpty() && std::none_of(held.cbegin(), held.cend(), same)
                    && std::none_of(added.cbegin(), added.cend(), same)) {
                    added << family;
                    adding << i;
                }
            }
        } else {
            NameSet names(held.begin(), held.end());
            for (qsizetype i = 0; i < families.size(); ++i) {
                if (!families.at(i).isEmpty() && names.insert(families.at(i)).second) {
                    added << families.at(i);
                    adding << i;
                }
            }
        }
        if (added.isEmpty())
            return false;
        const auto before = [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; };
        if (placement == Placement::Sorted && added.size() <= 8 && std::is_sorted(held.cbegin(), held.cend(), before)) {
            // A file in order already: each new line goes after its equals, as a sort of the
            // whole would put it, without sorting what is in order.
            for (qsizetype i : std::as_const(adding)) {
                const qsizetype at = std::upper_bound(held.cbegin(), held.cend(), families.at(i), before) - held.cbegin();
                held.insert(at, families.at(i));
                lines.insert(at, given.at(i));
            }
            return true;
        }
        for (qsizetype i : std::as_const(adding))
            lines << given.at(i);
        if (placement == Placement::Sorted)
            lines = sortedLines(lines);
        return true;
    }, noteAdded ? &noting : nullptr);
}

} // namespace

Result addMembers(const QString &name, const QStringList &families, Placement placement, bool createMissing)
{
    QList<QByteArray> lines;
    lines.reserve(families.size());
    for (const QString &family : families)
        lines << family.toUtf8();
    return addLines(name, lines, placement, createMissing, true);
}

Result removeMembers(const QString &name, const QStringList &families)
{
    const NameSet gone(families.begin(), families.end());
    Noting noting;
    noting.kind = Noted::Kind::Removed;
    QStringList &removed = noting.names;
    return edit(name, false, [&gone, &removed](QList<QByteArray> &lines) {
        removed.clear();
        NameSet seen;
        lines.removeIf([&](const QByteArray &line) {
            const QString member = platform::decodeLine(line);
            if (gone.count(member) == 0)
                return false;
            if (seen.insert(member).second)
                removed << member;
            return true;
        });
        return !removed.isEmpty();
    }, &noting);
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

namespace {

// Puts the lines back at the group's end as an edit (never from within another: an edit lets
// events run); told when that cannot be done. Once back, they are noted to stay: another program
// that saves from what it read before they were back would take them out again.
void putBack(const QString &group, const QString &path, const QList<QByteArray> &late)
{
    const Result result = addLines(group, late, Placement::AtEnd, false, false);
    if (result == Result::Ok || result == Result::Unchanged) {
        // Watched as long as a writer's pause inside a save is waited for: a program that read
        // the group before they were back and saves seconds later takes them out again.
        noteKept(group, late, kPutBackWatchMs);
        return;
    }
    Notice notice;
    notice.kind = Notice::Kind::LinesLost;
    notice.group = group;
    notice.path = path;
    for (const QByteArray &line : late)
        notice.names << platform::decodeLine(line);
    notice.details = platform::itemsInFull(notice.names);
    notice.text = QStringLiteral("Another program wrote to the group '%1' while Quillory saved it, and %2 could not "
                                 "be put back into its file: %3.")
                      .arg(group, platform::namedItems(QStringLiteral("line"), QStringLiteral("lines"), notice.names),
                           failureText.isEmpty() ? QStringLiteral("the file '%1' is gone").arg(path) : failureText);
    tell(notice);
}

} // namespace

void putBackLateLines(const QString &path, const QByteArray &held, const QByteArray &now)
{
    // Only the group files: a file of the Groups folder, by its name.
    const platform::FolderItem groups = folder();
    if (!groups.isValid() || !path.startsWith(groups.absolutePath() + QLatin1Char('/')))
        return;
    const QString group = path.mid(groups.absolutePath().size() + 1);
    if (group.contains(QLatin1Char('/')) || !isValidName(group))
        return;
    // The lines the other program wrote there beyond what the group held when it was taken out.
    QHash<QByteArray, int> had;
    for (const QByteArray &line : linesOf(held, false))
        ++had[line];
    QList<QByteArray> late;
    for (const QByteArray &line : linesOf(now, false)) {
        int &count = had[line];
        if (count > 0)
            --count;
        else
            late << line;
    }
    if (!late.isEmpty())
        putBackLater(group, path, late);
}

void finishAtQuit()
{
    // What other programs wrote into files edits took out, up to the last moment, goes back now:
    // nothing watches them once the program has gone. Within a second or so, as a quit must end.
    quitWaitMs = kQuitPutBackWaitMs;
    quitClock.start();
    platform::shared::LateWrites::instance().lookOnceMore(kQuitLookMs);
    putBackWaiting(true);
    // And what came while those went back.
    platform::shared::LateWrites::instance().lookOnceMore(kQuitLookMs / 4);
    putBackWaiting(true);
    quitWaitMs = 0;
    quitClock.invalidate();
}

Result create(const QString &name)
{
    failureText.clear();
    const Result free = checkNewName(name);
    if (free != Result::Ok)
        return free;
    writeStarting();
    if (!ensureFolder())
        return Result::Failed;
    Turn turn;
    turn.take();
    const Result made = placeNew(file(name), {});
    if (made == Result::Ok)
        announce();
    return made;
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
    Turn turn;
    turn.take();
    platform::FolderItem item = file(existing);
    errno = 0;
    if (!item.setName(to)) {
        failed(item, "renamed", systemReason());
        return Result::Failed;
    }
    forgetEnded();
    // The group's changes stand noted under its new name.
    QList<Noted> changes = noted().take(groupKey(existing));
    if (!changes.isEmpty()) {
        for (Noted &change : changes)
            change.group = to;
        noted()[groupKey(to)] << changes;
    }
    noteWent(existing);
    announce();
    return Result::Ok;
}

Result duplicate(const QString &from, const QString &to)
{
    failureText.clear();
    if (!isValidName(from) || !isValidName(to))
        return Result::BadName;
    writeStarting();
    // The source is read whole (waiting for another program's writer), and the copy written,
    // with the window breathing.
    const Result made = runWrite([&from, &to] {
        const QString existing = existingName(from);
        if (existing.isEmpty())
            return Result::Missing;
        const platform::FolderItem source = file(existing);
        const bool earlier = groupfiles::isEarlierForm(source);
        const platform::shared::Read read = platform::shared::readWhole(
            source.absolutePath(), groupfiles::kMaxGroupFileSize, platform::shared::kEditWaitMs,
            earlier ? platform::shared::EndsWhole(endsWithWholeString) : platform::shared::EndsWhole(platform::shared::endsAtLineEnd));
        switch (read.status) {
        case platform::shared::Read::Status::Whole:
            break;
        case platform::shared::Read::Status::Missing:
            return Result::Missing;
        case platform::shared::Read::Status::Refused:
        case platform::shared::Read::Status::NotYet:
            failed(source, "read", read.reason);
            return Result::Failed;
        }
        const Result free = checkNewName(to);
        if (free != Result::Ok)
            return free;
        if (!ensureFolder())
            return Result::Failed;
        Turn turn;
        turn.take();
        return placeNew(file(to), linesOf(read.bytes, earlier));
    });
    if (made == Result::Ok)
        announce();
    return made;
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
    Turn turn;
    turn.take();
    errno = 0;
    if (!file(existing).remove()) {
        failed(file(existing), "deleted", systemReason());
        return Result::Failed;
    }
    noted().remove(groupKey(existing));
    noteWent(existing);
    announce();
    return Result::Ok;
}

bool wentHere(const QString &name)
{
    const qint64 now = clockMs();
    return std::any_of(wentByThisProcess().cbegin(), wentByThisProcess().cend(), [&](const auto &went) {
        return now - went.second <= kWatchMs && went.first == name;
    });
}

} // namespace GroupStore
