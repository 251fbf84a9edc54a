// The user's own text falls back through the program's short list: in the display window,
// Identify Fonts, the sample phrase and the favourites, characters the chosen family lacks are
// drawn by an installed family that has them, never by Qt's search over every family, and
// Identify Fonts still names the run's own family.
#include "display/DisplayWindow.h"
#include "display/FavoritesWindow.h"
#include "fonts/FallbackFamilies.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/TextArea.h"
#include "settings/PrefWindow.h"
#include "specimens/FontIdentityWindow.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/SpecimenProbes.h"
#include "support/StyledClipboard.h"
#include "support/WindowProbes.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

using testsupport::Sandbox;

namespace {

// Text of each script the short list is tried with.
const QString kThaana = QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8");
const QString kSyriac = QStringLiteral(u"\u0710\u0712\u0713\u0715");
const QString kArabic = QStringLiteral(u"\u0645\u0631\u062D\u0628\u0627");
const QString kCjk = QStringLiteral(u"\u4F60\u597D\u4E16\u754C");
const QString kEthiopic = QStringLiteral(u"\u1230\u120B\u121D");
const QString kEmoji = QStringLiteral(u"\u2603\u2764");

// One installed family for each script; none of them has Latin letters.
const QList<QPair<QString, QString>> kScriptFonts = {
    {QStringLiteral("Fallback Thaana"), kThaana}, {QStringLiteral("Fallback Syriac"), kSyriac},
    {QStringLiteral("Fallback Arabic"), kArabic}, {QStringLiteral("Fallback CJK"), kCjk},
    {QStringLiteral("Fallback Ethiopic"), kEthiopic}, {QStringLiteral("Fallback Emoji"), kEmoji},
};
// A Latin family without the letter "Q".
const QString kLacksQ = QStringLiteral("Lacks Letter Q");
// A family whose bold face has the letter "Q" and whose regular face has not.
const QString kBoldHasQ = QStringLiteral("Bold Has Q");
constexpr int kOtherFamilies = 300;

QStringList warnings;
QtMessageHandler previousHandler = nullptr;
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("OpenType support missing")))
        warnings << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

// The families that draw each character of the paragraph (laid out): code point -> family.
void addDrawnBy(const QTextBlock &block, QHash<char32_t, QString> &drawn)
{
    QTextLayout *layout = block.layout();
    if (!layout)
        return;
    const QString text = block.text();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const char32_t ch = step == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        if (!drawn.contains(ch)) {
            for (const QGlyphRun &run : layout->glyphRuns(int(i), int(step)))
                if (!run.glyphIndexes().isEmpty() && !drawn.contains(ch))
                    drawn.insert(ch, run.rawFont().familyName());
        }
        i += step;
    }
}

// The families that draw each character of the area's text: code point -> family.
QHash<char32_t, QString> drawnBy(QTextEdit *area)
{
    QHash<char32_t, QString> drawn;
    QTextDocument *doc = area->document();
    doc->documentLayout()->documentSize();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        addDrawnBy(block, drawn);
    return drawn;
}

// The families of the glyph runs of the area's text.
QSet<QString> runFamilies(QTextEdit *area)
{
    QSet<QString> families;
    QTextDocument *doc = area->document();
    doc->documentLayout()->documentSize();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        if (block.layout())
            for (const QGlyphRun &run : block.layout()->glyphRuns(0, block.length()))
                families.insert(run.rawFont().familyName());
    return families;
}

void pasteIn(QTextEdit *area, const QString &family, const QString &text, bool styled)
{
    area->setFocus();
    area->selectAll();
    area->textCursor().removeSelectedText();
    if (styled) {
        testsupport::pasteStyled(area,
                                 QStringLiteral("<html><body><p><span style=\"font-family:'%1'\">%2</span></p></body></html>")
                                     .arg(family, text.toHtmlEscaped()));
    } else {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    }
}

} // namespace

