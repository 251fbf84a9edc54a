// The platform text area's paste: nothing from no data, the text of plain and styled data, a
// message for text over the limits (its length, a run with no place to break a line, counted
// with the text the paste or a key joins), pasted runs drawn in installed families only;
// offscreen here, and on a real X server (Xvfb) where an empty clipboard gives Qt's own text
// control no data at all.

#include "fonts/FontKit.h"
#include "fonts/PlatformFontServices.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/TextArea.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/StyledClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QProgressBar>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>

namespace {

enum class Data {
    None,
    Empty,
    Plain,
    Styled,
    UpToLimit,
    OverLimit,
    StyledUpToLimit,
    StyledOverLimit,
    RunAtLimit,
    RunOverLimit,
    StyledRunAtLimit,
    StyledRunOverLimit,
    Ideographs
};

// `length` characters of words, as pasted prose is.
QString words(qsizetype length)
{
    QString text = QStringLiteral("word ").repeated(length / 5 + 1);
    text.truncate(length);
    return text;
}

// The same words styled, in spans of a thousand characters: the markup is longer than the text.
QString styledWords(qsizetype length)
{
    QString text = words(length);
    if (text.endsWith(QLatin1Char(' ')))
        text.back() = QLatin1Char('w');
    QString html = QStringLiteral("<p>");
    for (qsizetype at = 0; at < text.size(); at += 1000)
        html += QStringLiteral("<span style=\"font-weight:700\">%1</span>").arg(text.mid(at, 1000));
    return html + QStringLiteral("</p>");
}

// How the runs of a styled paste lie: a paragraph each, or all in one paragraph, as running
// text copied from a browser or a word processor is.
enum class Shape { ParagraphPerRun, OneParagraph };

// The most "Pasted Family k" families the tests paste; the test installs them.
constexpr int kPastedFamilies = 64;

// Styled text of `count` runs "run k", each in a family of its own ("Pasted Family k").
QString runsInFamilies(int count, Shape shape = Shape::ParagraphPerRun)
{
    const QString run = QStringLiteral("<span style=\"font-family:'Pasted Family %1'\">run %1</span>");
    QString html;
    for (int k = 0; k < count; ++k) {
        if (shape == Shape::OneParagraph)
            html += run.arg(k) + (k + 1 < count ? QStringLiteral(" ") : QString());
        else
            html += QStringLiteral("<p>") + run.arg(k) + QStringLiteral("</p>");
    }
    return shape == Shape::OneParagraph ? QStringLiteral("<p>") + html + QStringLiteral("</p>") : html;
}

// The runs "run k" of the first `count` that `area` does not hold in their own family alone.
QStringList runsNotInTheirFamily(const QTextEdit &area, int count)
{
    QStringList wrong;
    for (int k = 0; k < count; ++k) {
        // "run 1", not the start of "run 10" (the first may follow other text with no space).
        const QString text = QStringLiteral("run %1").arg(k);
        const QTextCursor run = area.document()->find(QRegularExpression(QStringLiteral("run %1\\b").arg(k)));
        const QTextCharFormat format = run.charFormat();
        if (run.isNull() || format.fontFamilies().toStringList() != QStringList{QStringLiteral("Pasted Family %1").arg(k)}
            || !(format.font().styleStrategy() & QFont::NoFontMerging))
            wrong << text;
    }
    return wrong;
}

// What the areas of the table hold before the paste.
const QString kKept = QStringLiteral("kept");

// Puts what a paste of that kind finds on the clipboard ("no data": nothing at all).
void offer(Data data)
{
    QClipboard *clipboard = QApplication::clipboard();
    switch (data) {
    case Data::None:
        clipboard->clear();
        break;
    case Data::Empty:
        clipboard->setMimeData(new QMimeData);
        break;
    case Data::Plain:
        clipboard->setText(QStringLiteral("plain words"));
        break;
    case Data::Styled: {
        auto *styled = new QMimeData;
        styled->setHtml(QStringLiteral("<p><span style=\"font-weight:700\">bold</span> words</p>"));
        clipboard->setMimeData(styled);
        break;
    }
    case Data::UpToLimit:
        clipboard->setText(words(platform::TextArea::pasteLimit() - kKept.size()));
        break;
    case Data::OverLimit:
        clipboard->setText(words(platform::TextArea::pasteLimit() - kKept.size() + 1));
        break;
    case Data::StyledUpToLimit:
        testsupport::offerStyled(styledWords(platform::TextArea::pasteLimit() - kKept.size()));
        break;
    case Data::StyledOverLimit:
        testsupport::offerStyled(styledWords(platform::TextArea::pasteLimit() - kKept.size() + 1));
        break;
    case Data::RunAtLimit:
        clipboard->setText(QStringLiteral(" ") + QString(platform::TextArea::runLimit(), QLatin1Char('x')));
        break;
    case Data::RunOverLimit:
        clipboard->setText(QStringLiteral(" ") + QString(platform::TextArea::runLimit() + 1, QLatin1Char('x')));
        break;
    case Data::StyledRunAtLimit:
    case Data::StyledRunOverLimit: {
        // The run's characters split between two styles.
        const qsizetype run = platform::TextArea::runLimit() + (data == Data::StyledRunOverLimit ? 1 : 0);
        testsupport::offerStyled(QStringLiteral("<p>a <b>") + QString(run / 2, QLatin1Char('x')) + QStringLiteral("</b><i>")
                    + QString(run - run / 2, QLatin1Char('x')) + QStringLiteral("</i></p>"));
        break;
    }
    case Data::Ideographs:
        // No spaces, but a place to break a line after each character.
        clipboard->setText(QString(platform::TextArea::runLimit() * 2, QChar(0x5B57)));
        break;
    }
}

// Pastes with Ctrl+V, as the user does; answers the area's text afterwards.
QString pasteInto(platform::TextArea &area)
{
    area.setFocus();
    QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    return area.toPlainText();
}

// Under a real X server: every kind of paste into a shown text area. Prints one line per case
// and answers 0 when the program lived through them all.
int pasteUnderX11(int argc, char **argv)
{
    fonts::registerPlatformFontServices();
    QApplication app(argc, argv);
    platform::hooks::messageBox = [](const QString &text) { std::printf("message: %s\n", qPrintable(text.left(40))); };
    platform::TextArea area;
    area.resize(400, 300);
    area.show();
    if (!QTest::qWaitForWindowExposed(&area))
        return 2;
    area.activateWindow();
    // Nothing owns the fresh server's clipboard: the paste that failed in Qt's text control.
    std::printf("no data: '%s'\n", qPrintable(pasteInto(area)));
    for (Data data : {Data::Plain, Data::Styled, Data::OverLimit}) {
        area.setPlainText(kKept);
        area.moveCursor(QTextCursor::End);
        offer(data);
        QTest::qWait(50);
        std::printf("pasted: '%s'\n", qPrintable(pasteInto(area).mid(kKept.size()).left(20)));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

class tst_TextArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void paste_data();
    void paste();
    void runLimitCountsTheTextItJoins_data();
    void runLimitCountsTheTextItJoins();
    void pastedRunsAreDrawnInInstalledFamiliesOnly_data();
    void pastedRunsAreDrawnInInstalledFamiliesOnly();
    void pasteOfManyFontsShowsItsProgressAndStopsOnEscape_data();
    void pasteOfManyFontsShowsItsProgressAndStopsOnEscape();
    void pasteByPartsIsLaidOutAtTheAreasWidth_data();
    void pasteByPartsIsLaidOutAtTheAreasWidth();
    void styledPasteLeavesNoTrace_data();
    void styledPasteLeavesNoTrace();
    void longPlainPasteGoesInByParagraphs_data();
    void longPlainPasteGoesInByParagraphs();
    void longPlainPasteStoppedBeforeItsFirstPart();
    void everyLayoutTextAreaIsOne();
    void pasteUnderX11();
};

void tst_TextArea::initTestCase()
{
    // The families the pastes name, installed.
    const QString dir = testsupport::Sandbox::systemFontsDir() + QStringLiteral("/pasted");
    for (int k = 0; k < kPastedFamilies; ++k)
        QVERIFY(!testsupport::FontMaker::makeFontFile(QStringLiteral("Pasted Family %1").arg(k), dir).isEmpty());
    QVERIFY(!testsupport::FontMaker::makeFontFile(QStringLiteral("Cell Family"), dir).isEmpty());
    fonts::FontKit::instance().invalidate();
    QVERIFY(fonts::FontKit::instance().families().contains(QStringLiteral("Pasted Family 0")));
}

void tst_TextArea::init()
{
    platform::hooks::messageBox = nullptr;
}

void tst_TextArea::paste_data()
{
    QTest::addColumn<int>("data");
    QTest::addColumn<bool>("styled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("messages");
    // The limit the message names, and the characters it counts.
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<qsizetype>("counted");
    const qsizetype whole = platform::TextArea::pasteLimit();
    const QString upToLimit = kKept + words(platform::TextArea::pasteLimit() - kKept.size());
    QString styledUpToLimit = upToLimit;
    styledUpToLimit.back() = QLatin1Char('w');
    QTest::newRow("no data") << int(Data::None) << true << kKept << 0 << whole << qsizetype(0);
    QTest::newRow("no format the area takes") << int(Data::Empty) << true << kKept << 0 << whole << qsizetype(0);
    QTest::newRow("plain text") << int(Data::Plain) << true << kKept + "plain words" << 0 << whole << qsizetype(0);
    QTest::newRow("styled text") << int(Data::Styled) << true << kKept + "bold words" << 0 << whole << qsizetype(0);
    QTest::newRow("styled text, plain area") << int(Data::Styled) << false << kKept << 0 << whole << qsizetype(0);
    QTest::newRow("up to the limit") << int(Data::UpToLimit) << true << upToLimit << 0 << whole << qsizetype(0);
    QTest::newRow("over the limit") << int(Data::OverLimit) << true << kKept << 1 << whole << whole + 1;
    // The markup of these is longer than the limit; their text is what counts.
    QTest::newRow("styled, up to the limit") << int(Data::StyledUpToLimit) << true << styledUpToLimit << 0 << whole << qsizetype(0);
    QTest::newRow("styled, over the limit") << int(Data::StyledOverLimit) << true << kKept << 1 << whole << whole + 1;
    const qsizetype run = platform::TextArea::runLimit();
    QTest::newRow("a run with no break, at its limit")
        << int(Data::RunAtLimit) << true << kKept + " " + QString(run, QLatin1Char('x')) << 0 << run << qsizetype(0);
    QTest::newRow("a run with no break, over its limit") << int(Data::RunOverLimit) << true << kKept << 1 << run << run + 1;
    QTest::newRow("a run with no break, styled, at its limit")
        << int(Data::StyledRunAtLimit) << true << kKept + "a " + QString(run, QLatin1Char('x')) << 0 << run << qsizetype(0);
    QTest::newRow("a run with no break, styled, over its limit")
        << int(Data::StyledRunOverLimit) << true << kKept << 1 << run << run + 1;
    QTest::newRow("ideographs without spaces") << int(Data::Ideographs) << true << kKept + QString(run * 2, QChar(0x5B57))
                                               << 0 << run << qsizetype(0);
}

void tst_TextArea::paste()
{
    QFETCH(int, data);
    QFETCH(bool, styled);
    QFETCH(QString, text);
    QFETCH(int, messages);
    QFETCH(qsizetype, limit);
    QFETCH(qsizetype, counted);
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &message) { told << message; };
    platform::TextArea area;
    area.setAcceptRichText(styled);
    area.setPlainText(kKept);
    area.moveCursor(QTextCursor::End);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    offer(Data(data));
    QCOMPARE(pasteInto(area), text);
    QCOMPARE(told.size(), messages);
    if (messages) {
        QVERIFY2(told.first().contains(QLocale().toString(limit)), qPrintable(told.first()));
        QVERIFY2(told.first().contains(QLocale().toString(counted)), qPrintable(told.first()));
    }
    if (Data(data) == Data::Styled && styled) {
        QTextCursor first(area.document());
        first.setPosition(5);
        QVERIFY(first.charFormat().font().bold());
    }
}

void tst_TextArea::runLimitCountsTheTextItJoins_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from"); // the selection, or the caret when `to` is the same
    QTest::addColumn<int>("to");
    // "paste:<text>", "type:<text>", "drop:<text>" (from elsewhere, at the caret), "backspace",
    // "delete", "cut" (Ctrl+X), "erase word" (Ctrl+Backspace), "menu:cut", "menu:delete"
    QTest::addColumn<QString>("change");
    QTest::addColumn<qsizetype>("named"); // the run the refusal names; 0: the change is taken
    const int limit = int(platform::TextArea::runLimit());
    const QString full(limit, QLatin1Char('b'));
    const QString half(limit / 2, QLatin1Char('b'));
    const qsizetype one = limit + 1;
    QTest::newRow("a paste after a run at the limit") << full << limit << limit << "paste:b" << one;
    QTest::newRow("a paste before it") << full << 0 << 0 << "paste:b" << one;
    QTest::newRow("a paste between halves of it") << half + half << limit / 2 << limit / 2 << "paste:b" << one;
    QTest::newRow("a paste over two lines, joining both ends")
        << half + QStringLiteral(" ") + half << limit / 2 << limit / 2 + 1 << "paste:b\nb" << qsizetype(0);
    QTest::newRow("a paste that begins with a space") << full << limit << limit << "paste: b" << qsizetype(0);
    QTest::newRow("a paste in place of part of the run") << full << 10 << 20 << "paste:cccccccccc" << qsizetype(0);
    QTest::newRow("a run of another paragraph") << full + QStringLiteral("\n") << limit + 1 << limit + 1 << "paste:b"
                                                << qsizetype(0);
    QTest::newRow("a key at the end of a run at the limit") << full << limit << limit << "type:b" << one;
    QTest::newRow("a space there") << full << limit << limit << "type: " << qsizetype(0);
    QTest::newRow("a key that erases the space between two halves")
        << half + QStringLiteral(" b") + half << limit / 2 + 1 << limit / 2 + 1 << "backspace" << one;
    // A longer run the program set may be broken up or shortened, never made longer.
    const QString over(limit + 100, QLatin1Char('b'));
    QTest::newRow("a space into a run over the limit") << over << 50 << 50 << "type: " << qsizetype(0);
    QTest::newRow("a key that shortens it") << over << 50 << 50 << "backspace" << qsizetype(0);
    QTest::newRow("a key that lengthens it") << over << 50 << 50 << "type:b" << qsizetype(limit + 101);

    // Two runs just under the limit with a space between: whatever takes the space away joins
    // them, and is refused naming the run it would make.
    const QString run(limit - 1, QLatin1Char('c'));
    const QString two = run + QStringLiteral(" ") + run;
    const int space = limit - 1;
    const qsizetype joined = 2 * (limit - 1);
    QTest::newRow("Ctrl+X on the space") << two << space << space + 1 << "cut" << joined;
    QTest::newRow("Ctrl+X on the space, selected backwards") << two << space + 1 << space << "cut" << joined;
    QTest::newRow("the menu's Cut on it") << two << space << space + 1 << "menu:cut" << joined;
    QTest::newRow("the menu's Delete on it") << two << space << space + 1 << "menu:delete" << joined;
    QTest::newRow("Delete before it") << two << space << space << "delete" << joined;
    QTest::newRow("Delete on it selected") << two << space << space + 1 << "delete" << joined;
    QTest::newRow("Backspace after it") << two << space + 1 << space + 1 << "backspace" << joined;
    QTest::newRow("a paste in its place") << two << space << space + 1 << "paste:c" << joined + 1;
    QTest::newRow("a key in its place") << two << space << space + 1 << "type:c" << joined + 1;
    QTest::newRow("a drop beside it") << two << space << space << "drop:cc" << qsizetype(limit + 1);
    QTest::newRow("a drop at the run's other end") << two << 0 << 0 << "drop:c" << qsizetype(0);
    // A cut that leaves a place to break: the run with its space, or a part of one run.
    QTest::newRow("Ctrl+X on a run with its space") << two << 0 << space + 1 << "cut" << qsizetype(0);
    QTest::newRow("Ctrl+X within a run") << two << 10 << 20 << "cut" << qsizetype(0);
    QTest::newRow("a word erased with its space") << two << space + 1 << space + 1 << "erase word" << qsizetype(0);
}

// The limit on a run with no place to break a line holds for the text as it will be: the run
// a paste, a key, a drop or a cut joins counts whole, and a change that would pass it is refused
// with the message, naming that run; the text stays as it was.
void tst_TextArea::runLimitCountsTheTextItJoins()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, change);
    QFETCH(qsizetype, named);
    const bool taken = named == 0;
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &message) { told << message; };
    platform::TextArea area;
    area.setPlainText(text);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QTextCursor caret(area.document());
    caret.setPosition(from);
    caret.setPosition(to, QTextCursor::KeepAnchor);
    area.setTextCursor(caret);
    area.setFocus();
    const QString before = area.toPlainText();
    const auto viaMenu = [&area](const char *name) {
        const QPoint at = area.cursorRect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, area.viewport()->mapToGlobal(at));
        QApplication::sendEvent(area.viewport(), &request);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *action = menu->findChild<QAction *>(QLatin1String(name));
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        menu->close();
        action->trigger();
    };
    if (change.startsWith(QLatin1String("paste:"))) {
        QApplication::clipboard()->setText(change.mid(6));
        QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    } else if (change.startsWith(QLatin1String("type:"))) {
        QTest::keyClicks(&area, change.mid(5));
    } else if (change.startsWith(QLatin1String("drop:"))) {
        QMimeData dropped;
        dropped.setText(change.mid(5));
        const QPoint at = area.cursorRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.viewport(), &drop);
    } else if (change == QLatin1String("backspace")) {
        QTest::keyClick(&area, Qt::Key_Backspace);
    } else if (change == QLatin1String("delete")) {
        QTest::keyClick(&area, Qt::Key_Delete);
    } else if (change == QLatin1String("cut")) {
        QTest::keyClick(&area, Qt::Key_X, Qt::ControlModifier);
    } else if (change == QLatin1String("erase word")) {
        QTest::keyClick(&area, Qt::Key_Backspace, Qt::ControlModifier);
    } else if (change == QLatin1String("menu:cut")) {
        viaMenu("edit-cut");
    } else if (change == QLatin1String("menu:delete")) {
        viaMenu("edit-delete");
    }
    // A refused key is told once it has been handled.
    QCoreApplication::processEvents();
    QCOMPARE(area.toPlainText() != before, taken);
    QCOMPARE(told.size(), taken ? 0 : 1);
    if (!taken) {
        QVERIFY2(told.first().contains(QLocale().toString(platform::TextArea::runLimit())), qPrintable(told.first()));
        QVERIFY2(told.first().contains(QLocale().toString(named)), qPrintable(told.first()));
    }
}

