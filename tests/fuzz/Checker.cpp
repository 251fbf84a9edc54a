/*
 * Judges a fuzz run from the event logs it left: each writer's operations, each copy's edits,
 * notices, views and put-backs, and sampled, final and end states of every group file. load() must
 * run first. It fills the lists the checks read, the per-group states sorted by time, and the maps
 * keyed by line that point into m_ops. check() then runs five checks in turn: lines well formed
 * and not repeated, size under the limit, other programs' lines kept, refusals and undone changes
 * told, and views following the file. Each adds Broken entries with a kind number and evidence
 * built by describe() and between(). tally() counts what the run did.
 */
#include "fuzz/Checker.h"

#include "fuzz/EventLog.h"

#include "groups/GroupFiles.h"
#include "groups/GroupStore.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace fuzz {

namespace {

// Times are logged as decimal strings of nanoseconds; a missing key or a string that is not a
// number gives 0, which later code reads as "not logged".
qint64 ns(const QJsonObject &event, const char *key)
{
    return event.value(QLatin1String(key)).toString().toLongLong();
}

// A line as the evidence shows it: bytes below a space as \0 (a NUL) or \xNN, a run of NUL bytes
// as \0{count}.
QString quoted(const QByteArray &line)
{
    // Builds the quoted text byte by byte, so a line holding control bytes or a
    // filled-but-unwritten tail stays readable in one evidence line.
    QString text;
    for (qsizetype at = 0; at < line.size(); ++at) {
        const char byte = line.at(at);
        // A NUL starts a run: the run is measured, then printed whole. Runs of up to three repeat
        // \0; longer ones are counted, so "a", four NULs, "b" gives "a\0{4}b".
        if (byte == '\0') {
            qsizetype run = 1;
            while (at + run < line.size() && line.at(at + run) == '\0')
                ++run;
            text += run > 3 ? QStringLiteral("\\0{%1}").arg(run) : QStringLiteral("\\0").repeated(int(run));
            // Skips the rest of the run; the loop's own ++at then moves past its last NUL.
            at += run - 1;
        } else if (uchar(byte) < 0x20) {
            // Other control bytes become two lowercase hex digits, so a tab shows as \x09 and a
            // newline as \x0a.
            text += QStringLiteral("\\x%1").arg(uchar(byte), 2, 16, QLatin1Char('0'));
        } else {
            // Bytes from 0x20 up, high bytes included, are taken as Latin-1 characters, matching
            // the fromLatin1 and toLatin1 used for lines elsewhere.
            text += QLatin1Char(byte);
        }
    }
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// How long after a change of Quillory's an undoing save must be told.
constexpr qint64 kUndoWindowNs = qint64(GroupStore::kWatchMs) * 1'000'000;
// How long the program may take to tell an undone change once it is in the file (the watcher
// waits for a burst of changes to settle, and for a whole read).
constexpr qint64 kTellLagNs = 2'000'000'000;
// How late a notice may come after the state that showed the change undone, once the group could
// be read whole: the program tells it at its first whole read, and while the writers keep the
// group in the middle of a write (a slow writer pauses for seconds inside a line), none comes.
constexpr qint64 kNoticeLateNs = 10'000'000'000;
// A gap of one second with no writer writing counts as quiet in quietFrom(). The same second is
// added once more to the deadline for an Undone notice.
constexpr qint64 kQuietNs = 1'000'000'000;

} // namespace

// startNs is the run's zero: at() prints times relative to it, and it stands in for "since the
// beginning" in evidence windows and for first lines.
Checker::Checker(const FuzzPlan &plan, qint64 startNs)
    : m_plan(plan)
    , m_start(startNs)
{
}

// Milliseconds since the start with one decimal, so t = m_start + 12'345'678 prints "12.3 ms".
QString Checker::at(qint64 t) const
{
    return QStringLiteral("%1 ms").arg(double(t - m_start) / 1e6, 0, 'f', 1);
}

// One evidence line for a writer operation: writer, operation number, kind with an optional
// "/variant", and group. The lines it added or removed, a long pause, and a failure follow when
// logged.
QString Checker::WriterOp::describe() const
{
    // With kind "append" and no variant this reads "w2 #17 append on 'g'"; a variant adds
    // "/variant" straight after the kind.
    QString text = QStringLiteral("w%1 #%2 %3%4 on '%5'").arg(w).arg(op).arg(kind, variant.isEmpty() ? QString() : QLatin1Char('/') + variant, group);
    if (!added.isEmpty())
        text += QStringLiteral(" adding ") + quoted(added);
    if (!removed.isEmpty())
        text += QStringLiteral(" removing ") + quoted(removed);
    if (!longPause.isEmpty())
        text += QStringLiteral(", pausing ") + longPause;
    // "into" is only reported when it was logged and false, meaning the writer's bytes went into a
    // file the group no longer named.
    if (hasInto && !into)
        text += QStringLiteral(", into a file that was no longer the group's");
    if (!ok)
        text += QStringLiteral(" (failed: ") + error + QLatin1Char(')');
    return text;
}

// One evidence line for a copy's edit: the call and its families, the optional placement and
// neighbours, then "-> result" and any failure text in brackets.
QString Checker::Edit::describe() const
{
    QString text = QStringLiteral("c%1 edit %2: %3 %4 in '%5'").arg(c).arg(n).arg(call, families.join(QStringLiteral(", ")), group);
    if (!placement.isEmpty())
        text += QStringLiteral(" (%1)").arg(placement);
    if (!before.isEmpty())
        text += QStringLiteral(" before '%1'").arg(before);
    if (!after.isEmpty())
        text += QStringLiteral(" after '%1'").arg(after);
    text += QStringLiteral(" -> ") + result;
    if (!failure.isEmpty())
        text += QStringLiteral(" [") + failure + QLatin1Char(']');
    return text;
}

// Reads every log of the run into the lists the checks walk, and records missing copy logs and
// unreached last looks as problems. Returns false when end.log has no events, since without end
// states there is no end to judge against.
bool Checker::load()
{
    const QString logs = m_plan.logs;
    // Writers are numbered from 1 to m_plan.writers, one log per writer named writer-N.log in the
    // logs folder.
    for (int w = 1; w <= m_plan.writers; ++w) {
        for (const QJsonObject &event : EventLog::read(QStringLiteral("%1/writer-%2.log").arg(logs).arg(w))) {
            WriterOp op;
            op.w = event.value(QStringLiteral("w")).toInt();
            op.op = event.value(QStringLiteral("op")).toInt();
            op.kind = event.value(QStringLiteral("kind")).toString();
            op.variant = event.value(QStringLiteral("variant")).toString();
            op.group = event.value(QStringLiteral("group")).toString();
            op.t0 = ns(event, "t0");
            op.tl = ns(event, "tl");
            op.tr = ns(event, "tr");
            op.tw = ns(event, "tw");
            op.te = ns(event, "te");
            op.ok = event.value(QStringLiteral("ok")).toBool();
            op.error = event.value(QStringLiteral("error")).toString();
            // A logged read holds the raw bytes the writer read. They are summarized against the
            // group's expected first lines, and that summary later stands as a whole state of the
            // group at op.tr.
            op.readOk = event.contains(QStringLiteral("read"));
            if (op.readOk) {
                const QByteArray read = EventLog::bytes(event.value(QStringLiteral("read")).toString());
                bool complete = true;
                op.read = lines::summarize(m_plan.seed, m_plan.firstNumber(op.group), m_plan.firstCount(op.group),
                                           lines::split(read, &complete));
                // The size and completeness come from the raw bytes and from split()'s flag, so a
                // read that ended inside a line is marked incomplete.
                op.read.size = read.size();
                op.read.complete = complete;
            }
            // Only a logged "wrote" gives the set of lines the writer saved. checkKept and
            // checkTold use this set to prove that a save left out, or put in, a given line.
            op.wroteWhole = event.contains(QStringLiteral("wrote"));
            if (op.wroteWhole) {
                for (const QByteArray &line : lines::split(EventLog::bytes(event.value(QStringLiteral("wrote")).toString())))
                    op.wrote.insert(line);
            }
            op.added = EventLog::bytes(event.value(QStringLiteral("added")).toString());
            op.removed = EventLog::bytes(event.value(QStringLiteral("removed")).toString());
            op.hasInto = event.contains(QStringLiteral("into"));
            // An absent "into" reads as true. hasInto keeps "not logged" apart from "logged as
            // true", and only hasInto && !into marks a write into a file taken out of the group.
            op.into = event.value(QStringLiteral("into")).toBool(true);
            op.file = event.value(QStringLiteral("file")).toString().toLatin1();
            // heldSince is 0 when the writer never held the group open; every lease check treats 0
            // as "not held".
            op.heldSince = ns(event, "heldSince");
            if (event.contains(QStringLiteral("long"))) {
                const QJsonObject pause = event.value(QStringLiteral("long")).toObject();
                op.longPause = QStringLiteral("%1 ms %2 (byte %3)")
                                   .arg(pause.value(QStringLiteral("ms")).toInt())
                                   .arg(pause.value(QStringLiteral("where")).toString())
                                   .arg(pause.value(QStringLiteral("at")).toInt());
            }
            m_ops << op;
        }
    }
    // Pointers into m_ops are taken only after the list is complete, because appending afterwards
    // could move its elements. as_const keeps the list from detaching, so the stored addresses are
    // those of m_ops' own elements.
    for (const WriterOp &op : std::as_const(m_ops)) {
        // Every non-empty added line is indexed, failed operations too, so badLine() accepts any
        // line a writer tried to write. Removals are indexed only when they succeeded.
        if (!op.added.isEmpty())
            m_addedBy.insert(op.added, &op);
        if (!op.removed.isEmpty() && op.ok)
            m_removedBy.insert(op.removed, &op);
        // Each writer read that was logged becomes a whole state of its group at the read's time,
        // named after the writer and operation for evidence.
        if (op.readOk)
            m_states[op.group] << State{op.tr, QStringLiteral("w%1 #%2's read").arg(op.w).arg(op.op), op.group, op.read};
    }
    for (int c = 1; c <= m_plan.copies; ++c) {
        const QList<QJsonObject> events = EventLog::read(QStringLiteral("%1/copy-%2.log").arg(logs).arg(c));
        // A copy that logged nothing is a problem of kind 0, reported before any check's findings.
        if (events.isEmpty())
            m_problems << QStringLiteral("copy %1 logged nothing").arg(c);
        bool lastLook = false;
        for (const QJsonObject &event : events) {
            // The event's kind is picked by which key it holds, tried in the order edit, notice,
            // view, lateWrites, lastLook; an event with none of them is ignored.
            if (event.contains(QStringLiteral("edit"))) {
                Edit edit;
                edit.c = event.value(QStringLiteral("c")).toInt();
                edit.n = event.value(QStringLiteral("edit")).toInt();
                edit.call = event.value(QStringLiteral("call")).toString();
                edit.group = event.value(QStringLiteral("group")).toString();
                for (const QJsonValue &family : event.value(QStringLiteral("families")).toArray())
                    edit.families << family.toString();
                edit.placement = event.value(QStringLiteral("placement")).toString();
                edit.before = event.value(QStringLiteral("before")).toString();
                edit.after = event.value(QStringLiteral("after")).toString();
                edit.t0 = ns(event, "t0");
                edit.t1 = ns(event, "t1");
                edit.result = event.value(QStringLiteral("result")).toString();
                edit.failure = event.value(QStringLiteral("failure")).toString();
                m_edits << edit;
            } else if (event.contains(QStringLiteral("notice"))) {
                Notice notice;
                // A notice's copy number comes from the log it was read from, while edits and
                // views take the number written in the event.
                notice.c = c;
                notice.t = ns(event, "t");
                notice.kind = event.value(QStringLiteral("notice")).toString();
                notice.group = event.value(QStringLiteral("group")).toString();
                notice.path = event.value(QStringLiteral("path")).toString();
                for (const QJsonValue &name : event.value(QStringLiteral("names")).toArray())
                    notice.names << name.toString();
                notice.added = event.value(QStringLiteral("added")).toBool();
                notice.text = event.value(QStringLiteral("text")).toString();
                notice.unnamed = event.value(QStringLiteral("unnamed")).toInt();
                m_notices << notice;
            } else if (event.contains(QStringLiteral("view"))) {
                View view;
                view.c = event.value(QStringLiteral("c")).toInt();
                view.t = ns(event, "t");
                view.source = event.value(QStringLiteral("view")).toString();
                view.group = event.value(QStringLiteral("group")).toString();
                view.content = lines::Summary::fromJson(event.value(QStringLiteral("content")).toObject());
                view.why = event.value(QStringLiteral("why")).toString();
                m_views << view;
            } else if (event.contains(QStringLiteral("lateWrites"))) {
                Late late;
                late.c = c;
                late.t = ns(event, "t");
                late.group = event.value(QStringLiteral("lateWrites")).toString();
                for (const QJsonValue &line : event.value(QStringLiteral("lines")).toArray())
                    late.lines << line.toString().toLatin1();
                m_lates << late;
            } else if (event.contains(QStringLiteral("lastLook"))) {
                lastLook = true;
                const qint64 t = ns(event, "lastLook");
                // m_quitBegan keeps the earliest last look over all copies; 0 means none was
                // logged yet.
                if (m_quitBegan == 0 || t < m_quitBegan)
                    m_quitBegan = t;
            }
        }
        // A copy that logged events but no last look did not finish its quit; that is a problem of
        // kind 0.
        if (!events.isEmpty() && !lastLook)
            m_problems << QStringLiteral("copy %1 did not reach its last look").arg(c);
    }
    // Samples are whole states of the groups taken during the run, placed in the same per-group
    // lists as the writers' reads.
    for (const QJsonObject &event : EventLog::read(logs + QStringLiteral("/samples.log"))) {
        const QString group = event.value(QStringLiteral("group")).toString();
        m_states[group] << State{ns(event, "t"), QStringLiteral("a sample"), group,
                                 lines::Summary::fromJson(event.value(QStringLiteral("content")).toObject())};
    }
    bool anyFinal = false;
    // final.log gives the file as the copies left it. That state joins the group's history, and it
    // is also kept apart with the file's identity for checkViews' comparison of final views.
    for (const QJsonObject &event : EventLog::read(logs + QStringLiteral("/final.log"))) {
        const QString group = event.value(QStringLiteral("group")).toString();
        const State state{ns(event, "t"), QStringLiteral("the file as the copies left it"), group,
                          lines::Summary::fromJson(event.value(QStringLiteral("content")).toObject())};
        m_states[group] << state;
        m_copiesLeft.insert(group, state);
        m_copiesLeftFile.insert(group, event.value(QStringLiteral("file")).toString().toLatin1());
    }
    // Only end.log sets anyFinal, so load() succeeds exactly when at least one end state was
    // logged.
    for (const QJsonObject &event : EventLog::read(logs + QStringLiteral("/end.log"))) {
        const QString group = event.value(QStringLiteral("group")).toString();
        m_states[group] << State{ns(event, "t"), QStringLiteral("the file at the end"), group,
                                 lines::Summary::fromJson(event.value(QStringLiteral("content")).toObject())};
        anyFinal = true;
    }
    // Each copiesGone event overwrites the last one, so the last one logged is kept.
    for (const QJsonObject &event : EventLog::read(logs + QStringLiteral("/conductor.log"))) {
        if (event.contains(QStringLiteral("copiesGone")))
            m_copiesGone = ns(event, "copiesGone");
    }
    // Sorting is stable: states logged at the same time keep their load order (writer reads,
    // samples, the copies' final state, then the end state), so finalState() returns the end state
    // on a tie.
    for (QList<State> &states : m_states)
        std::stable_sort(states.begin(), states.end(), [](const State &a, const State &b) { return a.t < b.t; });
    return anyFinal;
}

// Points into m_copiesLeft, so the pointer stays usable only while that map is left unchanged; it
// is null for a group the copies' final log did not name.
const Checker::State *Checker::copiesLeft(const QString &group) const
{
    const auto state = m_copiesLeft.constFind(group);
    return state == m_copiesLeft.constEnd() ? nullptr : &*state;
}

// The latest state of any source for the group after load()'s sort, or null when the group has
// none.
const Checker::State *Checker::finalState(const QString &group) const
{
    const auto states = m_states.constFind(group);
    if (states == m_states.constEnd() || states->isEmpty())
        return nullptr;
    return &states->constLast();
}

// Classifies one line of a state or view and returns an empty string when the line is allowed. The
// checks are tried in order: NUL bytes, a token of the plan's seed, a family name of the copies'
// pool, and anything else is a fragment.
QString Checker::badLine(const QByteArray &line) const
{
    if (line.contains('\0'))
        return QStringLiteral("NUL bytes: a file made to its size, read before it was filled");
    // Setup tokens that reach content.lines are reported as another group's line, since the
    // group's own first lines are counted by the summary. A writer's token must be one that some
    // writer added.
    if (const auto token = lines::parseToken(m_plan.seed, line)) {
        if (token->writer == lines::kSetupWriter)
            return QStringLiteral("a line of another group");
        if (!m_addedBy.contains(line))
            return QStringLiteral("a line no writer wrote");
        return QString();
    }
    if (lines::parseFamily(line, m_plan.copies, m_plan.poolSize))
        return QString();
    return QStringLiteral("a piece of a line, or a line nobody wrote");
}

// Evidence text for a state. It shows at most 40 lines, so a state of 55 lines shows 40 and then
// "... 15 more", along with how many of the group's first lines it held and whether its last line
// was cut.
QString Checker::describe(const State &state) const
{
    const lines::Summary &content = state.content;
    if (!content.exists)
        return QStringLiteral("%1 at %2: no file").arg(state.source, at(state.t));
    QStringList shown;
    for (const QByteArray &line : content.lines.mid(0, 40))
        shown << QString::fromLatin1(line);
    if (content.lines.size() > 40)
        shown << QStringLiteral("... %1 more").arg(content.lines.size() - 40);
    return QStringLiteral("%1 at %2: %3 bytes%4, %5 of its %6 first lines, then [%7]")
        .arg(state.source, at(state.t))
        .arg(content.size)
        .arg(content.complete ? QString() : QStringLiteral(" (its last line cut)"))
        .arg(content.firstHeld)
        .arg(m_plan.firstCount(state.group))
        .arg(shown.join(QStringLiteral(" | ")));
}

// Collects, as time-stamped lines, what happened to a group between from and to: edits and writer
// operations whose spans overlap the window, put-backs in it, and notices in it. Notices are not
// filtered by group.
QStringList Checker::between(const QString &group, qint64 from, qint64 to) const
{
    QStringList happened;
    for (const Edit &edit : m_edits) {
        // Spans overlap when the edit ended at or after from and began at or before to, so an edit
        // that runs across either edge of the window is included.
        if (edit.group == group && edit.t1 >= from && edit.t0 <= to)
            happened << QStringLiteral("  %1-%2: %3").arg(at(edit.t0), at(edit.t1), edit.describe());
    }
    for (const WriterOp &op : m_ops) {
        if (op.group == group && op.te >= from && op.tl <= to)
            happened << QStringLiteral("  %1-%2: %3 (read at %4, wrote from %5)").arg(at(op.tl), at(op.te), op.describe(), at(op.tr), at(op.tw));
    }
    for (const Late &late : m_lates) {
        if (late.group == group && late.t >= from && late.t <= to) {
            QStringList shown;
            for (const QByteArray &line : late.lines)
                shown << quoted(line);
            happened << QStringLiteral("  %1: c%2 learnt of lines written into a file an edit took out, to put back: %3")
                            .arg(at(late.t))
                            .arg(late.c)
                            .arg(shown.isEmpty() ? QStringLiteral("none new") : shown.join(QStringLiteral(", ")));
        }
    }
    for (const Notice &notice : m_notices) {
        if (notice.t >= from && notice.t <= to)
            happened << QStringLiteral("  %1: c%2 told: %3").arg(at(notice.t)).arg(notice.c).arg(notice.text);
    }
    // Each entry starts with two spaces, so field 2 is its first time without " ms": "  12.3
    // ms-45.6 ms: ..." sorts by 12.3.
    std::sort(happened.begin(), happened.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char(' '), 2, 2).remove(QStringLiteral("ms")).toDouble()
            < b.section(QLatin1Char(' '), 2, 2).remove(QStringLiteral("ms")).toDouble();
    });
    // Only the 30 latest entries are kept, so evidence shows what came right before the fault.
    if (happened.size() > 30)
        happened = happened.mid(happened.size() - 30);
    return happened;
}

