// The main list's behaviour towards the user: selection on sample rows and what follows it,
// the arrow keys, Ctrl-click and drag, the contextual "Add to group:" menu, double click and
// the painting of the two kinds of rows.

#include "catalogue/DictGlobals.h"
#include "catalogue/CatalogueState.h"
#include "fonts/FontKit.h"
#include "fonts/FontRenderer.h"
#include "mainwindow/CharacterDisplayGlyphs.h"
#include "groups/GroupsSidebar.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "mainwindow/MainList.h"
#include "platform/Desktop.h"
#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "settings/Preferences.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

using testsupport::Sandbox;

namespace {

const QString kSample = QStringLiteral("Sample text");
// Expected rows of the page keys, worked out from the list's height.
constexpr int kPageDown = 1000;
constexpr int kPageUp = 1001;

FontViewerWindow *window() { return FontViewerWindow::instance(); }
platform::Listbox *list() { return window()->MainListbox(); }

QString groupsDir() { return Sandbox::dataDir() + QStringLiteral("/Quillory/Groups"); }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(testsupport::groups::writeFile(path, bytes));
}

// The toolbar item of that name; made when the toolbar does not have it yet.
QAction *toolItem(const QString &name)
{
    QToolBar *bar = window()->Toolbar11();
    for (QAction *a : bar->findChildren<QAction *>()) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    QAction *a = bar->addAction(name);
    a->setObjectName(name);
    return a;
}

QPoint rowPoint(int row)
{
    list()->scrollTo(list()->model()->index(row, 0));
    return list()->visualRect(list()->model()->index(row, 0)).center();
}

void click(int row, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(list()->viewport(), button, mods, rowPoint(row));
}

// Lets go of the modifier keys a test held.
void releaseModifiers()
{
    QTest::keyRelease(list(), Qt::Key_Control);
    QTest::keyRelease(list(), Qt::Key_Shift);
}

} // namespace

class TestListInteraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickOnNameRowSelectsSampleRow();
    void selectionFollowers();
    void toolbarStates_data();
    void toolbarStates();
    void noCurrentRow();
    void groupLine_data();
    void groupLine();
    void groupLineFindsLegacyNames();
    void fontBookViewKeepsGroupLine();
    void arrowKeys_data();
    void arrowKeys();
    void arrowKeysOnEmptyList();
    void ctrlClickAndDrag();
    void plainClickForgetsRememberedRows();
    void shiftClickAcrossALongList();
    void tabSkipsControlsNobodySees();
    void removedRowsLeaveRememberedRows();
    void refillForgetsRememberedRows();
    void noDragInFolderView();
    void contextMenu();
    void contextMenuWithoutGroups();
    void contextClickWithoutMenu_data();
    void contextClickWithoutMenu();
    void doubleClick();
    void paintBand_data();
    void paintBand();
    void paintText_data();
    void paintText();
    void shownListIsPaintedByItsDelegate();
    void characterDisplayDrawsOnlyTheFamilysGlyphs();

private:
    QStringList m_families;
};

void TestListInteraction::initTestCase()
{
    Preferences::instance().setDefaultSampleText(kSample);
    Preferences::instance().setVSize(QStringLiteral("24"));
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    m_families = fonts::FontKit::instance().families();
    QVERIFY(m_families.size() >= 6);
}

void TestListInteraction::init()
{
    QDir(groupsDir()).removeRecursively();
    releaseModifiers();
    DictGlobals::uninstalledListed = false;
    if (window()->groupsSidebar()->showsCollections())
        window()->groupsSidebar()->Canvas10_Action();
    window()->Slider1()->setValue(24);
    window()->listFontsFast(QStringLiteral("All"));
    QCOMPARE(list()->listIndex(), 1);
}

void TestListInteraction::cleanup()
{
    platform::hooks::contextMenu = nullptr;
    releaseModifiers();
}

