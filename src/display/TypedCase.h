#pragma once

#include <QList>
#include <QString>

// The display text as the user typed it, beside the text shown once a case button rewrote it.
// Each part of the typed text knows the part of the shown text it became, so an edit of the
// shown text (a key, a paste, a cut) lands at the same place in the typed text: "Hello World"
// in capitals with "abc" typed after it is "Hello Worldabc" typed. The letters an edit leaves
// alone keep the case they were typed in; the letters it brings are kept as they come.
class TypedCase
{
public:
    // A text set or typed with no case rewrite shown: typed and shown are the same.
    void reset(const QString &text);
    // The shown text after a case button rewrote it: `now` is the shown text upper-cased (or
    // lower-cased). Where `now` is not what the rewrite of each part gives, the typed text
    // stands for the whole shown text: it stays as it is, and an edit within the shown text
    // takes all of it as typed.
    void rewritten(bool upper, const QString &now);
    // The shown text changed to `now`: `removed` characters at `from` gave way to `added`
    // ones (as the text document tells a change). A change of the styles alone changes nothing.
    void edited(int from, int removed, int added, const QString &now);

    const QString &typed() const { return m_typed; }
    const QString &shown() const { return m_shown; }

private:
    // A stretch of the typed text and the stretch of the shown text it became. A linear one has
    // as many characters in both, each standing for its own; any other is one character (or,
    // when a rewrite could not be followed, the whole text) that became a stretch of another
    // length (a "ß" shown as "SS").
    struct Span {
        int typed = 0;
        int shown = 0;
        bool linear = true;
    };
    // Replaces the shown stretch [from, to) by `inserted`, taken as typed. `from` and `to` are
    // widened to the edges of the spans they fall in that are not linear.
    void replace(int from, int to, const QString &inserted);
    void append(QList<Span> &spans, Span span) const;

    QString m_typed;
    QString m_shown;
    QList<Span> m_spans;
    // No rewrite shown since the text was last set: every edit is typed as it is shown.
    bool m_same = true;
};
