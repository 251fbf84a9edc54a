/*
 * Watches one file for a short time after each of this program's saves of it, keeping one watch
 * per path for the life of the application. saved() records the placed bytes and runs a 50 ms
 * timer until kWatchMs have passed; each tick of look() reads the file whole when its stamp
 * changed or an earlier read was not yet whole. A read that differs from the known bytes tells the
 * noted changes it undoes, grouped by kind, and emits changed(). Writes that a save's swap took
 * out arrive from LateWrites and go to lateWrite(), which appends the lost lines of a line file or
 * tells the user otherwise.
 */
#include "platform/ChangeWatch.h"

#include "platform/Desktop.h"
#include "platform/FileNames.h"
#include "platform/LineFile.h"
#include "platform/TextStreams.h"
#include "platform/Walk.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Tick period, and also the least the watch window is pushed forward on each tick while a walk is
// busy.
constexpr int kLookEveryMs = 50;

// What has the name now, followed through a link.
shared::Stamp stampOfPath(const QString &path)
{
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const shared::Stamp stamp = shared::stampOf(fd);
    ::close(fd);
    return stamp;
}

// Upper-cases only the first character; empty text comes back unchanged.
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

namespace {

// Built on first use; a QPointer entry turns null once its watch is destroyed, so of() then makes
// a new one.
QHash<QString, QPointer<ChangeWatch>> &watches()
{
    static QHash<QString, QPointer<ChangeWatch>> made;
    return made;
}

} // namespace

// Clears notes and stops timers but leaves every watch in the table, so of() answers the same
// objects afterwards.
void ChangeWatch::forgetAll()
{
    for (const QPointer<ChangeWatch> &watch : std::as_const(watches())) {
        if (watch) {
            watch->m_noted.clear();
            watch->m_timer.stop();
        }
    }
}

ChangeWatch *ChangeWatch::of(const QString &path, const Words &words, qint64 limit, Form form,
                             const shared::EndsWhole &endsWhole)
{
    // Words, limit, form and endsWhole count only on the first call for a path; later calls get
    // the existing watch unchanged.
    QPointer<ChangeWatch> &watch = watches()[path];
    if (!watch)
        watch = new ChangeWatch(path, words, limit, form, endsWhole, QCoreApplication::instance());
    return watch;
}

ChangeWatch::ChangeWatch(const QString &path, const Words &words, qint64 limit, Form form,
                         const shared::EndsWhole &endsWhole, QObject *parent)
    : QObject(parent)
    , m_path(path)
    , m_words(words)
    , m_limit(limit)
    , m_form(form)
    , m_endsWhole(endsWhole)
{
    m_clock.start();
    m_timer.setInterval(kLookEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &ChangeWatch::look);
    // LateWrites reports every path; only this file's writes are taken, and they are handled on a
    // later event-loop turn rather than inside the emitter's call.
    connect(&shared::LateWrites::instance(), &shared::LateWrites::written, this,
            [this](const QString &path, const QByteArray &held, const QByteArray &now) {
                if (path == m_path)
                    QTimer::singleShot(0, this, [this, held, now] { lateWrite(held, now); });
            });
}

void ChangeWatch::saved(const QByteArray &placed, bool saveReplaced)
{
    if (saveReplaced) {
        const QString text = QStringLiteral("Another program saved the file '%1' at the very moment Quillory saved "
                                            "it, and Quillory's save replaced it: what that program saved is not in it.")
                                 .arg(m_path);
        QTimer::singleShot(0, QCoreApplication::instance(), [text] { msgBox(text); });
    }
    m_known = placed;
    // Looked at on the next tick: another program may have written it since the save landed.
    m_stamp = {};
    m_lookAgain = true;
    // Each save restarts the window from now: a save at 1200 ms keeps looking until 6200 ms.
    m_untilMs = m_clock.elapsed() + kWatchMs;
    if (!m_timer.isActive())
        m_timer.start();
}

void ChangeWatch::note(Kind kind, const QString &name, const std::function<bool(const QByteArray &)> &undoneBy)
{
    m_noted.removeIf([&name](const Noted &noted) { return noted.name == name; });
    // The time is kept so look() drops this note once kWatchMs have passed.
    m_noted.append({kind, name, undoneBy, m_clock.elapsed()});
}