void tst_TextArea::pastedRunsAreDrawnInInstalledFamiliesOnly_data()
{
    QTest::addColumn<QString>("named"); // the CSS font-family of the run
    QTest::addColumn<QString>("drawnIn"); // "": the area's own font
    QTest::newRow("installed") << "'Pasted Family 3'" << "Pasted Family 3";
    QTest::newRow("installed, another case") << "'PASTED family 3'" << "Pasted Family 3";
    QTest::newRow("not installed") << "'Segoe UI'" << "";
    QTest::newRow("not installed, then installed") << "'Segoe UI', Calibri, 'Library Serif'" << "Library Serif";
    QTest::newRow("a generic name") << "sans-serif" << "";
}

// A pasted run names an installed family, spelt as installed, or no family at all and is drawn
// in the area's own font: Qt is never handed a name to look for. So are the runs of a paste
// by parts that names many fonts, most not installed.
void tst_TextArea::pastedRunsAreDrawnInInstalledFamiliesOnly()
{
    QFETCH(QString, named);
    QFETCH(QString, drawnIn);
    platform::TextArea area;
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QString html = QStringLiteral("<p><span style=\"font-family:%1\">named</span></p>").arg(named);
    for (int k = 0; k < platform::TextArea::fontsAtOnce() * 2; ++k)
        html += QStringLiteral("<p><span style=\"font-family:'Absent %1'\">absent</span> "
                               "<span style=\"font-family:'Pasted Family %1'\">present</span></p>")
                    .arg(k);
    testsupport::offerStyled(html);
    pasteInto(area);
    const QTextCharFormat format = area.document()->find(QStringLiteral("named")).charFormat();
    QCOMPARE(format.fontFamilies().toStringList(), drawnIn.isEmpty() ? QStringList() : QStringList{drawnIn});
    QVERIFY(!format.hasProperty(QTextFormat::FontFamily));
    QCOMPARE(format.font().resolve(area.document()->defaultFont()).family(),
             drawnIn.isEmpty() ? area.font().family() : drawnIn);
    QVERIFY(format.font().styleStrategy() & QFont::NoFontMerging);
    // Every format the text holds names installed families only.
    QStringList notInstalled;
    for (const QTextFormat &any : area.document()->allFormats()) {
        QStringList names = any.property(QTextFormat::FontFamilies).toStringList();
        if (any.hasProperty(QTextFormat::FontFamily))
            names << any.stringProperty(QTextFormat::FontFamily);
        for (const QString &name : std::as_const(names)) {
            if (!fonts::FontKit::instance().families().contains(name))
                notInstalled << name;
        }
    }
    QCOMPARE(notInstalled, QStringList());
    QCOMPARE(area.document()->find(QStringLiteral("present")).charFormat().fontFamilies().toStringList(),
             QStringList{QStringLiteral("Pasted Family 0")});
}

