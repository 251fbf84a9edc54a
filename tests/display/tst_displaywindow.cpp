// The display window: its first look, following the main list, letter case, size, the
// alignment and style strips, the arrows, its toolbar, and the main toolbar's "Display".

#include "catalogue/CatalogueState.h"
#include "catalogue/ListPainting.h"
#include "display/DisplayWindow.h"
#include "display/FavoritesWindow.h"
#include "display/Toolbar2.h"
#include "fonts/FallbackFamilies.h"
#include "fonts/FontKit.h"
#include "fonts/InkMargins.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/MainList.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "platform/TextArea.h"
#include "settings/Preferences.h"
#include "support/DesktopPalettes.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/StyledClipboard.h"
#include "support/WindowProbes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QToolButton>

#include <algorithm>

using testsupport::mainList;
using testsupport::sampleRowOf;
using testsupport::Sandbox;
using testsupport::window;
namespace palettes = testsupport::palettes;

namespace {

displayWindow *display()
{
    return displayWindow::instance();
}

// A click as the user makes it: on whatever shown highlight covers the point, else the strip.
void clickStrip(platform::Canvas *strip, QPoint at)
{
    QWidget *target = strip->childAt(at);
    if (!target)
        target = strip;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(strip, at));
}

// Replaces the display text by typing it.
void type(const QString &text)
{
    QTextEdit *area = display()->EditField1();
    area->setFocus();
    area->selectAll();
    QTest::keyClicks(area, text);
}

void select(int from, int to)
{
    QTextEdit *area = display()->EditField1();
    QTextCursor cursor = area->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
}

// Which alignment highlight shows: "left", "centre", "right", or several joined by "+".
QString shownAlignment()
{
    QStringList shown;
    if (display()->alignLeftIcon()->isVisibleTo(display()))
        shown << QStringLiteral("left");
    if (display()->alignCenterIcon()->isVisibleTo(display()))
        shown << QStringLiteral("centre");
    if (display()->alignRightIcon()->isVisibleTo(display()))
        shown << QStringLiteral("right");
    return shown.join(QLatin1Char('+'));
}

QString alignmentName(int alignment)
{
    return alignment == displayWindow::AlignLeft ? QStringLiteral("left")
        : alignment == displayWindow::AlignRight ? QStringLiteral("right")
                                                 : QStringLiteral("centre");
}

// The styles that are on, with the highlights that show, as "bold italic underline".
QString stylesOn()
{
    QStringList on;
    displayWindow *d = display();
    const auto add = [&on, d](bool style, QWidget *highlight, const char *name) {
        if (style != highlight->isVisibleTo(d))
            on << QStringLiteral("(highlight of %1 disagrees)").arg(QLatin1String(name));
        if (style)
            on << QLatin1String(name);
    };
    add(d->textBold(), d->boldOnIcon(), "bold");
    add(d->textItalic(), d->ItalicOnIcon(), "italic");
    add(d->textUnderline(), d->underlineOnIcon(), "underline");
    return on.join(QLatin1Char(' '));
}

// The columns of the display text's viewport that hold ink: the first and the last (-1 when
// none does).
QPair<int, int> inkedColumns()
{
    const QImage image = display()->EditField1()->viewport()->grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 160) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A family whose glyphs' ink reaches far past their advances on both sides, activated for this
// program while the guard lives.
class SlantedFamily
{
public:
    static constexpr auto kName = "Quill Slant";

    SlantedFamily()
    {
        testsupport::FontMaker::FaceSpec face;
        face.family = QString::fromLatin1(kName);
        face.inkOverhang = 400;
        m_file = testsupport::FontMaker::makeFontFile(face, Sandbox::tempDir() + QStringLiteral("/slant"),
                                                      QStringLiteral("QuillSlant.ttf"));
        m_active = fonts::FontKit::instance().activate(m_file, true) == 0;
    }
    ~SlantedFamily()
    {
        if (m_active)
            fonts::FontKit::instance().deactivate(m_file);
    }
    bool isActive() const { return m_active; }
    // The display window, shown in the family; nullptr when the family is not what it shows.
    displayWindow *shownInDisplay() const
    {
        displayWindow *d = display();
        d->show();
        if (!m_active || !QTest::qWaitForWindowExposed(d))
            return nullptr;
        d->showFamily(QString::fromLatin1(kName));
        return d->textFont() == QLatin1String(kName) ? d : nullptr;
    }

private:
    QString m_file;
    bool m_active = false;
};

void closeDisplay()
{
    if (displayWindow *d = displayWindow::existing()) {
        d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class TestDisplayWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstLook_data();
    void firstLook();
    void reopensFresh();
    void followsTheMainList();
    void drawsTheFamilyAlone();
    void textStaysDrawn();
    void drawsEveryGlyphWhole_data();
    void drawsEveryGlyphWhole();
    void undoTakesBackTheRoomForInk_data();
    void undoTakesBackTheRoomForInk();
    void roomForInkAfterAPasteByPartsAndTyping();
    void roomForInkOfFallbackGlyphs();
    void letterCase_data();
    void letterCase();
    void sizeSlider();
    void alignmentStrip_data();
    void alignmentStrip();
    void styleStrip_data();
    void styleStrip();
    void arrows_data();
    void arrows();
    void toolbarCharactersAndText();
    void colours_data();
    void colours();
    void coloursOutlastAPaletteChange_data();
    void coloursOutlastAPaletteChange();
    void selectAll();
    void mainToolbarDisplay();
    void doubleClickShowsTheFamily();
    void familyWhoseFileWentIsMarked();
};

void TestDisplayWindow::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    displayWindow::answerDisplayRequests(this);
    FontViewerWindow::answerRequests(this);
    QVERIFY(mainList()->listCount() >= 8);
}

