#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace fonts {

// A name or phrase the user or a font brought (a group, folder, file or family name, a saved
// phrase), drawn in an interface font: where the font lacks a character, the short list's
// family for its script draws it (FallbackFamilies), never Qt's search over every installed
// family. Every view that shows such text draws it through here: the list boxes' cells, the
// style's item text, menu items and item views (NameStyle).
class NameText
{
public:
    // Draws `text` in the painter's font and pen inside `rect`, placed by the alignment of
    // `flags` (Qt::AlignmentFlag and Qt::TextFlag values). A line too wide for the rectangle
    // shows its start, cut at the end with an ellipsis; with Qt::TextWordWrap the text breaks
    // into lines instead. Mnemonic ampersands are taken out.
    static void draw(QPainter *painter, const QRectF &rect, int flags, const QString &text);
    // The rectangle the ink of `text`'s glyphs covers when draw() draws it in `font` inside
    // `rect` with `flags` (read left to right unless Qt::TextForceRightToLeft is among them):
    // the ink of a taller fallback face, or of marks stacked past a line, may reach out of it.
    static QRectF inkRect(const QFont &font, const QRectF &rect, int flags, const QString &text);
    // The width of `text` on one line, as draw() lays it out in `font`.
    static qreal width(const QString &text, const QFont &font);
    // Whether `font` lacks a character of `text` that a family of the short list has.
    static bool needsFallback(const QString &text, const QFont &font);
    // How many glyphs of `text`, laid out as draw() lays it out in `font`, are the empty box
    // of a font that lacks the character.
    static int missingGlyphs(const QString &text, const QFont &font);

    // How far a line of `text`, laid out as draw() lays it out in `font`, reaches above and
    // below its baseline: the most of the font's ascent and descent and of those of the
    // fallback families its characters take.
    struct Extent {
        qreal ascent = 0;
        qreal descent = 0;
    };
    static Extent lineExtent(const QString &text, const QFont &font);

    // Told of each text draw() draws: the text as shown (cut or not), its empty boxes and the
    // font it is set in. For tests; null by default.
    static std::function<void(const QString &shown, int missingGlyphs, const QFont &font)> drawnHook;
};

} // namespace fonts
