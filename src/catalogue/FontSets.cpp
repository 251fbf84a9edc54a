// The font sets of the main list: all installed families, one location, a search; the
// two-row fill, the style and character filters and the status line.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/FamilyRows.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FontKit.h"
#include "platform/Text.h"
#include "shell/Module1.h"
#include "shell/ProjectPictures.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <vector>

using platform::FontKit;
using platform::FontLocation;
namespace text = platform::text;

namespace {


void writeWorkingTable(platform::Listbox *table, const FamilyRows &rows)
{
    table->beginUpdate();
    table->deleteAllRows();
    for (const FamilyRow &row : rows) {
        table->addRow(row.name);
        table->setCell(table->lastIndex(), 1, row.path);
    }
    table->endUpdate();
}

FamilyRows readWorkingTable(const platform::Listbox *table)
{
    FamilyRows rows;
    const int count = table->listCount();
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({table->cell(i, 0), table->cell(i, 1), nullptr});
    return rows;
}

template<typename Pred>
void removeRowsWhere(FamilyRows &rows, Pred pred)
{
    rows.erase(std::remove_if(rows.begin(), rows.end(), pred), rows.end());
}

// Every installed family, in the font kit's order, with the file of its plain instance
// (one index lookup per family, never a scan); the character filter applied when it is on.
FamilyRows preListedFamilies(FontViewerWindow *window)
{
    FontKit &kit = FontKit::instance();
    const QStringList names = kit.families();
    FamilyRows rows;
    rows.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        rows.push_back({names.at(i), kit.familyFile(names.at(i)), nullptr});
        if (!platform::breathe(i + 1))
            break;
    }
    if (Module1::filterChars)
        removeRowsWhere(rows, [window](const FamilyRow &row) { return window->checkChars(row.name); });
    return rows;
}

FamilyRows onlyAt(FamilyRows rows, FontLocation where)
{
    const FontKit &kit = FontKit::instance();
    removeRowsWhere(rows, [&](const FamilyRow &row) { return kit.location(row.path) != where; });
    return rows;
}

} // namespace

void FontViewerWindow::preListFonts()
{
    writeWorkingTable(preBox(), preListedFamilies(this));
    preBoxSet = fontsets::name(FontSet::All);
}

void FontViewerWindow::listUFonts()
{
    writeWorkingTable(preBox(), onlyAt(preListedFamilies(this), FontLocation::Users));
    preBoxSet = fontsets::name(FontSet::Users);
}

void FontViewerWindow::listSFonts()
{
    writeWorkingTable(preBox(), onlyAt(preListedFamilies(this), FontLocation::System));
    preBoxSet = fontsets::name(FontSet::System);
}

void FontViewerWindow::listLFonts()
{
    writeWorkingTable(preBox(), onlyAt(preListedFamilies(this), FontLocation::Library));
    preBoxSet = fontsets::name(FontSet::Library);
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
        listFontsFast(preBoxSet.isEmpty() ? QStringLiteral("All") : preBoxSet);
        return;
    }

    platform::Walk walk{this};
    if (!walk.started())
        return;
    QString prefix;
    switch (set) {
    case FontSet::Users:
        listUFonts();
        prefix = QStringLiteral("User Fonts: ");
        break;
    case FontSet::System:
        listSFonts();
        prefix = QStringLiteral("System Fonts: ");
        break;
    case FontSet::Library:
        listLFonts();
        prefix = QStringLiteral("Library Fonts: ");
        break;
    case FontSet::All:
        Listbox4()->setListIndex(-1);
        preListFonts();
        prefix = QStringLiteral("Installed Fonts: ");
        break;
    default:
        prefix = QStringLiteral("Search Results: ");
        break;
    }
    state.setFontSet(set);
    // Asked to stop (the program quits): the window goes, nothing more is written.
    if (walk.stopped())
        return;

    // The pairs of the set, style variants and failing names left out while the filters are
    // on (the character test again: the table may have been built with the filter off).
    FamilyRows rows = readWorkingTable(preBox());
    if (Module1::filterStyles)
        removeRowsWhere(rows, [](const FamilyRow &row) { return isStyleVariant(row.name); });
    if (Module1::filterChars)
        removeRowsWhere(rows, [this](const FamilyRow &row) { return checkChars(row.name); });

    const QString sample = EditField2()->text();
    for (FamilyRow &row : rows)
        row.picture = getIcon(row.path);
    writeFamilyRows(list, rows, sample);
    state.setListing(set, familyNames(rows));

    list->setTextSize(Slider1()->value() + 2);
    list->setFocus();
    list->setListIndex(-1);
    if (list->listCount() > 0)
        list->setListIndex(1);
    list->setScrollPosition(0);

    StaticText5()->setText(prefix + text::str(list->listCount() / 2)
                           + ((Module1::filterStyles || Module1::filterChars) ? QStringLiteral(" (filtered)")
                                                                               : QStringLiteral(" (unfiltered)")));
    boldBtn()->setEnabled(true);
    ItalicBtn()->setEnabled(true);
}

void FontViewerWindow::searchfonts(const QString &findText)
{
    FamilyRows rows;
    {
        // A search started while another listing walks would interleave with it.
        platform::Walk walk{this};
        if (!walk.started())
            return;
        rows = preListedFamilies(this);
        if (walk.stopped())
            return;
        removeRowsWhere(rows, [&](const FamilyRow &row) { return text::inStr(row.name, findText) == 0; });
        writeWorkingTable(preBox(), rows);
        preBoxSet = fontsets::name(FontSet::Search);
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
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-' || u == u' ';
        if (!allowed)
            return true;
    }
    return false;
}

bool FontViewerWindow::isStyleVariant(const QString &name)
{
    // Letter case is ignored; one lower-cased copy serves every test (the words are ASCII).
    static const QLatin1String kSuffixes[] = {QLatin1String("bold"), QLatin1String("italic"),
                                              QLatin1String("light"), QLatin1String("ital"),
                                              QLatin1String("bld")};
    static const QLatin1String kInside[] = {QLatin1String(" bold"), QLatin1String(" italic"),
                                            QLatin1String("-bold"), QLatin1String("-italic"),
                                            QLatin1String(" light")};
    const QString lower = name.toLower();
    for (const QLatin1String suffix : kSuffixes) {
        if (lower.endsWith(suffix))
            return true;
    }
    for (const QLatin1String inside : kInside) {
        if (lower.contains(inside))
            return true;
    }
    return false;
}