class tst_UserFallback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void shortListPerScript();
    void textAreasFallBack_data();
    void textAreasFallBack();
    void identifyNamesTheRunsOwnFamily();
    void pasteByPartsFallsBack();
    void manyRunsAreLaidOutAtABreathOfTheirOwn();
    void pasteStoppedBeforeItsLayout();
    void longPlainPasteFallsBackByParts_data();
    void longPlainPasteFallsBackByParts();
    void samplePhraseFallsBack();
    void everyTextFieldFallsBack();
    void rangesOfAMixedLine_data();
    void rangesOfAMixedLine();
    void highlightingSettlesInManyFonts();
    void longFieldOfWordsFallsBackInFewRuns();
};

void tst_UserFallback::initTestCase()
{
    const QString dir = Sandbox::systemFontsDir() + QStringLiteral("/fallback");
    for (const auto &[family, text] : kScriptFonts) {
        testsupport::FontMaker::FaceSpec face;
        face.family = family;
        face.characters = testsupport::FontMaker::drawnWithBaseLetters(text + QLatin1Char(' '));
        QVERIFY(!testsupport::FontMaker::makeFontFile(face, dir, family.simplified().remove(QLatin1Char(' ')) + QStringLiteral(".ttf")).isEmpty());
    }
    testsupport::FontMaker::FaceSpec lacks;
    lacks.family = kLacksQ;
    for (char32_t c : testsupport::FontMaker::baseCharacters())
        if (c != U'Q')
            lacks.characters << qMakePair(c, c);
    QVERIFY(!testsupport::FontMaker::makeFontFile(lacks, dir, QStringLiteral("LacksLetterQ.ttf")).isEmpty());
    testsupport::FontMaker::FaceSpec regular = lacks;
    regular.family = kBoldHasQ;
    QVERIFY(!testsupport::FontMaker::makeFontFile(regular, dir, QStringLiteral("BoldHasQ.ttf")).isEmpty());
    testsupport::FontMaker::FaceSpec bold;
    bold.family = kBoldHasQ;
    bold.style = testsupport::FontMaker::Style::Bold;
    QVERIFY(!testsupport::FontMaker::makeFontFile(bold, dir, QStringLiteral("BoldHasQ-Bold.ttf")).isEmpty());
    for (int k = 0; k < kOtherFamilies; ++k)
        QVERIFY(!testsupport::FontMaker::makeFontFile(QStringLiteral("Other Family %1").arg(k), dir + QStringLiteral("/others")).isEmpty());
    fonts::FontKit::instance().invalidate();
    const QStringList families = fonts::FontKit::instance().families();
    QVERIFY(families.contains(kLacksQ));
    QVERIFY(families.contains(QStringLiteral("Fallback Thaana")));
    previousHandler = qInstallMessageHandler(collect);
    FontViewerWindow::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(FontViewerWindow::instance()));
}

void tst_UserFallback::init()
{
    warnings.clear();
}

void tst_UserFallback::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

// Each script's list holds installed families that have its characters, found once.
void tst_UserFallback::shortListPerScript()
{
    fonts::FallbackFamilies &fallback = fonts::FallbackFamilies::instance();
    for (const auto &[family, text] : kScriptFonts) {
        const char32_t ch = text.toUcs4().first();
        const QStringList list = fallback.familiesFor(ch);
        QVERIFY2(!list.isEmpty() && list.size() <= fonts::FallbackFamilies::kShortList, qPrintable(family));
        QCOMPARE(list.first(), family);
        for (const QString &name : list)
            QVERIFY(fonts::FontKit::instance().hasFamily(name));
    }
    // A Latin letter a family lacks comes from an installed Latin family.
    const QStringList latin = fallback.familiesFor(U'Q');
    QVERIFY(!latin.isEmpty());
    QVERIFY(!latin.contains(kLacksQ));
}

void tst_UserFallback::textAreasFallBack_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("styled");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fallback"); // the family that draws what `family` lacks
    const QString fixture = Sandbox::fixtureFamily();
    for (const QString where : {QStringLiteral("display"), QStringLiteral("identify")}) {
        for (const bool styled : {true, false}) {
            const QByteArray tag = where.toLatin1() + (styled ? " styled " : " plain ");
            QTest::newRow(tag + "latin lacking a letter") << where << styled << kLacksQ << QStringLiteral("Quick Quiz") << QString();
            for (const auto &[script, text] : kScriptFonts)
                QTest::newRow(tag + script.toLatin1()) << where << styled << fixture << (QStringLiteral("Ab ") + text) << script;
        }
    }
}

