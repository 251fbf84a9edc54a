// The font locations list, the B and I toggles and the sample size slider.

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "mainwindow/MainList.h"
#include "platform/Application.h"
#include "settings/Preferences.h"
#include "shell/ProjectPictures.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTextEdit>

using testsupport::Sandbox;

namespace {

FontViewerWindow *window() { return FontViewerWindow::instance(); }

QStringList listedRows()
{
    QStringList rows;
    platform::Listbox *list = window()->MainListbox();
    for (int row = 0; row < list->listCount(); ++row)
        rows << list->cell(row, 0) + QLatin1Char('|') + list->cell(row, 1) + QLatin1Char('|') + list->cell(row, 2);
    return rows;
}

} // namespace

class TestLocations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void locationRows();
    void noRowListsNothing();
    void busyProgramListsNothing();
    void locationChosenNamesTheSet_data();
    void locationChosenNamesTheSet();
    void styleChangedFollowsTheState();
    void styleToggles_data();
    void styleToggles();
    void styleToggleKeepsViewRows_data();
    void styleToggleKeepsViewRows();
    void slider();
    void selectedFamilyStaysInView_data();
    void selectedFamilyStaysInView();
};

void TestLocations::initTestCase()
{
    // Enough families that the list scrolls.
    for (int i = 0; i < 30; ++i)
        QVERIFY(!testsupport::FontMaker::makeFontFile(QStringLiteral("Scroll Family %1").arg(QChar(u'A' + i % 26)) + QString(i / 26, u'x'),
                                                      Sandbox::systemFontsDir())
                     .isEmpty());
    fonts::FontKit::instance().invalidate();
    Preferences::instance().setDefaultSampleText(QStringLiteral("Sample"));
    Preferences::instance().setVSize(QStringLiteral("30"));
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestLocations::init()
{
    window()->listFontsFast(QStringLiteral("All"));
}

// Expects three location rows in a fixed order, each with its own picture. The final check makes
// sure the first picture is not null, so the picture comparisons above cannot pass by comparing
// two nulls.
void TestLocations::locationRows()
{
    platform::Listbox *locations = window()->fontLocations()->Listbox4();
    QCOMPARE(locations->listCount(), 3);
    QCOMPARE(locations->cell(0, 0), QStringLiteral("User"));
    QCOMPARE(locations->cell(1, 0), QStringLiteral("System"));
    QCOMPARE(locations->cell(2, 0), QStringLiteral("Computer"));
    QCOMPARE(locations->rowPicture(0), ProjectPictures::Home16());
    QCOMPARE(locations->rowPicture(1), ProjectPictures::SystemSm());
    QCOMPARE(locations->rowPicture(2), ProjectPictures::ComputerBlue2Sm());
    QVERIFY(locations->rowPicture(0));

    // Every cell is painted the list's grey-blue.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    platform::CellPaint cell;
    cell.g = &painter;
    cell.rect = image.rect();
    // The image starts black, so a grey-blue pixel at the centre (20, 10) of the 40x20 cell can
    // only come from the handler's fill. The test also expects the handler to return false.
    QVERIFY(!window()->fontLocations()->Listbox4_CellBackgroundPaint(cell));
    painter.end();
    QCOMPARE(image.pixelColor(20, 10), QColor(223, 228, 234));
}

// Selects Computer first, so the set is Library. Clearing the selection (-1) must then leave both
// the rows and the set name exactly as they were.
void TestLocations::noRowListsNothing()
{
    FontViewerWindow *w = window();
    w->fontLocations()->Listbox4()->setListIndex(2);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
    const QStringList before = listedRows();
    w->fontLocations()->Listbox4()->setListIndex(-1);
    QCOMPARE(listedRows(), before);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
}

// The BusyGuard lives only inside the inner braces, so it is destroyed before the checks run. A
// choice made while the guard was alive must not relist or change the set, which stays "All" from
// init.
void TestLocations::busyProgramListsNothing()
{
    FontViewerWindow *w = window();
    const QStringList before = listedRows();
    {
        platform::BusyGuard busy;
        w->fontLocations()->Listbox4()->setListIndex(1);
    }
    QCOMPARE(listedRows(), before);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
}

// Maps each location row to the FontSet it should announce. Row -1 stands for clearing the
// selection and is expected to announce None.
void TestLocations::locationChosenNamesTheSet_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("set");
    QTest::newRow("User") << 0 << int(FontSet::Users);
    QTest::newRow("System") << 1 << int(FontSet::System);
    QTest::newRow("Computer") << 2 << int(FontSet::Library);
    QTest::newRow("no row") << -1 << int(FontSet::None);
}

