/*
 * Drives one copy of the program in a fuzz run: it edits groups through GroupStore one call at a
 * time on timers, and logs each edit, each notice, each catalogue change and each late write to
 * its own log. Two generators seeded from the plan's seed and the copy's index are used, one for
 * edits and one for views, so the number of looks taken never shifts the sequence of edits. Views
 * are logged as summaries, and m_shown keeps the last one each group's view was told. poll runs
 * the ending in order: a stop-edits file makes the copy idle, a final-look file starts the wait
 * for quiet, and lookLast logs the last told and read views and quits.
 */
#include "fuzz/QuilloryCopy.h"

#include "fuzz/FuzzClock.h"
#include "fuzz/GroupNotices.h"

#include "catalogue/CatalogueState.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/SharedFile.h"
#include "platform/Walk.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>

#include <cstdio>

namespace fuzz {

namespace {

// Gives the log a name for each GroupStore result, and "?" for any value outside the listed cases.
QString resultName(GroupStore::Result result)
{
    switch (result) {
    case GroupStore::Result::Ok:
        return QStringLiteral("Ok");
    case GroupStore::Result::Unchanged:
        return QStringLiteral("Unchanged");
    case GroupStore::Result::BadName:
        return QStringLiteral("BadName");
    case GroupStore::Result::Exists:
        return QStringLiteral("Exists");
    case GroupStore::Result::Missing:
        return QStringLiteral("Missing");
    case GroupStore::Result::Failed:
        return QStringLiteral("Failed");
    case GroupStore::Result::TooLarge:
        return QStringLiteral("TooLarge");
    }
    return QStringLiteral("?");
}

// Nanoseconds as decimal text, in the same form the writers use for their times.
QString stamp()
{
    return QString::number(nowNs());
}

// How long the views must have been quiet before the last look, and how long it may wait for that.
// A group another program holds open for writing keeps the watcher waiting for a whole read (with
// leases, none comes while it is held): the views have their last look once nothing has been told
// for longer, whatever the watcher waits for.
constexpr qint64 kQuietNs = 1'500'000'000;
// Five seconds with no notice end the wait even while the watcher is still pending.
constexpr qint64 kQuietWaitingNs = 5'000'000'000;
// Twenty seconds after the final look was asked, the copy looks last whatever else holds.
constexpr qint64 kLongestLastWaitNs = 20'000'000'000;

} // namespace

// Seeds from the plan's seed and the index, so a run with the same seed repeats each copy's
// choices.
QuilloryCopy::QuilloryCopy(const FuzzPlan &plan, int index, QObject *parent)
    : QObject(parent)
    , m_plan(plan)
    , m_index(index)
    , m_rng(plan.seed * 2654435761ull + quint64(index) * 104729ull + 3)
    , m_lookRng(plan.seed * 40503ull + quint64(index) * 7ull + 5)
{
}

int QuilloryCopy::between(int low, int high)
{
    return int(std::uniform_int_distribution<int>(low, high)(m_rng));
}

bool QuilloryCopy::chance(double p)
{
    return std::uniform_real_distribution<double>(0, 1)(m_rng) < p;
}

// edit reads a number back from a name's last four characters, so the names given here are
// expected to end in those four digits.
QString QuilloryCopy::family(int number) const
{
    return QString::fromLatin1(lines::family(m_index, number));
}

// Returns false if the log cannot be opened; otherwise the result is whether the ready file could
// be created, which happens only after the listeners, the start views, the poll timer and the
// first edit and look are all set up.
bool QuilloryCopy::start()
{
    if (!m_log.open(QStringLiteral("%1/copy-%2.log").arg(m_plan.logs).arg(m_index)))
        return false;
    // Each notice goes to the log as it is; "unnamed" is written only when it is positive.
    followGroupNotices([this](const ToldNotice &notice) {
        QJsonObject event;
        event[QStringLiteral("notice")] = notice.kind;
        event[QStringLiteral("t")] = stamp();
        event[QStringLiteral("group")] = notice.group;
        event[QStringLiteral("path")] = notice.path;
        event[QStringLiteral("names")] = QJsonArray::fromStringList(notice.names);
        event[QStringLiteral("added")] = notice.added;
        event[QStringLiteral("text")] = notice.text;
        if (notice.unnamed > 0)
            event[QStringLiteral("unnamed")] = notice.unnamed;
        m_log.write(event);
        if (m_plan.verbose)
            std::printf("  c%d told: %s\n", m_index, qPrintable(notice.text));
    });
    connect(&CatalogueState::instance(), &CatalogueState::groupFilesChanged, this, &QuilloryCopy::told);
    // What another program wrote into a file an edit's swap took out, as the program learns it (it
    // puts those lines back): logged as evidence.
    connect(&platform::shared::LateWrites::instance(), &platform::shared::LateWrites::written, this,
            [this](const QString &path, const QByteArray &held, const QByteArray &now) {
                // The held lines are counted as a multiset, and any line in the current file
                // beyond its held count is late; for example, held a,b,b and now a,b,b,b,c gives b
                // and c.
                QHash<QByteArray, int> had;
                for (const QByteArray &line : lines::split(held))
                    ++had[line];
                QJsonArray late;
                for (const QByteArray &line : lines::split(now)) {
                    if (had.value(line) > 0)
                        --had[line];
                    else
                        late << QString::fromLatin1(line);
                }
                QJsonObject event;
                // Strips the folder and its slash, so a folder of "/r/Groups" and a path of
                // "/r/Groups/g1" log "g1".
                event[QStringLiteral("lateWrites")] = path.mid(m_plan.groupsFolder.size() + 1);
                event[QStringLiteral("t")] = stamp();
                event[QStringLiteral("lines")] = late;
                m_log.write(event);
            });
    // What the views show at start.
    for (const QString &group : m_plan.allGroups())
        logView(QStringLiteral("start"), group, GroupStore::entries(group));
    // The poll timer runs the whole stopping sequence, so it must be running before the first
    // edit.
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &QuilloryCopy::poll);
    m_poll.start();
    editSoon();
    lookSoon();
    QFile ready(QStringLiteral("%1/copy-%2.ready").arg(m_plan.logs).arg(m_index));
    return ready.open(QIODevice::WriteOnly);
}

