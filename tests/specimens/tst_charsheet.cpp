#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"
#include "shell/AutoButton.h"
#include "specimens/CharSheetWindow.h"
#include "platform/Desktop.h"
#include "support/FileBytes.h"
#include "support/FileSystems.h"
#include "support/FontMaker.h"
#include "support/Pdf.h"
#include "support/Sandbox.h"
#include "support/SpecimenProbes.h"
#include "support/WindowProbes.h"

#include <QFile>
#include <QPrinter>
#include <QTextDocument>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using testsupport::Sandbox;
namespace pdf = testsupport::pdf;

namespace {

FontViewerWindow *window()
{
    return FontViewerWindow::instance();
}

void clickToolbar(const QString &name)
{
    testsupport::clickToolbarItem(name);
}

void closeSheet()
{
    testsupport::closeOpenWindow<CharSheetWindow>();
}

// The print picture clicked as a user does: pressed and released inside it.
void clickPrintPicture(CharSheetWindow *sheet)
{
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QTest::mouseClick(sheet->Canvas1(), Qt::LeftButton, {}, sheet->Canvas1()->rect().center());
}

// A fixture font whose lines are `ems` high: its ascender, descender and line gap set in the
// 'hhea' and 'OS/2' tables (the checksums are not read by FreeType or Qt).
QByteArray fontOfLineHeight(const QString &family, double ems)
{
    QByteArray bytes = testsupport::FontMaker::makeFont(family);
    const auto u16 = [&bytes](int at) { return (quint8(bytes[at]) << 8) | quint8(bytes[at + 1]); };
    const auto u32 = [&](int at) { return (u16(at) << 16) | u16(at + 2); };
    const auto put = [&bytes](int at, int value) {
        bytes[at] = char((value >> 8) & 0xFF);
        bytes[at + 1] = char(value & 0xFF);
    };
    QHash<QByteArray, int> tables;
    for (int i = 0, count = u16(4); i < count; ++i)
        tables.insert(bytes.mid(12 + 16 * i, 4), u32(12 + 16 * i + 8));
    const int head = tables.value("head"), hhea = tables.value("hhea"), os2 = tables.value("OS/2");
    const int unitsPerEm = u16(head + 18);
    const int ascender = int(unitsPerEm * ems * 0.75), descender = int(unitsPerEm * ems * 0.25);
    put(hhea + 4, ascender);
    put(hhea + 6, -descender);
    put(hhea + 8, 0);
    put(os2 + 68, ascender);
    put(os2 + 70, -descender);
    put(os2 + 72, 0);
    put(os2 + 74, ascender);
    put(os2 + 76, descender);
    return bytes;
}

// Whether every line of the sheet, and the margin below the last, lie inside its text area.
bool allLinesShow(CharSheetWindow *sheet)
{
    QTextDocument *doc = sheet->TextArea1()->document();
    return doc->blockCount() == 15 && doc->size().height() <= sheet->TextArea1()->viewport()->height();
}

} // namespace

class tst_CharSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void charactersShowsTheSelectedFamily();
    void followsTheSelectionOnlyWhileOpen();
    void sizeSliderChangesTheScreenOnly();
    void printsOnePage();
    void cancelledPrintPrintsNothing();
    void sheetNotSavedKeepsTheOldFile();
    void familyWhoseFileWentIsMarked();
    void everyLineShowsAtTheFirstSize_data();
    void everyLineShowsAtTheFirstSize();
    void linesStartAtTheMargin_data();
    void linesStartAtTheMargin();
};

void tst_CharSheet::initTestCase()
{
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    window()->listFontsFast(QStringLiteral("System"));
}

void tst_CharSheet::init()
{
    closeSheet();
}

void tst_CharSheet::cleanup()
{
    pdf::reset();
}

