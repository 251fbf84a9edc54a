#pragma once

// The world of one run: a temporary folder holding a home, XDG folders and a fontconfig
// configuration of its own (as the tests' sandbox makes them; no fonts, since group edits do not
// check that a family is installed), the run's own folder (the plan, the logs, the writers'
// lock), and on request a FUSE mount (bindfs) over the program's data folder, so that the Groups
// folder lies inside it. The environment is set in this process, for every process it starts.

#include "fuzz/FuzzPlan.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace fuzz {

class FuzzWorld
{
public:
    FuzzWorld() = default;
    ~FuzzWorld();
    FuzzWorld(const FuzzWorld &) = delete;
    FuzzWorld &operator=(const FuzzWorld &) = delete;

    // Makes the world for the plan and fills in its folders. With plan.fuse, mounts bindfs;
    // where it cannot (no bindfs, no /dev/fuse, the mount refused), says why in `note` and
    // clears plan.fuse.
    bool make(FuzzPlan &plan, QString *note);
    // Writes the groups as the run begins: the setup writer's lines in each.
    bool writeGroups(const FuzzPlan &plan);
    // Keeps the world's folder after the run (its mount is taken down all the same).
    void keep() { m_keep = true; }
    QString root() const { return m_root; }

private:
    void unmount();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QString m_mount;
    bool m_keep = false;
};

} // namespace fuzz
