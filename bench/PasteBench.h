#pragma once

#include <functional>

// The styled paste into Identify Fonts: thousands of runs, each in another installed family,
// pasted as another program puts them on the clipboard.
namespace benchpaste {

using Report = std::function<void(const char *key, double value)>;

// How the pasted runs lie: each in a paragraph of its own (a list of samples), or all in one
// paragraph (running text copied from a browser or a word processor, a word or a few in each
// font).
enum class Shape { ParagraphPerRun, OneParagraph };

// In a measuring child whose fonts are a collection of at least `families` families: pastes
// an HTML text of `runs` runs over `families` installed families (run k in family k modulo
// `families`), shaped as `shape` says, into Identify Fonts and reports "paste_hold" (the
// longest time the window did not see its events, ms), "paste_whole" (until the paste had
// ended, ms), and the checks "paste_characters" (the characters the field holds afterwards),
// "paste_expected" (the characters of the pasted text), "paste_runs_in" (the pasted runs found
// in the field in their own family) and "paste_names" (the distinct families Identify names in
// it).
void measurePaste(int runs, int families, Shape shape, const Report &report);

} // namespace benchpaste
