/*
 * Draws the settings of one run from a seed and the command-line options, and carries them between
 * processes as JSON. draw() takes each option given as non-negative or non-empty as it stands and
 * draws the rest from an mt19937_64 seeded from the seed, so one seed and one set of options give
 * the same plan. The conductor saves the plan and each copy and writer loads it back. toJson() and
 * fromJson() list the same fields, so a field added to one has to be added to the other.
 */
#include "fuzz/FuzzPlan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <random>

namespace fuzz {

// The default set of operation kinds, used when no kinds are given.
QStringList FuzzPlan::allKinds()
{
    return {QStringLiteral("append"), QStringLiteral("inplace"), QStringLiteral("truncate"),
            QStringLiteral("rename"), QStringLiteral("backup"), QStringLiteral("link"),
            QStringLiteral("copy"), QStringLiteral("sed"), QStringLiteral("appender"), QStringLiteral("prealloc")};
}

QStringList FuzzPlan::allFaults()
{
    return {QStringLiteral("not-whole"), QStringLiteral("held-open-exit")};
}

FuzzPlan FuzzPlan::draw(const Options &options)
{
    FuzzPlan plan;
    // A fixed multiply and add turn the seed into the generator's seed; the 64-bit product wraps.
    std::mt19937_64 rng(options.seed * 0x9E3779B97F4A7C15ull + 17);
    // Inclusive at both ends: between(1, 3) yields 1, 2 or 3.
    const auto between = [&rng](int low, int high) { return int(std::uniform_int_distribution<int>(low, high)(rng)); };
    plan.seed = options.seed;
    // A negative count in the options means the count is drawn.
    plan.writers = options.writers >= 0 ? options.writers : between(1, 3);
    plan.copies = options.copies >= 0 ? options.copies : between(1, 3);
    plan.ops = options.ops;
    plan.seconds = options.seconds;
    plan.kinds = options.kinds.isEmpty() ? allKinds() : options.kinds;
    plan.longestPauseMs = options.longestPauseMs;
    plan.fault = options.fault;
    plan.leases = options.leases;
    plan.exchange = options.exchange;
    plan.fuse = options.fuse;
    plan.verbose = options.verbose;
    const QStringList names = {QStringLiteral("Shared One"), QStringLiteral("Shared Two"),
                               QStringLiteral("Compartido Común")};
    // One to three ordinary groups, named in order from names, each starting with 3 to 30 lines.
    const int groups = between(1, 3);
    // number is the next free line number across the groups: with first counts 5 and 12, the
    // groups start at 1 and 6, and number ends at 18, where the near group starts.
    int number = 1;
    for (int i = 0; i < groups; ++i) {
        plan.groups << names.at(i);
        plan.firstLines << between(3, 30);
        number += plan.firstLines.constLast();
    }
    // Drawn even when the option decides near, so the draws after it stay the same either way.
    const int nearDraw = between(0, 1);
    plan.near = options.near >= 0 ? options.near == 1 : nearDraw == 1;
    plan.nearGroup = QStringLiteral("Near Limit");
    plan.nearPadding = 200;
    // Each filler line is "w0-NNNNNN-cccc-" and its padding, and a line end.
    const int lineSize = 15 + plan.nearPadding + 1;
    // target is 4 MiB less a drawn margin of 20 to 120 bytes.
    const int margin = between(20, 120);
    const int target = 4 * 1024 * 1024 - margin;
    // As many whole filler lines as fit go into target, and the remainder goes into the last
    // line's padding. With margin 100: target 4194204, lineSize 216, nearLines 19417 and remainder
    // 132. nearLastPadding is then 332, and the file is exactly target bytes.
    plan.nearLines = target / lineSize;
    plan.nearLastPadding = plan.nearPadding + target % lineSize;
    plan.nearFirstNumber = number;
    // Drawn last, so that the draws before it are those of the seed without it.
    const int slowDraw = between(1, qMax(1, plan.writers));
    // slow never exceeds writers; with no writers, slowDraw is 1 and slow becomes 0.
    plan.slow = qMin(options.slow >= 0 ? options.slow : slowDraw, plan.writers);
    return plan;
}

qint64 FuzzPlan::nearMargin() const
{
    // Recomputes the margin from stored fields alone, so it also works on a loaded plan; 16 +
    // nearPadding is one filler line. With the example in draw(): 4194304 − 19416 × 216 − 348 =
    // 100.
    return 4 * 1024 * 1024 - qint64(nearLines - 1) * (16 + nearPadding) - (16 + nearLastPadding);
}

QStringList FuzzPlan::allGroups() const
{
    // The near group, when the plan has one, comes last.
    QStringList all = groups;
    if (near)
        all << nearGroup;
    return all;
}

int FuzzPlan::firstNumber(const QString &group) const
{
    // The near group is matched by name before the near flag is looked at; an unknown group gets
    // 0.
    if (group == nearGroup)
        return nearFirstNumber;
    int number = 1;
    for (int i = 0; i < groups.size(); ++i) {
        if (groups.at(i) == group)
            return number;
        number += firstLines.at(i);
    }
    return 0;
}

int FuzzPlan::firstCount(const QString &group) const
{
    // Asked for the near group while near is off, the count is 0.
    if (group == nearGroup)
        return near ? nearLines : 0;
    const int at = int(groups.indexOf(group));
    return at >= 0 ? firstLines.at(at) : 0;
}

QString FuzzPlan::describe() const
{
    // One line printed by the conductor at start. %8 completes "cop" as copy or copies, and slow 2
    // reads as "w1-w2 pausing for up to N s".
    return QStringLiteral("seed %1: %2 writer%3 (%4 operations each; %5; %6), %7 Quillory cop%8, groups %9%10, %11, %12%13%14")
        .arg(seed)
        .arg(writers)
        .arg(writers == 1 ? "" : "s")
        .arg(ops)
        .arg(kinds.join(QLatin1Char(',')))
        .arg(slow == 0 ? QStringLiteral("none pausing for seconds")
                       : QStringLiteral("%1 pausing for up to %2 s")
                             .arg(slow == 1 ? QStringLiteral("w1") : QStringLiteral("w1-w%1").arg(slow))
                             .arg(longestPauseMs / 1000.0))
        .arg(copies)
        .arg(copies == 1 ? "y" : "ies")
        .arg(QStringLiteral("'") + groups.join(QStringLiteral("', '")) + QStringLiteral("'"))
        .arg(near ? QStringLiteral(" and '%1' (%2 lines, %3 bytes below the limit)")
                        .arg(nearGroup)
                        .arg(nearLines)
                        .arg(nearMargin())
                  : QString())
        .arg(leases ? "with leases" : "without leases")
        .arg(exchange ? "with the exchange of two names" : "without the exchange of two names")
        .arg(fuse ? ", on a FUSE mount (bindfs: it grants leases and cannot exchange two names)" : ", on the local disk")
        .arg(fault.isEmpty() ? QString() : QStringLiteral("; the copies' protocol made wrong on purpose: %1").arg(fault));
}

QJsonObject FuzzPlan::toJson() const
{
    QJsonObject json;
    // Stored as a string because a 64-bit seed may exceed what a JSON number, a double, holds
    // exactly; fromJson() parses it back with toULongLong.
    json[QStringLiteral("seed")] = QString::number(seed);
    json[QStringLiteral("writers")] = writers;
    json[QStringLiteral("copies")] = copies;
    json[QStringLiteral("ops")] = ops;
    json[QStringLiteral("seconds")] = seconds;
    json[QStringLiteral("kinds")] = QJsonArray::fromStringList(kinds);
    json[QStringLiteral("slow")] = slow;
    json[QStringLiteral("longestPauseMs")] = longestPauseMs;
    json[QStringLiteral("fault")] = fault;
    json[QStringLiteral("leases")] = leases;
    json[QStringLiteral("exchange")] = exchange;
    json[QStringLiteral("fuse")] = fuse;
    json[QStringLiteral("verbose")] = verbose;
    json[QStringLiteral("groups")] = QJsonArray::fromStringList(groups);
    QJsonArray first;
    for (int count : firstLines)
        first << count;
    json[QStringLiteral("firstLines")] = first;
    json[QStringLiteral("near")] = near;
    json[QStringLiteral("nearGroup")] = nearGroup;
    json[QStringLiteral("nearLines")] = nearLines;
    json[QStringLiteral("nearPadding")] = nearPadding;
    json[QStringLiteral("nearLastPadding")] = nearLastPadding;
    json[QStringLiteral("nearFirstNumber")] = nearFirstNumber;
    json[QStringLiteral("poolSize")] = poolSize;
    json[QStringLiteral("root")] = root;
    json[QStringLiteral("groupsFolder")] = groupsFolder;
    json[QStringLiteral("writersLock")] = writersLock;
    json[QStringLiteral("logs")] = logs;
    json[QStringLiteral("stopEdits")] = stopEdits;
    json[QStringLiteral("finalLook")] = finalLook;
    json[QStringLiteral("copiesGone")] = copiesGone;
    json[QStringLiteral("replacedList")] = replacedList;
    return json;
}

FuzzPlan FuzzPlan::fromJson(const QJsonObject &json)
{
    // A missing or mistyped key reads as 0, false or empty; nothing is checked here.
    FuzzPlan plan;
    plan.seed = json.value(QStringLiteral("seed")).toString().toULongLong();
    plan.writers = json.value(QStringLiteral("writers")).toInt();
    plan.copies = json.value(QStringLiteral("copies")).toInt();
    plan.ops = json.value(QStringLiteral("ops")).toInt();
    plan.seconds = json.value(QStringLiteral("seconds")).toInt();
    for (const QJsonValue &kind : json.value(QStringLiteral("kinds")).toArray())
        plan.kinds << kind.toString();
    plan.slow = json.value(QStringLiteral("slow")).toInt();
    plan.longestPauseMs = json.value(QStringLiteral("longestPauseMs")).toInt();
    plan.fault = json.value(QStringLiteral("fault")).toString();
    plan.leases = json.value(QStringLiteral("leases")).toBool();
    plan.exchange = json.value(QStringLiteral("exchange")).toBool();
    plan.fuse = json.value(QStringLiteral("fuse")).toBool();
    plan.verbose = json.value(QStringLiteral("verbose")).toBool();
    for (const QJsonValue &group : json.value(QStringLiteral("groups")).toArray())
        plan.groups << group.toString();
    for (const QJsonValue &count : json.value(QStringLiteral("firstLines")).toArray())
        plan.firstLines << count.toInt();
    plan.near = json.value(QStringLiteral("near")).toBool();
    plan.nearGroup = json.value(QStringLiteral("nearGroup")).toString();
    plan.nearLines = json.value(QStringLiteral("nearLines")).toInt();
    plan.nearPadding = json.value(QStringLiteral("nearPadding")).toInt();
    plan.nearLastPadding = json.value(QStringLiteral("nearLastPadding")).toInt();
    plan.nearFirstNumber = json.value(QStringLiteral("nearFirstNumber")).toInt();
    plan.poolSize = json.value(QStringLiteral("poolSize")).toInt();
    plan.root = json.value(QStringLiteral("root")).toString();
    plan.groupsFolder = json.value(QStringLiteral("groupsFolder")).toString();
    plan.writersLock = json.value(QStringLiteral("writersLock")).toString();
    plan.logs = json.value(QStringLiteral("logs")).toString();
    plan.stopEdits = json.value(QStringLiteral("stopEdits")).toString();
    plan.finalLook = json.value(QStringLiteral("finalLook")).toString();
    plan.copiesGone = json.value(QStringLiteral("copiesGone")).toString();
    plan.replacedList = json.value(QStringLiteral("replacedList")).toString();
    return plan;
}

bool FuzzPlan::save(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit(), so a reader never
    // sees a half-written plan; an empty write also counts as failure.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(toJson()).toJson()) > 0 && file.commit();
}

FuzzPlan FuzzPlan::load(const QString &path, bool *ok)
{
    // ok is false when the file cannot be opened or does not parse to an object; a plan is
    // returned regardless, with every field read as 0, false or empty in that case.
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QJsonDocument document = opened ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
    if (ok)
        *ok = document.isObject();
    return fromJson(document.object());
}

} // namespace fuzz
