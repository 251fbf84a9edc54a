#pragma once

#include "platform/SharedFile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace platform {

// Another program, or another copy of the program, that saves a shared file from what it read
// before this program's save puts the file back without this program's change. For a moment
// after each of this program's saves of the file (kWatchMs, longer while a walk runs), the file
// is read whole whenever it changes: the changes the save made that such a read undoes are told
// once, naming each and the file, and forgotten; nothing is changed back. Each read that differs
// from what the file held before is handed on (changed), so that the views that show the file
// follow it. What another program wrote into the file a save's swap took out
// (platform::shared::LateWrites) is put back where the file is one of lines (the lines it added
// that the file lacks, at its end) and told otherwise, as is a save that replaced another
// program's unseen. One watch a file, kept by the application: it outlives the window whose save
// it watches.
class ChangeWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWatchMs = 5000;

    // How a message names what changed: "folder", "folders" and the list, "the favourite folders".
    struct Words {
        QString singular;
        QString plural;
        QString list;
    };
    // Whether the file is one of lines (platform::LineFile) or of records.
    enum class Form { Lines, Records };
    // The watch of the file at `path`, made on first use.
    static ChangeWatch *of(const QString &path, const Words &words, qint64 limit, Form form = Form::Lines,
                           const shared::EndsWhole &endsWhole = shared::endsAtLineEnd);

    enum class Kind {
        // Added by the save: undone when a read lacks it.
        Added,
        // Removed by the save: undone when a read holds it again.
        Removed,
        // Set to a value: undone when a read holds another.
        Set,
    };
    // A save of the file landed, placing `placed`: the watch looks at the file from now on.
    // `saveReplaced`: it replaced another program's save unseen (told).
    void saved(const QByteArray &placed, bool saveReplaced = false);
    // A change of that save, named `name`: `undoneBy` answers whether the bytes of a later
    // whole read undo it. A change of the same name noted before is forgotten.
    void note(Kind kind, const QString &name, const std::function<bool(const QByteArray &bytes)> &undoneBy);
    bool isWatching() const { return m_timer.isActive(); }
    // Every watch forgets what it noted and stops (a test that begins anew).
    static void forgetAll();
    // The bytes the last whole read found (or the last save placed).
    QByteArray lastKnown() const { return m_known; }

signals:
    void changed(const QByteArray &bytes);

private:
    ChangeWatch(const QString &path, const Words &words, qint64 limit, Form form, const shared::EndsWhole &endsWhole,
                QObject *parent);
    void look();
    // What another program wrote into the file a save took out: `held` when it was taken out.
    void lateWrite(const QByteArray &held, const QByteArray &now);
    void tell(Kind kind, const QStringList &names) const;

    struct Noted {
        Kind kind = Kind::Added;
        QString name;
        std::function<bool(const QByteArray &)> undoneBy;
        qint64 atMs = 0;
    };
    QString m_path;
    Words m_words;
    qint64 m_limit = 0;
    Form m_form = Form::Lines;
    shared::EndsWhole m_endsWhole;
    QList<Noted> m_noted;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_untilMs = 0;
    // The file as last read whole (or placed), and what it was then.
    QByteArray m_known;
    shared::Stamp m_stamp;
    bool m_lookAgain = false;
    shared::Looks m_looks;
};

} // namespace platform
