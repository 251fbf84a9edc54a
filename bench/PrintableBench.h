#pragma once

#include <QString>

#include <functional>

class FontViewerWindow;

// The printable list of a large collection: how long its build holds the window, and how soon
// Esc stops it.
namespace benchprintable {

using Report = std::function<void(const char *key, double value)>;

// The group the printable list of a part of a large collection is built from: `members`
// families spread over the collection of n, in the world's Groups folder.
extern const char *const kPartGroup;
void makePartGroup(const QString &home, int n, int members);

// In a measuring child whose main window lists the collection: the printable list of every
// listed family, built once in this fresh process as File > "Make WYSIWYG List" builds it.
// Reports "printable_large_families", "printable_large_hold" (the longest time the window did
// not see its events, ms, until the list window is up and drawn), "printable_large_whole" (the
// build, ms) and "printable_large_entries" (the entries the list holds); then the list closed
// and made again: "printable_large_again_hold" and "printable_large_again_whole"; then that
// list printed to a PDF file: "printable_large_print" (ms), "printable_large_print_hold" (the
// longest hold while the pages were made ready and drawn) and "printable_large_print_end" (the
// PDF writer's end of the file, where it embeds every font).
void measureHold(FontViewerWindow *window, const Report &report);

// The same build, stopped by an Esc that another thread posts to the progress sheet `atMs`
// after the build's start, as a key the user presses reaches the program; then made again at
// once and stopped again a hundred entries past the first stop (the fonts before it are
// loaded). Reports "printable_large_esc" (the longer of the two times from a press to the
// build's end with its windows closed and deleted, ms), "printable_large_esc_hold_after" (the
// longest hold from the first stop to the end of the second build),
// "printable_large_esc_stopped" (the builds the presses stopped, of 2) and
// "printable_large_esc_left" (the entries left in the list window: none, since each build
// opened it).
void measureEsc(FontViewerWindow *window, double atMs, const Report &report);

// In a measuring child whose main window lists the collection: the printable list of every
// listed family built once, then printed to a PDF file as "Print List..." prints it. Reports
// "print_families", "print_rss_before" (resident MB once the list is built), "print_whole" (the
// print, ms), "print_hold" (the longest hold of the window while it ran), "print_end" (the hold
// after its last breath), "print_peak" (the resident peak while it ran, MB) and "print_pdf" (the
// file's size, MB). With `quitAtMs` >= 0, Ctrl+Q is pressed in the list window that long after
// the print's start instead: "print_quit_hidden" (ms from the press to every window off the
// screen; -1 when one stayed), "print_quit_ended" (ms from the press to the print's end) and
// "print_quit_file" (1 when a PDF was left, which a stopped print must not leave).
void measurePrint(FontViewerWindow *window, double quitAtMs, const Report &report);

} // namespace benchprintable