void tst_TextArea::pasteOfManyFontsShowsItsProgressAndStopsOnEscape_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("a paragraph each") << int(Shape::ParagraphPerRun);
    QTest::newRow("one paragraph") << int(Shape::OneParagraph);
}

void tst_TextArea::pasteOfManyFontsShowsItsProgressAndStopsOnEscape()
{
    QFETCH(int, shape);
    platform::TextArea area;
    area.resize(300, 60);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.setPlainText(kKept);
    area.moveCursor(QTextCursor::End);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const int runs = platform::TextArea::fontsAtOnce() * 4;
    const QString html = runsInFamilies(runs, Shape(shape));
    testsupport::offerStyled(html);
    // At the paste's second breath, once a part is in: what it shows, then the cancel key.
    QString progress;
    bool readOnly = false;
    bool partIn = false;
    int breaths = 0;
    QTimer breath;
    breath.setInterval(0);
    QObject::connect(&breath, &QTimer::timeout, &area, [&] {
        if (++breaths < 2)
            return;
        breath.stop();
        if (auto *bar = area.viewport()->findChild<QProgressBar *>(); bar && bar->isVisible())
            progress = bar->format();
        readOnly = area.isReadOnly();
        partIn = area.toPlainText().startsWith(kKept + QStringLiteral("run 0"));
        QTest::keyClick(&area, Qt::Key_Escape);
    });
    breath.start();
    QCOMPARE(pasteInto(area), kKept);
    QVERIFY(partIn);
    QCOMPARE(progress, platform::TextArea::kLoadingText);
    QVERIFY(readOnly);
    QVERIFY(!area.isReadOnly());
    QVERIFY(!area.viewport()->findChild<QProgressBar *>());

    // Not stopped, the same paste brings in every run, each drawn in its own font alone; the
    // area, made wider while the paste goes in, shows the text at its new width, scrolled down
    // to the paste's end.
    breaths = 0;
    QObject::disconnect(&breath, nullptr, &area, nullptr);
    QObject::connect(&breath, &QTimer::timeout, &area, [&] {
        if (++breaths < 2)
            return;
        breath.stop();
        area.resize(400, 60);
    });
    breath.start();
    QTextDocument expected;
    expected.setHtml(html);
    QCOMPARE(pasteInto(area), kKept + expected.toPlainText());
    QCOMPARE(runsNotInTheirFamily(area, runs), QStringList());
    QCOMPARE(area.document()->textWidth(), qreal(area.viewport()->width()));
    QVERIFY(area.verticalScrollBar()->value() > 0);
    QVERIFY(area.viewport()->rect().contains(area.cursorRect()));
}