// In the display window and Identify Fonts, characters the family lacks come from the short
// list and the rest from the family itself; Qt never searches (it warns of a font it refuses).
void tst_UserFallback::textAreasFallBack()
{
    QFETCH(QString, where);
    QFETCH(bool, styled);
    QFETCH(QString, family);
    QFETCH(QString, text);
    QFETCH(QString, fallback);
    QTextEdit *area = nullptr;
    if (where == QLatin1String("display")) {
        displayWindow *display = displayWindow::instance();
        display->showFamily(family);
        display->show();
        QVERIFY(QTest::qWaitForWindowExposed(display));
        area = display->EditField1();
    } else {
        FontIdentityWindow *identify = FontIdentityWindow::instance();
        area = identify->SampleFld();
        if (!styled) {
            // Plain text takes the area's own font: set it to the family.
            QFont font = area->font();
            font.setFamilies({family});
            area->setFont(font);
        }
    }
    pasteIn(area, family, text, styled);
    if (where == QLatin1String("display") && !styled)
        displayWindow::instance()->showFamily(family);
    QCOMPARE(area->toPlainText(), text);
    const QHash<char32_t, QString> drawn = drawnBy(area);
    for (char32_t ch : text.toUcs4()) {
        if (ch == U' ')
            continue;
        const QString by = drawn.value(ch);
        QVERIFY2(!by.isEmpty(), qPrintable(QStringLiteral("U+%1 not drawn").arg(uint(ch), 4, 16, QLatin1Char('0'))));
        if (ch == U'Q') {
            QVERIFY2(fonts::FallbackFamilies::instance().familiesFor(U'Q').contains(by), qPrintable(by));
        } else if (ch < 0x80) {
            QCOMPARE(by, family);
        } else {
            QCOMPARE(by, fallback);
        }
    }
    // Every run is in the family or a family of its short lists.
    QStringList allowed{family};
    for (char32_t ch : text.toUcs4())
        allowed += fonts::FallbackFamilies::instance().familiesFor(ch);
    for (const QString &used : runFamilies(area))
        QVERIFY2(allowed.contains(used), qPrintable(used));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    testsupport::closeOpenWindow<FontIdentityWindow>();
}

// Identify Fonts names the family each run is set in, not the families that draw for it.
void tst_UserFallback::identifyNamesTheRunsOwnFamily()
{
    FontIdentityWindow *identify = FontIdentityWindow::instance();
    QTextEdit *area = identify->SampleFld();
    const QString fixture = Sandbox::fixtureFamily();
    testsupport::pasteStyled(area, QStringLiteral("<html><body><p><span style=\"font-family:'%1'\">Ab %2</span>"
                                                  "<span style=\"font-family:'%3'\"> Quiet %4</span></p></body></html>")
                                       .arg(fixture, kThaana + kEmoji, kLacksQ, kCjk));
    const QSet<QString> used = runFamilies(area);
    QVERIFY(used.contains(QStringLiteral("Fallback Thaana")));
    QVERIFY(used.contains(QStringLiteral("Fallback CJK")));
    area->selectAll();
    QTest::mouseClick(identify->PushButton3(), Qt::LeftButton);
    QTRY_COMPARE(identify->FontNamesFld()->toPlainText(), fixture + QStringLiteral(", ") + kLacksQ);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    testsupport::closeOpenWindow<FontIdentityWindow>();
}

