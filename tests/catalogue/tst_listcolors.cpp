// The colours of the lists the program paints itself, from the desktop's palette: every text on
// its ground reads (WCAG's 4.5:1) in light, dark and high-contrast palettes and in a palette whose
// text would not read on the program's own look, and a light palette keeps that look.

#include "catalogue/ListColors.h"
#include "platform/Tones.h"

#include <QPalette>
#include <QTest>

namespace tones = platform::tones;

namespace {

QPalette makePalette(QRgb base, QRgb text, QRgb highlight, QRgb highlightedText, QRgb placeholder)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgba(base));
    palette.setColor(QPalette::WindowText, QColor::fromRgba(text));
    palette.setColor(QPalette::Base, QColor::fromRgba(base));
    palette.setColor(QPalette::Text, QColor::fromRgba(text));
    palette.setColor(QPalette::Highlight, QColor::fromRgba(highlight));
    palette.setColor(QPalette::HighlightedText, QColor::fromRgba(highlightedText));
    palette.setColor(QPalette::PlaceholderText, QColor::fromRgba(placeholder));
    return palette;
}

} // namespace

class TestListColors : public QObject
{
    Q_OBJECT

private slots:
    void textReadsOnItsGround_data();
    void textReadsOnItsGround();
    void lightPaletteKeepsTheOwnLook();
    void wcagFigures();
};

void TestListColors::textReadsOnItsGround_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << makePalette(0xffffffff, 0xff000000, 0xff308cc6, 0xffffffff, 0x80000000) << false;
    QTest::newRow("adwaita dark") << makePalette(0xff242424, 0xfff0f0f0, 0xff308cc6, 0xfff0f0f0, 0x80f0f0f0) << true;
    QTest::newRow("breeze dark") << makePalette(0xff1b1e20, 0xfffcfcfc, 0xff3daee9, 0xfffcfcfc, 0x80fcfcfc) << true;
    QTest::newRow("high contrast dark") << makePalette(0xff000000, 0xffffffff, 0xffffff00, 0xff000000, 0xffc0c0c0)
                                        << true;
    QTest::newRow("high contrast light") << makePalette(0xffffffff, 0xff000000, 0xff000000, 0xffffffff, 0xff404040)
                                         << false;
    // Grey text that reads on white but not on the light blue band or the grey-blue rows.
    QTest::newRow("light, grey text") << makePalette(0xffffffff, 0xff747474, 0xff9fc6e6, 0xff000000, 0xffa0a0a0)
                                      << false;
    // A dark palette with a Highlight as light as its text.
    QTest::newRow("dark, pale highlight") << makePalette(0xff202020, 0xffe0e0e0, 0xffd0d0d0, 0xffe8e8e8, 0x00000000)
                                          << true;
}

void TestListColors::textReadsOnItsGround()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, dark);
    QCOMPARE(tones::isDark(palette, QPalette::Base), dark);
    const QColor sample = listcolors::sampleGround(palette);
    const QList<std::tuple<const char *, QColor, QColor>> pairs = {
        {"a name on its band", listcolors::nameText(palette), listcolors::nameBand(palette)},
        {"a sample", palette.color(QPalette::Text), sample},
        {"a sample row's mark", listcolors::markText(palette, sample), sample},
        {"a side row", listcolors::sideText(palette), listcolors::sideRow(palette)},
        {"a member's name", listcolors::memberNameText(palette), listcolors::sideRow(palette)},
        {"a group under a drag", listcolors::dropText(palette), listcolors::dropRow(palette)},
        {"a selected row", palette.color(QPalette::HighlightedText),
         tones::readableGround(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText))},
    };
    for (const auto &[what, text, ground] : pairs) {
        QVERIFY2(tones::contrast(text, ground) >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                .arg(QLatin1String(what), text.name(), ground.name())
                                .arg(tones::contrast(text, ground))));
    }
    // On a dark palette the bands and rows are dark too.
    if (dark) {
        QVERIFY(tones::luminance(listcolors::nameBand(palette)) < 0.2);
        QVERIFY(tones::luminance(listcolors::sideRow(palette)) < 0.2);
    }
}

// Where the palette is light and its text reads on them, the light blue bands, the grey-blue
// side rows and the blue of a row under a drag stay.
void TestListColors::lightPaletteKeepsTheOwnLook()
{
    const QPalette light = makePalette(0xffffffff, 0xff000000, 0xff308cc6, 0xffffffff, 0x80000000);
    QCOMPARE(listcolors::sampleGround(light), QColor(255, 255, 255));
    QCOMPARE(listcolors::nameBand(light), QColor(217, 233, 255));
    QCOMPARE(listcolors::nameText(light), QColor(0, 0, 0));
    QCOMPARE(listcolors::sideRow(light), QColor(223, 228, 234));
    QCOMPARE(listcolors::dropRow(light), QColor(98, 159, 214));
    QCOMPARE(listcolors::memberNameText(light), QColor(70, 70, 70));
}

// The contrast as WCAG's reference figures give it.
void TestListColors::wcagFigures()
{
    QCOMPARE(qRound(tones::contrast(Qt::black, Qt::white) * 100), 2100);
    QCOMPARE(qRound(tones::contrast(QColor(0x76, 0x76, 0x76), Qt::white) * 100), 454);
    QCOMPARE(qRound(tones::contrast(QColor(0x77, 0x77, 0x77), Qt::white) * 100), 448);
    // A colour not opaque, as it shows over its ground.
    QCOMPARE(tones::contrast(QColor(0, 0, 0, 0), Qt::white), 1.0);
}

QTEST_MAIN(TestListColors)
#include "tst_listcolors.moc"
