// The views of the main list that the groups sidebar asks for: the installed families no group
// names, the installed members of one group, and the names of one Font Book collection.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/FamilyRows.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "groups/GroupFiles.h"
#include "platform/Application.h"
#include "platform/FontKit.h"
#include "platform/Text.h"
#include "shell/Module1.h"
#include "shell/ProjectPictures.h"

#include <QLabel>
#include <QLineEdit>
#include <QSet>

#include <vector>

namespace text = platform::text;

namespace {


// The installed file of a name, "" when no installed family has it. A name that is not
// installed is answered from the font kit's index alone (no font is made for it).
QString installedFile(platform::FontKit &kit, const QString &name)
{
    if (name.isEmpty() || !kit.hasFamily(name))
        return {};
    return kit.familyFile(name);
}

// Row 1 selected (the first sample row) and the list at its top.
void selectFirstSample(platform::Listbox *list)
{
    list->setListIndex(-1);
    if (list->listCount() > 1)
        list->setListIndex(1);
    list->setScrollPosition(0);
}

void showInstalledAndFolderNotPushed(EditorBtn *toolbar)
{
    toolbar->setItemPushed(toolitems::Installed, false);
    toolbar->setItemPushed(toolitems::Folder, false);
}

} // namespace

QString FontViewerWindow::getGroupMembers()
{
    QString members;
    for (const platform::FolderItem &file : groupfiles::groupFiles()) {
        for (const QString &member : groupfiles::readMembers(file))
            members += member + QLatin1Char(',');
    }
    return members;
}

void FontViewerWindow::listUngroupedFonts()
{
    platform::BusyGuard busy;
    // Whole names, letter case ignored (a name with a comma in it counts as well).
    QSet<QString> grouped;
    for (const QString &member : groupfiles::allMembers())
        grouped.insert(member.toCaseFolded());

    CatalogueState::instance().setFontSet(FontSet::Ungrouped);
    platform::Listbox *list = MainListbox();
    list->deleteAllRows();

    platform::FontKit &kit = platform::FontKit::instance();
    const QStringList families = kit.families();
    FamilyRows rows;
    rows.reserve(size_t(families.size()));
    for (qsizetype i = 0; i < families.size(); ++i) {
        const QString &family = families.at(i);
        if (grouped.contains(family.toCaseFolded()))
            continue;
        if (Module1::filterStyles && isStyleVariant(family))
            continue;
        // A family without a file is no row.
        const QString path = kit.familyFile(family);
        if (path.isEmpty())
            continue;
        rows.push_back({family, path, getIcon(path)});
        if ((i + 1) % kRowsPerBreath == 0)
            platform::Application::letEventsRun();
    }
    writeFamilyRows(list, rows, EditField2()->text());
    CatalogueState::instance().setListing(FontSet::Ungrouped, familyNames(rows));

    selectFirstSample(list);
    list->setFocus();

    DictGlobals::uninstalledListed = false;
    Toolbar11()->setItemEnabled(toolitems::Install, false);
    showInstalledAndFolderNotPushed(Toolbar11());
    StaticText5()->setText(QStringLiteral("Ungrouped Fonts: ") + text::str(list->listCount() / 2)
                           + (Module1::filterStyles ? QStringLiteral(" (filtered)") : QStringLiteral(" (unfiltered)")));
}

void FontViewerWindow::listGroupFonts(const QString &groupName)
{
    // A group name is a file name inside the Groups folder; any other name lists nothing.
    const platform::FolderItem file = groupfiles::groupFile(groupName);
    if (!file.isValid())
        return;
    const platform::FolderItem groups = file.parent();
    if (!groups.isFolder() || !file.exists()) {
        // The group is gone: the sidebar goes back to its first row, and what that row lists
        // (with its own font set and status line) is what the list shows.
        groupsListbox()->setListIndex(0);
        return;
    }
    bool opened = false;
    const QStringList lines = groupfiles::readMembers(file, groupfiles::Read::ToEnd, &opened);
    if (!opened) // a file that cannot be read leaves the listing shown as it is
        return;

    platform::BusyGuard busy;
    DictGlobals::groupListed = true;
    DictGlobals::uninstalledListed = false;
    boldBtn()->setEnabled(true);
    ItalicBtn()->setEnabled(true);

    platform::Listbox *list = MainListbox();
    list->deleteAllRows();
    platform::FontKit &kit = platform::FontKit::instance();
    FamilyRows rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Lines as written: not trimmed; a member that is not installed is left out.
        const QString &line = lines.at(i);
        const QString path = installedFile(kit, line);
        if (!path.isEmpty())
            rows.push_back({line, path, getIcon(path)});
        if ((i + 1) % kRowsPerBreath == 0)
            platform::Application::letEventsRun();
    }
    showGroupView(rows, QStringLiteral("Group"));
    StaticText5()->setText(groupName + QStringLiteral(": ") + text::str(list->listCount() / 2)
                           + QStringLiteral(" fonts"));
}

void FontViewerWindow::listFontBookCollectionFonts()
{
    platform::BusyGuard busy;
    DictGlobals::groupListed = true;
    DictGlobals::uninstalledListed = false;
    boldBtn()->setEnabled(true);
    ItalicBtn()->setEnabled(true);

    // The names as the collection gives them, installed or not: no font kit lookup here (the
    // painting draws a name that is not installed in the font it resolves to).
    platform::Listbox *names = Listbox5();
    const platform::PictureRef picture = ProjectPictures::FontBook2_Icon();
    FamilyRows rows;
    rows.reserve(size_t(names->listCount()));
    for (int row = 0; row < names->listCount(); ++row)
        rows.push_back({names->cell(row, 0), QString(), picture});

    MainListbox()->deleteAllRows();
    showGroupView(rows, QStringLiteral("fontbookcollections"));
}

void FontViewerWindow::showGroupView(const FamilyRows &rows, const QString &fontSet)
{
    platform::Listbox *list = MainListbox();
    writeFamilyRows(list, rows, EditField2()->text());
    listingFonts = false;
    list->setFocus();

    // The font set before the selection: the selection handler reads it.
    CatalogueState::instance().setListing(fontsets::fromName(fontSet), familyNames(rows));
    selectFirstSample(list);
    Toolbar11()->setItemEnabled(toolitems::Install, false);
    showInstalledAndFolderNotPushed(Toolbar11());
}

bool FontViewerWindow::relistGroupView(const QString &fontSet)
{
    if (!DictGlobals::groupListed || fontsets::fromName(fontSet) != CatalogueState::instance().fontSet())
        return false;
    if (fontsets::fromName(fontSet) == FontSet::Group) {
        // Only a group the sidebar shows can be read again (row 0 is the Ungrouped row).
        platform::Listbox *sidebar = groupsListbox();
        if (Module1::fontbooklisted || sidebar->listIndex() <= 0)
            return false;
        listGroupFonts(sidebar->text());
        return true;
    }
    if (fontsets::fromName(fontSet) == FontSet::FontBookCollections) {
        listFontBookCollectionFonts();
        return true;
    }
    return false;
}
