#include "groups/GroupStore.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupFiles.h"
#include "platform/FileNames.h"
#include "platform/TextStreams.h"
#include "platform/WholeFile.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>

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
        const platform::FileRead read = platform::readWholeFile(group.target.absolutePath(), groupfiles::kMaxGroupFileSize);
        if (read.isRead()) {
            group.bytes = read.bytes;
            group.lines = linesOf(read.bytes, group.earlier);
            if (!group.earlier)
                group.lineEnd = lineEndOf(read.bytes);
            return Result::Ok;
        }
        if (read.isRefused()) {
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

// A program that opened a group's file for writing before an edit put its new file in place
// may still write into the file the edit replaced: the edit waits until no program holds that
// file open for writing (at most kWriterWaitMs) and reads it once more. Where the system cannot
// tell whether one does, the edit looks again after kSettleMs.
constexpr int kWriterWaitMs = 1000;
constexpr int kSettleMs = 10;
// An edit that keeps meeting other writers' changes gives up after this many rounds.
constexpr int kMostRounds = 100;

// A group's file looked at just before the new file is put in place, kept open so that it can
// be read again after it was replaced.
struct Look {
    platform::FileRead::Status status = platform::FileRead::Status::Missing;
    QString reason;
    QFile file;
    QByteArray bytes;
};

// Reads what the open file holds now, from its start; false when it cannot be read whole.
bool readAgain(QFile &file, QByteArray &bytes)
{
    if (!file.isOpen() || !file.seek(0))
        return false;
    bytes = file.read(groupfiles::kMaxGroupFileSize + 1);
    return file.error() == QFileDevice::NoError && bytes.size() <= groupfiles::kMaxGroupFileSize;
}

void lookAt(const QString &path, Look &look)
{
    look.status = platform::openRegularFile(path, look.file, &look.reason);
    if (look.status == platform::FileRead::Status::Read && !readAgain(look.file, look.bytes)) {
        look.status = platform::FileRead::Status::Refused;
        look.reason = look.file.error() == QFileDevice::NoError
            ? QStringLiteral("larger than %1 bytes").arg(groupfiles::kMaxGroupFileSize)
            : look.file.errorString();
    }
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
    if (platform::openRegularFile(platform::decodeFileName(path), other) != platform::FileRead::Status::Read)
        return nullptr;
    return &other;
}

// Whether some program holds the open file open for writing: a read lease can be taken on a
// file only while nobody does. nullopt when the system cannot tell (a file of another user, a
// file system without leases). The lease is let go at once; a program that opens the file for
// writing meanwhile breaks it, which counts as holding it open.
std::optional<bool> heldForWriting(QFile &file)
{
    // A broken lease sends a signal: SIGURG, which does nothing unless someone handles it.
    struct sigaction urgent {};
    if (::sigaction(SIGURG, nullptr, &urgent) != 0 || (urgent.sa_flags & SA_SIGINFO)
        || (urgent.sa_handler != SIG_DFL && urgent.sa_handler != SIG_IGN))
        return std::nullopt;
    const int fd = file.handle();
    if (fd < 0 || ::fcntl(fd, F_SETSIG, SIGURG) != 0)
        return std::nullopt;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN ? std::optional<bool>(true) : std::nullopt;
    const bool broken = ::fcntl(fd, F_GETLEASE) != F_RDLCK;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return broken;
}

// Waits until no program holds the replaced file open for writing, or a while where that cannot
// be told, so that what a writer that opened it before the swap writes into it is read.
void letWritersFinish(QFile &replaced)
{
    QElapsedTimer waited;
    waited.start();
    std::optional<bool> held = heldForWriting(replaced);
    if (!held) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        return;
    }
    while (*held && waited.elapsed() < kWriterWaitMs) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        held = heldForWriting(replaced);
        if (!held)
            return;
    }
}

enum class Placing {
    Done,
    // What the file holds changed in a way that asks for the edit to begin again.
    Again,
    Failed,
};

