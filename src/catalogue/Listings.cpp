/*
 * Turns lists of installed font families into the rows the main list shows, and builds the status
 * line under it. installedFamilies pairs each name with its file, and whereFile, matching and
 * filtered each take rows by value and return the survivors in their original order, so a caller
 * can chain them. walkBreath gives a callback that counts its own calls.
 */
#include "catalogue/Listings.h"

#include "platform/Text.h"
#include "platform/Walk.h"

#include <algorithm>

namespace listings {

namespace {

// Removes every row the predicate accepts and keeps the order of those left (erase after
// remove_if).
template<typename Pred>
ListedFamilies removeWhere(ListedFamilies families, Pred pred)
{
    families.erase(std::remove_if(families.begin(), families.end(), pred), families.end());
    return families;
}

} // namespace

Breath walkBreath()
{
    // Each Breath keeps its own counter, so breathe sees 1, 2, 3, … for the calls made through
    // that one Breath.
    return [calls = qsizetype(0)]() mutable { platform::breathe(++calls); };
}

ListedFamilies installedFamilies(const QStringList &installed, const FileOf &fileOf, const Breath &breath)
{
    ListedFamilies families;
    families.reserve(size_t(installed.size()));
    for (const QString &name : installed) {
        // fileOf is asked once per name, in the list's order.
        families.push_back({name, fileOf(name)});
        if (breath)
            breath();
    }
    return families;
}

ListedFamilies whereFile(ListedFamilies families, const std::function<bool(const QString &path)> &keep)
{
    return removeWhere(std::move(families), [&keep](const Listed &family) { return !keep(family.path); });
}

ListedFamilies matching(ListedFamilies families, const QString &findText)
{
    // A result of 0 from inStr counts as no match, so those rows are dropped.
    return removeWhere(std::move(families),
                       [&findText](const Listed &family) { return platform::text::inStr(family.name, findText) == 0; });
}

bool isStyleVariant(const QString &name)
{
    // Letter case is ignored; one lower-cased copy serves every test (the words are ASCII).
    static const QLatin1String kSuffixes[] = {QLatin1String("bold"), QLatin1String("italic"),
                                              QLatin1String("light"), QLatin1String("ital"),
                                              QLatin1String("bld")};
    static const QLatin1String kInside[] = {QLatin1String(" bold"), QLatin1String(" italic"),
                                            QLatin1String("-bold"), QLatin1String("-italic"),
                                            QLatin1String(" light")};
    const QString lower = name.toLower();
    for (const QLatin1String suffix : kSuffixes) {
        // "Roboto-BoldCondensed" has no matching suffix but contains "-bold", so it is a variant;
        // "Arial Bold" ends with "bold".
        if (lower.endsWith(suffix))
            return true;
    }
    for (const QLatin1String inside : kInside) {
        if (lower.contains(inside))
            return true;
    }
    return false;
}

bool failsCharacterFilter(const QString &name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // "Noto Sans 3" fails because of the digit; "Fira-Code Mono" passes.
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-' || u == u' ';
        if (!allowed)
            return true;
    }
    return false;
}

ListedFamilies filtered(ListedFamilies families, bool styles, bool characters)
{
    return removeWhere(std::move(families), [styles, characters](const Listed &family) {
        // A row goes when any filter that is on rejects it; with both off every row stays.
        return (styles && isStyleVariant(family.name)) || (characters && failsCharacterFilter(family.name));
    });
}

QString statusLine(FontSet set, int count, bool filtered)
{
    QString prefix;
    switch (set) {
    case FontSet::All:
        prefix = QStringLiteral("Installed Fonts: ");
        break;
    case FontSet::Users:
        prefix = QStringLiteral("User Fonts: ");
        break;
    case FontSet::System:
        prefix = QStringLiteral("System Fonts: ");
        break;
    case FontSet::Library:
        prefix = QStringLiteral("Library Fonts: ");
        break;
    case FontSet::Search:
        prefix = QStringLiteral("Search Results: ");
        break;
    default:
        return {};
    }
    // Users, 5, false gives "User Fonts: 5 (unfiltered)".
    return prefix + platform::text::str(count)
           + (filtered ? QStringLiteral(" (filtered)") : QStringLiteral(" (unfiltered)"));
}

} // namespace listings
