// The toolbar's "Install": every file of the folder that holds a selected family is moved into
// the user's Fonts folder, where every program finds it; the rows of the families whose files
// have all gone leave the folder view.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/ActiveFontRecords.h"
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/FamilyRows.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/FontKit.h"
#include "platform/Text.h"
#include "platform/Walk.h"

#include <QFile>
#include <QFileInfo>

using platform::FontKit;
namespace text = platform::text;

namespace {

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The message for a file that could not be installed.
QString failureText(int result, const QString &fileName)
{
    switch (result) {
    case FontKit::AlreadyInstalled:
        return QStringLiteral("A font file named '") + fileName + QStringLiteral("' is already in your Fonts folder. '")
            + fileName + QStringLiteral("' was not installed.");
    case FontKit::MoveFailed:
        return QStringLiteral("Unable to install '") + fileName
            + QStringLiteral("': it could not be moved into your Fonts folder.");
    case FontKit::NoSuchFile:
        return QStringLiteral("Unable to activate '") + fileName + QStringLiteral("': the file was not found.");
    default:
        return QStringLiteral("Unable to activate '") + fileName + QStringLiteral("'");
    }
}

} // namespace

void FontViewerWindow::installSelectedFonts()
{
    auto *app = platform::Application::instance();
    if (platform::busy())
        return;
    // Only the fonts of a listed folder are installed; installed fonts never move.
    const folderfonts::Listing *shown = m_activatedFonts.find(m_uninstalledFolderShown);
    if (!DictGlobals::uninstalledListed || CatalogueState::instance().fontSet() != FontSet::Uninstalled
        || m_uninstalledFolderShown.isEmpty() || !shown)
        return;
    // The window stays while Install walks (see platform::Walk): a close or the quit waits for
    // the file in hand and then ends the walk.
    platform::Walk guard{this};
    if (!guard.started())
        return;
    // The status line names the listed folder, whatever happens to the files.
    const QString folderName = shown->name;

    // The selection as it stands now decides everything: a click during the walk changes
    // nothing. Sample rows only, from the bottom of the list up.
    platform::Listbox *list = MainListbox();
    QStringList chosen;
    const QList<int> selected = list->selectedRows();
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        if (familypair::isSampleRow(*it))
            chosen << list->cell(*it, 1);
    }
    const QList<folderfonts::Move> moves = folderfonts::movesFor(*shown, chosen);
    if (moves.isEmpty())
        return;

    FontKit &kit = FontKit::instance();
    QList<QPair<QString, QString>> moved;
    QSet<QString> movedPaths;
    if (app)
        app->userCancelled(); // a cancel pressed before Install began is not for it
    const int total = int(moves.size());
    for (int i = 0; i < total; ++i) {
        const folderfonts::Move &move = moves.at(i);
        StaticText5()->setText(QStringLiteral("Installing %1 of %2").arg(i + 1).arg(total));
        QString newPath;
        const int result = kit.moveIntoUserFonts(move.realPath, &newPath);
        if (result == FontKit::Success) {
            moved.append({move.path, newPath});
            movedPaths << move.path << move.realPath;
            // A symbolic link of the folder would only dangle now.
            if (move.path != move.realPath && QFileInfo(move.path).isSymLink() && !QFileInfo::exists(move.path))
                QFile::remove(move.path);
        } else {
            platform::msgBox(failureText(result, fileNameOf(move.path)), this);
        }
        // Quit, close and the cancel key end the walk between two files, never inside one.
        if (!guard.breatheNow() || (app && app->userCancelled()))
            break;
    }
    // Other programs and this one see the moved files: refreshed once for all of them.
    kit.installsDone(moved);

    const QStringList leaving = folderfonts::familiesLeaving(*m_activatedFonts.find(m_uninstalledFolderShown), movedPaths);
    m_activatedFonts.filesMoved(movedPaths);
    for (const QString &family : leaving)
        DictGlobals::dropActiveFontRecord(family);
    // From the bottom up, so that the rows still to remove keep their places. The rows that
    // leave are deselected first, at once, not one change of the selection per row.
    const QSet<QString> gone(leaving.cbegin(), leaving.cend());
    if (!gone.isEmpty())
        list->setListIndex(-1);
    for (int r = list->listCount() - 1; r >= 1; --r) {
        if (familypair::isSampleRow(r) && gone.contains(list->cell(r, 1))) {
            const int nameRow = familypair::nameRow(familypair::familyOf(r));
            list->removeRow(nameRow);
            list->removeRow(nameRow);
        }
    }
    // Rows that stay show a file that is still in the folder.
    const int families = familypair::familyCount(list->listCount());
    if (const folderfonts::Listing *now = m_activatedFonts.find(m_uninstalledFolderShown)) {
        for (int f = 0; f < families; ++f) {
            const int row = familypair::sampleRow(f);
            if (const folderfonts::Family *family = now->family(list->cell(row, 1)))
                list->setCell(row, 2, family->path);
        }
    }

    QStringList listed;
    for (int f = 0; f < families; ++f)
        listed << list->cell(familypair::sampleRow(f), 1);
    CatalogueState::instance().setListing(FontSet::Uninstalled, listed);
    StaticText5()->setText(folderName + QStringLiteral(": ") + text::str(families));
    // The window closing or the program quitting says nothing more.
    if (!moved.isEmpty() && !guard.stopped())
        platform::msgBox(QStringLiteral("Selected font(s) installed."), this);
}
