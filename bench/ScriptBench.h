#pragma once

#include "PasteBench.h"

#include <QString>
#include <QStringList>

#include <functional>

class FontViewerWindow;

// The program among the machine's own script fonts (Debian's Noto families of complex scripts)
// beside the bench's collection: the printable list of script families, the Character Sheet's
// and the Keys window's first openings, a line of mixed scripts typed and pasted, a paste of
// one long run, and the memory a printable list leaves behind. Each measure reports
// "started_at" (ms on the monotonic clock every process reads) before the step it times, so
// that a step that never ends can be timed from outside.
namespace benchscripts {

using Report = std::function<void(const char *key, double value)>;

// The family whose entry Qt lays out slowest of all (it does not take that font as supporting
// its script).
inline const QString kThaanaFamily = QStringLiteral("Noto Sans Thaana");
// The Noto families of complex scripts the script list is made of (those installed are listed).
QStringList scriptFamilies();
// The family the Character Sheet and the display window show: a Latin font of the machine's
// that lacks some of the sheet's characters.
inline const QString kTextFamily = QStringLiteral("Noto Sans");
// The eight families of the mixed-scripts paste, each with a run of its own script.
QStringList mixedFamilies();

// The line of mixed scripts: Latin, Thaana, Syriac, CJK, Ethiopic and an emoji.
QString mixedLine();

// Group names in several scripts (Japanese, Chinese, Arabic, Hebrew, Thai, Devanagari, Thaana,
// and one with emoji), as users name their groups.
QStringList scriptGroupNames();

// A group file of these families in the world's Groups folder.
void makeGroup(const QString &home, const QString &name, const QStringList &families);

// The printable list of the families the main window lists, built once in this fresh process
// as File > "Make WYSIWYG List" builds it: "printable_families" (listed), "printable_hold"
// (the longest time the window did not see its events, ms), "printable_whole" (the build, ms)
// and "printable_entries".
void measurePrintable(FontViewerWindow *window, const Report &report);

// The Character Sheet's first opening from the toolbar, the family's sample row selected in
// the main list: "sheet_hold", "sheet_family_shown" (1 when the sheet shows the family).
void measureCharacterSheet(FontViewerWindow *window, const QString &family, const Report &report);
// The Keys window's first opening from the toolbar: "keys_hold".
void measureKeys(FontViewerWindow *window, const Report &report);

// The mixed line typed, one character at a time as keys bring them (a key every 20 ms), into the
// display window (showing kTextFamily, its text selected) or Identify Fonts (its text
// selected): "line_hold" (the longest hold while typing and after), "line_characters"
// (what the area holds), "line_expected".
void measureTypedLine(benchpaste::Into into, const Report &report);
// The same line pasted as plain text: "paste_hold", "paste_whole", "paste_characters",
// "paste_expected" (as benchpaste::pasteAndTime reports them).
void measurePastedLine(benchpaste::Into into, const Report &report);
// One styled run of `characters` characters (words of the letters, so no longer unbroken run
// than the areas take) in `family`, pasted in place of the area's text.
void measureLongRunPaste(int characters, const QString &family, benchpaste::Into into, const Report &report);

// The groups named in several scripts (scriptGroupNames(), each of the script families), made
// in the Groups folder, then shown as a user goes through them: the sidebar listed and drawn ("names_sidebar_hold"), the Group
// Manager opened and each of its pop-ups showing each group, open and closed
// ("names_manager_hold"), the group editor's pop-up choosing each group and its members drawn
// ("names_editor_hold"); "names_hold" is the longest of them (ms).
void measureNames(FontViewerWindow *window, const Report &report);

// With `listFirst`: the printable list of the families the main window lists made and closed,
// resident memory "rss_before", "rss_made" and "rss_closed" (MB), the close's longest hold
// "close_hold" and "printable_entries"; then (with or without the list) a paste of `runs` runs
// of mixed scripts in the eight families of mixedFamilies(), one paragraph, into Identify
// Fonts: "paste_hold", "paste_whole", "paste_characters", "paste_expected".
void measureListThenPaste(FontViewerWindow *window, bool listFirst, int runs, const Report &report);

// The characters of the long pastes: about a third of the half million an area takes.
constexpr int kLongPasteCharacters = 327600;
// A long text as a user pastes it: words of a few letters in paragraphs of about a thousand
// characters, no long unbroken run. Mixed: each word in one of eleven scripts in turn (Latin,
// Hebrew, Arabic, Thaana, Syriac, CJK, Thai, Devanagari, Ethiopic, Khmer and emoji), its
// letters drawn from that script; else Latin words alike. The same for the same arguments.
QString longText(bool mixed, int characters);
// That text pasted as plain text in place of the area's text: "paste_hold", "paste_whole",
// "paste_characters", "paste_expected" (as benchpaste::pasteAndTime reports them).
void measureLongTextPaste(bool mixed, benchpaste::Into into, const Report &report);
// One paragraph of `runs` styled runs of mixed-script words, run k in installed family k modulo
// `families` (the families spread over the whole collection; at most as many as it has),
// pasted in place of the area's text: as above.
void measureMixedRunsPaste(int runs, int families, benchpaste::Into into, const Report &report);

} // namespace benchscripts