// For each group, walks its states in time order and reports only the first state with a bad line,
// a repeated line or a cut last line, as kind 1. Evidence covers the time since the last good
// state.
void Checker::checkLines(QList<Broken> &broken) const
{
    for (auto states = m_states.constBegin(); states != m_states.constEnd(); ++states) {
        const State *previous = nullptr;
        for (const State &state : *states) {
            const lines::Summary &content = state.content;
            QStringList faults;
            QSet<QByteArray> seen;
            for (const QByteArray &line : content.lines) {
                const QString bad = badLine(line);
                if (!bad.isEmpty())
                    faults << QStringLiteral("%1 (%2)").arg(quoted(line), bad);
                else if (seen.contains(line))
                    faults << QStringLiteral("%1 twice").arg(quoted(line));
                // A bad line is added to seen too, so each later copy of it is reported with its
                // reason again, not as "twice".
                seen.insert(line);
            }
            // Repeats among the group's first lines are found by the summary, since those lines
            // are not listed in content.lines.
            for (const QByteArray &line : content.firstRepeated)
                faults << QStringLiteral("%1 twice").arg(quoted(line));
            if (content.exists && !content.complete)
                faults << QStringLiteral("the file ends inside a line");
            if (!faults.isEmpty()) {
                // At most five faults are named: eight faults show five and then "and 3 more".
                Broken fault{1, state.t,
                             QStringLiteral("'%1' holds %2").arg(state.group, faults.mid(0, 5).join(QStringLiteral(", "))) +
                                 (faults.size() > 5 ? QStringLiteral(" and %1 more").arg(faults.size() - 5) : QString()),
                             {}};
                if (previous)
                    fault.evidence << QStringLiteral("before: ") + describe(*previous);
                fault.evidence << QStringLiteral("then: ") + describe(state);
                fault.evidence << QStringLiteral("meanwhile:") << between(state.group, previous ? previous->t : m_start, state.t);
                broken << fault;
                // One fault per group: after the first broken state, later states of that group
                // are not checked.
                break;
            }
            previous = &state;
        }
    }
}

