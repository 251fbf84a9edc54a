// Folders of uninstalled fonts: the folder's fonts activated for this program, the families
// they add found by comparing two snapshots, listed in the main list and kept in the
// activated-font cache so that a later listing of the same folder needs no activation.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/FamilyRows.h"

#include "catalogue/ActivationSheet.h"
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "mainwindow/AutoButton.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FontKit.h"
#include "platform/Text.h"
#include "shell/Module1.h"
#include "shell/ProjectPictures.h"

#include <QFileInfo>
#include <QSet>

#include <memory>

namespace text = platform::text;

namespace {

// Cache rows (activatedFontList): the folder's key, the family, the file of its first font.
constexpr int kCacheFolder = 0;
constexpr int kCacheFamily = 1;
constexpr int kCachePath = 2;

bool isBusy()
{
    auto *app = platform::Application::instance();
    return app && app->isBusy();
}

void addFamilyRows(FontViewerWindow *window, const QString &family, const QString &path)
{
    addFamilyPair(window->MainListbox(), {family, path, ProjectPictures::ffIcon16x18()},
                  window->EditField2()->text());
}

void walk(const platform::FolderItem &item, bool nested, QSet<QString> &visited,
          const std::function<void(const platform::FolderItem &)> &visitFile)
{
    if (!item.isFolder()) {
        visitFile(item);
        return;
    }
    // Each real folder once: a symbolic link back to an ancestor (or a second way to a folder
    // already walked) would otherwise never end.
    const QString key = FontViewerWindow::folderKey(item);
    if (visited.contains(key))
        return;
    visited.insert(key);
    const int count = item.count();
    for (int i = 1; i <= count; ++i) {
        const platform::FolderItem child = item.item(i);
        if (child.isFolder()) {
            if (nested)
                walk(child, nested, visited, visitFile);
        } else if (child.isValid()) {
            visitFile(child);
        }
        platform::Application::letEventsRun();
    }
}

} // namespace

void FontViewerWindow::connectFolderEvents()
{
    platform::Listbox *favourites = favsBox();
    connect(favourites, &platform::Listbox::change, this, &FontViewerWindow::favsBox_Change);
    connect(favourites, &platform::Listbox::opened, this, &FontViewerWindow::favsBox_Open);
    connect(favourites, &platform::Listbox::closed, this, &FontViewerWindow::favsBox_Close);
    favourites->cellBackgroundPaint = [this](platform::CellPaint &cell) { return favsBox_CellBackgroundPaint(cell); };
    connect(deleteFavBtn(), &AutoButton::opened, this, &FontViewerWindow::deleteFavBtn_open);
    connect(deleteFavBtn(), &AutoButton::action, this, &FontViewerWindow::deleteFavBtn_Action);
    connect(addgroupbutton1(), &AutoButton::action, this, &FontViewerWindow::addgroupbutton1_Action);
    if (auto *app = platform::Application::instance())
        connect(app, &platform::Application::quitRequested, this, &FontViewerWindow::favsBox_Close);
    // The list opens with the window.
    favsBox_Open();
}

QString FontViewerWindow::folderKey(const platform::FolderItem &folder)
{
    if (!folder.isValid())
        return QString();
    const QString canonical = QFileInfo(folder.absolutePath()).canonicalFilePath();
    return canonical.isEmpty() ? folder.absolutePath() : canonical;
}

void FontViewerWindow::walkFolder(const platform::FolderItem &item, bool nested,
                                  const std::function<void(const platform::FolderItem &)> &visitFile)
{
    QSet<QString> visited;
    walk(item, nested, visited, visitFile);
}

void FontViewerWindow::activateUninstalled(const platform::FolderItem &item)
{
    platform::FontKit &kit = platform::FontKit::instance();
    // A file that holds no font is refused by the font kit and passed over.
    walkFolder(item, Module1::gListNestedFonts,
               [&kit](const platform::FolderItem &file) { kit.activate(file.absolutePath(), /*onlyLocal*/ true); });
}

