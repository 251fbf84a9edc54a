#pragma once

#include "BenchFonts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class FontViewerWindow;

// Folder on a folder of fonts that are not installed, at 1,000, 10,000 and 20,000 fonts, beside
// the real fonts alone and beside 20,000 installed families: how long the window is held, the
// whole time, and how the time grows with the folder; the same folder in a later start after
// one of its fonts changed, and listed again in the same run after a font changed.
namespace benchfolder {

using Report = std::function<void(const char *key, double value)>;

// A folder of n fonts of new families ("Unlisted ..."), made once under the bench's data
// folder and kept. Answers its path.
QString ensureFolder(const QString &dataDir, int n);
// The file of the folder that the measure changes.
QString changedFile(const QString &folder);

// In a measuring child whose main window is shown: Folder on `folder` ("folder_hold" the
// longest hold, "folder_whole" ms, "folder_listed" families, "folder_wrong" families listed
// that are not the folder's); then `changed` (a file of the folder) replaced by a font of
// `newFamily` and Folder on the same folder again ("relist_hold", "relist_whole",
// "relist_right" 1 when the new family is listed, the old one not, and the count held).
void measureFolder(FontViewerWindow *window, const QString &folder, const QString &changed,
                   const QString &newFamily, const Report &report);

// A row of the bench's table, as the bench prints it.
struct Row
{
    QString what;
    double figure;
    QString baselineName;
    double baseline;
    QString target;
    bool over = false;
    double ratio = -1;
};

// Runs a measuring child in a world; `over` tells a child stopped at the time limit, `heldMs`
// then how long it had held the window.
using RunChild = std::function<std::map<QString, double>(const QStringList &args, const bench::World &world,
                                                          bool *over, double *heldMs)>;

// The folder rows at these folder sizes, each child run `tries` times.
std::vector<Row> folderRows(const QString &dataDir, const std::vector<int> &sizes, int tries, const RunChild &run);

} // namespace benchfolder
