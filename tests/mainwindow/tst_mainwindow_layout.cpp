/*
 * Checks the main window's layout and start-up state against fixed numbers: each control's
 * rectangle at the default 919x731 content size, where those rectangles go when the content is
 * resized, the order in which controls are created and stacked, and their initial text and
 * properties. Every test works on the one shared window. Controls are found by object name through
 * controlObject, and their rectangles are mapped into content coordinates, so nested controls can
 * be compared with top-level ones. Tests that resize end by calling resizeContent(919, 731), and
 * resizeContent waits until the content really has the new size, so later tests see the default
 * layout. The last test shows the group editor panel and then closes the window, checking that
 * Timer2 restores the anchoring one tick later.
 */
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/FamilyRows.h"
#include "groups/GroupEditorPanel.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/FavoriteFolders.h"
#include "mainwindow/MainList.h"
#include "platform/Controls.h"
#include "settings/Preferences.h"
#include "shell/AutoButton.h"
#include "shell/Module1.h"
#include "support/Sandbox.h"

#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

using platform::LockRight;

namespace {

FontViewerWindow *window()
{
    return FontViewerWindow::instance();
}

// Returns null for a name that is not found, or that names a non-widget object such as a timer.
QWidget *widget(const QString &name)
{
    return qobject_cast<QWidget *>(window()->controlObject(name));
}

// A control's rectangle in window (content) coordinates.
QRect windowRect(const QString &name)
{
    QWidget *w = widget(name);
    if (!w)
        return QRect();
    // Maps the control's origin into the content widget, so a control nested in another
    // (italicLabel on ItalicBtn) still gets window coordinates. Values can be negative, as with
    // groupsListbox at x -1.
    return QRect(w->mapTo(window()->content(), QPoint(0, 0)), w->size());
}

// The part of a control that its parents let show, in window coordinates.
QRect shownRect(const QString &name)
{
    // Clips by each ancestor up to, but not including, the content widget itself. A control
    // hanging past the content's right edge therefore keeps its off-edge rectangle, which the
    // panel test relies on.
    QWidget *w = widget(name);
    QRect r = windowRect(name);
    for (QWidget *p = w->parentWidget(); p && p != window()->content(); p = p->parentWidget())
        r &= QRect(p->mapTo(window()->content(), QPoint(0, 0)), p->size());
    return r;
}

// QTRY_COMPARE keeps polling, because the new content size may only take effect after events are
// processed.
void resizeContent(int width, int height)
{
    window()->setContentSize(width, height);
    QTRY_COMPARE(window()->content()->size(), QSize(width, height));
}

// The group editor panel's controls, which panelLiesBeyondTheRightEdge expects to lie wholly past
// the content's right edge.
const QStringList kPanel = {
    QStringLiteral("Rectangle2"),        QStringLiteral("StaticText21"),   QStringLiteral("StaticText11"),
    QStringLiteral("groupEditorLabel"),  QStringLiteral("deleteFont"),     QStringLiteral("editnameBtn"),
    QStringLiteral("deletegroupbutton"), QStringLiteral("addgroupbutton"), QStringLiteral("PopupMenu1"),
    QStringLiteral("Separator7"),        QStringLiteral("editgroupslistbox"),
};

} // namespace

class tst_MainWindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowAndOpen();
    void everyControlInCreationOrder();
    void rectanglesAtDefaultSize_data();
    void rectanglesAtDefaultSize();
    void anchoring_data();
    void anchoring();
    void panelLiesBeyondTheRightEdge_data();
    void panelLiesBeyondTheRightEdge();
    void characterDisplayShowsTheAlphabet();
    void controlValues();
    void quitNarrowsByThePanelAndTimer2AnchorsAgain();
};