QString QuilloryCopy::pickGroup()
{
    if (m_plan.near && chance(0.25))
        return m_plan.nearGroup;
    return m_plan.groups.at(between(0, int(m_plan.groups.size()) - 1));
}

void QuilloryCopy::editSoon()
{
    // After the stop no further edit is scheduled. The delay is 200-800 ms one time in ten,
    // otherwise 0-50 ms.
    if (m_stopping)
        return;
    QTimer::singleShot(chance(0.1) ? between(200, 800) : between(0, 50), this, &QuilloryCopy::edit);
}

void QuilloryCopy::edit()
{
    if (m_stopping)
        return;
    // One edit at a time, as the program runs one command at a time.
    if (m_editing || platform::busy()) {
        // Tries again in 5 ms instead of dropping the edit, so edits never overlap one another or
        // platform work.
        QTimer::singleShot(5, this, &QuilloryCopy::edit);
        return;
    }
    m_editing = true;
    const QString group = pickGroup();
    // The numbers this copy believes are in the group; remove and move pick from them seven times
    // in ten.
    QList<int> &added = m_added[group];
    // The group near the limit is mostly added to, so that its edits reach the limit.
    const int what = group == m_plan.nearGroup ? (chance(0.7) ? 0 : between(5, 9)) : between(0, 9);
    QJsonObject event;
    event[QStringLiteral("c")] = m_index;
    event[QStringLiteral("edit")] = m_edits++;
    event[QStringLiteral("group")] = group;
    QStringList families;
    // Takes 1 to `most` names, each either one this copy added or any name from the pool.
    const auto someFamilies = [&](int most) {
        const int count = between(1, most);
        for (int i = 0; i < count; ++i) {
            const bool known = !added.isEmpty() && chance(0.7);
            families << family(known ? added.at(between(0, int(added.size()) - 1)) : between(0, m_plan.poolSize - 1));
        }
    };
    GroupStore::Result result = GroupStore::Result::Unchanged;
    qint64 began = 0;
    if (what < 5) {
        const int count = between(1, 3);
        for (int i = 0; i < count; ++i)
            families << family(between(0, m_plan.poolSize - 1));
        const bool sorted = chance(0.5);
        event[QStringLiteral("call")] = QStringLiteral("add");
        event[QStringLiteral("placement")] = sorted ? QStringLiteral("Sorted") : QStringLiteral("AtEnd");
        event[QStringLiteral("families")] = QJsonArray::fromStringList(families);
        began = nowNs();
        result = GroupStore::addMembers(group, families, sorted ? GroupStore::Placement::Sorted : GroupStore::Placement::AtEnd);
        // Numbers are recorded only on Ok, and a number already listed is not added twice.
        if (result == GroupStore::Result::Ok) {
            for (const QString &name : std::as_const(families)) {
                const int number = name.right(4).toInt();
                if (!added.contains(number))
                    added << number;
            }
        }
    } else if (what < 8) {
        someFamilies(2);
        event[QStringLiteral("call")] = QStringLiteral("remove");
        event[QStringLiteral("families")] = QJsonArray::fromStringList(families);
        began = nowNs();
        result = GroupStore::removeMembers(group, families);
        // Numbers are dropped whatever the result, even if the remove failed.
        for (const QString &name : std::as_const(families))
            added.removeAll(name.right(4).toInt());
    } else {
        someFamilies(1);
        // Before or after a line the view shows, as a drag in the group editor places it.
        const std::optional<QStringList> shown = GroupStore::entries(group);
        logView(QStringLiteral("entries"), group, shown);
        QString before;
        QString after;
        // With no view, or an empty one, both before and after stay empty.
        if (shown && !shown->isEmpty()) {
            const QString &other = shown->at(between(0, int(shown->size()) - 1));
            (chance(0.7) ? before : after) = other;
        }
        event[QStringLiteral("call")] = QStringLiteral("move");
        event[QStringLiteral("families")] = QJsonArray::fromStringList(families);
        event[QStringLiteral("before")] = before;
        event[QStringLiteral("after")] = after;
        began = nowNs();
        result = GroupStore::moveMembers(group, families, before, after);
    }
    // began is taken just before the store call, so t0 to t1 covers only that call and not the
    // entries read done for a move.
    event[QStringLiteral("t0")] = QString::number(began);
    event[QStringLiteral("t1")] = stamp();
    event[QStringLiteral("result")] = resultName(result);
    event[QStringLiteral("failure")] = GroupStore::lastFailure();
    m_log.write(event);
    if (m_plan.verbose)
        std::printf("  c%d %s %s '%s': %s%s\n", m_index, qPrintable(event.value(QStringLiteral("call")).toString()),
                    qPrintable(families.join(QStringLiteral(", "))), qPrintable(group), qPrintable(resultName(result)),
                    GroupStore::lastFailure().isEmpty() ? "" : qPrintable(QStringLiteral(" (") + GroupStore::lastFailure() + QLatin1Char(')')));
    std::fflush(stdout);
    // Cleared before the next edit is scheduled; poll goes idle only while no edit is running.
    m_editing = false;
    editSoon();
}