void TestDisplayWindow::init()
{
    Preferences::instance().setGDisplayTextSize(60);
    window()->listFontsFast(QStringLiteral("All"));
    mainList()->setListIndex(-1);
}

void TestDisplayWindow::cleanup()
{
    platform::hooks::colorPicker = nullptr;
    closeDisplay();
    if (favoritesWindow *f = favoritesWindow::existing())
        f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDisplayWindow::firstLook_data()
{
    QTest::addColumn<int>("setting");
    QTest::newRow("the default size") << 60;
    QTest::newRow("a size below the slider's range") << 9;
}

void TestDisplayWindow::firstLook()
{
    QFETCH(int, setting);
    Preferences::instance().setGDisplayTextSize(setting);
    displayWindow *d = display();
    d->show();

    QCOMPARE(d->windowTitle(), QStringLiteral("Font Display"));
    QCOMPARE(d->content()->size(), QSize(708, 517));
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(displayWindow::existing() == d);

    // The keyboard sample: four rows of 24, 26, 22 and 22 characters joined by carriage returns.
    const QString sample = QString::fromUtf8(displayWindow::kKeyboardSample);
    QCOMPARE(sample.size(), 97);
    QCOMPARE(sample.split(QLatin1Char('\r')).size(), 4);
    QCOMPARE(sample.split(QLatin1Char('\r')).at(1), QStringLiteral("QWERTYUIOP{}|qwertyuiop[]\\"));
    QVERIFY(!sample.contains(QLatin1Char('\n')));
    QCOMPARE(d->displayText(), QString(sample).replace(QLatin1Char('\r'), QLatin1Char('\n')));

    QCOMPARE(d->textSizeAt(0), setting);
    QCOMPARE(d->textSizeAt(96), setting);
    QCOMPARE(d->EditField2()->text(), QString::number(setting));
    QVERIFY(d->RadioButton4()->isChecked());
    QCOMPARE(shownAlignment(), QStringLiteral("centre"));
    QCOMPARE(d->textAlignment(), int(displayWindow::AlignCentre));
    QCOMPARE(stylesOn(), QString());
    QCOMPARE(d->EditField11()->text(), QStringLiteral("1"));
    QCOMPARE(d->textColorAt(0), QColor(Qt::black));
    QCOMPARE(d->backColor(), QColor(Qt::white));

    // The toolbar: three buttons in order, each with its picture.
    const QList<QAction *> buttons = d->Toolbar21()->actions();
    QStringList names;
    for (QAction *button : buttons) {
        names << button->text();
        QCOMPARE(button->objectName(), button->text());
        QVERIFY2(!button->icon().isNull(), qPrintable(button->text()));
    }
    QCOMPARE(names, (QStringList{"Characters", "Text", "Colors"}));

    d->close();
    QVERIFY(!displayWindow::existing());
}

void TestDisplayWindow::reopensFresh()
{
    displayWindow *d = display();
    type(QStringLiteral("typed"));
    d->Slider1()->setValue(7);
    clickStrip(d->Canvas1(), QPoint(130, 10));
    clickStrip(d->Canvas3(), QPoint(10, 10));
    d->RadioButton1()->click();
    closeDisplay();

    // Selecting in the main list does not bring it back.
    mainList()->setListIndex(3);
    QVERIFY(!displayWindow::existing());

    d = display();
    QCOMPARE(d->displayText().size(), 97);
    QCOMPARE(d->textSizeAt(0), 60);
    QCOMPARE(d->EditField11()->text(), QStringLiteral("1"));
    QVERIFY(d->RadioButton4()->isChecked());
    QCOMPARE(shownAlignment(), QStringLiteral("centre"));
    QCOMPARE(stylesOn(), QString());
}

void TestDisplayWindow::followsTheMainList()
{
    displayWindow *d = display();
    d->show();
    for (const QString family : {QStringLiteral("Library Serif"), QStringLiteral("User Script")}) {
        mainList()->setListIndex(sampleRowOf(family));
        QCOMPARE(d->windowTitle(), family);
        QCOMPARE(d->textFont(), family);
    }
    // A selected name row hands over to its sample row: the same family.
    mainList()->setListIndex(sampleRowOf(QStringLiteral("Beta Italic")) - 1);
    QCOMPARE(d->windowTitle(), QStringLiteral("Beta Italic"));
}

// No character of the text is drawn in a font other than the family shown, also what is
// typed after the text was emptied.
void TestDisplayWindow::drawsTheFamilyAlone()
{
    displayWindow *d = display();
    d->show();
    type(QStringLiteral("typed later"));
    d->showFamily(QStringLiteral("Zeta 2"));
    type(QStringLiteral("Ab"));
    // A character the family lacks.
    d->EditField1()->insertPlainText(QStringLiteral("\u4e2d"));
    QTest::keyClick(d->EditField1(), Qt::Key_Return);
    QTest::keyClicks(d->EditField1(), QStringLiteral("cd"));
    const auto verifyFamily = [d] {
        const QTextDocument *doc = d->EditField1()->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QFont font = it.fragment().charFormat().font().resolve(doc->defaultFont());
                QCOMPARE(font.families().value(0, font.family()), QStringLiteral("Zeta 2"));
                QVERIFY(font.styleStrategy() & QFont::NoFontMerging);
            }
        }
    };
    verifyFamily();
    d->EditField1()->selectAll();
    QTest::keyClick(d->EditField1(), Qt::Key_Backspace);
    QTest::keyClicks(d->EditField1(), QStringLiteral("new"));
    QCOMPARE(d->displayText(), QStringLiteral("new"));
    verifyFamily();
}