// The list says once which set its row stands for; the window lists it.
void TestLocations::locationChosenNamesTheSet()
{
    // For the no-row case, row 0 is selected before connecting. That makes the move to -1 a real
    // change, and the selection of row 0 is not heard.
    QFETCH(int, row);
    QFETCH(int, set);
    FontLocations *locations = window()->fontLocations();
    if (row < 0)
        locations->Listbox4()->setListIndex(0);
    QList<FontSet> heard;
    // The local receiver is the connection's context, so the lambda is disconnected when the test
    // returns. Later tests therefore never call it with its captured locals gone.
    QObject receiver;
    connect(locations, &FontLocations::locationChosen, &receiver, [&](FontSet chosen) { heard << chosen; });
    locations->Listbox4()->setListIndex(row);
    QCOMPARE(heard, QList<FontSet>{FontSet(set)});
    // Only a real row is checked against the catalogue. Clearing the selection leaves the previous
    // set in place.
    if (row >= 0)
        QCOMPARE(CatalogueState::instance().fontSet(), FontSet(set));
}

// A toggle of B or I is said once, after the shared state holds the new style.
void TestLocations::styleChangedFollowsTheState()
{
    SampleBar *bar = window()->sampleBar();
    QList<QPair<bool, bool>> heard;
    QObject receiver;
    connect(bar, &SampleBar::styleChanged, &receiver, [&] {
        heard.append({CatalogueState::instance().bold(), CatalogueState::instance().italic()});
    });
    bar->boldBtn()->click();
    bar->ItalicBtn()->click();
    bar->boldBtn()->click();
    bar->ItalicBtn()->click();
    const QList<QPair<bool, bool>> expected = {{true, false}, {true, true}, {false, true}, {false, false}};
    QCOMPARE(heard, expected);
}

void TestLocations::styleToggles_data()
{
    QTest::addColumn<bool>("italic");
    QTest::newRow("B") << false;
    QTest::newRow("I") << true;
}

