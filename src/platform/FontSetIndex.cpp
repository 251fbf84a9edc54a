/*
 * Takes over fontconfig's FcFontMatch for the whole process. When a pattern names exactly one font
 * file, only that file's faces are matched. They are found through an index kept for each of the
 * system and application font sets, shared under one mutex. Each index maps a file to its
 * positions in the set and a 256-character page to the fonts covering it. Before use it is checked
 * against the set's pointer, count and end patterns, then rebuilt, or extended when fonts were
 * only appended. listHaving uses the page map to list only fonts that have a character of one
 * page.
 */
#include "platform/FontSetIndex.h"

#include <QMutexLocker>

namespace platform {

namespace {

// A new set of these fonts (each referenced), or nullptr when there are none.
FcFontSet *setOf(const QList<FcPattern *> &fonts)
{
    // No fonts gives nullptr, which match takes as nothing to narrow to and listHaving as an empty
    // result.
    if (fonts.isEmpty())
        return nullptr;
    FcFontSet *set = FcFontSetCreate();
    if (!set)
        return nullptr;
    for (FcPattern *font : fonts) {
        // The set takes over the reference added here, or it is dropped when the add fails, so
        // destroying the set releases only these extra references.
        FcPatternReference(font);
        if (!FcFontSetAdd(set, font))
            FcPatternDestroy(font);
    }
    return set;
}

} // namespace

FontSetIndex &FontSetIndex::instance()
{
    // Never deleted, so no destructor runs at exit.
    static FontSetIndex *index = new FontSetIndex;
    return *index;
}

bool FontSetIndex::stillIndexes(const SetIndex &index, const FcFontSet *set)
{
    if (!set)
        return index.set == nullptr;
    // A cheap identity test: same set, same count, same first and last pattern. facesOf checks
    // each entry it uses as well.
    return index.set == set && index.count == set->nfont
        && index.first == (set->nfont > 0 ? set->fonts[0] : nullptr)
        && index.last == (set->nfont > 0 ? set->fonts[set->nfont - 1] : nullptr);
}

void FontSetIndex::reindex(SetIndex &index, FcFontSet *set)
{
    // Fonts added at the end of a set already indexed (the program's activations) are
    // indexed alone.
    int from = 0;
    // Example: indexed with 100 fonts, the set now has 103 with fonts[0] and fonts[99] unchanged,
    // so from is 100 and only the three new fonts are indexed; otherwise both maps are cleared and
    // rebuilt.
    if (set && index.set == set && index.count > 0 && set->nfont > index.count && set->fonts[0] == index.first
        && set->fonts[index.count - 1] == index.last) {
        from = index.count;
    } else {
        index.byFile.clear();
        index.byPage.clear();
    }
    index.set = set;
    // A count of -1 marks no set, so an empty set still differs from none.
    index.count = set ? set->nfont : -1;
    index.first = set && set->nfont > 0 ? set->fonts[0] : nullptr;
    index.last = set && set->nfont > 0 ? set->fonts[set->nfont - 1] : nullptr;
    if (!set)
        return;
    if (from == 0)
        index.byFile.reserve(set->nfont);
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    for (int i = from; i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        // A position list, since one file can hold several faces.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
            index.byFile[QByteArray(reinterpret_cast<const char *>(file))].append(i);
        FcCharSet *characters = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch || !characters)
            continue;
        FcChar32 next = 0;
        for (FcChar32 base = FcCharSetFirstPage(characters, map, &next); base != FC_CHARSET_DONE;
             base = FcCharSetNextPage(characters, map, &next)) {
            // Each page base is the first code point of a block of 256, so base 0x0400 is filed
            // under page 4.
            index.byPage[uint(base >> 8)].append(i);
        }
    }
}

bool FontSetIndex::facesOf(const SetIndex &index, FcFontSet *set, const QByteArray &file, QList<FcPattern *> &faces)
{
    if (!set)
        return true;
    const auto it = index.byFile.constFind(file);
    if (it == index.byFile.constEnd())
        return true;
    for (int i : *it) {
        FcChar8 *named = nullptr;
        // A position past the set's end, or one whose pattern names another file, shows the index
        // is stale; false makes the caller rebuild it.
        if (i >= set->nfont || FcPatternGetString(set->fonts[i], FC_FILE, 0, &named) != FcResultMatch || !named
            || file != reinterpret_cast<const char *>(named))
            return false;
        faces << set->fonts[i];
    }
    return true;
}