// A paste naming many fonts goes in by parts, its layout held: once it is in, what its families
// lack is drawn by the short list all the same.
void tst_UserFallback::pasteByPartsFallsBack()
{
    FontIdentityWindow *identify = FontIdentityWindow::instance();
    QTextEdit *area = identify->SampleFld();
    QString html = QStringLiteral("<html><body><p>");
    const int runs = 3 * platform::TextArea::fontsAtOnce();
    for (int k = 0; k < runs; ++k)
        html += QStringLiteral("<span style=\"font-family:'Other Family %1'\">Ab %2 </span>").arg(k).arg(k % 2 ? kThaana : kSyriac);
    html += QStringLiteral("</p></body></html>");
    testsupport::pasteStyled(area, html);
    QTRY_VERIFY(!static_cast<platform::TextArea *>(area)->isLayoutHeld());
    QCOMPARE(area->toPlainText().count(kThaana), runs / 2);
    const QHash<char32_t, QString> drawn = drawnBy(area);
    QCOMPARE(drawn.value(kThaana.toUcs4().first()), QStringLiteral("Fallback Thaana"));
    QCOMPARE(drawn.value(kSyriac.toUcs4().first()), QStringLiteral("Fallback Syriac"));
    QVERIFY(drawn.value(U'A').startsWith(QLatin1String("Other Family")));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    testsupport::closeOpenWindow<FontIdentityWindow>();
}

// A paste of a thousand runs whose words fall back, in one paragraph: once the whole paste is
// in, its fallback families are set at a breath of their own and the text is laid out at the
// next (the window answers between them). Words of one fallback family and the spaces between
// them are drawn as one run, and the paragraph's layout keeps what it found: Qt would otherwise
// go over all its runs again for the caret and at every paint.
void tst_UserFallback::manyRunsAreLaidOutAtABreathOfTheirOwn()
{
    FontIdentityWindow *identify = FontIdentityWindow::instance();
    identify->show();
    QVERIFY(QTest::qWaitForWindowExposed(identify));
    auto *area = static_cast<platform::TextArea *>(identify->SampleFld());
    area->selectAll();
    const int runs = 1000;
    QString html = QStringLiteral("<html><body><p>");
    for (int k = 0; k < runs; ++k)
        html += QStringLiteral("<span style=\"font-family:'Other Family %1'\">Ab %2 %2 </span>").arg(k % kOtherFamilies).arg(kThaana);
    html += QStringLiteral("</p></body></html>");
    // Whether the text was still held from its layout at the first breath after its fallback
    // families were set.
    int formatted = 0;
    bool heldAtTheNextBreath = false;
    QObject::connect(area, &platform::TextArea::aboutToLayOutHeldText, area, [&] {
        ++formatted;
        QMetaObject::invokeMethod(area, [&] { heldAtTheNextBreath = area->isLayoutHeld(); }, Qt::QueuedConnection);
    });
    testsupport::pasteStyled(area, html);
    QObject::disconnect(area, &platform::TextArea::aboutToLayOutHeldText, area, nullptr);
    QVERIFY(!area->isLayoutHeld());
    QCOMPARE(formatted, 1);
    QTRY_VERIFY(heldAtTheNextBreath);
    QCOMPARE(area->toPlainText().count(kThaana), 2 * runs);

    QHash<char32_t, QString> drawn;
    const QTextBlock paragraph = area->document()->firstBlock();
    addDrawnBy(paragraph, drawn);
    QCOMPARE(drawn.value(kThaana.toUcs4().first()), QStringLiteral("Fallback Thaana"));
    QVERIFY(drawn.value(U'A').startsWith(QLatin1String("Other Family")));
    // A range a run: both words and the space between them.
    const QList<QTextLayout::FormatRange> ranges = paragraph.layout()->formats();
    QCOMPARE(ranges.size(), runs);
    QCOMPARE(paragraph.text().mid(ranges.first().start, ranges.first().length), kThaana + QLatin1Char(' ') + kThaana);
    QVERIFY(paragraph.layout()->cacheEnabled());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    testsupport::closeOpenWindow<FontIdentityWindow>();
}