void TestListInteraction::clickOnNameRowSelectsSampleRow()
{
    click(4);
    QCOMPARE(list()->selectedRows(), QList<int>{5});
    QCOMPARE(list()->listIndex(), 5);
    QCOMPARE(window()->mainList()->listRow, 5);
    // A sample row clicked is kept.
    click(7);
    QCOMPARE(list()->selectedRows(), QList<int>{7});
}

// The group line, the copy field and the character display follow the selected family; other
// windows follow it through the shared state, and one that has closed hears nothing more.
void TestListInteraction::selectionFollowers()
{
    FontViewerWindow *w = window();
    QStringList display;
    auto *follower = new QWidget;
    connect(&CatalogueState::instance(), &CatalogueState::selectionChanged, follower,
            [&](const QString &f, const QString &) { display << f; });
    writeFile(groupsDir() + QStringLiteral("/Favourites"), (m_families.at(2) + QStringLiteral("\n")).toUtf8());

    click(4);
    const QString family = m_families.at(2);
    QCOMPARE(w->GroupText()->text(), QStringLiteral("Groups: Favourites"));
    QCOMPARE(w->styleFld()->toPlainText(), kSample);
    QTextCursor first(w->styleFld()->document());
    first.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(first.charFormat().font().family(), family);
    QCOMPARE(first.charFormat().font().pixelSize(), 24);
    QCOMPARE(CharacterDisplayGlyphs::install(w->displayfld())->family(), family);
    QCOMPARE(w->displayfld()->font().pixelSize(), 20);
    QCOMPARE(display, QStringList{family});
    QCOMPARE(CatalogueState::instance().family(), family);
    QCOMPARE(CatalogueState::instance().familyFile(), list()->cell(5, 2));

    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(list()->listIndex(), 7);
    QCOMPARE(display, (QStringList{family, m_families.at(3)}));
    QCOMPARE(w->GroupText()->text(), QStringLiteral("Groups: none"));
    QCOMPARE(CharacterDisplayGlyphs::install(w->displayfld())->family(), m_families.at(3));

    // A closed window is disconnected by Qt.
    delete follower;
    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(display.size(), 2);
    QCOMPARE(CatalogueState::instance().family(), m_families.at(4));
}

void TestListInteraction::toolbarStates_data()
{
    QTest::addColumn<QString>("fontSet");
    QTest::addColumn<bool>("installEnabled");
    QTest::addColumn<bool>("editorEnabled");
    QTest::newRow("folder of uninstalled fonts") << "Uninstalled" << true << true;
    QTest::newRow("collection") << "fontbookcollections" << false << false;
    QTest::newRow("installed") << "All" << false << true;
    QTest::newRow("group") << "Group" << false << true;
}

void TestListInteraction::toolbarStates()
{
    QFETCH(QString, fontSet);
    QFETCH(bool, installEnabled);
    QFETCH(bool, editorEnabled);
    QAction *install = toolItem(QStringLiteral("ToolItem5"));
    QAction *editor = toolItem(QStringLiteral("editorBtn"));
    install->setEnabled(!installEnabled);
    editor->setEnabled(true);
    window()->sampleBar()->boldBtn()->setEnabled(false);

    CatalogueState::instance().setFontSet(fontsets::fromName(fontSet));
    click(3);
    QCOMPARE(install->isEnabled(), installEnabled);
    // The selection never enables the group editor item.
    QCOMPARE(editor->isEnabled(), editorEnabled);
    QVERIFY(window()->sampleBar()->boldBtn()->isEnabled());
    QVERIFY(window()->sampleBar()->ItalicBtn()->isEnabled());
    CatalogueState::instance().setFontSet(fontsets::fromName(QStringLiteral("All")));
}