// The sample text is set before the first show, so the window's Open puts it in EditField2, as
// windowAndOpen checks.
void tst_MainWindowLayout::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("The quick brown fox"));
    FontViewerWindow *w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void tst_MainWindowLayout::windowAndOpen()
{
    FontViewerWindow *w = window();
    QCOMPARE(FontViewerWindow::instance(), w);
    QCOMPARE(w->objectName(), QStringLiteral("FontViewerWindow"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Quillory"));
    QCOMPARE(w->content()->size(), QSize(919, 731));
    QCOMPARE(w->content()->minimumSize(), QSize(792, 477));

    // What the window's Open left.
    QVERIFY(FontViewerWindow::existing() == w);
    QVERIFY(w->isOpened());
    QVERIFY(w->hasOpened());
    QCOMPARE(Module1::gDirection, SlideshowDirection::Forward);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
    QCOMPARE(w->EditField2()->text(), QStringLiteral("The quick brown fox"));
    QVERIFY(w->MainListbox()->listCount() > 0);
    // The first listing ends with a sample row, so the last index must satisfy
    // familypair::isSampleRow.
    QVERIFY(familypair::isSampleRow(w->MainListbox()->listCount() - 1));

    // Properties as a new window has them.
    QVERIFY(w->uninstalledFolders().isEmpty());
    QVERIFY(!w->groupEditorPanel()->isShown());
    QVERIFY(CatalogueState::instance().currentGroup().isEmpty());
    QVERIFY(!w->bail() && !CatalogueState::instance().bold() && !CatalogueState::instance().italic()
            && !w->mainList()->selectingMultiple);

    // Both timers are off, with their periods.
    QCOMPARE(w->Timer1()->mode(), 0);
    QCOMPARE(w->Timer2()->mode(), 0);
    QVERIFY(!w->Timer1()->isActive() && !w->Timer2()->isActive());
    QCOMPARE(w->Timer1()->period(), 1000);
    QCOMPARE(w->Timer2()->period(), 1000);
}

void tst_MainWindowLayout::everyControlInCreationOrder()
{
    FontViewerWindow *w = window();
    const platform::LayoutTable &table = fontViewerWindowLayout();
    // The layout table holds 55 control specs. Toolbar11 is skipped because it sits in the
    // window's toolbar area rather than in the content widget.
    QCOMPARE(int(table.size()), 55);
    QStringList contentOrder;
    for (const platform::ControlSpec &decl : table) {
        const QString name = QString::fromUtf8(decl.name);
        if (name == QLatin1String("Toolbar11"))
            continue;
        QObject *object = w->controlObject(name);
        QVERIFY2(object, qPrintable(name));
        QCOMPARE(object->objectName(), name);
        // Only direct children of the content widget are recorded. Nested controls such as
        // italicLabel cannot be compared in the content's stacking order.
        if (auto *wi = qobject_cast<QWidget *>(object); wi && wi->parentWidget() == w->content())
            contentOrder << name;
    }
    // The toolbar is the window's own, across its top.
    QVERIFY(w->Toolbar11());
    QCOMPARE(w->toolBarArea(w->Toolbar11()), Qt::TopToolBarArea);

    // A control created later lies above the ones before it.
    QStringList stacking;
    // The order of a widget's children changes when children are raised or lowered. Matching the
    // table order therefore means each later control is stacked above the earlier ones.
    for (QObject *child : w->content()->children()) {
        if (contentOrder.contains(child->objectName()))
            stacking << child->objectName();
    }
    QCOMPARE(stacking, contentOrder);
}

void tst_MainWindowLayout::rectanglesAtDefaultSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // Each data row is tagged with the control's name and carries its expected rectangle in
    // content coordinates.
    const auto row = [](const char *name, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromUtf8(name) << QRect(l, t, w, h);
    };
    // Sidebar.
    row("StaticText1", 8, -1, 178, 20);
    row("groupsListbox", -1, 18, 198, 382);
    row("Canvas6", 0, 401, 195, 21);
    row("Canvas10", 164, 402, 21, 19);
    row("Separator4", -2, 422, 199, 1);
    row("StaticText2", 8, 422, 178, 20);
    row("Listbox4", -1, 441, 197, 88);
    row("Canvas7", 0, 529, 197, 18);
    row("Line2", 196, 529, 1, 17);
    row("StaticText22", 9, 528, 178, 20);
    row("favsBox", 0, 546, 197, 127);
    row("addgroupbutton1", -1, 674, 29, 21);
    row("Separator6", 26, 674, 2, 21);
    row("deleteFavBtn", 26, 674, 29, 21);
    row("Separator5", 53, 674, 2, 21);
    row("Canvas11", 55, 674, 140, 21);
    row("Separator1", 196, 0, 1, 698);
    // List area.
    row("StaticText5", 219, 3, 269, 20);
    row("GroupText", 400, 3, 363, 20);
    row("MainListbox", 196, 25, 724, 486);
    row("displayfld", 196, 546, 724, 151);
    row("DisclosureTriangle1", 209, 516, 18, 24);
    // Bottom row and bar.
    row("Canvas2", 0, 696, 919, 36);
    row("EditField2", 239, 520, 173, 18);
    row("PushButton1", 420, 519, 48, 18);
    row("Canvas8", 484, 516, 28, 26);
    row("boldBtn", 655, 517, 16, 22);
    row("ItalicBtn", 682, 517, 19, 22);
    row("italicLabel", 688, 519, 7, 19);
    row("Slider1", 714, 519, 136, 24);
    row("EditField3", 860, 520, 24, 18);
    // Group editor panel.
    row("Rectangle2", 920, 0, 253, 698);
    row("Separator7", 918, 0, 5, 699);
    row("groupEditorLabel", 930, 9, 232, 20);
    row("PopupMenu1", 935, 35, 174, 20);
    row("editnameBtn", 1117, 35, 40, 20);
    row("StaticText21", 943, 67, 73, 14);
    row("StaticText11", 1021, 67, 130, 14);
    row("editgroupslistbox", 921, 93, 252, 556);
    row("addgroupbutton", 936, 658, 38, 20);
    row("deletegroupbutton", 977, 658, 38, 20);
    row("deleteFont", 1031, 658, 125, 20);
}

void tst_MainWindowLayout::rectanglesAtDefaultSize()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    // Guards against an earlier test leaving the window at another size.
    QCOMPARE(window()->content()->size(), QSize(919, 731));
    QCOMPARE(windowRect(name), rect);
}

