// Folders of uninstalled fonts: the folder's fonts activated for this program, the families
// they add found by comparing two snapshots, listed in the main list and kept in the
// activated-font cache so that a later listing of the unchanged folder needs no activation.

#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/MainList.h"

#include "catalogue/FamilyRows.h"

#include "fonts/FontFiles.h"
#include "fonts/FontKit.h"
#include "mainwindow/ActivationSheet.h"
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/SheetPlacement.h"
#include "platform/Text.h"
#include "settings/Preferences.h"
#include "shell/AutoButton.h"
#include "shell/ProjectPictures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <climits>
#include <functional>
#include <memory>

namespace text = platform::text;

namespace {

// A walk that only looks at the folder's entries lets pending events run after as many as a
// list's rows; the listing's own work at least every kBreathMs.
constexpr int kEntriesPerBreath = platform::kRowsPerBreath;
constexpr qint64 kBreathMs = 25;

// A breath of the walk in progress: pending events run every `every` files; false once the
// walk is asked to stop (its sheet closed, or the quit).
std::function<bool()> breather(int every)
{
    auto step = std::make_shared<int>(0);
    return [step, every] {
        if (++*step % every == 0)
            return platform::breatheNow();
        const platform::Walk *walk = platform::Walk::current();
        return !walk || !walk->stopped();
    };
}

// The breath of a folder listing: pending events run once kBreathMs have passed since the last
// breath (or after the walk's rows per breath, when that is fewer steps); the sheet's bar
// counts the steps done; Esc or Ctrl+. stops the listing as a close of its sheet does. Each
// call is one step: false once the listing is to stop.
class ListingBreath
{
public:
    ListingBreath(platform::Walk &walk, loadingWindow *sheet)
        : m_walk(walk)
        , m_sheet(sheet)
    {
        m_clock.start();
        // A cancel key pressed before the listing began is not for it.
        if (auto *app = platform::Application::instance())
            app->userCancelled();
    }

    // The steps the listing has before it: the sheet's bar counts them from here.
    void expect(qsizetype steps)
    {
        m_done = 0;
        m_total = steps;
        if (m_sheet && steps > 0)
            m_sheet->ProgressBar1()->setRange(0, int(std::min<qsizetype>(steps, INT_MAX)));
    }

    bool operator()()
    {
        ++m_done;
        if (++m_sinceBreath >= platform::Walk::rowsPerBreath() || m_clock.elapsed() >= kBreathMs)
            return now();
        return !m_walk.stopped();
    }

    bool now()
    {
        if (m_sheet && m_total > 0)
            m_sheet->ProgressBar1()->setValue(int(std::min(m_done, m_total)));
        m_walk.breatheNow();
        m_sinceBreath = 0;
        m_clock.restart();
        if (auto *app = platform::Application::instance(); app && app->userCancelled())
            m_walk.stop();
        return !m_walk.stopped();
    }

private:
    platform::Walk &m_walk;
    QPointer<loadingWindow> m_sheet;
    QElapsedTimer m_clock;
    qsizetype m_sinceBreath = 0;
    qsizetype m_done = 0;
    qsizetype m_total = 0;
};

// Reads the faces of the files still to be read.
void readFaces(folderfonts::Relisting &relisting, const std::function<bool()> &breathe)
{
    for (const qsizetype i : std::as_const(relisting.toRead)) {
        folderfonts::FontFile &file = relisting.files[i];
        file.faces = fonts::fontFileFaceFamilies(file.path);
        if (!breathe())
            return;
    }
}

QSet<QString> foldedNames(const QStringList &names)
{
    QSet<QString> folded;
    for (const QString &name : names)
        folded.insert(name.toCaseFolded());
    return folded;
}

// Activates the font files for this program, passing over files that hold no font, copies of
// installed families (the installed file stays the family's file) and files active already.
void activateFiles(const QList<folderfonts::FontFile> &files, const QSet<QString> &installed,
                   const std::function<bool()> &breathe)
{
    fonts::FontKit &kit = fonts::FontKit::instance();
    for (const folderfonts::FontFile &file : files) {
        if (!file.faces.isEmpty() && !kit.isActivated(file.path) && !folderfonts::copiesInstalled(file, installed))
            kit.activate(file.path, /*onlyLocal*/ true);
        if (!breathe())
            return;
    }
}

// The listed families as the main list's rows, in one batch.
void writeFolderRows(FontViewerWindow *window, const QList<folderfonts::Family> &families)
{
    FamilyRows rows;
    rows.reserve(families.size());
    const platform::PictureRef picture = ProjectPictures::ffIcon16x18();
    for (const folderfonts::Family &family : families)
        rows.push_back({family.name, family.path, picture});
    window->mainList()->writeFamilyRows(rows, window->EditField2()->text());
}

// A folder listing cancelled (its sheet closed) or stopped by the quit: what it activated is
// taken back, so that a later listing of the folder finds every font of it again, and the
// folder is not recorded. The sheet closes; after a cancel the installed set is shown again.
void cancelListing(FontViewerWindow *window, platform::Walk &guard, loadingWindow *sheet,
                   const QStringList &activatedBefore)
{
    fonts::FontKit &kit = fonts::FontKit::instance();
    const QSet<QString> kept(activatedBefore.cbegin(), activatedBefore.cend());
    QStringList taken;
    for (const QString &file : kit.activatedFiles()) {
        if (!kept.contains(file))
            taken << file;
    }
    kit.deactivateFiles(taken);
    guard.release(sheet);
    // The program quits: nothing more is listed (the quit closes the sheet with every window).
    if (guard.quitWaits() || platform::Application::instance()->quitAsked())
        return;
    // Stopped by Esc, the sheet is still open.
    if (loadingWindow *open = loadingWindow::existing())
        open->close();
    QTimer::singleShot(0, window, [window] {
        window->relistInstalled();
    });
}

// What of a folder could not be read for want of permission: the folder itself, or its files
// and sub-folders (the first few named), each with the system's reason.
QString unopenedText(const QString &folderName, const QList<fonts::FolderWalk::Unopened> &unopened)
{
    if (unopened.constFirst().path.isEmpty())
        return QStringLiteral("The folder '%1' could not be read (%2).").arg(folderName, unopened.constFirst().reason);
    constexpr int kNamed = 5;
    QStringList named;
    for (const fonts::FolderWalk::Unopened &item : unopened.mid(0, unopened.size() > kNamed ? kNamed - 1 : kNamed))
        named << QStringLiteral("'%1' (%2)").arg(item.path, item.reason);
    if (unopened.size() > kNamed)
        named << QStringLiteral("%1 more").arg(unopened.size() - named.size());
    return QStringLiteral("These files or folders of '%1' could not be read, and their fonts are not listed: %2.")
        .arg(folderName, named.join(QStringLiteral(", ")));
}

} // namespace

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
    if (!item.isValid())
        return;
    const fonts::FolderWalk walk = fonts::walkFolder(item.absolutePath(), nested, breather(kEntriesPerBreath));
    for (const fonts::WalkedFile &file : walk.files)
        visitFile(platform::FolderItem(file.path));
}

