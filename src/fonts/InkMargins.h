#pragma once

#include <QMarginsF>
#include <QObject>
#include <QSizeF>

class QFont;
class QString;
class QTextBlock;
class QTextEdit;

namespace fonts {

// Keeps every glyph of a text area's text drawn whole. A glyph's ink may reach past its advance:
// the slant of an italic, a swash, a hook that reaches back under the letter before. Qt aligns
// lines by their advances, so the last glyph of a right-aligned line, or the first of a
// left-aligned one, would be cut at the area's edge. The area's side margins are widened by the
// farthest any glyph of its text reaches past its advance on that side, measured from the ink
// of the glyph each character's font has for it (the fallback family's, where the text's
// fallback highlighting gives one: attach the fallback families first), each font's glyph once,
// without shaping the text a second time; they follow every change of the text, its fonts and
// its styles. A change of the margins joins the edit that called for it, so undo
// takes both back at once; for that, what is typed in a row goes in as one edit, as Qt's own
// typing does for undo. Text put into a paragraph is measured alone, the paragraph whole only
// when something in it was taken away or changed; a paste going in by parts sets the margins
// once it is in.
class InkMargins : public QObject
{
    Q_OBJECT
public:
    // Starts keeping the margins of `area`'s document; ends with the area.
    explicit InkMargins(QTextEdit *area);

    // How far the ink of the text's glyphs reaches past their advances: left and right.
    QMarginsF overhang() const;
    // How far the ink of one block's glyphs reaches past their advances (each character's glyph
    // in the font it is drawn in).
    static QMarginsF blockOverhang(const QTextBlock &block);
    // How far the ink of `text`, shaped on one line in `font` alone, reaches above the font's
    // ascent (top) and below its descent (bottom): subscripts and stacked marks that a line of
    // the font's own height leaves no room for.
    static QMarginsF lineInk(const QString &text, const QFont &font);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void measure(int from, int removed, int added);
    void measureChange(int from, int removed, int added);
    void apply();
    // The margins the text calls for (left and right).
    QMarginsF margins() const;
    // What a typed key does to the text.
    enum class Typing { Prints, Erases, BreaksLine };
    // Whether a key typed now goes on with the typing before it, as Qt's own undo joins typed
    // keys: nothing else changed the text or moved the caret since, nothing is selected, and it
    // adds (or takes away) characters as the key before it did, which replaced no selection.
    bool typingGoesOn(Typing typing) const;

    QTextEdit *m_area;
    // The margin the document has on each side when no ink reaches past an advance.
    qreal m_base;
    bool m_applying = false;
    // The changed text waits for its layout until the margins it calls for are set.
    bool m_pageHeld = false;
    QSizeF m_heldPageSize;
    // The key being typed into the area inside its edit, and where the last one left the text.
    bool m_typing = false;
    struct Typed {
        int revision = -1;
        int position = -1;
        Typing typing = Typing::Prints;
        bool replacedSelection = false;
    } m_typed;
};

} // namespace fonts
