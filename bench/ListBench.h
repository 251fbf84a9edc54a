#pragma once

#include <QString>

#include <functional>

class FontViewerWindow;

// The measurements of rows leaving or joining lists in bulk: Install of a whole folder, a
// second Shift-click in the main list, and another program's saves of a group shown in the
// main list, the group editor and the Group Manager at once.
namespace benchlists {

using Report = std::function<void(const char *key, double value)>;

// A folder of n single-face families that are not installed ("Bulk 00000"...), made once.
void makeInstallFolder(const QString &folder, int n);
// The group of every family of the collection of n, in the world's Groups folder.
void makeSavedGroup(const QString &home, int n);

// In a measuring child: `folder` listed, every family chosen, Install pressed:
// "install_hold" (the longest hold of the event loop, ms), "install_whole" (ms),
// "install_listed", "install_left".
void measureInstall(FontViewerWindow *window, const QString &folder, const Report &report);
// `folder` listed and every family chosen, for an Install that something outside the process
// interrupts (Ctrl+Q from the X server, a quit signal); answers the families listed.
int chooseFolderFamilies(FontViewerWindow *window, const QString &folder);
// In a measuring child listing the collection: a click on the first family, a Shift-click on
// the last ("shift_first", ms) and one on the middle family ("shift_second", ms), each with its
// repaint; "shift_selected" (families selected after the second), "shift_ranges" (the ranges
// of Qt's selection).
void measureShiftClicks(FontViewerWindow *window, const Report &report);
// In a measuring child: the saved group shown in the main list, the group editor and both sides
// of the Group Manager; another program replaces its file by a rename `saves` times, dropping
// and taking back 200 members in turn: "saves_hold" (the longest hold of any save, ms),
// "saves_hold_median", and what the views list after the last save: "saves_main",
// "saves_editor", "saves_manager".
void measureGroupSaves(FontViewerWindow *window, const QString &home, int saves, const Report &report);

} // namespace benchlists
