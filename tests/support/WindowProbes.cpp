/*
 * Reads the main font window's state for tests: its status text, the family names in the list's
 * sample rows, the global records of activated fonts, and the families fc-list reports when run
 * with the sandbox's environment. Each call reads the live window through its singleton instance,
 * so results reflect the moment of the call.
 */
#include "support/WindowProbes.h"

#include "catalogue/DictGlobals.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Listbox.h"
#include "support/Sandbox.h"

#include <QLabel>
#include <QProcess>

namespace testsupport {

FontViewerWindow *window() { return FontViewerWindow::instance(); }
platform::Listbox *mainList() { return window()->MainListbox(); }
QString statusLine() { return window()->StaticText5()->text(); }

QStringList listedFamilies()
{
    QStringList names;
    // Rows 1, 3, 5 and so on hold the samples, and column 1 of each holds the family name.
    for (int row = 1; row < mainList()->listCount(); row += 2)
        names << mainList()->cell(row, 1);
    return names;
}

int sampleRowOf(const QString &family)
{
    for (int row = 1; row < mainList()->listCount(); row += 2) {
        if (mainList()->cell(row, 1) == family)
            return row;
    }
    return -1;
}

QStringList recordedFamilies()
{
    QStringList names;
    for (qsizetype i = 1; i < DictGlobals::aFonts.size(); ++i)
        names << DictGlobals::aFonts.at(i)->fontName;
    return names;
}

QStringList familiesOfFcList()
{
    QProcess fcList;
    fcList.setProcessEnvironment(Sandbox::processEnvironment());
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    // After 30 seconds without exit the result is an empty list, the same as when no families are
    // listed.
    if (!fcList.waitForFinished(30000))
        return {};
    return QString::fromUtf8(fcList.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace testsupport