void tst_MainWindowLayout::anchoring_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    // Tags include the size, for example "792x477 MainListbox", so one control can appear once for
    // each size.
    const auto row = [](QSize size, const char *name, int l, int t, int w, int h) {
        QTest::addRow("%dx%d %s", size.width(), size.height(), name)
            << size << QString::fromUtf8(name) << QRect(l, t, w, h);
    };
    const QSize small(792, 477); // 127 narrower, 254 lower
    // Anchored on all four sides, the list shrinks by the full difference: 724 - 127 = 597 wide
    // and 486 - 254 = 232 high.
    row(small, "MainListbox", 196, 25, 597, 232);         // all four edges
    // Only its height changes: 382 - 254 = 128.
    row(small, "groupsListbox", -1, 18, 198, 128);        // left, top, bottom
    row(small, "Separator1", 196, 0, 1, 444);
    // Moves without resizing: 655 - 127 = 528 and 517 - 254 = 263.
    row(small, "boldBtn", 528, 263, 16, 22);              // right, bottom
    row(small, "EditField3", 733, 266, 24, 18);
    row(small, "Slider1", 587, 265, 136, 24);
    // Its left stays at 239 while its top moves from 520 to 266.
    row(small, "EditField2", 239, 266, 173, 18);          // left, bottom
    row(small, "Canvas8", 484, 262, 28, 26);
    row(small, "Listbox4", -1, 187, 197, 88);
    row(small, "favsBox", 0, 292, 197, 127);
    row(small, "GroupText", 400, 3, 363, 20);             // left, top
    row(small, "StaticText5", 219, 3, 269, 20);
    row(small, "displayfld", 196, 292, 597, 151);         // left, right, bottom
    row(small, "Canvas2", 0, 442, 792, 36);
    // The button moves up with the bar: 402 - 254 = 148.
    row(small, "Canvas10", 164, 148, 21, 19);             // inside a bar anchored to the bottom
    row(small, "Line2", 196, 275, 1, 17);
    row(small, "italicLabel", 561, 265, 7, 19);           // on its toggle
    row(small, "Separator5", 53, 420, 2, 21);
    // 920 - 127 = 793 keeps it one past the new right edge at 792, and its height becomes 698 -
    // 254 = 444.
    row(small, "Rectangle2", 793, 0, 253, 444);           // top, right, bottom
    row(small, "editgroupslistbox", 794, 93, 252, 302);
    row(small, "PopupMenu1", 808, 35, 174, 20);
    row(small, "deleteFont", 904, 404, 125, 20);
    // Its top goes from 506 here to 929 at the large size, a difference of 423 = 254 + 169. That
    // shows it follows the bottom edge even while lying below it.
    row(small, "arraybox", 560, 506, 100, 100);           // below the bottom edge
    row(small, "Listbox5", 480, -130, 100, 100);          // above the top edge

    const QSize large(1200, 900); // 281 wider, 169 higher
    // Grows by the full difference: 724 + 281 = 1005 wide and 486 + 169 = 655 high.
    row(large, "MainListbox", 196, 25, 1005, 655);
    row(large, "groupsListbox", -1, 18, 198, 551);
    row(large, "boldBtn", 936, 686, 16, 22);
    row(large, "EditField2", 239, 689, 173, 18);
    row(large, "GroupText", 400, 3, 363, 20);
    row(large, "displayfld", 196, 715, 1005, 151);
    row(large, "Canvas2", 0, 865, 1200, 36);
    row(large, "Canvas10", 164, 571, 21, 19);
    row(large, "italicLabel", 969, 688, 7, 19);
    // 920 + 281 = 1201 keeps the panel one past the right edge again.
    row(large, "Rectangle2", 1201, 0, 253, 867);
    row(large, "editgroupslistbox", 1202, 93, 252, 725);
    row(large, "arraybox", 560, 929, 100, 100);
}

