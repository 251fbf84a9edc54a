#pragma once

// One outside writer of a run: a process of its own that reads a group and writes what it read
// plus its change (a line of its own added, now and then one of its earlier lines removed), by
// one of the ways programs write files: appended in place, rewritten in place with or without
// O_TRUNC, emptied by path and written again, written beside and renamed over, renamed to a
// backup and written anew, through hard links, copied over by cp, edited by sed -i, or appended
// by a writer that keeps the file open. Pieces of a write come with pauses between them. The
// writers take turns among themselves (a lock of their own, outside the Groups folder, held from
// the read to the end of the write), so that no writer ever loses another's line: a line lost is
// Quillory's doing. Every operation is logged with its times, what it read and what it wrote.

#include "fuzz/EventLog.h"
#include "fuzz/FuzzPlan.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <random>

namespace fuzz {

class OutsideWriter
{
public:
    OutsideWriter(const FuzzPlan &plan, int index);
    ~OutsideWriter();
    OutsideWriter(const OutsideWriter &) = delete;
    OutsideWriter &operator=(const OutsideWriter &) = delete;

    // Runs the writer's operations; answers the process's exit code.
    int run();

private:
    void operate(int op);
    int between(int low, int high);
    bool chance(double p);
    // A pause between the pieces of a write, mostly short, now and then up to 300 ms.
    int pauseMs();
    // Writes `bytes` to the descriptor in pieces (split anywhere, inside a line too) with pauses.
    bool writePieces(int fd, const QByteArray &bytes, QJsonObject &event);
    // Runs a program (an argument list, never a shell string) and answers its exit status.
    int runProgram(const QStringList &arguments, QString *error);
    // The long-lived appender's descriptor for the group: reopened when the group is another
    // file than it holds.
    int appenderFor(const QString &path, QJsonObject &event);

    const FuzzPlan m_plan;
    const int m_index;
    std::mt19937_64 m_rng;
    EventLog m_log;
    int m_lock = -1;
    int m_next = 1;
    QHash<QString, int> m_appenders;
};

} // namespace fuzz
