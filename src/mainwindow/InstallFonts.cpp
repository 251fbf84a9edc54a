// The toolbar's "Install": the selected fonts of a folder of uninstalled fonts are activated
// for all programs, which moves their files into the user's Fonts folder.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/ActiveFontRecords.h"
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/FontKit.h"
#include "platform/Text.h"

#include <QFileInfo>

using platform::FontKit;
namespace text = platform::text;

namespace {

// Drops the cache rows of a file that left its folder: a later listing must not show it there.
void dropCacheRows(platform::Listbox *cache, const QString &path)
{
    for (int row = cache->listCount() - 1; row >= 0; --row) {
        if (cache->cell(row, 2) == path)
            cache->removeRow(row);
    }
}

} // namespace

void FontViewerWindow::installSelectedFonts()
{
    auto *app = platform::Application::instance();
    if (app && app->isBusy())
        return;
    // Only the fonts of a listed folder are installed; installed fonts never move.
    if (!DictGlobals::uninstalledListed || CatalogueState::instance().fontSet() != FontSet::Uninstalled
        || uninstalledFolderShown.isEmpty())
        return;
    platform::BusyGuard busy;
    // The status line names the listed folder, whatever happens to the files.
    const QString folderName = platform::FolderItem(uninstalledFolderShown).name();

    platform::Listbox *list = MainListbox();
    // Name rows leave the selection: only sample rows are installed.
    for (int i = 0; i <= list->listCount() - 1; ++i) {
        if (i % 2 == 0 && list->isSelected(i))
            list->setSelected(i, false);
    }
    platform::Application::letEventsRun();

    FontKit &kit = FontKit::instance();
    int installed = 0;
    for (int r = list->listCount() - 1; r >= 0; --r) {
        if (r >= list->listCount() || r % 2 == 0 || !list->isSelected(r))
            continue;
        const QString path = list->cell(r, 2);
        const QString family = list->cell(r, 1);
        const platform::FolderItem file(path);
        const QString fileName = file.isValid() ? file.name() : path;
        if (!file.exists() || file.isFolder()) {
            platform::msgBox(QStringLiteral("Unable to activate '") + fileName + QStringLiteral("': the file was not found."),
                             this);
            continue;
        }
        // Activation for all programs moves the file into the user's Fonts folder itself.
        QString newPath;
        const int result = kit.activate(path, /*onlyLocal*/ false, &newPath);
        if (result == FontKit::AlreadyInstalled) {
            platform::msgBox(QStringLiteral("A font file named '") + fileName
                                 + QStringLiteral("' is already in your Fonts folder. '") + fileName
                                 + QStringLiteral("' was not installed."),
                             this);
            continue;
        }
        if (result == FontKit::MoveFailed) {
            platform::msgBox(QStringLiteral("Unable to install '") + fileName
                                 + QStringLiteral("': it could not be moved into your Fonts folder."),
                             this);
            continue;
        }
        if (result != FontKit::Success || newPath.isEmpty() || !QFileInfo::exists(newPath)) {
            platform::msgBox(QStringLiteral("Unable to activate '") + fileName + QStringLiteral("'"), this);
            continue;
        }
        DictGlobals::dropActiveFontRecord(family);
        dropCacheRows(activatedFontList(), path);
        list->removeRow(r - 1);
        list->removeRow(r - 1);
        ++installed;
        platform::Application::letEventsRun();
    }

    StaticText5()->setText(folderName + QStringLiteral(": ") + text::str(list->listCount() / 2));
    if (installed > 0)
        platform::msgBox(QStringLiteral("Selected font(s) installed."), this);
}
