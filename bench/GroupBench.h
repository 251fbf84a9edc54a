#pragma once

#include <QString>

#include <functional>

class FontViewerWindow;

// The group measurements: a member removed from a group of the whole collection in the group
// editor and in the Group Manager, the whole collection copied into an empty group with ">",
// and the "Groups:" line of a selection with thousands of group files.
namespace benchgroups {

// The groups the edits work on, in the world's Groups folder: one holding every family of the
// collection of n, and an empty one to copy into.
void makeEditGroups(const QString &home, int n);
// Adds `count` small group files of four families each, spread over the collection of n.
void makeManyGroups(const QString &home, int n, int count);

using Report = std::function<void(const char *key, double value)>;
// In a measuring child whose main window lists the collection: the edits (median ms of the
// runs): "group_copy" (the whole group, before any remove), "group_add_one" (one member into
// the empty group with ">"), "group_remove_manager",
// "group_remove_editor" (one member), "group_remove_all_manager", "group_remove_all_editor"
// (every member selected; the group written whole again before each), and the counts checked,
// "group_members", "group_copied", "group_removed_manager", "group_removed_editor".
void measureEdits(FontViewerWindow *window, int runs, const Report &report);
// A group of 240,000 lines near the 4 MiB limit (the collection's families over and over,
// sorted as "Add to group:" writes it, then names that are not installed), leaving out the first
// five families of the collection of n, and a small group holding the third of them.
void makeLargeGroup(const QString &home, int n);
// In a measuring child whose main window lists the collection, the group editor shown: the
// longest hold of the window (ms) of "Add to group:" on the large group, the group editor
// showing no group ("large_add_switch_hold": the editor then lists the group) and showing it
// ("large_add_hold"); of UNGROUPED chosen with the large group present ("large_ungrouped_hold",
// "large_ungrouped_listed" families); of "<" in the Group Manager, one family from the small
// group into the large one ("large_copy_hold"); and "large_lines", "large_editor_rows".
void measureLargeGroup(FontViewerWindow *window, const Report &report);
// The "Groups:" line: "groups_line_first" (the first selection, which reads the group files),
// "groups_line" (ms per selection after it, the mean of many).
void measureGroupsLine(FontViewerWindow *window, const Report &report);

} // namespace benchgroups
