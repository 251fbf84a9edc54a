// The row under the main list: the sample phrase with "Apply", the size field, the info
// button and the disclosure triangle that shows or hides the character display.

#include "catalogue/CatalogueState.h"
#include "fonts/FallbackFamilies.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "platform/DisclosureTriangle.h"
#include "platform/FolderItem.h"
#include "platform/Desktop.h"
#include "settings/Preferences.h"
#include "shell/AutoButton.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

using testsupport::Sandbox;

namespace FontMaker = testsupport::FontMaker;

namespace {

const QString kSample = QStringLiteral("Sample text");
// Three chess symbols that only "Tall Chess Symbols" draws, a face whose line is three times
// as tall as the fixture font's.
const char32_t kTallSymbols[] = {0x2654, 0x2655, 0x2656};

FontViewerWindow *window() { return FontViewerWindow::instance(); }
platform::Listbox *list() { return window()->MainListbox(); }

QFont firstCharFont(QTextEdit *field)
{
    QTextCursor c(field->document());
    c.movePosition(QTextCursor::NextCharacter);
    return c.charFormat().font();
}

// The rows of an image that hold ink (dark pixels), between the columns given.
int inkRows(const QImage &image, int left, int right)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < right; ++x) {
            if (qGray(image.pixel(x, y)) < 110) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// The ink rows of a text drawn whole, in a font and the fonts that stand in for it.
int inkRowsOfText(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    // As the field draws it: what its font lacks in the fallback families.
    layout.setFormats(fonts::FallbackFamilies::instance().fallbackRanges(text, font));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    QImage image(int(line.naturalTextWidth()) + 8, int(line.height()) + 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(4, 4));
    painter.end();
    return inkRows(image, 0, image.width());
}

} // namespace

class TestSamplePhrase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void applyEnabledByField();
    void applyWritesSampleRows();
    void applyAnnouncesSample();
    void applyWhileOpeningApp();
    void applyOnEmptyList();
    void sizeField();
    void infoButton_data();
    void infoButton();
    void disclosureTriangle();
    void phraseLimit_data();
    void phraseLimit();
    void pasteIsMeasuredWholeByEveryPath_data();
    void pasteIsMeasuredWholeByEveryPath();
    void phraseGivenByTheProgramIsCut();
    void phraseFieldShowsTallTextWhole();

private:
    QStringList m_families;
};

void TestSamplePhrase::initTestCase()
{
    // Before anything is drawn: Qt keeps the fonts it falls back to once it has looked them up.
    const QList<char32_t> base = FontMaker::baseCharacters();
    FontMaker::FaceSpec tall;
    tall.family = QStringLiteral("Tall Chess Symbols");
    for (char32_t symbol : kTallSymbols) {
        QVERIFY(!base.contains(symbol));
        tall.characters.append({symbol, U'a' + char32_t(tall.characters.size())});
    }
    tall.lineScale = 3.0;
    const QString file = FontMaker::makeFontFile(tall, Sandbox::tempDir(), QStringLiteral("TallChess.ttf"));
    QVERIFY(!file.isEmpty());
    QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);

    Preferences::instance().setDefaultSampleText(kSample);
    Preferences::instance().setVSize(QStringLiteral("24"));
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    m_families = fonts::FontKit::instance().families();
}

void TestSamplePhrase::init()
{
    Preferences::instance().setOpeningApp(false);
    window()->EditField2()->setText(kSample);
    window()->listFontsFast(QStringLiteral("All"));
}

void TestSamplePhrase::cleanup()
{
    window()->PopupMenu1()->clear();
}

void TestSamplePhrase::applyEnabledByField()
{
    QLineEdit *field = window()->EditField2();
    QPushButton *apply = window()->sampleBar()->PushButton1();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString());
    QVERIFY(!apply->isEnabled());
    QTest::keyClicks(field, QStringLiteral("P"));
    QVERIFY(apply->isEnabled());
}

