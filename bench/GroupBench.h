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
// The "Groups:" line: "groups_line_first" (the first selection, which reads the group files),
// "groups_line" (ms per selection after it, the mean of many).
void measureGroupsLine(FontViewerWindow *window, const Report &report);

} // namespace benchgroups
