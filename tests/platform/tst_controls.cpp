/*
 * Checks that ControlFactory turns a layout entry into the matching Qt widget. A layout entry is a
 * class name, a semicolon-separated key=value string, text, geometry, a help tag and an enabled
 * flag. Each test fills a ControlSpec and passes it through make(), which puts the result in a
 * shown 600×400 parent. The test then reads properties back, grabs pixels, or drives clicks and
 * keys. Table-driven tests pair an X_data slot with X through QFETCH columns. The colour test
 * swaps the application palette to a dark one and back, and reads the controls after each palette
 * change has reached them.
 */
#include "platform/Controls.h"
#include "platform/Rectangle.h"
#include "platform/Tones.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace platform;

namespace {

// A control made from one layout entry, inside a shown parent.
struct Made {
    // The control is created under this widget, so deleting the parent when the Made goes out of
    // scope takes the control with it.
    std::unique_ptr<QWidget> parent;
    // Null when the factory rejects the entry; may also be a QObject that is not a widget.
    QObject *object = nullptr;
};

// Creates the control, sets the entry's left, top, width and height on it when it is a widget, and
// only then shows the parent, so the first show sees the final geometry.
Made make(const ControlSpec &decl)
{
    Made made;
    made.parent = std::make_unique<QWidget>();
    made.parent->resize(600, 400);
    made.object = ControlFactory::create(decl, made.parent.get(), nullptr);
    if (auto *widget = qobject_cast<QWidget *>(made.object))
        widget->setGeometry(decl.left, decl.top, decl.width, decl.height);
    // Shown so that grab(), mouse clicks and key presses reach a realised window; buttonsAct also
    // waits for this window to become active.
    made.parent->show();
    return made;
}

// Compares as the expected value's type (enums and flags read back as numbers).
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    // Switches on the expected value's type. For example, an expected int {"alignment",
    // int(Qt::AlignCenter)} is compared with actual.toInt(), so a flags value read back from a
    // property still matches. Other types fall back to QVariant equality.
    switch (expected.typeId()) {
    case QMetaType::Int:
        return actual.toInt() == expected.toInt();
    case QMetaType::Bool:
        return actual.toBool() == expected.toBool();
    case QMetaType::QString:
        return actual.toString() == expected.toString();
    default:
        return actual == expected;
    }
}

} // namespace

// QTest runs each private slot as a test; a slot named X_data supplies the rows for X.
class tst_Controls : public QObject
{
    Q_OBJECT
private slots:
    void classValues_data();
    void classValues();
    void listboxValues();
    void rectangles();
    void layoutColoursFollowThePalette_data();
    void layoutColoursFollowThePalette();
    void pagePanelChildren();
    void buttonsAct();
    void valueParsing();
};

