#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

// Which groups name a family, for the group info line that every selection in the main list
// shows. The group files are read once into an index (each name, letter case folded, to the
// groups whose lines hold it) and read again only when a group was written (the catalogue
// state's groupsChanged), the Groups folder's time stamp moved (a group made, removed or
// renamed by another program) or the installed families changed (a legacy name may stand for
// another family then); a question in between is a look-up.
class GroupMembership : public QObject
{
    Q_OBJECT
public:
    // The one index, owned by the catalogue state (created on first use).
    static GroupMembership &instance();

    // The groups whose files name the family, in the Groups folder's order, a group once per
    // line that names it: a line equal to the family (letter case ignored), or a legacy
    // per-weight or per-width name of it. Empty lines name nothing; not-installed members
    // count like the others.
    QStringList groupsNaming(const QString &family);
    // "Groups: " and those groups joined by ", ", or "Groups: none".
    QString groupLine(const QString &family);

    // The group files are read again at the next question.
    void invalidate() { m_valid = false; }
    // How many times the group files were read (for tests and the bench).
    int rebuildCount() const { return m_rebuilds; }

private:
    explicit GroupMembership(QObject *parent);

    // What tells that the Groups folder changed: its path, whether it is there, its time.
    struct FolderStamp {
        QString path;
        bool present = false;
        std::chrono::nanoseconds modified{0};
        bool operator==(const FolderStamp &other) const = default;
    };
    static FolderStamp stampNow();
    bool upToDate();
    void rebuild();

    bool m_valid = false;
    // The folder's time was too close to the reading to tell a later change by it.
    bool m_racy = false;
    FolderStamp m_stamp;
    int m_fontIndexBuilds = -1;
    int m_rebuilds = 0;
    QStringList m_groups;
    // Case-folded name -> the index in m_groups of each line that names it, in folder order.
    QHash<QString, QList<int>> m_naming;
};
