/*
 * Builds TrueType font files for tests by rewriting a committed base face. parseFont splits the
 * base into tagged tables, and makeFont edits some of them: the name table is rebuilt from a
 * FaceSpec, and the character map, metrics, style flags and line heights can also change. It then
 * lays out a new table directory and fixes the whole-font checksum. The collection builders reuse
 * those bytes: makeCollectionFile shifts each font's table offsets, and makeFamiliesCollection
 * points every face at one shared copy of the tables except its own name table. baseFont keeps
 * each base face's bytes in a static cache shared by every call.
 */
#include "support/FontMaker.h"

#include "platform/MacRoman.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <tuple>
#include <vector>

namespace testsupport::FontMaker {

namespace {

// One sfnt table as parseFont found it or makeFont rewrites it: its four-byte tag and a copy of
// its bytes.
struct Table
{
    QByteArray tag;
    QByteArray data;
};

// One name table record before layout; the string offset is only worked out when buildNameTable
// writes the storage area.
struct NameRecord
{
    quint16 platform = 0;
    quint16 encoding = 0;
    quint16 language = 0;
    quint16 nameId = 0;
    QByteArray bytes;
};

// The readers and writers below do no bounds checks, so callers must check that offset plus 2 or 4
// lies inside the array first.
quint16 readU16(const QByteArray &data, int offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(data.constData()) + offset);
}

quint32 readU32(const QByteArray &data, int offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(data.constData()) + offset);
}

void writeU16(QByteArray &data, int offset, quint16 value)
{
    qToBigEndian<quint16>(value, reinterpret_cast<uchar *>(data.data()) + offset);
}

void writeU32(QByteArray &data, int offset, quint32 value)
{
    qToBigEndian<quint32>(value, reinterpret_cast<uchar *>(data.data()) + offset);
}

void appendU16(QByteArray &data, quint16 value)
{
    data.append(char(value >> 8));
    data.append(char(value & 0xff));
}

void appendU32(QByteArray &data, quint32 value)
{
    appendU16(data, quint16(value >> 16));
    appendU16(data, quint16(value & 0xffff));
}

// Sums the data as big-endian 32-bit words, wrapping, as table and font checksums are defined. A
// tail that is not a whole word is padded with zeros: for 6 bytes the first word is summed, then
// the last 2 bytes followed by two zero bytes.
quint32 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    const int whole = data.size() / 4 * 4;
    for (int i = 0; i < whole; i += 4)
        sum += readU32(data, i);
    if (whole < data.size()) {
        QByteArray tail = data.mid(whole);
        tail.append(QByteArray(4 - tail.size(), '\0'));
        sum += readU32(tail, 0);
    }
    return sum;
}

// Fails, leaving version set, when the 12-byte header or the 16-byte records are cut short, or
// when a table runs past the end. It then has to be called with an empty vector, because tables
// already pushed are not removed.
bool parseFont(const QByteArray &font, std::vector<Table> &tables, quint32 &version)
{
    if (font.size() < 12)
        return false;
    version = readU32(font, 0);
    const int count = readU16(font, 4);
    if (font.size() < 12 + 16 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        const int record = 12 + 16 * i;
        const quint32 offset = readU32(font, record + 8);
        const quint32 length = readU32(font, record + 12);
        if (qint64(offset) + length > font.size())
            return false;
        tables.push_back({font.mid(record, 4), font.mid(int(offset), int(length))});
    }
    return true;
}

// Encodes UTF-16 code units as they stand, so characters outside the BMP come out as their
// surrogate pairs.
QByteArray utf16be(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text)
        appendU16(bytes, c.unicode());
    return bytes;
}

// A PostScript name keeps printable ASCII without spaces and the characters it reserves.
QString postScriptName(const QString &family, const QString &style)
{
    // Example: family "Noto Sans" with style "Bold Italic" becomes "NotoSans-BoldItalic". A family
    // left empty after filtering becomes "Fixture", and left(63) caps the length.
    QString base;
    for (QChar c : family) {
        const ushort u = c.unicode();
        if (u > 32 && u < 127 && !QStringLiteral("[](){}<>/%").contains(c))
            base.append(c);
    }
    if (base.isEmpty())
        base = QStringLiteral("Fixture");
    QString name = base + QLatin1Char('-') + QString(style).remove(QLatin1Char(' '));
    return name.left(63);
}

