#pragma once

// The one way the program reads and changes a file that other programs, or its own other copies,
// may write at any moment (a group, the favourite folders, the favourite phrases, the font sites,
// the preferences). DEVELOPERS.md ("Files shared with other programs") tells it in words.
//
// Reading: a read counts only when it is known to be whole.
//   - Where the system grants file leases, under a read lease: no program holds the file open for
//     writing, and none can open it so until the read is done. While a program holds it open for
//     writing, no read is whole, however long it pauses.
//   - Where it grants none (NFS, SMB, sshfs, a file of another user), once the file stood still: the
//     same file, size and times over the read and for kSettleMs before it, or it is the very file
//     this process put there last.
//   - Either way, bytes that end where no finished writer ends them (a last line without its end,
//     NUL bytes of a file made to its size before it is filled) count only once they stood still
//     for kUnendedSettleMs, and an empty file once it stood still for kLongSettleMs: a writer that
//     pauses inside a line, or one that empties the file and then writes, is waited for.
//
// Changing: an edit applies its change to a whole read and lands only on exactly what it read.
//   1. Read the file whole.
//   2. Apply the change to what it holds; refuse a result past the file's limit.
//   3. Write the result to a temporary file beside it; look at the file once more (a broken lease,
//      or another file, size or time, means another program came: start again at 1).
//   4. Swap the new file in: exchange the two names, so that what the swap took out lies at the
//      temporary name. It must be the file read at 1, unchanged; anything else is given back at
//      once (a second exchange) and the edit starts again at 1.
//   5. Watch what the swap took out for a moment (kLingerMs): a program that opened it before the
//      swap may still write into it. If one does, it is given back and the edit starts again.
//   6. Landed. What the swap took out is watched still, for as long as the program runs or something
//      may write it: what is written into it is handed on (LateWrites), for the owner of the file
//      to put back or tell.
//   Where the file system cannot exchange two names, 4 is a rename over the file: what it replaced
//   cannot be looked at, so the folder's events tell whether another program renamed a file over it
//   in the instant before; the edit then says so (Edit::saveReplaced).
// An edit that gets no whole read, or keeps meeting other programs' changes, for kEditWaitMs gives
// up and says why; so does one asked to stop (a quit) before it would start again. It never writes
// from a read it could not prove whole, and never writes past the limit.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace platform::shared {

// Without leases: a file ending at a line end counts as whole once it stood still this long.
inline constexpr int kSettleMs = 100;
// With or without leases: an empty file, once it stood still this long.
inline constexpr int kLongSettleMs = 1000;
// With or without leases: bytes that end in the middle of a line or hold NUL bytes, once they
// stood still this long. It covers a writer that pauses inside a line for up to this long (a
// script whose output is cut every few KiB with work between, a download written as it comes);
// an editor that saves without a final line end has its last line counted this long after.
inline constexpr int kUnendedSettleMs = 15000;
// hooks::faultHeldOpenExit only: a program held the file open this long without writing.
inline constexpr int kHeldOpenMs = 1000;
// An edit that gets no whole read or keeps meeting changes this long gives up.
inline constexpr int kEditWaitMs = 4000;
// How long an edit watches the file its swap took out before it counts as landed: with leases
// (a program whose open raced the swap), and without (a program that paused in the middle of
// writing it).
inline constexpr int kLingerLeasedMs = 10;
inline constexpr int kLingerMs = 100;
// What the swap took out is watched for late writes for as long as the program runs, unless it is
// known that nothing can write it any more (no name leads to it and, under a lease, no program
// holds it open). At most this many at once: beyond, the one unchanged longest goes.
inline constexpr int kMostWatched = 256;
// How often a file taken out is looked at: every kLookEveryMs, and every kLookSeldomMs once it
// stood unchanged for kWatchMs.
inline constexpr int kLookEveryMs = 50;
inline constexpr int kLookSeldomMs = 1000;
inline constexpr int kWatchMs = 5000;

// Which file a path led to and what it was at a moment.
struct Stamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool isValid() const { return size >= 0; }
    bool sameFile(const Stamp &other) const { return device == other.device && inode == other.inode; }
    bool operator==(const Stamp &other) const = default;
};
Stamp stampOf(int fd);

// Whether bytes end where a writer that was not cut short would end them: the line files' rule is a
// line end, and no NUL byte anywhere (a file made to its size first and not filled yet). Bytes
// that do not are whole only after kUnendedSettleMs; empty ones after kLongSettleMs.
using EndsWhole = std::function<bool(const QByteArray &bytes)>;
bool endsAtLineEnd(const QByteArray &bytes);

