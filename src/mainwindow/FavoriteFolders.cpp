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
#include <QPainter>

namespace text = platform::text;

namespace {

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
    const platform::FolderItem file(favFoldersFile());
    if (!file.exists())
        return;
    platform::TextInputStream in;
    if (!in.open(file.absolutePath()))
        return;
    // A short file: read at once, with no breath.
    QStringList fileLines;
    do {
        fileLines << in.readLine();
    } while (!in.eof());
    in.close();
    platform::Listbox *list = favsBox();
    for (const favouritefolders::Favourite &favourite : favouritefolders::parse(fileLines))
        addFavourite(list, favourite.name, favourite.path);
}

bool FontViewerWindow::saveFavFolders()
{
    const platform::FolderItem file(favFoldersFile());
    if (!file.isValid())
        return false;
    QDir().mkpath(file.parent().absolutePath());
    platform::TextOutputStream out;
    // Written whole beside the file and renamed over it: a failed save keeps the old list.
    if (!out.open(file.absolutePath()))
        return false;
    platform::Listbox *list = favsBox();
    QList<favouritefolders::Favourite> favourites;
    for (int row = 0; row < list->listCount(); ++row)
        favourites << favouritefolders::Favourite{list->cell(row, 0), list->cell(row, 1)};
    for (const QString &line : favouritefolders::lines(favourites))
        out.writeLine(line);
    return out.close();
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
