#include "display/TypedCase.h"

#include <QStringView>

#include <algorithm>

void TypedCase::reset(const QString &text)
{
    m_typed = text;
    m_shown = text;
    m_spans.clear();
    append(m_spans, {int(text.size()), int(text.size()), true});
    m_same = true;
}

void TypedCase::rewritten(bool upper, const QString &now)
{
    const auto rewrite = [upper](QStringView part) { return upper ? part.toString().toUpper() : part.toString().toLower(); };
    QList<Span> next;
    QString expected;
    expected.reserve(now.size());
    int at = 0;
    for (const Span &span : std::as_const(m_spans)) {
        const QStringView part = QStringView(m_shown).mid(at, span.shown);
        at += span.shown;
        const QString whole = rewrite(part);
        expected += whole;
        // As many characters after the rewrite: each stands for its own (no character of a
        // case grows and another shrinks to make up for it).
        if (!span.linear || whole.size() == part.size()) {
            append(next, {span.typed, int(whole.size()), span.linear});
            continue;
        }
        // Some character grew ("ß" as "SS"): each character on its own.
        for (qsizetype i = 0; i < part.size();) {
            const qsizetype length = part.at(i).isHighSurrogate() && i + 1 < part.size() && part.at(i + 1).isLowSurrogate() ? 2 : 1;
            const qsizetype shown = rewrite(part.mid(i, length)).size();
            append(next, {int(length), int(shown), shown == length});
            i += length;
        }
    }
    if (now.isEmpty()) {
        reset(now);
        return;
    }
    if (expected == now) {
        m_spans = next;
    } else {
        // Not the rewrite of each part: the typed text stands for the whole shown text.
        m_spans.clear();
        append(m_spans, {int(m_typed.size()), int(now.size()), false});
    }
    m_shown = now;
    m_same = false;
}

void TypedCase::edited(int from, int removed, int added, const QString &now)
{
    if (m_same) {
        reset(now);
        return;
    }
    if (now == m_shown)
        return;
    const qsizetype before = m_shown.size();
    // The change as the document told it, where it agrees with the two texts; else the stretch
    // where they differ.
    bool agrees = from >= 0 && from <= before && removed >= 0;
    if (agrees) {
        removed = int(std::min<qsizetype>(removed, before - from));
        added = int(now.size() - before + removed);
        agrees = added >= 0 && from + added <= now.size()
            && QStringView(m_shown).left(from) == QStringView(now).left(from)
            && QStringView(m_shown).mid(from + removed) == QStringView(now).mid(from + added);
    }
    if (!agrees) {
        const qsizetype shorter = std::min(before, now.size());
        qsizetype head = 0;
        while (head < shorter && m_shown.at(head) == now.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && m_shown.at(before - 1 - tail) == now.at(now.size() - 1 - tail))
            ++tail;
        from = int(head);
        removed = int(before - head - tail);
    }
    replace(from, from + removed, now);
}

void TypedCase::replace(int from, int to, const QString &now)
{
    // An edit that touches a character shown in another length takes all of it.
    int at = 0;
    for (const Span &span : std::as_const(m_spans)) {
        const int end = at + span.shown;
        if (!span.linear) {
            if (at < from && from < end)
                from = at;
            if (at < to && to < end)
                to = end;
        }
        at = end;
    }
    // Where the two edges lie in the typed text.
    const auto typedAt = [this](int position) {
        int shown = 0;
        int typed = 0;
        for (const Span &span : std::as_const(m_spans)) {
            if (position < shown + span.shown)
                return typed + (span.linear ? position - shown : 0);
            shown += span.shown;
            typed += span.typed;
            if (position == shown)
                return typed;
        }
        return typed;
    };
    const int typedFrom = typedAt(from);
    const int typedTo = typedAt(to);

    const QString inserted = now.mid(from, to - from + (now.size() - m_shown.size()));
    QList<Span> next;
    at = 0;
    for (const Span &span : std::as_const(m_spans)) {
        const int end = at + span.shown;
        if (end <= from)
            append(next, span);
        else if (at < from)
            append(next, {from - at, from - at, true});
        at = end;
    }
    append(next, {int(inserted.size()), int(inserted.size()), true});
    at = 0;
    for (const Span &span : std::as_const(m_spans)) {
        const int end = at + span.shown;
        if (at >= to)
            append(next, span);
        else if (end > to)
            append(next, {end - to, end - to, true});
        at = end;
    }
    m_typed = m_typed.left(typedFrom) + inserted + m_typed.mid(typedTo);
    m_shown = now;
    m_spans = next;
}

void TypedCase::append(QList<Span> &spans, Span span) const
{
    if (span.typed == 0 && span.shown == 0)
        return;
    if (span.linear && !spans.isEmpty() && spans.last().linear) {
        spans.last().typed += span.typed;
        spans.last().shown += span.shown;
        return;
    }
    spans << span;
}
