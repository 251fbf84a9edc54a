#pragma once

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// One of the program's files of lines that other programs and the program's other copies share
// (favourite folders, sites, phrases, window data). Every read is whole (platform::shared::
// readWhole) and gives the file's non-empty lines as their bytes, in file order. Every save is an
// edit (platform::shared::edit): a change of the lines as the file holds them when the edit lands,
// never a list as some window showed it. Lines the change does not touch keep their bytes (those
// that are not UTF-8 too) and their place; the file keeps its line ends (CRLF when its first line
// ends so, else LF); blank lines, which no reader counts, are dropped once it is written. A file
// nobody changed is not written at all, and one that cannot be read is never written over (the
// caller asks the user, then replace()s it).
class LineFile
{
public:
    // How long a view's read waits for a file another program is writing, before the view keeps
    // what it showed.
    static constexpr int kViewWaitMs = 200;

    explicit LineFile(const QString &path = QString(), qint64 limit = kLineFileLimit);
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    struct Read {
        enum class Status {
            Read,
            Missing,
            // Something is at the path that cannot be read: `reason`. Never written over.
            Refused,
            // Another program is writing it: `reason`.
            NotYet,
        };
        Status status = Status::Missing;
        QList<QByteArray> lines;
        QString reason;
    };
    Read read(int waitMs = kViewWaitMs) const;

    // A change of the lines: answers false, or leaves them as they were, to write nothing.
    using Change = std::function<bool(QList<QByteArray> &lines)>;

    struct Edit {
        enum class Status {
            Landed,
            Unchanged,
            // The file cannot be read: `reason` is the system's.
            Refused,
            // Written past its limit, failed, or other programs kept changing it: `reason` is a
            // clause naming the file ("the file '/x' could not be written (Disk full)").
            TooLarge,
            Failed,
            GaveUp,
        };
        Status status = Status::Unchanged;
        QString reason;
        // Landed and Unchanged: the lines the file holds now (Unchanged: as the edit read them).
        QList<QByteArray> lines;
        // Landed: the file's bytes before (nullopt: it was made) and after.
        std::optional<QByteArray> replaced;
        QByteArray placed;
        // Landed where the file system cannot exchange two names: another program renamed a file
        // over this one in the instant before, and what it saved was replaced unseen.
        bool saveReplaced = false;
        bool isSaved() const { return status == Status::Landed || status == Status::Unchanged; }
    };
    // Applies the change to the lines the file holds when the edit lands (a missing file is made,
    // its folders too), on a thread of its own while the window breathes (platform::runAside).
    Edit edit(const Change &change) const;
    // Once the user said a file that could not be read may go: the change applied to no lines,
    // written whole in its place (`links`: ReplaceLink replaces a link to something that is not
    // a regular file).
    Edit replace(const Change &change, LinkRule links) const;

    // What a window's commands do to a list of lines, kept until saved and applied to the lines
    // the file holds then.
    struct LineEdit {
        enum class Kind { Add, Remove };
        Kind kind = Kind::Add;
        QByteArray line;
        bool operator==(const LineEdit &) const = default;
    };
    // Adds the line at the end, or removes the first line of its bytes (none there: nothing).
    static void apply(const QList<LineEdit> &edits, QList<QByteArray> &lines);
    // Notes a removal after the edits made so far: one that takes back an add not saved yet
    // (from `from` on: those before are being saved) drops that add instead.
    static void noteRemoval(QList<LineEdit> &edits, const QByteArray &line, qsizetype from = 0);

    // The bytes a file of these lines holds, each ended by `lineEnd`.
    static QByteArray bytesOf(const QList<QByteArray> &lines, const QByteArray &lineEnd = "\n");

private:
    QString m_path;
    qint64 m_limit = kLineFileLimit;
};

} // namespace platform
