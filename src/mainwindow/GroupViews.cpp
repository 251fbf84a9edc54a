// The views of the main list that the groups sidebar asks for: the installed families no group
// names, the installed members of one group, and the names of one of the font manager's collections.

#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/MainList.h"
#include "mainwindow/SampleBar.h"

#include "catalogue/FamilyRows.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/GroupListings.h"
#include "catalogue/Listings.h"
#include "fonts/FontKit.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "platform/Application.h"
#include "platform/AsideWork.h"
#include "platform/Text.h"
#include "settings/Preferences.h"
#include "shell/ProjectPictures.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTimer>

#include <vector>

namespace text = platform::text;

namespace {

// A group or collection view is about to be shown: it is a group listing, no folder view, and
// B and I apply to it.
void enterGroupView(FontViewerWindow *window)
{
    DictGlobals::groupListed = true;
    DictGlobals::uninstalledListed = false;
    window->sampleBar()->setStyleEnabled(true);
}

// The installed file of a name, "" when no installed family has it. A name that is not
// installed is answered from the font kit's index alone (no font is made for it).
QString installedFile(fonts::FontKit &kit, const QString &name)
{
    if (name.isEmpty() || !kit.hasFamily(name))
        return {};
    return kit.familyFile(name);
}

// The family a group member stands for (a legacy per-style name gives its family).
grouplistings::FamilyOf familyOf(fonts::FontKit &kit)
{
    return [&kit](const QString &name) { return kit.familyName(name); };
}

// The listed families as the main list's rows, each with its location picture.
FamilyRows withPictures(FontViewerWindow *window, const grouplistings::ListedFamilies &listed)
{
    return ::withPictures(listed, [window](const QString &path) { return window->getIcon(path); });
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
    for (const GroupStore::Group &group : GroupStore::allGroups()) {
        for (const QString &member : group.entries.value_or(QStringList()))
            members += member + QLatin1Char(',');
    }
    return members;
}

void FontViewerWindow::listUngroupedFonts()
{
    platform::Walk walk{this};
    if (!walk.started())
        return;
    // Every group file is read on a thread of its own (a group may hold megabytes), the window
    // breathing, before the list changes; a quit or close asked meanwhile leaves it as it was.
    QStringList grouped;
    platform::runAside([&grouped] { grouped = GroupStore::allMembers(); });
    if (walk.stopped())
        return;
    CatalogueState::instance().setFontSet(FontSet::Ungrouped);
    platform::Listbox *list = MainListbox();
    list->deleteAllRows();

    fonts::FontKit &kit = fonts::FontKit::instance();
    const grouplistings::LeaveOut styleFilter = [](const QString &family) {
        return Preferences::instance().filterStyles() && isStyleVariant(family);
    };
    const grouplistings::ListedFamilies listed = grouplistings::ungroupedFamilies(
        kit.families(), grouped, [&kit](const QString &family) { return kit.familyFile(family); },
        styleFilter, listings::walkBreath(), familyOf(kit));
    const FamilyRows rows = withPictures(this, listed);
    mainList()->writeFamilyRows(rows, EditField2()->text());
    CatalogueState::instance().setListing(FontSet::Ungrouped, familyNames(rows));

    placeSelection();
    list->setFocus();

    DictGlobals::uninstalledListed = false;
    Toolbar11()->setItemEnabled(toolitems::Install, false);
    showInstalledAndFolderNotPushed(Toolbar11());
    StaticText5()->setText(grouplistings::ungroupedStatus(familypair::familyCount(list->listCount()), Preferences::instance().filterStyles()));
}

void FontViewerWindow::listGroupFonts(const QString &groupName)
{
    listGroupFontsFrom(groupName, nullptr);
}

void FontViewerWindow::listGroupFontsFrom(const QString &groupName, const QStringList *read)
{
    // A group name is one name inside the Groups folder; any other name lists nothing.
    if (!GroupStore::isValidName(groupName))
        return;
    const QString existing = GroupStore::existingName(groupName);
    if (existing.isEmpty()) {
        // The group is gone: the sidebar goes back to its first row, and what that row lists
        // (with its own font set and status line) is what the list shows; the status line
        // then says why.
        groupsListbox()->setListIndex(0);
        StaticText5()->setText(StaticText5()->text() + QStringLiteral("   ") + GroupStore::whyUnreadable(groupName));
        return;
    }
    const std::optional<QStringList> entries = read ? std::optional<QStringList>(*read) : GroupStore::entries(existing);

    platform::Walk walk{this};
    if (!walk.started())
        return;
    enterGroupView(this);

    platform::Listbox *list = MainListbox();
    list->deleteAllRows();
    fonts::FontKit &kit = fonts::FontKit::instance();
    // Lines as written: not trimmed; a member that is not installed is left out. A file that
    // cannot be read lists nothing, and the status line says why.
    const grouplistings::ListedFamilies listed = grouplistings::groupFamilies(
        entries.value_or(QStringList()), [&kit](const QString &name) { return installedFile(kit, name); },
        listings::walkBreath(), familyOf(kit));
    showGroupView(withPictures(this, listed), QStringLiteral("Group"));
    m_groupShown = groupName;
    StaticText5()->setText(entries ? grouplistings::groupStatus(groupName, familypair::familyCount(list->listCount()))
                                   : GroupStore::whyUnreadable(existing));
}

void FontViewerWindow::listFontBookCollectionFonts()
{
    platform::Walk walk{this};
    if (!walk.started())
        return;
    enterGroupView(this);

    // The names as the collection gives them, installed or not: no font kit lookup here (the
    // painting draws a name that is not installed in the font it resolves to).
    platform::Listbox *names = Listbox5();
    QStringList collection;
    for (int row = 0; row < names->listCount(); ++row)
        collection << names->cell(row, 0);
    const platform::PictureRef picture = ProjectPictures::FontBook2_Icon();
    FamilyRows rows;
    for (const grouplistings::Listed &name : grouplistings::collectionFamilies(collection))
        rows.push_back({name.name, name.path, picture});

    MainListbox()->deleteAllRows();
    showGroupView(rows, QStringLiteral("fontbookcollections"));
}

void FontViewerWindow::showGroupView(const FamilyRows &rows, const QString &fontSet)
{
    platform::Listbox *list = MainListbox();
    mainList()->writeFamilyRows(rows, EditField2()->text());
    list->setFocus();

    // The font set before the selection: the selection handler reads it.
    CatalogueState::instance().setListing(fontsets::fromName(fontSet), familyNames(rows));
    placeSelection();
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
        if (m_groupsSidebar->showsCollections() || sidebar->listIndex() <= 0)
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

void FontViewerWindow::placeSelection()
{
    platform::Listbox *list = MainListbox();
    list->setListIndex(-1);
    if (!m_keptPlace) {
        // Row 1 selected (the first sample row) and the list at its top.
        if (list->listCount() > 1)
            list->setListIndex(1);
        list->setScrollPosition(0);
        return;
    }
    // The families selected before, where they are still listed; when none is, the family
    // that took the first one's place (the last one when the list is shorter now).
    QHash<QString, int> sampleRows;
    for (int row = 1; row < list->listCount(); row += 2)
        sampleRows.insert(list->cell(row, 1), row);
    QList<int> rows;
    for (const QString &family : m_keptPlace->families) {
        if (const auto found = sampleRows.constFind(family); found != sampleRows.constEnd())
            rows << *found;
    }
    if (rows.isEmpty() && m_keptPlace->row >= 0 && list->listCount() > 1)
        rows << qMin(m_keptPlace->row | 1, familypair::lastSampleRow(list->listCount()));
    if (!rows.isEmpty()) {
        list->setListIndex(rows.first());
        // The others join it as a Command-click adds them.
        for (int row : std::as_const(rows).mid(1))
            arraybox()->addRow(text::str(row));
        mainList()->SelectMultiple();
    }
    list->setScrollPosition(m_keptPlace->scroll);
}

void FontViewerWindow::relistKeepingPlace(const std::function<void()> &relist)
{
    platform::Listbox *list = MainListbox();
    ListPlace place;
    place.row = list->listIndex();
    place.scroll = list->scrollPosition();
    for (int row : list->selectedRows()) {
        if (familypair::isSampleRow(row))
            place.families << list->cell(row, 1);
    }
    // A change on disk moves no keyboard focus.
    QWidget *focused = focusWidget();
    m_keptPlace = &place;
    relist();
    m_keptPlace = nullptr;
    if (focused && focused != focusWidget())
        focused->setFocus();
}

void FontViewerWindow::followGroupChanges(const GroupChanges &changes)
{
    const FontSet shown = CatalogueState::instance().fontSet();
    if (shown == FontSet::Group && !m_groupShown.isEmpty() && changes.touches(m_groupShown)) {
        const QString group = m_groupShown;
        if (!GroupStore::existingName(group).isEmpty()) {
            // What the change read of the file, not read again.
            const QStringList *entries = changes.entriesOf(group);
            relistKeepingPlace([this, group, entries] { listGroupFontsFrom(group, entries); });
        } else {
            // Gone (deleted or renamed): listed as a gone group is, quietly, once the change
            // is told everywhere (a delete here lists all fonts instead).
            QTimer::singleShot(0, this, [this, group] {
                if (CatalogueState::instance().fontSet() == FontSet::Group && m_groupShown == group
                    && GroupStore::existingName(group).isEmpty())
                    listGroupFonts(group);
            });
        }
    } else if (shown == FontSet::Ungrouped) {
        relistKeepingPlace([this] { listUngroupedFonts(); });
    }
    mainList()->showGroupLine();
}