void TestSamplePhrase::applyWritesSampleRows()
{
    FontViewerWindow *w = window();
    list()->setListIndex(5);
    const QFont copyFont = firstCharFont(w->styleFld());
    QCOMPARE(copyFont.family(), m_families.at(2));

    w->EditField2()->setText(QStringLiteral("Pack my box"));
    QTest::mouseClick(w->sampleBar()->PushButton1(), Qt::LeftButton);
    QCOMPARE(list()->listCount(), 2 * m_families.size());
    for (int i = 0; i < m_families.size(); ++i) {
        QCOMPARE(list()->cell(2 * i, 0), m_families.at(i));
        QCOMPARE(list()->cell(2 * i + 1, 0), QStringLiteral("Pack my box"));
        QCOMPARE(list()->cell(2 * i + 1, 1), m_families.at(i));
    }
    // The copy field gets the phrase in the font and size it had.
    QCOMPARE(w->styleFld()->toPlainText(), QStringLiteral("Pack my box"));
    QCOMPARE(firstCharFont(w->styleFld()).family(), copyFont.family());
    QCOMPARE(firstCharFont(w->styleFld()).pixelSize(), copyFont.pixelSize());
    QCOMPARE(list()->listIndex(), 5);
}

// Apply tells the other windows the new sample through the shared state.
void TestSamplePhrase::applyAnnouncesSample()
{
    QObject receiver;
    QStringList heard;
    connect(&CatalogueState::instance(), &CatalogueState::sampleChanged, &receiver,
            [&] { heard << CatalogueState::instance().sampleText(); });
    window()->EditField2()->setText(QStringLiteral("Announced"));
    window()->sampleBar()->PushButton1_Action();
    QCOMPARE(heard, QStringList{QStringLiteral("Announced")});
    // The same text again changes nothing.
    window()->sampleBar()->PushButton1_Action();
    QCOMPARE(heard.size(), 1);
}

void TestSamplePhrase::applyWhileOpeningApp()
{
    Preferences::instance().setOpeningApp(true);
    window()->EditField2()->setText(QStringLiteral("Early"));
    window()->sampleBar()->PushButton1_Action();
    QCOMPARE(list()->cell(1, 0), kSample);
    QCOMPARE(window()->styleFld()->toPlainText(), QStringLiteral("Early"));
}

void TestSamplePhrase::applyOnEmptyList()
{
    list()->deleteAllRows();
    window()->EditField2()->setText(QStringLiteral("Alone"));
    window()->sampleBar()->PushButton1_Action();
    QCOMPARE(list()->listCount(), 0);
    QCOMPARE(window()->styleFld()->toPlainText(), QStringLiteral("Alone"));
}

void TestSamplePhrase::sizeField()
{
    Preferences::instance().setVSize(QStringLiteral("18"));
    window()->sampleBar()->EditField3_Open();
    QCOMPARE(window()->sampleBar()->EditField3()->text(), QStringLiteral("18"));
    Preferences::instance().setVSize(QStringLiteral("24"));
}

void TestSamplePhrase::infoButton_data()
{
    QTest::addColumn<QString>("path"); // "*": the family's own file
    QTest::addColumn<bool>("opens");
    QTest::newRow("installed family") << "*" << true;
    QTest::newRow("no path (collection view)") << "" << false;
    // The opener of the information window tells the user the file is gone.
    QTest::newRow("file gone") << "/nonexistent/font.ttf" << true;
}

