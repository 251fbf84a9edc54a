/*
 * Picks the colours of the self-painted lists from a QPalette. Each ground first tries the
 * program's fixed light colour, kept only when Base is not dark and the palette's Text meets
 * tones::kTextContrast on it; otherwise it takes a tone from the palette itself. Text colours are
 * then chosen against whichever ground won, so callers must pass the palette the list will
 * actually be painted with.
 */
#include "catalogue/ListColors.h"

#include "platform/Tones.h"

#include <QPalette>

namespace tones = platform::tones;

namespace listcolors {

namespace {

// The program's own light look.
const QColor kNameBand(217, 233, 255);
const QColor kSideRow(223, 228, 234);
const QColor kDropRow(98, 159, 214);
const QColor kMark(128, 128, 128);
const QColor kMemberName(70, 70, 70);

// How much of the palette's Highlight tints a band derived from Base.
constexpr double kBandTints[] = {0.3, 0.2, 0.1};

// A dark Base rejects the light look outright, whatever the contrast; a light Base still needs
// Text to read on this particular ground.
bool lightLookReads(const QPalette &palette, const QColor &ground)
{
    return !tones::isDark(palette, QPalette::Base)
        && tones::contrast(palette.color(QPalette::Text), ground) >= tones::kTextContrast;
}

QColor textOn(const QPalette &palette, const QColor &ground)
{
    const QColor text = palette.color(QPalette::Text);
    return tones::readable(text, ground, text);
}

QColor lesserText(const QPalette &palette, const QColor &ground, const QColor &lightLook)
{
    const QColor text = palette.color(QPalette::Text);
    // A dark Base wants the palette's PlaceholderText, a light one the program's grey; either way
    // the palette's Text is handed to tones::readable as the third choice.
    const QColor wanted = tones::isDark(palette, QPalette::Base) ? palette.color(QPalette::PlaceholderText) : lightLook;
    return tones::readable(wanted, ground, text);
}

} // namespace

QColor sampleGround(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor nameBand(const QPalette &palette)
{
    if (lightLookReads(palette, kNameBand))
        return kNameBand;
    // Base tinted toward Highlight, as far as the text still reads on it.
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Tints are tried strongest first (0.3, then 0.2, then 0.1), and the first mix of Highlight
    // into Base on which Text still reaches kTextContrast wins; if none does, the band is plain
    // Base.
    for (const double tint : kBandTints) {
        const QColor band = tones::mix(base, palette.color(QPalette::Highlight), tint);
        if (tones::contrast(text, band) >= tones::kTextContrast)
            return band;
    }
    return base;
}

QColor nameText(const QPalette &palette)
{
    return textOn(palette, nameBand(palette));
}

QColor sideRow(const QPalette &palette)
{
    // The side tone is kept only while the palette's Text reads on it; otherwise the row falls
    // back to Base.
    const QColor tone = tones::ownTone(kSideRow, palette, QPalette::Base);
    if (tones::contrast(palette.color(QPalette::Text), tone) >= tones::kTextContrast)
        return tone;
    return palette.color(QPalette::Base);
}

QColor sideText(const QPalette &palette)
{
    return textOn(palette, sideRow(palette));
}

QColor dropRow(const QPalette &palette)
{
    if (lightLookReads(palette, kDropRow))
        return kDropRow;
    // Without the light look the drop row is built from Highlight, paired with HighlightedText as
    // the text it must carry.
    return tones::readableGround(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText));
}

QColor dropText(const QPalette &palette)
{
    // The text follows the ground dropRow picks: Text on the light blue, HighlightedText on the
    // Highlight-based row.
    const QColor text = palette.color(lightLookReads(palette, kDropRow) ? QPalette::Text : QPalette::HighlightedText);
    return tones::readable(text, dropRow(palette), text);
}

QColor markText(const QPalette &palette, const QColor &ground)
{
    return lesserText(palette, ground, kMark);
}

QColor memberNameText(const QPalette &palette)
{
    return lesserText(palette, sideRow(palette), kMemberName);
}

} // namespace listcolors