void tst_TextArea::pasteByPartsIsLaidOutAtTheAreasWidth_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("scrolls");
    // A paste by parts that fits the area, and one that needs the scroll bar.
    QTest::newRow("short") << int(Shape::OneParagraph) << false;
    QTest::newRow("long") << int(Shape::ParagraphPerRun) << true;
}

void tst_TextArea::pasteByPartsIsLaidOutAtTheAreasWidth()
{
    QFETCH(int, shape);
    QFETCH(bool, scrolls);
    platform::TextArea area;
    area.resize(500, 150);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    testsupport::offerStyled(runsInFamilies(platform::TextArea::fontsAtOnce() + 1, Shape(shape)));
    pasteInto(area);
    QCOMPARE(area.verticalScrollBar()->isVisible(), scrolls);
    QCOMPARE(area.document()->textWidth(), qreal(area.viewport()->width()));
}

void tst_TextArea::styledPasteLeavesNoTrace_data()
{
    QTest::addColumn<int>("families");
    QTest::addColumn<int>("shape");
    QTest::newRow("at once") << 2 << int(Shape::ParagraphPerRun);
    QTest::newRow("by parts") << platform::TextArea::fontsAtOnce() * 3 << int(Shape::ParagraphPerRun);
    QTest::newRow("one paragraph, by parts") << platform::TextArea::fontsAtOnce() * 3 << int(Shape::OneParagraph);
}

