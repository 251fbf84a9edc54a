#pragma once

// What the main window shows, read the way the tests of its listings read it.

#include <QString>
#include <QStringList>

class FontViewerWindow;
namespace platform {
class Listbox;
}

namespace testsupport {

FontViewerWindow *window();
platform::Listbox *mainList();
// The status line under the main list.
QString statusLine();

// The families of the main list, read from its sample rows (the odd rows).
QStringList listedFamilies();
// The sample row of a family in the main list, or -1.
int sampleRowOf(const QString &family);
// The families of the records of activated fonts, from index 1.
QStringList recordedFamilies();
// The families another program sees: fc-list run in the sandbox's environment.
QStringList familiesOfFcList();

} // namespace testsupport