QByteArray buildNameTable(const QByteArray &baseName, const FaceSpec &faceSpec)
{
    const QString &family = faceSpec.family;
    const Style style = faceSpec.style;
    std::vector<NameRecord> records;
    // Keep the base's other Windows records (copyright, version).
    if (baseName.size() >= 6) {
        const int count = readU16(baseName, 2);
        const int storage = readU16(baseName, 4);
        for (int i = 0; i < count && 6 + 12 * (i + 1) <= baseName.size(); ++i) {
            const int r = 6 + 12 * i;
            NameRecord rec{readU16(baseName, r), readU16(baseName, r + 2), readU16(baseName, r + 4),
                           readU16(baseName, r + 6), {}};
            const int length = readU16(baseName, r + 8);
            const int offset = readU16(baseName, r + 10);
            if (rec.platform != 3 || storage + offset + length > baseName.size())
                continue;
            if (rec.nameId == 1 || rec.nameId == 2 || rec.nameId == 3 || rec.nameId == 4
                || rec.nameId == 6 || rec.nameId == 16 || rec.nameId == 17)
                continue;
            rec.bytes = baseName.mid(storage + offset, length);
            records.push_back(rec);
        }
    }

    // When typographicStyle is empty, the typographic names fall back to the style's own name. The
    // full name is just the family only for a plain Regular face, so "X" Bold gives "X Bold".
    const QString styleText = styleName(style);
    const QString ps = postScriptName(family, faceSpec.typographicStyle.isEmpty() ? styleText : faceSpec.typographicStyle);
    const QString full = style == Style::Regular && faceSpec.typographicStyle.isEmpty()
        ? family : family + QLatin1Char(' ') + (faceSpec.typographicStyle.isEmpty() ? styleText : faceSpec.typographicStyle);
    const QString legacy = faceSpec.legacyFamily.isEmpty() ? family : faceSpec.legacyFamily;
    const QString typographicStyle = faceSpec.typographicStyle.isEmpty() ? styleText : faceSpec.typographicStyle;
    const QList<QPair<quint16, QString>> names = {
        {1, legacy},
        {2, styleText},
        {3, QStringLiteral("Quillory fixture: ") + ps},
        {4, full},
        {6, ps},
        {16, family},
        {17, typographicStyle},
    };
    // Mac Roman records are added for every name or for none at all: one name that cannot be
    // converted drops all of them.
    bool macRoman = true;
    for (const auto &name : names) {
        bool ok = false;
        platform::unicodeToMacRoman(name.second, &ok);
        macRoman = macRoman && ok;
    }
    for (const auto &name : names) {
        records.push_back({3, 1, 0x409, name.first, utf16be(name.second)});
        if (macRoman)
            records.push_back({1, 0, 0, name.first, platform::unicodeToMacRoman(name.second)});
    }
    // Records are written sorted by platform, encoding, language and name ID, the order the name
    // table format expects. Platform 1 Mac records therefore come before platform 3 Windows ones.
    std::sort(records.begin(), records.end(), [](const NameRecord &a, const NameRecord &b) {
        return std::tie(a.platform, a.encoding, a.language, a.nameId)
            < std::tie(b.platform, b.encoding, b.language, b.nameId);
    });

    QByteArray table;
    QByteArray strings;
    // Header: format 0, record count, then the storage offset just past the 6-byte header and the
    // 12-byte records. Each record's offset is relative to that storage area, in the order the
    // strings are appended.
    appendU16(table, 0);
    appendU16(table, quint16(records.size()));
    appendU16(table, quint16(6 + 12 * records.size()));
    for (const NameRecord &rec : records) {
        appendU16(table, rec.platform);
        appendU16(table, rec.encoding);
        appendU16(table, rec.language);
        appendU16(table, rec.nameId);
        appendU16(table, quint16(rec.bytes.size()));
        appendU16(table, quint16(strings.size()));
        strings.append(rec.bytes);
    }
    table.append(strings);
    return table;
}