// Esc pressed once the paste is in, after its fallback families are set and before its layout,
// stops it all the same: the text is as it was, drawn as before, and the area takes keys again.
void tst_UserFallback::pasteStoppedBeforeItsLayout()
{
    FontIdentityWindow *identify = FontIdentityWindow::instance();
    identify->show();
    QVERIFY(QTest::qWaitForWindowExposed(identify));
    auto *area = static_cast<platform::TextArea *>(identify->SampleFld());
    const QString kept = QStringLiteral("Kept ") + kSyriac;
    area->setPlainText(kept);
    area->moveCursor(QTextCursor::End);
    QString html = QStringLiteral("<html><body><p>");
    for (int k = 0; k < 3 * platform::TextArea::fontsAtOnce(); ++k)
        html += QStringLiteral("<span style=\"font-family:'Other Family %1'\">Ab %2 </span>").arg(k).arg(kThaana);
    html += QStringLiteral("</p></body></html>");
    QObject::connect(area, &platform::TextArea::aboutToLayOutHeldText, area, [area] {
        QMetaObject::invokeMethod(area, [area] { QTest::keyClick(area, Qt::Key_Escape); }, Qt::QueuedConnection);
    });
    testsupport::pasteStyled(area, html);
    QObject::disconnect(area, &platform::TextArea::aboutToLayOutHeldText, area, nullptr);
    QVERIFY(!area->isLayoutHeld());
    QCOMPARE(area->toPlainText(), kept);
    QVERIFY(!area->isReadOnly());
    QCOMPARE(drawnBy(area).value(kSyriac.toUcs4().first()), QStringLiteral("Fallback Syriac"));
    QTest::keyClick(area, Qt::Key_X);
    QCOMPARE(area->toPlainText(), kept + QLatin1Char('x'));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    testsupport::closeOpenWindow<FontIdentityWindow>();
}

void tst_UserFallback::longPlainPasteFallsBackByParts_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("display window") << QStringLiteral("display");
    QTest::newRow("Identify Fonts") << QStringLiteral("identify");
}

// A long plain paste of paragraphs of mixed scripts goes in by parts, and every part is drawn
// as a paste at once is: what the family lacks by the short list, the rest by the family.
void tst_UserFallback::longPlainPasteFallsBackByParts()
{
    QFETCH(QString, where);
    const QString family = Sandbox::fixtureFamily();
    QTextEdit *area = nullptr;
    if (where == QLatin1String("display")) {
        displayWindow *display = displayWindow::instance();
        display->showFamily(family);
        display->show();
        QVERIFY(QTest::qWaitForWindowExposed(display));
        area = display->EditField1();
    } else {
        FontIdentityWindow *identify = FontIdentityWindow::instance();
        identify->show();
        QVERIFY(QTest::qWaitForWindowExposed(identify));
        area = identify->SampleFld();
        QFont font = area->font();
        font.setFamilies({family});
        area->setFont(font);
    }
    QString text;
    QString paragraph;
    while (text.size() < 40000) {
        for (const auto &[script, letters] : kScriptFonts)
            paragraph += QStringLiteral("Ab ") + letters + QLatin1Char(' ');
        if (paragraph.size() >= 900) {
            text += paragraph + QLatin1Char('\n');
            paragraph.clear();
        }
    }
    text += QStringLiteral("Ab ") + kThaana;
    bool byParts = false;
    QTimer breath;
    breath.setInterval(0);
    QObject::connect(&breath, &QTimer::timeout, area, [&] {
        if (area->isReadOnly() && !area->toPlainText().isEmpty())
            byParts = true;
    });
    breath.start();
    pasteIn(area, family, text, false);
    breath.stop();
    QVERIFY(byParts);
    QCOMPARE(area->toPlainText(), text);
    // The first paragraph, in the first part, and the last two, in the last.
    QHash<char32_t, QString> drawn;
    area->document()->documentLayout()->documentSize();
    addDrawnBy(area->document()->firstBlock(), drawn);
    QCOMPARE(drawn.value(U'A'), family);
    for (const auto &[script, letters] : kScriptFonts)
        QCOMPARE(drawn.value(letters.toUcs4().first()), script);
    drawn.clear();
    addDrawnBy(area->document()->lastBlock().previous(), drawn);
    addDrawnBy(area->document()->lastBlock(), drawn);
    QCOMPARE(drawn.value(U'A'), family);
    for (const auto &[script, letters] : kScriptFonts)
        QCOMPARE(drawn.value(letters.toUcs4().first()), script);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    if (where == QLatin1String("display"))
        testsupport::closeOpenWindow<displayWindow>();
    else
        testsupport::closeOpenWindow<FontIdentityWindow>();
}

