// Favourite folders: folders of uninstalled fonts the user keeps in the sidebar, saved in the
// file "FavoriteFontFolders" of the data folder (one "name#@#path" line per folder).

#include "mainwindow/FavoriteFolders.h"

#include "catalogue/FavoriteFolderFile.h"
#include "catalogue/ListColors.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/Walk.h"
#include "platform/Window.h"
#include "shell/AutoButton.h"
#include "shell/ProjectPictures.h"

#include <QDebug>
#include <QTimer>
#include <QPainter>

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

FavoriteFolders::FavoriteFolders(platform::Window *window)
    : QObject(window)
    , m_window(window)
    , m_list(window->control<platform::Listbox>(QStringLiteral("favsBox")))
    , m_remove(window->control<AutoButton>(QStringLiteral("deleteFavBtn")))
    , m_add(window->control<AutoButton>(QStringLiteral("addgroupbutton1")))
{
    connect(m_list, &platform::Listbox::change, this, &FavoriteFolders::favsBox_Change);
    m_list->setDelegate(
        new platform::OwnerPaintedCells<FavoriteFolders>(m_list, this, &FavoriteFolders::favsBox_CellBackgroundPaint));
    connect(m_remove, &AutoButton::opened, this, &FavoriteFolders::deleteFavBtn_open);
    connect(m_remove, &AutoButton::action, this, &FavoriteFolders::deleteFavBtn_Action);
    connect(m_add, &AutoButton::action, this, &FavoriteFolders::addgroupbutton1_Action);
    if (auto *app = platform::Application::instance())
        connect(app, &platform::Application::quitRequested, this, &FavoriteFolders::favsBox_Close);
    // The list opens with the window.
    favsBox_Open();
}

QString FavoriteFolders::favFoldersFile()
{
    return platform::applicationSupportFolder()
        .child(QStringLiteral("Quillory"))
        .child(QStringLiteral("FavoriteFontFolders"))
        .absolutePath();
}

void FavoriteFolders::favsBox_Open()
{
    getFavFolders();
}

void FavoriteFolders::favsBox_Close()
{
    saveFavFolders();
}

void FavoriteFolders::getFavFolders()
{
    const QString path = favFoldersFile();
    m_file.read(path);
    // Told once the window is up; the file is left as it is. A data folder that is no folder
    // is told by the start already, with its reason.
    if (m_file.isRefused() && platform::FolderItem(path).parent().isFolder()) {
        QTimer::singleShot(0, this, [this, path, reason = m_file.reason()] {
            platform::tellUnreadable(path, reason, m_window);
        });
    }
    platform::Listbox *list = m_list;
    for (const favouritefolders::ReadFavourite &read : favouritefolders::parseLines(m_file.lines())) {
        addFavourite(list, read.favourite.name, read.favourite.path);
        list->setCell(list->lastIndex(), kReadFrom, QString::fromLatin1(read.line));
    }
}

bool FavoriteFolders::saveFavFolders()
{
    const platform::FolderItem file(favFoldersFile());
    if (!file.isValid())
        return false;
    // Each favourite read from the file is written back as the bytes it was read from.
    platform::Listbox *list = m_list;
    QList<QByteArray> lines;
    for (int row = 0; row < list->listCount(); ++row)
        lines << favouritefolders::lineBytes({list->cell(row, 0), list->cell(row, 1)},
                                             list->cell(row, kReadFrom).toLatin1());
    if (m_file.path() != file.absolutePath())
        m_file.read(file.absolutePath());
    // A file that could not be read is replaced only when the user says so (never at quit).
    // Nothing in the list came from it: every favourite shown is one added here, and what is not
    // saved is told once (asked about, or told), not again at every later save of the same list.
    const bool replacing = m_file.isRefused();
    if (replacing) {
        if (lines.isEmpty())
            return false;
        if (m_notSaved == lines) {
            qWarning().noquote() << "not saved over" << file.absolutePath() << ", which could not be read -"
                                 << m_file.reason() << "(told already)";
            return false;
        }
        QStringList added;
        for (int row = 0; row < list->listCount(); ++row)
            added << list->cell(row, 0);
        if (!platform::replaceUnreadableOrTell(QStringLiteral("Favorite folders"),
                                               platform::namedItems(QStringLiteral("folder"), QStringLiteral("folders"), added),
                                               file.absolutePath(), m_file.reason(), m_window)) {
            m_notSaved = lines;
            return false;
        }
    }
    // A data folder that cannot be made is the reason the save fails.
    QString folderReason;
    if (!lines.isEmpty() && !platform::makeFolders(file.parent().absolutePath(), &folderReason)) {
        tellNotSaved(lines, folderReason);
        return false;
    }
    // Written whole beside the file and renamed over it, only when the list changed: a failed
    // save keeps the old list.
    if (m_file.save(lines, replacing ? platform::LinkRule::ReplaceLink : platform::LinkRule::Refuse)
        == platform::LineFile::SaveResult::Failed) {
        tellNotSaved(lines, m_file.errorString());
        return false;
    }
    m_notSaved.reset();
    return true;
}