// Every change of the text's look leaves it drawn.
void TestDisplayWindow::textStaysDrawn()
{
    displayWindow *d = display();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const auto inked = [d] {
        const QImage image = d->EditField1()->viewport()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        return dark;
    };
    d->showToolbarSample(QStringLiteral("Library Serif"));
    QVERIFY(inked() > 0);
    d->RadioButton1()->click();
    QVERIFY(inked() > 0);
    const QPoint styleClicks[] = {{10, 10}, {60, 10}, {100, 10}};
    for (const QPoint &at : styleClicks) {
        clickStrip(d->Canvas3(), at);
        QVERIFY(inked() > 0);
    }
    d->Slider2()->setValue(20);
    QVERIFY(inked() > 0);
    d->showFamily(QStringLiteral("Quillory Fixture Sans"));
    QVERIFY(inked() > 0);
    clickStrip(d->Canvas1(), QPoint(150, 10));
    QVERIFY(inked() > 0);
}

void TestDisplayWindow::drawsEveryGlyphWhole_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QStringList>("steps"); // "bold", "italic", "underline", "upper"
    QTest::addColumn<int>("size");
    // The ink ends at the area's margin: the room kept is what the glyphs need. (Qt measures
    // the glyphs of a bold or italic it makes up from a regular face larger than it draws them.)
    QTest::addColumn<bool>("snug");
    QTest::newRow("right") << int(displayWindow::AlignRight) << QStringList{} << 60 << true;
    QTest::newRow("left") << int(displayWindow::AlignLeft) << QStringList{} << 60 << true;
    QTest::newRow("right, upper case, bold, italic, underline")
        << int(displayWindow::AlignRight) << QStringList{"upper", "bold", "italic", "underline"} << 72 << false;
    QTest::newRow("left, italic") << int(displayWindow::AlignLeft) << QStringList{"italic"} << 99 << false;
    QTest::newRow("centre, italic")
        << int(displayWindow::AlignCentre) << QStringList{"italic"} << 99 << false;
}

// The first glyph of a left-aligned line and the last of a right-aligned one are drawn whole,
// however far their ink reaches past their advances: no ink is cut at the text's edges.
void TestDisplayWindow::drawsEveryGlyphWhole()
{
    QFETCH(int, alignment);
    QFETCH(QStringList, steps);
    QFETCH(int, size);
    QFETCH(bool, snug);
    SlantedFamily slanted;
    displayWindow *d = slanted.shownInDisplay();
    QVERIFY(d);
    // Wide glyphs at both ends of every line; long lines wrap.
    d->setDisplayText(QStringLiteral("MmwM MWm\nmMmw MMwmW mMw MWMmw wmM MWMW"));
    d->Slider2()->setValue(size);
    d->setTextAlignment(alignment);
    for (const QString &step : steps) {
        if (step == QLatin1String("upper"))
            d->RadioButton1()->click();
        else if (step == QLatin1String("bold"))
            d->setTextBold(true);
        else if (step == QLatin1String("italic"))
            d->setTextItalic(true);
        else
            d->setTextUnderline(true);
    }
    const auto [first, last] = inkedColumns();
    const int width = d->EditField1()->viewport()->width();
    QVERIFY2(first > 0 && last < width - 1,
             qPrintable(QStringLiteral("ink from %1 to %2 of %3").arg(first).arg(last).arg(width)));
    const qreal base = d->EditField1()->document()->documentMargin();
    if (snug && alignment == displayWindow::AlignRight)
        QVERIFY2(last >= width - 1 - base - 2, qPrintable(QString::number(last)));
    if (snug && alignment == displayWindow::AlignLeft)
        QVERIFY2(first <= base + 2, qPrintable(QString::number(first)));
}

// The room for the ink follows the text through undo and redo: a change that needs more room,
// set or typed, is taken back with its room by one undo, and redo brings both back.
void TestDisplayWindow::undoTakesBackTheRoomForInk_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("newLine"); // typed on a line of its own: one undo takes back that line's typing
    QTest::newRow("set") << false << false;
    QTest::newRow("typed") << true << false;
    QTest::newRow("typed after a line break") << true << true;
}

