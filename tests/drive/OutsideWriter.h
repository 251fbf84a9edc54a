#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace drive {

// Another program writing the Groups folder while Quillory runs: every few milliseconds it
// adds a line of its own to one of its groups ("Outside 1" to "Outside 3"), appended in place,
// by writing the whole file anew and renaming it over the group (as a sync tool saves), or by
// rewriting the file in place: truncated, then written (as some editors save), now and then
// slowly, with up to 300 ms between the two. Every 0.25 to 1 s it saves "Outside Big", a group
// of 20,000 installed families, by rename with a line of its own added. It takes no lock. Its
// lines name no installed family, so no command of the program can remove one: only a deleted
// or renamed group takes them away. A group it wrote and then finds gone is noted with the
// time; the check forgives it only when the drive asked the program to delete or rename that
// group before then.
class OutsideWriter
{
public:
    // A delete or rename of a group the drive asked for, from the time its answer began (the
    // monotonic clock).
    struct Removal {
        QString group;
        qint64 ns = 0;
    };

    // `families`: how many generated families are installed (the big group's members).
    OutsideWriter(const QString &groupsFolder, quint64 seed, int families);
    ~OutsideWriter();

    void start();
    void stop();

    // Lines written so far, over all runs.
    int written() const { return m_written; }
    // What went wrong, empty when nothing did: a group found gone with no delete or rename of
    // it asked for before, and the lines each group must still hold that are not in its file
    // ("<group>: <line>"; a group deleted or renamed as asked took its lines with it).
    QStringList problems(const QList<Removal> &asked) const;
    static QStringList groupNames();
    static QString bigGroupName() { return QStringLiteral("Outside Big"); }
    static constexpr int kBigGroupMembers = 20000;

private:
    void run();
    // Each says through `gone` whether the group's file was not there.
    bool appendLine(const QString &path, const QByteArray &line, bool *gone);
    bool saveByRename(const QString &path, const QByteArray &line, bool *gone);
    bool rewriteInPlace(const QString &path, const QByteArray &line, bool *gone);
    // The big group as it is first written.
    void seedBigGroup();

    QString m_folder;
    std::mt19937_64 m_rng;
    int m_families = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    struct Line {
        QByteArray text;
        qint64 ns = 0;
    };
    struct Gone {
        QString group;
        qint64 ns = 0;
    };
    QHash<QString, QList<Line>> m_expected;
    QList<Gone> m_gone;
    int m_written = 0;
    int m_counter = 0;
    int m_fillDelayMs = 0;
};

} // namespace drive