// The paste's own tool tips are gone from every format the text holds, while the markup's own
// title, quoted values, comments, tables, images and line breaks read as Qt reads them.
void tst_TextArea::styledPasteLeavesNoTrace()
{
    QFETCH(int, families);
    QFETCH(int, shape);
    platform::TextArea area;
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const QString html = QStringLiteral("<html><body title=\"\"><!-- <p>hidden</p> -->")
                         + runsInFamilies(families, Shape(shape))
                         + QStringLiteral("<p title=\"1 > 0 <b>bold</b>\" class='a>b'>titled<br/>broken <img src=\"none.png\" "
                                          "title=\"picture\" /></p>"
                                          "<table><tr><td style=\"font-family:'Cell Family'\">cell</td><td>two</td></tr>"
                                          "</table><o:p>word</o:p></body></html>");
    testsupport::offerStyled(html);
    const QString pasted = pasteInto(area);
    QTextDocument expected;
    expected.setHtml(html);
    QCOMPARE(pasted, expected.toPlainText());

    for (const QTextFormat &format : area.document()->allFormats()) {
        const QString tip = format.property(QTextFormat::TextToolTip).toString();
        QVERIFY2(tip.isEmpty() || tip == QStringLiteral("1 > 0 <b>bold</b>") || tip == QStringLiteral("picture"),
                 qPrintable(tip));
    }
    QTextCursor titled(area.document()->find(QStringLiteral("titled")));
    QCOMPARE(titled.charFormat().toolTip(), QStringLiteral("1 > 0 <b>bold</b>"));
    QVERIFY(area.toHtml().contains(QStringLiteral("title=\"picture\"")));
    QTextCursor cell = area.document()->find(QStringLiteral("cell"));
    QVERIFY(cell.currentTable());
    QCOMPARE(cell.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("Cell Family")});
    QCOMPARE(runsNotInTheirFamily(area, families), QStringList());
}