void TestDisplayWindow::undoTakesBackTheRoomForInk()
{
    QFETCH(bool, typed);
    QFETCH(bool, newLine);
    SlantedFamily slanted;
    displayWindow *d = slanted.shownInDisplay();
    QVERIFY(d);
    d->setTextAlignment(displayWindow::AlignRight);
    QTextEdit *area = d->EditField1();
    area->setFocus();
    const auto rightMargin = [area] { return area->document()->rootFrame()->frameFormat().rightMargin(); };
    d->setDisplayText(QStringLiteral("ii"));
    area->moveCursor(QTextCursor::End);
    if (newLine) {
        QTest::keyClicks(area, QStringLiteral("i"));
        QTest::keyClick(area, Qt::Key_Return);
    }
    const QString before = d->displayText();
    const qreal narrow = rightMargin();

    if (typed)
        QTest::keyClicks(area, QStringLiteral("MM"));
    else
        d->setDisplayText(before + QStringLiteral("MM"));
    QCOMPARE(d->displayText(), before + QStringLiteral("MM"));
    const qreal wide = rightMargin();
    QVERIFY(wide > narrow);
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(d->displayText(), before);
    QCOMPARE(rightMargin(), narrow);
    // The caret stands where the text taken back stood.
    QCOMPARE(area->textCursor().position(), int(before.size()));
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(d->displayText(), before + QStringLiteral("MM"));
    QCOMPARE(rightMargin(), wide);
    const auto [first, last] = inkedColumns();
    QVERIFY2(last < area->viewport()->width() - 1, qPrintable(QString::number(last)));
}

// The room for the ink is what the whole text needs after a paste that went in by parts (one
// paragraph of runs in many fonts, the slanted family's wide glyphs near its end), after keys
// that add to a paragraph and after keys that take away from it.
void TestDisplayWindow::roomForInkAfterAPasteByPartsAndTyping()
{
    SlantedFamily slanted;
    displayWindow *d = slanted.shownInDisplay();
    QVERIFY(d);
    d->setTextAlignment(displayWindow::AlignRight);
    QTextEdit *area = d->EditField1();
    QTextDocument *doc = area->document();
    const auto margins = [doc] {
        const QTextFrameFormat frame = doc->rootFrame()->frameFormat();
        return QPair<qreal, qreal>(frame.leftMargin(), frame.rightMargin());
    };
    // What the text needs, each paragraph measured whole.
    const auto needed = [doc] {
        QMarginsF reach;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QMarginsF own = fonts::InkMargins::blockOverhang(block);
            reach.setLeft(std::max(reach.left(), own.left()));
            reach.setRight(std::max(reach.right(), own.right()));
        }
        const qreal base = doc->documentMargin();
        return QPair<qreal, qreal>(base + std::ceil(reach.left()), base + std::ceil(reach.right()));
    };
    const QPair<qreal, qreal> narrow(doc->documentMargin(), doc->documentMargin());

    // Every run a font of its own (a family and size), more than a paste loads at once.
    const QStringList families = Sandbox::fixtureFamilies();
    const int runs = platform::TextArea::fontsAtOnce() * 3;
    QString html = QStringLiteral("<p>");
    for (int k = 0; k < runs; ++k) {
        html += QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px\">ii%3 </span>")
                    .arg(families.at(k % families.size()))
                    .arg(20 + k)
                    .arg(k);
        if (k == runs - 3)
            html += QStringLiteral("<span style=\"font-family:'%1'\">iiMM</span> ").arg(QLatin1String(SlantedFamily::kName));
    }
    html += QStringLiteral("</p>");
    testsupport::offerStyled(html);
    area->setFocus();
    area->selectAll();
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(d->displayText().endsWith(QStringLiteral("ii%1 ").arg(runs - 1)));
    QVERIFY(margins().second > narrow.second);
    QCOMPARE(margins(), needed());

    // Keys that add glyphs with no ink past their advances leave the room; the wide glyphs
    // erased, the room goes; one typed again, it comes back.
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area, QStringLiteral("ii"));
    QCOMPARE(margins(), needed());
    const int wide = int(d->displayText().indexOf(QStringLiteral("MM")));
    select(wide, wide + 2);
    QTest::keyClick(area, Qt::Key_Backspace);
    QCOMPARE(margins(), narrow);
    QTest::keyClicks(area, QStringLiteral("M"));
    QVERIFY(margins().second > narrow.second);
    QCOMPARE(margins(), needed());
}

