#pragma once

// Runs one seed of the writer fuzzer: makes its world and groups, starts the Quillory copies and
// then the outside writers, samples the groups while they work (under the writers' lock, so
// never in the middle of a writer's write), tells the copies to stop editing once the writers'
// operations are over, lets the copies take their last look and quit, takes the files as the
// copies left them, tells the writers that every copy has quit (the long-lived appender writes on
// then), takes the files once the writers have ended, and hands everything to the checker.

#include "fuzz/EventLog.h"
#include "fuzz/FuzzPlan.h"
#include "fuzz/Lines.h"

#include <QHash>

#include <QString>

#include <sys/types.h>

namespace fuzz {

class Conductor
{
public:
    Conductor(const FuzzPlan &plan, const QString &self, bool keep);
    // 0 when every property held, 1 when one was broken, 2 when the run could not be made.
    int run();

private:
    pid_t spawn(const QStringList &arguments);
    // Waits for the child without blocking; true once it has ended, with its exit in `status`.
    static bool ended(pid_t child, int *status);
    void sample(bool withNear);
    // Logs each group's file as it is now into the log of that name.
    void take(const QString &logName);

    FuzzPlan m_plan;
    QString m_self;
    bool m_keep = false;
    int m_samples = 0;
    EventLog m_sampleLog;
    // The last sample logged of each group: a sample is logged only when the group changed.
    QHash<QString, lines::Summary> m_lastSample;
};

} // namespace fuzz
