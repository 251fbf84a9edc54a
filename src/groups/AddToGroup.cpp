// Adding one family to a group from the main list's "Add to group:" menu.

#include "mainwindow/FontViewerWindow.h"

#include "groups/GroupStore.h"
#include "platform/Text.h"

void FontViewerWindow::addtogroup(const QString &groupName, const QString &family)
{
    // The group must exist (nothing is created here), and a family it holds already, in any
    // letter case, leaves its file as it was. Every member stays, installed or not; the file
    // is written sorted, whatever form it had.
    if (GroupStore::addSorted(groupName, family) != GroupStore::Result::Ok)
        return;
    if (!groupEdit)
        return;
    // The group editor panel goes to the group; when it shows it already, it follows the
    // store's groupsChanged announcement.
    QComboBox *popup = PopupMenu1();
    if (platform::text::equals(popup->currentText(), groupName))
        return;
    for (int i = 0; i < popup->count(); ++i) {
        if (platform::text::equals(popup->itemText(i), groupName))
            popup->setCurrentIndex(i);
    }
}