// Characters the shown family lacks are drawn by a fallback family, and the room for the ink is
// that of the glyphs drawn: a fallback glyph whose ink reaches past its advance widens the
// margins as the family's own would.
void TestDisplayWindow::roomForInkOfFallbackGlyphs()
{
    // Two Cyrillic letters (the fixture families have none), their glyphs' ink far past their
    // advances.
    testsupport::FontMaker::FaceSpec face;
    face.family = QStringLiteral("Quill Slant Cyrillic");
    face.inkOverhang = 400;
    face.characters = {{U'\u0416', U'M'}, {U'\u0428', U'W'}};
    const QString file = testsupport::FontMaker::makeFontFile(face, Sandbox::tempDir() + QStringLiteral("/slantcyrillic"),
                                                              QStringLiteral("QuillSlantCyrillic.ttf"));
    QVERIFY(!file.isEmpty());
    QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);
    const auto deactivate = qScopeGuard([&file] {
        fonts::FontKit::instance().deactivate(file);
        fonts::FallbackFamilies::instance().clear();
    });
    fonts::FallbackFamilies::instance().clear();
    QCOMPARE(fonts::FallbackFamilies::instance().familiesFor(U'\u0416').value(0), face.family);

    displayWindow *d = display();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    d->showFamily(Sandbox::fixtureFamily());
    d->Slider2()->setValue(60);
    d->setTextAlignment(displayWindow::AlignRight);
    QTextEdit *area = d->EditField1();
    const auto margins = [area] {
        const QTextFrameFormat frame = area->document()->rootFrame()->frameFormat();
        return QPair<qreal, qreal>(frame.leftMargin(), frame.rightMargin());
    };
    d->setDisplayText(QStringLiteral("Mm Ww"));
    const QPair<qreal, qreal> narrow = margins();
    d->setDisplayText(QStringLiteral(u"Mm Ww \u0416\u0428"));
    QVERIFY2(margins().first > narrow.first && margins().second > narrow.second,
             qPrintable(QStringLiteral("%1, %2").arg(margins().first).arg(margins().second)));
    const auto [first, last] = inkedColumns();
    QVERIFY2(first > 0 && last < area->viewport()->width() - 1, qPrintable(QStringLiteral("%1 %2").arg(first).arg(last)));
    // Typed after the text: measured as it is drawn too.
    d->setDisplayText(QStringLiteral("Mm Ww "));
    QCOMPARE(margins(), narrow);
    area->setFocus();
    area->moveCursor(QTextCursor::End);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral(u"\u0428"));
    QCoreApplication::sendEvent(area, &press);
    QCOMPARE(d->displayText(), QStringLiteral(u"Mm Ww \u0428"));
    QVERIFY(margins().second > narrow.second);
}

void TestDisplayWindow::letterCase_data()
{
    QTest::addColumn<QString>("typed");
    // "upper", "lower", "off", "bold", "type:<text>" (over the whole text), "add:<text>" (at its
    // end), "set:<text>"
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("uppercase") << "Mixed Case" << QStringList{"upper"} << "MIXED CASE";
    QTest::newRow("lowercase") << "Mixed Case" << QStringList{"lower"} << "mixed case";
    QTest::newRow("upper then off gives back the typed text")
        << "Mixed Case" << QStringList{"upper", "off"} << "Mixed Case";
    QTest::newRow("upper then lower") << "Mixed Case" << QStringList{"upper", "lower"} << "mixed case";
    QTest::newRow("typing after upper keeps the typed letters")
        << "Mixed" << QStringList{"upper", "type:New Words"} << "New Words";
    QTest::newRow("what is typed after upper is what off restores")
        << "Mixed" << QStringList{"upper", "type:New Words", "lower", "off"} << "New Words";
    QTest::newRow("typed after upper, the rest keeps the case it was typed in")
        << "Hello World" << QStringList{"upper", "add:abc", "off"} << "Hello Worldabc";
    QTest::newRow("typed after upper, then lower and off")
        << "Hello World" << QStringList{"upper", "add:abc", "lower", "off"} << "Hello Worldabc";
    QTest::newRow("a letter that grows in capitals comes back")
        << QStringLiteral(u"Straße") << QStringList{"upper", "add:n", "off"} << QStringLiteral(u"Straßen");
    QTest::newRow("a text set while upper is shown as set, and restored")
        << "Mixed" << QStringList{"upper", "set:Set Text", "lower", "off"} << "Set Text";
    QTest::newRow("a style change is no new text") << "Mixed Case" << QStringList{"upper", "bold", "off"}
                                                   << "Mixed Case";
}

void TestDisplayWindow::letterCase()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    displayWindow *d = display();
    d->show();
    type(typed);
    for (const QString &step : steps) {
        if (step == QLatin1String("upper"))
            d->RadioButton1()->click();
        else if (step == QLatin1String("lower"))
            d->RadioButton2()->click();
        else if (step == QLatin1String("off"))
            d->RadioButton4()->click();
        else if (step == QLatin1String("bold"))
            clickStrip(d->Canvas3(), QPoint(10, 10));
        else if (step.startsWith(QLatin1String("type:")))
            type(step.mid(5));
        else if (step.startsWith(QLatin1String("add:"))) {
            d->EditField1()->setFocus();
            d->EditField1()->moveCursor(QTextCursor::End);
            QTest::keyClicks(d->EditField1(), step.mid(4));
        }
        else if (step.startsWith(QLatin1String("set:")))
            d->setDisplayText(step.mid(4));
    }
    QCOMPARE(d->displayText(), expected);
    // Only one case button is selected.
    QCOMPARE(int(d->RadioButton1()->isChecked()) + int(d->RadioButton2()->isChecked())
                 + int(d->RadioButton4()->isChecked()),
             1);
}

