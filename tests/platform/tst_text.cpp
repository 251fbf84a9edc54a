/*
 * Tests the text helpers in platform::text and the Mac Roman conversions. Positions and field
 * numbers count from 1, and 0 stands for not found. Field splitting, search, comparison and
 * replacement ignore letter case. Numbers read by val stop at the first character that cannot
 * continue the number, and valInt cuts toward zero and stays within int. Mac Roman decoding must
 * map all 256 bytes to distinct characters and encode back to the same bytes, and
 * decodeUtf8OrMacRoman falls back to Mac Roman only for bytes that are not valid UTF-8.
 */
#include "platform/MacRoman.h"
#include "platform/Text.h"

#include <QtTest>

#include <limits>

#if __has_include("support/Sandbox.h")
#include "support/Sandbox.h"
// Defined only when the sandbox header is found; it chooses the test main at the end of the file.
#define QUILLORY_HAVE_SANDBOX 1
#endif

using namespace platform;
using namespace platform::text;

class TestText : public QObject
{
    Q_OBJECT

private slots:
    void fieldFunctions_data();
    void fieldFunctions();
    void val_data();
    void val();
    void inStrAndReplace_data();
    void inStrAndReplace();
    void comparisonIgnoresCase();
    void partsOfText();
    void numberToText();
    void macRomanTable();
};

void TestText::fieldFunctions_data()
{
    // Each row gives the full expected field list, from which the test derives the count and every
    // numbered field.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("favourite folder") << "Fonts#@#/home/u/Fonts" << "#@#"
                                      << QStringList{"Fonts", "/home/u/Fonts"};
    QTest::newRow("favourite without separator") << "Fonts" << "#@#" << QStringList{"Fonts"};
    QTest::newRow("third field ignored by caller") << "a#@#b#@#c" << "#@#"
                                                   << QStringList{"a", "b", "c"};
    QTest::newRow("font site") << "Foundry###http://example.org/" << "###"
                               << QStringList{"Foundry", "http://example.org/"};
    // Matching goes from the left: in "a####b" the first three '#' make the separator, leaving
    // "#b" as the second field.
    QTest::newRow("separators overlap from the left") << "a####b" << "###"
                                                      << QStringList{"a", "#b"};
    QTest::newRow("geometry line") << "Quillory;-20;51;800;600" << ";"
                                   << QStringList{"Quillory", "-20", "51", "800", "600"};
    // A trailing separator yields a trailing empty field, so there are four fields, not three.
    QTest::newRow("empty fields kept") << "a;;b;" << ";" << QStringList{"a", "", "b", ""};
    // A lone separator gives two empty fields, while the empty text below gives none at all.
    QTest::newRow("only a separator") << "," << "," << QStringList{"", ""};
    QTest::newRow("collections with blanks") << " A , B" << "," << QStringList{" A ", " B"};
    QTest::newRow("drag text") << "Arial\rTimes\rCourier" << "\r"
                               << QStringList{"Arial", "Times", "Courier"};
    QTest::newRow("empty text has no fields") << "" << "," << QStringList{};
    // Both "AND" and "and" split, since the separator is matched regardless of letter case.
    QTest::newRow("letter case of separator ignored") << "oneANDtwoandthree" << "and"
                                                      << QStringList{"one", "two", "three"};
    // An empty separator never splits, so the whole text is the one field.
    QTest::newRow("empty separator") << "abc" << "" << QStringList{"abc"};
}

void TestText::fieldFunctions()
{
    QFETCH(QString, source);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);

    QCOMPARE(countFields(source, separator), expected.size());
    QCOMPARE(fields(source, separator), expected);
    // Field numbers count from 1, so field n is expected.at(n - 1).
    for (int n = 1; n <= expected.size(); ++n)
        QCOMPARE(nthField(source, separator, n), expected.at(n - 1));
    // Past the last field and before the first: the empty text.
    QCOMPARE(nthField(source, separator, int(expected.size()) + 1), QString());
    QCOMPARE(nthField(source, separator, 0), QString());
    QCOMPARE(nthField(source, separator, -1), QString());
}

