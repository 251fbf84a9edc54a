/*
 * Tests for AutoButton, run against a shown window. Fixture builds a 24 x 12 button over a small
 * 20 x 10 source picture, opens it and records its action, mouseDown and mouseUp signals. The
 * tests then check the derived pressed and disabled pictures pixel by pixel. They cover the press,
 * drag and release paths, enabling and disabling, swapping the picture, a backdrop the button did
 * not make, a button with no picture, and creation from a layout table.
 */
#include "shell/AutoButton.h"
#include "platform/Window.h"
#include "shell/ProjectPictures.h"
#include "support/Sandbox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using platform::PictureRef;

namespace {

// A 20 x 10 source: mid-grey on the left, pure red top right, white bottom right and one
// near-white pixel at (19, 0).
PictureRef sourcePicture(QColor left = QColor(128, 128, 128))
{
    // ARGB32 gives the derived pictures an alpha channel to keep. Filling with white first leaves
    // every pixel outside the grey and red areas white, including column 19 in rows 1 to 4.
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x)
            image.setPixelColor(x, y, left);
    }
    for (int y = 0; y < 5; ++y) {
        for (int x = 10; x < 19; ++x)
            image.setPixelColor(x, y, QColor(255, 0, 0));
    }
    // Almost white, but not pure white, so the derivations treat it as a colour: its pressed look
    // keeps alpha 255 and its green falls from 255 to 204.
    image.setPixelColor(19, 0, QColor(254, 255, 255));
    return std::make_shared<const QPixmap>(QPixmap::fromImage(image));
}

QColor pixel(const PictureRef &picture, int x, int y)
{
    // Converting to ARGB32 lets pixelColor read unpremultiplied channels, whatever format the
    // pixmap holds inside.
    return picture->toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(x, y);
}

// Colours equal within one step a channel: a half-transparent grey goes through premultiplied
// pixels, whose rounding differs between the painter's code paths.
bool near(const QColor &a, const QColor &b)
{
    // Alpha must still match exactly, because it is the value the disabled look sets.
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1
        && a.alpha() == b.alpha();
}

// A button of 24 x 12 (larger than the source) in a shown window, opened.
struct Fixture {
    // Members are built in declaration order. The host exists before the button takes it as parent
    // and deletes it, and the spies come after the button they watch.
    QWidget host;
    AutoButton *button;
    QSignalSpy action;
    QSignalSpy down;
    QSignalSpy up;

    // QVERIFY inside a constructor can only return from the constructor. A failed exposure is
    // recorded, but the Fixture object is still used.
    explicit Fixture(PictureRef picture = sourcePicture(), bool enabled = true)
        : button(new AutoButton(&host))
        , action(button, &AutoButton::action)
        , down(button, &platform::Canvas::mouseDown)
        , up(button, &platform::Canvas::mouseUp)
    {
        host.resize(100, 60);
        // The button is larger than the 20 x 10 source, so pixels past column 19 or row 9 of the
        // derived pictures have no source pixel behind them.
        button->setGeometry(10, 10, 24, 12);
        button->setEnabled(enabled);
        // The backdrop is set before Event_Open, so opening takes it as the normal picture and
        // derives the other two from it.
        button->setBackdrop(picture);
        button->Event_Open();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
    }
};

} // namespace

class tst_AutoButton : public QObject
{
    Q_OBJECT
private slots:
    void derivedPictures();
    void clickRaisesActionThenMouseUp_data();
    void clickRaisesActionThenMouseUp();
    void disabledButtonTakesNoPressAndRaisesNoAction();
    void disabledByLayoutOpensDisabled();
    void changedPictureDerivesItsLooksAgain();
    void enableMeAndDisableMe();
    void foreignBackdropIgnoresPresses();
    void openWithoutPicture();
    void layoutCreatesTheClass();
};