void TestSamplePhrase::infoButton()
{
    QFETCH(QString, path);
    QFETCH(bool, opens);
    QStringList shown;
    QObject receiver;
    connect(&CatalogueState::instance(), &CatalogueState::fileInformationRequested, &receiver,
            [&](const QString &file) { shown << file; });
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    list()->setListIndex(3);
    const QString own = list()->cell(3, 2);
    QVERIFY(!own.isEmpty());
    if (path != QLatin1String("*"))
        list()->setCell(3, 2, path);
    QTest::mouseClick(window()->sampleBar()->Canvas8(), Qt::LeftButton);
    QCOMPARE(shown, opens ? QStringList{path == QLatin1String("*") ? own : path} : QStringList());
    QCOMPARE(told.size(), path.startsWith(QLatin1String("/nonexistent")) ? 1 : 0);

    // No current row: nothing.
    list()->setListIndex(-1);
    window()->sampleBar()->Canvas8_Action();
    QCOMPARE(shown.size(), opens ? 1 : 0);
    platform::hooks::messageBox = nullptr;
}

// Two clicks in a 731-pixel-high window: the list grows by the display's 150 pixels and the
// controls follow its lower edge, then everything comes back.
void TestSamplePhrase::disclosureTriangle()
{
    FontViewerWindow *w = window();
    w->setContentSize(FontViewerWindow::kDesignWidth, FontViewerWindow::kDesignHeight);
    QCOMPARE(w->contentHeight(), 731);
    QCOMPARE(list()->geometry().top(), 25);
    auto top = [w](QWidget *c) { return c->mapTo(w->content(), QPoint(0, 0)).y(); };
    const std::pair<QWidget *, int> controls[] = {
        {w->sampleBar()->DisclosureTriangle1(), 6}, {w->EditField2(), 10}, {w->sampleBar()->PushButton1(), 9},
        {w->sampleBar()->Canvas8(), 5},             {w->sampleBar()->boldBtn(), 6},     {w->sampleBar()->ItalicBtn(), 6},
        {w->Slider1(), 10},            {w->sampleBar()->EditField3(), 10}, {w->sampleBar()->italicLabel(), 8},
    };
    QList<int> lefts;
    for (const auto &c : controls)
        lefts << c.first->mapTo(w->content(), QPoint(0, 0)).x();

    QTest::mouseClick(w->sampleBar()->DisclosureTriangle1(), Qt::LeftButton);
    QVERIFY(w->sampleBar()->DisclosureTriangle1()->value());
    QCOMPARE(list()->height(), 636);
    QVERIFY(w->displayfld()->isHidden());
    for (const auto &[c, offset] : controls)
        QCOMPARE(top(c), 661 + offset);

    QTest::mouseClick(w->sampleBar()->DisclosureTriangle1(), Qt::LeftButton);
    QVERIFY(!w->sampleBar()->DisclosureTriangle1()->value());
    QCOMPARE(list()->height(), 486);
    QVERIFY(!w->displayfld()->isHidden());
    for (int i = 0; i < int(std::size(controls)); ++i) {
        QCOMPARE(top(controls[i].first), 511 + controls[i].second);
        QCOMPARE(controls[i].first->mapTo(w->content(), QPoint(0, 0)).x(), lefts.at(i));
    }

    // The controls keep following the window's lower edge afterwards.
    w->setContentSize(FontViewerWindow::kDesignWidth, 800);
    QCOMPARE(list()->height(), 486 + 69);
    QCOMPARE(top(w->EditField2()), 511 + 69 + 10);
    w->setContentSize(FontViewerWindow::kDesignWidth, FontViewerWindow::kDesignHeight);
}