// Each row is one layout entry: class, values string, text and size, followed by the expected
// meta-object class name and the properties to read back. Rows of one class vary a single key or
// the size. For example, "Slider tall, not live" gives no orientation key, so the 20×120 size
// alone is expected to make the slider vertical.
void tst_Controls::classValues_data()
{
    QTest::addColumn<QByteArray>("klass");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QVariantMap>("properties");

    // Most rows use this size; rows whose result depends on the box's shape (Slider, Separator,
    // DisclosureTriangle, UpDownArrows) give their own.
    const QSize wide(120, 20);
    QTest::newRow("TextField") << QByteArray("TextField") << QByteArray("readonly=true;align=center;border=false")
                               << QByteArray("30") << wide << QByteArray("QLineEdit")
                               << QVariantMap{{"readOnly", true}, {"alignment", int(Qt::AlignCenter)},
                                              {"frame", false}, {"text", QStringLiteral("30")}};
    QTest::newRow("TextField plain") << QByteArray("TextField") << QByteArray() << QByteArray("x") << wide
                                     << QByteArray("QLineEdit")
                                     << QVariantMap{{"readOnly", false}, {"frame", true},
                                                    {"echoMode", int(QLineEdit::Normal)}};
    QTest::newRow("TextField password") << QByteArray("TextField") << QByteArray("password") << QByteArray()
                                        << wide << QByteArray("QLineEdit")
                                        << QVariantMap{{"echoMode", int(QLineEdit::Password)}};
    // The entry text uses \r line breaks and the expected plainText uses \n, including the leading
    // empty line, so the text is expected to be converted, not taken as is.
    QTest::newRow("TextArea") << QByteArray("TextArea") << QByteArray("readonly=true;styled=false")
                              << QByteArray("\rone\rtwo") << QSize(200, 80) << QByteArray("platform::TextArea")
                              << QVariantMap{{"readOnly", true}, {"acceptRichText", false},
                                             {"plainText", QStringLiteral("\none\ntwo")}};
    QTest::newRow("TextArea styled") << QByteArray("TextArea") << QByteArray("linespacing=1") << QByteArray()
                                     << QSize(200, 80) << QByteArray("platform::TextArea")
                                     << QVariantMap{{"readOnly", false}, {"acceptRichText", true},
                                                    {"lineWrapMode", int(QTextEdit::WidgetWidth)}};
    QTest::newRow("PushButton") << QByteArray("PushButton") << QByteArray() << QByteArray("Apply") << wide
                                << QByteArray("QPushButton")
                                << QVariantMap{{"text", QStringLiteral("Apply")}, {"default", false}};
    QTest::newRow("PushButton default") << QByteArray("PushButton") << QByteArray("default=true")
                                        << QByteArray("OK") << wide << QByteArray("QPushButton")
                                        << QVariantMap{{"default", true}};
    QTest::newRow("BevelButton toggle") << QByteArray("BevelButton") << QByteArray("toggle=true;value=true;focus=false")
                                        << QByteArray("B") << QSize(16, 22) << QByteArray("QToolButton")
                                        << QVariantMap{{"checkable", true}, {"checked", true},
                                                       {"text", QStringLiteral("B")},
                                                       {"focusPolicy", int(Qt::NoFocus)}};
    QTest::newRow("BevelButton push") << QByteArray("BevelButton") << QByteArray() << QByteArray("Go")
                                      << QSize(40, 22) << QByteArray("QToolButton")
                                      << QVariantMap{{"checkable", false}, {"checked", false}};
    QTest::newRow("CheckBox") << QByteArray("CheckBox") << QByteArray("value=true") << QByteArray("Filter")
                              << wide << QByteArray("QCheckBox")
                              << QVariantMap{{"checked", true}, {"text", QStringLiteral("Filter")}};
    QTest::newRow("RadioButton") << QByteArray("RadioButton") << QByteArray() << QByteArray("One") << wide
                                 << QByteArray("QRadioButton") << QVariantMap{{"checked", false}};
    QTest::newRow("PopupMenu") << QByteArray("PopupMenu") << QByteArray("rows=Select Group:|Serif|Sans;index=1")
                               << QByteArray() << wide << QByteArray("QComboBox")
                               << QVariantMap{{"count", 3}, {"currentIndex", 1},
                                              {"currentText", QStringLiteral("Serif")}};
    // An index with no rows gives an empty combo whose currentIndex stays -1, not 0.
    QTest::newRow("PopupMenu empty") << QByteArray("PopupMenu") << QByteArray("index=0") << QByteArray() << wide
                                     << QByteArray("QComboBox")
                                     << QVariantMap{{"count", 0}, {"currentIndex", -1}};
    QTest::newRow("Slider") << QByteArray("Slider")
                            << QByteArray("minimum=12;maximum=72;value=24;linestep=1;pagestep=8;live=true")
                            << QByteArray() << QSize(136, 24) << QByteArray("QSlider")
                            << QVariantMap{{"minimum", 12}, {"maximum", 72}, {"value", 24}, {"singleStep", 1},
                                           {"pageStep", 8}, {"tracking", true},
                                           {"orientation", int(Qt::Horizontal)}};
    QTest::newRow("Slider tall, not live") << QByteArray("Slider") << QByteArray("live=false") << QByteArray()
                                           << QSize(20, 120) << QByteArray("QSlider")
                                           << QVariantMap{{"tracking", false}, {"orientation", int(Qt::Vertical)}};
    QTest::newRow("DisclosureTriangle") << QByteArray("DisclosureTriangle") << QByteArray("value=false;focus=false")
                                        << QByteArray() << QSize(18, 24) << QByteArray("platform::DisclosureTriangle")
                                        << QVariantMap{{"checkable", true}, {"checked", false},
                                                       {"arrowType", int(Qt::RightArrow)},
                                                       {"focusPolicy", int(Qt::NoFocus)}};
    QTest::newRow("DisclosureTriangle open") << QByteArray("DisclosureTriangle") << QByteArray("value=true")
                                             << QByteArray() << QSize(18, 24)
                                             << QByteArray("platform::DisclosureTriangle")
                                             << QVariantMap{{"checked", true}, {"arrowType", int(Qt::DownArrow)}};
    QTest::newRow("UpDownArrows") << QByteArray("UpDownArrows") << QByteArray() << QByteArray() << QSize(13, 23)
                                  << QByteArray("platform::UpDownArrows") << QVariantMap{};
    QTest::newRow("Separator vertical") << QByteArray("Separator") << QByteArray("orientation=vertical")
                                        << QByteArray() << QSize(5, 300) << QByteArray("QFrame")
                                        << QVariantMap{{"frameShape", int(QFrame::VLine)}};
    // No orientation key: a 199×1 box is expected to give a horizontal line from its shape alone.
    QTest::newRow("Separator by shape") << QByteArray("Separator") << QByteArray() << QByteArray()
                                        << QSize(199, 1) << QByteArray("QFrame")
                                        << QVariantMap{{"frameShape", int(QFrame::HLine)}};
    // maximum=0 with the default minimum of 0 is the range at which QProgressBar shows a busy
    // indicator.
    QTest::newRow("ProgressBar busy") << QByteArray("ProgressBar") << QByteArray("maximum=0") << QByteArray()
                                      << wide << QByteArray("QProgressBar")
                                      << QVariantMap{{"minimum", 0}, {"maximum", 0}};
    QTest::newRow("ProgressBar") << QByteArray("ProgressBar") << QByteArray("maximum=50;value=20") << QByteArray()
                                 << wide << QByteArray("QProgressBar")
                                 << QVariantMap{{"maximum", 50}, {"value", 20}};
    QTest::newRow("GroupBox") << QByteArray("GroupBox") << QByteArray() << QByteArray("Options")
                              << QSize(200, 100) << QByteArray("QGroupBox")
                              << QVariantMap{{"title", QStringLiteral("Options")}};
    QTest::newRow("PagePanel") << QByteArray("PagePanel") << QByteArray("pages=3;value=1") << QByteArray()
                               << QSize(200, 100) << QByteArray("QStackedWidget")
                               << QVariantMap{{"count", 3}, {"currentIndex", 1}};
    QTest::newRow("Label") << QByteArray("Label") << QByteArray("align=right") << QByteArray("Group:") << wide
                           << QByteArray("QLabel")
                           << QVariantMap{{"text", QStringLiteral("Group:")},
                                          {"alignment", int(Qt::AlignRight | Qt::AlignVCenter)}};
    // Rectangle and Listbox rows check only the class name here; rectangles() and listboxValues()
    // check the rest.
    QTest::newRow("Rectangle") << QByteArray("Rectangle") << QByteArray("fillcolor=220,220,220") << QByteArray()
                               << QSize(100, 100) << QByteArray("platform::RectangleControl") << QVariantMap{};
    QTest::newRow("Listbox") << QByteArray("Listbox") << QByteArray("columns=2") << QByteArray()
                             << QSize(100, 100) << QByteArray("platform::Listbox") << QVariantMap{};
}

