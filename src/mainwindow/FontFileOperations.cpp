// Operations on font files that the window offers but no control calls yet: trash the selected
// fonts, install one font of a folder for all programs, fit the character display's text size,
// and list the fonts outside any Fonts folder.

#include "mainwindow/FontViewerWindow.h"

#include "catalogue/ActiveFontRecords.h"
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/FamilyRows.h"
#include "fonts/FontKit.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/PathNames.h"
#include "platform/Text.h"
#include "shell/ScriptBridges.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>

#include <climits>

#include <sys/stat.h>

using fonts::FontKit;
namespace text = platform::text;

namespace {

// The character display's text size stays within these pixel sizes, so fitting always ends.
constexpr int kSmallestDisplaySize = 1;
constexpr int kLargestDisplaySize = 512;

int pixelSizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF());
}

} // namespace

void FontViewerWindow::trashFonts()
{
    const bool confirmed = platform::confirm(QStringLiteral("Do you want move the selected font(s) to the trash?"),
                                             QStringLiteral("This action cannot be undone."),
                                             QStringLiteral("Trash"), QStringLiteral("Cancel"), this);
    if (!confirmed)
        return;
    // A walk: it lets events run after every file.
    platform::Walk walk{this};
    if (!walk.started())
        return;

    platform::Listbox *list = MainListbox();
    for (int family = 0; family < familypair::familyCount(list->listCount()); ++family) {
        if (list->isSelected(familypair::nameRow(family)))
            list->setSelected(familypair::nameRow(family), false);
    }

    FontKit &kit = FontKit::instance();
    const bool folderView = CatalogueState::instance().fontSet() == FontSet::Uninstalled;
    for (int r = list->listCount() - 1; r >= 0; --r) {
        if (r >= list->listCount() || familypair::isNameRow(r) || !list->isSelected(r))
            continue;
        const QString family = list->cell(r, 1);
        const QString path = list->cell(r, 2);
        if (!folderView && kit.location(path) != fonts::FontLocation::Users) {
            platform::msgBox(QStringLiteral("'") + family
                                 + QStringLiteral("' cannot be trashed because it is not in your User Fonts folder."),
                             this);
            continue;
        }
        const platform::FolderItem file(path);
        const QString couldNot = QStringLiteral("'") + family + QStringLiteral("' could not be trashed.");
        if (!file.exists() || file.isFolder() || file.name().contains(QStringLiteral("Quillory"), Qt::CaseInsensitive)) {
            platform::msgBox(couldNot, this);
            continue;
        }
        // The script takes its arguments as text: a path that is not UTF-8 would reach it
        // changed, naming another file or none, so such a file is not handed over.
        if (platform::hasRawBytes(file.absolutePath())) {
            platform::msgBox(couldNot, this);
            continue;
        }
        trashItem({file.absolutePath()});
        // The move to the Trash is tested: a file still in its place keeps its rows and record.
        struct stat left;
        if (::lstat(platform::encodePath(file.absolutePath()).constData(), &left) == 0) {
            platform::msgBox(couldNot, this);
            continue;
        }
        if (folderView) {
            DictGlobals::dropActiveFontRecord(family);
            m_activatedFonts.filesMoved({path});
        }
        if (kit.isActivated(path))
            kit.deactivate(path);
        else if (kit.isInUserFontsFolder(path))
            kit.refreshFolder(QFileInfo(path).absolutePath());
        // The family's two rows, its name row first.
        const int nameRow = familypair::nameRow(familypair::familyOf(r));
        list->removeRow(nameRow);
        list->removeRow(nameRow);
        if (!walk.breatheNow())
            break; // the program quits
    }

    const QString status = StaticText5()->text();
    StaticText5()->setText(status.section(QLatin1Char(':'), 0, 0) + QStringLiteral(": ")
                           + text::str(familypair::familyCount(list->listCount())) + QStringLiteral(" fonts"));
}

void FontViewerWindow::activateFontGlobal(const QString &prefix, const platform::FolderItem &folder)
{
    FontKit &kit = FontKit::instance();
    QDir().mkpath(kit.userFontsFolder());
    if (!folder.isValid())
        return;
    if (!folder.exists())
        folder.createFolder();

    platform::FolderItem font;
    const int count = folder.count();
    for (int i = 1; i <= count; ++i) {
        const platform::FolderItem item = folder.item(i);
        if (text::equals(item.displayName().left(prefix.size()), prefix))
            font = item;
    }
    if (!font.isValid() || !font.exists()) {
        QApplication::beep();
        platform::msgBox(QStringLiteral("Unable to install font."), this);
        return;
    }

    // Activation for all programs moves the file into the user's Fonts folder itself.
    QString newPath;
    const int result = kit.activate(font.absolutePath(), /*onlyLocal*/ false, &newPath);
    if (result == FontKit::AlreadyInstalled) {
        platform::msgBox(QStringLiteral("A font file named '") + font.name()
                             + QStringLiteral("' is already in your Fonts folder. '") + font.name()
                             + QStringLiteral("' was not installed."),
                         this);
        return;
    }
    // The success text only when the file really lies in the user's Fonts folder.
    if (result != FontKit::Success || newPath.isEmpty() || !QFileInfo::exists(newPath)) {
        platform::msgBox(QStringLiteral("Unable to install font."), this);
        return;
    }
    platform::msgBox(QStringLiteral("Font '") + font.name() + QStringLiteral("' installed."), this);
}

void FontViewerWindow::sizeChars()
{
    QTextEdit *display = displayfld();
    const QString shown = display->toPlainText();
    const int target = display->height() - 40;
    const int width = qMax(1, display->width());
    auto measure = [&](int size) {
        QFont font = display->font();
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        return metrics.boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, shown).height();
    };
    auto setSize = [display](int size) {
        QFont font = display->font();
        font.setPixelSize(size);
        display->setFont(font);
    };

    int size = pixelSizeOf(display->font());
    int measured = measure(18);
    if (measured > target) {
        while (measured > target && size > kSmallestDisplaySize) {
            --size;
            setSize(size);
            measured = measure(size);
        }
    }
    if (measured < target) {
        while (measured < target && size < kLargestDisplaySize) {
            ++size;
            setSize(size);
            measured = measure(size);
        }
    }
    fitCharacterDisplay();
    display->update();
}

void FontViewerWindow::ListOFonts()
{
    preListFonts();
    platform::Listbox *table = preBox();
    for (int row = table->listCount() - 1; row >= 0; --row) {
        if (table->cell(row, 1).contains(QStringLiteral("/Fonts/"), Qt::CaseInsensitive))
            table->removeRow(row);
    }
}