// Reports, as kind 2, the first state of each group whose file is larger than
// groupfiles::kMaxGroupFileSize, with the state before it and what happened in between.
void Checker::checkLimit(QList<Broken> &broken) const
{
    for (auto states = m_states.constBegin(); states != m_states.constEnd(); ++states) {
        const State *previous = nullptr;
        for (const State &state : *states) {
            if (state.content.exists && state.content.size > groupfiles::kMaxGroupFileSize) {
                Broken fault{2, state.t,
                             QStringLiteral("'%1' was written past the limit: %2 bytes (the limit is %3)")
                                 .arg(state.group)
                                 .arg(state.content.size)
                                 .arg(groupfiles::kMaxGroupFileSize),
                             {}};
                if (previous)
                    fault.evidence << QStringLiteral("before: ") + describe(*previous);
                fault.evidence << QStringLiteral("then: ") + describe(state);
                fault.evidence << QStringLiteral("meanwhile:") << between(state.group, previous ? previous->t : m_start, state.t);
                broken << fault;
                break;
            }
            previous = &state;
        }
    }
}

// True only with leases and when some writer of the group had started holding it open at or before
// t. The end of a holding is not logged, so a holding once started counts from then on.
bool Checker::heldOpenBy(const QString &group, qint64 t) const
{
    return m_plan.leases && std::any_of(m_ops.cbegin(), m_ops.cend(), [&](const WriterOp &op) {
        return op.group == group && op.heldSince > 0 && op.heldSince <= t;
    });
}

