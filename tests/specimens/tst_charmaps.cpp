#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"
#include "specimens/CharMapWindow.h"
#include "specimens/KeyboardPictures.h"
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
    return which == 's' ? w->shiftbtn() : which == 'o' ? w->optbtn() : w->optshiftbtn();
}

// "s", "o", "b" for Shift, Option, Option + Shift; on buttons as such a word.
QString buttonsOn(charMapWindow *w)
{
    QString on;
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
    void picturesShowEveryKeyOfTheirLayer();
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
    QCOMPARE(w->Canvas1()->backdrop()->size(), QSize(650, 221));
}

void tst_CharMaps::clicks_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("on");
    QTest::newRow("Option") << "o" << 1 << "o";
    QTest::newRow("Option, then Option + Shift") << "ob" << 2 << "b";
    QTest::newRow("Option + Shift, then Shift") << "bs" << 0 << "s";
    QTest::newRow("the lit button again") << "s" << 0 << "";
    QTest::newRow("Option, off again") << "oo" << 1 << "";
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
    clickKeys();
    QCOMPARE(charMapWindow::existing(), w);
    QCOMPARE(w->PagePanel1()->currentIndex(), 2);
    // Closed and opened again, it starts at the Shift page.
    closeMaps();
    clickKeys();
    QCOMPARE(charMapWindow::existing()->PagePanel1()->currentIndex(), 0);
    QCOMPARE(buttonsOn(charMapWindow::existing()), QStringLiteral("s"));
}

void tst_CharMaps::picturesShowEveryKeyOfTheirLayer()
{
    // Each layer has a character for every key of the four rows, and the layers differ.
    const QList<int> keys{13, 13, 11, 10};
    QSet<QString> seen;
    for (keyboard::Layer layer : {keyboard::Layer::Shift, keyboard::Layer::Option, keyboard::Layer::OptionShift}) {
        const QStringList rows = keyboard::rows(layer);
        QCOMPARE(rows.size(), 4);
        for (int r = 0; r < 4; ++r)
            QCOMPARE(rows.at(r).size(), keys.at(r));
        seen.insert(rows.join(QString()));
        const QImage picture = keyboard::picture(layer).toImage();
        QCOMPARE(picture.size(), QSize(650, 221));
        seen.insert(QString::number(qHash(QByteArray(reinterpret_cast<const char *>(picture.constBits()),
                                                     picture.sizeInBytes()))));
    }
    QCOMPARE(seen.size(), 6);
    QCOMPARE(keyboard::rows(keyboard::Layer::Option).at(0).at(1), QChar(0x00A1));
    QCOMPARE(keyboard::rows(keyboard::Layer::OptionShift).at(3).at(9), QChar(0x00BF));
}

QUILLORY_TEST_MAIN(tst_CharMaps)
#include "tst_charmaps.moc"