// What one look at a file found.
struct Read {
    enum class Status {
        Whole,
        Missing,
        // Something is there that cannot be read (not a regular file, no permission, too large):
        // `reason`. Never written over.
        Refused,
        // Another program is writing it, or it has not stood still long enough yet: `reason`.
        NotYet,
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString reason;
    Stamp stamp;
};

// What a reader that does not wait keeps between its looks (a view that looks again later).
struct Looks {
    Stamp stamp;
    size_t hash = 0;
    qint64 atNs = 0;
    // Since when a program has held the file open for writing without changing it (0: not seen
    // so), and the file as it stood then.
    qint64 heldSinceNs = 0;
    Stamp heldStamp;
};

// A program that saves by renaming the old file to a backup first, or a file system that hides a
// replaced file under another name first, leaves the name empty for an instant: whether something
// has the name again within kMissingGraceMs.
inline constexpr int kMissingGraceMs = 300;
bool comesBack(const QString &path);

// Reads the file once a read of it is known to be whole, trying for at most `waitMs` (0: one look).
Read readWhole(const QString &path, qint64 limit, int waitMs = 0, const EndsWhole &endsWhole = endsAtLineEnd,
               Looks *looks = nullptr);

// A change: from what the file holds (nullopt: there is no file) to what it should hold, or
// nullopt to leave it as it is.
using Change = std::function<std::optional<QByteArray>(const std::optional<QByteArray> &held)>;

struct EditRules {
    qint64 limit = 0;
    // How long the edit waits for a whole read before it gives up (0: kEditWaitMs).
    int waitMs = 0;
    // A missing file is made (the change gets nullopt); else the edit answers Missing.
    bool createMissing = false;
    EndsWhole endsWhole = endsAtLineEnd;
};

struct Edit {
    enum class Status {
        Landed,
        Unchanged,
        // No file (and none made).
        Missing,
        // The file cannot be read: `reason`.
        Refused,
        // The change would take the file past its limit: nothing written.
        TooLarge,
        // A write, sync or rename failed: `reason`.
        Failed,
        // No whole read, or other programs kept changing it, or a stop was asked: `reason`.
        GaveUp,
    };
    Status status = Status::Missing;
    // Why, as a clause naming the file: "the file '/home/u/.local/share/Quillory/Groups/Sans'
    // could not be written (No space left on device)".
    QString reason;
    // Landed: what the file held when the change landed (nullopt: it was made), and what the edit
    // put there.
    std::optional<QByteArray> replaced;
    QByteArray placed;
    // Landed: files of other programs that a swap took out of the file's name for an instant and
    // gave back (their bytes), each with what the swap had put there meanwhile: a program that
    // read the file in that instant saw that instead.
    struct OutForAnInstant {
        QByteArray out;
        QByteArray instead;
    };
    QList<OutForAnInstant> outForAnInstant;
    // Landed without an exchange: another program renamed a file over this one in the instant
    // before the edit's own rename, which replaced it.
    bool saveReplaced = false;
};
Edit edit(const QString &path, const Change &change, const EditRules &rules);

// Writes into a file an edit's swap took out, after the edit landed: told on the GUI thread each
// time the file stands whole again, with what it held before and what it holds now. A file is
// watched until nothing can write it any more (no name leads to it, and under a lease no program
// holds it open for writing), for as long as the program runs where that cannot be known.
class LateWrites : public QObject
{
    Q_OBJECT
public:
    static LateWrites &instance();
    // From any thread: watches the open file (the descriptor is taken over) that `path` held,
    // holding `held` when it was taken out. `read`: bytes of the file's name that were no other
    // program's writing either (what the edit read, for a new file of its own given back): what
    // is told as held holds them too.
    void watch(int fd, const QString &path, const QByteArray &held, qint64 limit, const EndsWhole &endsWhole,
               const QByteArray &read = QByteArray());
    // At the quit: looks once more at every file watched, waiting at most `waitMs` for one being
    // written to stand whole, and tells what was written (on the calling thread, at once).
    void lookOnceMore(int waitMs);
    // Whether any file is watched still.
    bool isWatching() const;
    // Whether something written into a file watched has not been told yet: it changed since its
    // last whole read (for tests: once this is false, every late line has been handed on).
    bool hasUntold() const;
    // Stops watching every file (for tests: no watch of a test outlives it).
    void forget();

signals:
    void written(const QString &path, const QByteArray &held, const QByteArray &now);

private:
    explicit LateWrites(QObject *parent = nullptr);
    void look();

    struct Watched {
        int fd = -1;
        QString path;
        QByteArray held;
        QByteArray read;
        qint64 limit = 0;
        EndsWhole endsWhole;
        // The file at its last whole read, and when it last changed.
        Stamp stamp;
        qint64 changedAtNs = 0;
        qint64 nextLookNs = 0;
        Looks looks;
        bool changed = false;
    };
    // What a file watched is told to have held: what it held at its last whole read, and what the
    // edit read where it is a new file of the edit's own.
    static QByteArray heldAsTold(const Watched &watched);

    mutable QMutex m_mutex;
    std::vector<Watched> m_watched;
    QTimer m_timer;
};

// Tests: called in an edit between its steps, to hold it there or let another program in.
namespace hooks {
// After the read (step 1) and after the swap (step 4).
inline std::function<void()> afterRead;
inline std::function<void()> afterSwap;
// How long an edit waits before it gives up, in place of kEditWaitMs (0: kEditWaitMs).
inline int editWaitMs = 0;
// Deliberate faults, which the checks must catch: an edit that goes on from a read that is not
// known to be whole (skipping the wait), and a program holding the file open for writing that is
// waited for no more once it held it a second without writing.
inline bool faultNotWhole = false;
inline bool faultHeldOpenExit = false;
} // namespace hooks

} // namespace platform::shared