// The sample phrase and a favourite being typed: the field draws what its font lacks in the
// fallback families (it is painted otherwise than the same text in its own font alone).
void tst_UserFallback::samplePhraseFallsBack()
{
    QLineEdit *phrase = FontViewerWindow::instance()->EditField2();
    QCOMPARE(phrase->font().styleStrategy(), QFont::NoFontMerging);
    const QString text = QStringLiteral("Ab ") + kThaana + QLatin1Char(' ') + kSyriac + QLatin1Char(' ') + kEmoji;
    const auto ranges = fonts::FallbackFamilies::instance().fallbackRanges(text, phrase->font());
    QStringList families;
    for (const auto &range : ranges)
        families << range.format.fontFamilies().toStringList();
    QCOMPARE(families, (QStringList{QStringLiteral("Fallback Thaana"), QStringLiteral("Fallback Syriac"),
                                    QStringLiteral("Fallback Emoji")}));
    phrase->setText(text);
    const QImage drawn = phrase->grab().toImage();
    QLineEdit alone;
    alone.setFont(fonts::FallbackFamilies::ownFace(phrase->font()));
    alone.resize(phrase->size());
    alone.setText(text);
    alone.setCursorPosition(phrase->cursorPosition());
    alone.setTextMargins(phrase->textMargins());
    QVERIFY(drawn != alone.grab().toImage());

    favoritesWindow *favorites = favoritesWindow::instance();
    QCOMPARE(favorites->EditField1()->font().styleStrategy(), QFont::NoFontMerging);
    favorites->EditField1()->setText(text);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    favorites->close();
}

// Whatever field the user types into (a group's name, the default phrase), Qt's merging is
// never asked: the field draws its own glyphs alone and falls back through the short list.
void tst_UserFallback::everyTextFieldFallsBack()
{
    PrefWindow::instance()->show();
    favoritesWindow::instance()->show();
    const QString text = QStringLiteral("Ab ") + kThaana + QLatin1Char(' ') + kEthiopic;
    int fields = 0;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *field = qobject_cast<QLineEdit *>(widget);
        if (!field || !field->window()->isVisible() || field->isReadOnly())
            continue;
        ++fields;
        QCOMPARE(field->font().styleStrategy(), QFont::NoFontMerging);
        const QString before = field->text();
        field->setText(text);
        QVERIFY(!fonts::FallbackFamilies::instance().fallbackRanges(text, field->font()).isEmpty());
        field->setText(before);
    }
    QVERIFY(fields >= 3);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    PrefWindow::instance()->close();
    favoritesWindow::instance()->close();
}