// B and I re-list what is shown, keep the selected row and the scroll position, and the
// sample rows are drawn in the style; pressing again draws them plain.
void TestLocations::styleToggles()
{
    // Needs more than 60 rows so that a scroll position of 20 can hold. Row 9 is selected and
    // scrolled before the toggles so that both can be checked after each relisting.
    QFETCH(bool, italic);
    FontViewerWindow *w = window();
    platform::Listbox *list = w->MainListbox();
    auto *toggle = italic ? w->sampleBar()->ItalicBtn() : w->sampleBar()->boldBtn();
    const QStringList before = listedRows();
    QVERIFY(list->listCount() > 60);
    list->setListIndex(9);
    list->setScrollPosition(20);
    QCOMPARE(list->scrollPosition(), 20);

    // The sample row as the list draws it.
    auto paintRow = [&] {
        QImage image(400, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        platform::CellPaint cell;
        cell.g = &painter;
        cell.row = 9;
        cell.rect = image.rect();
        cell.font = list->font();
        cell.color = Qt::black;
        window()->mainList()->MainListbox_CellTextPaint(cell);
        return image;
    };
    const QImage plain = paintRow();

    // The first click turns the style on and the second turns it off. After each click, rows,
    // selection, scroll position and set name must be unchanged, and the drawing differs from
    // plain only while the style is on.
    for (bool on : {true, false}) {
        toggle->click();
        QCOMPARE(italic ? CatalogueState::instance().italic() : CatalogueState::instance().bold(), on);
        QCOMPARE(listedRows(), before);
        QCOMPARE(list->listIndex(), 9);
        QCOMPARE(list->selectedRows(), QList<int>{9});
        QCOMPARE(list->scrollPosition(), 20);
        QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
        QCOMPARE(paintRow() != plain, on);
    }
}

void TestLocations::styleToggleKeepsViewRows_data()
{
    QTest::addColumn<bool>("uninstalled");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("fontSet");
    QTest::newRow("folder") << true << false << "uninstalled";
    QTest::newRow("folder after a group") << true << true << "uninstalled";
    QTest::newRow("group") << false << true << "Group";
}

// A folder's, group's or collection's rows are not rebuilt from the installed fonts.
void TestLocations::styleToggleKeepsViewRows()
{
    // Marks the listing as a folder or group and names the set. It then removes the first two
    // rows, so the rows no longer match what the installed fonts would give; a rebuild from
    // installed fonts would bring them back and fail the comparison.
    QFETCH(bool, uninstalled);
    QFETCH(bool, group);
    QFETCH(QString, fontSet);
    FontViewerWindow *w = window();
    DictGlobals::uninstalledListed = uninstalled;
    DictGlobals::groupListed = group;
    CatalogueState::instance().setFontSet(fontsets::fromName(fontSet));
    w->MainListbox()->removeRow(0);
    w->MainListbox()->removeRow(0);
    w->MainListbox()->setListIndex(1);
    const QStringList before = listedRows();
    w->sampleBar()->boldBtn()->click();
    QVERIFY(CatalogueState::instance().bold());
    QCOMPARE(listedRows(), before);
    QCOMPARE(CatalogueState::instance().fontSetName(), fontSet);
    w->sampleBar()->boldBtn()->click();
    QVERIFY(!CatalogueState::instance().bold());
    // Clears both flags so later tests list installed fonts again.
    DictGlobals::uninstalledListed = false;
    DictGlobals::groupListed = false;
}

// Relies on initTestCase having stored 30 before the window opened. Moving the slider resizes the
// list text, the size field and styleFld without relisting or touching the status text.
void TestLocations::slider()
{
    FontViewerWindow *w = window();
    QCOMPARE(w->Slider1()->minimum(), 12);
    QCOMPARE(w->Slider1()->maximum(), 72);
    QCOMPARE(w->Slider1()->value(), 30); // from the setting, when the window opened
    const QStringList before = listedRows();
    const QString status = w->StaticText5()->text();

    w->Slider1()->setValue(36);
    QCOMPARE(w->MainListbox()->textSize(), 36.0);
    QCOMPARE(w->sampleBar()->EditField3()->text(), QStringLiteral("36"));
    QCOMPARE(w->styleFld()->font().pixelSize(), 36);
    QCOMPARE(listedRows(), before);
    QCOMPARE(w->StaticText5()->text(), status);
    const int smallRow = w->MainListbox()->rowHeight();

    // A new listing at the same slider value of 36 reports a text size of 38.0, and its rows are
    // at least as tall as before.
    w->listFontsFast(QStringLiteral("All"));
    QCOMPARE(w->MainListbox()->textSize(), 38.0);
    QVERIFY(w->MainListbox()->rowHeight() >= smallRow);
    w->Slider1()->setValue(12);
    QVERIFY(w->MainListbox()->rowHeight() < smallRow);
}

void TestLocations::selectedFamilyStaysInView_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("larger size") << "slider";
    QTest::newRow("bold") << "bold";
}

// Rows that grow keep the selected family in view, where the same scroll position in pixels
// would leave it below the view.
void TestLocations::selectedFamilyStaysInView()
{
    // Starts from the smallest size (12) and a fresh listing, then puts row 41 at the bottom of
    // the view. At that point, taller rows at the same pixel scroll would push the row out of
    // sight.
    QFETCH(QString, change);
    FontViewerWindow *w = window();
    platform::Listbox *list = w->MainListbox();
    w->Slider1()->setValue(12);
    w->listFontsFast(QStringLiteral("All"));
    QVERIFY(list->listCount() > 60);
    // The selected family at the bottom of the view.
    const int row = 41;
    list->setListIndex(row);
    list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtBottom);
    QVERIFY(w->mainList()->selectionInView());
    if (change == QLatin1String("slider")) {
        w->Slider1()->setValue(60);
    } else {
        // Signals are blocked so the slider change alone does nothing. The two bold clicks then
        // relist, and that listing picks up the size of 60.
        w->Slider1()->blockSignals(true);
        w->Slider1()->setValue(60); // the next listing takes the size
        w->Slider1()->blockSignals(false);
        w->sampleBar()->boldBtn()->click();
        w->sampleBar()->boldBtn()->click();
    }
    QCOMPARE(list->listIndex(), row);
    const QRect viewport = list->viewport()->rect();
    // Both the selected row and the row above it must lie wholly inside the viewport.
    QVERIFY(viewport.contains(list->visualRect(list->model()->index(row, 0))));
    QVERIFY(viewport.contains(list->visualRect(list->model()->index(row - 1, 0))));
    // Puts the slider back to 30, the value the other tests start from.
    w->Slider1()->setValue(30);
}

QUILLORY_TEST_MAIN(TestLocations)
#include "tst_locations.moc"