// Every row is built at (10,10) with a help tag and enabled=false, so each class is also checked
// for a tooltip taken from helpTag and for starting disabled.
void tst_Controls::classValues()
{
    QFETCH(QByteArray, klass);
    QFETCH(QByteArray, values);
    QFETCH(QByteArray, text);
    QFETCH(QSize, size);
    QFETCH(QByteArray, type);
    QFETCH(QVariantMap, properties);

    ControlSpec decl;
    decl.name = "control";
    decl.klass = klass.constData();
    decl.values = values.constData();
    decl.text = text.constData();
    decl.left = 10;
    decl.top = 10;
    decl.width = size.width();
    decl.height = size.height();
    decl.helpTag = "a help tag";
    decl.enabled = false;
    Made made = make(decl);
    QVERIFY(made.object);
    QCOMPARE(QByteArray(made.object->metaObject()->className()), type);
    auto *widget = qobject_cast<QWidget *>(made.object);
    QVERIFY(widget);
    QCOMPARE(widget->toolTip(), QStringLiteral("a help tag"));
    QVERIFY(!widget->isEnabled());
    // Reads each expected property by name through the meta-object system. An invalid QVariant
    // means the widget has no such property, and it fails with the key as its message rather than
    // as a value mismatch.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const QVariant actual = made.object->property(it.key().toUtf8().constData());
        QVERIFY2(actual.isValid(), qPrintable(it.key()));
        QVERIFY2(sameValue(actual, it.value()),
                 qPrintable(QStringLiteral("%1: %2, expected %3")
                                .arg(it.key(), actual.toString(), it.value().toString())));
    }
}

