#pragma once

// The long-lived appender of an outside writer: a log writer's way with a group. From the writer's
// first append on it keeps one descriptor of the group open (O_APPEND) and writes a line through
// it every 1.2-1.8 s, on a thread of its own, beside the writer's other operations (which may
// append through it too). It never looks whether its file is still the group's: an edit of
// Quillory's that swaps the group's file for another leaves it writing into the file taken out.
// Only when another outside writer replaced its file does it open the group again (at once), so
// that a line lost is Quillory's doing. Once the writer's operations are over it writes on, past
// the copies' quit: three lines more once every copy has quit, then it ends.
//
// It takes its turn on the writers' lock like every writer, through a descriptor of its own, and
// logs each line as an operation of its writer's.

#include "fuzz/EventLog.h"
#include "fuzz/FuzzPlan.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace fuzz {

class LongAppender
{
public:
    LongAppender(const FuzzPlan &plan, int writer, EventLog &log, std::atomic<int> &nextLine, std::atomic<int> &nextOp);
    ~LongAppender();
    LongAppender(const LongAppender &) = delete;
    LongAppender &operator=(const LongAppender &) = delete;

    bool isStarted() const { return !m_group.isEmpty(); }
    QString group() const { return m_group; }
    // Opens the group and begins writing (the caller holds the writers' lock).
    bool start(const QString &group, QJsonObject &event);
    // The descriptor for an append of the writer's own (the caller holds the writers' lock);
    // -1 when the group cannot be opened.
    int descriptor(QJsonObject &event);
    // Once the writer's operations are over: writes on until every copy has quit and three lines
    // more, and ends.
    void finish();

    // Whether a file is in the writers' list of the group files they replaced, and notes one there.
    static bool replacedByWriter(const FuzzPlan &plan, const QString &group, const QByteArray &file);
    static void noteReplaced(const FuzzPlan &plan, const QString &group, const QByteArray &file);
    // Which file a descriptor or a path leads to ("device:inode"; empty when none).
    static QByteArray identityOf(int fd);
    static QByteArray identityAt(const QString &path);

private:
    // Opens the group again when another writer replaced the file it holds (the writers' lock held).
    void follow(QJsonObject *event);
    void run();
    void appendLine();

    const FuzzPlan &m_plan;
    const int m_writer;
    EventLog &m_log;
    std::atomic<int> &m_nextLine;
    std::atomic<int> &m_nextOp;
    std::mt19937_64 m_rng;
    QString m_group;
    int m_lock = -1;
    std::mutex m_mutex;
    int m_fd = -1;
    QByteArray m_file;
    qint64 m_since = 0;
    bool m_reopened = false;
    std::atomic<bool> m_finishing{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace fuzz
