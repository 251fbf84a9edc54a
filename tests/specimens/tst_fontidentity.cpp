#include "fonts/FontKit.h"
#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/TextArea.h"
#include "specimens/FontIdentityWindow.h"
#include "support/DesktopPalettes.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/SpecimenProbes.h"
#include "support/StyledClipboard.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace palettes = testsupport::palettes;

namespace {

void clickIdentifyFont()
{
    testsupport::clickToolbarItem(QStringLiteral("FontName"));
}

void closeIdentity()
{
    testsupport::closeOpenWindow<FontIdentityWindow>();
}

// Styled text as another program puts it on the clipboard: one span per run "family|text".
void pasteRuns(QTextEdit *area, const QStringList &runs)
{
    QString html = QStringLiteral("<html><body><p>");
    for (const QString &run : runs) {
        const QString family = run.section(QLatin1Char('|'), 0, 0);
        const QString text = run.section(QLatin1Char('|'), 1);
        html += QStringLiteral("<span style=\"font-family:'%1'\">%2</span>").arg(family, text.toHtmlEscaped());
    }
    html += QStringLiteral("</p></body></html>");
    testsupport::pasteStyled(area, html);
}

void select(QTextEdit *area, int start, int length)
{
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
}

} // namespace

class tst_FontIdentity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void opensFromTheToolbar();
    void namesTheSelectionsFonts_data();
    void namesTheSelectionsFonts();
    void namesTheFontsOfAPasteOfManyFamilies();
    void keepsTheUsersSelection();
    void newWindowIsEmpty();
    void pasteReadsOnThePalette_data();
    void pasteReadsOnThePalette();
    void runWithNoBreakCannotPassItsLimitBySteps();
};

// Families the pastes name, installed for the test: a name inside a longer one, and the
// families of a paste that goes in by parts.
constexpr int kPastedFamilies = 40;

void tst_FontIdentity::initTestCase()
{
    const QString dir = testsupport::Sandbox::systemFontsDir() + QStringLiteral("/pasted");
    QStringList made{QStringLiteral("Arial"), QStringLiteral("Arial Black")};
    for (int k = 0; k < kPastedFamilies; ++k)
        made << QStringLiteral("Pasted Family %1").arg(k);
    for (const QString &family : std::as_const(made))
        QVERIFY(!testsupport::FontMaker::makeFontFile(family, dir).isEmpty());
    fonts::FontKit::instance().invalidate();
    QVERIFY(fonts::FontKit::instance().families().contains(QStringLiteral("Arial Black")));
    FontViewerWindow::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(FontViewerWindow::instance()));
}

void tst_FontIdentity::init()
{
    closeIdentity();
}

void tst_FontIdentity::opensFromTheToolbar()
{
    clickIdentifyFont();
    FontIdentityWindow *w = FontIdentityWindow::existing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Identify Fonts"));
    QVERIFY(w->qtMenuBar());
    clickIdentifyFont();
    QCOMPARE(FontIdentityWindow::existing(), w);
}

void tst_FontIdentity::namesTheSelectionsFonts_data()
{
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length"); // -1: to the end
    QTest::addColumn<QString>("names");
    QTest::newRow("one family") << QStringList{"Alpha Bold|Hello"} << 0 << -1 << "Alpha Bold";
    QTest::newRow("two families") << QStringList{"Alpha Bold|Hello ", "Library Serif|world"} << 0 << -1
                                  << "Alpha Bold, Library Serif";
    QTest::newRow("first seen order") << QStringList{"Beta Italic|ab", "Zeta 2|cd", "Beta Italic|ef"} << 0 << -1
                                      << "Beta Italic, Zeta 2";
    QTest::newRow("a name inside a longer one") << QStringList{"Arial Black|ab", "Arial|cd"} << 0 << -1
                                                << "Arial Black, Arial";
    QTest::newRow("the longer name after") << QStringList{"Arial|ab", "Arial Black|cd"} << 0 << -1
                                           << "Arial, Arial Black";
    QTest::newRow("case ignored") << QStringList{"Zeta 2|ab", "ZETA 2|cd"} << 0 << -1 << "Zeta 2";
    QTest::newRow("ends before the next run") << QStringList{"Alpha Bold|abc", "Zeta 2|def"} << 0 << 3
                                              << "Alpha Bold";
    QTest::newRow("nothing selected") << QStringList{"Alpha Bold|abc"} << 1 << 0 << "";
    // Text in a font that is not installed is drawn, and named, in the area's own font.
    const QString own = testsupport::Sandbox::fixtureFamily();
    QTest::newRow("not installed") << QStringList{"Segoe UI|ab", "Zeta 2|cd", "Calibri|ef"} << 0 << -1
                                   << own + ", Zeta 2";
    QTest::newRow("only not installed") << QStringList{"Segoe UI|ab", "Calibri|cd"} << 0 << -1 << own;
}

