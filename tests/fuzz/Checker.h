#pragma once

// Holds a run to its properties, from the writers' logs, the copies' logs, the samples of the
// groups taken during the run (each under the writers' lock, so never in the middle of a
// writer's write) and the files as the run left them:
//   1. Quillory never writes a line twice, a piece of a line, or a line it did not read whole or
//      add itself.
//   2. Quillory never writes a group past the limit.
//   3. A line another program had in the file stays there unless that program removed it, or
//      the program told it lost; a line written after every copy quit is in the file at the end.
//      Without file leases, a line that a program holding the file open wrote after every copy
//      quit into a file an edit's swap took out is beyond any copy's reach, and only that is
//      excused.
//   4. Every change of Quillory's that another program's save undid within the next seconds is
//      told once, naming the family and the group; every refusal names the file and the reason.
//   5. The views show only whole reads, follow a group that disappears and comes back, and never
//      show a group as empty that is not; their last look shows each group as the copies left it
//      (with leases, a group that a program still held open for writing as its last whole read).
// A line with NUL bytes (a file made to its size and not filled yet, read as whole) is a piece.

#include "fuzz/FuzzPlan.h"
#include "fuzz/Lines.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace fuzz {

class Checker
{
public:
    struct Broken {
        int property = 0;
        qint64 t = 0;
        QString what;
        QStringList evidence;
    };

    Checker(const FuzzPlan &plan, qint64 startNs);
    // Reads every log of the run's folder.
    bool load();
    QList<Broken> check();
    // What the run did, in a few lines.
    QStringList tally() const;
    // A time of the run as milliseconds from its start.
    QString at(qint64 t) const;

private:
    struct WriterOp {
        int w = 0;
        int op = 0;
        QString kind;
        QString variant;
        QString group;
        qint64 t0 = 0, tl = 0, tr = 0, tw = 0, te = 0;
        bool ok = false;
        bool readOk = false;
        lines::Summary read;
        bool wroteWhole = false;
        QSet<QByteArray> wrote;
        QByteArray added;
        QByteArray removed;
        QString error;
        // Whether the file it wrote into was still the group's at the end of its write, and which
        // file that was; since when the long-lived appender held it open.
        bool hasInto = false;
        bool into = true;
        QByteArray file;
        qint64 heldSince = 0;
        // Its pause of seconds, in words ("" when none).
        QString longPause;
        QString describe() const;
    };
    struct Edit {
        int c = 0;
        int n = 0;
        QString call;
        QString group;
        QStringList families;
        QString placement;
        QString before, after;
        qint64 t0 = 0, t1 = 0;
        QString result;
        QString failure;
        QString describe() const;
    };
    struct Notice {
        int c = 0;
        qint64 t = 0;
        QString kind;
        QString group;
        QString path;
        QStringList names;
        bool added = false;
        QString text;
        // Names the message left unnamed: any family of the group may be among them.
        int unnamed = 0;
    };
    // Lines another program wrote into a file an edit's swap took out, as a copy learnt them.
    struct Late {
        int c = 0;
        qint64 t = 0;
        QString group;
        QList<QByteArray> lines;
    };
    struct View {
        int c = 0;
        qint64 t = 0;
        QString source;
        QString group;
        lines::Summary content;
        QString why;
    };
    // A whole state of a group: what a writer read, a sample, the file as the run left it.
    struct State {
        qint64 t = 0;
        QString source;
        QString group;
        lines::Summary content;
    };

    // Why a line cannot stand in a group ("" when it can).
    QString badLine(const QByteArray &line) const;
    void checkLines(QList<Broken> &broken) const;
    void checkLimit(QList<Broken> &broken) const;
    void checkKept(QList<Broken> &broken) const;
    void checkTold(QList<Broken> &broken) const;
    void checkViews(QList<Broken> &broken) const;
    // What happened to the group between two times: the copies' edits and the writers' operations.
    QStringList between(const QString &group, qint64 from, qint64 to) const;
    QString describe(const State &state) const;
    // The file at the end (after every writer ended) and as the copies left it.
    const State *finalState(const QString &group) const;
    const State *copiesLeft(const QString &group) const;
    // Whether a line of the writer's operation that is not in the file at the end is beyond any
    // copy's reach (see checkKept).
    bool beyondReach(const WriterOp &op) const;
    bool toldLost(const QString &group, const QByteArray &line, qint64 from, qint64 to) const;
    // The first moment from `t` on when no outside writer wrote the group for `quiet` (a read of
    // it can be whole then, however long the writers paused inside their writes before).
    // Whether, with leases, the long-lived appender held the group open for writing from before t
    // (it holds it on to the copies' quit).
    bool heldOpenBy(const QString &group, qint64 t) const;
    qint64 quietFrom(const QString &group, qint64 t, qint64 quiet) const;

    FuzzPlan m_plan;
    qint64 m_start = 0;
    QList<WriterOp> m_ops;
    QList<Edit> m_edits;
    QList<Notice> m_notices;
    QList<View> m_views;
    QList<Late> m_lates;
    QHash<QString, QList<State>> m_states;
    QHash<QString, State> m_copiesLeft;
    QHash<QString, QByteArray> m_copiesLeftFile;
    qint64 m_copiesGone = 0;
    // When the first copy began its quit (its last look).
    qint64 m_quitBegan = 0;
    QHash<QByteArray, const WriterOp *> m_addedBy;
    QHash<QByteArray, const WriterOp *> m_removedBy;
    QStringList m_problems;
};

} // namespace fuzz
