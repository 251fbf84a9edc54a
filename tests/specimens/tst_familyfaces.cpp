// Every sample of a family is laid out in that family's face alone, with many other families
// installed: Qt never looks through the other fonts for it. And the printable list gives its
// fonts back when it closes.

#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "shell/App.h"
#include "specimens/CharMapWindow.h"
#include "specimens/CharSheetWindow.h"
#include "specimens/HeldFonts.h"
#include "specimens/WysiwygListWindow.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/SpecimenProbes.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLoggingCategory>
#include <QRawFont>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using testsupport::Sandbox;
namespace FontMaker = testsupport::FontMaker;

namespace {

// Families beside the fixtures and the script fonts: Qt's search for a font would go through
// every one of them.
constexpr int kFillerFamilies = 300;

QString fillerFamily(int i)
{
    return QStringLiteral("Filler %1").arg(i, 3, 10, QLatin1Char('0'));
}

struct ScriptFont
{
    const char *family;
    const char *text; // what the family shows, in its script
};

// Fonts that map the characters of their text (each drawn with a letter of the base face) and
// have no layout tables for the script, as many real script fonts are to Qt. The last lacks the
// "q" of its own text.
const ScriptFont kScriptFonts[] = {
    {"Quill Thaana", "\u0780\u07AA\u0788\u07A6\u078B\u07AB \u078B\u07A8\u0788\u07AC\u0780\u07A8"},
    {"Quill Syriac", "\u0710\u0712\u0713\u0715 \u0717\u0718\u0719"},
    {"Quill Arabic", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629"},
    {"Quill Thai", "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"},
    {"Quill Devanagari", "\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E"},
    {"Quill Han", "\u6F22\u5B57\u3068\u304B\u306A"},
    {"Quill Symbols", "\u2605\u260E\u2660\u2663\u2665\u2666"},
    {"Quill Lacking", "Sphinx of black quartz"},
};

// Qt's font look-ups, as its own log tells them: every family a look-up asked for.
QStringList g_lookups;
QtMessageHandler g_previous = nullptr;

void countLookups(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "qt.text.font.match") == 0) {
        static const QLatin1String kMatch("QFontDatabasePrivate::match");
        if (message.startsWith(kMatch)) {
            const int at = message.indexOf(QLatin1String("family: "));
            const int end = message.indexOf(QLatin1String(" ["), at);
            if (at >= 0 && end > at)
                g_lookups.append(message.mid(at + 8, end - at - 8));
        }
        return;
    }
    g_previous(type, context, message);
}

// The look-ups since the last call for families other than these.
QStringList lookupsBeyond(const QStringList &families)
{
    QStringList others;
    for (const QString &family : std::as_const(g_lookups)) {
        if (!families.contains(family, Qt::CaseInsensitive))
            others.append(family);
    }
    g_lookups.clear();
    others.removeDuplicates();
    return others;
}

QString systemFamily()
{
    return fonts::FontKit::instance().resolveFamily(QStringLiteral("System"));
}

// The families the glyphs of a text block are drawn from (characters from `from`, `length` long).
QStringList drawnFrom(const QTextBlock &block, int from = -1, int length = -1)
{
    const_cast<QAbstractTextDocumentLayout *>(block.document()->documentLayout())->blockBoundingRect(block);
    QStringList families;
    QTextLayout *layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
        for (const QGlyphRun &run : layout->lineAt(i).glyphRuns(from, length)) {
            // Qt's boxes, drawn when it found no font, come from no font file.
            const QRawFont font = run.rawFont();
            families.append(font.fontTable("head").isEmpty() ? QStringLiteral("(Qt's boxes)") : font.familyName());
        }
    }
    families.removeDuplicates();
    return families;
}

void setListRows(const QStringList &names)
{
    platform::Listbox *list = FontViewerWindow::instance()->MainListbox();
    list->deleteAllRows();
    for (const QString &name : names) {
        list->addRow(name);
        list->addRow(QStringLiteral("sample"));
        list->setCell(list->lastIndex(), 1, name);
        list->setCell(list->lastIndex(), 2, fonts::FontKit::instance().familyFile(name));
    }
    list->setListIndex(-1);
}

} // namespace