// No current row: Install, B and I are disabled; the group line and copy field keep what
// they showed.
void TestListInteraction::noCurrentRow()
{
    FontViewerWindow *w = window();
    QAction *install = toolItem(QStringLiteral("ToolItem5"));
    CatalogueState::instance().setFontSet(fontsets::fromName(QStringLiteral("uninstalled")));
    click(3);
    QVERIFY(install->isEnabled());
    const QString groupLine = w->GroupText()->text();
    list()->setListIndex(-1);
    QVERIFY(!install->isEnabled());
    QVERIFY(!w->sampleBar()->boldBtn()->isEnabled());
    QVERIFY(!w->sampleBar()->ItalicBtn()->isEnabled());
    QCOMPARE(w->mainList()->listRow, -1);
    QCOMPARE(w->GroupText()->text(), groupLine);
    QCOMPARE(w->styleFld()->toPlainText(), kSample);
    CatalogueState::instance().setFontSet(fontsets::fromName(QStringLiteral("All")));
}

void TestListInteraction::groupLine_data()
{
    QTest::addColumn<QStringList>("files"); // name=contents (\n for line ends)
    QTest::addColumn<QString>("expected");
    const QString f = QStringLiteral("Alpha Bold");
    QTest::newRow("no Groups folder") << QStringList() << "Groups: none";
    QTest::newRow("one group") << QStringList{"Bold Ones=Beta Italic\nAlpha Bold\n"} << "Groups: Bold Ones";
    QTest::newRow("letter case ignored, two groups in folder order")
        << QStringList{"B group=alpha bold", "A group=x\nALPHA BOLD\r\n"} << "Groups: A group, B group";
    QTest::newRow("read past an empty line") << QStringList{"Gap=Beta Italic\n\nAlpha Bold\n"} << "Groups: Gap";
    QTest::newRow("named once per line that holds it")
        << QStringList{"Twice=Alpha Bold\nalpha bold"} << "Groups: Twice, Twice";
    QTest::newRow("whole line only") << QStringList{"Near=Alpha Bold Extra\n Alpha Bold\n"} << "Groups: none";
    QTest::newRow("hidden files and folders are no groups")
        << QStringList{".hidden=Alpha Bold\n", "Folder/inner=Alpha Bold\n", "Real=Alpha Bold"} << "Groups: Real";
}

void TestListInteraction::groupLine()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    for (const QString &file : files) {
        const qsizetype eq = file.indexOf(QLatin1Char('='));
        writeFile(groupsDir() + QLatin1Char('/') + file.left(eq), file.mid(eq + 1).toUtf8());
    }
    QCOMPARE(window()->mainList()->getMyGroup(QStringLiteral("Alpha Bold")), expected);
    // The selection writes the same line.
    const int row = 2 * int(m_families.indexOf(QStringLiteral("Alpha Bold"))) + 1;
    QVERIFY(row > 0);
    list()->setListIndex(-1);
    list()->setListIndex(row);
    QCOMPARE(window()->GroupText()->text(), expected);
}

// A group written with a legacy per-width and per-weight name holds the typographic family.
void TestListInteraction::groupLineFindsLegacyNames()
{
    const auto files = testsupport::FontMaker::makeLegacyNamedFamily(QStringLiteral("Quill Legacy"),
                                                                     Sandbox::tempDir() + QStringLiteral("/legacy"));
    for (const QString &file : files)
        QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);
    writeFile(groupsDir() + QStringLiteral("/Old"), "Quill Legacy Condensed Medium\n");
    writeFile(groupsDir() + QStringLiteral("/New"), "quill legacy\n");
    QCOMPARE(window()->mainList()->getMyGroup(QStringLiteral("Quill Legacy")), QStringLiteral("Groups: New, Old"));
    QCOMPARE(window()->mainList()->getMyGroup(QStringLiteral("Alpha Bold")), QStringLiteral("Groups: none"));
    for (const QString &file : files)
        fonts::FontKit::instance().deactivate(file);
}

void TestListInteraction::fontBookViewKeepsGroupLine()
{
    window()->GroupText()->setText(QStringLiteral("kept"));
    // The sidebar shows the collections (there are none here).
    window()->groupsSidebar()->Canvas10_Action();
    click(5);
    QCOMPARE(window()->GroupText()->text(), QStringLiteral("kept"));
    QCOMPARE(window()->styleFld()->toPlainText(), kSample);
}