// Finds when the group's writing settles after t. Writing spans that end at or after t are sorted
// by start, and each span starting less than quiet after the current end pushes that end to its
// own end. For example, t = 10 s, quiet = 1 s and spans (10.5, 12), (12.4, 13), (15, 16) give 13
// s, since 15 - 13 is 2 s.
qint64 Checker::quietFrom(const QString &group, qint64 t, qint64 quiet) const
{
    QList<std::pair<qint64, qint64>> writing;
    for (const WriterOp &op : m_ops) {
        if (op.group == group && op.te >= t)
            writing << std::make_pair(op.tw, op.te);
    }
    std::sort(writing.begin(), writing.end());
    qint64 from = t;
    for (const auto &[begin, end] : std::as_const(writing)) {
        if (begin - from >= quiet)
            break;
        // max() keeps the end from moving back when a span that began earlier ends before the
        // current end.
        from = std::max(from, end);
    }
    return from;
}

// A line counts as told lost when, within from..to and in the group (compared without case), a
// copy named it in a LinesLost notice. Any SaveReplaced notice in the window counts for every
// line.
bool Checker::toldLost(const QString &group, const QByteArray &line, qint64 from, qint64 to) const
{
    for (const Notice &notice : m_notices) {
        if (notice.group.compare(group, Qt::CaseInsensitive) != 0 || notice.t < from || notice.t > to)
            continue;
        if (notice.kind == QLatin1String("LinesLost") && notice.names.contains(QString::fromLatin1(line)))
            return true;
        if (notice.kind == QLatin1String("SaveReplaced"))
            return true;
    }
    return false;
}