void TestText::val_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("asInteger");

    QTest::newRow("plain") << "24" << 24.0 << 24;
    QTest::newRow("leading number") << "12abc" << 12.0 << 12;
    QTest::newRow("no number") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
    QTest::newRow("leading blanks") << "  48" << 48.0 << 48;
    QTest::newRow("negative") << "-20" << -20.0 << -20;
    QTest::newRow("plus sign") << "+7" << 7.0 << 7;
    QTest::newRow("fraction") << "1.5" << 1.5 << 1;
    // The whole part is cut toward zero, so -5.9 gives -5, not -6.
    QTest::newRow("negative fraction cut toward zero") << "-5.9" << -5.9 << -5;
    QTest::newRow("fraction without integer") << ".5" << 0.5 << 0;
    // The second point cannot continue the number, so "12.5.3" reads as 12.5.
    QTest::newRow("second point ends it") << "12.5.3" << 12.5 << 12;
    QTest::newRow("exponent") << "1e3" << 1000.0 << 1000;
    // An "e" with no digits after it is ignored, leaving the 2 that came before it.
    QTest::newRow("exponent without digits") << "2e" << 2.0 << 2;
    QTest::newRow("double sign") << "--1" << 0.0 << 0;
    QTest::newRow("sign alone") << "-" << 0.0 << 0;
    QTest::newRow("true") << "true" << 0.0 << 0;
    // valInt clamps to the int range: three thousand million becomes the largest int instead of
    // wrapping.
    QTest::newRow("beyond 32 bits") << "3000000000" << 3000000000.0
                                    << std::numeric_limits<int>::max();
    QTest::newRow("below 32 bits") << "-3000000000" << -3000000000.0
                                   << std::numeric_limits<int>::min();
    // A value too large for a double becomes the largest double, not infinity, and valInt then
    // clamps to the largest int.
    QTest::newRow("beyond double") << "1e400" << std::numeric_limits<double>::max()
                                   << std::numeric_limits<int>::max();
    // A value too small for a double reads as 0.
    QTest::newRow("too small") << "1e-400" << 0.0 << 0;
}

void TestText::val()
{
    QFETCH(QString, input);
    QFETCH(double, value);
    QFETCH(int, asInteger);
    // Qualified because, inside the slot named val, an unqualified val would name the slot itself.
    QCOMPARE(text::val(input), value);
    QCOMPARE(valInt(input), asInteger);
}

void TestText::inStrAndReplace_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("position");

    QTest::newRow("ignores case") << 1 << "Hello World" << "WORLD" << 7;
    // In "Hello World" the search starts at position 6, the space, and finds the 'o' of "World" at
    // 8; the 'o' at 5 lies before the start.
    QTest::newRow("from start") << 6 << "Hello World" << "o" << 8;
    QTest::newRow("start at match") << 8 << "Hello World" << "o" << 8;
    QTest::newRow("after last match") << 9 << "Hello World" << "o" << 0;
    // A start below 1 is treated as 1.
    QTest::newRow("start below 1") << 0 << "abc" << "a" << 1;
    QTest::newRow("start past end") << 10 << "abc" << "c" << 0;
    QTest::newRow("not found") << 1 << "abc" << "d" << 0;
    // An empty search text is never found, giving 0 rather than 1.
    QTest::newRow("empty find") << 1 << "abc" << "" << 0;
    QTest::newRow("empty source") << 1 << "" << "a" << 0;
}

void TestText::inStrAndReplace()
{
    QFETCH(int, start);
    QFETCH(QString, source);
    QFETCH(QString, find);
    QFETCH(int, position);

    QCOMPARE(inStr(start, source, find), position);
    // The two-argument form searches from the first character, the same as start 1.
    if (start == 1)
        QCOMPARE(inStr(source, find), position);

    // replaceAll finds what inStr finds from the first character.
    const QString replaced = replaceAll(source, find, QStringLiteral("<>"));
    // Nothing found means nothing replaced; otherwise "<>" appears and, since inStr ignores case,
    // no match of any case is left.
    if (find.isEmpty() || inStr(source, find) == 0)
        QCOMPARE(replaced, source);
    else
        QVERIFY(replaced.contains(QStringLiteral("<>")) && inStr(replaced, find) == 0);
}

void TestText::comparisonIgnoresCase()
{
    QVERIFY(equals("TRUE", "true"));
    // Case is ignored beyond ASCII too: "Ä" and "ä" match.
    QVERIFY(equals("Ärial", "äRIAL"));
    // A trailing blank makes the texts differ, so nothing is trimmed before comparing.
    QVERIFY(!equals("true ", "true"));
    QVERIFY(!equals("", "false"));
    QVERIFY(equals("", ""));
    // Both "B" and "b" are replaced, so replaceAll ignores case as inStr does.
    QCOMPARE(replaceAll("a-B-b", "b", "x"), QStringLiteral("a-x-x"));
}