void TestListInteraction::arrowKeys_data()
{
    QTest::addColumn<int>("start"); // -2: the last sample row
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("down from row 1") << 1 << int(Qt::Key_Down) << 3;
    QTest::newRow("up from row 1") << 1 << int(Qt::Key_Up) << 1;
    QTest::newRow("up from row 5") << 5 << int(Qt::Key_Up) << 3;
    QTest::newRow("down on the last family") << -2 << int(Qt::Key_Down) << -2;
    QTest::newRow("up from the last family") << -2 << int(Qt::Key_Up) << -4;
    QTest::newRow("down with no selection") << -1 << int(Qt::Key_Down) << 1;
    QTest::newRow("up with no selection") << -1 << int(Qt::Key_Up) << -1;
    // Page keys move by the families of one screen (kPageDown: start plus a page, at most the
    // last family; kPageUp: start less a page, at least the first), Home and End to the ends.
    QTest::newRow("page down from row 1") << 1 << int(Qt::Key_PageDown) << kPageDown;
    QTest::newRow("page up from the last family") << -2 << int(Qt::Key_PageUp) << kPageUp;
    QTest::newRow("page up from row 3") << 3 << int(Qt::Key_PageUp) << 1;
    QTest::newRow("page down on the last family") << -2 << int(Qt::Key_PageDown) << -2;
    QTest::newRow("home from row 7") << 7 << int(Qt::Key_Home) << 1;
    QTest::newRow("end from row 1") << 1 << int(Qt::Key_End) << -2;
    QTest::newRow("end with no selection") << -1 << int(Qt::Key_End) << -2;
}

void TestListInteraction::arrowKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    const int count = list()->listCount();
    const int page = 2 * qMax(1, list()->viewport()->height() / list()->rowHeight() / 2);
    auto resolve = [&](int row) {
        if (row == kPageDown)
            return qMin(start + page, count - 1);
        if (row == kPageUp)
            return qMax(count - 1 - page, 1);
        return row < -1 ? count + row + 1 : row;
    };
    list()->setListIndex(resolve(start));
    QCOMPARE(list()->listIndex(), resolve(start));
    QTest::keyClick(list(), Qt::Key(key));
    QCOMPARE(list()->listIndex(), resolve(expected));
    if (resolve(expected) >= 0)
        QCOMPARE(list()->selectedRows(), QList<int>{resolve(expected)});
}

void TestListInteraction::arrowKeysOnEmptyList()
{
    list()->deleteAllRows();
    QVERIFY(window()->mainList()->MainListbox_KeyDown(QStringLiteral("down")));
    QVERIFY(window()->mainList()->MainListbox_KeyDown(QStringLiteral("up")));
    QVERIFY(window()->mainList()->MainListbox_KeyDown(QStringLiteral("x")));
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Up);
    QCOMPARE(list()->listIndex(), -1);
    QCOMPARE(list()->listCount(), 0);
}

// Ctrl-click adds families; a Ctrl-click on a name row adds its family too; the drag carries
// every selected family in list order, each followed by a carriage return, trimmed.
void TestListInteraction::ctrlClickAndDrag()
{
    click(1);
    click(5, Qt::ControlModifier);
    click(8, Qt::ControlModifier); // a name row: its sample row joins the selection
    QCOMPARE(list()->selectedRows(), (QList<int>{1, 5, 9}));
    QCOMPARE(window()->mainList()->listRow, 9);

    std::unique_ptr<QMimeData> data(list()->createDragData());
    QVERIFY(data);
    const QString expected =
        m_families.at(0) + QLatin1Char('\r') + m_families.at(2) + QLatin1Char('\r') + m_families.at(4);
    QCOMPARE(platform::Listbox::dragText(data.get()), expected);
    QCOMPARE(window()->mainList()->MainListbox_DragRow(), expected);
}

void TestListInteraction::plainClickForgetsRememberedRows()
{
    click(1);
    click(3, Qt::ControlModifier);
    click(5, Qt::ControlModifier);
    releaseModifiers();
    click(7);
    QCOMPARE(list()->selectedRows(), QList<int>{7});
    QCOMPARE(window()->arraybox()->listCount(), 1);
    click(9, Qt::ControlModifier);
    QCOMPARE(list()->selectedRows(), (QList<int>{7, 9}));
}