void FontViewerWindow::activateUninstalled(const platform::FolderItem &item)
{
    if (!item.isValid())
        return;
    const fonts::FolderWalk walk = fonts::walkFolder(
        item.absolutePath(), Preferences::instance().gListNestedFonts(), breather(kEntriesPerBreath));
    const auto breathe = breather(16);
    folderfonts::Relisting files = folderfonts::relisting(nullptr, walk.files);
    readFaces(files, breathe);
    activateFiles(files.files, foldedNames(fonts::FontKit::instance().families()), breathe);
}

void FontViewerWindow::listUninstalledFonts2(const platform::FolderItem &folder)
{
    // The window and the sheet stay while the listing walks (see platform::Walk); the sheet
    // can be closed by the user only as a cancel of the listing.
    platform::Walk guard{this};
    if (!guard.started())
        return;
    loadingWindow *sheet = loadingWindow::instance();
    guard.use(sheet, platform::Walk::Closing::Cancels);
    const QStringList activatedBefore = fonts::FontKit::instance().activatedFiles();
    ListingBreath breathe(guard, sheet);
    platform::placeOverParent(sheet);
    sheet->show();
    if (!breathe.now()) {
        cancelListing(this, guard, sheet, activatedBefore);
        return;
    }

    platform::Listbox *list = MainListbox();
    list->deleteAllRows();

    // The cache is keyed by the folder's real path: two folders of one name are two folders.
    const QString key = folderKey(folder);
    const bool folderThere = folder.exists();
    const fonts::FolderWalk walk =
        folderThere ? fonts::walkFolder(folder.absolutePath(), Preferences::instance().gListNestedFonts(),
                                        std::ref(breathe))
                    : fonts::FolderWalk();
    const folderfonts::Listing *cached = m_uninstalledFolders.contains(key) ? m_activatedFonts.find(key) : nullptr;
    // The cache answers while the folder's files are those it was listed with (or the folder
    // has gone and only the cache still knows it).
    const bool fromCache = cached && (!folderThere || cached->signature == walk.signature());

    QList<folderfonts::Family> families;
    if (fromCache) {
        families = cached->families;
    } else if (!walk.stopped) {
        // A folder listed before in this run is read again only where it changed: the faces of
        // its unchanged files are those it was listed with, and they are active already.
        folderfonts::Relisting files = folderfonts::relisting(cached, walk.files);
        fonts::FontKit &kit = fonts::FontKit::instance();
        // The bar counts the files read and the files activated (or passed over).
        breathe.expect(files.toRead.size() + files.files.size());
        readFaces(files, std::ref(breathe));
        if (guard.stopped()) {
            cancelListing(this, guard, sheet, activatedBefore);
            return;
        }
        // A file that changed is taken back before the first snapshot, so that what it holds
        // now is told as new; so is one that has gone from the disk, whose families nothing
        // could draw any longer (a file the walk no longer reaches but that is still there may
        // be listed in another folder's listing, and stays).
        QStringList takenBack = files.changed;
        for (const QString &path : std::as_const(files.removed)) {
            if (!QFileInfo::exists(path))
                takenBack << path;
        }
        kit.deactivateFiles(takenBack);
        DictGlobals::makeFontsDictionary1();
        activateFiles(files.files, foldedNames(DictGlobals::fontDict1.keys()), std::ref(breathe));
        if (guard.stopped()) {
            cancelListing(this, guard, sheet, activatedBefore);
            return;
        }
        DictGlobals::makeFontsDictionary2();
        // A snapshot cut short would tell the folder's families wrong, and the cache would
        // keep them so.
        if (guard.stopped()) {
            cancelListing(this, guard, sheet, activatedBefore);
            return;
        }

        // A changed folder keeps the families of its earlier listing that it still holds:
        // they are active already, so the snapshots no longer tell them apart.
        QStringList carried;
        if (cached) {
            for (const folderfonts::Family &family : cached->families)
                carried << family.name;
        }
        families = folderfonts::listedFamilies(DictGlobals::fontDict1, DictGlobals::fontDict2, files.files, carried,
                                               std::ref(breathe));
        if (!breathe.now()) {
            cancelListing(this, guard, sheet, activatedBefore);
            return;
        }

        // What the listing keeps, made while events run; kept at once after the last breath,
        // with the rows written in the same turn, so that a stop never leaves the folder kept
        // as listed and its fonts taken back.
        folderfonts::Listing listing{key, folder.name(), walk.signature(), families, {}};
        listing.realPaths.reserve(files.files.size());
        listing.files.reserve(files.files.size());
        for (qsizetype i = 0; i < files.files.size(); ++i) {
            const folderfonts::FontFile &file = files.files.at(i);
            const fonts::WalkedFile &walked = walk.files.at(i);
            listing.realPaths.insert(file.path, file.realPath);
            listing.files.insert(file.path, {file.realPath, walked.size, walked.modified, file.faces});
            breathe();
        }
        QList<std::shared_ptr<activeFonts>> records{nullptr};
        records.reserve(families.size() + 1);
        for (const folderfonts::Family &family : std::as_const(families)) {
            auto record = std::make_shared<activeFonts>();
            record->fontName = family.name;
            record->folderName = folder.name();
            record->path = family.path;
            records.append(record);
            breathe();
        }
        if (!breathe.now()) {
            cancelListing(this, guard, sheet, activatedBefore);
            return;
        }
        DictGlobals::aFonts = records;
        if (!m_uninstalledFolders.contains(key))
            m_uninstalledFolders.append(key);
        m_activatedFonts.store(listing);
    }
    if (guard.stopped()) {
        cancelListing(this, guard, sheet, activatedBefore);
        return;
    }

    list->setTextSize(Slider1()->value() + 2);
    writeFolderRows(this, families);

    guard.release(sheet);
    if (loadingWindow *open = loadingWindow::existing())
        open->close();

    // The font set first: the selection below enables Install only in the folder view.
    QStringList listed;
    for (const folderfonts::Family &family : std::as_const(families))
        listed << family.name;
    CatalogueState::instance().setListing(FontSet::Uninstalled, listed);
    DictGlobals::uninstalledListed = true;
    m_uninstalledFolderShown = key;

    list->setListIndex(-1);
    if (list->listCount() > 1)
        list->setListIndex(1);
    list->setScrollPosition(0);
    list->setFocus();
    StaticText5()->setText(text::nameInLine(folder.name()) + QStringLiteral(": ") + text::str(familypair::familyCount(list->listCount())));

    // A file whose name is not valid text cannot be opened by name, and one the user may not
    // read cannot be opened at all: said, not left out silently.
    QStringList told;
    if (!walk.unreadable.isEmpty())
        told << QStringLiteral("These files of '") + folder.name()
                    + QStringLiteral("' could not be read (their names are not valid text): ")
                    + walk.unreadable.join(QStringLiteral(", "));
    if (!walk.unopened.isEmpty())
        told << unopenedText(folder.name(), walk.unopened);
    if (!told.isEmpty())
        platform::msgBox(told.join(QStringLiteral("\n\n")), this);
}

void FontViewerWindow::relistUninstalled()
{
    const platform::FolderItem folder(m_uninstalledFolderShown);
    if (m_uninstalledFolderShown.isEmpty() || !m_uninstalledFolders.contains(m_uninstalledFolderShown)) {
        // No folder listed in this run: the installed set the working table holds.
        relistInstalled();
        return;
    }
    // Listed before in this run, so the listing comes from the cache while the folder is
    // unchanged (and when it has gone).
    listUninstalledFonts2(folder);
}

void FontViewerWindow::toolbarFolder_Action()
{
    if (platform::busy())
        return;
    const QString chosen =
        platform::selectFolder(QStringLiteral("Select a folder of fonts"), QStringLiteral("Select"), this);
    if (chosen.isEmpty())
        return;
    const platform::FolderItem folder(chosen);
    if (!folder.isFolder())
        return;
    listFolder(folder);
}

void FontViewerWindow::listFolder(const platform::FolderItem &folder)
{
    listUninstalledFonts2(folder);
    DictGlobals::uninstalledListed = true;
    CatalogueState::instance().setFontSet(FontSet::Uninstalled);
}