void tst_TextArea::longPlainPasteGoesInByParagraphs_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::newRow("at the end") << kKept << 4 << 4;
    // The first part ends a paragraph: the next one goes in before the bold word.
    QTest::newRow("before a bold word") << QStringLiteral("<p>plain<b>bold</b></p>") << 5 << 5;
    QTest::newRow("at a bold paragraph's start") << QStringLiteral("<p>one</p><p><b>two</b></p>") << 4 << 4;
    QTest::newRow("in place of a selection") << QStringLiteral("<p>one <i>two</i></p><p>three</p>") << 2 << 10;
}

// A long plain paste of many paragraphs goes in by parts, the area showing its progress, and
// leaves what the same text put in at once leaves: its characters, their formats, its
// paragraphs; undo takes it back whole, and Esc during the paste leaves the text as it was.
void tst_TextArea::longPlainPasteGoesInByParagraphs()
{
    QFETCH(QString, before);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QString text;
    for (int k = 0; text.size() < 60000; ++k)
        text += words(900 + k % 200) + (k % 7 ? QStringLiteral("\n") : QStringLiteral("\r\n"));
    text += QStringLiteral("last line, no line end");
    QApplication::clipboard()->setText(text);

    platform::TextArea area;
    area.resize(300, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const auto setUp = [&](QTextDocument &doc) {
        doc.setHtml(before);
        QTextCursor at(&doc);
        at.setPosition(anchor);
        at.setPosition(position, QTextCursor::KeepAnchor);
        return at;
    };
    QTextDocument expected;
    expected.setDefaultFont(area.document()->defaultFont());
    setUp(expected).insertFragment(QTextDocumentFragment::fromPlainText(text));

    const auto paste = [&](bool escape) {
        area.setTextCursor(setUp(*area.document()));
        area.document()->clearUndoRedoStacks();
        // At the first breath with a part in: the progress shown, then the cancel key.
        bool shown = false;
        QTimer breath;
        breath.setInterval(0);
        QObject::connect(&breath, &QTimer::timeout, &area, [&] {
            if (!area.isReadOnly() || !area.toPlainText().contains(QStringLiteral("word")))
                return;
            breath.stop();
            auto *bar = area.viewport()->findChild<QProgressBar *>();
            shown = bar && bar->isVisible() && area.toPlainText().size() < expected.toPlainText().size();
            if (escape)
                QTest::keyClick(&area, Qt::Key_Escape);
        });
        breath.start();
        pasteInto(area);
        return shown;
    };
    QTextDocument original;
    original.setDefaultFont(area.document()->defaultFont());
    setUp(original);

    QVERIFY(paste(false));
    QCOMPARE(area.toPlainText(), expected.toPlainText());
    QCOMPARE(area.document()->toHtml(), expected.toHtml());
    QVERIFY(!area.isReadOnly());
    // The caret after the pasted text.
    QCOMPARE(area.textCursor().position(), position + expected.characterCount() - original.characterCount());
    area.undo();
    QCOMPARE(area.document()->toHtml(), original.toHtml());

    QVERIFY(paste(true));
    QCOMPARE(area.document()->toHtml(), original.toHtml());
    QVERIFY(!area.viewport()->findChild<QProgressBar *>());
}

// A long plain paste stopped at its first breath, before any of it is in (its scripts' fonts
// are made ready first), leaves the text as it was, the edit made before it included.
void tst_TextArea::longPlainPasteStoppedBeforeItsFirstPart()
{
    QString text;
    for (int k = 0; text.size() < 40000; ++k)
        text += words(900 + k % 200) + QStringLiteral("\n");
    QApplication::clipboard()->setText(text);

    platform::TextArea area;
    area.resize(300, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setPlainText(kKept);
    area.moveCursor(QTextCursor::End);
    QTest::keyClicks(&area, QStringLiteral(" typed"));
    const QString typed = kKept + QStringLiteral(" typed");
    QCOMPARE(area.toPlainText(), typed);

    bool empty = false;
    QTimer breath;
    breath.setInterval(0);
    QObject::connect(&breath, &QTimer::timeout, &area, [&] {
        if (!area.isReadOnly())
            return;
        breath.stop();
        empty = area.toPlainText() == typed;
        QTest::keyClick(&area, Qt::Key_Escape);
    });
    breath.start();
    pasteInto(area);
    QVERIFY(empty);
    QCOMPARE(area.toPlainText(), typed);
    QVERIFY(!area.isReadOnly());
    QVERIFY(!area.viewport()->findChild<QProgressBar *>());
    // Undo still takes back what was typed.
    area.undo();
    QCOMPARE(area.toPlainText(), kKept);
}

void tst_TextArea::everyLayoutTextAreaIsOne()
{
    const platform::ControlSpec entry{.name = "Area", .klass = "TextArea", .width = 100, .height = 50};
    QWidget parent;
    QObject *made = platform::ControlFactory::create(entry, &parent, nullptr);
    QVERIFY(qobject_cast<platform::TextArea *>(made));
}

void tst_TextArea::pasteUnderX11()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty())
        QSKIP("xvfb-run is not installed: the pastes ran offscreen only");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(), QStringLiteral("--paste-under-x11")});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output + QString::fromUtf8(child.readAllStandardError())));
    QVERIFY2(output.contains(QLatin1String("no data: ''")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("pasted: 'plain words'")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("pasted: 'bold words'")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("message: The text is too long")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("pasted: ''")), qPrintable(output));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--paste-under-x11") == 0)
        return pasteUnderX11(argc, argv);
    return testsupport::runTests(argc, argv, [](int c, char **v) {
        tst_TextArea tc;
        QTEST_SET_MAIN_SOURCE_PATH
        return QTest::qExec(&tc, c, v);
    });
}

#include "tst_textarea.moc"
