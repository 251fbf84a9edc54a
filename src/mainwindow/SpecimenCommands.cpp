// The main window's side of the specimen windows: the printable list's menu command and the
// file information window opened by the info button.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/CatalogueState.h"
#include "catalogue/FamilyRows.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/PathNames.h"
#include "platform/Walk.h"
#include "specimens/InfoWindow.h"
#include "specimens/WysiwygListBuilder.h"

void FontViewerWindow::connectSpecimens()
{
    addMenuHandler(QStringLiteral("OptionsMakeWYSIWYGList"), [this] { return _OptionsMakeWYSIWYGList_Action(); });
    connect(&CatalogueState::instance(), &CatalogueState::fileInformationRequested, this, [this](const QString &path) {
        // While a walk runs, the button does nothing.
        if (platform::busy())
            return;
        const platform::FolderItem file(path);
        if (!file.exists()) {
            // The file went after the list was made: said, rather than nothing at all.
            platform::msgBox(QStringLiteral("The font file '") + platform::readablePath(path)
                             + QStringLiteral("' was not found: it was moved or removed."));
            return;
        }
        // The information script takes seconds: its wait lets events run, under the rule of
        // every such loop (one at a time, the windows kept, a quit or a close of the sheet
        // stops it).
        platform::Walk walk{this};
        if (!walk.started())
            return;
        infoWindow *info = infoWindow::instance();
        walk.use(info, platform::Walk::Closing::Cancels);
        info->getInfo(file);
        if (walk.stopped())
            return;
        info->setVisible(true);
        info->show();
        info->raise();
    });
}

bool FontViewerWindow::_OptionsMakeWYSIWYGList_Action()
{
    // Taken, whether the build ran to its end or the user cancelled it.
    makeWysiwygList();
    return true;
}

bool FontViewerWindow::makeWysiwygList()
{
    // The families are taken once, at the start, from the sample rows in list order: a listing
    // that runs during the build changes nothing of it.
    platform::Listbox *list = MainListbox();
    const int families = familypair::familyCount(list->listCount());
    QStringList names;
    names.reserve(families);
    for (int family = 0; family < families; ++family)
        names.append(list->cell(familypair::sampleRow(family), 1));
    return WysiwygListBuilder(names, EditField2()->text()).build(this);
}