void TestSamplePhrase::phraseLimit_data()
{
    const qsizetype limit = SampleBar::kPhraseLimit;
    const QString face = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units, four bytes
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll"); // the edit replaces the field's text
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("refused"); // the length the message names; 0: no message

    const QString full(limit, QLatin1Char('a'));
    QTest::newRow("paste up to the limit") << QString() << false << full << QString() << full << 0;
    QTest::newRow("paste past the limit: refused whole")
        << QStringLiteral("Hi") << false << QString(limit - 1, QLatin1Char('b')) << QString() << QStringLiteral("Hi")
        << int(limit + 1);
    QTest::newRow("paste of 20,000 letters") << QStringLiteral("Hi") << true << QString(20000, QLatin1Char('c'))
                                            << QString() << QStringLiteral("Hi") << 20000;
    // Past the field's own most characters (32,767): the paste is measured whole, not as cut.
    QTest::newRow("paste of 499,000 letters") << QStringLiteral("Hi") << true << QString(499000, QLatin1Char('c'))
                                             << QString() << QStringLiteral("Hi") << 499000;
    QTest::newRow("paste of 40,000 letters after the phrase")
        << QStringLiteral("Hi") << false << QString(40000, QLatin1Char('c')) << QString() << QStringLiteral("Hi")
        << 40002;
    QTest::newRow("paste replacing a long phrase") << full << true << full << QString() << full << 0;
    // The default the preferences keep: 255 bytes, in one-byte and in three-byte characters.
    QTest::newRow("255 bytes of ASCII") << QString() << true << QString(255, QLatin1Char('d')) << QString()
                                        << QString(255, QLatin1Char('d')) << 0;
    QTest::newRow("255 bytes of euro signs") << QString() << true << QString(85, QChar(0x20AC)) << QString()
                                             << QString(85, QChar(0x20AC)) << 0;
    QTest::newRow("characters outside the BMP count once")
        << QString() << true << face.repeated(limit) << QString() << face.repeated(limit) << 0;
    QTest::newRow("one such character too many")
        << face.repeated(limit) << false << face << QString() << face.repeated(limit) << int(limit + 1);
    QTest::newRow("typing up to the limit, then one more")
        << QString(limit - 1, QLatin1Char('e')) << false << QString() << QStringLiteral("fg")
        << QString(limit - 1, QLatin1Char('e')) + QLatin1Char('f') << int(limit + 1);
}

// The field takes a phrase of up to its limit in characters, typed or pasted; an edit that
// would make it longer is refused whole, with a message naming both lengths.
void TestSamplePhrase::phraseLimit()
{
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(QString, pasted);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(int, refused);
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    QLineEdit *field = window()->EditField2();
    field->setText(before);
    window()->activateWindow();
    field->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    if (selectAll)
        field->selectAll();
    else
        field->end(false);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text().size(), after.size());
    QCOMPARE(field->text(), after);
    if (refused == 0) {
        QTest::qWait(10);
        QCOMPARE(told, QStringList());
    } else {
        QTRY_COMPARE(told.size(), 1);
        const QLocale locale;
        QVERIFY2(told.first().contains(locale.toString(SampleBar::kPhraseLimit))
                     && told.first().contains(locale.toString(refused)),
                 qPrintable(told.first()));
    }
    // The field goes on taking edits within the limit.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("ok"));
    QCOMPARE(field->text(), QStringLiteral("ok"));
    QCOMPARE(told.size(), refused == 0 ? 0 : 1);
    platform::hooks::messageBox = nullptr;
}

void TestSamplePhrase::pasteIsMeasuredWholeByEveryPath_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("named"); // the length the message names
    // Ctrl+V and the menu's Paste replace the selected phrase; a middle click and a drop put the
    // text in beside it.
    QTest::newRow("Ctrl+V") << "key" << 499000;
    QTest::newRow("the menu's Paste") << "menu" << 499000;
    QTest::newRow("a middle click") << "middle" << 499002;
    QTest::newRow("a drop") << "drop" << 499002;
}

