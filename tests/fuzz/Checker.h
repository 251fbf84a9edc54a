#pragma once

// Holds a run to its properties, from the writers' logs, the copies' logs, the samples of the
// groups taken during the run (each under the writers' lock, so never in the middle of a
// writer's write) and the files as the run left them:
//   1. Quillory never writes a line twice, a piece of a line, or a line it did not read whole or
//      add itself.
//   2. Quillory never writes a group past the limit.
//   3. A line another program had in the file stays there unless that program removed it, or
//      the program told it lost.
//   4. Every change of Quillory's that another program's save undid within the next seconds is
//      told once, naming the family and the group; every refusal names the file and the reason.
//   5. The views show only whole reads, follow a group that disappears and comes back, and never
//      show a group as empty that is not.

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
    const State *finalState(const QString &group) const;
    bool toldLost(const QString &group, const QByteArray &line, qint64 from, qint64 to) const;

    FuzzPlan m_plan;
    qint64 m_start = 0;
    QList<WriterOp> m_ops;
    QList<Edit> m_edits;
    QList<Notice> m_notices;
    QList<View> m_views;
    QHash<QString, QList<State>> m_states;
    QHash<QByteArray, const WriterOp *> m_addedBy;
    QHash<QByteArray, const WriterOp *> m_removedBy;
    QStringList m_problems;
};

} // namespace fuzz
