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

#include <QGuiApplication>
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
    , m_file(QStringLiteral("Favorite folders"),
             {QStringLiteral("folder"), QStringLiteral("folders"), QStringLiteral("the favourite folders")},
             [](const QByteArray &line) { return favouritefolders::parseLines({line}).value(0).favourite.name; })
{
    connect(m_list, &platform::Listbox::change, this, &FavoriteFolders::favsBox_Change);
    m_list->setDelegate(
        new platform::OwnerPaintedCells<FavoriteFolders>(m_list, this, &FavoriteFolders::favsBox_CellBackgroundPaint));
    connect(m_remove, &AutoButton::opened, this, &FavoriteFolders::deleteFavBtn_open);
    connect(m_remove, &AutoButton::action, this, &FavoriteFolders::deleteFavBtn_Action);
    connect(m_add, &AutoButton::action, this, &FavoriteFolders::addgroupbutton1_Action);
    connect(&m_file, &platform::LineList::linesChanged, this, &FavoriteFolders::showList);
    if (auto *app = platform::Application::instance()) {
        connect(app, &platform::Application::quitRequested, this, &FavoriteFolders::favsBox_Close);
        // Another copy may have changed the file while the program was behind another.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && !platform::busy() && !m_file.path().isEmpty())
                m_file.reload();
        });
    }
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
    m_file.forgetEdits();
    m_file.load(path);
    // Told once the window is up; the file is left as it is. A data folder that is no folder
    // is told by the start already, with its reason.
    if (!m_file.unreadable().isEmpty() && platform::FolderItem(path).parent().isFolder()) {
        QTimer::singleShot(0, this, [this, path, reason = m_file.unreadable()] {
            platform::tellUnreadable(path, reason, m_window);
        });
    }
    showList();
}

void FavoriteFolders::showList()
{
    const bool selected = m_file.showIn(m_list, kReadFrom, [this](const QByteArray &line) {
        const favouritefolders::Favourite favourite = favouritefolders::parseLines({line}).constFirst().favourite;
        addFavourite(m_list, favourite.name, favourite.path);
    });
    if (!selected)
        m_remove->disableMe();
}

bool FavoriteFolders::saveFavFolders()
{
    const platform::FolderItem file(favFoldersFile());
    if (!file.isValid())
        return false;
    return m_file.save(m_window);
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
    cell.ground = listcolors::sideRow(cell.palette);
    cell.g->fillRect(cell.rect, cell.ground);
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
    m_file.add(favouritefolders::lineBytes({folder.name(), folder.absolutePath()}, QByteArray()));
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
    const QByteArray line = platform::LineList::lineOfRow(list, row, kReadFrom);
    // The selection is cleared first, so that no other favourite becomes selected (and listed)
    // when its row moves into the removed row's place.
    list->setListIndex(-1);
    m_remove->disableMe();
    m_file.remove(line);
    saveFavFolders();
    emit favouriteRemoved(removed);
}