void tst_UserFallback::rangesOfAMixedLine_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("text");
    // Each range that falls back: "start+length family", in order ("Q" for the first family of
    // the letter Q's short list whose regular face has it).
    QTest::addColumn<QStringList>("ranges");
    // Words of one fallback family and the spaces between them in one range.
    QTest::addColumn<bool>("joinWords");
    const QString fixture = Sandbox::fixtureFamily();
    // Ab, six Thaana (marks among them), four ideographs, a space and x, two symbols.
    const QString line = QStringLiteral("Ab") + kThaana + kCjk + QStringLiteral(" x") + kEmoji;
    QTest::newRow("scripts in turn") << fixture << false << 16 << line
                                     << QStringList{QStringLiteral("2+6 Fallback Thaana"), QStringLiteral("8+4 Fallback CJK"),
                                                    QStringLiteral("14+2 Fallback Emoji")}
                                     << false;
    QTest::newRow("a script again after another")
        << fixture << false << 16 << kSyriac + QStringLiteral("A") + kSyriac
        << QStringList{QStringLiteral("0+4 Fallback Syriac"), QStringLiteral("5+4 Fallback Syriac")} << false;
    // A letter between two words is no space: they stay apart.
    QTest::newRow("a script again after a letter, words joined")
        << fixture << false << 16 << kSyriac + QStringLiteral("A") + kSyriac
        << QStringList{QStringLiteral("0+4 Fallback Syriac"), QStringLiteral("5+4 Fallback Syriac")} << true;
    // Two Syriac words two spaces apart, a Latin word, a Thaana word and a Syriac one.
    const QString words = kSyriac + QStringLiteral("  ") + kSyriac + QStringLiteral(" Ab ") + kThaana + QLatin1Char(' ') + kSyriac;
    QTest::newRow("words, each apart") << fixture << false << 16 << words
                                       << QStringList{QStringLiteral("0+4 Fallback Syriac"), QStringLiteral("6+4 Fallback Syriac"),
                                                      QStringLiteral("14+6 Fallback Thaana"), QStringLiteral("21+4 Fallback Syriac")}
                                       << false;
    QTest::newRow("words of one family joined") << fixture << false << 16 << words
                                                << QStringList{QStringLiteral("0+10 Fallback Syriac"), QStringLiteral("14+6 Fallback Thaana"),
                                                               QStringLiteral("21+4 Fallback Syriac")}
                                                << true;
    QTest::newRow("nothing the family lacks") << fixture << false << 16 << QStringLiteral("Ab x") << QStringList{} << false;
    // One family at two sizes and in its two faces: each font answers for its own face (the bold
    // one lacks what the regular one has), whichever was asked first.
    const QString quiet = QStringLiteral("Quiet Ab");
    QTest::newRow("bold, small") << kBoldHasQ << true << 12 << quiet << QStringList{} << false;
    QTest::newRow("regular, small") << kBoldHasQ << false << 12 << quiet << QStringList{QStringLiteral("0+1 Q")} << false;
    QTest::newRow("bold, large") << kBoldHasQ << true << 40 << quiet << QStringList{} << false;
    QTest::newRow("regular, large") << kBoldHasQ << false << 40 << quiet << QStringList{QStringLiteral("0+1 Q")} << false;
    QTest::newRow("bold again") << kBoldHasQ << true << 12 << quiet << QStringList{} << false;
}

// Which characters of a line fall back, and to which family: each range in the first family of
// its script's short list that has it; what the font has stays in the font.
void tst_UserFallback::rangesOfAMixedLine()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(int, pixels);
    QFETCH(QString, text);
    QFETCH(QStringList, ranges);
    QFETCH(bool, joinWords);
    QString hasQ;
    for (const QString &candidate : fonts::FallbackFamilies::instance().familiesFor(U'Q')) {
        if (candidate != kBoldHasQ && candidate != kLacksQ) {
            hasQ = candidate;
            break;
        }
    }
    QVERIFY(!hasQ.isEmpty());
    ranges.replaceInStrings(QRegularExpression(QStringLiteral(" Q$")), QLatin1Char(' ') + hasQ);
    QFont font(family);
    font.setBold(bold);
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::NoFontMerging);
    QStringList found;
    using Spaces = fonts::FallbackFamilies::Spaces;
    for (const QTextLayout::FormatRange &range :
         fonts::FallbackFamilies::instance().fallbackRanges(text, font, joinWords ? Spaces::JoinWords : Spaces::OwnFont)) {
        QCOMPARE(range.format.fontStyleStrategy(), QFont::NoFontMerging);
        found << QStringLiteral("%1+%2 %3").arg(range.start).arg(range.length).arg(range.format.fontFamilies().toStringList().join(QLatin1Char(',')));
    }
    QCOMPARE(found, ranges);
}