// A Shift-click far down a long list selects every row from the first sample row to it, name
// rows by the thousand; they all leave the selection in one change, not one nested change each
// (that ran the selection handler inside itself once per name row, until the stack ran out).
void TestListInteraction::shiftClickAcrossALongList()
{
    constexpr int kFamilies = 20000;
    FamilyRows rows;
    rows.reserve(kFamilies);
    for (int i = 0; i < kFamilies; ++i)
        rows.push_back({m_families.at(i % m_families.size()), QString(), nullptr});
    window()->mainList()->writeFamilyRows(rows, kSample);
    list()->setListIndex(1); // as every fill ends
    QCOMPARE(list()->listCount(), 2 * kFamilies);

    const int target = 36281;
    click(target, Qt::ShiftModifier);
    releaseModifiers();

    QList<int> expected;
    for (int row = 1; row <= target; row += 2)
        expected << row;
    QCOMPARE(list()->selectedRows(), expected);
    QCOMPARE(list()->listIndex(), target);
    QCOMPARE(window()->mainList()->listRow, target);
    // The families are one range of the selection, not a range per sample row: Qt compares the
    // next selection with this one range by range.
    QCOMPARE(list()->selectionModel()->selection().size(), 1);

    // A second Shift-click, correcting the end of the run (on a name row: its family).
    const int nearer = 20000;
    click(nearer, Qt::ShiftModifier);
    releaseModifiers();
    expected.clear();
    for (int row = 1; row <= nearer + 1; row += 2)
        expected << row;
    QCOMPARE(list()->selectedRows(), expected);
    QCOMPARE(list()->listIndex(), nearer + 1);
    QCOMPARE(window()->mainList()->listRow, nearer + 1);
    QCOMPARE(list()->selectionModel()->selection().size(), 1);
    std::unique_ptr<QMimeData> data(list()->createDragData());
    QVERIFY(data);
    QCOMPARE(platform::Listbox::dragText(data.get()).count(QLatin1Char('\r')), nearer / 2);
}

// Tab walks only through controls the user can see; the group editor panel's controls join
// while the panel is shown.
void TestListInteraction::tabSkipsControlsNobodySees()
{
    auto tabAround = []() -> QSet<QString> {
        QSet<QString> reached;
        window()->EditField2()->setFocus();
        for (int i = 0; i < 40; ++i) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus)
                break;
            QTest::keyClick(focus, Qt::Key_Tab);
            for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
                if (!w->objectName().isEmpty()) {
                    reached << w->objectName();
                    break;
                }
            }
        }
        return reached;
    };
    const QStringList unseen = {QStringLiteral("arraybox"), QStringLiteral("mygroupbox"), QStringLiteral("Listbox5"),
                                QStringLiteral("PopupMenu1"), QStringLiteral("editgroupslistbox"),
                                QStringLiteral("addgroupbutton")};
    const QSet<QString> reached = tabAround();
    QVERIFY2(reached.contains(QStringLiteral("MainListbox")), qPrintable(QStringList(reached.values()).join(u',')));
    for (const QString &name : unseen)
        QVERIFY2(!reached.contains(name), qPrintable(name));

    // A control brought into the window's area (as the panel's controls are when the window
    // widens to show it) takes the focus again, and leaves it when it goes.
    platform::Listbox *box = window()->mygroupbox();
    const QPoint away = box->pos();
    box->move(300, 300);
    window()->updateFocusOfHiddenControls();
    const QSet<QString> moved = tabAround();
    box->move(away);
    window()->updateFocusOfHiddenControls();
    QVERIFY(moved.contains(QStringLiteral("mygroupbox")));
    QCOMPARE(box->focusPolicy(), Qt::NoFocus);
}