// Every way of pasting is measured whole: one message, naming the length the whole paste would
// make, never the field's own cut-off (32,767), and the phrase stays as it was.
void TestSamplePhrase::pasteIsMeasuredWholeByEveryPath()
{
    QFETCH(QString, how);
    QFETCH(int, named);
    if (how == QLatin1String("middle") && !QApplication::clipboard()->supportsSelection())
        QSKIP("The platform has no selection to paste with a middle click.");
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    QLineEdit *field = window()->EditField2();
    field->setText(QStringLiteral("Hi"));
    window()->activateWindow();
    field->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window()));
    const QString pasted(499000, QLatin1Char('c'));
    if (how == QLatin1String("key")) {
        field->selectAll();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("middle")) {
        field->end(false);
        QApplication::clipboard()->setText(pasted, QClipboard::Selection);
        QTest::mouseClick(field, Qt::MiddleButton, Qt::NoModifier, field->rect().center());
    } else if (how == QLatin1String("menu")) {
        field->selectAll();
        QApplication::clipboard()->setText(pasted);
        const QPoint at = field->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
        QApplication::sendEvent(field, &request);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *paste = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text().startsWith(QStringLiteral("&Paste")))
                paste = action;
        }
        QVERIFY(paste);
        menu->close();
        paste->trigger();
    } else {
        field->end(false);
        QMimeData dropped;
        dropped.setText(pasted);
        const QPoint at = field->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &drop);
    }
    QCOMPARE(field->text(), QStringLiteral("Hi"));
    QTRY_COMPARE(told.size(), 1);
    // No second refusal follows from the field's own paste.
    QTest::qWait(50);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QLocale().toString(named)), qPrintable(told.first()));
    platform::hooks::messageBox = nullptr;
}

// A phrase the program gives the field (a favourite) is cut to the limit, never between the
// two halves of a character.
void TestSamplePhrase::phraseGivenByTheProgramIsCut()
{
    const qsizetype limit = SampleBar::kPhraseLimit;
    const QString face = QString::fromUcs4(U"\U0001F600");
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    window()->EditField2()->setText(QString(20000, QLatin1Char('x')));
    QCOMPARE(window()->EditField2()->text(), QString(limit, QLatin1Char('x')));
    window()->EditField2()->setText(QStringLiteral("a") + face.repeated(limit));
    QCOMPARE(window()->EditField2()->text(), QStringLiteral("a") + face.repeated(limit - 1));
    QTest::qWait(10);
    QCOMPARE(told, QStringList());
    platform::hooks::messageBox = nullptr;
}

// Characters that only a font with a tall line draws (as fallback fonts of other scripts,
// emoji and stacked accents are) push the field's line down: the field grows to show it whole,
// about its middle, and is the layout's height again for a plain phrase.
void TestSamplePhrase::phraseFieldShowsTallTextWhole()
{
    QLineEdit *field = window()->EditField2();
    const QRect plain = field->geometry();
    QCOMPARE(plain.height(), 18);
    const QString text = QStringLiteral("Quick fox ") + QString::fromUcs4(kTallSymbols, 3) + QStringLiteral(" jog");
    field->setText(text);
    QVERIFY2(field->height() > 18, qPrintable(QString::number(field->height())));
    QVERIFY(qAbs(field->geometry().center().y() - plain.center().y()) <= 1);
    // Every row of the text's ink is in the field, none cut off.
    const QImage shown = field->grab().toImage();
    QCOMPARE(inkRows(shown, 4, shown.width() - 4), inkRowsOfText(text, field->font()));
    // The text is centred in the field's height, not drawn at its top edge.
    int inkTop = -1, inkBottom = -1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 4; x < shown.width() - 4; ++x) {
            if (qGray(shown.pixel(x, y)) < 110) {
                if (inkTop < 0)
                    inkTop = y;
                inkBottom = y;
                break;
            }
        }
    }
    QVERIFY(inkTop >= 0);
    QVERIFY2(qAbs((inkTop + inkBottom) - (shown.height() - 1)) <= 4,
             qPrintable(QStringLiteral("ink from %1 to %2 in %3").arg(inkTop).arg(inkBottom).arg(shown.height())));

    field->setText(kSample);
    QCOMPARE(field->geometry(), plain);
}

QUILLORY_TEST_MAIN(TestSamplePhrase)
#include "tst_samplephrase.moc"
