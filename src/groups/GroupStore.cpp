#include "groups/GroupStore.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "platform/AsideWork.h"
#include "platform/FileNames.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The families of the adds of the last kAddWatchMs, for undoneAdds().
struct NotedAdd {
    QString group;
    QString family;
    qint64 atMs;
};
QList<NotedAdd> &notedAdds()
{
    static QList<NotedAdd> noted;
    return noted;
}

qint64 clockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Forgets the adds noted longer ago than kAddWatchMs, and those `gone` answers true for.
template<typename Gone>
void forgetAdds(Gone gone)
{
    const qint64 now = clockMs();
    notedAdds().removeIf([&](const NotedAdd &add) { return now - add.atMs > kAddWatchMs || gone(add); });
}

bool sameGroup(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList undoneAdds(const QString &group, const QStringList &entries)
{
    return forgetUndone(group, missingFrom(entries, notedFamilies(group)));
}

QStringList notedFamilies(const QString &group)
{
    forgetAdds([](const NotedAdd &) { return false; });
    NameSet seen;
    QStringList families;
    for (const NotedAdd &add : std::as_const(notedAdds())) {
        if (sameGroup(add.group, group) && seen.insert(add.family).second)
            families << add.family;
    }
    return families;
}

QStringList missingFrom(const QStringList &entries, const QStringList &families)
{
    if (families.isEmpty())
        return {};
    // The few families looked for in one pass over the entries.
    NameSet missing(families.cbegin(), families.cend());
    for (const QString &entry : entries) {
        if (missing.erase(entry) > 0 && missing.empty())
            break;
    }
    QStringList lacking;
    for (const QString &family : families) {
        if (missing.count(family) > 0)
            lacking << family;
    }
    return lacking;
}

QStringList forgetUndone(const QString &group, const QStringList &missing)
{
    if (missing.isEmpty())
        return {};
    const NameSet gone(missing.cbegin(), missing.cend());
    QStringList undone;
    notedAdds().removeIf([&](const NotedAdd &add) {
        if (!sameGroup(add.group, group) || gone.count(add.family) == 0)
            return false;
        undone << add.family;
        return true;
    });
    return undone;
}

void forgetAdds()
{
    notedAdds().clear();
}

bool watchesAdds(const QString &group)
{
    const qint64 now = clockMs();
    return std::any_of(notedAdds().cbegin(), notedAdds().cend(),
                       [&](const NotedAdd &add) { return now - add.atMs <= kAddWatchMs && sameGroup(add.group, group); });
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
    bool earlier = false;
    bool isNew = false;
    // The file's bytes as read (none for a new file).
    QByteArray bytes;
    // Each non-empty line's bytes; the earlier form's strings as UTF-8.
    QList<QByteArray> lines;
    // The line end written after each line: the file's own (CRLF when it ends its first line
    // so), else LF.
    QByteArray lineEnd = "\n";
};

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

// This process's turn on the groups (see groupfiles::takeTurn), held until its end.
class Turn
{
public:
    Turn() = default;
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;
    ~Turn() { groupfiles::endTurn(m_fd); }
    // Takes the turn once the Groups folder exists (it is waited for once).
    void take()
    {
        if (m_tried || !groupfiles::groupsFolder().isFolder())
            return;
        m_tried = true;
        m_fd = groupfiles::takeTurn();
    }

private:
    int m_fd = -1;
    bool m_tried = false;
};

// A program that holds a group's file open for writing may be in the middle of writing it (a
// file rewritten in place is empty for a moment): a read for an edit is taken only when it is
// known to be whole (groupfiles::readWhole), and gives up after kReadWaitMs. A program that
// opened the file for writing before an edit put its new file in place may still write into the
// file the edit replaced: the edit waits for it in the same way, and reads that file once more.
constexpr int kReadWaitMs = 2 * groupfiles::kWriterWaitMs;
constexpr int kSettleMs = groupfiles::kSettleMs;
// An edit that keeps meeting other writers' changes gives up after this many rounds.
constexpr int kMostRounds = 100;
// A program that saves by rename may read the group in the instant an edit's exchange has taken
// out a save of its own (before the edit puts those lines back), and rename what it read over the
// group once it has written and synced it: the edit that met such a save watches the group this
// long after it placed its file (see slowSaveTakingOut).
constexpr int kSlowSaveWatchMs = groupfiles::kWriterWaitMs;

// Whether an edit that must begin another round gives up instead: the window it breathes for was
// asked to stop (the quit, which waits for it with the windows hidden). The round in progress
// ends as every round does, within its bounded waits; none begins after it.
bool stopsBeforeAnotherRound(int round)
{
    return round > 0 && platform::asideStopAsked();
}

// Why an edit stopped before it could land.
QString stoppedReason()
{
    return QStringLiteral("it was stopped while another program changed it");
}

// Reads what the open file holds now, from its start; false when it cannot be read whole.
bool readAgain(QFile &file, QByteArray &bytes)
{
    return groupfiles::readOpenFile(file, bytes);
}

// Reads the open file whole once the read is known to be whole; nullopt when the file never stood
// still for a whole read meanwhile, false when it cannot be read.
std::optional<bool> readSettled(QFile &file, QByteArray &bytes)
{
    switch (groupfiles::readWhole(file, bytes, kReadWaitMs)) {
    case groupfiles::Whole::Read:
        return true;
    case groupfiles::Whole::NotYet:
        return std::nullopt;
    case groupfiles::Whole::Failed:
        break;
    }
    return false;
}

// Waits until no program writes the file (as readSettled tells it), so that what a writer that
// opened it before the swap writes into it is read.
void letWritersFinish(QFile &file)
{
    QByteArray ignored;
    groupfiles::readWhole(file, ignored, kReadWaitMs);
}

// A group's file as looked at, kept open so that it can be read again after it was replaced.
struct Look {
    platform::FileRead::Status status = platform::FileRead::Status::Missing;
    QString reason;
    QFile file;
    QByteArray bytes;
};

// Looks at the group's file once no program is writing it.
void lookAt(const QString &path, Look &look)
{
    look.status = platform::openRegularFile(path, look.file, &look.reason);
    if (look.status != platform::FileRead::Status::Read)
        return;
    const std::optional<bool> read = readSettled(look.file, look.bytes);
    if (!read) {
        // No read of it could be trusted: nothing is built on it.
        look.status = platform::FileRead::Status::Refused;
        look.reason = QStringLiteral("another program kept rewriting it");
    } else if (!*read) {
        look.status = platform::FileRead::Status::Refused;
        look.reason = look.file.error() == QFileDevice::NoError
            ? platform::tooLargeReason(groupfiles::kMaxGroupFileSize)
            : look.file.errorString();
    }
}

// Reads the group's file for an edit: Ok with its lines, or why not (a file that exists but
// cannot be read is Failed, and is not written over). `createMissing`: a group that does not
// exist is a new, empty file (its folders made).
Result readForEdit(const QString &name, bool createMissing, GroupLines &group)
{
    failureText.clear();
    group = GroupLines{};
    if (!isValidName(name))
        return Result::BadName;
    const QString existing = existingName(name);
    if (!existing.isEmpty()) {
        group.target = file(existing);
        group.earlier = groupfiles::isEarlierForm(group.target);
        Look read;
        lookAt(group.target.absolutePath(), read);
        if (read.status == platform::FileRead::Status::Read) {
            group.bytes = read.bytes;
            group.lines = linesOf(read.bytes, group.earlier);
            if (!group.earlier)
                group.lineEnd = lineEndOf(read.bytes);
            return Result::Ok;
        }
        if (read.status == platform::FileRead::Status::Refused) {
            failed(group.target, "read", read.reason);
            return Result::Failed;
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

// The file an exchange put at `path`, when it is a regular file (not a link): `look`'s own
// file when it is that one, else the file opened anew into `other`. Null when it is something
// else or cannot be opened.
QFile *replacedFile(const QByteArray &path, Look &look, QFile &other)
{
    struct stat replaced;
    if (::lstat(path.constData(), &replaced) != 0 || !S_ISREG(replaced.st_mode))
        return nullptr;
    struct stat looked;
    if (look.file.isOpen() && ::fstat(look.file.handle(), &looked) == 0 && looked.st_dev == replaced.st_dev
        && looked.st_ino == replaced.st_ino)
        return &look.file;
    other.close();
    if (platform::openRegularFile(platform::decodeFileName(path), other) != platform::FileRead::Status::Read)
        return nullptr;
    return &other;
}

// Whether `now` is `before` with whole lines added at its end (and not earlier-form strings).
bool onlyAppended(const QByteArray &before, const QByteArray &now, bool earlier)
{
    return !earlier && now.size() > before.size() && now.startsWith(before)
        && (before.isEmpty() || before.endsWith('\n'));
}

// Adds lines of another program at the end of the group's file, when that file is still `placed`
// (the one this edit put in place; any file when null) and still begins with `wrote` (what this
// edit wrote into it), once no other program has it open (a write lease), so that none is in the
// middle of rewriting it. `holds` gets what the file then holds. False when the file is not
// `placed` any more, another program rewrote it, it cannot be written, or no lease can be taken
// on it (where the system grants none, an append could land in the middle of another program's
// rewrite and be repeated or cut by it: the edit puts a whole file in place instead).
bool appendInPlace(const QString &path, const struct stat *placed, const QByteArray &wrote, const QByteArray &appended,
                   QByteArray &holds)
{
    QElapsedTimer waited;
    waited.start();
    while (true) {
        const int fd = ::open(platform::encodeFileName(path).constData(),
                              O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)
            || (placed && (opened.st_dev != placed->st_dev || opened.st_ino != placed->st_ino))) {
            ::close(fd);
            return false;
        }
        const std::optional<bool> leased = platform::takeLease(fd, platform::Lease::Write);
        if (!leased || (!*leased && waited.elapsed() >= groupfiles::kWriterWaitMs)) {
            ::close(fd);
            return false;
        }
        if (!*leased) {
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        QFile file;
        bool done = file.open(fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle) && readAgain(file, holds)
            && holds.startsWith(wrote);
        file.close();
        if (done) {
            const char *data = appended.constData();
            for (qsizetype left = appended.size(); done && left > 0;) {
                const ssize_t written = ::write(fd, data, size_t(left));
                if (written < 0 && errno == EINTR)
                    continue;
                done = written > 0;
                data += written;
                left -= written;
            }
            holds += appended;
        }
        platform::dropLease(fd);
        ::close(fd);
        return done;
    }
}

// Watches the file this edit put in place (`placed`) for kSettleMs: a program that read the group
// before the swap and rewrites it in place opens it for writing then, and the watch ends at once
// (the program waits until it has, then writes). Where no lease can be taken, the edit waits
// kSettleMs, and its look once more finds what such a program wrote meanwhile.
void watchPlaced(const QString &path, const struct stat &placed)
{
    QFile file;
    if (platform::openRegularFile(path, file) != platform::FileRead::Status::Read)
        return;
    struct stat opened;
    if (::fstat(file.handle(), &opened) != 0 || opened.st_dev != placed.st_dev || opened.st_ino != placed.st_ino)
        return;
    const std::optional<bool> taken = platform::takeLease(file.handle(), platform::Lease::Read);
    if (!taken) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        return;
    }
    if (!*taken)
        return;
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < kSettleMs && platform::leaseHeld(file.handle()))
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    platform::dropLease(file.handle());
}

// The lines of `more` beyond those of `less` (each line as many times as it stands more often).
QList<QByteArray> linesBeyond(const QList<QByteArray> &more, const QList<QByteArray> &less)
{
    QHash<QByteArray, int> have;
    for (const QByteArray &line : less)
        ++have[line];
    QList<QByteArray> beyond;
    for (const QByteArray &line : more) {
        int &count = have[line];
        if (count > 0)
            --count;
        else
            beyond << line;
    }
    return beyond;
}

// Watches the group's file for kSlowSaveWatchMs, looking at it at each change of its name's file,
// size or times: answers what it holds at the first look that lacks every copy of a line of
// `takenOut` (lines of another program that the edit's exchanges took out of the group for a
// moment, and put back); nothing when none came, the group went, or the edit's window was asked
// to stop.
std::optional<QByteArray> slowSaveTakingOut(const QString &path, const QList<QByteArray> &takenOut)
{
    const QByteArray name = platform::encodeFileName(path);
    const auto stamp = [&name](struct stat &info) { return ::lstat(name.constData(), &info) == 0; };
    const auto same = [](const struct stat &a, const struct stat &b) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
            && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
            && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    };
    struct stat seen {};
    QElapsedTimer watched;
    watched.start();
    for (bool first = true; watched.elapsed() < kSlowSaveWatchMs && !platform::asideStopAsked(); first = false) {
        struct stat now {};
        if (!stamp(now))
            return std::nullopt;
        if (first || !same(now, seen)) {
            seen = now;
            Look look;
            lookAt(path, look);
            if (look.status != platform::FileRead::Status::Read)
                return std::nullopt;
            const QList<QByteArray> lines = linesOf(look.bytes, false);
            const QSet<QByteArray> held(lines.cbegin(), lines.cend());
            if (std::any_of(takenOut.cbegin(), takenOut.cend(), [&held](const QByteArray &line) { return !held.contains(line); }))
                return look.bytes;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

// The lines of other programs that an edit keeps: every line of the file the edit read and of
// every file its exchanges took out of the group, as many times as one of them held it. What is
// seen is counted only once an edit meets another program's change and asks what it lacks.
class KeptLines
{
public:
    void see(const QList<QByteArray> &lines) { m_unsettled.push_back({QByteArray(), false, lines}); }
    // The lines of a file's bytes (read as linesOf reads them), split only when asked after.
    void seeFile(const QByteArray &bytes, bool earlier) { m_unsettled.push_back({bytes, earlier, std::nullopt}); }
    // The kept lines that `lines` lacks, in the order they were first seen.
    QList<QByteArray> missingFrom(const QList<QByteArray> &lines)
    {
        settle();
        return linesBeyond(m_order, lines);
    }

private:
    struct Seen {
        QByteArray bytes;
        bool earlier;
        std::optional<QList<QByteArray>> lines;
    };
    void settle()
    {
        for (const Seen &seen : m_unsettled) {
            QHash<QByteArray, int> counts;
            for (const QByteArray &line : seen.lines ? *seen.lines : linesOf(seen.bytes, seen.earlier)) {
                const int count = ++counts[line];
                int &kept = m_counts[line];
                if (count > kept) {
                    kept = count;
                    m_order << line;
                }
            }
        }
        m_unsettled.clear();
    }

    std::vector<Seen> m_unsettled;
    QHash<QByteArray, int> m_counts;
    // Each line once for every copy of it kept.
    QList<QByteArray> m_order;
};

// Reads a file an exchange took out of the group once no program holds it open for writing:
// its lines beyond those of `placed` (what the edit put in place) are noted as taken out and
// kept, or with `keepAll` every line of it is kept.
void keepTakenOut(QFile &file, bool earlier, const QByteArray &placed, bool keepAll, KeptLines &kept,
                  QList<QByteArray> &takenOut)
{
    letWritersFinish(file);
    QByteArray held;
    if (!readAgain(file, held))
        return;
    const QList<QByteArray> lines = linesOf(held, earlier);
    const QList<QByteArray> beyond = linesBeyond(lines, linesOf(placed, false));
    kept.see(keepAll ? lines : beyond);
    takenOut << beyond;
}

enum class Placing {
    Done,
    // Nothing needed writing: the file holds what the edit asks already.
    Unchanged,
    // The group was deleted, or made, meanwhile: the edit begins again on what is there.
    Again,
    Failed,
};

// Puts the edited lines in place as an ordinary group file, each with the file's own line end,
// so that no other writer's change is lost. Just before the new file goes in place the file is
// looked at once more; the new file is then exchanged with it, and what it replaced is looked at
// at once and again once no program holds it open for writing; last, the group is watched for
// kSettleMs (a program that opens it to write meanwhile is waited for) and looked at once more. Lines another program appended meanwhile join the edit's lines at their end (added
// to the new file before the exchange, or to it in place after it). A file the exchange replaced
// that holds any other change is put back at once (a second exchange), so that the group lacks
// no line of another program for longer than the two exchanges take, and the edit is applied
// again to what the file then holds; so it is when another program wrote over the new file with
// what it had read before. Every line of other programs that the edit read, or took out of the
// group, stays in what it puts in place unless the edit itself removes it. Where the file system
// cannot exchange two names, the look just before a plain rename is the last one before it. An
// edit whose exchange took out a save that another program renamed over the group after the last
// look watches the group kSlowSaveWatchMs more: that program may have read the group before the
// save's lines were back: a save of that read that comes meanwhile without them has them put
// back again. A
// file that was one of the earlier product's is written anew and loses its type: the new file
// carries no extended attribute, and a sidecar that still marks it goes.
Placing place(GroupLines &group, const Change &change)
{
    const QString path = group.target.absolutePath();
    // What the group's file holds as far as the edit knows (nothing: no file yet).
    std::optional<QByteArray> expected;
    if (!group.isNew)
        expected = group.bytes;
    // Whether the file the edit knows is the earlier product's (no file of this edit is).
    bool earlier = group.earlier;
    // Whether a file of this edit was in place at some moment.
    bool placedOnce = false;
    QList<QByteArray> lines = group.lines;
    QByteArray lineEnd = group.lineEnd;
    KeptLines kept;
    // Lines of other programs that this edit's exchanges took out of the group for a moment.
    QList<QByteArray> takenOut;
    // Whether an exchange of this edit took out of the group a save that another program renamed
    // over it after the edit's last look, and the lines of other programs that a file given back
    // at once held beyond the edit's (out of the group between the two exchanges).
    bool tookOutASave = false;
    QList<QByteArray> givenBack;
    if (expected)
        kept.seeFile(*expected, earlier);

    // The edit applied again to what the file holds, with every kept line it lacks; false when
    // that changes nothing.
    const auto applyAgain = [&](const QByteArray &found) {
        expected = found;
        QList<QByteArray> now = linesOf(found, earlier);
        if (!earlier)
            lineEnd = lineEndOf(found);
        const QList<QByteArray> missing = kept.missingFrom(now);
        now << missing;
        const bool changed = change(now);
        lines = std::move(now);
        return changed || !missing.isEmpty();
    };
    // What the edit does once the group holds what another program made of it.
    const auto goOn = [&](const QByteArray &found) {
        return applyAgain(found) ? std::optional<Placing>() : std::optional<Placing>(placedOnce ? Placing::Done : Placing::Unchanged);
    };
    // Looks at the group once more: the edit is done when it cannot be read, or still begins
    // with `placed` (what the edit put in place; null: never), else it goes on with what it holds.
    const auto lookOnceMore = [&](const QByteArray *placed) {
        Look again;
        lookAt(path, again);
        if (again.status != platform::FileRead::Status::Read || (placed && again.bytes.startsWith(*placed)))
            return std::optional<Placing>(Placing::Done);
        return goOn(again.bytes);
    };

    for (int round = 0; round < kMostRounds && !stopsBeforeAnotherRound(round); ++round) {
        platform::WholeFileWriter writer;
        QByteArray bytes;
        qsizetype size = 0;
        for (const QByteArray &line : std::as_const(lines))
            size += line.size() + lineEnd.size();
        bytes.reserve(size);
        for (const QByteArray &line : std::as_const(lines))
            bytes.append(line).append(lineEnd);
        if (!writer.open(path) || !writer.write(bytes) || !writer.prepare()) {
            failed(group.target, "written", writer.errorString());
            return Placing::Failed;
        }
        Look now;
        lookAt(path, now);
        if (now.status == platform::FileRead::Status::Refused) {
            failed(group.target, "read", now.reason);
            return Placing::Failed;
        }
        const bool missing = now.status == platform::FileRead::Status::Missing;
        if (missing != !expected)
            return missing && placedOnce ? Placing::Done : Placing::Again;
        if (expected && now.bytes != *expected) {
            if (!onlyAppended(*expected, now.bytes, earlier)) {
                if (const auto end = goOn(now.bytes))
                    return *end;
                continue;
            }
            // Lines appended since: they follow the edit's lines.
            const QByteArray appended = now.bytes.mid(expected->size());
            if (!writer.append(appended)) {
                failed(group.target, "written", writer.errorString());
                return Placing::Failed;
            }
            bytes += appended;
            expected = now.bytes;
        }
        struct stat ours {};
        ::lstat(writer.replacedPath().constData(), &ours);
        const auto placed = writer.putInPlace(expected.has_value());
        switch (placed) {
        case platform::WholeFileWriter::Placed::Failed:
            failed(group.target, "written", writer.errorString());
            return Placing::Failed;
        case platform::WholeFileWriter::Placed::Gone:
        case platform::WholeFileWriter::Placed::Exists:
            return placedOnce && placed == platform::WholeFileWriter::Placed::Gone ? Placing::Done : Placing::Again;
        case platform::WholeFileWriter::Placed::Renamed:
        case platform::WholeFileWriter::Placed::Exchanged:
            break;
        }
        // A new file replaced nothing.
        if (!expected)
            return Placing::Done;
        placedOnce = true;
        // The form of the file the new one replaced; the new one is an ordinary group file.
        const bool replacedEarlier = earlier;
        earlier = false;
        const bool exchanged = placed == platform::WholeFileWriter::Placed::Exchanged;
        QFile other;
        QFile *replaced = exchanged ? replacedFile(writer.replacedPath(), now, other) : &now.file;
        QByteArray was;
        if (!replaced || !readAgain(*replaced, was)) {
            // Something that is not a regular group file took the group's place meanwhile (a
            // link, a pipe): it goes back, and the edit begins again on what is there.
            if (exchanged && writer.giveBack())
                return Placing::Again;
            return Placing::Done;
        }
        // The group holds the new file; `was` is what it replaced, and `seen` what the edit
        // knows of that.
        QByteArray seen = *expected;
        if (replaced != &now.file && was != seen)
            tookOutASave = true;
        bool whole = true;
        for (int look = 0; look < 2 && whole; ++look) {
            if (look == 1) {
                // A program that opened the file before the swap may still be writing into it.
                letWritersFinish(*replaced);
                if (!readAgain(*replaced, was))
                    break;
            }
            if (was == seen)
                continue;
            // Whole lines appended just before the swap join the new file in place.
            if (look == 0 && was.endsWith('\n') && onlyAppended(seen, was, replacedEarlier)) {
                const QByteArray appended = was.mid(seen.size());
                QByteArray holds;
                if (appendInPlace(path, &ours, bytes, appended, holds)) {
                    bytes = holds;
                    kept.see(linesOf(was, false));
                    takenOut << linesOf(appended, false);
                    seen = was;
                    continue;
                }
            }
            whole = false;
        }
        if (!whole) {
            // The replaced file goes back at once, with what the other program wrote, and the
            // edit is applied again to the group as it then is, keeping what the group held
            // meanwhile (lines appended to the new file).
            earlier = replacedEarlier;
            if (exchanged) {
                const QList<QByteArray> beyond = linesBeyond(linesOf(was, replacedEarlier), linesOf(bytes, false));
                kept.see(beyond);
                givenBack << beyond;
            }
            if (exchanged && writer.giveBack()) {
                QFile back;
                if (platform::openRegularFile(platform::decodeFileName(writer.replacedPath()), back)
                    == platform::FileRead::Status::Read)
                    keepTakenOut(back, false, bytes, false, kept, takenOut);
            } else {
                // The replaced file cannot go back (a plain rename put the new file in place):
                // every line it holds stays in what the edit puts in place next.
                keepTakenOut(*replaced, replacedEarlier, bytes, true, kept, takenOut);
                earlier = false;
            }
            if (const auto end = lookOnceMore(nullptr))
                return *end;
            continue;
        }
        // Another program that read the group before the swap may have written over the new
        // file since with what it read, or be about to.
        watchPlaced(path, ours);
        if (const auto end = lookOnceMore(&bytes)) {
            // Those of them that the edit placed (not those it removes itself).
            QList<QByteArray> outForAMoment;
            if (*end == Placing::Done && tookOutASave) {
                const QList<QByteArray> placedLines = linesOf(bytes, false);
                const QSet<QByteArray> placed(placedLines.cbegin(), placedLines.cend());
                for (const QByteArray &line : takenOut + givenBack) {
                    if (placed.contains(line))
                        outForAMoment << line;
                }
            }
            if (outForAMoment.isEmpty())
                return *end;
            // The program whose save was taken out may have read the group before the edit put
            // its lines back, and save that read a while later: the lines go back once more.
            const std::optional<QByteArray> found = slowSaveTakingOut(path, outForAMoment);
            if (!found)
                return *end;
            if (const auto again = goOn(*found))
                return *again;
            continue;
        }
    }
    // Given up (other programs kept it from landing, or it was stopped before another round):
    // the group stays as other programs left it, with the lines of theirs that this edit's
    // exchanges took out put back at its end. Whatever of the edit it holds stands.
    Look last;
    lookAt(path, last);
    if (last.status != platform::FileRead::Status::Read)
        return Placing::Failed;
    QList<QByteArray> now = linesOf(last.bytes, earlier);
    const QList<QByteArray> lacking = linesBeyond(takenOut, now);
    if (!lacking.isEmpty()) {
        QByteArray appended = last.bytes.isEmpty() || last.bytes.endsWith('\n') ? QByteArray() : lineEnd;
        for (const QByteArray &line : lacking)
            appended += line + lineEnd;
        QByteArray holds;
        if (appendInPlace(path, nullptr, last.bytes, appended, holds))
            now << lacking;
    }
    if (!change(now))
        return placedOnce ? Placing::Done : Placing::Unchanged;
    failed(group.target, "changed",
           platform::asideStopAsked() ? stoppedReason() : QStringLiteral("other programs kept changing it"));
    return Placing::Failed;
}

// Writes a new group file holding the lines; Exists when something took its name meanwhile.
Result placeNew(const platform::FolderItem &target, const QList<QByteArray> &lines)
{
    platform::WholeFileWriter writer;
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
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

// Applies `change` to the group's lines as the file holds them now and writes them when it
// answers that it changed them. This process takes its turn on the groups for the whole edit,
// so that the program's other processes wait; other programs are met as place() says.
Result edit(const QString &name, bool createMissing, const Change &change)
{
    writeStarting();
    if (!isValidName(name)) {
        failureText.clear();
        return Result::BadName;
    }
    // Waiting for another program's writer, and reading, sorting and writing a group of
    // megabytes, take their time: the window breathes meanwhile.
    const Result result = runWrite([&name, createMissing, &change] {
        Turn turn;
        turn.take();
        for (int round = 0; round < kMostRounds; ++round) {
            if (stopsBeforeAnotherRound(round)) {
                failed(file(name), "changed", stoppedReason());
                return Result::Failed;
            }
            GroupLines group;
            const Result read = readForEdit(name, createMissing, group);
            if (read != Result::Ok)
                return read;
            // The Groups folder may have been made just now.
            turn.take();
            if (!change(group.lines) && !group.isNew)
                return Result::Unchanged;
            const Placing placed = place(group, change);
            if (placed == Placing::Again)
                continue;
            if (placed == Placing::Failed)
                return Result::Failed;
            if (placed == Placing::Unchanged)
                return Result::Unchanged;
            if (group.earlier)
                sidecarOf(group.target).remove();
            return Result::Ok;
        }
        failed(file(name), "changed", QStringLiteral("other programs kept changing it"));
        return Result::Failed;
    });
    if (result == Result::Ok)
        announce();
    return result;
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

} // namespace

Result addMembers(const QString &name, const QStringList &families, Placement placement, bool createMissing)
{
    // The families new to the group as the edit first read it: those it adds.
    std::optional<QStringList> adding;
    const Result result = edit(name, createMissing, [&families, placement, &adding](QList<QByteArray> &lines) {
        QStringList held = namesOf(lines);
        // The families not held yet, each once. A few are looked for in the lines as they are;
        // many through a set of every name held.
        QStringList added;
        if (families.size() <= 8) {
            for (const QString &family : families) {
                const auto same = [&family](const QString &other) { return SameName{}(family, other); };
                if (!family.isEmpty() && std::none_of(held.cbegin(), held.cend(), same)
                    && std::none_of(added.cbegin(), added.cend(), same))
                    added << family;
            }
        } else {
            NameSet names(held.begin(), held.end());
            for (const QString &family : families) {
                if (!family.isEmpty() && names.insert(family).second)
                    added << family;
            }
        }
        if (!adding)
            adding = added;
        if (added.isEmpty())
            return false;
        const auto before = [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; };
        if (placement == Placement::Sorted && added.size() <= 8 && std::is_sorted(held.cbegin(), held.cend(), before)) {
            // A file in order already: each new line goes after its equals, as a sort of the
            // whole would put it, without sorting what is in order.
            for (const QString &family : std::as_const(added)) {
                const qsizetype at = std::upper_bound(held.cbegin(), held.cend(), family, before) - held.cbegin();
                held.insert(at, family);
                lines.insert(at, family.toUtf8());
            }
            return true;
        }
        for (const QString &family : std::as_const(added))
            lines << family.toUtf8();
        if (placement == Placement::Sorted)
            lines = sortedLines(lines);
        return !added.isEmpty();
    });
    if (result == Result::Ok && adding) {
        const QString group = existingName(name).isEmpty() ? name : existingName(name);
        forgetAdds([](const NotedAdd &) { return false; });
        const qint64 now = clockMs();
        for (const QString &family : std::as_const(*adding))
            notedAdds().append({group, family, now});
    }
    return result;
}

Result removeMembers(const QString &name, const QStringList &families)
{
    const NameSet gone(families.begin(), families.end());
    forgetAdds([&](const NotedAdd &add) { return sameGroup(add.group, name) && gone.count(add.family) > 0; });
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
    forgetAdds([](const NotedAdd &) { return false; });
    for (NotedAdd &add : notedAdds()) {
        if (sameGroup(add.group, existing))
            add.group = to;
    }
    announce();
    return Result::Ok;
}

Result duplicate(const QString &from, const QString &to)
{
    failureText.clear();
    if (!isValidName(from) || !isValidName(to))
        return Result::BadName;
    writeStarting();
    // The source is read as an edit reads it (waiting for another program's writer), and the
    // copy written, with the window breathing.
    const Result made = runWrite([&from, &to] {
        GroupLines source;
        const Result read = readForEdit(from, false, source);
        if (read != Result::Ok)
            return read;
        const Result free = checkNewName(to);
        if (free != Result::Ok)
            return free;
        if (!ensureFolder())
            return Result::Failed;
        Turn turn;
        turn.take();
        return placeNew(file(to), source.lines);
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
    forgetAdds([&existing](const NotedAdd &add) { return sameGroup(add.group, existing); });
    announce();
    return Result::Ok;
}

} // namespace GroupStore