// A family's rows removed from the list (Install, the trash) leave the remembered rows, and
// the remembered rows below follow their families up.
void TestListInteraction::removedRowsLeaveRememberedRows()
{
    click(1);
    click(5, Qt::ControlModifier);
    click(9, Qt::ControlModifier);
    const QString kept5 = list()->cell(5, 1);
    const QString kept9 = list()->cell(9, 1);
    list()->removeRow(0);
    list()->removeRow(0);
    click(9, Qt::ControlModifier);
    QStringList selected;
    for (int row : list()->selectedRows())
        selected << list()->cell(row, 1);
    QCOMPARE(selected, (QStringList{kept5, kept9, list()->cell(9, 1)}));
}

// Rows remembered in one listing are not selected again in the next one, even when the
// next selection is made with Ctrl held.
void TestListInteraction::refillForgetsRememberedRows()
{
    click(1);
    click(3, Qt::ControlModifier);
    click(5, Qt::ControlModifier);
    QCOMPARE(list()->selectedRows(), (QList<int>{1, 3, 5}));
    // Ctrl is still held while another set is listed.
    QVERIFY(QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    window()->listFontsFast(QStringLiteral("System"));
    QCOMPARE(list()->selectedRows(), QList<int>{1});
    click(7, Qt::ControlModifier);
    QCOMPARE(list()->selectedRows(), (QList<int>{1, 7}));
    std::unique_ptr<QMimeData> data(list()->createDragData());
    QCOMPARE(platform::Listbox::dragText(data.get()), list()->cell(1, 1) + QLatin1Char('\r') + list()->cell(7, 1));
}

void TestListInteraction::noDragInFolderView()
{
    click(3);
    DictGlobals::uninstalledListed = true;
    QCOMPARE(window()->mainList()->MainListbox_DragRow(), QString());
    std::unique_ptr<QMimeData> data(list()->createDragData());
    QVERIFY(!data);
}

// The menu lists the visible group files in the folder's order; the chosen group and the
// family go to the group store.
void TestListInteraction::contextMenu()
{
    writeFile(groupsDir() + QStringLiteral("/Beta"), "");
    writeFile(groupsDir() + QStringLiteral("/alpha"), "");
    writeFile(groupsDir() + QStringLiteral("/.hidden"), "");
    QDir().mkpath(groupsDir() + QStringLiteral("/Sub folder"));

    QStringList shown;
    QList<QStringList> added;
    platform::hooks::contextMenu = [&](const QStringList &items) {
        shown = items;
        return QStringLiteral("Beta");
    };
    QObject receiver;
    connect(&CatalogueState::instance(), &CatalogueState::addToGroupRequested, &receiver,
            [&](const QString &g, const QString &f) { added.append({g, f}); });

    click(7, {}, Qt::RightButton);
    QCOMPARE(list()->selectedRows(), QList<int>{7});
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.mid(0, 2), (QStringList{"Add to group:", "-"}));
    // The folder's own order, as its file items give it.
    const platform::FolderItem folder(groupsDir());
    QStringList order;
    for (int i = 1; i <= folder.count(); ++i) {
        if (folder.item(i).name() == QLatin1String("Beta") || folder.item(i).name() == QLatin1String("alpha"))
            order << folder.item(i).name();
    }
    QCOMPARE(shown.mid(2), order);
    QCOMPARE(added, (QList<QStringList>{{QStringLiteral("Beta"), m_families.at(3)}}));

    // The family right-clicked is the one added, also when the selection moves while the menu
    // is open.
    platform::hooks::contextMenu = [&](const QStringList &) {
        list()->setListIndex(9);
        return QStringLiteral("alpha");
    };
    click(5, {}, Qt::RightButton);
    QCOMPARE(added.value(1), (QStringList{QStringLiteral("alpha"), m_families.at(2)}));
    added.removeLast();

    // Choosing the title or nothing adds nothing.
    for (const QString &choice : {QStringLiteral("Add to group:"), QString()}) {
        platform::hooks::contextMenu = [choice](const QStringList &) { return choice; };
        click(5, {}, Qt::RightButton);
        QCOMPARE(list()->listIndex(), 5);
    }
    QCOMPARE(added.size(), 1);
}

