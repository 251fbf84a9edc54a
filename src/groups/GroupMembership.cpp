#include "groups/GroupMembership.h"

#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "groups/GroupFiles.h"
#include "groups/GroupStore.h"
#include "groups/GroupsWatcher.h"
#include "platform/ProgramEnd.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

GroupMembership &GroupMembership::instance()
{
    static QPointer<GroupMembership> index;
    if (!index)
        index = new GroupMembership(&CatalogueState::instance());
    return *index;
}

GroupMembership::GroupMembership(QObject *parent)
    : QObject(parent)
{
    // The watcher tells every change, the program's own writes among them (a change within the
    // same tick of the folder's clock too, which its time stamp cannot tell).
    GroupsWatcher::instance();
}

GroupMembership::FolderStamp GroupMembership::stampNow()
{
    FolderStamp stamp;
    const platform::FolderItem folder = GroupStore::folder();
    if (!folder.isValid())
        return stamp;
    stamp.path = folder.absolutePath();
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(stamp.path).toStdString()), error);
    stamp.present = !error;
    if (stamp.present)
        stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch());
    return stamp;
}

bool GroupMembership::upToDate()
{
    // A legacy name resolves through the font kit's index as it stands now.
    fonts::FontKit &kit = fonts::FontKit::instance();
    kit.warmUp();
    return m_valid && kit.rebuildCount() == m_fontIndexBuilds && stampNow() == m_stamp;
}

void GroupMembership::rebuild()
{
    beginIndexing();
    indexSlice(std::nullopt);
}

namespace {

// Group files together larger than this are read off the GUI thread (a group of 20,000 members
// is about 400 KB: read on it, it held the window for over a second in a sanitized build).
constexpr qint64 kReadAsideBytes = 64 * 1024;

} // namespace

void GroupMembership::beginIndexing(bool aside)
{
    m_stamp = stampNow();
    m_fontIndexBuilds = fonts::FontKit::instance().rebuildCount();
    m_groups.clear();
    m_naming.clear();
    m_linesOf.clear();
    m_reading.reset();
    m_nextGroup = 0;
    m_nextLine = 0;
    m_valid = false;
    m_indexing = true;
    // Read whole first, each file through the store's one reader; the index is made from what
    // was read.
    const QList<platform::FolderItem> files = groupfiles::groupFiles();
    qint64 bytes = 0;
    for (const platform::FolderItem &file : files) {
        m_groups << file.name();
        bytes += QFileInfo(file.absolutePath()).size();
    }
    if (!aside || bytes < kReadAsideBytes) {
        for (const platform::FolderItem &file : files)
            m_linesOf << groupfiles::readEntries(file).value_or(QStringList());
        return;
    }
    auto read = std::make_shared<QList<QStringList>>();
    m_reading = read;
    QThread *reader = QThread::create([files, read] {
        const platform::ProgramEnd::Leavable leavable("a read of the groups");
        for (const platform::FolderItem &file : files)
            read->append(groupfiles::readEntries(file).value_or(QStringList()));
    });
    m_reader = reader;
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    connect(reader, &QThread::finished, this, [this, read] {
        if (m_reading == read) {
            takeReading();
            scheduleSlice();
        } else if (!m_indexing && m_valid) {
            // Taken by a question, which finished the index.
            emit known();
        }
    }, Qt::QueuedConnection);
    reader->start();
}

void GroupMembership::takeReading()
{
    if (!m_reading)
        return;
    if (m_reader)
        m_reader->wait();
    m_linesOf = std::move(*m_reading);
    m_reading.reset();
}

bool GroupMembership::indexSlice(std::optional<std::chrono::milliseconds> budget)
{
    if (m_reading) {
        if (budget)
            return false;
        takeReading();
    }
    QElapsedTimer clock;
    clock.start();
    int sinceLook = 0;
    while (m_nextGroup < m_groups.size()) {
        const QStringList &lines = m_linesOf.at(m_nextGroup);
        while (m_nextLine < lines.size()) {
            addLine(m_nextGroup, lines.at(m_nextLine++));
            if (budget && ++sinceLook == 512) {
                sinceLook = 0;
                if (clock.elapsed() >= budget->count())
                    return false;
            }
        }
        ++m_nextGroup;
        m_nextLine = 0;
    }
    m_indexing = false;
    m_valid = true;
    ++m_rebuilds;
    return true;
}

