/*
 * Builds and tears down the sandbox of one run. make creates a temporary folder holding a home,
 * XDG folders, a private runtime folder and a fontconfig file that names no fonts, mounts bindfs
 * over the program's data folder when the plan asks, fills in the plan's paths and sets the
 * environment every started process inherits; writeGroups then writes each group's first lines.
 * The destructor takes the mount down before the temporary folder may be removed, and keep()
 * decides whether it is.
 */
#include "fuzz/FuzzWorld.h"

#include "fuzz/Lines.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdlib>

#include <unistd.h>

namespace fuzz {

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it over the path only on commit, so a group
    // file never appears half written; after a short write commit is skipped and any old file
    // stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

FuzzWorld::~FuzzWorld()
{
    // The mount point lies inside the temporary folder, so it comes down before QTemporaryDir's
    // own destructor may remove that folder.
    unmount();
    if (m_dir)
        m_dir->setAutoRemove(!m_keep);
}

void FuzzWorld::unmount()
{
    if (m_mount.isEmpty())
        return;
    // The writers and copies have ended; a mount still busy is detached lazily.
    if (QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-q"), m_mount}) != 0)
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mount});
    m_mount.clear();
}

bool FuzzWorld::make(FuzzPlan &plan, QString *note)
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillory-writerfuzz-XXXXXX"));
    if (!m_dir->isValid())
        return false;
    // Canonical so that every path built from it and handed to the processes is free of symbolic
    // links.
    m_root = QDir(m_dir->path()).canonicalPath();
    const QString home = m_root + QStringLiteral("/home");
    const QString data = home + QStringLiteral("/.local/share");
    for (const QString &folder : {home + QStringLiteral("/.config"), data, home + QStringLiteral("/.cache"),
                                  m_root + QStringLiteral("/runtime"), m_root + QStringLiteral("/tmp"),
                                  m_root + QStringLiteral("/run/logs"), m_root + QStringLiteral("/fontconfig/cache")}) {
        if (!QDir().mkpath(folder))
            return false;
    }
    // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR.
    QFile::setPermissions(m_root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No fonts at all: the copies draw nothing.
    const QByteArray fontsConf = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                 "<fontconfig>\n  <cachedir>"
        + (m_root + QStringLiteral("/fontconfig/cache")).toHtmlEscaped().toUtf8() + "</cachedir>\n</fontconfig>\n";
    if (!writeFile(m_root + QStringLiteral("/fontconfig/fonts.conf"), fontsConf))
        return false;

    const QString quillory = data + QStringLiteral("/Quillory");
    QDir().mkpath(quillory);
    // The data folder itself becomes the mount point, mirroring fuse-backing inside the world; on
    // any failure the run goes on without it, so `note` must be non-null whenever plan.fuse is
    // set.
    if (plan.fuse) {
        QString why;
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty())
            why = QStringLiteral("bindfs is not installed (Debian package bindfs)");
        else if (::access("/dev/fuse", R_OK | W_OK) != 0)
            why = QStringLiteral("/dev/fuse is missing or not usable");
        if (why.isEmpty()) {
            const QString backing = m_root + QStringLiteral("/fuse-backing");
            QDir().mkpath(backing);
            QProcess mount;
            mount.start(bindfs, {backing, quillory});
            // Waits up to 30 s for bindfs to mount and exit; a timeout, a crash or a nonzero exit
            // all count as refused, with bindfs's error text in the note.
            if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
                why = QStringLiteral("bindfs could not mount (%1)").arg(QString::fromLocal8Bit(mount.readAllStandardError()).trimmed());
            else
                m_mount = quillory;
        }
        if (!why.isEmpty()) {
            *note = why + QStringLiteral(": the run is on the local disk only");
            plan.fuse = false;
        }
    }
    plan.root = m_root + QStringLiteral("/run");
    plan.groupsFolder = quillory + QStringLiteral("/Groups");
    plan.writersLock = plan.root + QStringLiteral("/writers.lock");
    plan.logs = plan.root + QStringLiteral("/logs");
    plan.stopEdits = plan.root + QStringLiteral("/stop-edits");
    plan.finalLook = plan.root + QStringLiteral("/final-look");
    plan.copiesGone = plan.root + QStringLiteral("/copies-gone");
    plan.replacedList = plan.root + QStringLiteral("/replaced");
    // Made after the mount, so the Groups folder lies inside it.
    if (!QDir().mkpath(plan.groupsFolder))
        return false;

    // Set in this process's own environment, which QProcess children inherit by default, so the
    // writers and copies all see the same home and folders.
    const auto set = [](const char *name, const QString &value) { ::setenv(name, QFile::encodeName(value).constData(), 1); };
    set("HOME", home);
    set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    set("XDG_DATA_HOME", data);
    set("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    set("XDG_RUNTIME_DIR", m_root + QStringLiteral("/runtime"));
    set("TMPDIR", m_root + QStringLiteral("/tmp"));
    set("FONTCONFIG_FILE", m_root + QStringLiteral("/fontconfig/fonts.conf"));
    ::unsetenv("FONTCONFIG_PATH");
    ::unsetenv("FONTCONFIG_SYSROOT");
    set("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    set("QT_HASH_SEED", QStringLiteral("0"));
    // Nothing of the run reaches the network or the desktop session.
    set("QUILLORY_SERVER", QStringLiteral("http://127.0.0.1:9"));
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // Qt's word that there are no fonts is not the run's business.
    set("QT_LOGGING_RULES", QStringLiteral("qt.qpa.fonts=false"));
    return true;
}

bool FuzzWorld::writeGroups(const FuzzPlan &plan)
{
    for (const QString &group : plan.allGroups()) {
        const int first = plan.firstNumber(group);
        const int count = plan.firstCount(group);
        QByteArray bytes;
        bytes.reserve(qsizetype(count) * (17 + plan.paddingOf(group, first)));
        // Numbers run from first to first + count - 1, each padded as paddingOf says, so in the
        // near group only the last filler line differs in length.
        for (int number = first; number < first + count; ++number)
            bytes += lines::token(plan.seed, lines::kSetupWriter, number, plan.paddingOf(group, number)) + '\n';
        if (!writeFile(plan.groupPath(group), bytes))
            return false;
    }
    return true;
}

} // namespace fuzz