void tst_MainWindowLayout::anchoring()
{
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    resizeContent(size.width(), size.height());
    QCOMPARE(windowRect(name), rect);
    // Restoring the default size must put MainListbox back exactly, so anchoring keeps fixed
    // offsets and never drifts across resizes.
    resizeContent(919, 731);
    QCOMPARE(windowRect(QStringLiteral("MainListbox")), QRect(196, 25, 724, 486));
}

void tst_MainWindowLayout::panelLiesBeyondTheRightEdge_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize(919, 731);
    QTest::newRow("minimum") << QSize(792, 477);
    QTest::newRow("larger") << QSize(1400, 1000);
}

void tst_MainWindowLayout::panelLiesBeyondTheRightEdge()
{
    QFETCH(QSize, size);
    resizeContent(size.width(), size.height());
    // Each panel control must be visible, so it cannot pass by being hidden. Its shown part must
    // be empty or start at or past the content width.
    for (const QString &name : kPanel) {
        QVERIFY2(widget(name)->isVisible(), qPrintable(name));
        const QRect shown = shownRect(name);
        QVERIFY2(shown.isEmpty() || shown.left() >= size.width(), qPrintable(name + QStringLiteral(" shows at x ")
                                                              + QString::number(shown.left())));
    }
    resizeContent(919, 731);
}