void tst_FontIdentity::namesTheSelectionsFonts()
{
    QFETCH(QStringList, runs);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, names);
    clickIdentifyFont();
    FontIdentityWindow *w = FontIdentityWindow::existing();
    pasteRuns(w->SampleFld(), runs);
    w->FontNamesFld()->setPlainText(QStringLiteral("typed by the user"));
    const int all = w->SampleFld()->document()->characterCount() - 1;
    select(w->SampleFld(), start, length < 0 ? all - start : length);
    QTest::mouseClick(w->PushButton3(), Qt::LeftButton);
    QCOMPARE(w->FontNamesFld()->toPlainText(), names);
}

void tst_FontIdentity::namesTheFontsOfAPasteOfManyFamilies()
{
    // More families than a paste loads without letting events run: the paste walks. Among
    // them fonts that are not installed: drawn in the area's own font, named as that.
    clickIdentifyFont();
    FontIdentityWindow *w = FontIdentityWindow::existing();
    QStringList runs, families;
    for (int k = 0; k < kPastedFamilies; ++k) {
        families << QStringLiteral("Pasted Family %1").arg(k);
        runs << families.last() + QStringLiteral("|run %1 ").arg(k);
        runs << QStringLiteral("Absent Family %1|gone %1 ").arg(k);
        if (k == 0)
            families << testsupport::Sandbox::fixtureFamily();
    }
    runs << QStringLiteral("Library Serif|end");
    families << QStringLiteral("Library Serif");
    pasteRuns(w->SampleFld(), runs);
    QVERIFY(w->SampleFld()->toPlainText().endsWith(QStringLiteral("gone %1 end").arg(kPastedFamilies - 1)));
    w->SampleFld()->selectAll();
    QTest::mouseClick(w->PushButton3(), Qt::LeftButton);
    QCOMPARE(w->FontNamesFld()->toPlainText(), families.join(QStringLiteral(", ")));
}

void tst_FontIdentity::keepsTheUsersSelection()
{
    clickIdentifyFont();
    FontIdentityWindow *w = FontIdentityWindow::existing();
    pasteRuns(w->SampleFld(), {"Alpha Bold|Hello ", "Library Serif|world"});
    select(w->SampleFld(), 2, 8);
    QTest::mouseClick(w->PushButton3(), Qt::LeftButton);
    QCOMPARE(w->SampleFld()->textCursor().selectionStart(), 2);
    QCOMPARE(w->SampleFld()->textCursor().selectionEnd(), 10);
    // Pressed again, it names the same fonts.
    QTest::mouseClick(w->PushButton3(), Qt::LeftButton);
    QCOMPARE(w->FontNamesFld()->toPlainText(), QStringLiteral("Alpha Bold, Library Serif"));
}

void tst_FontIdentity::newWindowIsEmpty()
{
    clickIdentifyFont();
    FontIdentityWindow *w = FontIdentityWindow::existing();
    pasteRuns(w->SampleFld(), {"Alpha Bold|Hello"});
    w->SampleFld()->selectAll();
    QTest::mouseClick(w->PushButton3(), Qt::LeftButton);
    closeIdentity();
    clickIdentifyFont();
    QVERIFY(FontIdentityWindow::existing()->SampleFld()->toPlainText().isEmpty());
    QVERIFY(FontIdentityWindow::existing()->FontNamesFld()->toPlainText().isEmpty());
}

