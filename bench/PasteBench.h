#pragma once

#include <QString>

#include <functional>

class QMimeData;
class QTextEdit;

// The styled paste into Identify Fonts and the display window: thousands of runs, each in
// another installed family, or runs naming fonts that are not installed, pasted as another
// program puts them on the clipboard.
namespace benchpaste {

using Report = std::function<void(const char *key, double value)>;

// How the pasted runs lie: each in a paragraph of its own (a list of samples), or all in one
// paragraph (running text copied from a browser or a word processor, a word or a few in each
// font).
enum class Shape { ParagraphPerRun, OneParagraph };

// Where the paste goes: Identify Fonts' sample area, or the display window's text (in place of
// all of it, as a user pastes there).
enum class Into { IdentifyFonts, DisplayWindow };

// In a measuring child whose fonts are a collection of at least `families` families: pastes
// an HTML text of `runs` runs over `families` installed families (run k in family k modulo
// `families`), shaped as `shape` says, into the area `into` names and reports "paste_hold"
// (the longest time the window did not see its events, ms), "paste_whole" (until the paste had
// ended, ms), and the checks "paste_characters" (the characters the field holds afterwards),
// "paste_expected" (the characters of the pasted text), "paste_runs_in" (the pasted runs found
// in the field in their own family) and "paste_names" (the distinct families Identify names in
// it).
void measurePaste(int runs, int families, Shape shape, Into into, const Report &report);

// The same for a paste that names fonts that are not installed, as one copied from a web page
// or a word processor does: `runs` runs in a paragraph, each in a family of its own that is
// not installed, into Identify Fonts. Reports "paste_hold", "paste_whole", "paste_characters",
// "paste_expected", "paste_runs_in" (the characters drawn in the area's own font) and
// "paste_names" (the distinct families Identify names: the area's own alone).
void measureAbsentFontsPaste(int runs, const Report &report);

// Puts `data` on the clipboard and pastes it into `area` (shown, its text selected as the caller
// chose), timing the window: reports "started_at" (when the paste began, ms on the monotonic
// clock), "paste_hold", "paste_whole", "paste_characters" and "paste_expected" (the caller's
// count of the characters pasted) as measurePaste does.
void pasteAndTime(QTextEdit *area, QMimeData *data, int expectedCharacters, const Report &report);

} // namespace benchpaste