void TestListInteraction::contextMenuWithoutGroups()
{
    QStringList shown;
    platform::hooks::contextMenu = [&](const QStringList &items) {
        shown = items;
        return QString();
    };
    click(3, {}, Qt::RightButton);
    QCOMPARE(shown, (QStringList{"Add to group:", "-"}));
    QVERIFY(!QDir(groupsDir()).exists()); // not created here
}

void TestListInteraction::contextClickWithoutMenu_data()
{
    QTest::addColumn<QString>("fontSet");
    QTest::addColumn<int>("row"); // -1: below the last row
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("name row") << "All" << 4 << QList<int>{5};
    QTest::newRow("folder view") << "uninstalled" << 3 << QList<int>{3};
    QTest::newRow("below the last row") << "Library" << -1 << QList<int>{};
}

void TestListInteraction::contextClickWithoutMenu()
{
    QFETCH(QString, fontSet);
    QFETCH(int, row);
    QFETCH(QList<int>, selected);
    writeFile(groupsDir() + QStringLiteral("/Some group"), "");
    int menus = 0;
    platform::hooks::contextMenu = [&](const QStringList &) {
        ++menus;
        return QStringLiteral("Some group");
    };
    int added = 0;
    QObject receiver;
    connect(&CatalogueState::instance(), &CatalogueState::addToGroupRequested, &receiver,
            [&](const QString &, const QString &) { ++added; });
    if (fontSet == QLatin1String("Library"))
        window()->listFontsFast(fontSet);
    else
        CatalogueState::instance().setFontSet(fontsets::fromName(fontSet));

    if (row >= 0) {
        click(row, {}, Qt::RightButton);
    } else {
        QCOMPARE(list()->listCount(), 2);
        QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, QPoint(50, list()->viewport()->height() - 5));
    }
    QCOMPARE(menus, 0);
    QCOMPARE(added, 0);
    QCOMPARE(list()->selectedRows(), selected);
    CatalogueState::instance().setFontSet(fontsets::fromName(QStringLiteral("All")));
}

void TestListInteraction::doubleClick()
{
    QStringList shown;
    QObject receiver;
    connect(&CatalogueState::instance(), &CatalogueState::displayRequested, &receiver,
            [&](const QString &family) { shown << family; });
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rowPoint(5));
    QCOMPARE(shown, QStringList{m_families.at(2)});
    list()->setListIndex(-1);
    window()->mainList()->MainListbox_DoubleClick();
    QCOMPARE(shown.size(), 1);
}

void TestListInteraction::paintBand_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("top");
    QTest::newRow("24") << 24 << 7;
    QTest::newRow("12") << 12 << 1;
    QTest::newRow("72") << 72 << 31;
}

// Name rows: an 18-pixel light blue band at half the sample size less 5; sample rows white.
void TestListInteraction::paintBand()
{
    QFETCH(int, slider);
    QFETCH(int, top);
    window()->Slider1()->setValue(slider);
    const QColor band(217, 233, 255);
    QImage image(200, 100, QImage::Format_RGB32);
    auto paint = [&](int row) {
        image.fill(Qt::black);
        QPainter painter(&image);
        platform::CellPaint cell;
        cell.g = &painter;
        cell.row = row;
        cell.rect = image.rect();
        QVERIFY(!window()->mainList()->MainListbox_CellBackgroundPaint(cell));
    };
    paint(0);
    QCOMPARE(image.pixelColor(100, top), band);
    QCOMPARE(image.pixelColor(0, top + 17), band);
    QCOMPARE(image.pixelColor(199, top + 17), band);
    QCOMPARE(image.pixelColor(100, top + 18), QColor(Qt::black));
    if (top > 0)
        QCOMPARE(image.pixelColor(100, top - 1), QColor(Qt::black));
    paint(1);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(image.pixelColor(199, 99), QColor(Qt::white));
}

void TestListInteraction::paintText_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("plain 24") << 24 << false << false;
    QTest::newRow("bold 40") << 40 << true << false;
    QTest::newRow("bold italic 12") << 12 << true << true;
}