void tst_Controls::listboxValues()
{
    ControlSpec decl;
    decl.klass = "Listbox";
    decl.width = 300;
    decl.height = 200;
    decl.fontSize = 12;
    // widths=100%,0% gives column 1 no share, which is expected to hide it. Rows are split on '|'.
    // "hierarchical" is a bare key, which valueParsing shows reads as true.
    decl.values = "columns=2;widths=100%,0%;selection=multiple;drag=true;rowheight=22;"
                  "rows=User|System|Computer;border=false;hierarchical";
    Made made = make(decl);
    auto *list = qobject_cast<Listbox *>(made.object);
    QVERIFY(list);
    QCOMPARE(list->columnCount(), 2);
    QCOMPARE(list->columnWidths(), QStringLiteral("100%,0%"));
    QVERIFY(list->isColumnHidden(1));
    QCOMPARE(list->selectionType(), Listbox::Multiple);
    QVERIFY(list->dragEnabled());
    // drag=true only enables dragging out; text drop and reorder stay off unless drop= and
    // reorder= are given, as the second list shows.
    QVERIFY(!list->acceptsTextDrop());
    QVERIFY(!list->dragReorder());
    QCOMPARE(list->rowHeight(), 22);
    // textSize follows the spec's fontSize of 12.
    QCOMPARE(list->textSize(), 12.0);
    QCOMPARE(list->listCount(), 3);
    QCOMPARE(list->cell(2, 0), QStringLiteral("Computer"));
    QCOMPARE(list->frameShape(), QFrame::NoFrame);
    QVERIFY(!list->hasHeading());
    // No row is selected after the rows are filled.
    QCOMPARE(list->listIndex(), -1);

    // The defaults: one column, single selection, a border, no drag or drop, rows that follow
    // the text size.
    ControlSpec plain;
    plain.klass = "Listbox";
    plain.width = 100;
    plain.height = 100;
    plain.fontSize = 30;
    // heading=true with headings=Name gives column 0 the header "Name". With no columns key, the
    // list keeps one column.
    plain.values = "drop=true;reorder=true;heading=true;headings=Name";
    Made second = make(plain);
    auto *other = qobject_cast<Listbox *>(second.object);
    QVERIFY(other);
    QCOMPARE(other->columnCount(), 1);
    QCOMPARE(other->selectionType(), Listbox::Single);
    QVERIFY(other->frameShape() != QFrame::NoFrame);
    QVERIFY(!other->dragEnabled());
    QVERIFY(other->acceptsTextDrop());
    QVERIFY(other->dragReorder());
    QVERIFY(other->hasHeading());
    QCOMPARE(other->listModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // No rowheight key: the row height is expected to grow with a text size of 30, so only a lower
    // bound is checked.
    QVERIFY(other->rowHeight() >= 30);
    QCOMPARE(other->listCount(), 0);
}

// Checks a flat rectangle with a one-pixel two-coloured border, then a rounded one, by grabbing
// each widget and reading its pixels.
void tst_Controls::rectangles()
{
    ControlSpec decl;
    decl.klass = "Rectangle";
    decl.width = 40;
    decl.height = 30;
    // topleftcolor paints the top and left edges and bordercolor the bottom and right. In the
    // 40×30 grab, (20,0) and (0,15) are expected at 232 grey, (20,29) and (39,15) black, and the
    // centre (20,15) the fill.
    decl.values = "fillcolor=220,220,220;borderwidth=1;bordercolor=#000000;topleftcolor=232,232,232";
    Made made = make(decl);
    auto *box = qobject_cast<RectangleControl *>(made.object);
    QVERIFY(box);
    QVERIFY(!box->isRounded());
    QCOMPARE(box->fillColor(), QColor(220, 220, 220));
    QCOMPARE(box->borderWidth(), 1);
    // grab() renders the widget at its own size, so the pixel coordinates are widget-local.
    const QImage image = box->grab().toImage();
    QCOMPARE(image.pixelColor(20, 15), QColor(220, 220, 220)); // inside
    QCOMPARE(image.pixelColor(20, 0), QColor(232, 232, 232));  // top edge
    QCOMPARE(image.pixelColor(0, 15), QColor(232, 232, 232));  // left edge
    QCOMPARE(image.pixelColor(20, 29), QColor(Qt::black));     // bottom edge: the border colour
    QCOMPARE(image.pixelColor(39, 15), QColor(Qt::black));

    ControlSpec round;
    round.klass = "RoundRectangle";
    round.width = 40;
    round.height = 30;
    // Colours are read as #rrggbb as well as r,g,b.
    round.values = "fillcolor=#ff0000;radius=10";
    Made second = make(round);
    auto *rounded = qobject_cast<RectangleControl *>(second.object);
    QVERIFY(rounded);
    QVERIFY(rounded->isRounded());
    QCOMPARE(rounded->radius(), 10);
    const QImage roundImage = rounded->grab().toImage();
    QCOMPARE(roundImage.pixelColor(20, 15), QColor(Qt::red));
    // With radius 10, the pixel at (0,0) lies outside the rounded shape, so the grab is expected
    // to leave it fully transparent.
    QCOMPARE(roundImage.pixelColor(0, 0).alpha(), 0); // the corner is cut
}

// Children of a PagePanel are expected on the page their page= key names, and on the panel itself
// when that page does not exist. Also checks the warnings for an unknown class and an unread key.
void tst_Controls::pagePanelChildren()
{
    // Never shown: nothing here needs painting or events, so create is called directly rather than
    // through make().
    QWidget parent;
    ControlSpec panelSpec;
    panelSpec.klass = "PagePanel";
    panelSpec.values = "pages=2";
    auto *panel = qobject_cast<QStackedWidget *>(ControlFactory::create(panelSpec, &parent, nullptr));
    QVERIFY(panel);
    // pages=2 with no value key starts on page 0.
    QCOMPARE(panel->currentIndex(), 0);

    ControlSpec onSecond;
    onSecond.klass = "Label";
    onSecond.text = "second page";
    onSecond.values = "page=1";
    auto *label = qobject_cast<QLabel *>(ControlFactory::create(onSecond, panel, nullptr));
    QVERIFY(label);
    // panel->widget(1) is the second page of the stack; the label must sit inside it, not directly
    // on the QStackedWidget.
    QCOMPARE(label->parentWidget(), panel->widget(1));

    ControlSpec badPage = onSecond;
    badPage.values = "page=7";
    // page=7 against two pages: the label is still created, parented to the panel.
    auto *stray = qobject_cast<QLabel *>(ControlFactory::create(badPage, panel, nullptr));
    QVERIFY(stray);
    QCOMPARE(stray->parentWidget(), panel);

    // A mistake in a layout table is said: an unknown class, a key the class does not read.
    ControlSpec unknown;
    unknown.name = "Mistyped";
    unknown.klass = "NoSuchClass";
    // ignoreMessage must precede the call, and the text must match exactly; QTest fails the test
    // if the expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, "layout entry 'Mistyped': unknown control class 'NoSuchClass'");
    // An unknown class yields no object at all.
    QCOMPARE(ControlFactory::create(unknown, &parent, nullptr), nullptr);
    ControlSpec strayKey;
    strayKey.name = "Field";
    strayKey.klass = "TextField";
    strayKey.values = "readonly=true;multiline=false";
    QTest::ignoreMessage(QtWarningMsg, "layout entry 'Field': class TextField reads no key 'multiline'");
    // An unread key is only warned about; the control is still made.
    QVERIFY(ControlFactory::create(strayKey, &parent, nullptr));
}

// Checks that user input emits the controls' signals while values set from code do not, for a
// disclosure triangle, up/down arrows and an Escape-bound cancel button.
void tst_Controls::buttonsAct()
{
    ControlSpec triangleSpec;
    triangleSpec.klass = "DisclosureTriangle";
    triangleSpec.width = 18;
    triangleSpec.height = 24;
    Made made = make(triangleSpec);
    auto *triangle = qobject_cast<DisclosureTriangle *>(made.object);
    QVERIFY(triangle);
    // A click toggles the triangle open and emits action() once.
    QSignalSpy action(triangle, &DisclosureTriangle::action);
    QTest::mouseClick(triangle, Qt::LeftButton);
    QCOMPARE(action.count(), 1);
    QVERIFY(triangle->value());
    QCOMPARE(triangle->arrowType(), Qt::DownArrow);
    triangle->setValue(false); // by code: no action
    QCOMPARE(action.count(), 1);
    // The arrow still follows a value set from code: right when closed, down when open.
    QCOMPARE(triangle->arrowType(), Qt::RightArrow);

    ControlSpec arrowsSpec;
    arrowsSpec.klass = "UpDownArrows";
    arrowsSpec.width = 13;
    arrowsSpec.height = 24;
    Made second = make(arrowsSpec);
    auto *arrows = qobject_cast<UpDownArrows *>(second.object);
    QVERIFY(arrows);
    QSignalSpy up(arrows, &UpDownArrows::up);
    QSignalSpy down(arrows, &UpDownArrows::down);
    // Each click goes to one half's own button: one up and two downs, counted separately.
    QTest::mouseClick(arrows->upButton(), Qt::LeftButton);
    QTest::mouseClick(arrows->downButton(), Qt::LeftButton);
    QTest::mouseClick(arrows->downButton(), Qt::LeftButton);
    QCOMPARE(up.count(), 1);
    QCOMPARE(down.count(), 2);
    // The up button lies wholly above the down button, with no overlap, in the 13×24 box.
    QVERIFY(arrows->upButton()->geometry().bottom() < arrows->downButton()->geometry().top());

    ControlSpec cancelSpec;
    cancelSpec.klass = "PushButton";
    cancelSpec.text = "Cancel";
    cancelSpec.width = 80;
    cancelSpec.height = 20;
    cancelSpec.values = "cancel=true";
    Made third = make(cancelSpec);
    auto *cancel = qobject_cast<QPushButton *>(third.object);
    QVERIFY(cancel);
    QVERIFY(QTest::qWaitForWindowActive(third.parent.get()));
    QSignalSpy clicked(cancel, &QPushButton::clicked);
    // cancel=true is expected to bind Escape to this button. The key is sent to the parent window,
    // not the button, after waiting for that window to be active, and clicked() must fire once.
    QTest::keyClick(third.parent.get(), Qt::Key_Escape);
    QCOMPARE(clicked.count(), 1);
}

// Keys are folded to lower case and trimmed, so "Columns" reads as columns and " widths = 100%,0%
// " as widths=100%,0%. A bare key reads as "true".
void tst_Controls::valueParsing()
{
    const auto values = parseClassValues("Columns=2; widths = 100%,0% ;hierarchical;rows=A|B");
    QCOMPARE(values.value(QStringLiteral("columns")), QStringLiteral("2"));
    QCOMPARE(values.value(QStringLiteral("widths")), QStringLiteral("100%,0%"));
    QCOMPARE(values.value(QStringLiteral("hierarchical")), QStringLiteral("true"));
    // valueIsTrue accepts "true" in any case and "1"; "false" and an empty string are false.
    QVERIFY(valueIsTrue(QStringLiteral("TRUE")));
    QVERIFY(valueIsTrue(QStringLiteral("1")));
    QVERIFY(!valueIsTrue(QStringLiteral("false")));
    QVERIFY(!valueIsTrue(QString()));
    QCOMPARE(parseLayoutColor(QStringLiteral("217, 233, 255")), QColor(217, 233, 255));
    // #629fd6 splits into 0x62, 0x9f and 0xd6, which are 98, 159 and 214.
    QCOMPARE(parseLayoutColor(QStringLiteral("#629fd6")), QColor(98, 159, 214));
    // A component over 255, too few components, or an empty string each give an invalid QColor.
    QVERIFY(!parseLayoutColor(QStringLiteral("300,0,0")).isValid());
    QVERIFY(!parseLayoutColor(QStringLiteral("1,2")).isValid());
    QVERIFY(!parseLayoutColor(QString()).isValid());
}

// Each row gives a class, its colour keys, and the colour expected on the default light palette.
// The separator row has no colour key, so 180,180,180 is the line colour it shows by default.
void tst_Controls::layoutColoursFollowThePalette_data()
{
    QTest::addColumn<QByteArray>("klass");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QColor>("light"); // what the control shows on a light palette
    QTest::newRow("label text") << QByteArray("Label") << QByteArray("color=0,0,0") << QColor(0, 0, 0);
    QTest::newRow("grey label text") << QByteArray("Label") << QByteArray("color=#4c4c4c") << QColor(0x4c, 0x4c, 0x4c);
    QTest::newRow("field text") << QByteArray("TextField") << QByteArray("color=0,0,0") << QColor(0, 0, 0);
    QTest::newRow("separator line") << QByteArray("Separator") << QByteArray("orientation=horizontal")
                                    << QColor(180, 180, 180);
    QTest::newRow("rectangle fill") << QByteArray("Rectangle") << QByteArray("fillcolor=220,220,220;borderwidth=0")
                                    << QColor(220, 220, 220);
}

// A layout's own colours show on a light palette; on a dark one the control takes the
// palette's text, or a tone as far from its ground as the colour is from white, and follows
// the palette when it changes while the control shows.
void tst_Controls::layoutColoursFollowThePalette()
{
    QFETCH(QByteArray, klass);
    QFETCH(QByteArray, values);
    QFETCH(QColor, light);
    // The palette at the start is taken as the light one and is set back before the final light
    // check.
    const QPalette lightPalette = QApplication::palette();
    QPalette dark = lightPalette;
    // Dark palette: window 0x32 grey, base 0x24, both text roles 0xf0.
    for (const auto &[role, color] : {std::pair(QPalette::Window, QColor(0x32, 0x32, 0x32)),
                                      std::pair(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0)),
                                      std::pair(QPalette::Base, QColor(0x24, 0x24, 0x24)),
                                      std::pair(QPalette::Text, QColor(0xf0, 0xf0, 0xf0))})
        dark.setColor(role, color);

    ControlSpec decl;
    decl.klass = klass.constData();
    decl.width = 80;
    // A separator is one pixel high so it becomes a horizontal line; the other classes are 30
    // high.
    decl.height = klass == "Separator" ? 1 : 30;
    decl.text = "Text";
    decl.values = values.constData();
    Made made = make(decl);
    auto *widget = qobject_cast<QWidget *>(made.object);
    QVERIFY(widget);
    // What the control shows, and the ground it shows it on.
    const auto shown = [&]() -> std::pair<QColor, QColor> {
        const QPalette palette = widget->palette();
        // QLabel is tested before QFrame because QLabel derives from QFrame and would otherwise
        // fall into that branch.
        if (qobject_cast<QLabel *>(widget))
            return {palette.color(QPalette::WindowText), palette.color(QPalette::Window)};
        if (qobject_cast<QLineEdit *>(widget))
            return {palette.color(QPalette::Text), palette.color(QPalette::Base)};
        if (qobject_cast<QFrame *>(widget))
            return {palette.color(QPalette::WindowText), palette.color(QPalette::Window)};
        // Other widgets, such as the rectangle, are read by grabbing them and sampling the centre
        // of the 80×30 box at (40,15).
        return {widget->grab().toImage().pixelColor(40, 15), palette.color(QPalette::Window)};
    };
    QCOMPARE(shown().first, light);

    // Palette change events reach the shown control asynchronously, so QTRY_COMPARE waits until
    // its ground has turned dark before anything is read.
    QApplication::setPalette(dark);
    // A line edit draws on Base; every other class here draws on Window.
    const QColor darkGround = dark.color(klass == "TextField" ? QPalette::Base : QPalette::Window);
    QTRY_COMPARE(shown().second, darkGround);
    // Captured while the dark palette is still in force, before the light one is put back.
    const auto [onDark, ground] = shown();
    QApplication::setPalette(lightPalette);
    QTRY_COMPARE(shown().first, light);
    // Text controls must take the dark palette's own text colour; lines and fills are only checked
    // by luminance.
    if (klass == "Label" || klass == "TextField") {
        QCOMPARE(onDark, dark.color(klass == "TextField" ? QPalette::Text : QPalette::WindowText));
    } else {
        // A line or a fill lies between the dark ground and its text.
        QVERIFY2(platform::tones::luminance(onDark) > platform::tones::luminance(ground)
                     && platform::tones::luminance(onDark) < platform::tones::luminance(QColor(0xf0, 0xf0, 0xf0)),
                 qPrintable(onDark.name()));
    }
}

QUILLORY_TEST_MAIN(tst_Controls)
#include "tst_controls.moc"