// The glyph of every code point of a format 4 character map.
QHash<char32_t, quint16> readCharacterMap(const QByteArray &cmap)
{
    // Reads only the first Windows Unicode BMP subtable (platform 3, encoding 1) that has format
    // 4. Other subtables and formats are ignored, and a table too short for its arrays gives an
    // empty result.
    QHash<char32_t, quint16> glyphs;
    if (cmap.size() < 4)
        return glyphs;
    const int count = readU16(cmap, 2);
    for (int i = 0; i < count && 4 + 8 * (i + 1) <= cmap.size(); ++i) {
        const int record = 4 + 8 * i;
        const int offset = int(readU32(cmap, record + 4));
        if (readU16(cmap, record) != 3 || readU16(cmap, record + 2) != 1 || offset + 14 > cmap.size()
            || readU16(cmap, offset) != 4)
            continue;
        // The subtable stores the segment count doubled. The arrays follow its 14-byte header: end
        // codes, a 2-byte pad, start codes, deltas, then range offsets.
        const int segments = readU16(cmap, offset + 6) / 2;
        const int ends = offset + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                  ranges = deltas + 2 * segments;
        if (ranges + 2 * segments > cmap.size())
            return glyphs;
        for (int s = 0; s < segments; ++s) {
            const int end = readU16(cmap, ends + 2 * s), start = readU16(cmap, starts + 2 * s);
            const quint16 delta = readU16(cmap, deltas + 2 * s);
            const int range = readU16(cmap, ranges + 2 * s);
            // The 0xFFFF code is never reported, since it only ends the last segment.
            for (int c = start; c <= end && c != 0xFFFF; ++c) {
                quint16 glyph = 0;
                if (range == 0) {
                    glyph = quint16(c + delta);
                } else {
                    // A non-zero range offset counts bytes from its own slot in the range array to
                    // the glyph index for the start code. For example, offset 8 at segment 0 with
                    // c = start + 1 reads 10 bytes past that slot.
                    const int at = ranges + 2 * s + range + 2 * (c - start);
                    if (at + 2 > cmap.size())
                        continue;
                    glyph = readU16(cmap, at);
                    if (glyph != 0)
                        glyph = quint16(glyph + delta);
                }
                if (glyph != 0)
                    glyphs.insert(char32_t(c), glyph);
            }
        }
        break;
    }
    return glyphs;
}

// A character map of one Windows Unicode format 4 subtable, one segment per character.
QByteArray buildCharacterMap(const QList<QPair<char32_t, quint16>> &sorted)
{
    // One segment per character plus the closing 0xFFFF segment, so each segment covers a single
    // code. Example: 3 characters give 4 segments, length 16 + 8*4 = 48, searchRange 2*4 = 8,
    // entrySelector 2, rangeShift 0.
    const int segments = int(sorted.size()) + 1;
    QByteArray sub;
    appendU16(sub, 4);
    appendU16(sub, quint16(16 + 8 * segments));
    appendU16(sub, 0);
    appendU16(sub, quint16(2 * segments));
    int power = 1, selector = 0;
    while (power * 2 <= segments) {
        power *= 2;
        ++selector;
    }
    appendU16(sub, quint16(2 * power));
    appendU16(sub, quint16(selector));
    appendU16(sub, quint16(2 * segments - 2 * power));
    // The end codes equal the start codes, because each character is a one-code segment. The 0
    // after the 0xFFFF end is the reserved pad.
    for (const auto &entry : sorted)
        appendU16(sub, quint16(entry.first));
    appendU16(sub, 0xFFFF);
    appendU16(sub, 0);
    for (const auto &entry : sorted)
        appendU16(sub, quint16(entry.first));
    appendU16(sub, 0xFFFF);
    // The delta is the glyph minus the code, wrapping modulo 65536, so adding it back to the code
    // gives the glyph. The closing segment's delta 1 turns 0xFFFF into glyph 0.
    for (const auto &entry : sorted)
        appendU16(sub, quint16(entry.second - quint16(entry.first)));
    appendU16(sub, 1);
    for (int i = 0; i < segments; ++i)
        appendU16(sub, 0);
    // The cmap header has version 0 and one encoding record, (3, 1), whose subtable starts 12
    // bytes in, right after the header and that record.
    QByteArray cmap;
    appendU16(cmap, 0);
    appendU16(cmap, 1);
    appendU16(cmap, 3);
    appendU16(cmap, 1);
    appendU32(cmap, 12);
    cmap.append(sub);
    return cmap;
}

