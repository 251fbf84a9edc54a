// The font sets of the main list: all installed families, one location, a search; the
// two-row fill, the style and character filters and the status line.

#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/MainList.h"
#include "mainwindow/SampleBar.h"

#include "catalogue/FamilyRows.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/Listings.h"
#include "fonts/FontKit.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Text.h"
#include "settings/Preferences.h"
#include "shell/ProjectPictures.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>


using fonts::FontKit;
using fonts::FontLocation;
namespace text = platform::text;

namespace {

// `breath`, when given, is called once a family (the walk's breath of a listing).
void writeWorkingTable(platform::Listbox *table, const listings::ListedFamilies &families,
                       const listings::Breath &breath = {})
{
    table->beginUpdate();
    table->deleteAllRows();
    table->reserveRows(qsizetype(families.size()));
    for (const listings::Listed &family : families) {
        table->addRow(QStringList{family.name, family.path}, nullptr);
        if (breath)
            breath();
    }
    table->endUpdate();
}

listings::ListedFamilies readWorkingTable(const platform::Listbox *table, const listings::Breath &breath = {})
{
    listings::ListedFamilies families;
    const int count = table->listCount();
    families.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        families.push_back({table->cell(i, 0), table->cell(i, 1)});
        if (breath)
            breath();
    }
    return families;
}

// Every installed family, in the font kit's order, with the file of its plain instance
// (one index lookup per family, never a scan); the character filter applied when it is on.
listings::ListedFamilies preListedFamilies()
{
    FontKit &kit = FontKit::instance();
    const listings::ListedFamilies families = listings::installedFamilies(
        kit.families(), [&kit](const QString &name) { return kit.familyFile(name); }, listings::walkBreath());
    return listings::filtered(families, false, Preferences::instance().filterChars());
}

listings::ListedFamilies onlyAt(FontLocation where)
{
    const FontKit &kit = FontKit::instance();
    return listings::whereFile(preListedFamilies(), [&kit, where](const QString &path) { return kit.location(path) == where; });
}

} // namespace

void FontViewerWindow::preListFonts()
{
    writeWorkingTable(preBox(), preListedFamilies(), listings::walkBreath());
    m_preBoxSet = fontsets::name(FontSet::All);
}

void FontViewerWindow::listUFonts()
{
    writeWorkingTable(preBox(), onlyAt(FontLocation::Users), listings::walkBreath());
    m_preBoxSet = fontsets::name(FontSet::Users);
}

void FontViewerWindow::listSFonts()
{
    writeWorkingTable(preBox(), onlyAt(FontLocation::System), listings::walkBreath());
    m_preBoxSet = fontsets::name(FontSet::System);
}

void FontViewerWindow::listLFonts()
{
    writeWorkingTable(preBox(), onlyAt(FontLocation::Library), listings::walkBreath());
    m_preBoxSet = fontsets::name(FontSet::Library);
}