void ChangeWatch::look()
{
    const qint64 now = m_clock.elapsed();
    // Not while a walk runs: its work may be what changes the file, and a message waits for it.
    if (busy()) {
        // The window always ends at least a tick after now, so the stop check below cannot fire
        // while busy.
        m_untilMs = qMax(m_untilMs, now + kLookEveryMs);
        return;
    }
    // Old notes go before the read, so a change seen now is not blamed on a save long past.
    m_noted.removeIf([now](const Noted &noted) { return now - noted.atMs > kWatchMs; });
    const shared::Stamp stamp = stampOfPath(m_path);
    if (m_lookAgain || !(stamp == m_stamp)) {
        const shared::Read read = shared::readWhole(m_path, m_limit, 0, m_endsWhole, &m_looks);
        // A read that is not yet whole forces another read next tick and keeps the timer running
        // past the window.
        m_lookAgain = read.status == shared::Read::Status::NotYet;
        if (read.status == shared::Read::Status::Whole) {
            m_stamp = read.stamp;
            if (read.bytes != m_known) {
                m_known = read.bytes;
                // One list per Kind, indexed by its value: Added, Removed, Set.
                QList<QStringList> undone(3);
                // Only notes this read undoes are told and dropped; the rest wait for later reads
                // within their time.
                m_noted.removeIf([&](const Noted &noted) {
                    if (!noted.undoneBy(read.bytes))
                        return false;
                    undone[int(noted.kind)] << noted.name;
                    return true;
                });
                for (int kind = 0; kind < undone.size(); ++kind) {
                    if (!undone.at(kind).isEmpty())
                        tell(Kind(kind), undone.at(kind));
                }
                emit changed(read.bytes);
            }
        } else if (read.status != shared::Read::Status::NotYet) {
            // Gone or unreadable for now: looked at again when it changes.
            m_stamp = stamp;
        }
    }
    // Stops only when the window is over and no read is still pending.
    if (now >= m_untilMs && !m_lookAgain)
        m_timer.stop();
}

void ChangeWatch::lateWrite(const QByteArray &held, const QByteArray &now)
{
    if (m_form == Form::Records) {
        msgBox(QStringLiteral("Another program wrote the file '%1' as Quillory saved it: what it wrote there is not in it.")
                   .arg(m_path));
        return;
    }
    // The lines it wrote beyond what the file held when it was taken out.
    QHash<QByteArray, int> had;
    for (const QByteArray &line : nonEmptyLines(held))
        ++had[line];
    QList<QByteArray> late;
    for (const QByteArray &line : nonEmptyLines(now)) {
        int &count = had[line];
        if (count > 0)
            --count;
        else
            late << line;
    }
    if (late.isEmpty())
        return;
    // Appends each late line the file lacks, once; with the file holding b, only c is added.
    const LineFile::Edit edit = LineFile(m_path, m_limit).edit([&late](QList<QByteArray> &lines) {
        QSet<QByteArray> held(lines.cbegin(), lines.cend());
        for (const QByteArray &line : std::as_const(late)) {
            if (!held.contains(line)) {
                held.insert(line);
                lines << line;
            }
        }
        return true;
    });
    // A landed edit is itself a save, so it opens a new watch window and views are told of the new
    // bytes.
    if (edit.status == LineFile::Edit::Status::Landed) {
        saved(edit.placed, edit.saveReplaced);
        m_known = edit.placed;
        emit changed(edit.placed);
    } else if (!edit.isSaved()) {
        QStringList names;
        for (const QByteArray &line : std::as_const(late))
            names << decodeLine(line);
        detailedMsgBox(QStringLiteral("%1, written to the file '%2' by another program as Quillory saved it, could "
                                      "not be put back: %3.")
                           .arg(capitalised(namedItems(QStringLiteral("line"), QStringLiteral("lines"), names)), m_path,
                                edit.reason),
                       itemsInFull(names));
    }
}

void ChangeWatch::tell(Kind kind, const QStringList &names) const
{
    const QString named = capitalised(namedItems(m_words.singular, m_words.plural, names));
    // Agrees the verb with the number of names.
    const QString was = names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were");
    QString text;
    switch (kind) {
    case Kind::Added:
        text = QStringLiteral("%1, added to %2, %3 taken out again by another program, which saved its file '%4'.");
        break;
    case Kind::Removed:
        text = QStringLiteral("%1, removed from %2, %3 put back by another program, which saved its file '%4'.");
        break;
    case Kind::Set:
        text = QStringLiteral("%1, changed in %2, %3 undone by another program, which saved its file '%4'.");
        break;
    }
    text = text.arg(named, m_words.list, was, m_path);
    const QString details = itemsInFull(names);
    // Told once the look is over, never from within it.
    QTimer::singleShot(0, QCoreApplication::instance(), [text, details] { detailedMsgBox(text, details); });
}

} // namespace platform