const Table *findTable(const std::vector<Table> &tables, const char *tag)
{
    for (const Table &table : tables) {
        if (table.tag == tag)
            return &table;
    }
    return nullptr;
}

// Every glyph wider than three overhangs gets its ink `overhang` units past its advance on both
// sides: the left side bearing becomes -overhang (rasterisers place the ink there) and the
// advance the ink's width less two overhangs.
QByteArray overhangingMetrics(const std::vector<Table> &tables, int overhang)
{
    // If any needed table is missing or too short, the hmtx bytes come back unchanged, or empty
    // when there is no hmtx. An empty result makes makeFont keep the original hmtx.
    const Table *hmtx = findTable(tables, "hmtx"), *hhea = findTable(tables, "hhea"),
                *head = findTable(tables, "head"), *loca = findTable(tables, "loca"),
                *glyf = findTable(tables, "glyf");
    if (!hmtx || !hhea || !head || !loca || !glyf || hhea->data.size() < 36 || head->data.size() < 54)
        return hmtx ? hmtx->data : QByteArray();
    QByteArray metrics = hmtx->data;
    // The head field at offset 50 picks 32-bit loca offsets, or 16-bit ones that hold half the
    // byte offset, hence the doubling.
    const bool longOffsets = readU16(head->data, 50) == 1;
    const int count = readU16(hhea->data, 34);
    // Only the first numberOfHMetrics glyphs (hhea offset 34) have a 4-byte advance and left side
    // bearing pair, so only those are changed.
    for (int glyph = 0; glyph < count && 4 * glyph + 4 <= metrics.size(); ++glyph) {
        const int at = longOffsets ? 4 * glyph : 2 * glyph;
        if (at + (longOffsets ? 8 : 4) > loca->data.size())
            break;
        const quint32 start = longOffsets ? readU32(loca->data, at) : 2u * readU16(loca->data, at);
        const quint32 end = longOffsets ? readU32(loca->data, at + 4) : 2u * readU16(loca->data, at + 2);
        // A glyph shorter than its 10-byte header has no outline, which covers empty glyphs such
        // as the space, and is skipped. The width is xMax (+6) minus xMin (+2) of its bounding
        // box.
        if (end < start + 10 || end > quint32(glyf->data.size()))
            continue;
        const int width = qint16(readU16(glyf->data, int(start) + 6)) - qint16(readU16(glyf->data, int(start) + 2));
        if (width <= 3 * overhang)
            continue;
        // Example: with an overhang of 50, a glyph of width 600 gets advance 500 and left side
        // bearing -50. A glyph of width 150 or less stays as it was.
        writeU16(metrics, 4 * glyph, quint16(width - 2 * overhang));
        writeU16(metrics, 4 * glyph + 2, quint16(qint16(-overhang)));
    }
    return metrics;
}

const QByteArray &baseFont(Style style)
{
    // Italic faces reuse the upright base of their weight: only flags, names and the post angle
    // set them apart. A base that cannot be read is cached as empty bytes and stays empty for the
    // rest of the process.
    static QHash<int, QByteArray> cache;
    const Style base = (style == Style::Bold || style == Style::BoldItalic) ? Style::Bold : Style::Regular;
    auto it = cache.find(int(base));
    if (it == cache.end()) {
        QFile file(baseFontFile(base));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        it = cache.insert(int(base), bytes);
    }
    return *it;
}

} // namespace

QString styleName(Style style)
{
    switch (style) {
    case Style::Regular: return QStringLiteral("Regular");
    case Style::Bold: return QStringLiteral("Bold");
    case Style::Italic: return QStringLiteral("Italic");
    case Style::BoldItalic: return QStringLiteral("Bold Italic");
    }
    // Reached only for a value outside the four enumerators.
    return QStringLiteral("Regular");
}

