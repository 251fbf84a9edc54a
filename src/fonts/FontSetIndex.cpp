/*
 * Stands in for fontconfig's FcFontMatch and answers "fonts having this character" lists from an
 * index, so that neither goes over every installed font. Each of fontconfig's two font sets
 * (system, then application) has a SetIndex mapping each file to its positions in the set and each
 * 256-code-point page to the fonts covering it. Before each use, refresh() compares the index with
 * the set, then extends it when fonts were only appended or rebuilds it otherwise. The system
 * set's pages are built on a detached worker and published under m_mutex, which guards all shared
 * index state; until then listHaving reads every font's character set.
 */
#include "fonts/FontSetIndex.h"

#include "platform/ProgramEnd.h"

#include <QMutexLocker>

#include <thread>

namespace fonts {

namespace {

// A new set of these fonts (each referenced), or nullptr when there are none.
FcFontSet *setOf(const QList<FcPattern *> &fonts)
{
    // An empty list gives nullptr, so callers take their other path: match() compares every font,
    // listHaving() answers an empty set.
    if (fonts.isEmpty())
        return nullptr;
    FcFontSet *set = FcFontSetCreate();
    if (!set)
        return nullptr;
    for (FcPattern *font : fonts) {
        // The new set holds its own reference to each pattern, dropped by FcFontSetDestroy; when
        // the add fails that reference is dropped at once.
        FcPatternReference(font);
        if (!FcFontSetAdd(set, font))
            FcPatternDestroy(font);
    }
    return set;
}

} // namespace

FontSetIndex &FontSetIndex::instance()
{
    // Allocated once and never destroyed, so FcFontMatch calls made while the program ends still
    // reach it.
    static FontSetIndex *index = new FontSetIndex;
    return *index;
}

bool FontSetIndex::stillIndexes(const SetIndex &index, const FcFontSet *set)
{
    if (!set)
        return index.set == nullptr;
    // A set counts as unchanged when it is the same pointer with the same count and the same first
    // and last patterns.
    return index.set == set && index.count == set->nfont
        && index.first == (set->nfont > 0 ? set->fonts[0] : nullptr)
        && index.last == (set->nfont > 0 ? set->fonts[set->nfont - 1] : nullptr);
}

void FontSetIndex::addPages(Pages &pages, FcFontSet *set, int from, int to)
{
    // FcCharSetFirstPage needs the buffer, but only the returned page bases are used.
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    for (int i = from; i < to; ++i) {
        FcCharSet *characters = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch || !characters)
            continue;
        FcChar32 next = 0;
        for (FcChar32 base = FcCharSetFirstPage(characters, map, &next); base != FC_CHARSET_DONE;
             base = FcCharSetNextPage(characters, map, &next)) {
            // `base` is a page's first code point, so base >> 8 is the page number: base 0x0600
            // gives page 6, and font i is appended once for each page it covers.
            pages[uint(base >> 8)].append(i);
        }
    }
}

void FontSetIndex::reindex(SetIndex &index, FcFontSet *set, bool pagesToo)
{
    // Fonts added at the end of a set already indexed (the program's activations) are
    // indexed alone.
    int from = 0;
    // Fonts only appended: with 10 indexed and 12 now, only positions 10 and 11 are indexed, and
    // pagesUpTo is kept so page indexing resumes where it stopped.
    if (set && index.set == set && index.count > 0 && set->nfont > index.count && set->fonts[0] == index.first
        && set->fonts[index.count - 1] == index.last) {
        from = index.count;
    } else {
        index.byFile.clear();
        index.byPage.clear();
        index.pagesUpTo = 0;
    }
    index.set = set;
    // -1 with no set, as in a fresh SetIndex.
    index.count = set ? set->nfont : -1;
    index.first = set && set->nfont > 0 ? set->fonts[0] : nullptr;
    index.last = set && set->nfont > 0 ? set->fonts[set->nfont - 1] : nullptr;
    if (!set)
        return;
    if (from == 0)
        index.byFile.reserve(set->nfont);
    for (int i = from; i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file)
            index.byFile[QByteArray(reinterpret_cast<const char *>(file))].append(i);
    }
    // Only the application set (k == 1) gets its pages here, at once; the system set's are left to
    // indexPagesAside.
    if (pagesToo) {
        addPages(index.byPage, set, index.pagesUpTo, set->nfont);
        index.pagesUpTo = set->nfont;
    }
}

bool FontSetIndex::facesOf(const SetIndex &index, FcFontSet *set, const QByteArray &file, QList<FcPattern *> &faces)
{
    // No set, or a file not in the index, is a valid answer with no faces, not a stale index.
    if (!set)
        return true;
    const auto it = index.byFile.constFind(file);
    if (it == index.byFile.constEnd())
        return true;
    for (int i : *it) {
        FcChar8 *named = nullptr;
        // A stored position that no longer holds that file means the set changed past what
        // stillIndexes checks; false makes the caller rebuild.
        if (i >= set->nfont || FcPatternGetString(set->fonts[i], FC_FILE, 0, &named) != FcResultMatch || !named
            || file != reinterpret_cast<const char *>(named))
            return false;
        faces << set->fonts[i];
    }
    return true;
}