void tst_FontIdentity::pasteReadsOnThePalette_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("beforePaste");
    // A web page's or a word processor's text comes as black on white.
    QTest::newRow("black on white, pasted in a dark palette")
        << "color:#000000; background-color:#ffffff" << int(palettes::Change::Application) << true;
    QTest::newRow("black, the palette changed after")
        << "color:#000000" << int(palettes::Change::Application) << false;
    // qt6ct gives every widget the new palette whole when its colour scheme changes.
    QTest::newRow("dark grey, every widget given the palette after")
        << "color:#333333" << int(palettes::Change::EveryWidget) << false;
}

// What the window is for is the fonts of a paste: a paste keeps every character's font, and its
// text reads on the desktop's palette, however the palette changes.
void tst_FontIdentity::pasteReadsOnThePalette()
{
    QFETCH(QString, colour);
    QFETCH(int, change);
    QFETCH(bool, beforePaste);
    const QPalette light = QApplication::palette();
    const auto restore = qScopeGuard([&] { palettes::restorePalette(light); });
    if (beforePaste)
        palettes::changePalette(palettes::adwaitaDark(), palettes::Change(change));
    clickIdentifyFont();
    FontIdentityWindow *w = FontIdentityWindow::existing();
    testsupport::pasteStyled(w->SampleFld(),
                             QStringLiteral("<p style=\"%1\"><span style=\"font-family:'Alpha Bold'; %1\">Pasted "
                                            "</span><span style=\"font-family:'Zeta 2'; %1\">text</span></p>")
                                 .arg(colour));
    if (!beforePaste)
        palettes::changePalette(palettes::adwaitaDark(), palettes::Change(change));
    // The text alone: the caret goes with the focus.
    w->PushButton3()->setFocus();
    QTRY_VERIFY(!w->SampleFld()->hasFocus());
    // Behind the text itself: its line's box.
    const QTextBlock line = w->SampleFld()->document()->begin();
    const QRectF box = line.layout()->lineAt(0).naturalTextRect().translated(
        w->SampleFld()->document()->documentLayout()->blockBoundingRect(line).topLeft());
    const palettes::Inked shown = palettes::inkOf(w->SampleFld()->viewport()->grab().toImage(), box.toRect());
    QCOMPARE(shown.ground, palettes::adwaitaDark().color(QPalette::Base));
    QVERIFY2(shown.contrast() >= palettes::kTextReads,
             qPrintable(QStringLiteral("%1 on %2").arg(shown.ink.name(), shown.ground.name())));
    w->SampleFld()->selectAll();
    QTest::mouseClick(w->PushButton3(), Qt::LeftButton);
    QCOMPARE(w->FontNamesFld()->toPlainText(), QStringLiteral("Alpha Bold, Zeta 2"));
}

// Pasting 10,000 characters with no place to break a line twice, as the user may: the second
// paste is refused with a message, as is a key that would lengthen the run.
void tst_FontIdentity::runWithNoBreakCannotPassItsLimitBySteps()
{
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &message) { told << message; };
    clickIdentifyFont();
    QTextEdit *area = FontIdentityWindow::existing()->SampleFld();
    const QString run(platform::TextArea::runLimit(), QLatin1Char('b'));
    QApplication::clipboard()->setText(run);
    area->setFocus();
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(area->toPlainText(), run);
    QCOMPARE(told.size(), 0);
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(area->toPlainText(), run);
    QCOMPARE(told.size(), 1);
    QTest::keyClick(area, Qt::Key_B);
    QTRY_COMPARE(told.size(), 2);
    // The same message, with the run the key would make.
    QCOMPARE(told.at(1).section(QLatin1Char(':'), 0, 0), told.at(0).section(QLatin1Char(':'), 0, 0));
    QVERIFY2(told.at(1).contains(QLocale().toString(platform::TextArea::runLimit() + 1)), qPrintable(told.at(1)));
    QCOMPARE(area->toPlainText(), run);
    // A space ends the run: the text goes on.
    QTest::keyClicks(area, QStringLiteral(" b"));
    QCOMPARE(area->toPlainText(), run + QStringLiteral(" b"));
    platform::hooks::messageBox = nullptr;
}

QUILLORY_TEST_MAIN(tst_FontIdentity)
#include "tst_fontidentity.moc"