void tst_AutoButton::derivedPictures()
{
    Fixture f;
    AutoButton *b = f.button;
    QCOMPARE(b->enabledIcon(), b->backdrop());
    QCOMPARE(b->shown(), AutoButton::Shown::Normal);
    QVERIFY(b->pressedIcon() && b->disabledIcon());
    // Both derived pictures have the button's size, whatever the source's.
    QCOMPARE(b->pressedIcon()->size(), QSize(24, 12));
    QCOMPARE(b->disabledIcon()->size(), QSize(24, 12));

    // Pressed: value lowered by 0.2 at the same hue and saturation; white transparent.
    QCOMPARE(pixel(b->pressedIcon(), 2, 2), QColor(77, 77, 77));
    QCOMPARE(pixel(b->pressedIcon(), 12, 2), QColor(204, 0, 0));
    QCOMPARE(pixel(b->pressedIcon(), 12, 8).alpha(), 0);
    QCOMPARE(pixel(b->pressedIcon(), 22, 11).alpha(), 0); // beyond the source
    const QColor nearWhite = pixel(b->pressedIcon(), 19, 0);
    QCOMPARE(nearWhite.alpha(), 255);
    QCOMPARE(nearWhite.green(), 204);

    // Disabled: white fully transparent, everything else about half, colours kept.
    QVERIFY(near(pixel(b->disabledIcon(), 2, 2), QColor(128, 128, 128, 130)));
    QCOMPARE(pixel(b->disabledIcon(), 12, 2), QColor(255, 0, 0, 130));
    QCOMPARE(pixel(b->disabledIcon(), 12, 8).alpha(), 0);
    QCOMPARE(pixel(b->disabledIcon(), 19, 0).alpha(), 130);
    QCOMPARE(pixel(b->disabledIcon(), 23, 11).alpha(), 0);

    // A colour darker than 0.2 in value becomes black.
    Fixture dark(sourcePicture(QColor(40, 20, 0)));
    // (40, 20, 0) has value 40/255 ≈ 0.157, which is below the 0.2 step, so the pressed look
    // becomes black.
    QCOMPARE(pixel(dark.button->pressedIcon(), 2, 2), QColor(0, 0, 0));
}

void tst_AutoButton::clickRaisesActionThenMouseUp_data()
{
    QTest::addColumn<QList<QPoint>>("moves"); // while the button is held
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("actions");
    QTest::addColumn<int>("ups");

    // Points are in button coordinates. A release at x = 0, y = 0 or x = 24 counts as outside: it
    // still raises mouseUp, but gives no Action. Dragging out and releasing out raises neither
    // signal. Dragging below and releasing inside raises Action without mouseUp.
    QTest::newRow("plain click") << QList<QPoint>{} << QPoint(12, 6) << 1 << 1;
    QTest::newRow("release on the left edge") << QList<QPoint>{} << QPoint(0, 6) << 0 << 1;
    QTest::newRow("release on the top edge") << QList<QPoint>{} << QPoint(12, 0) << 0 << 1;
    QTest::newRow("release on the right edge") << QList<QPoint>{} << QPoint(24, 6) << 0 << 1;
    QTest::newRow("dragged out, released out") << QList<QPoint>{QPoint(40, 6)} << QPoint(40, 6) << 0 << 0;
    QTest::newRow("dragged out and back in") << QList<QPoint>{QPoint(40, 6), QPoint(12, 6)} << QPoint(12, 6) << 1 << 1;
    QTest::newRow("dragged below, released in") << QList<QPoint>{QPoint(12, 30)} << QPoint(12, 6) << 1 << 0;
}