// Puts the edited lines in place as an ordinary group file, each with the file's own line end,
// so that no other writer's change is lost. Just before the new file goes in place the file
// is looked at once more; the new file is then exchanged with it, and what it replaced is
// looked at at once and again once no program holds it open for writing. A change another
// program made meanwhile is
// taken in: lines appended to a file this edit put in place join the edit's lines; any other
// change has the edit applied again to what the file then holds; and the new file goes in
// place again. Where the file system cannot exchange two names, the look just before a plain
// rename is the last one. A file that was one of the earlier product's is written anew and
// loses its type: the new file carries no extended attribute, and a sidecar that still marks
// it goes.
Placing place(GroupLines &group, const Change &change)
{
    const QString path = group.target.absolutePath();
    // What the file holds as far as the edit knows (nothing: no file yet), and whether it is a
    // file this edit put in place (with what was appended to it since).
    std::optional<QByteArray> expected;
    if (!group.isNew)
        expected = group.bytes;
    bool ours = false;
    QList<QByteArray> lines = group.lines;
    QByteArray lineEnd = group.lineEnd;

    // Takes in another writer's change: `found` where the edit expected `before`.
    const auto takeIn = [&](const QByteArray &found, const QByteArray &before) {
        if (ours && found.startsWith(before)) {
            lines << platform::nonEmptyLines(found.mid(before.size()));
            return;
        }
        const bool earlier = group.earlier && !ours;
        QList<QByteArray> now = linesOf(found, earlier);
        if (!earlier)
            lineEnd = lineEndOf(found);
        change(now);
        lines = std::move(now);
    };

    for (int round = 0; round < kMostRounds; ++round) {
        platform::WholeFileWriter writer;
        QByteArray bytes;
        for (const QByteArray &line : std::as_const(lines))
            bytes += line + lineEnd;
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
        if (missing != !expected || (expected && now.bytes != *expected)) {
            // Nothing of this edit is in place yet: it begins again on the file as it is.
            if (!ours)
                return Placing::Again;
            // The group was deleted after this edit was in place.
            if (missing)
                return Placing::Done;
            if (!now.bytes.startsWith(*expected))
                return Placing::Again;
            takeIn(now.bytes, *expected);
            expected = now.bytes;
            continue;
        }
        const auto placed = writer.putInPlace(expected.has_value());
        switch (placed) {
        case platform::WholeFileWriter::Placed::Failed:
            failed(group.target, "written", writer.errorString());
            return Placing::Failed;
        case platform::WholeFileWriter::Placed::Gone:
        case platform::WholeFileWriter::Placed::Exists:
            if (!ours)
                return Placing::Again;
            return Placing::Done;
        case platform::WholeFileWriter::Placed::Renamed:
        case platform::WholeFileWriter::Placed::Exchanged:
            break;
        }
        // A new file replaced nothing.
        if (!expected)
            return Placing::Done;
        QFile other;
        QFile *replaced = placed == platform::WholeFileWriter::Placed::Exchanged
            ? replacedFile(writer.replacedPath(), now, other)
            : &now.file;
        QByteArray was;
        if (!replaced || !readAgain(*replaced, was)) {
            // Something that is not a regular group file took the group's place meanwhile (a
            // link, a pipe): it goes back, and the edit begins again on what is there.
            if (placed == platform::WholeFileWriter::Placed::Exchanged && writer.giveBack())
                return Placing::Again;
            return Placing::Done;
        }
        if (was != *expected) {
            takeIn(was, *expected);
            expected = bytes;
            ours = true;
            continue;
        }
        // A program that opened the file before the swap may still be writing into it.
        letWritersFinish(*replaced);
        QByteArray later;
        if (readAgain(*replaced, later) && later != was) {
            takeIn(later, was);
            expected = bytes;
            ours = true;
            continue;
        }
        return Placing::Done;
    }
    failed(group.target, "written", QStringLiteral("other programs kept changing it"));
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
    Turn turn;
    turn.take();
    for (int round = 0; round < kMostRounds; ++round) {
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
        if (group.earlier)
            sidecarOf(group.target).remove();
        announce();
        return Result::Ok;
    }
    failed(file(name), "written", QStringLiteral("other programs kept changing it"));
    return Result::Failed;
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
    if (!ensureFolder())
        return Result::Failed;
    Turn turn;
    turn.take();
    const Result made = placeNew(file(to), source.lines);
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
    announce();
    return Result::Ok;
}

} // namespace GroupStore