// A text in more fonts than the highlighting keeps loaded at once is gone over once it is in,
// and then lies still: no pass over it again and again while nothing changes.
void tst_UserFallback::highlightingSettlesInManyFonts()
{
    FontIdentityWindow *identify = FontIdentityWindow::instance();
    QTextEdit *area = identify->SampleFld();
    QObject *highlighting = area->document()->findChild<QObject *>(QStringLiteral("quillory-fallback-families"),
                                                                   Qt::FindDirectChildrenOnly);
    QVERIFY(highlighting);
    // 600 fonts: the families at several sizes each.
    QString html = QStringLiteral("<html><body><p>");
    for (int k = 0; k < 600; ++k)
        html += QStringLiteral("<span style=\"font-family:'Other Family %1'; font-size:%2px\">Ab %3 </span>")
                    .arg(k % kOtherFamilies)
                    .arg(10 + k / kOtherFamilies)
                    .arg(k % 3 ? kThaana : kSyriac);
    html += QStringLiteral("</p></body></html>");
    testsupport::pasteStyled(area, html);
    QTRY_VERIFY_WITH_TIMEOUT(!static_cast<platform::TextArea *>(area)->isLayoutHeld(), 30000);
    QCOMPARE(drawnBy(area).value(kThaana.toUcs4().first()), QStringLiteral("Fallback Thaana"));
    // What the paste left to do is done; after that, no call reaches the highlighting.
    for (int k = 0; k < 5; ++k)
        QTest::qWait(20);
    struct Calls : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MetaCall)
                ++count;
            return false;
        }
    } calls;
    highlighting->installEventFilter(&calls);
    for (int k = 0; k < 10; ++k)
        QTest::qWait(20);
    highlighting->removeEventFilter(&calls);
    QCOMPARE(calls.count, 0);
    testsupport::closeOpenWindow<FontIdentityWindow>();
}

// A one-line field holding tens of thousands of characters of words in other scripts: words of
// one fallback family with spaces between them are drawn as one run (not a run a word, which the
// line goes over at every paint), the fallback is kept, and the field paints and answers with a
// message box over it.
void tst_UserFallback::longFieldOfWordsFallsBackInFewRuns()
{
    PrefWindow *prefs = PrefWindow::instance();
    prefs->show();
    QVERIFY(QTest::qWaitForWindowExposed(prefs));
    QLineEdit *field = prefs->EditField1();
    const QString before = field->text();
    struct Formats : QObject {
        QList<QInputMethodEvent::Attribute> last;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::InputMethod)
                last = static_cast<QInputMethodEvent *>(event)->attributes();
            return false;
        }
    } formats;
    field->installEventFilter(&formats);
    // Runs of Thaana words, of Arabic words and of symbols, a Latin word between the runs.
    const QStringList runs{kThaana, kArabic, kEmoji};
    QString text;
    int expected = 0;
    for (int k = 0; text.size() < 25000; ++k) {
        const QString &word = runs.at(k % runs.size());
        for (int w = 0; w < 40; ++w)
            text += word + QLatin1Char(' ');
        text += QStringLiteral("Ab ");
        ++expected;
    }
    field->setFocus();
    field->clear();
    // Typed in by pieces.
    for (qsizetype at = 0; at < text.size(); at += 5000) {
        field->insert(text.mid(at, 5000));
        QCoreApplication::processEvents();
    }
    QCOMPARE(field->text(), text);
    QCOMPARE(formats.last.size(), expected);
    field->removeEventFilter(&formats);

    // Painted at ten places and under a message box, where the program once hung (the speed
    // itself is measured in the bench).
    for (int k = 0; k < 10; ++k) {
        field->setCursorPosition(k * 2500);
        field->repaint();
    }
    QTimer::singleShot(100, this, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    QMessageBox::warning(prefs, QStringLiteral("Quillory"), QStringLiteral("Over the field."));

    // Drawn otherwise than the same text in the field's font alone.
    field->setCursorPosition(0);
    const QImage drawn = field->grab().toImage();
    QLineEdit alone;
    alone.setFont(fonts::FallbackFamilies::ownFace(field->font()));
    alone.resize(field->size());
    alone.setText(text);
    alone.setCursorPosition(0);
    alone.setTextMargins(field->textMargins());
    QVERIFY(drawn != alone.grab().toImage());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));

    field->setText(before);
    prefs->close();
}

QUILLORY_TEST_MAIN(tst_UserFallback)
#include "tst_userfallback.moc"
