#pragma once

// What one run of the writer fuzzer does, drawn from its seed and the options: how many outside
// writers and Quillory copies, which kinds of writes, the groups and their first lines, and the
// folders of its world. The conductor writes it into the run's folder; every process it starts
// reads it from there.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace fuzz {

struct FuzzPlan {
    quint64 seed = 0;
    int writers = 1;
    int copies = 1;
    // Operations of each writer.
    int ops = 100;
    // The writers stop after this long, whatever is left of their operations.
    int seconds = 60;
    QStringList kinds;
    // How many writers (the first ones) pause for seconds inside their writes, and the longest
    // such pause; the others pause for at most 300 ms.
    int slow = 0;
    int longestPauseMs = 10000;
    bool leases = true;
    bool exchange = true;
    bool fuse = false;
    bool verbose = false;
    // A deliberate fault of the write protocol switched on in the copies (platform::shared::hooks):
    // "not-whole", "held-open-exit", or none.
    QString fault;

    // The groups the writers and the copies share, and how many of the setup writer's lines
    // each begins with (numbered one after another over the groups).
    QStringList groups;
    QList<int> firstLines;
    // A group near the limit that only the copies edit: its filler lines, each padded, and how
    // far below the limit it begins.
    bool near = false;
    QString nearGroup;
    int nearLines = 0;
    int nearPadding = 0;
    // The last filler line's padding, which makes the group exactly its margin below the limit.
    int nearLastPadding = 0;
    int nearFirstNumber = 0;
    // Each copy's pool of families.
    int poolSize = 40;

    // The world: its root, the Groups folder, the writers' own lock (outside the Groups folder),
    // the logs, the files that tell the copies to stop editing and to take their last look, the
    // file that tells the writers every copy has quit, and the writers' list of the group files
    // they replaced (so that a writer holding one open knows it is no longer the group).
    QString root;
    QString groupsFolder;
    QString writersLock;
    QString logs;
    QString stopEdits;
    QString finalLook;
    QString copiesGone;
    QString replacedList;

    static QStringList allKinds();
    static QStringList allFaults();
    // The plan of a seed: what the options leave open is drawn from the seed.
    struct Options {
        quint64 seed = 0;
        int writers = -1; // -1: drawn, 1 to 3
        int copies = -1; // -1: drawn, 1 to 3
        int ops = 100;
        int seconds = 60;
        QStringList kinds;
        int slow = -1; // -1: drawn, 1 to the writers
        int longestPauseMs = 10000;
        QString fault;
        bool leases = true;
        bool exchange = true;
        bool fuse = false;
        int near = -1; // -1: drawn, one run in two
        bool verbose = false;
    };
    static FuzzPlan draw(const Options &options);

    QJsonObject toJson() const;
    static FuzzPlan fromJson(const QJsonObject &json);
    bool save(const QString &path) const;
    static FuzzPlan load(const QString &path, bool *ok = nullptr);

    QString groupPath(const QString &group) const { return groupsFolder + QLatin1Char('/') + group; }
    // Every group of the run: the shared ones and the one near the limit.
    QStringList allGroups() const;
    // The group's first line numbers of the setup writer ([first, first + count)).
    int firstNumber(const QString &group) const;
    int firstCount(const QString &group) const;
    // The padding of the setup writer's line of that number in the group.
    int paddingOf(const QString &group, int number) const
    {
        if (group != nearGroup)
            return 0;
        return number == nearFirstNumber + nearLines - 1 ? nearLastPadding : nearPadding;
    }
    // How far below the limit the group near it begins.
    qint64 nearMargin() const;
    QString describe() const;
};

} // namespace fuzz