void FontViewerWindow::listFontsFast(const QString &fontSet)
{
    // One walk at a time: a listing asked for while another walks does nothing.
    if (platform::busy())
        return;
    // The group or collection view shown, asked for by its own set name, is listed again.
    if (relistGroupView(fontSet))
        return;
    DictGlobals::groupListed = false;
    DictGlobals::uninstalledListed = false;
    platform::Listbox *list = MainListbox();
    list->deleteAllRows();

    const FontSet set = fontsets::fromName(fontSet);
    CatalogueState &state = CatalogueState::instance();
    switch (set) {
    case FontSet::Users:
    case FontSet::System:
    case FontSet::Library:
    case FontSet::All:
    case FontSet::Search:
        break;
    case FontSet::Ungrouped:
        // The ungrouped view writes its own rows, status line and selection.
        state.setFontSet(set);
        listUngroupedFonts();
        return;
    case FontSet::Uninstalled:
        // The folder listed last, again from the cache (nothing is activated again).
        relistUninstalled();
        return;
    default:
        // Any other name (a group's or a collection's) shows the real set the working table
        // holds, under its own name: a view's name kept over installed rows would let Install
        // and the selection handler treat installed fonts as that view's.
        relistInstalled();
        return;
    }

    platform::Walk walk{this};
    if (!walk.started())
        return;
    switch (set) {
    case FontSet::Users:
        listUFonts();
        break;
    case FontSet::System:
        listSFonts();
        break;
    case FontSet::Library:
        listLFonts();
        break;
    case FontSet::All:
        m_locations->clearChoice();
        preListFonts();
        break;
    default: // a search: the working table holds its results
        break;
    }
    state.setFontSet(set);
    // Asked to stop (the program quits): the window goes, nothing more is written.
    if (walk.stopped())
        return;

    // The pairs of the set, style variants and failing names left out while the filters are
    // on (the character test again: the table may have been built with the filter off).
    // Every pass over the families breathes (the walk's pace), so that a listing of tens of
    // thousands keeps the windows answering, the splash's wheel turning at the start; the rows
    // reach the list's view together at the end, so the list is never seen half written.
    const Preferences &settings = Preferences::instance();
    const bool filtering = settings.filterStyles() || settings.filterChars();
    const listings::ListedFamilies listed = listings::filtered(readWorkingTable(preBox(), listings::walkBreath()),
                                                               settings.filterStyles(), settings.filterChars());
    if (walk.stopped())
        return;
    // A row's picture follows its file's folder: found once a folder (tens of thousands of
    // families lie in a few folders), not once a family.
    QHash<QString, platform::PictureRef> pictureOfFolder;
    const FamilyRows rows = withPictures(listed, [&, breath = listings::walkBreath()](const QString &path) {
        breath();
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        auto known = pictureOfFolder.constFind(folder);
        if (known == pictureOfFolder.constEnd())
            known = pictureOfFolder.insert(folder, getIcon(path));
        return *known;
    });
    if (walk.stopped())
        return;
    const QString sample = EditField2()->text();
    mainList()->writeFamilyRows(rows, sample, listings::walkBreath());
    if (walk.stopped())
        return;
    // A sample applied while the rows were written (it went into those written so far)
    // reaches every row.
    if (list->listCount() > 1 && list->cell(familypair::sampleRow(0), 0) != sample)
        mainList()->setSampleText(list->cell(familypair::sampleRow(0), 0));
    state.setListing(set, familyNames(rows));

    list->setTextSize(Slider1()->value() + 2);
    list->setFocus();
    list->setListIndex(-1);
    if (list->listCount() > 0)
        list->setListIndex(1);
    list->setScrollPosition(0);

    StaticText5()->setText(listings::statusLine(set, familypair::familyCount(list->listCount()), filtering));
    m_sampleBar->setStyleEnabled(true);
}

void FontViewerWindow::relistInstalled()
{
    listFontsFast(m_preBoxSet.isEmpty() ? QStringLiteral("All") : m_preBoxSet);
}

void FontViewerWindow::searchfonts(const QString &findText)
{
    listings::ListedFamilies rows;
    {
        // A search started while another listing walks would interleave with it.
        platform::Walk walk{this};
        if (!walk.started())
            return;
        rows = listings::matching(preListedFamilies(), findText);
        if (walk.stopped())
            return;
        writeWorkingTable(preBox(), rows);
        m_preBoxSet = fontsets::name(FontSet::Search);
    }
    if (!rows.empty())
        listFontsFast(QStringLiteral("Search"));
    else
        platform::msgBox(QStringLiteral("No fonts found."), this);
}

platform::PictureRef FontViewerWindow::getIcon(const QString &path)
{
    const FontKit &kit = FontKit::instance();
    switch (kit.location(path)) {
    case FontLocation::Users:
        // Only the user's own Fonts folder has the home picture; other files in the
        // user's folders are plain font files.
        return kit.isInUserFontsFolder(path) ? ProjectPictures::Home16() : ProjectPictures::FontsFile();
    case FontLocation::System:
        return ProjectPictures::SystemSm();
    case FontLocation::Library:
        return ProjectPictures::ComputerBlue2Sm();
    case FontLocation::Other:
        break;
    }
    return ProjectPictures::FontsFile();
}

bool FontViewerWindow::checkChars(const QString &name)
{
    return listings::failsCharacterFilter(name);
}

bool FontViewerWindow::isStyleVariant(const QString &name)
{
    return listings::isStyleVariant(name);
}
