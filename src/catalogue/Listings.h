#pragma once

#include "catalogue/CatalogueState.h"
#include "catalogue/GroupListings.h"

#include <QString>
#include <QStringList>

// What the installed listings of the main list compute, without a window: the installed
// families with their files, one location of them, a search, the style and character filters
// and the status line. Rows in, rows out; the window's named methods (listFontsFast,
// searchfonts, ...) call these and fill the controls. The row type and the callbacks are the
// group listings' own.
namespace listings {

using grouplistings::Breath;
using grouplistings::FileOf;
using grouplistings::Listed;
using grouplistings::ListedFamilies;

// The breath of the walk in progress (platform::breathe on its pace): a walk asked to stop
// ends at its caller's next check, soon after.
Breath walkBreath();

// Every installed family, in the order given, with the file of its plain face (a family
// without one keeps an empty file). `breath` is called once per family.
ListedFamilies installedFamilies(const QStringList &installed, const FileOf &fileOf, const Breath &breath = {});

// The families whose file `keep` accepts (a location), in order.
ListedFamilies whereFile(ListedFamilies families, const std::function<bool(const QString &path)> &keep);

// The families whose name holds `findText`, letter case ignored (an empty text finds none).
ListedFamilies matching(ListedFamilies families, const QString &findText);

// A style variant's name: ends with bold, italic, light, ital or bld, or holds " bold",
// " italic", "-bold", "-italic" or " light" (letter case ignored).
bool isStyleVariant(const QString &name);
// A name with a character other than an ASCII letter, a hyphen or a space fails the
// character filter.
bool failsCharacterFilter(const QString &name);
// The families the filters that are on leave in.
ListedFamilies filtered(ListedFamilies families, bool styles, bool characters);

// The status line under the list: "Installed Fonts: 12 (unfiltered)", "User Fonts: ...",
// "System Fonts: ...", "Library Fonts: ...", "Search Results: ..."; "" for another set.
QString statusLine(FontSet set, int count, bool filtered);

} // namespace listings
