#pragma once

#include <functional>

// The styled paste into Identify Fonts: thousands of runs, each in another installed family,
// pasted as another program puts them on the clipboard.
namespace benchpaste {

using Report = std::function<void(const char *key, double value)>;

// In a measuring child whose fonts are a collection of at least `runs` families: pastes an
// HTML text of `runs` paragraphs of about 60 characters, each in another installed family, into
// Identify Fonts and reports "paste_hold" (the longest time the window did not see its events,
// ms), "paste_whole" (until the paste had ended, ms), and the checks "paste_characters" (the
// characters the field holds afterwards) and "paste_names" (the distinct families Identify
// names in it).
void measurePaste(int runs, const Report &report);

} // namespace benchpaste
