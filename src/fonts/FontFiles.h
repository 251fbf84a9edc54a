#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace fonts {

// The family names of each face a font file holds, as fontconfig reads them (a face's names
// in fontconfig's order, its typographic family first; a collection gives one entry per face).
// Empty when the file holds no font.
QList<QStringList> fontFileFaceFamilies(const QString &path);

// One file met by a folder walk.
struct WalkedFile
{
    QString path;     // the path in the walked folder (a symbolic link stays a link)
    QString realPath; // the file itself, symbolic links resolved
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
};

// The files of a folder, or the item itself when it is a file. Sub-folders only when `nested`;
// each real folder once, so that a symbolic link back to an ancestor ends. Name order ignoring
// case, hidden items after visible ones. A name that is not valid text (Qt could not open it
// by name) is not walked: it goes to `unreadable`, spelled with its bad bytes as \xNN, by its
// path from the walked folder ("Caf\xe9/Sans.ttf" when a sub-folder's name is not text).
// A file or folder the program may not read is left out and goes to `unopened`.
// `breathe` runs after each item; when it answers false the walk ends there (`stopped`).
struct FolderWalk
{
    QList<WalkedFile> files;
    QStringList unreadable;
    // Files and sub-folders the system will not let the program read (no permission), by their
    // paths from the walked folder as `unreadable` names them ("" for the walked folder itself),
    // each with the system's reason.
    struct Unopened {
        QString path;
        QString reason;
    };
    QList<Unopened> unopened;
    bool stopped = false;
    // Changes whenever a file is added, removed, replaced or rewritten.
    QByteArray signature() const;
};
FolderWalk walkFolder(const QString &path, bool nested, const std::function<bool()> &breathe = {});

} // namespace fonts
