#include "fonts/FallbackFamilies.h"

#include "fonts/FontKit.h"
#include "fonts/FontSetIndex.h"
#include "platform/Text.h"
#include "platform/TextArea.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>

namespace fonts {

namespace {

// The language fontconfig knows a script's fonts by. Scripts not listed (Han among them) are
// matched in the user's own language, as fontconfig's default gives it.
const char *languageOf(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Greek: return "el";
    case QChar::Script_Cyrillic: return "ru";
    case QChar::Script_Armenian: return "hy";
    case QChar::Script_Hebrew: return "he";
    case QChar::Script_Arabic: return "ar";
    case QChar::Script_Syriac: return "syr";
    case QChar::Script_Thaana: return "dv";
    case QChar::Script_Devanagari: return "hi";
    case QChar::Script_Bengali: return "bn";
    case QChar::Script_Gurmukhi: return "pa";
    case QChar::Script_Gujarati: return "gu";
    case QChar::Script_Oriya: return "or";
    case QChar::Script_Tamil: return "ta";
    case QChar::Script_Telugu: return "te";
    case QChar::Script_Kannada: return "kn";
    case QChar::Script_Malayalam: return "ml";
    case QChar::Script_Sinhala: return "si";
    case QChar::Script_Thai: return "th";
    case QChar::Script_Lao: return "lo";
    case QChar::Script_Tibetan: return "bo";
    case QChar::Script_Myanmar: return "my";
    case QChar::Script_Georgian: return "ka";
    case QChar::Script_Hangul: return "ko";
    case QChar::Script_Ethiopic: return "am";
    case QChar::Script_Cherokee: return "chr";
    case QChar::Script_Khmer: return "km";
    case QChar::Script_Mongolian: return "mn-cn";
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana: return "ja";
    case QChar::Script_Nko: return "nqo";
    default: return nullptr;
    }
}

// The most characters of a word laid out to make its script's font ready.
constexpr qsizetype kWordPrepared = 32;

bool isEmoji(char32_t ch)
{
    return (ch >= 0x1F000 && ch < 0x1FB00) || (ch >= 0x2600 && ch < 0x27C0);
}

// A character drawn in the font of the one before it: a mark, a joiner, a variation selector,
// an emoji modifier or tag.
bool followsPrevious(char32_t ch)
{
    if (ch == 0x200C || ch == 0x200D || ch == 0x20E3 || (ch >= 0xFE00 && ch <= 0xFE0F) || (ch >= 0xE0100 && ch <= 0xE01EF)
        || (ch >= 0x1F3FB && ch <= 0x1F3FF) || (ch >= 0xE0020 && ch <= 0xE007F))
        return true;
    switch (QChar::category(ch)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// A character no font draws: line ends, controls, the object replacement character.
bool isControl(char32_t ch)
{
    return ch < 0x20 || ch == 0x2028 || ch == 0x2029 || ch == 0xFFFC || QChar::category(ch) == QChar::Other_Control;
}

// The key the short list of a character is kept under: its script, or for a character of no
// script, its block of 128.
quint32 listKey(char32_t ch)
{
    const QChar::Script script = QChar::script(ch);
    if (script > QChar::Script_Common)
        return 0x80000000u | quint32(script);
    return quint32(ch >> 7);
}

// The user's text in a styled document, drawn with the fallback families: a layout format over
// each paragraph (Qt's syntax highlighting), which never changes the text's own formats.
class DocumentFallback : public QSyntaxHighlighter
{
    using Spaces = FallbackFamilies::Spaces;

public:
    explicit DocumentFallback(QTextDocument *document)
        : QSyntaxHighlighter(document)
    {
    }

    // The area's paste that goes in by parts holds its layout: the text is gone over once, when
    // the whole paste is in, before it is laid out.
    void followHeldLayout(platform::TextArea *area)
    {
        m_area = area;
        // The fonts the text held before the paste are let go in the same pass.
        QObject::connect(area, &platform::TextArea::aboutToLayOutHeldText, this, [this] { prune(); });
    }

protected:
    void highlightBlock(const QString &text) override
    {
        if (text.isEmpty() || (m_area && m_area->isPasteGoingIn()))
            return;
        FallbackFamilies &fallback = FallbackFamilies::instance();
        const QTextBlock block = currentBlock();
        const int blockStart = block.position();
        qint64 runs = 0;
        qint64 ranges = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment run = it.fragment();
            if (!run.isValid())
                continue;
            ++runs;
            const QTextCharFormat format = run.charFormat();
            QFont font = format.font();
            font.setStyleStrategy(QFont::NoFontMerging);
            keep(font, format);
            const int start = run.position() - blockStart;
            const int length = qMin<int>(run.length(), int(text.size()) - start);
            if (length <= 0)
                continue;
            // Every run's font draws its own glyphs alone, whatever its format asks.
            QTextCharFormat own;
            own.setFontStyleStrategy(QFont::NoFontMerging);
            if (!(format.fontStyleStrategy() & QFont::NoFontMerging))
                setFormat(start, length, own);
            const QString part = text.mid(start, length);
            // The run's format in each family it falls back to, made once.
            QHash<QString, QTextCharFormat> drawnIn;
            for (const QTextLayout::FormatRange &range : fallback.fallbackRanges(part, font, Spaces::JoinWords)) {
                ++ranges;
                const QStringList families = range.format.fontFamilies().toStringList();
                const QString family = families.value(0);
                auto drawn = drawnIn.constFind(family);
                if (drawn == drawnIn.constEnd()) {
                    // The family is held as its name, not as a list of one name: Qt's format
                    // hash tells names apart but not lists, and would compare the format with
                    // every other that names a list, at every range.
                    QTextCharFormat inFamily = own;
                    inFamily.setProperty(QTextFormat::FontFamilies, family);
                    drawn = drawnIn.insert(family, inFamily);
                    QFont other = font;
                    other.setFamilies(families);
                    keep(other, format);
                }
                setFormat(start + range.start, range.length, *drawn);
            }
        }
        // Qt itemizes a paragraph afresh whenever its layout is asked where a character lies or
        // is drawn (the caret's place, every paint), unless the layout keeps what it found, and
        // each itemizing goes over every range given here once for each change of the text's
        // own formats: with thousands of each, a tenth of a second every time. Such a
        // paragraph's layout keeps its items and glyphs (its memory is the text's a few times
        // over).
        if (QTextLayout *layout = block.layout())
            layout->setCacheEnabled(runs * ranges >= kKeptLayout);
        // Fonts the text no longer uses are let go once the kept ones are twice what the text
        // used when they were last counted: a text in more fonts than that is gone over again
        // only after it has doubled, not at every turn.
        if (m_kept.size() > std::max<qsizetype>(kMostKept, 2 * m_inUse) && !m_pruning) {
            m_pruning = true;
            QMetaObject::invokeMethod(this, [this] {
                // Unless a pass over the whole text has let them go since.
                if (m_pruning)
                    prune();
            }, Qt::QueuedConnection);
        }
    }

private:
    static constexpr qsizetype kMostKept = 512;
    // The runs times the ranges that fall back, from which a paragraph's layout keeps what it
    // found (about a millisecond of Qt's itemizing).
    static constexpr qint64 kKeptLayout = 500000;

    // Loads the font for the common script before the paragraph is laid out in it (and the
    // smaller font of a raised or lowered run), and keeps it while the document holds it.
    void keep(const QFont &font, const QTextCharFormat &format)
    {
        if (!m_kept.contains(font)) {
            FallbackFamilies::instance().prime(font);
            m_kept.insert(font);
        }
        const QTextCharFormat::VerticalAlignment align = format.verticalAlignment();
        if (align == QTextCharFormat::AlignSuperScript || align == QTextCharFormat::AlignSubScript) {
            QFont smaller = font;
            if (smaller.pointSize() != -1)
                smaller.setPointSize((smaller.pointSize() * 2) / 3);
            else
                smaller.setPixelSize((smaller.pixelSize() * 2) / 3);
            if (!m_kept.contains(smaller)) {
                FallbackFamilies::instance().prime(smaller);
                m_kept.insert(smaller);
            }
        }
    }

    // Lets go of the fonts the text no longer uses: the whole text is gone over again (those it
    // uses stay loaded meanwhile).
    void prune()
    {
        // No other pass is called for while this one counts the fonts in use.
        m_pruning = true;
        const QSet<QFont> old = std::exchange(m_kept, {});
        rehighlight();
        m_inUse = m_kept.size();
        m_pruning = false;
        Q_UNUSED(old);
    }

    QSet<QFont> m_kept;
    // The fonts the text used when they were last counted.
    qsizetype m_inUse = 0;
    bool m_pruning = false;
    QPointer<platform::TextArea> m_area;
};

// Keeps a styled area's own font drawing its own glyphs alone: text typed with no format of
// its own takes it.
class AreaFont : public QObject
{
public:
    explicit AreaFont(QTextEdit *area)
        : QObject(area)
        , m_area(area)
    {
        area->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_area && event->type() == QEvent::FontChange && m_area->font().styleStrategy() != QFont::NoFontMerging)
            QMetaObject::invokeMethod(this, [this] { apply(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void apply()
    {
        if (!m_area)
            return;
        m_font = FallbackFamilies::instance().ownFace(m_area->font());
        if (m_area->font().styleStrategy() != QFont::NoFontMerging)
            m_area->setFont(m_font);
    }

    QPointer<QTextEdit> m_area;
    QFont m_font;
};

// A one-line field: its font draws its own glyphs alone, and the characters it lacks are given
// their fallback families as formats of the field's line (the way an input method formats the
// text it composes), set again after each change of the text.
class FieldFallback : public QObject
{
public:
    explicit FieldFallback(QLineEdit *field)
        : QObject(field)
        , m_field(field)
    {
        field->installEventFilter(this);
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { update(); });
        applyFont();
        update();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A field being destroyed is a QLineEdit no more: it has nothing left to draw.
        if (watched != parent() || !qobject_cast<QLineEdit *>(watched))
            return false;
        if (event->type() == QEvent::FontChange && !m_settingFont) {
            QMetaObject::invokeMethod(this, [this] {
                applyFont();
                update();
            }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::InputMethod && !m_updating) {
            // While an input method composes, the line shows its formats; ours come back after.
            const auto *method = static_cast<QInputMethodEvent *>(event);
            m_composing = !method->preeditString().isEmpty();
            if (!m_composing)
                QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void applyFont()
    {
        if (!m_field)
            return;
        m_font = FallbackFamilies::instance().ownFace(m_field->font());
        if (m_field->font().styleStrategy() != QFont::NoFontMerging) {
            m_settingFont = true;
            m_field->setFont(m_font);
            m_settingFont = false;
        }
    }

    void update()
    {
        if (!m_field || m_updating || m_composing)
            return;
        const QString text = m_field->text();
        // Words of one fallback family with spaces between them make one range: each range is
        // a run the line lays out and draws apart at every paint.
        const QList<QTextLayout::FormatRange> ranges =
            FallbackFamilies::instance().fallbackRanges(text, m_field->font(), FallbackFamilies::Spaces::JoinWords);
        // The fonts of the fallback families are kept loaded while the line holds them.
        QSet<QFont> kept;
        QSet<QString> families;
        for (const QTextLayout::FormatRange &range : ranges) {
            const QStringList family = range.format.fontFamilies().toStringList();
            if (families.contains(family.value(0)))
                continue;
            families.insert(family.value(0));
            QFont font = m_field->font();
            font.setFamilies(family);
            kept.insert(FallbackFamilies::ownFace(font));
        }
        m_kept = kept;
        if (ranges.isEmpty() && !m_sent)
            return;
        // The line's formats are placed from the cursor; an event with no composition and no
        // text to commit changes nothing else.
        const int cursor = m_field->cursorPosition();
        QList<QInputMethodEvent::Attribute> attributes;
        for (const QTextLayout::FormatRange &range : ranges)
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, range.start - cursor, range.length,
                                                       range.format);
        m_sent = !ranges.isEmpty();
        if (attributes.isEmpty())
            attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, 0, QTextCharFormat());
        m_updating = true;
        QInputMethodEvent event(QString(), attributes);
        QCoreApplication::sendEvent(m_field, &event);
        m_updating = false;
    }

    QPointer<QLineEdit> m_field;
    QFont m_font;
    QSet<QFont> m_kept;
    bool m_sent = false;
    bool m_updating = false;
    bool m_settingFont = false;
    bool m_composing = false;
};

} // namespace

FallbackFamilies &FallbackFamilies::instance()
{
    static FallbackFamilies *families = [] {
        auto *made = new FallbackFamilies;
        // The lists follow the installed fonts.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [made] { made->clear(); });
        return made;
    }();
    return *families;
}

void FallbackFamilies::clear()
{
    m_lists.clear();
    m_coverage.clear();
    m_listCoverage.clear();
}

QStringList FallbackFamilies::familiesFor(char32_t ch)
{
    const quint32 key = listKey(ch);
    auto it = m_lists.constFind(key);
    if (it != m_lists.constEnd())
        return *it;
    const QStringList found = findFamilies(ch);
    m_lists.insert(key, found);
    return found;
}

QStringList FallbackFamilies::findFamilies(char32_t ch)
{
    QStringList families;
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return families;
    FcCharSet *wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, FcChar32(ch));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
    const char *language = isEmoji(ch) ? "und-zsye" : languageOf(QChar::script(ch));
    if (language) {
        FcLangSet *languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8 *>(language));
        FcPatternAddLangSet(pattern, FC_LANG, languages);
        FcLangSetDestroy(languages);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    FcFontSet *sorted = nullptr;
    const QChar::Script script = QChar::script(ch);
    if (script == QChar::Script_Latin || script == QChar::Script_Greek || script == QChar::Script_Cyrillic
        || (script <= QChar::Script_Common && ch < 0x0370)) {
        // Most fonts have these characters: fontconfig sorts all of them (15 to 55 ms with
        // 20,000 installed). A character of no script in another script's block (the Arabic
        // tatweel, the Devanagari danda, the Thai currency sign) is had by that script's few
        // fonts, as the script's letters are.
        sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    } else {
        // Few fonts have a character of another script: fontconfig lists those that have it
        // (from the fonts having characters of its page alone) and sorts them alone, in the
        // order it sorts all.
        FcPattern *having = FcPatternCreate();
        FcCharSet *one = FcCharSetCreate();
        FcCharSetAddChar(one, FcChar32(ch));
        FcPatternAddCharSet(having, FC_CHARSET, one);
        FcCharSetDestroy(one);
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                                FC_LANG, FC_CHARSET, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_SPACING,
                                                FC_SCALABLE, FC_COLOR, FC_VARIABLE, FC_FOUNDRY,
#ifdef FC_ORDER
                                                FC_ORDER,
#endif
                                                static_cast<char *>(nullptr));
        FcFontSet *listed = FontSetIndex::instance().listHaving(ch, having, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(having);
        if (listed) {
            FcFontSet *sets[] = {listed};
            sorted = FcFontSetSort(nullptr, sets, 1, pattern, FcFalse, nullptr, &result);
            FcFontSetDestroy(listed);
        }
    }
    FcPatternDestroy(pattern);
    if (!sorted)
        return families;
    QSet<QString> seen;
    FontKit &kit = FontKit::instance();
    for (int i = 0; i < sorted->nfont && families.size() < kShortList; ++i) {
        FcCharSet *has = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !has
            || !FcCharSetHasChar(has, FcChar32(ch)))
            continue;
        FcChar8 *name = nullptr;
        if (FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name)
            continue;
        const QString family = kit.familyName(QString::fromUtf8(reinterpret_cast<const char *>(name)));
        if (family.isEmpty() || seen.contains(family.toCaseFolded()))
            continue;
        seen.insert(family.toCaseFolded());
        families << family;
    }
    FcFontSetDestroy(sorted);
    return families;
}

void FallbackFamilies::prime(const QFont &font)
{
    QFontMetricsF(font).height();
}

QFont FallbackFamilies::ownFace(QFont font)
{
    font.setStyleStrategy(QFont::NoFontMerging);
    prime(font);
    return font;
}

QFontMetricsF FallbackFamilies::coverageOf(const QFont &font, Kept kept)
{
    // Asked of the font as it is laid out, so that the face it draws with is loaded once for
    // both (each face Qt loads has it go over every installed family's name).
    QHash<QFont, QFontMetricsF> &cache = kept == Kept::TextFont ? m_coverage : m_listCoverage;
    auto it = cache.constFind(font);
    if (it == cache.constEnd()) {
        if (cache.size() >= (kept == Kept::TextFont ? kMostCovered : kMostListFonts))
            cache.clear();
        it = cache.insert(font, QFontMetricsF(ownFace(font)));
    }
    return *it;
}

QList<QTextLayout::FormatRange> FallbackFamilies::fallbackRanges(const QString &text, const QFont &font, Spaces spaces)
{
    QList<QTextLayout::FormatRange> ranges;
    if (text.isEmpty())
        return ranges;
    QFont own = font;
    own.setStyleStrategy(QFont::NoFontMerging);
    // Each font the text may be drawn in is found once for the text, not once a character.
    const QFontMetricsF ownCoverage = coverageOf(own, Kept::TextFont);
    QHash<QString, QFontMetricsF> candidates; // a fallback family -> `own` in it
    const auto candidateHas = [&](const QString &family, char32_t ch) {
        auto it = candidates.constFind(family);
        if (it == candidates.constEnd()) {
            QFont other = own;
            other.setFamilies({family});
            it = candidates.insert(family, coverageOf(other, Kept::ListFont));
        }
        return it->inFontUcs4(uint(ch));
    };
    // The families the text falls back to, by their place in `families` (0: the font's own).
    QStringList families{QString()};
    int current = 0; // the family of the range being built
    int rangeStart = 0;
    int lastFamily = 0; // the family of the last range
    const auto close = [&](int end) {
        if (current != 0 && end > rangeStart) {
            // Spaces alone between this range and the last, in one family that has the space.
            if (spaces == Spaces::JoinWords && current == lastFamily && !ranges.isEmpty()) {
                QTextLayout::FormatRange &last = ranges.last();
                const int lastEnd = last.start + last.length;
                if (std::all_of(text.begin() + lastEnd, text.begin() + rangeStart,
                                [](QChar c) { return c == QLatin1Char(' '); })
                    && candidateHas(families.at(current), U' ')) {
                    last.length = end - last.start;
                    return;
                }
            }
            lastFamily = current;
            QTextLayout::FormatRange range;
            range.start = rangeStart;
            range.length = end - rangeStart;
            range.format.setFontFamilies(QStringList{families.at(current)});
            range.format.setFontStyleStrategy(QFont::NoFontMerging);
            ranges << range;
        }
    };
    // Each distinct character is decided once per text; the first 128 at once.
    std::array<qint8, 128> ascii;
    ascii.fill(-1);
    QHash<char32_t, int> decided;
    const auto decide = [&](char32_t ch) {
        if (ownCoverage.inFontUcs4(uint(ch)))
            return 0;
        for (const QString &candidate : familiesFor(ch)) {
            if (candidateHas(candidate, ch)) {
                const qsizetype known = families.indexOf(candidate);
                if (known >= 0)
                    return int(known);
                families << candidate;
                return int(families.size() - 1);
            }
        }
        return 0;
    };
    char32_t lastBase = 0;      // the last character that took a family of its own
    int lastBaseFamily = 0;
    for (qsizetype i = 0; i < text.size();) {
        const int at = int(i);
        const char32_t ch = platform::text::nextCodePoint(text, i, text.size());
        int family = 0;
        if (ch < 128 && ascii[ch] >= 0) {
            family = ascii[ch];
        } else if (isControl(ch)) {
            family = 0;
        } else if (followsPrevious(ch)) {
            family = current;
        } else if (ch == lastBase) {
            family = lastBaseFamily;
        } else {
            if (ch < 128 && families.size() < 127) {
                ascii[ch] = qint8(decide(ch));
                family = ascii[ch];
            } else {
                auto known = decided.constFind(ch);
                if (known == decided.constEnd())
                    known = decided.insert(ch, decide(ch));
                family = *known;
            }
            lastBase = ch;
            lastBaseFamily = family;
        }
        if (family != current) {
            close(at);
            current = family;
            rangeStart = at;
        }
    }
    close(int(text.size()));
    // Every font the ranges make was loaded for the common script when its characters were
    // looked up (coverageOf).
    return ranges;
}

qsizetype FallbackFamilies::prepare(const QString &text, qsizetype from, qsizetype to, const QFont &font,
                                   const QFont &base, QSet<quint32> &seen, const QDeadlineTimer &deadline, Lists lists)
{
    QFont laidOut = font.resolve(base);
    laidOut.setStyleStrategy(QFont::NoFontMerging);
    to = std::min(to, text.size());
    quint32 lastKey = 0xFFFFFFFFu;
    for (qsizetype i = std::max<qsizetype>(0, from); i < to;) {
        const qsizetype at = i;
        const char32_t ch = platform::text::nextCodePoint(text, i, to);
        if (isControl(ch) || followsPrevious(ch))
            continue;
        const quint32 key = listKey(ch);
        if (key == lastKey)
            continue;
        lastKey = key;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The character's list (for a text in many fonts, even where this font has the
        // character: another font of the text may lack it), the font's own face and the first
        // family of the list that has it, found and loaded as the text's drawing finds them;
        // then its word laid out as the text's layout will, in the family that draws it.
        if (lists == Lists::EveryScript)
            familiesFor(ch);
        qsizetype wordEnd = i;
        while (wordEnd < to && wordEnd - at < kWordPrepared && !text.at(wordEnd).isSpace())
            ++wordEnd;
        const QString word = text.mid(at, wordEnd - at);
        QList<QTextLayout::FormatRange> ranges = fallbackRanges(text.mid(at, i - at), font);
        for (QTextLayout::FormatRange &range : ranges)
            range.length = int(word.size()) - range.start;
        QTextLayout layout(word, laidOut);
        layout.setFormats(ranges);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        if (deadline.hasExpired())
            return i;
    }
    return to;
}

// What attach() gives a document, an area or a field (found again by this name).
const QString kAttached = QStringLiteral("quillory-fallback-families");

void FallbackFamilies::attach(QTextDocument *document)
{
    if (!document || document->findChild<QObject *>(kAttached, Qt::FindDirectChildrenOnly))
        return;
    (new DocumentFallback(document))->setObjectName(kAttached);
}

void FallbackFamilies::attach(QTextEdit *area)
{
    if (!area || area->findChild<QObject *>(kAttached, Qt::FindDirectChildrenOnly))
        return;
    (new AreaFont(area))->setObjectName(kAttached);
    QTextDocument *document = area->document();
    if (document->findChild<QObject *>(kAttached, Qt::FindDirectChildrenOnly))
        return;
    auto *fallback = new DocumentFallback(document);
    fallback->setObjectName(kAttached);
    if (auto *styled = qobject_cast<platform::TextArea *>(area))
        fallback->followHeldLayout(styled);
}

void FallbackFamilies::attach(QLineEdit *field)
{
    if (!field || field->findChild<QObject *>(kAttached, Qt::FindDirectChildrenOnly))
        return;
    (new FieldFallback(field))->setObjectName(kAttached);
}

} // namespace fonts