Style styleFromName(const QString &name)
{
    // Matching ignores case and spaces, so "bold italic" and "BoldItalic" both give BoldItalic.
    // Any other text, including an empty one, gives Regular.
    const QString s = QString(name).remove(QLatin1Char(' ')).toLower();
    if (s == QLatin1String("bold"))
        return Style::Bold;
    if (s == QLatin1String("italic"))
        return Style::Italic;
    if (s == QLatin1String("bolditalic"))
        return Style::BoldItalic;
    return Style::Regular;
}

QString fixtureFontsDir()
{
    // Relies on QUILLORY_TEST_FIXTURES being a string literal, since it is joined to "/fonts" at
    // compile time.
    return QStringLiteral(QUILLORY_TEST_FIXTURES "/fonts");
}

QString baseFontFile(Style style)
{
    const bool bold = style == Style::Bold || style == Style::BoldItalic;
    return fixtureFontsDir()
        + (bold ? QStringLiteral("/QuilloryFixtureSans-Bold.ttf") : QStringLiteral("/QuilloryFixtureSans-Regular.ttf"));
}

QByteArray makeFont(const QString &family, Style style)
{
    FaceSpec faceSpec;
    faceSpec.family = family;
    faceSpec.style = style;
    return makeFont(faceSpec);
}

QList<QPair<char32_t, char32_t>> drawnWithBaseLetters(const QString &text)
{
    // The space is always mapped to itself. Each character of the text, spaces included, moves the
    // base letter on by one and wraps after 'z'. So "ab c" maps a to 'a', b to 'b' and c to 'd'.
    QList<QPair<char32_t, char32_t>> characters{{U' ', U' '}};
    char32_t letter = U'a';
    for (char32_t c : text.toUcs4()) {
        if (c != U' ')
            characters.append({c, letter});
        letter = letter == U'z' ? U'a' : letter + 1;
    }
    return characters;
}

QList<char32_t> baseCharacters()
{
    std::vector<Table> tables;
    quint32 version = 0;
    QList<char32_t> characters;
    // Empty when the Regular base cannot be read or parsed. The list is sorted because QHash keys
    // come in no fixed order.
    if (!parseFont(baseFont(Style::Regular), tables, version))
        return characters;
    for (const Table &table : tables) {
        if (table.tag == "cmap")
            characters = readCharacterMap(table.data).keys();
    }
    std::sort(characters.begin(), characters.end());
    return characters;
}