// A writer's line is excused from checkKept when the writer wrote it after the quit began into a
// file taken out of the group. The excuse applies without leases, or with leases where the swap is
// a plain rename.
bool Checker::beyondReach(const WriterOp &op) const
{
    // Without file leases nothing tells a copy that a program holds the file open for writing: an
    // edit may take out the file it holds (what it writes there later is put back for as long as
    // a copy runs). What it writes into that file once the copies quit, no copy can see: the quit
    // takes a last look, and what comes after it (while the copy ends) is out of reach. With
    // leases, an edit never takes out a file a program holds open, and nothing is excused, but
    // where the swap is a plain rename (no exchange of two names; FUSE): a program that opens the
    // group by its name in the instant of the rename gets the file taken out, and may hold it
    // past the quit.
    const bool plainRename = !m_plan.exchange || m_plan.fuse;
    // The quit starts at the earliest last look, or at copiesGone when no last look was logged.
    // When neither was logged, quit is 0 and nothing is excused.
    const qint64 quit = m_quitBegan > 0 ? m_quitBegan : m_copiesGone;
    return (!m_plan.leases || plainRename) && quit > 0 && op.tw >= quit && op.hasInto && !op.into;
}

// For each group with a final state, lists the lines another program had that the final state
// lacks and reports each as kind 3 unless a copy told it lost. The lines checked are the first
// lines, the whole group when no file is left, and writers' added lines not removed on purpose.
void Checker::checkKept(QList<Broken> &broken) const
{
    for (const QString &group : m_plan.allGroups()) {
        const State *last = finalState(group);
        if (!last)
            continue;
        // held is the set of lines in the final state; a writer's added line in it counts as kept.
        const QSet<QByteArray> held(last->content.lines.cbegin(), last->content.lines.cend());
        const QList<State> &states = m_states.value(group);
        // The first lines (nobody removes them), and every writer's line not removed on purpose.
        struct Lost {
            QByteArray line;
            qint64 since = 0;
            const WriterOp *op = nullptr;
        };
        QList<Lost> lost;
        for (int number : last->content.firstMissing)
            lost << Lost{lines::token(m_plan.seed, lines::kSetupWriter, number, m_plan.paddingOf(group, number)), m_start, nullptr};
        // A group that should have first lines but has no file at the end is lost as a whole.
        if (!last->content.exists && m_plan.firstCount(group) > 0)
            lost << Lost{QByteArray("(the whole group)"), m_start, nullptr};
        for (const WriterOp &op : m_ops) {
            if (op.group != group || !op.ok || op.added.isEmpty() || held.contains(op.added))
                continue;
            if (m_removedBy.contains(op.added) || beyondReach(op))
                continue;
            // Writers' lines are only counted lost when a final file exists; a missing file is
            // covered by the whole-group entry above.
            if (last->content.exists)
                lost << Lost{op.added, op.tw, &op};
        }
        for (const Lost &line : std::as_const(lost)) {
            // The notice may come from one second before the line was written up to kNoticeLateNs
            // after the final state.
            if (toldLost(group, line.line, line.since - 1'000'000'000, last->t + kNoticeLateNs))
                continue;
            // The last state that held it and the first after that which lacked it.
            const State *heldIn = nullptr;
            const State *lackedIn = nullptr;
            // States before the line existed are skipped. heldIn ends as the last state holding
            // the line, and lackedIn as the first state after it that lacks it, because a state
            // that has the line clears lackedIn.
            for (const State &state : states) {
                if (state.t < line.since)
                    continue;
                // A writer's line is looked up among the state's lines. A first line counts as
                // present when the file exists and the line's number is not among that state's
                // missing first lines.
                const bool has = line.op ? state.content.lines.contains(line.line)
                                         : state.content.exists && !state.content.firstMissing.contains(
                                               lines::parseToken(m_plan.seed, line.line) ? lines::parseToken(m_plan.seed, line.line)->number : -1);
                if (has) {
                    heldIn = &state;
                    lackedIn = nullptr;
                } else if (!lackedIn) {
                    lackedIn = &state;
                }
            }
            // The fault is dated when the line was first seen gone, or at the final state when no
            // state showed it gone.
            Broken fault{3, lackedIn ? lackedIn->t : last->t,
                         QStringLiteral("%1 of another program is missing from '%2' at the end, and no copy told it lost")
                             .arg(quoted(line.line), group),
                         {}};
            if (line.op)
                fault.evidence << QStringLiteral("written by %1, %2-%3").arg(line.op->describe(), at(line.op->tw), at(line.op->te));
            if (line.op && m_copiesGone > 0 && line.op->tw >= m_copiesGone)
                fault.evidence << QStringLiteral("written after every copy quit (at %1)%2")
                                      .arg(at(m_copiesGone),
                                           line.op->hasInto && !line.op->into
                                               ? QStringLiteral(", into a file an edit's swap took out while the writer held it open: with "
                                                                "leases, no edit may take out a file another program holds open")
                                               : QString());
            // Each put-back that named the line is shown. With it, any writer that read the group
            // at or before the put-back, saved after it, and left the line out of what it wrote is
            // shown as the likely undoing.
            for (const Late &late : m_lates) {
                if (late.group != group || !late.lines.contains(line.line))
                    continue;
                fault.evidence << QStringLiteral("c%1 learnt at %2 that it was written into a file an edit took out, and puts such "
                                                 "lines back at the group's end")
                                      .arg(late.c)
                                      .arg(at(late.t));
                // A writer that read the group before the put-back could land and wrote it after.
                for (const WriterOp &op : m_ops) {
                    if (op.group == group && op.ok && op.wroteWhole && op.tr <= late.t && op.te > late.t && !op.wrote.contains(line.line))
                        fault.evidence << QStringLiteral("then %1 saved the group from its read at %2, without it, at %3")
                                              .arg(op.describe(), at(op.tr), at(op.te));
                }
            }
            if (heldIn)
                fault.evidence << QStringLiteral("last held in ") + describe(*heldIn);
            if (lackedIn)
                fault.evidence << QStringLiteral("first missing in ") + describe(*lackedIn);
            // Evidence covers the time from the last state that held the line, or from its
            // writing, to the first state that lacked it, or to the final state.
            const qint64 from = heldIn ? heldIn->t : line.since;
            const qint64 to = lackedIn ? lackedIn->t : last->t;
            fault.evidence << QStringLiteral("meanwhile:") << between(group, from, to);
            broken << fault;
        }
    }
}

void Checker::checkTold(QList<Broken> &broken) const
{
    // Every refusal names the file and the reason; a group called missing was missing.
    // The reason: words in brackets, or after a colon, beside the file's path.
    static const QRegularExpression reason(QStringLiteral("\\(.+\\)|: \\S|would be larger than"));
    // Ok and Unchanged need nothing told; every other answer is judged below and any fault is kind
    // 4.
    for (const Edit &edit : m_edits) {
        if (edit.result == QLatin1String("Ok") || edit.result == QLatin1String("Unchanged"))
            continue;
        const QString path = m_plan.groupPath(edit.group);
        if (edit.result == QLatin1String("Failed") || edit.result == QLatin1String("TooLarge")) {
            if (!edit.failure.contains(path) || !reason.match(QString(edit.failure).remove(path)).hasMatch())
                broken << Broken{4, edit.t1, QStringLiteral("a refusal does not name the file '%1' and the reason").arg(path),
                                 {edit.describe()}};
            continue;
        }
        // Missing is only right when a backup, or a link-over writer, of the group was at work
        // during the edit: its read at or before the edit ended, and its end at or after the edit
        // began.
        if (edit.result == QLatin1String("Missing")) {
            const bool gone = std::any_of(m_ops.cbegin(), m_ops.cend(), [&](const WriterOp &op) {
                return op.group == edit.group && (op.kind == QLatin1String("backup") || op.variant == QLatin1String("link-over"))
                    && op.tr <= edit.t1 && op.te >= edit.t0;
            });
            if (!gone)
                broken << Broken{4, edit.t1, QStringLiteral("an edit answered Missing while '%1' was there").arg(edit.group),
                                 QStringList{edit.describe(), QStringLiteral("meanwhile:")} + between(edit.group, edit.t0, edit.t1)};
            continue;
        }
        // Any answer other than Ok, Unchanged, Failed, TooLarge or Missing is a fault in itself.
        broken << Broken{4, edit.t1, QStringLiteral("an edit answered %1").arg(edit.result), {edit.describe()}};
    }

    // Every add or removal undone by another program within the next seconds is told once.
    for (const Edit &edit : m_edits) {
        // Each successful add or remove, family by family: if another program undid it soon after
        // and the undoing lasted, the copy must have told it with an Undone notice.
        if (edit.result != QLatin1String("Ok") || (edit.call != QLatin1String("add") && edit.call != QLatin1String("remove")))
            continue;
        const bool add = edit.call == QLatin1String("add");
        const QList<State> &states = m_states.value(edit.group);
        for (const QString &family : edit.families) {
            const QByteArray line = family.toLatin1();
            // An edit that changed other families answers Ok too: a family the copy's views showed
            // as already done before it (removed, or added) was not changed by it, and the program
            // notes no change of it. (A writer that read the group seconds before may put back an
            // older removal of the copy's, beyond the seconds in which it must be told.)
            const View *seen = nullptr;
            // seen ends as the last view of the same copy and group, in log order, that came
            // before the edit began; final views are left out.
            for (const View &view : m_views) {
                if (view.c == edit.c && view.group == edit.group && view.t < edit.t0 && !view.source.startsWith(QLatin1String("final")))
                    seen = &view;
            }
            // When that view already showed the family as the edit wanted, the edit did not change
            // it, and no notice is owed.
            if (seen && seen->content.exists && seen->content.lines.contains(line) == add)
                continue;
            // The next edit of the copy that changes the family back (a remove after an add, an add
            // after a remove) ends the watch.
            qint64 until = std::numeric_limits<qint64>::max();
            // until is the start of the copy's next opposite edit of the family, or the largest
            // qint64 when there is none.
            for (const Edit &later : m_edits) {
                if (later.c == edit.c && later.group == edit.group && later.t0 > edit.t0 && later.families.contains(family)
                    && later.call == (add ? QLatin1String("remove") : QLatin1String("add")) && later.t0 < until)
                    until = later.t0;
            }
            const State *lastAsDone = nullptr;
            const State *undone = nullptr;
            // Among states after the edit ended, before until and with a file, lastAsDone ends as
            // the latest showing the change, and undone as the first not showing it.
            for (const State &state : states) {
                if (state.t <= edit.t1 || state.t >= until || !state.content.exists)
                    continue;
                if (state.content.lines.contains(line) == add) {
                    lastAsDone = &state;
                    continue;
                }
                undone = &state;
                break;
            }
            // A copy that changed the family back itself soon after it was undone (before the
            // program could tell it) is not told: the user had the family as asked.
            if (!undone || until - undone->t < kTellLagNs)
                continue;
            // An undoing that did not last (the change came back by itself before the copy made it
            // again) is not asked to be told.
            qint64 again = until;
            // again is the start of the copy's next edit of the same call on the family. cameBack
            // is true when a state between the undoing and that edit shows the change again.
            for (const Edit &later : m_edits) {
                if (later.c == edit.c && later.group == edit.group && later.t0 > edit.t0 && later.families.contains(family)
                    && later.call == edit.call && later.t0 < again)
                    again = later.t0;
            }
            const bool cameBack = std::any_of(states.cbegin(), states.cend(), [&](const State &state) {
                return state.t > undone->t && state.t < again && state.content.exists && state.content.lines.contains(line) == add;
            });
            if (cameBack)
                continue;
            // Undone by a writer's save that ended after the last state that showed the change: was
            // that within the window?
            const qint64 from = lastAsDone ? lastAsDone->t : edit.t1;
            // The undoing is dated by the end of the first whole save of the group that ended
            // after the last state showing the change, no later than the undone state, and whose
            // written lines contradict the change; otherwise by the undone state itself.
            qint64 undoneAt = undone->t;
            for (const WriterOp &op : m_ops) {
                if (op.group == edit.group && op.ok && op.wroteWhole && op.te > from && op.te <= undone->t
                    && op.wrote.contains(line) != add) {
                    undoneAt = op.te;
                    break;
                }
            }
            // Only undoings within kUndoWindowNs of the edit's end must be told.
            if (undoneAt - edit.t1 > kUndoWindowNs)
                continue;
            // With leases, no read of a group that a program holds open for writing is whole: an
            // undoing while the long-lived appender held the group open, as it does to the copies'
            // quit, cannot be seen (DEVELOPERS.md, what no protocol can do).
            if (heldOpenBy(edit.group, undone->t))
                continue;
            // A notice counts when it comes from the same copy, for Undone with the same direction
            // and the group compared without case, and names the family or has unnamed entries.
            // Its time must fall between the edit's start and one second past the quiet after the
            // undoing plus kNoticeLateNs, so an undoing at 20 s with writing settling at 23 s
            // allows up to 34 s.
            const bool told = std::any_of(m_notices.cbegin(), m_notices.cend(), [&](const Notice &notice) {
                return notice.c == edit.c && notice.kind == QLatin1String("Undone") && notice.added == add
                    && notice.group.compare(edit.group, Qt::CaseInsensitive) == 0
                    && (notice.names.contains(family) || notice.unnamed > 0)
                    && notice.t >= edit.t0 && notice.t <= quietFrom(edit.group, undone->t, kQuietNs) + kQuietNs + kNoticeLateNs;
            });
            if (told)
                continue;
            Broken fault{4, undone->t,
                         QStringLiteral("%1 of '%2' %3 '%4' by copy %5 was undone by another program at about %6, and not told")
                             .arg(add ? QStringLiteral("the add") : QStringLiteral("the removal"), family,
                                  add ? QStringLiteral("to") : QStringLiteral("from"), edit.group)
                             .arg(edit.c)
                             .arg(at(undoneAt)),
                         {QStringLiteral("%1-%2: %3").arg(at(edit.t0), at(edit.t1), edit.describe())}};
            if (lastAsDone)
                fault.evidence << QStringLiteral("done in ") + describe(*lastAsDone);
            fault.evidence << QStringLiteral("undone in ") + describe(*undone);
            fault.evidence << QStringLiteral("meanwhile:") << between(edit.group, edit.t0, undone->t);
            broken << fault;
        }
    }

    // Told once: no more notices of a family's change than changes.
    QHash<QString, int> changes;
    QHash<QString, int> notices;
    const auto key = [](int c, const QString &group, const QString &family, bool added) {
        return QStringLiteral("%1\n%2\n%3\n%4").arg(c).arg(group.toCaseFolded(), family).arg(added);
    };
    for (const Edit &edit : m_edits) {
        if (edit.result == QLatin1String("Ok") && (edit.call == QLatin1String("add") || edit.call == QLatin1String("remove"))) {
            for (const QString &family : edit.families)
                ++changes[key(edit.c, edit.group, family, edit.call == QLatin1String("add"))];
        }
    }
    for (const Notice &notice : m_notices) {
        if (notice.kind != QLatin1String("Undone"))
            continue;
        for (const QString &family : notice.names) {
            const QString k = key(notice.c, notice.group, family, notice.added);
            if (++notices[k] > changes.value(k))
                broken << Broken{4, notice.t,
                                 QStringLiteral("copy %1 told more undone changes of '%2' in '%3' than it made").arg(notice.c).arg(family, notice.group),
                                 {notice.text}};
        }
    }
}

// Checks views in two passes, both kind 5. The first pass takes views shown during the run,
// skipping any with no file; the second compares each final view with the file as the copies left
// it.
void Checker::checkViews(QList<Broken> &broken) const
{
    QSet<QString> reported;
    for (const View &view : m_views) {
        if (!view.content.exists || view.source.startsWith(QLatin1String("final")))
            continue;
        const QString key = QStringLiteral("%1/%2").arg(view.c).arg(view.group);
        // Each copy and group is reported at most once, for its first faulty view in log order.
        if (reported.contains(key))
            continue;
        QStringList faults;
        QSet<QByteArray> seen;
        for (const QByteArray &line : view.content.lines) {
            const QString bad = badLine(line);
            if (!bad.isEmpty())
                faults << QStringLiteral("%1 (%2)").arg(quoted(line), bad);
            else if (seen.contains(line))
                faults << QStringLiteral("%1 twice").arg(quoted(line));
            seen.insert(line);
        }
        for (const QByteArray &line : view.content.firstRepeated)
            faults << QStringLiteral("%1 twice").arg(quoted(line));
        // A view of an existing file that shows nothing at all is a fault of its own.
        if (view.content.isEmpty())
            faults << QStringLiteral("nothing: the group shown empty");
        if (faults.isEmpty())
            continue;
        reported.insert(key);
        Broken fault{5, view.t,
                     QStringLiteral("copy %1's view (%2) of '%3' showed %4")
                         .arg(view.c)
                         .arg(view.source, view.group, faults.mid(0, 5).join(QStringLiteral(", "))),
                     {}};
        const QList<State> &states = m_states.value(view.group);
        const State *before = nullptr;
        // before ends as the latest state at or before the view, the whole read the view should
        // have followed.
        for (const State &state : states) {
            if (state.t <= view.t)
                before = &state;
        }
        if (before)
            fault.evidence << QStringLiteral("the group was last seen whole in ") + describe(*before);
        fault.evidence << QStringLiteral("meanwhile:") << between(view.group, before ? before->t : m_start, view.t);
        broken << fault;
    }
    // The last look of each copy's views once every writer's operations have ended shows the file
    // as the copies left it. With leases, no read of a file that a program holds open for writing
    // is whole: a view of a group the long-lived appender held open then shows its last whole
    // read. The appender opens the group again at once when another writer replaced it, so the
    // group may have stood open since its first opening: the view then holds whole lines, each of
    // them in the group from then on, and every one of the first lines.
    for (const View &view : m_views) {
        if (!view.source.startsWith(QLatin1String("final")))
            continue;
        // Final views are judged against copiesLeft(); a group without such a state, or with the
        // same content, needs nothing more.
        const State *last = copiesLeft(view.group);
        if (!last || last->content.sameContent(view.content))
            continue;
        const QByteArray leftFile = m_copiesLeftFile.value(view.group);
        // The lease excuse applies only when some writer that held the group open held the very
        // file the copies left. heldSince is then the earliest holding of any writer of the group.
        const bool held = m_plan.leases && !leftFile.isEmpty() && std::any_of(m_ops.cbegin(), m_ops.cend(), [&](const WriterOp &op) {
            return op.group == view.group && op.heldSince > 0 && op.file == leftFile;
        });
        qint64 heldSince = 0;
        for (const WriterOp &op : m_ops) {
            if (held && op.group == view.group && op.heldSince > 0 && (heldSince == 0 || op.heldSince < heldSince))
                heldSince = op.heldSince;
        }
        if (heldSince > 0 && view.content.exists) {
            // The watcher reads a group a moment after it changed: its last whole read may be a
            // little older than the opening.
            constexpr qint64 kReadLagNs = 1'000'000'000;
            // then gathers every line the group held from a second before the earliest holding up
            // to the copies' final state, the lines of the last state before that, and the
            // families the copies added since then. Those are the lines a last whole read could
            // show.
            QSet<QByteArray> then;
            const State *before = nullptr;
            const QList<State> states = m_states.value(view.group);
            for (const State &state : states) {
                if (state.t > last->t)
                    break;
                if (state.t < heldSince - kReadLagNs) {
                    before = &state;
                    continue;
                }
                then.unite(QSet<QByteArray>(state.content.lines.cbegin(), state.content.lines.cend()));
            }
            if (before)
                then.unite(QSet<QByteArray>(before->content.lines.cbegin(), before->content.lines.cend()));
            // The copies' own edits that landed meanwhile are whole reads of their own.
            for (const Edit &edit : m_edits) {
                if (edit.group == view.group && edit.result == QLatin1String("Ok") && edit.call == QLatin1String("add")
                    && edit.t1 >= heldSince - kReadLagNs) {
                    for (const QString &family : edit.families)
                        then.insert(family.toLatin1());
                }
            }
            QSet<QByteArray> seen;
            // Such a view passes when it is non-empty, repeats no first line, holds as many first
            // lines as the file, and every line is good, shown once and found in then.
            bool whole = !view.content.isEmpty() && view.content.firstRepeated.isEmpty()
                && view.content.firstHeld == last->content.firstHeld;
            for (const QByteArray &line : view.content.lines) {
                whole = whole && badLine(line).isEmpty() && !seen.contains(line) && then.contains(line);
                seen.insert(line);
            }
            if (whole)
                continue;
        }
        // A file the program must not read (past the limit) is shown as unreadable.
        if (!view.content.exists && last->content.size > groupfiles::kMaxGroupFileSize)
            continue;
        QStringList difference;
        const QSet<QByteArray> shown(view.content.lines.cbegin(), view.content.lines.cend());
        const QSet<QByteArray> file(last->content.lines.cbegin(), last->content.lines.cend());
        // Lines another program wrote into a file an edit took out, put back by a copy's quit after
        // the views' last look, or by a copy a moment before it: a long-lived appender that writes
        // on past the quit leaves the watcher never quiet, and the last look is taken while it may
        // not have told the last put-back yet.
        constexpr qint64 kPutBackTellNs = 1'000'000'000;
        // Put-backs from one second before the view onward are gathered, so a line the file gained
        // by one of them may be absent from the view.
        QSet<QByteArray> putBackAtQuit;
        for (const Late &late : m_lates) {
            if (late.group == view.group && late.t > view.t - kPutBackTellNs)
                putBackAtQuit.unite(QSet<QByteArray>(late.lines.cbegin(), late.lines.cend()));
        }
        bool excused = false;
        // Every file line the view lacks is reported unless a late put-back explains it; every
        // line the view shows that the file lacks is reported, and so is a different count of
        // first lines.
        for (const QByteArray &line : last->content.lines) {
            if (shown.contains(line))
                continue;
            if (putBackAtQuit.contains(line))
                excused = true;
            else
                difference << QStringLiteral("lacks ") + quoted(line);
        }
        for (const QByteArray &line : view.content.lines) {
            if (!file.contains(line))
                difference << QStringLiteral("shows ") + quoted(line);
        }
        if (view.content.firstHeld != last->content.firstHeld)
            difference << QStringLiteral("shows %1 of the first lines, the file %2").arg(view.content.firstHeld).arg(last->content.firstHeld);
        // A view that differs only by put-back lines is excused.
        if (difference.isEmpty() && excused)
            continue;
        // sameContent() found a difference, but no line is missing or extra and the first lines
        // agree, so it is reported as another order.
        if (difference.isEmpty())
            difference << QStringLiteral("another order");
        broken << Broken{5, view.t,
                         QStringLiteral("copy %1's view (%2) of '%3' does not follow the file: it %4")
                             .arg(view.c)
                             .arg(view.source, view.group,
                                  view.content.exists ? difference.mid(0, 6).join(QStringLiteral(", ")) : QStringLiteral("shows no group")),
                         {QStringLiteral("the file: ") + describe(*last),
                          QStringLiteral("the view: ") + describe(State{view.t, QStringLiteral("the view"), view.group, view.content})}};
    }
}

// Load problems come first as kind 0 at the start. The stable sort by time keeps the checks' order
// for faults of the same time.
QList<Checker::Broken> Checker::check()
{
    QList<Broken> broken;
    for (const QString &problem : std::as_const(m_problems))
        broken << Broken{0, m_start, problem, {}};
    checkLines(broken);
    checkLimit(broken);
    checkKept(broken);
    checkTold(broken);
    checkViews(broken);
    std::stable_sort(broken.begin(), broken.end(), [](const Broken &a, const Broken &b) { return a.t < b.t; });
    return broken;
}

// Four summary lines: writer operations by kind (with "/variant") and failures, long pauses and
// writes after the copies were gone, edit results by call, then notice kinds, views and the number
// of states compared.
QStringList Checker::tally() const
{
    QHash<QString, int> kinds;
    int failed = 0;
    for (const WriterOp &op : m_ops) {
        // Kinds and edit results are counted in hashes and their texts sorted, so the tally reads
        // the same for the same counts.
        ++kinds[op.kind + (op.variant.isEmpty() ? QString() : QLatin1Char('/') + op.variant)];
        if (!op.ok)
            ++failed;
    }
    QStringList kindText;
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it)
        kindText << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    kindText.sort();
    QHash<QString, int> results;
    for (const Edit &edit : m_edits)
        ++results[edit.call + QLatin1Char(' ') + edit.result];
    QStringList resultText;
    for (auto it = results.constBegin(); it != results.constEnd(); ++it)
        resultText << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    resultText.sort();
    QHash<QString, int> noticeKinds;
    for (const Notice &notice : m_notices)
        ++noticeKinds[notice.kind];
    QStringList noticeText;
    for (auto it = noticeKinds.constBegin(); it != noticeKinds.constEnd(); ++it)
        noticeText << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    int states = 0;
    for (const QList<State> &list : m_states)
        states += int(list.size());
    int longPauses = 0;
    int afterQuit = 0;
    int afterQuitOut = 0;
    for (const WriterOp &op : m_ops) {
        longPauses += op.longPause.isEmpty() ? 0 : 1;
        // Writes whose writing began at or after copiesGone count as after the quit; those also
        // logged as going into a taken-out file are counted apart.
        if (m_copiesGone > 0 && op.tw >= m_copiesGone) {
            ++afterQuit;
            afterQuitOut += op.hasInto && !op.into ? 1 : 0;
        }
    }
    return {QStringLiteral("writers: %1 operations (%2 failed): %3").arg(m_ops.size()).arg(failed).arg(kindText.join(QStringLiteral(", "))),
            QStringLiteral("pauses of seconds: %1; lines written after every copy quit: %2 (%3 into a file an edit took out)")
                .arg(longPauses)
                .arg(afterQuit)
                .arg(afterQuitOut),
            QStringLiteral("copies: %1 edits: %2").arg(m_edits.size()).arg(resultText.join(QStringLiteral(", "))),
            QStringLiteral("notices: %1; views logged: %2; whole states of the groups compared: %3")
                .arg(noticeText.isEmpty() ? QStringLiteral("none") : noticeText.join(QStringLiteral(", ")))
                .arg(m_views.size())
                .arg(states)};
}

} // namespace fuzz
