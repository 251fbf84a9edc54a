#pragma once

// One Quillory copy of a run: the program's real group store and watcher in a process of its
// own (the event loop running, as the program runs them), making adds (sorted, as "Add to
// group:" does, and at the end, as the Group Manager's ">" does), removes and moves of families
// of its own pool at random moments. It logs every edit (its times, the call, its Result and
// lastFailure()), every notice the program gives about groups, and what its views read: the
// store's entries, as the windows read them, and the entries the watcher tells.

#include "fuzz/EventLog.h"
#include "fuzz/FuzzPlan.h"
#include "fuzz/Lines.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <random>

struct GroupChanges;

namespace fuzz {

class QuilloryCopy : public QObject
{
    Q_OBJECT
public:
    QuilloryCopy(const FuzzPlan &plan, int index, QObject *parent = nullptr);

    bool start();

private:
    int between(int low, int high);
    bool chance(double p);
    QString pickGroup();
    QString family(int number) const;
    void editSoon();
    void edit();
    void lookSoon();
    void look();
    void poll();
    void lookLast();
    void told(const GroupChanges &changes);
    // Logs what a view shows of the group, and keeps it as what the views show.
    void logView(const QString &source, const QString &group, const std::optional<QStringList> &entries);
    lines::Summary summaryOf(const QString &group, const std::optional<QStringList> &entries) const;

    const FuzzPlan m_plan;
    const int m_index;
    std::mt19937_64 m_rng;
    // The views' looks draw from a generator of their own, so that the edits a seed makes do not
    // depend on how many looks came between them.
    std::mt19937_64 m_lookRng;
    EventLog m_log;
    QTimer m_poll;
    bool m_editing = false;
    bool m_stopping = false;
    bool m_idle = false;
    bool m_lastLook = false;
    qint64 m_quietSince = 0;
    qint64 m_toldAt = 0;
    qint64 m_lastLookAsked = 0;
    int m_edits = 0;
    // The families this copy added to each group and believes there.
    QHash<QString, QList<int>> m_added;
    // What the views show of each group: the watcher's last told entries.
    QHash<QString, lines::Summary> m_shown;
};

} // namespace fuzz