void TestText::partsOfText()
{
    QCOMPARE(left("Quillory", 5), QStringLiteral("Quill"));
    // A count past the end gives the whole text, and a negative count gives the empty text.
    QCOMPARE(left("abc", 10), QStringLiteral("abc"));
    QCOMPARE(left("abc", -1), QString());
    QCOMPARE(right("Quillory", 3), QStringLiteral("ory"));
    // Positions count from 1: in "Quillory" position 3 is "i", so two characters give "il"; from
    // position 6 the rest is "ory".
    QCOMPARE(mid("Quillory", 3, 2), QStringLiteral("il"));
    QCOMPARE(mid("Quillory", 6), QStringLiteral("ory"));
    QCOMPARE(mid("abc", 5), QString());
    // Start 0 acts like 1, giving the first two characters.
    QCOMPARE(mid("abc", 0, 2), QStringLiteral("ab"));
    QCOMPARE(len("Quillory"), 8);
    // Tabs, carriage returns and line feeds are trimmed as well as spaces.
    QCOMPARE(trim(" \tArial\r\n"), QStringLiteral("Arial"));
    QCOMPARE(trim("  "), QString());
    QCOMPARE(chr(13), QStringLiteral("\r"));
    // A code point above 0xFFFF takes two UTF-16 units in a QString, yet asc still returns the
    // whole code point; asc of the empty text is 0.
    QCOMPARE(asc(chr(0x1F600)), 0x1F600);
    QCOMPARE(asc(""), 0);
}

void TestText::numberToText()
{
    QCOMPARE(str(24), QStringLiteral("24"));
    QCOMPARE(str(-20), QStringLiteral("-20"));
    // The 64-bit overload keeps a value beyond the 32-bit range whole.
    QCOMPARE(str(qint64(5000000000)), QStringLiteral("5000000000"));
    // A whole double gets no decimal part: 60.0 becomes "60".
    QCOMPARE(str(60.0), QStringLiteral("60"));
    QCOMPARE(str(2.5), QStringLiteral("2.5"));
    QCOMPARE(str(-0.25), QStringLiteral("-0.25"));
    // str keeps enough digits, ten significant ones here, for val to read back the exact same
    // double.
    QCOMPARE(text::val(str(1234567.125)), 1234567.125);
}

void TestText::macRomanTable()
{
    // Every byte decodes to its own character and encodes back to itself.
    QByteArray all;
    // All 256 byte values, in order, so each index below equals the byte at that position.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString decoded = macRomanToUnicode(all);
    // One character per byte, with no byte dropped or expanded.
    QCOMPARE(decoded.size(), 256);
    bool ok = false;
    // Encoding back gives the same bytes and ok set to true, so the table maps each byte to its
    // own character.
    QCOMPARE(unicodeToMacRoman(decoded, &ok), all);
    QVERIFY(ok);

    // A single byte outside ASCII decodes to "é", as the expected text shows.
    QCOMPARE(macRomanToUnicode("Caf\x8E"), QStringLiteral("Café"));
    QCOMPARE(decoded.at(0xA5), QChar(0x2022)); // bullet
    QCOMPARE(decoded.at(0xCA), QChar(0x00A0)); // no-break space
    QCOMPARE(decoded.at(0xDB), QChar(0x20AC)); // euro
    QCOMPARE(decoded.at(0xDE), QChar(0xFB01)); // fi ligature
    QCOMPARE(decoded.at(0xF0), QChar(0xF8FF)); // Apple logo
    QCOMPARE(decoded.at(0xFF), QChar(0x02C7)); // caron

    // Characters the table lacks set ok to false; the encoded bytes are not checked.
    unicodeToMacRoman(QStringLiteral("日本"), &ok);
    QVERIFY(!ok);

    QVERIFY(isValidUtf8("Caf\xC3\xA9"));
    QVERIFY(!isValidUtf8("Caf\x8E"));
    // A lead byte with no byte after it is invalid UTF-8.
    QVERIFY(!isValidUtf8("\xC3")); // cut inside a character
    QCOMPARE(decodeUtf8OrMacRoman("Caf\xC3\xA9"), QStringLiteral("Café"));
    // Invalid UTF-8 falls back to Mac Roman, so both spellings decode to the same text.
    QCOMPARE(decodeUtf8OrMacRoman("Caf\x8E"), QStringLiteral("Café"));
}

#ifdef QUILLORY_HAVE_SANDBOX
// Used only when the sandbox header exists; otherwise Qt's own QTEST_MAIN runs the tests.
QUILLORY_TEST_MAIN(TestText)
#else
QTEST_MAIN(TestText)
#endif
#include "tst_text.moc"