void GroupMembership::scheduleSlice()
{
    if (m_sliceScheduled)
        return;
    m_sliceScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_sliceScheduled = false;
        // Finished meanwhile by a question (told now), or given up by a change (told when
        // the indexing that follows is done).
        if (!m_indexing) {
            if (m_valid)
                emit known();
            return;
        }
        if (indexSlice(std::chrono::milliseconds(20)))
            emit known();
        else
            scheduleSlice();
    });
}

bool GroupMembership::isKnown()
{
    return !m_indexing && upToDate();
}

bool GroupMembership::makeKnown()
{
    if (m_indexing) {
        // A change since the indexing began has it start over.
        if (fonts::FontKit::instance().rebuildCount() == m_fontIndexBuilds && stampNow() == m_stamp)
            return false;
    } else if (upToDate()) {
        return true;
    }
    beginIndexing(true);
    if (indexSlice(std::chrono::milliseconds(20)))
        return true;
    // The reading thread's end has the slices go on.
    if (!m_reading)
        scheduleSlice();
    return false;
}

void GroupMembership::invalidate()
{
    m_valid = false;
    if (m_indexing) {
        m_indexing = false;
        const bool waited = m_sliceScheduled || m_reading;
        m_reading.reset();
        // What waits for known() is told when the files, read again, are indexed.
        if (waited)
            QTimer::singleShot(0, this, [this] {
                if (!m_indexing && makeKnown())
                    emit known();
            });
    }
}

namespace {

// The names a line of a group names, letter case folded: the line itself, and the family of a
// legacy name (once: the family may be the name itself).
QStringList namesOfLine(const QString &member)
{
    const QString key = member.toCaseFolded();
    const QString family = fonts::FontKit::instance().familyName(member).toCaseFolded();
    if (family.isEmpty() || family == key)
        return {key};
    return {key, family};
}

} // namespace

void GroupMembership::addLine(int at, const QString &member)
{
    if (member.isEmpty())
        return;
    for (const QString &key : namesOfLine(member)) {
        // In folder order: a group read again alone takes its place among the others.
        QList<int> &holders = m_naming[key];
        holders.insert(std::upper_bound(holders.begin(), holders.end(), at), at);
    }
}

void GroupMembership::removeLine(int at, const QString &member)
{
    if (member.isEmpty())
        return;
    for (const QString &key : namesOfLine(member)) {
        auto found = m_naming.find(key);
        if (found == m_naming.end())
            continue;
        found->removeOne(at);
        if (found->isEmpty())
            m_naming.erase(found);
    }
}

void GroupMembership::reread(int at, const QStringList *read)
{
    const QStringList lines = read ? *read : GroupStore::entries(m_groups.at(at)).value_or(QStringList());
    // The lines read before that are not read now go, the lines read now that were not there
    // come: one member removed from a large group is one line to index again.
    const GroupStore::EntryChanges changed = GroupStore::entryChanges(m_linesOf.at(at), lines);
    for (auto gone = changed.gone.cbegin(); gone != changed.gone.cend(); ++gone) {
        for (int i = 0; i < gone.value(); ++i)
            removeLine(at, gone.key());
    }
    for (const QString &line : changed.added)
        addLine(at, line);
    m_linesOf[at] = lines;
}

void GroupMembership::follow(const GroupChanges &changes)
{
    if (m_indexing) {
        invalidate();
        return;
    }
    if (!m_valid)
        return;
    if (changes.namesChanged) {
        invalidate();
        return;
    }
    for (const QString &group : changes.groups) {
        const int at = int(m_groups.indexOf(group));
        if (at < 0) {
            invalidate();
            return;
        }
        reread(at, changes.entriesOf(group));
    }
    // The store's writes move the folder's time (a file renamed over the group's): that change
    // is this one.
    m_stamp = stampNow();
}

QStringList GroupMembership::groupsNaming(const QString &family)
{
    if (m_indexing && fonts::FontKit::instance().rebuildCount() == m_fontIndexBuilds && stampNow() == m_stamp)
        indexSlice(std::nullopt);
    else if (!upToDate())
        rebuild();
    QStringList names;
    if (family.isEmpty())
        return names;
    const auto found = m_naming.constFind(family.toCaseFolded());
    if (found == m_naming.constEnd())
        return names;
    names.reserve(found->size());
    for (int at : *found)
        names << m_groups.at(at);
    return names;
}

QString GroupMembership::groupLine(const QString &family)
{
    const QStringList holders = groupsNaming(family);
    if (holders.isEmpty())
        return QStringLiteral("Groups: none");
    return QStringLiteral("Groups: ") + holders.join(QStringLiteral(", "));
}