void TestDisplayWindow::sizeSlider()
{
    displayWindow *d = display();
    type(QStringLiteral("Sizes"));
    select(0, 2);
    d->Slider2()->setValue(30);
    QCOMPARE(d->textSizeAt(0), 30);
    QCOMPARE(d->textSizeAt(1), 30);
    QCOMPARE(d->textSizeAt(2), 60);
    QCOMPARE(d->EditField2()->text(), QStringLiteral("30"));

    // The case buttons keep each character's size.
    d->RadioButton1()->click();
    QCOMPARE(d->displayText(), QStringLiteral("SIZES"));
    QCOMPARE(d->textSizeAt(0), 30);
    QCOMPARE(d->textSizeAt(4), 60);

    select(5, 5);
    d->Slider2()->setValue(80);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(d->textSizeAt(i), 80);
    QCOMPARE(d->EditField2()->text(), QStringLiteral("80"));
}

void TestDisplayWindow::alignmentStrip_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected"); // 0: unchanged
    QTest::newRow("4") << 4 << 0;
    QTest::newRow("5") << 5 << int(displayWindow::AlignLeft);
    QTest::newRow("65") << 65 << int(displayWindow::AlignLeft);
    QTest::newRow("66") << 66 << 0;
    QTest::newRow("67") << 67 << int(displayWindow::AlignCentre);
    QTest::newRow("125") << 125 << int(displayWindow::AlignCentre);
    QTest::newRow("126") << 126 << 0;
    QTest::newRow("127") << 127 << int(displayWindow::AlignRight);
    QTest::newRow("189") << 189 << int(displayWindow::AlignRight);
}

void TestDisplayWindow::alignmentStrip()
{
    QFETCH(int, x);
    QFETCH(int, expected);
    displayWindow *d = display();
    d->show();
    // From the right alignment, so that the strip itself takes every click (only the right
    // highlight shows, and only right of 125).
    d->setTextAlignment(displayWindow::AlignRight);
    if (x < 125)
        QCOMPARE(d->Canvas1()->childAt(QPoint(x, 1)), nullptr);
    clickStrip(d->Canvas1(), QPoint(x, x == 189 ? 10 : 1));
    const int now = expected ? expected : int(displayWindow::AlignRight);
    QCOMPARE(d->textAlignment(), now);
    QCOMPARE(shownAlignment(), alignmentName(now));
    // Every line of the text is aligned so.
    QTextBlock line = d->EditField1()->document()->lastBlock();
    QCOMPARE(line.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             now == displayWindow::AlignLeft ? Qt::AlignLeft
                                              : now == displayWindow::AlignRight ? Qt::AlignRight : Qt::AlignHCenter);

    // A click on the shown left highlight leaves text and highlight left-aligned.
    clickStrip(d->Canvas1(), QPoint(10, 10));
    clickStrip(d->Canvas1(), QPoint(10, 10));
    QCOMPARE(d->textAlignment(), int(displayWindow::AlignLeft));
    QCOMPARE(shownAlignment(), QStringLiteral("left"));
}

void TestDisplayWindow::styleStrip_data()
{
    QTest::addColumn<QList<QPoint>>("clicks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("44 and 82 change nothing") << QList<QPoint>{{44, 10}, {82, 10}, {4, 10}} << "";
    QTest::newRow("43 is bold") << QList<QPoint>{{43, 10}} << "bold";
    QTest::newRow("45 and 81 are italic") << QList<QPoint>{{45, 10}} << "italic";
    QTest::newRow("81 is italic") << QList<QPoint>{{81, 10}} << "italic";
    QTest::newRow("83 is underline") << QList<QPoint>{{83, 10}} << "underline";
    QTest::newRow("all three") << QList<QPoint>{{10, 10}, {60, 10}, {100, 10}} << "bold italic underline";
    QTest::newRow("a click on the shown highlight turns it off") << QList<QPoint>{{10, 10}, {10, 10}} << "";
    QTest::newRow("italic off through its highlight") << QList<QPoint>{{60, 10}, {84, 5}} << "";
    QTest::newRow("a row the highlight leaves free reaches the strip")
        << QList<QPoint>{{60, 10}, {60, 1}} << "";
    QTest::newRow("underline off below its highlight") << QList<QPoint>{{100, 10}, {100, 25}} << "";
}

void TestDisplayWindow::styleStrip()
{
    QFETCH(QList<QPoint>, clicks);
    QFETCH(QString, expected);
    displayWindow *d = display();
    d->show();
    type(QStringLiteral("Styled"));
    for (const QPoint &at : clicks)
        clickStrip(d->Canvas3(), at);
    QCOMPARE(stylesOn(), expected);
    // The whole text carries the styles, and so does what is typed next.
    QTest::keyClicks(d->EditField1(), QStringLiteral("x"));
    const QTextCharFormat last = d->EditField1()->textCursor().charFormat();
    QCOMPARE(last.fontWeight() >= QFont::Bold, expected.contains(QLatin1String("bold")));
    QCOMPARE(last.fontItalic(), expected.contains(QLatin1String("italic")));
}

void TestDisplayWindow::arrows_data()
{
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<int>("start"); // -2: the last sample row
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("atAnEnd");
    QTest::newRow("next") << "down" << 1 << 3 << false;
    QTest::newRow("previous") << "up" << 5 << 3 << false;
    QTest::newRow("next on the last family") << "down" << -2 << -2 << true;
    QTest::newRow("previous on the first family") << "up" << 1 << 1 << true;
    QTest::newRow("next with nothing selected") << "down" << -1 << 1 << false;
    QTest::newRow("previous with nothing selected") << "up" << -1 << -1 << true;
}

void TestDisplayWindow::arrows()
{
    QFETCH(QString, arrow);
    QFETCH(int, start);
    QFETCH(int, expected);
    QFETCH(bool, atAnEnd);
    const int count = mainList()->listCount();
    const auto resolve = [count](int row) { return row < -1 ? count + row + 1 : row; };
    displayWindow *d = display();
    d->show();
    mainList()->setListIndex(resolve(start));
    // A running slideshow, made the way a start makes it, on the row the test chose.
    d->doSlideshow();
    mainList()->setListIndex(resolve(start));
    QVERIFY(d->slideshowRunning());

    QTest::mouseClick(d->UpDownArrows1()->findChild<QToolButton *>(arrow), Qt::LeftButton);
    QCOMPARE(mainList()->listIndex(), resolve(expected));
    if (resolve(expected) >= 0)
        QCOMPARE(d->windowTitle(), mainList()->cell(resolve(expected), 1));
    // At an end the slideshow stops; elsewhere it goes on.
    QCOMPARE(d->slideshowRunning(), !atAnEnd);
    QCOMPARE(window()->Timer1()->mode(), atAnEnd ? 0 : 2);
    if (d->slideshowRunning())
        d->doSlideshow();
}

void TestDisplayWindow::toolbarCharactersAndText()
{
    displayWindow *d = display();
    type(QStringLiteral("Typed text"));
    d->Toolbar21()->Characters->trigger();
    QCOMPARE(d->displayText().size(), 97);
    d->RadioButton1()->click();
    d->RadioButton4()->click();
    QCOMPARE(d->displayText(), QString::fromUtf8(displayWindow::kKeyboardSample).replace(QLatin1Char('\r'), QLatin1Char('\n')));

    d->Toolbar21()->Text->trigger();
    QVERIFY(favoritesWindow::existing());
    QVERIFY(favoritesWindow::existing()->isVisible());
}

void TestDisplayWindow::colours_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("the selection") << true << false << true;
    QTest::newRow("the whole text") << false << false << true;
    QTest::newRow("with Alt, the background") << true << true << true;
    QTest::newRow("cancelled") << true << false << false;
}