// Sample rows drawn from their own family's files at the slider's size and the toggles'
// style; name rows at 12 in the interface font, plain.
void TestListInteraction::paintText()
{
    QFETCH(int, slider);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    FontViewerWindow *w = window();
    w->Slider1()->setValue(slider);
    CatalogueState::instance().setStyle(bold, italic);
    const QRect rect(0, 0, 700, slider * 2);
    QImage painted(rect.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        platform::CellPaint cell;
        cell.g = &painter;
        cell.row = 5;
        cell.rect = rect;
        cell.color = Qt::black;
        QVERIFY(w->mainList()->MainListbox_CellTextPaint(cell));
    }
    const fonts::RenderedSample sample = fonts::FontRenderer::instance().sample(
        m_families.at(2), list()->cell(5, 0), slider, bold, italic, Qt::black, Qt::white);
    QCOMPARE(sample.kind, fonts::RenderedSample::Phrase);
    QImage expected(rect.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.drawImage(QPointF(3, (rect.height() - sample.image.height()) / 2.0), sample.image);
    }
    QCOMPARE(painted, expected);

    platform::CellPaint cell;
    cell.row = 4;
    cell.font = list()->textFont();
    cell.font.setBold(true);
    cell.font.setItalic(true);
    QVERIFY(!w->mainList()->MainListbox_CellTextPaint(cell));
    const QFont name = cell.font;
    QCOMPARE(name.pixelSize(), 12);
    QVERIFY(!name.bold());
    QVERIFY(!name.italic());
    QCOMPARE(name.family(), fonts::FontKit::instance().resolveFamily(QStringLiteral("lucida grande")));
    CatalogueState::instance().setStyle(false, false);
}

// What the user sees: the shown list's name rows on their band, its sample rows on white.
void TestListInteraction::shownListIsPaintedByItsDelegate()
{
    window()->Slider1()->setValue(24);
    list()->setListIndex(1);
    list()->setScrollPosition(0);
    const QImage shown = list()->viewport()->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    auto pixel = [&](int row, int fromTop) {
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        return shown.pixelColor(QPoint(rect.right() - 4, rect.top() + fromTop) * ratio);
    };
    // Row 2 is the second family's name row: its band starts 7 pixels down (24 / 2 - 5).
    QCOMPARE(pixel(2, 7 + 9), QColor(217, 233, 255));
    QCOMPARE(pixel(3, 2), QColor(Qt::white));
}

// The display's own text is never drawn (Qt would fill in missing characters from another
// font); its layer draws the selected family's glyphs and follows the selection.
void TestListInteraction::characterDisplayDrawsOnlyTheFamilysGlyphs()
{
    QTextEdit *display = window()->displayfld();
    auto *layer = display->viewport()->findChild<QWidget *>(QStringLiteral("CharacterDisplayGlyphs"));
    QVERIFY(layer);
    auto darkPixels = [&] {
        const QImage image = display->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        }
        return std::pair(dark, image);
    };
    click(1);
    layer->hide();
    QCOMPARE(darkPixels().first, 0);
    layer->show();
    const auto [first, firstImage] = darkPixels();
    QVERIFY(first > 100);

    // A family with three letters only: the rest are boxes, so the picture changes.
    testsupport::FontMaker::FaceSpec faceSpec;
    faceSpec.family = QStringLiteral("Aardvark Letters");
    faceSpec.characters = {{U'a', U'a'}, {U'b', U'b'}, {U'c', U'c'}};
    const QString file = testsupport::FontMaker::makeFontFile(faceSpec, Sandbox::tempDir() + QStringLiteral("/abc"),
                                                             QStringLiteral("abc.ttf"));
    QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);
    window()->listFontsFast(QStringLiteral("All"));
    click(1);
    QCOMPARE(CatalogueState::instance().family(), faceSpec.family);
    QVERIFY(darkPixels().second != firstImage);
    fonts::FontKit::instance().deactivate(file);
}

QUILLORY_TEST_MAIN(TestListInteraction)
#include "tst_listinteraction.moc"