QByteArray makeFont(const FaceSpec &faceSpec)
{
    const Style style = faceSpec.style;
    std::vector<Table> tables;
    quint32 version = 0;
    if (!parseFont(baseFont(style), tables, version))
        return {};

    const bool italic = style == Style::Italic || style == Style::BoldItalic;
    const bool bold = style == Style::Bold || style == Style::BoldItalic;
    // The metrics are worked out once, before the loop, from the unchanged loca, glyf and head
    // tables, so the order of the tables does not matter.
    const QByteArray metrics = faceSpec.inkOverhang > 0 ? overhangingMetrics(tables, faceSpec.inkOverhang) : QByteArray();
    for (Table &table : tables) {
        if (table.tag == "hmtx" && !metrics.isEmpty()) {
            table.data = metrics;
        } else if (table.tag == "name") {
            table.data = buildNameTable(table.data, faceSpec);
        } else if (table.tag == "cmap" && !faceSpec.characters.isEmpty()) {
            const QHash<char32_t, quint16> glyphs = readCharacterMap(table.data);
            QList<QPair<char32_t, quint16>> mapped;
            // Code points of 0xFFFF or above are dropped, because format 4 covers only the BMP and
            // 0xFFFF ends it. So are characters whose base character has no glyph.
            for (const auto &character : faceSpec.characters) {
                if (character.first < 0xFFFF && glyphs.contains(character.second))
                    mapped.append(qMakePair(character.first, glyphs.value(character.second)));
            }
            // Sorting the pairs orders by code point and then by glyph. For a code point listed
            // twice, std::unique keeps the first pair, so the smaller glyph wins.
            std::sort(mapped.begin(), mapped.end());
            mapped.erase(std::unique(mapped.begin(), mapped.end(),
                                     [](const auto &a, const auto &b) { return a.first == b.first; }),
                         mapped.end());
            table.data = buildCharacterMap(mapped);
        } else if (table.tag == "hhea" && table.data.size() >= 10 && faceSpec.lineScale != 1.0) {
            // Ascender, descender and line gap: signed font units.
            for (int offset : {4, 6, 8})
                writeU16(table.data, offset, quint16(qint16(qRound(qint16(readU16(table.data, offset)) * faceSpec.lineScale))));
        } else if (table.tag == "OS/2" && table.data.size() >= 64) {
            // The OS/2 fields are changed only when the table reaches offset 78. The first three
            // are signed and the Windows ascent and descent are unsigned, so a scale of 1.5 turns
            // a typographic descender of -400 into -600.
            if (faceSpec.lineScale != 1.0 && table.data.size() >= 78) {
                // Typographic ascender, descender and line gap (signed), Windows ascent and descent.
                for (int offset : {68, 70, 72})
                    writeU16(table.data, offset, quint16(qint16(qRound(qint16(readU16(table.data, offset)) * faceSpec.lineScale))));
                for (int offset : {74, 76})
                    writeU16(table.data, offset, quint16(qRound(readU16(table.data, offset) * faceSpec.lineScale)));
            }
            if (faceSpec.weightClass > 0)
                writeU16(table.data, 4, quint16(faceSpec.weightClass));
            if (faceSpec.widthClass > 0)
                writeU16(table.data, 6, quint16(faceSpec.widthClass));
            // The italic, bold and regular bits of fsSelection are cleared and set again from the
            // style, so exactly one of bold/italic or regular describes the face.
            quint16 selection = readU16(table.data, 62) & ~quint16(0x0001 | 0x0020 | 0x0040);
            if (italic)
                selection |= 0x0001;
            if (bold)
                selection |= 0x0020;
            if (!italic && !bold)
                selection |= 0x0040;
            writeU16(table.data, 62, selection);
        } else if (table.tag == "head" && table.data.size() >= 54) {
            // Dividing unitsPerEm enlarges every glyph: with 2048 units and a scale of 2 it
            // becomes 1024. A scale of 0 or below is ignored.
            if (faceSpec.glyphScale > 0 && faceSpec.glyphScale != 1.0)
                writeU16(table.data, 18, quint16(qRound(readU16(table.data, 18) / faceSpec.glyphScale)));
            // macStyle: bit 0 bold, bit 1 italic.
            writeU16(table.data, 44, quint16((bold ? 1 : 0) | (italic ? 2 : 0)));
            // Zeroing it before the table checksums are taken keeps the head checksum free of the
            // adjustment written at the end.
            writeU32(table.data, 8, 0); // checkSumAdjustment, set below
        } else if (table.tag == "post" && table.data.size() >= 8 && italic) {
            writeU32(table.data, 4, 0xFFF40000u); // italic angle -12 degrees
        }
    }

    // The directory's binary search fields: with 15 tables, power is 8, so searchRange is 128,
    // entrySelector 3 and rangeShift 240 - 128 = 112.
    const int count = int(tables.size());
    int power = 1, selector = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray font;
    appendU32(font, version);
    appendU16(font, quint16(count));
    appendU16(font, quint16(power * 16));
    appendU16(font, quint16(selector));
    appendU16(font, quint16(count * 16 - power * 16));
    // Tables follow the directory in their parsed order. Each offset is rounded up to 4 bytes to
    // match the zero padding appended below.
    quint32 offset = quint32(12 + 16 * count);
    int headOffset = -1;
    for (const Table &table : tables) {
        font.append(table.tag);
        appendU32(font, checksum(table.data));
        appendU32(font, offset);
        appendU32(font, quint32(table.data.size()));
        if (table.tag == "head")
            headOffset = int(offset);
        offset += quint32((table.data.size() + 3) / 4 * 4);
    }
    for (const Table &table : tables) {
        font.append(table.data);
        font.append(QByteArray((4 - table.data.size() % 4) % 4, '\0'));
    }
    // The checksum adjustment is the standard constant minus the sum of the whole font, which is
    // taken while the field is still zero.
    if (headOffset >= 0)
        writeU32(font, headOffset + 8, 0xB1B0AFBAu - checksum(font));
    return font;
}