void TestDisplayWindow::colours()
{
    QFETCH(bool, selected);
    QFETCH(bool, alt);
    QFETCH(bool, confirmed);
    displayWindow *d = display();
    d->show();
    type(QStringLiteral("Colour"));
    select(selected ? 0 : 6, selected ? 2 : 6);
    const QColor red(200, 10, 10);
    QString asked;
    QColor offered;
    platform::hooks::colorPicker = [&](QColor &colour, const QString &prompt) {
        asked = prompt;
        offered = colour;
        colour = red;
        return confirmed;
    };
    if (alt)
        QTest::keyPress(d->EditField1(), Qt::Key_Alt, Qt::AltModifier);
    d->Toolbar21()->Colors->trigger();
    if (alt)
        QTest::keyRelease(d->EditField1(), Qt::Key_Alt);

    QCOMPARE(asked, alt ? QStringLiteral("Select a background color") : QStringLiteral("Select a text color"));
    QCOMPARE(offered, alt ? QColor(Qt::white) : QColor(Qt::black));
    const bool text = confirmed && !alt;
    QCOMPARE(d->textColorAt(0), text ? red : QColor(Qt::black));
    QCOMPARE(d->textColorAt(5), text && !selected ? red : QColor(Qt::black));
    QCOMPARE(d->backColor(), confirmed && alt ? red : QColor(Qt::white));
}

void TestDisplayWindow::coloursOutlastAPaletteChange_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("the palette changes") << int(palettes::Change::Application) << false;
    // qt6ct gives every widget the new palette whole when its colour scheme changes.
    QTest::newRow("every widget given the palette") << int(palettes::Change::EveryWidget) << false;
    QTest::newRow("the user's colours, every widget given the palette") << int(palettes::Change::EveryWidget) << true;
}

// The text keeps its own colours, black on white or those the user chose, through a change of
// the desktop's palette while the window is open.
void TestDisplayWindow::coloursOutlastAPaletteChange()
{
    QFETCH(int, change);
    QFETCH(bool, chosen);
    displayWindow *d = display();
    d->show();
    type(QStringLiteral("Colours"));
    const QColor text = chosen ? QColor(200, 10, 10) : QColor(Qt::black);
    const QColor ground = chosen ? QColor(250, 240, 200) : QColor(Qt::white);
    if (chosen) {
        for (const QColor &colour : {text, ground}) {
            platform::hooks::colorPicker = [colour](QColor &picked, const QString &) {
                picked = colour;
                return true;
            };
            const bool background = colour == ground;
            if (background)
                QTest::keyPress(d->EditField1(), Qt::Key_Alt, Qt::AltModifier);
            d->Toolbar21()->Colors->trigger();
            if (background)
                QTest::keyRelease(d->EditField1(), Qt::Key_Alt);
        }
    }
    const QPalette light = QApplication::palette();
    const auto restore = qScopeGuard([&] { palettes::restorePalette(light); });
    palettes::changePalette(palettes::qt6ctDarker(), palettes::Change(change));

    QCOMPARE(d->backColor(), ground);
    QCOMPARE(d->textColorAt(0), text);
    // The text alone: the caret goes with the focus.
    d->CheckBox1()->setFocus();
    QTRY_VERIFY(!d->EditField1()->hasFocus());
    const palettes::Inked shown = palettes::inkOf(d->EditField1()->viewport()->grab().toImage());
    QCOMPARE(shown.ground, ground);
    QCOMPARE(shown.ink, text);
}