void FontSetIndex::refresh(FcFontSet *const sets[2])
{
    for (int k = 0; k < 2; ++k) {
        if (!stillIndexes(m_sets[k], sets[k]))
            reindex(m_sets[k], sets[k]);
    }
}

void FontSetIndex::prepare()
{
    FcConfig *config = FcConfigReference(nullptr);
    if (!config)
        return;
    FcFontSet *const sets[2] = {FcConfigGetFonts(config, FcSetSystem), FcConfigGetFonts(config, FcSetApplication)};
    {
        QMutexLocker lock(&m_mutex);
        refresh(sets);
    }
    FcConfigDestroy(config);
}

FcPattern *FontSetIndex::match(FcConfig *config, FcPattern *pattern, FcResult *result)
{
    *result = FcResultNoMatch;
    config = FcConfigReference(config);
    if (!config)
        return nullptr;
    FcFontSet *const named[2] = {FcConfigGetFonts(config, FcSetSystem), FcConfigGetFonts(config, FcSetApplication)};
    // The faces of the one file the pattern names, in the order fontconfig goes over them.
    FcChar8 *file = nullptr;
    FcValue second;
    FcFontSet *faces = nullptr;
    // Only a pattern with one FC_FILE value and no second is narrowed; any other goes to the whole
    // sets.
    if (pattern && FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch && file
        && FcPatternGet(pattern, FC_FILE, 1, &second) != FcResultMatch) {
        const QByteArray wanted(reinterpret_cast<const char *>(file));
        QList<FcPattern *> found;
        QMutexLocker lock(&m_mutex);
        refresh(named);
        for (int k = 0; k < 2; ++k) {
            QList<FcPattern *> inSet;
            if (!facesOf(m_sets[k], named[k], wanted, inSet)) {
                // Reset first so reindex starts from 0 instead of extending the stale index.
                m_sets[k] = SetIndex();
                reindex(m_sets[k], named[k]);
                inSet.clear();
                facesOf(m_sets[k], named[k], wanted, inSet);
            }
            found += inSet;
        }
        faces = setOf(found);
    }
    FcPattern *best = nullptr;
    if (faces) {
        // A face of that file beats every other font: the rest need not be compared.
        best = FcFontSetMatch(config, &faces, 1, pattern, result);
        FcFontSetDestroy(faces);
        ++m_fileMatches;
    } else {
        FcFontSet *sets[2];
        int count = 0;
        // Missing sets are left out, so FcFontSetMatch gets a packed array of `count` sets.
        for (FcFontSet *set : named) {
            if (set)
                sets[count++] = set;
        }
        best = FcFontSetMatch(config, sets, count, pattern, result);
        ++m_wholeMatches;
    }
    FcConfigDestroy(config);
    return best;
}

FcFontSet *FontSetIndex::listHaving(char32_t ch, FcPattern *pattern, FcObjectSet *objects)
{
    // As FcFontList does: the configuration brought up to date first.
    if (!FcInitBringUptoDate())
        return nullptr;
    FcConfig *config = FcConfigReference(nullptr);
    if (!config)
        return nullptr;
    FcFontSet *const named[2] = {FcConfigGetFonts(config, FcSetSystem), FcConfigGetFonts(config, FcSetApplication)};
    // The fonts having a character of that page, in their sets' order: fontconfig lists them
    // as it would list every font, those without the character left out.
    QList<FcPattern *> fonts;
    {
        QMutexLocker lock(&m_mutex);
        refresh(named);
        for (int k = 0; k < 2; ++k) {
            // The page of a character is its code point shifted right by 8, as reindex files it.
            const auto it = m_sets[k].byPage.constFind(uint(ch >> 8));
            if (it == m_sets[k].byPage.constEnd())
                continue;
            for (int i : *it) {
                // Positions past the current set's end are skipped.
                if (i < named[k]->nfont)
                    fonts << named[k]->fonts[i];
            }
        }
    }
    FcFontSet *having = setOf(fonts);
    FcFontSet *listed = nullptr;
    if (having) {
        listed = FcFontSetList(config, &having, 1, pattern, objects);
        FcFontSetDestroy(having);
    } else {
        // An empty set instead of nullptr, so nullptr keeps meaning that fontconfig failed.
        listed = FcFontSetCreate();
    }
    FcConfigDestroy(config);
    return listed;
}

} // namespace platform

// Every caller's FcFontMatch, Qt's among them, is the one above.
extern "C" FcPattern *FcFontMatch(FcConfig *config, FcPattern *pattern, FcResult *result)
{
    return platform::FontSetIndex::instance().match(config, pattern, result);
}
