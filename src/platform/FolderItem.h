#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform {

// A file-system item by absolute path: a small value class over std::filesystem and QFileInfo.
// An item that could not be formed (an empty path, or a child name that would leave its folder)
// is not valid: it does not exist and every operation on it fails.
class FolderItem
{
public:
    FolderItem() = default;
    // A relative path is made absolute against the current folder.
    explicit FolderItem(const QString &path);

    bool isValid() const { return !m_path.isEmpty(); }

    // The item called `name` inside this folder; not valid when `name` is no single safe name.
    FolderItem child(const QString &name) const;
    // Item `index`, counted from 1, in name order with hidden (dot) items after visible ones;
    // not valid when out of range. The listing is read by count() and kept for item().
    FolderItem item(int index) const;
    int count() const;

    bool exists() const;
    bool isFolder() const;
    // A regular file, after links (no folder, pipe or device).
    bool isRegularFile() const;
    // Not a dot file.
    bool isVisible() const;

    QString name() const;
    // Renames in place. Refuses a name that is not a single name ("/", ".", "..", NUL, empty)
    // and never replaces an existing item. Answers whether it worked.
    bool setName(const QString &newName);
    QString displayName() const;
    QString absolutePath() const { return m_path; }
    FolderItem parent() const;

    bool createFolder() const;
    // Deletes a file, or a folder when it is empty.
    bool remove() const;
    // Renames this file to the path of `target` (in the same file system), replacing what is
    // there. Answers whether it worked; on success this item names the target.
    bool renameOver(const FolderItem &target);
    // Moves into `folder` under the same name: a rename on the same device, else copy and delete.
    // Never replaces an existing item (answers false). On success this item names the new place.
    bool moveTo(const FolderItem &folder);
    // Opening with the default application is platform::showFile (Desktop), which tells the
    // user when no program opens the file.

    qint64 dataLength() const;
    // From the AppleDouble sidecar "._name" or the extended attribute
    // user.com.apple.ResourceFork; 0 when neither exists.
    qint64 resourceForkLength() const;
    // The birth time when the file system keeps one, else the modification date.
    QDateTime creationDate() const;
    QDateTime modificationDate() const;

    // Four-character codes from the extended attribute user.com.apple.FinderInfo (bytes 0-3 and
    // 4-7), else from the AppleDouble sidecar's Finder info; empty when neither has them.
    QString macType() const;
    QString macCreator() const;
    // Writes the extended attribute; answers whether the file system took it.
    bool setMacTypeAndCreator(const QString &macType, const QString &macCreator) const;

    // A name that stays a single item inside its folder: not empty, no "/", not "." or "..", no NUL.
    static bool isSafeChildName(const QString &name);

    bool operator==(const FolderItem &other) const { return m_path == other.m_path; }
    bool operator!=(const FolderItem &other) const { return m_path != other.m_path; }

private:
    QString sidecarPath() const;
    QStringList listing() const;

    QString m_path;
    mutable QStringList m_listing;
    mutable bool m_listed = false;
};

// Moves a file to `to`, never replacing what is there and never leaving half a file: on one
// file system a rename; across file systems a copy written under a hidden name beside `to`,
// renamed into place once whole, and only then the original removed. On failure nothing of the
// file is at `to`, the original is as it was, and `reason` holds the system's words.
bool moveFileWhole(const QString &from, const QString &to, QString *reason = nullptr);

// The name of a copy that moveFileWhole writes across file systems starts with this, followed
// by six random letters and digits: hidden, and a form no font file of the user's has.
inline constexpr char kCopyTempPrefix[] = ".quillory-copy-";
// Whether a name has exactly that form.
bool isCopyLeftoverName(const QString &name);
// Removes from `folder` what copies cut short left (the program killed while it copied): regular
// files named exactly as isCopyLeftoverName says, never a link or a folder, nor a copy that
// another start of the program is still writing. Answers how many went.
int removeCopyLeftovers(const QString &folder);

// Makes the folder and every missing folder above it, each with mode 0700 (the user's own);
// false with the system's reason ("Not a directory" where a file stands in the way,
// "Permission denied").
bool makeFolders(const QString &path, QString *reason = nullptr);
// Whether `path` is the user's config folder or data folder (~/.config, ~/.local/share or
// their XDG settings), which a save into them makes when missing.
bool isUserBaseFolder(const QString &path);

// The standard folders of the user.
FolderItem preferencesFolder();       // ~/.config
FolderItem applicationSupportFolder(); // ~/.local/share
FolderItem temporaryFolder();

// A path, held as the bytes Linux names it by, as a path Qt can open. Most paths are text and
// come back as they are; one whose bytes are not text (a folder named in Latin-1) is reached
// through a symbolic link of this run, in a private folder, whose name is the path's last
// element as text. Empty for no path.
QString reachablePath(const QByteArray &nativePath);
// Whether the bytes name a path that Qt can open as it is.
bool isTextPath(const QByteArray &nativePath);

} // namespace platform