void FontViewerWindow::listUninstalledFonts2(const platform::FolderItem &folder)
{
    platform::BusyGuard busy;
    loadingWindow *sheet = loadingWindow::instance();
    sheet->show();
    platform::Application::letEventsRun();

    platform::Listbox *list = MainListbox();
    platform::Listbox *cache = activatedFontList();
    list->deleteAllRows();

    // The cache is keyed by the folder's absolute path: two folders of one name are two folders.
    const QString key = folderKey(folder);
    QStringList listed;
    bool listedBefore = false;
    for (const QString &listed : std::as_const(uninstalledFolders)) {
        if (listed == key) {
            listedBefore = true;
            break;
        }
    }

    if (listedBefore) {
        // From the cache: nothing is activated and no snapshot is taken.
        for (int row = 0; row < cache->listCount(); ++row) {
            if (cache->cell(row, kCacheFolder) == key) {
                addFamilyRows(this, cache->cell(row, kCacheFamily), cache->cell(row, kCachePath));
                listed.append(cache->cell(row, kCacheFamily));
            }
        }
        list->setTextSize(Slider1()->value() + 2);
    } else {
        DictGlobals::makeFontsDictionary1();
        activateUninstalled(folder);
        DictGlobals::makeFontsDictionary2();

        platform::Listbox *found = ListboxT();
        found->deleteAllRows();
        DictGlobals::aFonts = {nullptr};
        int step = 0;
        for (auto it = DictGlobals::fontDict2.cbegin(); it != DictGlobals::fontDict2.cend(); ++it) {
            if (!DictGlobals::fontDict1.contains(it.key())) {
                found->addRow(it.key());
                found->setCell(found->lastIndex(), 2, it.value());
                auto record = std::make_shared<activeFonts>();
                record->fontName = it.key();
                record->folderName = folder.name();
                record->path = it.value();
                DictGlobals::aFonts.append(record);
            }
            if (++step % 64 == 0)
                platform::Application::letEventsRun();
        }
        uninstalledFolders.append(key);
        found->sortByColumn(0);

        list->setTextSize(Slider1()->value() + 2);
        list->deleteAllRows();
        for (int row = 0; row < found->listCount(); ++row) {
            const QString family = found->cell(row, 0);
            const QString path = found->cell(row, 2);
            addFamilyRows(this, family, path);
            listed.append(family);
            cache->addRow(key);
            cache->setCell(cache->lastIndex(), kCacheFamily, family);
            cache->setCell(cache->lastIndex(), kCachePath, path);
        }
    }

    sheet->close();

    // The font set first: the selection below enables Install only in the folder view.
    CatalogueState::instance().setListing(FontSet::Uninstalled, listed);
    DictGlobals::uninstalledListed = true;
    uninstalledFolderShown = key;

    list->setListIndex(-1);
    if (list->listCount() > 1)
        list->setListIndex(1);
    list->setScrollPosition(0);
    list->setFocus();
    StaticText5()->setText(folder.name() + QStringLiteral(": ") + text::str(list->listCount() / 2));
}

void FontViewerWindow::relistUninstalled()
{
    const platform::FolderItem folder(uninstalledFolderShown);
    if (uninstalledFolderShown.isEmpty() || !uninstalledFolders.contains(uninstalledFolderShown)) {
        // No folder listed in this run: the installed set the working table holds.
        listFontsFast(preBoxSet.isEmpty() ? QStringLiteral("All") : preBoxSet);
        return;
    }
    // Listed before in this run, so the listing comes from the cache (even when the folder
    // has gone meanwhile).
    listUninstalledFonts2(folder);
}

void FontViewerWindow::toolbarFolder_Action()
{
    if (isBusy())
        return;
    const QString chosen =
        platform::selectFolder(QStringLiteral("Select a folder of fonts"), QStringLiteral("Select"), this);
    if (chosen.isEmpty())
        return;
    const platform::FolderItem folder(chosen);
    if (!folder.isFolder())
        return;
    listUninstalledFonts2(folder);
    DictGlobals::uninstalledListed = true;
    CatalogueState::instance().setFontSet(FontSet::Uninstalled);
}