void tst_CharSheet::charactersShowsTheSelectedFamily()
{
    platform::Listbox *list = window()->MainListbox();
    const int row = testsupport::sampleRowOf(QStringLiteral("Beta Italic"));
    list->setListIndex(row);
    clickToolbar(QStringLiteral("ToolItem13"));
    CharSheetWindow *sheet = CharSheetWindow::existing();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->fontLabel()->text(), QStringLiteral("Beta Italic"));
    QCOMPARE(sheet->TextArea1()->font().family(), QStringLiteral("Beta Italic"));
    QVERIFY(sheet->TextArea1()->font().styleStrategy() & QFont::NoFontMerging);
    QCOMPARE(sheet->TextArea1()->font().pixelSize(), 32);
    // The sheet's fifteen lines, the first empty, as the keyboard gives them.
    const QStringList lines = sheet->TextArea1()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 15);
    QCOMPARE(lines.first(), QString());
    QCOMPARE(lines.at(1), QStringLiteral("`1234567890-="));
    // The alphabet on two lines each, every letter once.
    QCOMPARE(lines.at(3) + lines.at(4), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    QCOMPARE(lines.at(5) + lines.at(6), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    QCOMPARE(lines.at(13).size(), 10);
    QCOMPARE(lines.at(13).at(6), QChar(0xF8FF));
    QCOMPARE(sheet->TextArea1()->toPlainText().size() - 14, 165);
}

void tst_CharSheet::followsTheSelectionOnlyWhileOpen()
{
    platform::Listbox *list = window()->MainListbox();
    list->setListIndex(testsupport::sampleRowOf(QStringLiteral("Alpha Bold")));
    clickToolbar(QStringLiteral("ToolItem13"));
    CharSheetWindow *sheet = CharSheetWindow::existing();
    list->setListIndex(testsupport::sampleRowOf(QStringLiteral("Gamma-Italic")));
    QCOMPARE(sheet->fontLabel()->text(), QStringLiteral("Gamma-Italic"));
    QCOMPARE(sheet->TextArea1()->font().family(), QStringLiteral("Gamma-Italic"));
    // With nothing selected the sheet keeps its family.
    list->setListIndex(-1);
    QCOMPARE(sheet->fontLabel()->text(), QStringLiteral("Gamma-Italic"));

    closeSheet();
    QVERIFY(!CharSheetWindow::existing());
    list->setListIndex(testsupport::sampleRowOf(QStringLiteral("Delta Light")));
    QVERIFY(!CharSheetWindow::existing());
}

void tst_CharSheet::sizeSliderChangesTheScreenOnly()
{
    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Alpha Bold")));
    clickToolbar(QStringLiteral("ToolItem13"));
    CharSheetWindow *sheet = CharSheetWindow::existing();
    sheet->Slider1()->setValue(12);
    QCOMPARE(sheet->TextArea1()->font().pixelSize(), 12);
    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Zeta 2")));
    QCOMPARE(sheet->TextArea1()->font().pixelSize(), 12);

    // A new sheet starts again at 32.
    closeSheet();
    clickToolbar(QStringLiteral("ToolItem13"));
    QCOMPARE(CharSheetWindow::existing()->Slider1()->value(), 32);
    QCOMPARE(CharSheetWindow::existing()->TextArea1()->font().pixelSize(), 32);
}

void tst_CharSheet::printsOnePage()
{
    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Lightning")));
    clickToolbar(QStringLiteral("ToolItem13"));
    CharSheetWindow *sheet = CharSheetWindow::existing();
    QVERIFY(sheet);
    sheet->Slider1()->setValue(12);
    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("sheet.pdf"));
    pdf::printInto(file);
    clickPrintPicture(sheet);
    QCOMPARE(pdf::pages(file), 1);
    const QString text = pdf::text(file);
    // (pdftotext may split the small bold name into two words.)
    QVERIFY2(QString(text).remove(QLatin1Char(' ')).contains(QLatin1String("Lightning")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("ABCDEFGHIJKLMN")));
    QVERIFY(text.contains(QLatin1String("opqrstuvwxyz")));
    QVERIFY(pdf::allFontsEmbedded(file));
    // The name stands above the first line; the lines are printed at 32 points, whatever the
    // slider shows, centred on the column's middle (x 300).
    const QList<pdf::Word> words = pdf::words(file);
    auto find = [&words](const QString &w) {
        for (const pdf::Word &word : words) {
            if (word.text == w)
                return word;
        }
        return pdf::Word{};
    };
    pdf::Word name = find(QStringLiteral("Lightning"));
    if (name.text.isEmpty())
        name = find(QStringLiteral("Light"));
    const pdf::Word capitals = find(QStringLiteral("ABCDEFGHIJKLMN"));
    QVERIFY(name.xMin >= 49 && name.xMin <= 51);
    QVERIFY(name.yMax <= capitals.yMin);
    QVERIFY2(capitals.yMax - capitals.yMin > 25, qPrintable(QString::number(capitals.yMax - capitals.yMin)));
    QVERIFY(qAbs((capitals.xMin + capitals.xMax) / 2 - 300) < 3);
}

void tst_CharSheet::cancelledPrintPrintsNothing()
{
    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Alpha Bold")));
    clickToolbar(QStringLiteral("ToolItem13"));
    int asked = 0;
    pdf::cancelPrinting(&asked);
    clickPrintPicture(CharSheetWindow::existing());
    QCOMPARE(asked, 1);
    QCOMPARE(CharSheetWindow::existing()->fontLabel()->text(), QStringLiteral("Alpha Bold"));
}

// A sheet saved as PDF onto a full disk leaves the file as it was and says so.
void tst_CharSheet::sheetNotSavedKeepsTheOldFile()
{
    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Lightning")));
    clickToolbar(QStringLiteral("ToolItem13"));
    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("kept sheet.pdf"));
    const QByteArray old("%PDF the sheet saved before\n");
    QVERIFY(testsupport::writeBytes(file, old));
    platform::hooks::printDialog = [file](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    {
        testsupport::FileSizeLimit full(1000);
        clickPrintPicture(CharSheetWindow::existing());
    }
    platform::hooks::messageBox = nullptr;
    const QString expected =
        QStringLiteral("The character sheet was not saved: the file '%1' could not be written (File too large).").arg(file);
    QCOMPARE(told, QStringList{expected});
    QCOMPARE(testsupport::readBytes(file), old);
}

