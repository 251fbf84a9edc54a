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
// adds a line of its own to one of its groups ("Outside 1" to "Outside 3"), either appended in
// place or by writing the whole file anew and renaming it over the group (as an editor or a
// sync tool saves). It takes no lock. Its lines name no installed family, so no command of the
// program can remove one: only a deleted or renamed group takes them away, and a group it
// finds gone starts its record afresh.
class OutsideWriter
{
public:
    OutsideWriter(const QString &groupsFolder, quint64 seed);
    ~OutsideWriter();

    void start();
    void stop();

    // Lines written so far, over all runs.
    int written() const { return m_written; }
    // The lines each group must still hold that are not in its file (a group whose file is
    // gone holds nothing it must keep): "<group>: <line>", empty when none was lost.
    QStringList lost() const;
    static QStringList groupNames();

private:
    void run();
    // Each says through `gone` whether the group's file was not there.
    bool appendLine(const QString &path, const QByteArray &line, bool *gone);
    bool saveByRename(const QString &path, const QByteArray &line, bool *gone);

    QString m_folder;
    std::mt19937_64 m_rng;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QHash<QString, QList<QByteArray>> m_expected;
    int m_written = 0;
    int m_counter = 0;
};

} // namespace drive