void tst_AutoButton::clickRaisesActionThenMouseUp()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, release);
    QFETCH(int, actions);
    QFETCH(int, ups);
    Fixture f;
    QStringList order;
    connect(f.button, &AutoButton::action, this, [&] { order << QStringLiteral("action"); });
    connect(f.button, &platform::Canvas::mouseUp, this, [&] { order << QStringLiteral("up"); });

    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.down.count(), 1);
    // A press swaps the backdrop to the pressed picture until the release.
    QCOMPARE(f.button->backdrop(), f.button->pressedIcon());
    for (const QPoint &p : moves)
        QTest::mouseMove(f.button, p);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, release);
    QCOMPARE(f.action.count(), actions);
    QCOMPARE(f.up.count(), ups);
    // The order can only be checked when both signals fired.
    if (actions && ups)
        QCOMPARE(order, QStringList({QStringLiteral("action"), QStringLiteral("up")}));
    // Whatever happened, the normal picture shows again.
    QCOMPARE(f.button->backdrop(), f.button->enabledIcon());
}

void tst_AutoButton::disabledButtonTakesNoPressAndRaisesNoAction()
{
    Fixture f;
    f.button->disableMe();
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.action.count(), 0);
    QCOMPARE(f.down.count(), 0);
    QCOMPARE(f.button->backdrop(), f.button->disabledIcon());

    // Disabled while held: the release raises nothing either.
    f.button->enableMe();
    // This disables the button from inside its own press handler, so the release that follows
    // finds it disabled.
    connect(f.button, &platform::Canvas::mouseDown, f.button, &AutoButton::disableMe);
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.down.count(), 1);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.action.count(), 0);
    QCOMPARE(f.button->backdrop(), f.button->disabledIcon());

    // A button disabled by setting Enabled alone (not disableMe) takes no press either, and
    // shows its disabled picture.
    Fixture g;
    // Changing Enabled directly also swaps in the disabled picture, without going through
    // disableMe.
    g.button->setEnabled(false);
    QCOMPARE(g.button->backdrop(), g.button->disabledIcon());
    QTest::mouseClick(g.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(g.action.count(), 0);
}

void tst_AutoButton::disabledByLayoutOpensDisabled()
{
    Fixture f(sourcePicture(), false);
    QCOMPARE(f.button->backdrop(), f.button->disabledIcon());
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.action.count(), 0);
    f.button->enableMe();
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.action.count(), 1);
}

void tst_AutoButton::changedPictureDerivesItsLooksAgain()
{
    Fixture f;
    const PictureRef second = sourcePicture(QColor(0, 0, 255));
    // The way code changes the picture: Backdrop and the normal picture together.
    f.button->setBackdrop(second);
    f.button->setEnabledIcon(second);
    QCOMPARE(f.button->backdrop(), second);
    QCOMPARE(f.button->shown(), AutoButton::Shown::Normal);
    // Blue 255 lowered by 0.2 in value gives 204. The disabled look keeps 255 at alpha 130.
    QCOMPARE(pixel(f.button->pressedIcon(), 2, 2), QColor(0, 0, 204));
    QCOMPARE(pixel(f.button->disabledIcon(), 2, 2), QColor(0, 0, 255, 130));

    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(pixel(f.button->backdrop(), 2, 2), QColor(0, 0, 204));
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.action.count(), 1);
    QCOMPARE(f.button->backdrop(), second);
    f.button->disableMe();
    QCOMPARE(pixel(f.button->backdrop(), 2, 2), QColor(0, 0, 255, 130));

    // A disabled button given a new picture shows the new picture's disabled look.
    const PictureRef third = sourcePicture(QColor(0, 255, 0));
    // setPicture on a disabled button shows the disabled look at once; the new picture itself only
    // shows after enableMe.
    f.button->setPicture(third);
    QCOMPARE(f.button->backdrop(), f.button->disabledIcon());
    QCOMPARE(pixel(f.button->backdrop(), 2, 2), QColor(0, 255, 0, 130));
    f.button->enableMe();
    QCOMPARE(f.button->backdrop(), third);
}