class tst_FamilyFaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void keyMapsLookNoFurtherThanTheSystemFont();
    void sheetOpensInTheSystemFaceAlone();
    void listEntryInItsOwnFace_data();
    void listEntryInItsOwnFace();
    void sheetInItsOwnFace_data();
    void sheetInItsOwnFace();
    void listGivesItsFontsBack();
};

void tst_FamilyFaces::initTestCase()
{
    for (int i = 0; i < kFillerFamilies; ++i)
        QVERIFY(!FontMaker::makeFontFile(fillerFamily(i), Sandbox::systemFontsDir()).isEmpty());
    // A font with every character of the keys and the sheet, which the system font mostly
    // lacks: Qt's fallback would draw them from it.
    FontMaker::FaceSpec keys;
    keys.family = QStringLiteral("Quill Keys");
    QString keyCharacters;
    for (char32_t c : (QString::fromUtf8(CharSheetWindow::kSheetText) + QStringLiteral("\u2202\u02DA\u203A\u201E\u00CE\u0131")).toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (c > U' ' && !keyCharacters.contains(one))
            keyCharacters += one;
    }
    keys.characters = FontMaker::drawnWithBaseLetters(keyCharacters);
    QVERIFY(!FontMaker::makeFontFile(keys, Sandbox::systemFontsDir(), FontMaker::defaultFileName(keys.family)).isEmpty());
    for (const ScriptFont &font : kScriptFonts) {
        FontMaker::FaceSpec face;
        face.family = QString::fromUtf8(font.family);
        face.characters = FontMaker::drawnWithBaseLetters(QString::fromUtf8(font.text));
        if (face.family == QLatin1String("Quill Lacking"))
            face.characters.removeIf([](const QPair<char32_t, char32_t> &c) { return c.first == U'q'; });
        QVERIFY(!FontMaker::makeFontFile(face, Sandbox::systemFontsDir(), FontMaker::defaultFileName(face.family))
                     .isEmpty());
    }
    fonts::FontKit::instance().invalidate();
    fonts::FontKit::instance().families();
    QVERIFY(QFontDatabase::families().contains(fillerFamily(kFillerFamilies - 1)));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Quill Thaana")));

    FontViewerWindow::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(FontViewerWindow::instance()));
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.match.debug=true"));
    g_previous = qInstallMessageHandler(countLookups);
}

void tst_FamilyFaces::cleanupTestCase()
{
    qInstallMessageHandler(g_previous);
    QLoggingCategory::setFilterRules(QString());
}

// The character maps show ready-made pictures: opening them asks Qt for no font beyond the
// system font.
void tst_FamilyFaces::keyMapsLookNoFurtherThanTheSystemFont()
{
    testsupport::closeOpenWindow<charMapWindow>();
    lookupsBeyond({});
    charMapWindow *maps = charMapWindow::instance();
    QVERIFY(QTest::qWaitForWindowExposed(maps));
    QCOMPARE(lookupsBeyond({systemFamily()}), QStringList());
    testsupport::closeOpenWindow<charMapWindow>();
}

// Before it shows a family, the sheet shows its text in the system font's face alone.
void tst_FamilyFaces::sheetOpensInTheSystemFaceAlone()
{
    testsupport::closeOpenWindow<CharSheetWindow>();
    lookupsBeyond({});
    CharSheetWindow *sheet = CharSheetWindow::instance();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(drawnFrom(sheet->TextArea1()->document()->findBlockByNumber(14)), QStringList{systemFamily()});
    QCOMPARE(lookupsBeyond({systemFamily()}), QStringList());
}

void tst_FamilyFaces::listEntryInItsOwnFace_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    for (const ScriptFont &font : kScriptFonts)
        QTest::newRow(font.family) << QString::fromUtf8(font.family) << QString::fromUtf8(font.text);
    // A phrase the family cannot show: its own characters, then the mark in the system font.
    for (const ScriptFont &font : kScriptFonts) {
        QTest::addRow("%s, Latin phrase", font.family)
            << QString::fromUtf8(font.family) << QStringLiteral("Sphinx of black quartz");
    }
}

