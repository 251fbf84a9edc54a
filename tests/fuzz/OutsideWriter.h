#pragma once

// One outside writer of a run: a process of its own that reads a group and writes what it read
// plus its change (a line of its own added, now and then one of its earlier lines removed), by
// one of the ways programs write files: appended in place, rewritten in place with or without
// O_TRUNC, emptied by path and written again, written beside and renamed over, renamed to a
// backup and written anew, through hard links, copied over by cp, edited by sed -i, or appended
// by a writer that keeps the file open, or made to its size first (NUL bytes) and filled after.
// Pieces of a write come with pauses between them: the slow writers pause for seconds now and
// then, in the middle of a line or at a line end. The writers take turns among themselves (a lock
// of their own, outside the Groups folder, held from the read to the end of the write), so that no
// writer ever loses another's line: a line lost is Quillory's doing. Every operation is logged
// with its times, what it read and what it wrote, and whether the file it wrote into was still
// the group's.
//
// The long-lived appender (LongAppender) keeps one descriptor of its group open from the writer's
// first append on, across Quillory's edits and past the copies' quit.

#include "fuzz/EventLog.h"
#include "fuzz/FuzzPlan.h"
#include "fuzz/LongAppender.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <atomic>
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
    void operate();
    int between(int low, int high);
    bool chance(double p);
    // A pause between the pieces of a write, mostly short, now and then up to 300 ms.
    int pauseMs();
    // How a write may pause.
    struct Pauses {
        // A pause of seconds may come (a slow writer's write): inside a line or at a line end.
        bool mayBeLong = false;
        // Before the first byte too (a file made to its size, its NUL bytes not yet filled).
        bool beforeFirst = false;
        // The write goes over the old bytes without emptying the file first: every moment of it
        // ends where the old bytes end, at a line end, and only the file's standing still tells
        // that it is not over. Without leases its pauses stay within the stand-still rule.
        bool overOld = false;
    };
    // Writes `bytes` to the descriptor in pieces (split anywhere, inside a line too) with pauses.
    bool writePieces(int fd, const QByteArray &bytes, QJsonObject &event, const Pauses &pauses);
    // Runs a program (an argument list, never a shell string) and answers its exit status.
    int runProgram(const QStringList &arguments, QString *error);
    // Logs whether the file the descriptor leads to is the group's file.
    void noteInto(int fd, const QString &path, QJsonObject &event) const;

    const FuzzPlan m_plan;
    const int m_index;
    // Whether this writer's writes pause for seconds now and then.
    const bool m_slow;
    std::mt19937_64 m_rng;
    EventLog m_log;
    int m_lock = -1;
    // The numbers of its lines and of its operations (its long-lived appender's among them).
    std::atomic<int> m_next{1};
    std::atomic<int> m_nextOp{0};
    LongAppender m_appender;
};

} // namespace fuzz