QString defaultFileName(const QString &family, Style style)
{
    QString base;
    // Keeps letters, digits, '-' and '_'. Example: "Noto Sans" in Bold Italic gives
    // "NotoSans-BoldItalic.ttf".
    for (QChar c : family) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            base.append(c);
    }
    if (base.isEmpty())
        base = QStringLiteral("Fixture");
    return base + QLatin1Char('-') + QString(styleName(style)).remove(QLatin1Char(' ')) + QStringLiteral(".ttf");
}

QString makeFontFile(const QString &family, const QString &dir, Style style, const QString &fileName)
{
    FaceSpec faceSpec;
    faceSpec.family = family;
    faceSpec.style = style;
    // An empty file name falls back to defaultFileName for this family and style.
    return makeFontFile(faceSpec, dir, fileName.isEmpty() ? defaultFileName(family, style) : fileName);
}

QString makeFontFile(const FaceSpec &faceSpec, const QString &dir, const QString &fileName)
{
    const QByteArray font = makeFont(faceSpec);
    // Nothing is written when the font cannot be built. Truncate replaces an existing file, and a
    // short write answers an empty string.
    if (font.isEmpty() || !QDir().mkpath(dir))
        return {};
    const QString path = QDir(dir).absoluteFilePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(font) != font.size())
        return {};
    return path;
}

QString makeFontFile(const QString &family, const QString &dir, const QString &style)
{
    return makeFontFile(family, dir, styleFromName(style));
}

namespace {
// The folder is created first but that result is not checked; a failed open or a short write
// answers an empty string.
QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return QFileInfo(path).absoluteFilePath();
}
} // namespace

QHash<QString, QString> makeLegacyNamedFamily(const QString &family, const QString &dir)
{
    FaceSpec regular{family, Style::Regular};
    // Only this face gets a separate legacy family name, a typographic style, weight 500 and width
    // class 3; the other three use the family's plain names.
    FaceSpec medium{family, Style::Regular, family + QStringLiteral(" Condensed Medium"),
                    QStringLiteral("Condensed Medium"), 500, 3, {}};
    FaceSpec bold{family, Style::Bold};
    FaceSpec boldItalic{family, Style::BoldItalic};
    // The prefix is the default file name up to its first '-', which is the family with unwanted
    // characters removed. A file that could not be written shows up as an empty value under its
    // key.
    const QString base = defaultFileName(family).section(QLatin1Char('-'), 0, 0);
    return {
        {QStringLiteral("regular"), makeFontFile(regular, dir, base + QStringLiteral("-Regular.ttf"))},
        {QStringLiteral("medium"), makeFontFile(medium, dir, base + QStringLiteral("CondensedMedium.ttf"))},
        {QStringLiteral("bold"), makeFontFile(bold, dir, base + QStringLiteral("-Bold.ttf"))},
        {QStringLiteral("bolditalic"), makeFontFile(boldItalic, dir, base + QStringLiteral("-BoldItalic.ttf"))},
    };
}

QString makeCollectionFile(const QList<QByteArray> &fonts, const QString &path)
{
    // The collection header, then each font whole, its table offsets moved by its place.
    QByteArray collection("ttcf");
    appendU32(collection, 0x00010000);
    appendU32(collection, quint32(fonts.size()));
    // Font data starts after the 12-byte collection header and one 4-byte offset per font.
    // Example: with two fonts the first starts at 20, and the second at 20 plus the first's size
    // rounded up to 4.
    quint32 at = quint32(12 + 4 * fonts.size());
    QByteArray body;
    for (const QByteArray &font : fonts) {
        appendU32(collection, at + quint32(body.size()));
        QByteArray moved = font;
        const quint32 shift = at + quint32(body.size());
        const int count = font.size() >= 12 ? readU16(font, 4) : 0;
        // Each table offset in the copy is moved by where the font starts, because offsets in a
        // collection count from the start of the file.
        for (int i = 0; i < count && 12 + 16 * (i + 1) <= font.size(); ++i)
            writeU32(moved, 12 + 16 * i + 8, readU32(font, 12 + 16 * i + 8) + shift);
        body.append(moved);
        body.append(QByteArray((4 - moved.size() % 4) % 4, '\0'));
    }
    collection.append(body);
    return writeBytes(path, collection);
}