void QuilloryCopy::lookSoon()
{
    // Uses its own generator, so looks never shift the edit sequence.
    QTimer::singleShot(int(std::uniform_int_distribution<int>(100, 400)(m_lookRng)), this, &QuilloryCopy::look);
}

void QuilloryCopy::look()
{
    // Once the final look has been asked for, the random looks stop and schedule nothing more.
    if (m_lastLook)
        return;
    const QStringList groups = m_plan.allGroups();
    const QString group = groups.at(int(std::uniform_int_distribution<int>(0, int(groups.size()) - 1)(m_lookRng)));
    logView(QStringLiteral("entries"), group, GroupStore::entries(group));
    lookSoon();
}

void QuilloryCopy::told(const GroupChanges &changes)
{
    // After the final look is asked for, each signal restarts both quiet clocks.
    if (m_lastLookAsked)
        m_quietSince = m_toldAt = nowNs();
    for (const QString &group : m_plan.allGroups()) {
        // When names change, every group is read again, even groups the change does not touch.
        if (changes.namesChanged) {
            // Every view reads the groups it shows itself.
            logView(QStringLiteral("names-read"), group, GroupStore::entries(group));
            continue;
        }
        if (!changes.touches(group))
            continue;
        // The entries the change carries are logged as told; otherwise the view reads the group
        // itself.
        if (const QStringList *entries = changes.entriesOf(group))
            logView(QStringLiteral("told"), group, *entries);
        else
            logView(QStringLiteral("told-read"), group, GroupStore::entries(group));
    }
}