void tst_MainWindowLayout::characterDisplayShowsTheAlphabet()
{
    const QString text = window()->displayfld()->toPlainText();
    // The four text lines hold 26 + 26 + 10 + 29 = 91 characters. The total of 95 thus allows
    // exactly four single-character line breaks, which the split below turns into five lines
    // starting with an empty one.
    QCOMPARE(text.size(), 95);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    QCOMPARE(lines, QStringList({QString(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
                                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("1234567890"),
                                 QStringLiteral("-=!@#$%^&*()_+<>?`~[]\\{}|;:'\"")}));
    QVERIFY(window()->displayfld()->isReadOnly());
    // The second block, the lowercase line after the empty first line, must be centred
    // horizontally.
    QCOMPARE(window()->displayfld()->document()->begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
}

void tst_MainWindowLayout::controlValues()
{
    FontViewerWindow *w = window();
    QCOMPARE(w->StaticText1()->text(), QStringLiteral("Groups"));
    QCOMPARE(w->StaticText2()->text(), QStringLiteral("Font Libraries"));
    QCOMPARE(w->StaticText22()->text(), QStringLiteral("Favorite Folders"));
    // The layout says "Group:"; the first listing's selection has written the family's groups since.
    QCOMPARE(w->GroupText()->text(), QStringLiteral("Groups: none"));
    QCOMPARE(w->sampleBar()->PushButton1()->text(), QStringLiteral("Apply"));
    QCOMPARE(w->sampleBar()->boldBtn()->text(), QStringLiteral("B"));
    QVERIFY(w->sampleBar()->boldBtn()->isCheckable() && w->sampleBar()->ItalicBtn()->isCheckable());
    QVERIFY(!w->sampleBar()->boldBtn()->isChecked());
    QCOMPARE(w->sampleBar()->italicLabel()->text(), QStringLiteral("I"));
    QCOMPARE(w->sampleBar()->italicLabel()->parentWidget(), w->sampleBar()->ItalicBtn());
    QVERIFY(w->sampleBar()->italicLabel()->font().italic());
    QCOMPARE(w->fontLocations()->Listbox4()->listCount(), 3);
    QCOMPARE(w->fontLocations()->Listbox4()->cell(0, 0), QStringLiteral("User"));
    QCOMPARE(w->fontLocations()->Listbox4()->cell(2, 0), QStringLiteral("Computer"));
    QCOMPARE(w->Slider1()->minimum(), 12);
    QCOMPARE(w->Slider1()->maximum(), 72);
    QCOMPARE(w->Slider1()->singleStep(), 1);
    QCOMPARE(w->Slider1()->pageStep(), 8);
    QCOMPARE(w->Slider1()->toolTip(), QStringLiteral("Adjust list text size"));
    QVERIFY(w->sampleBar()->EditField3()->isReadOnly());
    QCOMPARE(w->MainListbox()->selectionType(), platform::Listbox::Multiple);
    QCOMPARE(w->editgroupslistbox()->selectionType(), platform::Listbox::Multiple);
    QCOMPARE(w->groupsListbox()->selectionType(), platform::Listbox::Single);
    QCOMPARE(w->Canvas10()->toolTip(), QStringLiteral("List Font Manager Collections"));
    QCOMPARE(w->sampleBar()->Canvas8()->toolTip(), QStringLiteral("Show font file info"));
    QCOMPARE(w->sampleBar()->DisclosureTriangle1()->toolTip(), QStringLiteral("Show/Hide character display"));
    QVERIFY(!w->sampleBar()->DisclosureTriangle1()->value());
    // The panel's buttons that need a group or a member start disabled.
    QVERIFY(!w->deleteFont()->isEnabled());
    QVERIFY(!w->editnameBtn()->isEnabled());
    QVERIFY(!w->deletegroupbutton()->isEnabled());
    QVERIFY(w->addgroupbutton()->isEnabled());
    QCOMPARE(w->groupEditorLabel()->text(), QStringLiteral("Group Editor"));
    // Layout sizes are pixel sizes.
    QCOMPARE(w->StaticText5()->font().pixelSize(), 10);
    QVERIFY(w->StaticText5()->font().bold());
    QCOMPARE(w->groupEditorLabel()->font().pixelSize(), 16);
    // The working controls that the layout hides.
    for (const char *name : {"preBox", "ListboxT", "activatedFontList", "alphabox", "styleFld", "EditField4",
                             "EditField1"})
        QVERIFY2(!widget(QString::fromUtf8(name))->isVisible(), name);
    // Picture buttons show their pictures.
    for (AutoButton *b : {w->Canvas10(), w->sampleBar()->Canvas8(), w->favoriteFolders()->addgroupbutton1()}) {
        QVERIFY2(b->enabledIcon() && !b->enabledIcon()->isNull(), qPrintable(b->objectName()));
        QCOMPARE(b->shown(), AutoButton::Shown::Normal);
    }
}

void tst_MainWindowLayout::quitNarrowsByThePanelAndTimer2AnchorsAgain()
{
    FontViewerWindow *w = window();
    // The panel shown: the window 252 wider with its minimum raised.
    w->setMinimumContentSize(792 + 252, 477);
    resizeContent(919 + 252, 731);
    w->groupEditorPanel()->setShown(true);
    const int listWidth = windowRect(QStringLiteral("MainListbox")).width();

    // Event_CancelClose is expected to return false. The content then narrows back to 919 + 252 -
    // 252 = 919.
    QVERIFY(!w->Event_CancelClose(true));
    QTRY_COMPARE(w->content()->width(), 919);
    // Narrowed without the anchoring: the list kept its width.
    QCOMPARE(windowRect(QStringLiteral("MainListbox")).width(), listWidth);
    QCOMPARE(w->locks(QStringLiteral("MainListbox")) & LockRight, 0u);
    QCOMPARE(w->Timer2()->mode(), 1);
    // One second later (a busy machine may run Timer2 late) Timer2 gives the sixteen controls
    // their layout anchoring again.
    QTRY_VERIFY_WITH_TIMEOUT(w->locks(QStringLiteral("MainListbox")) & LockRight, 30000);
    QCOMPARE(w->Timer2()->mode(), 0);
    for (const char *name : {"groupEditorLabel", "Rectangle2", "displayfld"})
        QVERIFY2(w->locks(QString::fromUtf8(name)) & LockRight, name);
    // Anchored left only in the layout, they do not stretch with the window.
    for (const char *name : {"PopupMenu1", "StaticText21", "GroupText", "Canvas8"})
        QVERIFY2(!(w->locks(QString::fromUtf8(name)) & LockRight), name);
    // Reference rectangles are taken after the anchoring returns. Widening by 100 must then grow
    // the list by exactly 100 while GroupText and Canvas8 keep their size.
    const QRect group = windowRect(QStringLiteral("GroupText"));
    const QRect info = windowRect(QStringLiteral("Canvas8"));
    resizeContent(1019, 731);
    QCOMPARE(windowRect(QStringLiteral("MainListbox")).width(), listWidth + 100);
    QCOMPARE(windowRect(QStringLiteral("GroupText")), group);
    QCOMPARE(windowRect(QStringLiteral("Canvas8")).size(), info.size());
    // Hides the panel again so the window is left without it.
    w->groupEditorPanel()->setShown(false);
}

QUILLORY_TEST_MAIN(tst_MainWindowLayout)
#include "tst_mainwindow_layout.moc"