// The printable list's entry of a family is laid out in the family's face alone, whatever its
// script, and a character the family lacks stays in that face (its empty box).
void tst_FamilyFaces::listEntryInItsOwnFace()
{
    QFETCH(QString, family);
    QFETCH(QString, text);
    testsupport::closeOpenWindow<wysiwygListWindow>();
    FontViewerWindow::instance()->EditField2()->setText(text);
    setListRows({family});
    lookupsBeyond({});
    QCOMPARE(FontViewerWindow::instance()->makeWysiwygList(), false);
    wysiwygListWindow *list = wysiwygListWindow::existing();
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    // The phrase, or the family's own characters when it lacks some of the phrase's (the mark
    // after them is in the system font).
    const QTextBlock phrase = list->TextArea1()->document()->findBlockByNumber(1);
    const int marked = phrase.text().indexOf(QLatin1String("  ("));
    const int shown = marked < 0 ? phrase.length() - 1 : marked;
    if (marked < 0)
        QCOMPARE(phrase.text(), text);
    QCOMPARE(drawnFrom(phrase, 0, shown), QStringList{family});
    if (marked >= 0)
        QCOMPARE(drawnFrom(phrase, marked, -1), QStringList{systemFamily()});
    // Laid out again at another width, as a resize does.
    list->resize(list->width() - 100, list->height());
    QCOMPARE(drawnFrom(phrase, 0, shown), QStringList{family});
    QCOMPARE(lookupsBeyond({family, systemFamily()}), QStringList());
    testsupport::closeOpenWindow<wysiwygListWindow>();
}

void tst_FamilyFaces::sheetInItsOwnFace_data()
{
    listEntryInItsOwnFace_data();
}

// The sheet's characters in each family are laid out in the family's face alone, at its first
// size and at a size the slider chooses.
void tst_FamilyFaces::sheetInItsOwnFace()
{
    QFETCH(QString, family);
    CharSheetWindow *sheet = CharSheetWindow::instance();
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    lookupsBeyond({});
    sheet->setFamily(family);
    const QTextDocument *text = sheet->TextArea1()->document();
    for (int line : {1, 3, 6, 9, 14})
        QCOMPARE(drawnFrom(text->findBlockByNumber(line)), QStringList{family});
    sheet->Slider1()->setValue(sheet->Slider1()->value() == 20 ? 21 : 20);
    for (int line : {1, 3, 6, 9, 14})
        QCOMPARE(drawnFrom(text->findBlockByNumber(line)), QStringList{family});
    QCOMPARE(lookupsBeyond({family, systemFamily()}), QStringList());
}

// A list of many families holds their fonts while it shows them and gives them back when it
// closes: Qt then no longer has them loaded.
void tst_FamilyFaces::listGivesItsFontsBack()
{
    testsupport::closeOpenWindow<wysiwygListWindow>();
    QStringList families;
    for (int i = 0; i < kFillerFamilies; ++i)
        families.append(fillerFamily(i));
    const QString phrase = QStringLiteral("Sphinx of black quartz");
    FontViewerWindow::instance()->EditField2()->setText(phrase);
    const int size = FontViewerWindow::instance()->Slider1()->value();
    setListRows(families);
    QCOMPARE(FontViewerWindow::instance()->makeWysiwygList(), false);
    QPointer<wysiwygListWindow> list = wysiwygListWindow::existing();
    QVERIFY(list);
    QCOMPARE(list->heldFonts().count(), kFillerFamilies);

    list->close();
    QTRY_VERIFY(!list);
    QTRY_COMPARE(HeldFonts::pendingCount(), 0);
    // A font of the list's is loaded afresh: Qt looks it up again.
    int lookedUp = 0;
    for (const QString &family : std::as_const(families)) {
        QFont again;
        again.setFamilies({family});
        again.setPixelSize(size);
        again.setStyleStrategy(QFont::NoFontMerging);
        lookupsBeyond({});
        QFontMetricsF(again).height();
        lookedUp += lookupsBeyond({}).contains(family);
    }
    QVERIFY2(lookedUp >= kFillerFamilies / 2, qPrintable(QString::number(lookedUp)));
}

QUILLORY_TEST_MAIN_APP(tst_FamilyFaces, App)
#include "tst_familyfaces.moc"
