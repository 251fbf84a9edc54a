#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>

#include <fontconfig/fontconfig.h>

namespace fonts {

// Where each file's faces, and the fonts having characters of each page of the character
// table (256 code points), stand in fontconfig's font sets: so that a question about one file
// or one rare character is answered from the few fonts it concerns, never by going over every
// installed font (milliseconds each with 20,000 installed). The answers are fontconfig's own.
// The index is made again when fontconfig's fonts change.
//
// Qt asks fontconfig's best match for every face it loads (its rendering settings: hinting,
// antialiasing, subpixel order), with a pattern naming the face's file: fontconfig compares
// every installed font with it, 6 to 9 ms with 20,000 installed, for each family, style and
// size the program draws. fontconfig weighs the file before anything else, so the best match
// is always a face of that file when one is installed: only those are compared here. The
// program's FcFontMatch is match() below (Qt's calls come to it).
class FontSetIndex
{
public:
    static FontSetIndex &instance();

    // What FcFontMatch answers for the pattern.
    FcPattern *match(FcConfig *config, FcPattern *pattern, FcResult *result);
    // What FcFontList(nullptr, pattern, objects) answers, for a pattern that asks for fonts
    // having `ch` (and whatever else it asks): only the fonts having characters of its page
    // are gone over (every font's character set, once, until the pages are indexed).
    FcFontSet *listHaving(char32_t ch, FcPattern *pattern, FcObjectSet *objects);
    // Indexes the installed fonts' files now, so that the first face loaded waits for none of
    // it, and starts indexing their pages on a worker thread (every face's character pages take
    // a few hundred milliseconds with 20,000 installed): the program goes on meanwhile.
    void prepare();
    // Waits until no worker indexes pages (tests, the bench).
    void waitForPages();

    // How many matches were made among the faces of one file, and against every font.
    int fileMatches() const { return m_fileMatches.load(); }
    int wholeMatches() const { return m_wholeMatches.load(); }
    // How many fonts were listed by going over every font's characters, the pages not indexed yet.
    int unindexedLists() const { return m_unindexedLists.load(); }

private:
    FontSetIndex() = default;

    using Pages = QHash<uint, QList<int>>;
    // One of fontconfig's font sets: where each file's faces, and each page's fonts, stand.
    struct SetIndex
    {
        const FcFontSet *set = nullptr;
        int count = -1;
        const FcPattern *first = nullptr;
        const FcPattern *last = nullptr;
        QHash<QByteArray, QList<int>> byFile;
        Pages byPage;
        // The fonts from 0 to pagesUpTo have their pages in byPage.
        int pagesUpTo = 0;
    };
    static bool stillIndexes(const SetIndex &index, const FcFontSet *set);
    // Indexes the set's files (and, with `pagesToo`, its pages) where the index does not tell
    // it yet.
    static void reindex(SetIndex &index, FcFontSet *set, bool pagesToo);
    static void addPages(Pages &pages, FcFontSet *set, int from, int to);
    // The faces of `file` in `set`, in their order there; false when the index no longer
    // tells the set.
    static bool facesOf(const SetIndex &index, FcFontSet *set, const QByteArray &file, QList<FcPattern *> &faces);
    // The config's two sets, their files indexed (under the lock); the pages of its system
    // fonts are given to a worker, the program's own few indexed at once.
    void refresh(FcConfig *config, FcFontSet *const sets[2]);
    // Under the lock: a worker indexes the pages of the config's system fonts.
    void indexPagesAside(FcConfig *config, FcFontSet *set);

    QMutex m_mutex;
    QWaitCondition m_pagesDone;
    SetIndex m_sets[2]; // fontconfig's system fonts, then the fonts added by the program
    const FcFontSet *m_pagesAside = nullptr; // the set a worker indexes the pages of
    int m_workers = 0;
    std::atomic<int> m_fileMatches = 0;
    std::atomic<int> m_wholeMatches = 0;
    std::atomic<int> m_unindexedLists = 0;
};

} // namespace fonts