QString makeFamiliesCollection(const QStringList &families, const QString &path)
{
    std::vector<Table> base;
    quint32 version = 0;
    // The first family's font supplies the shared tables, including a head whose checksum
    // adjustment was worked out for that font alone.
    if (families.isEmpty() || !parseFont(makeFont(families.first()), base, version))
        return {};
    const auto padded = [](quint32 size) { return (size + 3) / 4 * 4; };
    // The header, each face's table directory, the tables the faces share, then each face's names.
    const quint32 count = quint32(families.size());
    const quint32 tables = quint32(base.size());
    const quint32 directory = 12 + 16 * tables;
    // Shared tables start after the header, the offset list and one directory of 12 + 16 * tables
    // bytes per face. Every face gets a directory of the same size because all faces have the same
    // tables.
    quint32 at = 12 + 4 * count + directory * count;
    QHash<QByteArray, quint32> sharedAt;
    QByteArray shared;
    for (const Table &table : base) {
        if (table.tag == "name")
            continue;
        sharedAt.insert(table.tag, at + quint32(shared.size()));
        shared += table.data + QByteArray(int(padded(quint32(table.data.size())) - table.data.size()), '\0');
    }
    at += quint32(shared.size());
    QByteArray header("ttcf");
    appendU32(header, 0x00010000);
    appendU32(header, count);
    QByteArray directories;
    QByteArray names;
    quint16 searchRange = 16;
    quint16 entrySelector = 0;
    // Starts at 16, one entry's size, and doubles while it stays within 16 times the table count.
    // With 15 tables this gives 128 and entrySelector 3.
    while (searchRange * 2 <= 16 * tables) {
        searchRange *= 2;
        ++entrySelector;
    }
    for (const QString &family : families) {
        std::vector<Table> own;
        quint32 ownVersion = 0;
        // The whole collection fails if any family's font cannot be built.
        if (!parseFont(makeFont(family), own, ownVersion))
            return {};
        QByteArray name;
        for (const Table &table : own) {
            if (table.tag == "name")
                name = table.data;
        }
        appendU32(header, 12 + 4 * count + quint32(directories.size()));
        appendU32(directories, version);
        appendU16(directories, quint16(tables));
        appendU16(directories, searchRange);
        appendU16(directories, entrySelector);
        appendU16(directories, quint16(16 * tables - searchRange));
        for (const Table &table : base) {
            const bool isName = table.tag == "name";
            const QByteArray &data = isName ? name : table.data;
            directories += table.tag;
            appendU32(directories, checksum(data));
            // The name table points into the names area after the shared tables; every other tag
            // points at the one shared copy.
            appendU32(directories, isName ? at + quint32(names.size()) : sharedAt.value(table.tag));
            appendU32(directories, quint32(data.size()));
        }
        // Each name table is padded to 4 bytes so that the next face's offset, taken from
        // names.size(), stays aligned.
        if (!name.isEmpty())
            names += name + QByteArray(int(padded(quint32(name.size())) - name.size()), '\0');
    }
    return writeBytes(path, header + directories + shared + names);
}

QString makeRandomFile(const QString &path, int size)
{
    // Bytes come from the global generator, so the content differs from run to run.
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return writeBytes(path, bytes);
}

QString makeEmptyFile(const QString &path)
{
    return writeBytes(path, {});
}

QString makeTruncatedFont(const QString &family, const QString &path, int keep)
{
    // A keep at or beyond the font's size writes the whole font.
    return writeBytes(path, makeFont(family).left(keep));
}

} // namespace testsupport::FontMaker