void FavoriteFolders::tellNotSaved(const QList<QByteArray> &lines, const QString &reason)
{
    // The same list failing again (at quit, say) was told already: only the log says it again.
    if (m_notSaved == lines) {
        qWarning().noquote() << "could not save" << favFoldersFile() << "-" << reason << "(told already)";
        return;
    }
    m_notSaved = lines;
    platform::tellNotSaved(QStringLiteral("Favorite folders"), favFoldersFile(), reason, m_window);
}

void FavoriteFolders::favsBox_Change()
{
    platform::Listbox *list = m_list;
    const int row = list->listIndex();
    if (row < 0) {
        m_remove->disableMe();
        return;
    }
    m_remove->enableMe();
    if (platform::busy())
        return;
    // A stored path that is not absolute names no folder of the user's choosing.
    const QString path = list->cell(row, 1);
    const platform::FolderItem folder(favouritefolders::usablePath(path) ? path : QString());
    if (folder.isFolder()) {
        emit folderChosen(folder);
    } else {
        const QString name = folder.isValid() ? folder.name() : list->cell(row, 0);
        platform::msgBox(QStringLiteral("Font folder '") + name + QStringLiteral("' not found."), m_window);
    }
}

bool FavoriteFolders::favsBox_CellBackgroundPaint(platform::CellPaint &cell)
{
    cell.g->fillRect(cell.rect, listcolors::sideRow(cell.palette));
    cell.color = listcolors::sideText(cell.palette);
    return false;
}

void FavoriteFolders::deleteFavBtn_open()
{
    m_remove->disableMe();
}

void FavoriteFolders::addgroupbutton1_Action()
{
    const QString chosen = platform::selectFolder(QStringLiteral("Select a folder of uninstalled fonts"),
                                                  QStringLiteral("Select"), m_window);
    if (chosen.isEmpty())
        return;
    const platform::FolderItem folder(chosen);
    // The file keeps one "name#@#path" line per favourite: a favourite that would read back
    // as other rows or another path is refused.
    if (!favouritefolders::storable({folder.name(), folder.absolutePath()})) {
        platform::msgBox(QStringLiteral("The folder '") + folder.name()
                             + QStringLiteral("' cannot be kept as a favourite: its name or path holds \"#@#\" or a line break."),
                         m_window);
        return;
    }
    addFavourite(m_list, folder.name(), folder.absolutePath());
    // Kept at once: a program that ends without quitting keeps the new favourite.
    saveFavFolders();
}

void FavoriteFolders::deleteFavBtn_Action()
{
    platform::Listbox *list = m_list;
    const int row = list->listIndex();
    if (row < 0)
        return;
    const platform::FolderItem removed(list->cell(row, 1));
    // The selection is cleared first, so that no other favourite becomes selected (and listed)
    // when its row moves into the removed row's place.
    list->setListIndex(-1);
    list->removeRow(row);
    if (list->listIndex() < 0)
        m_remove->disableMe();
    saveFavFolders();
    emit favouriteRemoved(removed);
}