void TestDisplayWindow::selectAll()
{
    displayWindow *d = display();
    d->setDisplayText(QStringLiteral("All of it"));
    QVERIFY(d->handleMenuCommand(QStringLiteral("EditSelectAll")));
    QCOMPARE(d->EditField1()->textCursor().selectedText(), QStringLiteral("All of it"));
}

void TestDisplayWindow::mainToolbarDisplay()
{
    const auto clickDisplay = [] {
        QTest::mouseClick(window()->Toolbar11()->widgetForAction(window()->Toolbar11()->ToolItem2), Qt::LeftButton);
    };
    closeDisplay();
    mainList()->setListIndex(sampleRowOf(QStringLiteral("Library Serif")));
    clickDisplay();
    displayWindow *d = displayWindow::existing();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->windowTitle(), QStringLiteral("Library Serif"));
    QCOMPARE(d->textFont(), QStringLiteral("Library Serif"));
    QCOMPARE(d->displayText(), QStringLiteral("The quick brown fox jumps over the lazy dog."));
    QCOMPARE(d->textAlignment(), int(displayWindow::AlignCentre));

    // With the sample emptied there is no family to show: the interface's font, the text kept.
    clickStrip(d->Canvas1(), QPoint(10, 10));
    type(QStringLiteral("Kept"));
    for (int row = 1; row < mainList()->listCount(); row += 2)
        mainList()->setCell(row, 0, QString());
    clickDisplay();
    QCOMPARE(d->windowTitle(), QStringLiteral("System"));
    QCOMPARE(d->displayText(), QStringLiteral("Kept"));
    QCOMPARE(d->textAlignment(), int(displayWindow::AlignLeft));

    // "Text" shows the favourite phrases.
    QTest::mouseClick(window()->Toolbar11()->widgetForAction(window()->Toolbar11()->ToolItem4), Qt::LeftButton);
    QVERIFY(favoritesWindow::existing() && favoritesWindow::existing()->isVisible());
}

void TestDisplayWindow::doubleClickShowsTheFamily()
{
    closeDisplay();
    const int row = sampleRowOf(QStringLiteral("Delta Light"));
    mainList()->setListIndex(row);
    mainList()->scrollTo(mainList()->model()->index(row, 0));
    const QRect cell = mainList()->visualRect(mainList()->model()->index(row, 0));
    QTest::mouseDClick(mainList()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    displayWindow *d = displayWindow::existing();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->windowTitle(), QStringLiteral("Delta Light"));
    QCOMPARE(d->textFont(), QStringLiteral("Delta Light"));
    // The text shows from its first line: the keyboard sample is longer than the area is high.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QCoreApplication::processEvents();
    QTextEdit *area = d->EditField1();
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    QVERIFY(area->cursorRect(QTextCursor(area->document())).top() >= 0);
}

// A family whose file was removed after the listing: selected, its row and the display window
// say "(file not found)", and the text is not drawn in another font; the next family with its
// file shows its text again.
void TestDisplayWindow::familyWhoseFileWentIsMarked()
{
    const QString gone = QStringLiteral("Gone Display");
    const QString file = testsupport::FontMaker::makeFontFile(gone, Sandbox::userFontsDir());
    QTRY_VERIFY(fonts::FontKit::instance().families().contains(gone));
    window()->listFontsFast(QStringLiteral("All"));
    QVERIFY(sampleRowOf(gone) >= 0);
    const auto removeFile = qScopeGuard([&file] { QFile::remove(file); });
    displayWindow *d = display();
    d->show();
    mainList()->setListIndex(sampleRowOf(QStringLiteral("Zeta 2")));
    // Its row drawn once while its file was there.
    mainList()->scrollTo(mainList()->model()->index(sampleRowOf(gone), 0));
    mainList()->viewport()->grab();
    QVERIFY(QFile::remove(file));

    mainList()->setListIndex(sampleRowOf(gone));
    mainList()->viewport()->grab();
    QCOMPARE(listpainting::shownSample(gone, QStringLiteral("Sample")).mark, QStringLiteral("(file not found)"));
    QCOMPARE(d->windowTitle(), QStringLiteral("Gone Display (file not found)"));
    QVERIFY(!d->EditField1()->isVisible());

    mainList()->setListIndex(sampleRowOf(QStringLiteral("Zeta 2")));
    QCOMPARE(d->windowTitle(), QStringLiteral("Zeta 2"));
    QVERIFY(d->EditField1()->isVisible());
    QCOMPARE(d->textFont(), QStringLiteral("Zeta 2"));
}

QUILLORY_TEST_MAIN(TestDisplayWindow)
#include "tst_displaywindow.moc"