lines::Summary QuilloryCopy::summaryOf(const QString &group, const std::optional<QStringList> &entries) const
{
    // A group that could not be read is summarized as missing.
    if (!entries)
        return lines::missingGroup();
    QList<QByteArray> bytes;
    for (const QString &entry : *entries) {
        // Empty entries are left out of the summary.
        if (!entry.isEmpty())
            bytes << entry.toUtf8();
    }
    return lines::summarize(m_plan.seed, m_plan.firstNumber(group), m_plan.firstCount(group), bytes);
}

void QuilloryCopy::logView(const QString &source, const QString &group, const std::optional<QStringList> &entries)
{
    const lines::Summary summary = summaryOf(group, entries);
    // Only told or start views update m_shown, so the final-told view is what the view was last
    // told, not what a look read.
    if (source != QLatin1String("entries") && source != QLatin1String("final-entries"))
        m_shown.insert(group, summary);
    QJsonObject event;
    event[QStringLiteral("view")] = source;
    event[QStringLiteral("c")] = m_index;
    event[QStringLiteral("t")] = stamp();
    event[QStringLiteral("group")] = group;
    event[QStringLiteral("content")] = summary.toJson();
    // The failure text explains why the group could not be read.
    if (!entries)
        event[QStringLiteral("why")] = GroupStore::lastFailure();
    m_log.write(event);
}

void QuilloryCopy::poll()
{
    // Once the stop file is seen, the copy stays stopping.
    if (!m_stopping && QFile::exists(m_plan.stopEdits))
        m_stopping = true;
    // Goes idle only once, and only between edits, writing its idle marker file after the idle
    // event is logged.
    if (m_stopping && !m_editing && !m_idle) {
        m_idle = true;
        QJsonObject event;
        event[QStringLiteral("idle")] = stamp();
        m_log.write(event);
        QFile idle(QStringLiteral("%1/copy-%2.idle").arg(m_plan.logs).arg(m_index));
        idle.open(QIODevice::WriteOnly);
    }
    if (m_idle && !m_lastLookAsked && QFile::exists(m_plan.finalLook)) {
        // A nonzero time serves as the flag; setting m_lastLook also stops the random looks.
        m_lastLookAsked = m_quietSince = m_toldAt = nowNs();
        m_lastLook = true;
    }
    if (!m_lastLookAsked)
        return;
    // The views' last look once the watcher has had time to tell every change, and told nothing
    // for a while.
    if (GroupsWatcher::instance().isPending())
        m_quietSince = nowNs();
    // Any one of the three limits ends the wait: 1.5 s with the watcher not pending, 5 s since the
    // last notice, or 20 s since the final look was asked.
    if (nowNs() - m_quietSince >= kQuietNs || nowNs() - m_toldAt >= kQuietWaitingNs
        || nowNs() - m_lastLookAsked >= kLongestLastWaitNs)
        lookLast();
}

void QuilloryCopy::lookLast()
{
    // Stopping the timer first makes lookLast run only once.
    m_poll.stop();
    QJsonObject waited;
    waited[QStringLiteral("lastLook")] = stamp();
    waited[QStringLiteral("pending")] = GroupsWatcher::instance().isPending();
    m_log.write(waited);
    for (const QString &group : m_plan.allGroups()) {
        QJsonObject event;
        event[QStringLiteral("view")] = QStringLiteral("final-told");
        event[QStringLiteral("c")] = m_index;
        event[QStringLiteral("t")] = stamp();
        event[QStringLiteral("group")] = group;
        // A group whose view was never told falls back to the missing summary.
        event[QStringLiteral("content")] = m_shown.value(group, lines::missingGroup()).toJson();
        m_log.write(event);
        logView(QStringLiteral("final-entries"), group, GroupStore::entries(group));
    }
    // Quitting ends the copy's event loop once both final views of every group are in the log.
    QCoreApplication::quit();
}

} // namespace fuzz
