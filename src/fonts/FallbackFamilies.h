#pragma once

#include <QDeadlineTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextLayout>

class QTextDocument;
class QLineEdit;
class QTextEdit;

namespace fonts {

// The short list of installed families that draw the user's own text where the family it is
// set in lacks a character: for each script (for characters of no script, each block of the
// character table), the first few families fontconfig's sorted match gives for that script's
// language and that character, among the installed ones, found once and kept.
//
// Qt is never asked for a fallback: its own (font merging) reads fontconfig's whole sorted list
// and matches every name in it against every installed family, seconds to minutes with
// thousands installed, once for each family, style and script, and it does so whenever a font
// is given more than one family. So every font handed to Qt here draws its own glyphs alone
// (QFont::NoFontMerging), and the characters its family lacks get a format of their own in the
// fallback family. Each such font is loaded for the common script before any layout: Qt then
// keeps that one face for every script, where it would otherwise refuse a face of a script it
// checks for OpenType support (Thaana, Syriac, the Indic scripts...) and search every family.
class FallbackFamilies
{
public:
    static FallbackFamilies &instance();

    // The most families kept for one script.
    static constexpr int kShortList = 3;

    // The short list for the script of `ch` (for a character of no script, for its block):
    // installed families that have `ch`, in fontconfig's order for that script. Found once.
    QStringList familiesFor(char32_t ch);

    // How fallbackRanges() draws the spaces between two words that fall back to one family.
    enum class Spaces {
        // In the text's own font.
        OwnFont,
        // In that family, where it has the space: the words and the spaces between them make one
        // range. Each range is a run that the layout shapes apart, and a line of many words in
        // a script the font lacks would otherwise be a run a word.
        JoinWords,
    };

    // Where `font`'s family lacks characters of `text`: ranges (in UTF-16 positions of the text)
    // whose format names the family that draws them, the first of the short list that has the
    // character. A combining mark, a joiner or a variation selector goes with the character
    // before it. Every font the ranges make (`font` with that family) is loaded as laid out.
    QList<QTextLayout::FormatRange> fallbackRanges(const QString &text, const QFont &font,
                                                   Spaces spaces = Spaces::OwnFont);

    // Makes ready what drawing the characters of `text` from `from` to `to` in `font` (a text
    // format's font, resolved against `base` as laid out) calls for: the short lists, the fonts
    // loaded, and each font's first layout of the script (its shaping tables, the script's line
    // breaks), one script (for characters of no script, one block) at a time, each only once
    // for `seen`, which gains those found. Stops once `deadline` has passed after a script:
    // where it stopped (`to` when done). A long text's first paragraph of many scripts would
    // otherwise do it for every script in one piece, the first time it is laid out.
    // With Lists::EveryScript, the short list of each script is found even where `font` has its
    // characters (a text in many fonts, some of which may lack them); a list costs a fontconfig
    // sort, over every installed font for Latin.
    enum class Lists { AsDrawn, EveryScript };
    qsizetype prepare(const QString &text, qsizetype from, qsizetype to, const QFont &font, const QFont &base,
                      QSet<quint32> &seen, const QDeadlineTimer &deadline, Lists lists = Lists::AsDrawn);

    // `font` drawing its own glyphs alone, loaded for the common script (see above): the font
    // to hand Qt for text in one family. Keep the returned font while text is laid out in it.
    static QFont ownFace(QFont font);
    // Loads `font` (which draws its own glyphs alone) for the common script, before any layout
    // in it: Qt keeps that face for every script then.
    static void prime(const QFont &font);

    // The user's text in a styled document: every paragraph's characters its formats' families
    // lack are drawn in their fallback families (a layout format over the text, never a change
    // of the text's own formats: copying it and naming its fonts still give the user's
    // families). Each run's font is loaded as above before the paragraph is laid out. The
    // document should set its runs NoFontMerging.
    void attach(QTextDocument *document);
    // The same for a styled text area, whose own font (what text typed with no format of its
    // own takes) then draws its own glyphs alone too.
    void attach(QTextEdit *area);
    // The same for a one-line field: its font draws its own glyphs alone, and the characters it
    // lacks are drawn in their fallback families.
    void attach(QLineEdit *field);

    // Forgets the lists (the installed fonts changed).
    void clear();

private:
    FallbackFamilies() = default;
    QStringList findFamilies(char32_t ch);
    // What tells whether `font` (which draws its own glyphs alone) has a character: the font
    // loaded as it is laid out, found by the font itself (its family, size and style), so that
    // one look-up serves every character of a text. The fonts of the text and those of the
    // short lists are kept apart: a text in thousands of fonts goes through the first many
    // times over, and each of its runs asks again for the few fonts that stand in for them.
    enum class Kept { TextFont, ListFont };
    QFontMetricsF coverageOf(const QFont &font, Kept kept);

    // The most fonts kept loaded for coverageOf(), of each kind.
    static constexpr int kMostCovered = 256;
    static constexpr int kMostListFonts = 1024;

    QHash<quint32, QStringList> m_lists; // script or block -> families
    QHash<QFont, QFontMetricsF> m_coverage; // font -> its metrics, the font loaded
    QHash<QFont, QFontMetricsF> m_listCoverage; // the same for the fonts of the short lists
};

} // namespace fonts