void FontSetIndex::refresh(FcConfig *config, FcFontSet *const sets[2])
{
    for (int k = 0; k < 2; ++k) {
        if (!stillIndexes(m_sets[k], sets[k]))
            reindex(m_sets[k], sets[k], k == 1);
    }
    // The system set's pages lag its count after a full rebuild (pagesUpTo reset to 0), so a
    // worker is started.
    if (sets[0] && m_sets[0].pagesUpTo < sets[0]->nfont)
        indexPagesAside(config, sets[0]);
}

void FontSetIndex::indexPagesAside(FcConfig *config, FcFontSet *set)
{
    // At most one worker per set: later refreshes while it works start none.
    if (m_pagesAside == set)
        return;
    m_pagesAside = set;
    ++m_workers;
    // The worker's reference keeps the configuration, and so its system fonts, as they are
    // (a re-read makes a new configuration; nothing changes a configuration's system fonts).
    FcConfigReference(config);
    const int count = set->nfont;
    // The worker indexes only the `count` fonts present now, and publishes only if the index still
    // describes that same set and count; otherwise its work is dropped.
    std::thread([this, config, set, count] {
        const platform::ProgramEnd::Leavable leavable("the index of the fonts' characters");
        Pages pages;
        addPages(pages, set, 0, count);
        QMutexLocker lock(&m_mutex);
        SetIndex &index = m_sets[0];
        if (index.set == set && index.count == count && index.pagesUpTo < count) {
            index.byPage = std::move(pages);
            index.pagesUpTo = count;
        }
        // Cleared so a later set, or this set after a rebuild, can be given a worker.
        if (m_pagesAside == set)
            m_pagesAside = nullptr;
        --m_workers;
        m_pagesDone.wakeAll();
        lock.unlock();
        // The configuration reference is released after the lock is let go.
        FcConfigDestroy(config);
    }).detach();
}

void FontSetIndex::prepare()
{
    FcConfig *config = FcConfigReference(nullptr);
    if (!config)
        return;
    FcFontSet *const sets[2] = {FcConfigGetFonts(config, FcSetSystem), FcConfigGetFonts(config, FcSetApplication)};
    {
        QMutexLocker lock(&m_mutex);
        refresh(config, sets);
    }
    FcConfigDestroy(config);
}

void FontSetIndex::waitForPages()
{
    QMutexLocker lock(&m_mutex);
    // Looping guards against spurious wakeups; each worker wakes all waiters once it finishes.
    while (m_workers > 0)
        m_pagesDone.wait(&m_mutex);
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
    // Only a pattern naming exactly one file takes the narrow path; a second FC_FILE value sends
    // it to the whole match.
    if (pattern && FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch && file
        && FcPatternGet(pattern, FC_FILE, 1, &second) != FcResultMatch) {
        const QByteArray wanted(reinterpret_cast<const char *>(file));
        QList<FcPattern *> found;
        QMutexLocker lock(&m_mutex);
        refresh(config, named);
        for (int k = 0; k < 2; ++k) {
            QList<FcPattern *> inSet;
            if (!facesOf(m_sets[k], named[k], wanted, inSet)) {
                // The index is emptied so reindex rebuilds it entirely, then the faces are looked
                // up again.
                m_sets[k] = SetIndex();
                reindex(m_sets[k], named[k], k == 1);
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
        // Missing sets are left out, so FcFontSetMatch receives only valid sets, possibly none.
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
        refresh(config, named);
        for (int k = 0; k < 2; ++k) {
            // Pages not yet indexed for this set: every font's character set is tested for the
            // exact character instead.
            if (named[k] && m_sets[k].pagesUpTo < named[k]->nfont) {
                // The pages are still being indexed: the fonts having the character, from
                // every font's own character set (a few milliseconds with 20,000 installed).
                ++m_unindexedLists;
                for (int i = 0; i < named[k]->nfont; ++i) {
                    FcCharSet *characters = nullptr;
                    if (FcPatternGetCharSet(named[k]->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch
                        && characters && FcCharSetHasChar(characters, FcChar32(ch)))
                        fonts << named[k]->fonts[i];
                }
                continue;
            }
            // Same page numbering as addPages: U+0627 looks up page 6. A page's fonts need not all
            // have `ch`; FcFontSetList filters them by the pattern.
            const auto it = m_sets[k].byPage.constFind(uint(ch >> 8));
            if (it == m_sets[k].byPage.constEnd())
                continue;
            for (int i : *it) {
                // Positions past the set's current end are skipped.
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
        // An empty set answers "no fonts"; nullptr is left for failure.
        listed = FcFontSetCreate();
    }
    FcConfigDestroy(config);
    return listed;
}

} // namespace fonts

// Every caller's FcFontMatch, Qt's among them, is the one above.
extern "C" FcPattern *FcFontMatch(FcConfig *config, FcPattern *pattern, FcResult *result)
{
    return fonts::FontSetIndex::instance().match(config, pattern, result);
}
