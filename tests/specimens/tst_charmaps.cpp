/*
 * Tests the character-map window that a toolbar item opens. It must open on the Shift page with
 * only the Shift button lit, and its three buttons pick a page. Clicking a lit button turns it off
 * but leaves the page as it is. Reopening the window while it is open keeps its page, and each
 * page shows its caption over a named 650×221 picture. init closes any open map window, so each
 * test's first clickKeys opens a fresh one.
 */
#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"
#include "shell/ProjectPictures.h"
#include "specimens/CharMapWindow.h"
#include "support/Sandbox.h"
#include "support/SpecimenProbes.h"

#include <QPointer>
#include <QTest>

namespace {

void clickKeys()
{
    testsupport::clickToolbarItem(QStringLiteral("ToolItem18"));
}

void closeMaps()
{
    testsupport::closeOpenWindow<charMapWindow>();
}

QToolButton *button(charMapWindow *w, char which)
{
    // 's' gives Shift and 'o' gives AltGr; 'b' and every other letter give the AltGr + Shift
    // button.
    return which == 's' ? w->shiftbtn() : which == 'o' ? w->optbtn() : w->optshiftbtn();
}

// "s", "o", "b" for Shift, AltGr, AltGr + Shift; on buttons as such a word.
QString buttonsOn(charMapWindow *w)
{
    QString on;
    // The letters are gathered in a fixed order, so two lit buttons would read "sb" whatever order
    // they were clicked in.
    for (char which : {'s', 'o', 'b'}) {
        if (button(w, which)->isChecked())
            on += QLatin1Char(which);
    }
    return on;
}

} // namespace

class tst_CharMaps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keysOpensTheShiftPage();
    void clicks_data();
    void clicks();
    void keysKeepsAnOpenWindowAsItIs();
    void pagesShowTheirLayer_data();
    void pagesShowTheirLayer();
};

void tst_CharMaps::initTestCase()
{
    FontViewerWindow::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(FontViewerWindow::instance()));
}

void tst_CharMaps::init()
{
    closeMaps();
}

void tst_CharMaps::keysOpensTheShiftPage()
{
    clickKeys();
    charMapWindow *w = charMapWindow::existing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Character Maps"));
    QCOMPARE(w->PagePanel1()->currentIndex(), 0);
    QCOMPARE(buttonsOn(w), QStringLiteral("s"));
    QCOMPARE(w->Label1()->text(), QStringLiteral("Shift"));
    QVERIFY(w->Label1()->isVisibleTo(w->PagePanel1()));
    // Only the backdrop's size is checked here; pagesShowTheirLayer checks which picture each page
    // shows.
    QCOMPARE(w->Canvas1()->backdrop()->size(), QSize(650, 221));
}

void tst_CharMaps::clicks_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("on");
    QTest::newRow("AltGr") << "o" << 1 << "o";
    QTest::newRow("AltGr, then AltGr + Shift") << "ob" << 2 << "b";
    QTest::newRow("AltGr + Shift, then Shift") << "bs" << 0 << "s";
    // A fresh window already has Shift lit, so a single click turns it off: the page stays 0 and
    // no button is on.
    QTest::newRow("the lit button again") << "s" << 0 << "";
    QTest::newRow("AltGr, off again") << "oo" << 1 << "";
    // The two AltGr clicks leave page 1 with nothing lit; the 'b' click then moves to page 2 and
    // lights only that button.
    QTest::newRow("off, then another") << "oob" << 2 << "b";
}

void tst_CharMaps::clicks()
{
    QFETCH(QString, clicks);
    QFETCH(int, page);
    QFETCH(QString, on);
    clickKeys();
    charMapWindow *w = charMapWindow::existing();
    for (QChar c : clicks)
        QTest::mouseClick(button(w, c.toLatin1()), Qt::LeftButton);
    QCOMPARE(w->PagePanel1()->currentIndex(), page);
    QCOMPARE(buttonsOn(w), on);
}

void tst_CharMaps::keysKeepsAnOpenWindowAsItIs()
{
    clickKeys();
    charMapWindow *w = charMapWindow::existing();
    QTest::mouseClick(w->optshiftbtn(), Qt::LeftButton);
    // The window is already open here, so it must be the same object and still on page 2.
    clickKeys();
    QCOMPARE(charMapWindow::existing(), w);
    QCOMPARE(w->PagePanel1()->currentIndex(), 2);
    // Closed and opened again, it starts at the Shift page.
    closeMaps();
    clickKeys();
    QCOMPARE(charMapWindow::existing()->PagePanel1()->currentIndex(), 0);
    QCOMPARE(buttonsOn(charMapWindow::existing()), QStringLiteral("s"));
}

void tst_CharMaps::pagesShowTheirLayer_data()
{
    QTest::addColumn<char>("which");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("picture");
    QTest::newRow("Shift") << 's' << 0 << "Shift" << "shift650";
    QTest::newRow("AltGr") << 'o' << 1 << "AltGr" << "option650";
    QTest::newRow("AltGr + Shift") << 'b' << 2 << "AltGr + Shift" << "optionshift650";
}

// Each page names the layer of a Linux keyboard its button shows, over the ready-made picture
// of that layer.
void tst_CharMaps::pagesShowTheirLayer()
{
    QFETCH(char, which);
    QFETCH(int, page);
    QFETCH(QString, caption);
    QFETCH(QString, picture);
    clickKeys();
    charMapWindow *w = charMapWindow::existing();
    QCOMPARE(button(w, which)->text(), caption);
    // Both arrays are indexed by the row's page, so page must be 0, 1 or 2.
    QLabel *title[] = {w->Label1(), w->Label2(), w->Label3()};
    platform::Canvas *canvas[] = {w->Canvas1(), w->Canvas2(), w->Canvas3()};
    QCOMPARE(title[page]->text(), caption);
    const platform::PictureRef expected = ProjectPictures::byName(picture);
    QVERIFY(expected);
    QCOMPARE(expected->size(), QSize(650, 221));
    // The backdrop must be the project's picture of that name itself, not just one of the same
    // size.
    QCOMPARE(canvas[page]->backdrop(), expected);
}

QUILLORY_TEST_MAIN(tst_CharMaps)
#include "tst_charmaps.moc"
