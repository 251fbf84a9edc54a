// The toolbar's "Install": the files of each selected family are moved into the user's Fonts
// folder, where every program finds it; the rows of the families whose files
// have all gone leave the folder view.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/ActiveFontRecords.h"
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/FamilyRows.h"
#include "fonts/FontKit.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/Walk.h"

#include <QFile>
#include <QFileInfo>

using fonts::FontKit;
namespace text = platform::text;

namespace {

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The names quoted and joined: 'A', 'B'.
QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << QLatin1Char('\'') + name + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

// The message for a file that could not be installed.
QString failureText(int result, const QString &fileName, const QString &reason)
{
    switch (result) {
    case FontKit::AlreadyInstalled:
        return QStringLiteral("A font file named '") + fileName + QStringLiteral("' is already in your Fonts folder. '")
            + fileName + QStringLiteral("' was not installed.");
    case FontKit::MoveFailed:
        return QStringLiteral("Unable to install '") + fileName
            + QStringLiteral("': it could not be moved into your Fonts folder")
            + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')) + QLatin1Char('.');
    case FontKit::NoSuchFile:
        return QStringLiteral("Unable to activate '") + fileName + QStringLiteral("': the file was not found.");
    default:
        return QStringLiteral("Unable to activate '") + fileName + QStringLiteral("'");
    }
}

// What Install says of the chosen families that are not all in the Fonts folder now: each by
// name, the files of theirs that went there and could not be put back, and whether the other
// chosen families went.
QString notInstalledText(const QStringList &families, const QStringList &movedFiles, bool othersInstalled)
{
    QString text = families.size() == 1
                       ? QLatin1Char('\'') + families.first()
                             + QStringLiteral("' was not installed: not every file of it could be moved into your Fonts folder.")
                       : QStringLiteral("These families were not installed, since not every file of theirs could be moved "
                                        "into your Fonts folder: ")
                             + quotedList(families) + QLatin1Char('.');
    if (movedFiles.isEmpty())
        text += families.size() == 1 ? QStringLiteral(" Its files stay where they were.")
                                     : QStringLiteral(" Their files stay where they were.");
    else
        text += QStringLiteral(" These files could not be put back and are in your Fonts folder: ")
                + quotedList(movedFiles) + QLatin1Char('.');
    if (othersInstalled)
        text += QStringLiteral(" The other selected font(s) were installed.");
    return text;
}

// What Install says of the families that were not chosen but went into the Fonts folder with a
// chosen one, since a collection file holds them together: those all of whose files went, and
// those of which some files went and others stay in the folder.
QString companionsText(const QStringList &whole, const QStringList &inPart)
{
    QString text;
    if (whole.size() == 1)
        text += QStringLiteral(" '") + whole.first()
                + QStringLiteral("' was installed too: a collection file holds it with a selected font.");
    else if (!whole.isEmpty())
        text += QStringLiteral(" These families were installed too, since a collection file holds them with a "
                               "selected font: ")
                + quotedList(whole) + QLatin1Char('.');
    if (inPart.size() == 1)
        text += QStringLiteral(" Some files of '") + inPart.first()
                + QStringLiteral("' were installed too, since a collection file holds them with a selected font; "
                                 "its other files stay where they were.");
    else if (!inPart.isEmpty())
        text += QStringLiteral(" Some files of these families were installed too, since a collection file holds "
                               "them with a selected font; their other files stay where they were: ")
                + quotedList(inPart) + QLatin1Char('.');
    return text;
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
    // the family in hand and then ends the walk.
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
    // The files of each family, in that order; a file shared with a family before it (a
    // collection) goes with that one.
    QHash<QString, const folderfonts::Family *> byName;
    for (const folderfonts::Family &family : shown->families) {
        if (!byName.contains(family.name))
            byName.insert(family.name, &family);
    }
    QList<QList<folderfonts::Move>> familyFiles;
    QSet<QString> taken;
    int total = 0;
    for (const QString &name : std::as_const(chosen)) {
        QList<folderfonts::Move> files;
        const folderfonts::Family *family = byName.value(name);
        if (!family)
            continue;
        for (const QString &path : family->files) {
            const QString real = shown->realPaths.value(path, path);
            if (!taken.contains(real)) {
                taken.insert(real);
                files << folderfonts::Move{path, real};
            }
        }
        total += int(files.size());
        if (!files.isEmpty())
            familyFiles << files;
    }
    if (familyFiles.isEmpty())
        return;

    FontKit &kit = FontKit::instance();
    QList<QPair<QString, QString>> moved;
    QSet<QString> movedPaths;
    if (app)
        app->userCancelled(); // a cancel pressed before Install began is not for it
    bool cancelled = false;
    bool stopping = false;
    int done = 0;
    for (const QList<folderfonts::Move> &files : std::as_const(familyFiles)) {
        QList<QPair<folderfonts::Move, QString>> placed;
        bool failed = false;
        for (const folderfonts::Move &move : files) {
            StaticText5()->setText(QStringLiteral("Installing %1 of %2").arg(++done).arg(total));
            QString newPath;
            QString reason;
            const int result = kit.moveIntoUserFonts(move.realPath, &newPath, &reason);
            if (result != FontKit::Success) {
                platform::msgBox(failureText(result, fileNameOf(move.path), reason), this);
                failed = true;
                break;
            }
            placed.append({move, newPath});
            // Quit and close end the walk between two families, never inside one.
            if (!stopping && !guard.breatheNow())
                stopping = true;
        }
        // A family goes whole or not at all: the files of it already moved go back where they
        // were (one that cannot go back stays installed, and is named below).
        if (failed) {
            for (qsizetype i = placed.size() - 1; i >= 0; --i) {
                const auto &[move, newPath] = placed.at(i);
                if (newPath == move.realPath || platform::moveFileWhole(newPath, move.realPath))
                    placed.removeAt(i);
            }
        }
        for (const auto &[move, newPath] : std::as_const(placed)) {
            moved.append({move.path, newPath});
            movedPaths << move.path << move.realPath;
            // A symbolic link of the folder would only dangle now.
            if (move.path != move.realPath && QFileInfo(move.path).isSymLink() && !QFileInfo::exists(move.path))
                QFile::remove(move.path);
        }
        if (stopping)
            break;
        if (app && app->userCancelled()) {
            cancelled = true;
            break;
        }
    }
    // Other programs and this one see the moved files: refreshed once for all of them. When the
    // program is quitting, only its records follow the files: the windows have gone from the
    // screen, and nothing is read again for them.
    kit.installsDone(moved, app && app->quitAsked() ? FontKit::AfterInstall::RecordsOnly
                                                    : FontKit::AfterInstall::Refresh);
    if (app && app->quitAsked()) {
        const folderfonts::Listing *listing = m_activatedFonts.find(m_uninstalledFolderShown);
        if (listing)
            DictGlobals::dropActiveFontRecords(folderfonts::familiesLeaving(*listing, movedPaths));
        m_activatedFonts.filesMoved(movedPaths);
        return;
    }

    // A chosen family is installed when every file of it went into the Fonts folder.
    const folderfonts::Listing *listing = m_activatedFonts.find(m_uninstalledFolderShown);
    QHash<QString, const folderfonts::Family *> listedByName;
    for (const folderfonts::Family &family : listing->families) {
        if (!listedByName.contains(family.name))
            listedByName.insert(family.name, &family);
    }
    QStringList installedFamilies;
    QStringList notInstalled;
    QStringList movedOfNotInstalled;
    for (auto it = chosen.crbegin(); it != chosen.crend(); ++it) {
        const folderfonts::Family *family = listedByName.value(*it);
        if (!family)
            continue;
        QStringList movedFiles;
        for (const QString &path : family->files) {
            if (movedPaths.contains(listing->realPaths.value(path, path)))
                movedFiles << fileNameOf(path);
        }
        if (movedFiles.size() == family->files.size()) {
            installedFamilies << family->name;
        } else {
            notInstalled << family->name;
            movedOfNotInstalled << movedFiles;
        }
    }

    const QStringList leaving = folderfonts::familiesLeaving(*listing, movedPaths);
    const QSet<QString> gone(leaving.cbegin(), leaving.cend());
    const QSet<QString> chosenSet(chosen.cbegin(), chosen.cend());
    // The families that were not chosen and went with a chosen one in a collection file.
    QStringList companions;
    QStringList companionsInPart;
    for (const folderfonts::Family &family : listing->families) {
        if (chosenSet.contains(family.name))
            continue;
        const bool anyMoved = std::any_of(family.files.cbegin(), family.files.cend(), [&](const QString &path) {
            return movedPaths.contains(listing->realPaths.value(path, path));
        });
        if (anyMoved)
            (gone.contains(family.name) ? companions : companionsInPart) << family.name;
    }
    m_activatedFonts.filesMoved(movedPaths);
    DictGlobals::dropActiveFontRecords(leaving);
    // The rows that leave are deselected first, at once, not one change of the selection per
    // row; then they all leave together.
    if (!gone.isEmpty())
        list->setListIndex(-1);
    QList<int> goneRows;
    for (int r = 1; r < list->listCount(); r += 2) {
        if (familypair::isSampleRow(r) && gone.contains(list->cell(r, 1)))
            goneRows << familypair::nameRow(familypair::familyOf(r)) << r;
    }
    list->removeRows(goneRows);
    // Rows that stay show a file that is still in the folder.
    const int families = familypair::familyCount(list->listCount());
    if (const folderfonts::Listing *now = m_activatedFonts.find(m_uninstalledFolderShown)) {
        QHash<QString, const folderfonts::Family *> nowByName;
        for (const folderfonts::Family &family : now->families) {
            if (!nowByName.contains(family.name))
                nowByName.insert(family.name, &family);
        }
        for (int f = 0; f < families; ++f) {
            const int row = familypair::sampleRow(f);
            if (const folderfonts::Family *family = nowByName.value(list->cell(row, 1)))
                list->setCell(row, 2, family->path);
        }
    }

    QStringList listed;
    for (int f = 0; f < families; ++f)
        listed << list->cell(familypair::sampleRow(f), 1);
    CatalogueState::instance().setListing(FontSet::Uninstalled, listed);
    StaticText5()->setText(folderName + QStringLiteral(": ") + text::str(families));
    // The window closing or the program quitting says nothing more. "Installed" is said only
    // of families whose files all went.
    if (guard.stopped())
        return;
    const QString withThem = companionsText(companions, companionsInPart);
    if (cancelled && !notInstalled.isEmpty()) {
        platform::msgBox(QStringLiteral("Install stopped: %1 of the %2 selected families installed.")
                                 .arg(installedFamilies.size())
                                 .arg(installedFamilies.size() + notInstalled.size())
                             + withThem,
                         this);
    } else if (!notInstalled.isEmpty()) {
        movedOfNotInstalled.removeDuplicates();
        platform::msgBox(notInstalledText(notInstalled, movedOfNotInstalled, !installedFamilies.isEmpty()) + withThem,
                         this);
    } else if (!moved.isEmpty()) {
        platform::msgBox(QStringLiteral("Selected font(s) installed.") + withThem, this);
    }
}