void tst_AutoButton::enableMeAndDisableMe()
{
    Fixture f;
    QLabel caption(QStringLiteral("Print"), &f.host);
    f.button->setMyText(&caption);
    f.button->disableMe();
    QVERIFY(!f.button->isEnabled());
    QVERIFY(!caption.isEnabled());
    QCOMPARE(f.button->backdrop(), f.button->disabledIcon());
    f.button->enableMe();
    QVERIFY(f.button->isEnabled());
    QVERIFY(caption.isEnabled());
    QCOMPARE(f.button->backdrop(), f.button->enabledIcon());

    // The caption is bold while the pressed picture shows.
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QVERIFY(caption.font().bold());
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QVERIFY(!caption.font().bold());

    // disableMe from the Action handler leaves the disabled picture after the release.
    connect(f.button, &AutoButton::action, f.button, &AutoButton::disableMe);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.button->backdrop(), f.button->disabledIcon());
}

void tst_AutoButton::foreignBackdropIgnoresPresses()
{
    Fixture f;
    // A picture that is neither normal, pressed nor disabled puts the button in Shown::Other,
    // where presses raise nothing.
    f.button->setBackdrop(sourcePicture(QColor(9, 9, 9)));
    QCOMPARE(f.button->shown(), AutoButton::Shown::Other);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.down.count(), 0);
    QCOMPARE(f.action.count(), 0);
    // paintIcon brings the normal picture back, and with it the handling of presses.
    f.button->paintIcon();
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.action.count(), 1);
}

void tst_AutoButton::openWithoutPicture()
{
    // With no picture, none of the three looks is derived, yet a click still raises Action.
    Fixture f(nullptr);
    QVERIFY(!f.button->enabledIcon());
    QVERIFY(!f.button->pressedIcon());
    QVERIFY(!f.button->disabledIcon());
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(12, 6));
    QCOMPARE(f.action.count(), 1);
}

void tst_AutoButton::layoutCreatesTheClass()
{
    // The class must be registered before applyLayout, so that the "AutoButton" entries in the
    // table resolve.
    AutoButton::registerControlClass();
    platform::Window w(QStringLiteral("ButtonWindow"));
    w.setContentSize(200, 100);
    // Only "own" names a backdrop. "builtIn" has none and is disabled by the layout, so it opens
    // showing its disabled picture.
    static const platform::LayoutTable table = {
        {.name = "own", .klass = "AutoButton", .left = 10, .top = 10, .width = 21, .height = 19,
         .helpTag = "List Font Book Collections", .values = "buttontype=1", .backdrop = "FontBook2_Icon"},
        {.name = "builtIn", .klass = "AutoButton", .left = 40, .top = 10, .width = 29, .height = 21,
         .enabled = false, .values = "buttontype=1"},
    };
    w.applyLayout(table);
    auto *own = w.control<AutoButton>(QStringLiteral("own"));
    auto *builtIn = w.control<AutoButton>(QStringLiteral("builtIn"));
    QVERIFY(own && builtIn);
    QCOMPARE(own->geometry(), QRect(10, 10, 21, 19));
    QCOMPARE(own->toolTip(), QStringLiteral("List Font Book Collections"));
    QSignalSpy opened(own, &AutoButton::opened);
    own->Event_Open();
    builtIn->Event_Open();
    // Of the two buttons opened, the test expects only "own" to raise opened.
    QCOMPARE(opened.count(), 1);
    // The layout's picture wins over the built-in one.
    QVERIFY(ProjectPictures::FontBook2_Icon());
    QCOMPARE(own->enabledIcon(), ProjectPictures::FontBook2_Icon());
    QVERIFY(ProjectPictures::AddButton());
    // Without a layout picture, builtIn falls back to ProjectPictures::AddButton as its normal
    // picture.
    QCOMPARE(builtIn->enabledIcon(), ProjectPictures::AddButton());
    QCOMPARE(builtIn->backdrop(), builtIn->disabledIcon());
}

QUILLORY_TEST_MAIN(tst_AutoButton)
#include "tst_autobutton.moc"