// A family whose file was removed after the listing: named with the mark, its characters
// neither shown nor printed in another font.
void tst_CharSheet::familyWhoseFileWentIsMarked()
{
    const QString file = testsupport::FontMaker::makeFontFile(QStringLiteral("Gone Sheet"), Sandbox::userFontsDir());
    QTRY_VERIFY(fonts::FontKit::instance().families().contains(QStringLiteral("Gone Sheet")));
    QVERIFY(QFile::remove(file));
    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Alpha Bold")));
    clickToolbar(QStringLiteral("ToolItem13"));
    CharSheetWindow *sheet = CharSheetWindow::existing();
    sheet->setFamily(QStringLiteral("Gone Sheet"));
    QCOMPARE(sheet->fontLabel()->text(), QStringLiteral("Gone Sheet (file not found)"));
    QVERIFY(!sheet->TextArea1()->isVisible());
    const QString pdfFile = QDir(Sandbox::tempDir()).filePath(QStringLiteral("gone.pdf"));
    pdf::printInto(pdfFile);
    clickPrintPicture(sheet);
    // (pdftotext reads the "fi" ligature of the label's font as no letters.)
    const QString printed = pdf::text(pdfFile).simplified().remove(QLatin1Char(' '));
    QVERIFY2(printed.startsWith(QLatin1String("GoneSheet(")) && printed.endsWith(QLatin1String("lenotfound)")),
             qPrintable(printed));
    QCOMPARE(pdf::fonts(pdfFile).size(), 1);

    // Another family shows its characters again.
    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Zeta 2")));
    QCOMPARE(sheet->fontLabel()->text(), QStringLiteral("Zeta 2"));
    QVERIFY(sheet->TextArea1()->isVisible());
    Sandbox::restoreFixtureFonts();
}

void tst_CharSheet::everyLineShowsAtTheFirstSize_data()
{
    QTest::addColumn<double>("ems"); // the family's line height
    QTest::addColumn<bool>("smaller"); // it starts below the slider's 32
    QTest::newRow("usual") << 1.2 << false;
    QTest::newRow("tall") << 1.8 << true;
    QTest::newRow("very tall") << 3.0 << true;
    // Too tall for the slider's smallest size: the sheet goes below it.
    QTest::newRow("taller than any real font") << 6.0 << true;
}

// The sheet has no scroll bar: until the user moves the slider, each family starts at the
// largest size at which all its lines show.
void tst_CharSheet::everyLineShowsAtTheFirstSize()
{
    QFETCH(double, ems);
    QFETCH(bool, smaller);
    const QString family = QStringLiteral("Tall %1").arg(int(ems * 10));
    QFile file(QDir(Sandbox::userFontsDir()).filePath(family + QStringLiteral(".ttf")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(fontOfLineHeight(family, ems)) > 0);
    file.close();
    QTRY_VERIFY(fonts::FontKit::instance().families().contains(family));

    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Alpha Bold")));
    clickToolbar(QStringLiteral("ToolItem13"));
    CharSheetWindow *sheet = CharSheetWindow::existing();
    QCOMPARE(sheet->Slider1()->value(), 32);
    sheet->setFamily(family);
    QCOMPARE(sheet->TextArea1()->font().family(), family);
    QCOMPARE(sheet->Slider1()->value() < 32, smaller);
    // The slider shows the size, unless it is below the slider's range.
    const int size = sheet->TextArea1()->font().pixelSize();
    QCOMPARE(sheet->Slider1()->value(), qMax(size, sheet->Slider1()->minimum()));
    QVERIFY(allLinesShow(sheet));
    // One size larger would cut the last line.
    if (smaller) {
        QFont larger = sheet->TextArea1()->font();
        larger.setPixelSize(larger.pixelSize() + 1);
        sheet->TextArea1()->setFont(larger);
        QVERIFY(!allLinesShow(sheet));
        larger.setPixelSize(larger.pixelSize() - 1);
        sheet->TextArea1()->setFont(larger);
    }

    // The next family starts at its own first size; once the user moves the slider, the sheet
    // keeps the user's size.
    window()->MainListbox()->setListIndex(testsupport::sampleRowOf(QStringLiteral("Zeta 2")));
    QCOMPARE(sheet->Slider1()->value(), 32);
    QCOMPARE(sheet->TextArea1()->font().pixelSize(), 32);
    sheet->Slider1()->setValue(20);
    sheet->setFamily(family);
    QCOMPARE(sheet->TextArea1()->font().pixelSize(), 20);
    Sandbox::restoreFixtureFonts();
}

void tst_CharSheet::linesStartAtTheMargin_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("left");
    QTest::newRow("narrow, centred") << 100.0 << 250.0;
    QTest::newRow("the column's width") << 500.0 << 50.0;
    QTest::newRow("wider than the column") << 640.0 << 50.0;
    QTest::newRow("far wider") << 1400.0 << 50.0;
}

void tst_CharSheet::linesStartAtTheMargin()
{
    QFETCH(double, width);
    QFETCH(double, left);
    QCOMPARE(CharSheetWindow::printedLineLeft(width), left);
}

QUILLORY_TEST_MAIN(tst_CharSheet)
#include "tst_charsheet.moc"
