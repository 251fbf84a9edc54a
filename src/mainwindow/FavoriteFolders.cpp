// Favourite folders: folders of uninstalled fonts the user keeps in the sidebar, saved in the
// file "FavoriteFontFolders" of the data folder (one "name#@#path" line per folder).

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/FavoriteFolderFile.h"
#include "mainwindow/AutoButton.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/TextStreams.h"
#include "platform/Walk.h"
#include "shell/ProjectPictures.h"

#include <QDir>
#include <QTimer>
#include <QPainter>

namespace text = platform::text;

namespace {

// The hidden cell of a favourite that holds the bytes of the line it was read from (one
// character a byte).
constexpr int kReadFrom = 2;

void addFavourite(platform::Listbox *list, const QString &name, const QString &path)
{
    list->addRow(name);
    list->setCell(list->lastIndex(), 1, path);
    list->setRowPicture(list->lastIndex(), ProjectPictures::blueStar());
}

} // namespace

QString FontViewerWindow::favFoldersFile()
{
    return platform::applicationSupportFolder()
        .child(QStringLiteral("Quillory"))
        .child(QStringLiteral("FavoriteFontFolders"))
        .absolutePath();
}

void FontViewerWindow::favsBox_Open()
{
    getFavFolders();
}

void FontViewerWindow::favsBox_Close()
{
    saveFavFolders();
}

void FontViewerWindow::getFavFolders()
{
    const QString path = favFoldersFile();
    const platform::FileRead file = platform::readWholeFile(path);
    favFoldersUnreadable.clear();
    if (file.isRefused()) {
        // Told once the window is up; the file is left as it is.
        favFoldersUnreadable = file.reason;
        QTimer::singleShot(0, this, [this, path] { platform::tellUnreadable(path, favFoldersUnreadable, this); });
    }
    if (!file.isRead())
        return;
    platform::Listbox *list = favsBox();
    for (const favouritefolders::ReadFavourite &read : favouritefolders::parseBytes(file.bytes)) {
        addFavourite(list, read.favourite.name, read.favourite.path);
        list->setCell(list->lastIndex(), kReadFrom, QString::fromLatin1(read.line));
    }
}

bool FontViewerWindow::saveFavFolders()
{
    const platform::FolderItem file(favFoldersFile());
    if (!file.isValid())
        return false;
    // A file that could not be read is replaced only when the user says so (never at quit).
    if (!favFoldersUnreadable.isEmpty()
        && !platform::confirmReplacingUnreadable(file.absolutePath(), favFoldersUnreadable, this))
        return false;
    QDir().mkpath(file.parent().absolutePath());
    // Written whole beside the file and renamed over it: a failed save keeps the old list.
    // Each favourite read from the file is written back as the bytes it was read from.
    platform::Listbox *list = favsBox();
    QList<QByteArray> lines;
    for (int row = 0; row < list->listCount(); ++row)
        lines << favouritefolders::lineBytes({list->cell(row, 0), list->cell(row, 1)},
                                             list->cell(row, kReadFrom).toLatin1());
    QString error;
    if (!platform::writeLineBytes(file.absolutePath(), lines, &error)) {
        platform::tellNotSaved(QStringLiteral("Favorite folders"), file.absolutePath(), error, this);
        return false;
    }
    favFoldersUnreadable.clear();
    return true;
}

void FontViewerWindow::favsBox_Change()
{
    platform::Listbox *list = favsBox();
    const int row = list->listIndex();
    if (row < 0) {
        deleteFavBtn()->disableMe();
        return;
    }
    deleteFavBtn()->enableMe();
    if (platform::busy())
        return;
    // A stored path that is not absolute names no folder of the user's choosing.
    const QString path = list->cell(row, 1);
    const platform::FolderItem folder(favouritefolders::usablePath(path) ? path : QString());
    if (folder.isFolder()) {
        listUninstalledFonts2(folder);
        DictGlobals::uninstalledListed = true;
        CatalogueState::instance().setFontSet(FontSet::Uninstalled);
    } else {
        const QString name = folder.isValid() ? folder.name() : list->cell(row, 0);
        platform::msgBox(QStringLiteral("Font folder '") + name + QStringLiteral("' not found."), this);
    }
}

bool FontViewerWindow::favsBox_CellBackgroundPaint(platform::CellPaint &cell)
{
    cell.g->fillRect(cell.rect, QColor(223, 228, 234));
    return false;
}

void FontViewerWindow::deleteFavBtn_open()
{
    deleteFavBtn()->disableMe();
}

void FontViewerWindow::addgroupbutton1_Action()
{
    const QString chosen = platform::selectFolder(QStringLiteral("Select a folder of uninstalled fonts"),
                                                  QStringLiteral("Select"), this);
    if (chosen.isEmpty())
        return;
    const platform::FolderItem folder(chosen);
    // The file keeps one "name#@#path" line per favourite: a favourite that would read back
    // as other rows or another path is refused.
    if (!favouritefolders::storable({folder.name(), folder.absolutePath()})) {
        platform::msgBox(QStringLiteral("The folder '") + folder.name()
                             + QStringLiteral("' cannot be kept as a favourite: its name or path holds \"#@#\" or a line break."),
                         this);
        return;
    }
    addFavourite(favsBox(), folder.name(), folder.absolutePath());
    // Kept at once: a program that ends without quitting keeps the new favourite.
    saveFavFolders();
}

void FontViewerWindow::deleteFavBtn_Action()
{
    platform::Listbox *list = favsBox();
    const int row = list->listIndex();
    if (row < 0)
        return;
    const platform::FolderItem removed(list->cell(row, 1));
    // The selection is cleared first, so that no other favourite becomes selected (and listed)
    // when its row moves into the removed row's place.
    list->setListIndex(-1);
    list->removeRow(row);
    if (list->listIndex() < 0)
        deleteFavBtn()->disableMe();
    saveFavFolders();

    // The main list is emptied only when it shows the folder that left the favourites.
    const bool showsIt = DictGlobals::uninstalledListed
        && CatalogueState::instance().fontSet() == FontSet::Uninstalled && removed.isValid()
        && !uninstalledFolderShown.isEmpty() && folderKey(removed) == uninstalledFolderShown;
    if (showsIt) {
        MainListbox()->deleteAllRows();
        StaticText5()->setText(removed.name() + QStringLiteral(": 0"));
        // The list no longer shows that folder: a later re-list must not bring it back.
        uninstalledFolderShown.clear();
    }
}
