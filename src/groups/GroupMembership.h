#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

#include <QPointer>

class QThread;

struct GroupChanges;

// Which groups name a family, for the group info line that every selection in the main list
// shows. The group files are read once into an index (each name, letter case folded, to the
// groups whose lines hold it); a question in between is a look-up. The Groups folder's watcher
// tells the index every change first (follow): a group whose file changed is read again alone
// and only its lines that changed are indexed again, and a change of the group names has all
// of them read at the next question. The folder's
// time stamp tells a group made, removed or renamed by another program before the watcher has
// told it, and a change of the installed families has the files read again too (a legacy name
// may stand for another family then).
class GroupMembership : public QObject
{
    Q_OBJECT
public:
    // The one index, owned by the catalogue state (created on first use).
    static GroupMembership &instance();

    // The groups whose files name the family, in the Groups folder's order, a group once per
    // line that names it: a line equal to the family (letter case ignored), or a legacy
    // per-weight or per-width name of it. Empty lines name nothing; not-installed members
    // count like the others.
    QStringList groupsNaming(const QString &family);
    // "Groups: " and those groups joined by ", ", or "Groups: none".
    QString groupLine(const QString &family);

    // Whether a question would be answered without reading or indexing the group files.
    bool isKnown();
    // Makes the index known without holding the event loop: the group files are read now and
    // their lines indexed a slice at a time between events (a group of megabytes takes a
    // second). True when the index is known on return (small groups index in the first
    // slice); otherwise known() tells when it is. A question asked meanwhile finishes the
    // indexing at once.
    bool makeKnown();

    // The group files are read again at the next question (an indexing under way starts over).
    void invalidate();
    // Follows a change of the group files: the groups whose files changed are read again now
    // (from what the change carries, where it read them);
    // a change of the names has every file read at the next question.
    void follow(const GroupChanges &changes);
    // How many times the group files were read (for tests and the bench).
    int rebuildCount() const { return m_rebuilds; }

signals:
    // The index that makeKnown began is complete.
    void known();

private:
    explicit GroupMembership(QObject *parent);

    // What tells that the Groups folder changed: its path, whether it is there, its time.
    struct FolderStamp {
        QString path;
        bool present = false;
        std::chrono::nanoseconds modified{0};
        bool operator==(const FolderStamp &other) const = default;
    };
    static FolderStamp stampNow();
    bool upToDate();
    void rebuild();
    // Empties the index and reads the group files, to be indexed by indexSlice: files of
    // megabytes (with `aside`) on a thread of their own, the index then made as they come.
    void beginIndexing(bool aside = false);
    // Takes the files' lines from the reading thread, waiting for it if it runs.
    void takeReading();
    // Indexes the lines read, for at most `budget` (all of them without one); true when done.
    bool indexSlice(std::optional<std::chrono::milliseconds> budget);
    void scheduleSlice();
    // Indexes one line of the group at `at` in m_groups, or takes it out of the index.
    void addLine(int at, const QString &member);
    void removeLine(int at, const QString &member);
    // Reads the group at `at` again (or takes its entries as the watcher read them) and indexes
    // the lines that changed.
    void reread(int at, const QStringList *read = nullptr);

    bool m_valid = false;
    FolderStamp m_stamp;
    int m_fontIndexBuilds = -1;
    int m_rebuilds = 0;
    QStringList m_groups;
    // Case-folded name -> the index in m_groups of each line that names it, in folder order.
    QHash<QString, QList<int>> m_naming;
    // The lines of each group as they were read (so that a change is told by its lines alone).
    QList<QStringList> m_linesOf;
    // The indexing under way: the group and line that come next.
    bool m_indexing = false;
    bool m_sliceScheduled = false;
    // The lines the reading thread fills (null when none runs for this indexing).
    std::shared_ptr<QList<QStringList>> m_reading;
    QPointer<QThread> m_reader;
    int m_nextGroup = 0;
    qsizetype m_nextLine = 0;
};
