#include "FontChangeBench.h"

#include "Timing.h"

#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Listbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace benchfontchange {

namespace {

void breathe(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool listed(FontViewerWindow *w, const QString &family)
{
    const platform::Listbox *list = w->MainListbox();
    for (int row = 1; row < list->listCount(); row += 2) {
        if (list->cell(row, 1) == family)
            return true;
    }
    return false;
}

// The "User" location chosen, as its row in the window's locations list lists it: the longest
// hold (ms) and, in `whole`, the time until the listing returned.
double chooseUsers(FontViewerWindow *w, const Report &report, double *whole)
{
    breathe(300);
    benchtiming::Ticks ticks;
    report("started_at", benchtiming::monotonicNs() / 1e6);
    QElapsedTimer clock;
    clock.start();
    w->listFontsFast(fontsets::name(FontSet::Users));
    w->MainListbox()->viewport()->repaint();
    *whole = clock.nsecsElapsed() / 1e6;
    return ticks.settle();
}

} // namespace

void measureAddedFont(FontViewerWindow *w, const QString &fontFile, const Report &report)
{
    double whole = 0;
    report("unchanged_hold", chooseUsers(w, report, &whole));
    report("unchanged_whole", whole);

    // Another program puts a font into the folder, as a download or a font installer does.
    fonts::FontKit &kit = fonts::FontKit::instance();
    const QString folder = kit.userFontsFolder();
    QDir().mkpath(folder);
    const QString added = folder + QLatin1Char('/') + QFileInfo(fontFile).fileName();
    QFile::remove(added);
    QFile::copy(fontFile, added);
    report("added_hold", chooseUsers(w, report, &whole));
    report("added_whole", whole);
    report("added_listed", listed(w, kAddedFamily) && kit.familyFile(kAddedFamily) == added ? 1 : 0);

    QFile::remove(added);
    report("removed_hold", chooseUsers(w, report, &whole));
    report("removed_whole", whole);
    report("removed_gone", !listed(w, kAddedFamily) && kit.familyFile(kAddedFamily).isEmpty() ? 1 : 0);
}

} // namespace benchfontchange
