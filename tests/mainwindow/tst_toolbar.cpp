/*
 * Tests the main window's toolbar: the order, styles, captions, help tags and pictures of its
 * sixteen items, their starting enabled and pushed states, and what several items do when used.
 * Helpers in the anonymous namespace reach the one window and its toolbar, find an item's button
 * by name, and fill the main list with name and sample row pairs so the Go To menu can be checked
 * against known rows. Many tests first select row 2 of the font location list, which makes the
 * font set "Library", so a listing by Installed shows as that name turning to "All". There is no
 * per-test setup or cleanup, so the list rows, selection and font set one test leaves are where
 * the next one starts.
 */
#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "catalogue/FamilyRows.h"
#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/NewSearchWindow.h"
#include "platform/Application.h"
#include "settings/Preferences.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using testsupport::Sandbox;

namespace {

FontViewerWindow *window()
{
    return FontViewerWindow::instance();
}

EditorBtn *toolbar()
{
    return window()->Toolbar11();
}

// Finds the item by name and returns the widget shown for it as a tool button; a gap's widget is
// not a QToolButton, so the cast gives null for it.
QToolButton *button(const QString &name)
{
    return qobject_cast<QToolButton *>(toolbar()->widgetForAction(toolbar()->item(name)));
}

void click(const QString &name)
{
    // QVERIFY2 here returns only from this helper, not from the calling test, which then goes on;
    // the item's name is the failure message.
    QToolButton *b = button(name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

QAction *jumpToEntry(const QString &letter)
{
    // Matches the entry's text exactly against the letter and gives null when no entry matches, so
    // a caller must check before triggering.
    QMenu *menu = toolbar()->ToolItem8->menu();
    for (QAction *entry : menu->actions()) {
        if (entry->text() == letter)
            return entry;
    }
    return nullptr;
}

// Main-list rows as a listing leaves them: a name row, then the family's sample row.
void setListRows(const QStringList &names, bool lastWithoutSample = false)
{
    platform::Listbox *list = window()->MainListbox();
    list->deleteAllRows();
    // For {"Alpha", "Beta"} this gives row 0 "Alpha", row 1 a sample row, row 2 "Beta", row 3 a
    // sample row; with lastWithoutSample set, the list ends on the last name row instead.
    for (qsizetype i = 0; i < names.size(); ++i) {
        list->addRow(names.at(i));
        if (lastWithoutSample && i == names.size() - 1)
            break;
        list->addRow(QStringLiteral("sample"));
        // The family's name goes in column 1 of its sample row, which is where Go To and the
        // character sheet read it.
        list->setCell(list->lastIndex(), 1, names.at(i));
    }
    list->setListIndex(-1);
}

} // namespace

class tst_Toolbar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void items_data();
    void items();
    void initialStates();
    void helpTags();
    void pushedStateIsCode();
    void goToActsThroughItsMenuOnly();
    void jumpTo_data();
    void jumpTo();
    void jumpToFollowsTheListing();
    void installedListsAllFonts();
    void installedIsInertWhileBusy();
    void namesAreMatchedIgnoringCase_data();
    void namesAreMatchedIgnoringCase();
    void searchShowsTheSearchDialog();
    void charactersNeedsASampleRow();
};

void tst_Toolbar::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("The quick brown fox"));
    FontViewerWindow *w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void tst_Toolbar::items_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("helpTag");
    QTest::addColumn<bool>("picture");
    // Each row takes the next position, so the rows must be added in the toolbar's own order.
    int i = 0;
    auto row = [&i](const char *name, int style, const char *caption, const char *tag, bool picture) {
        QTest::newRow(name) << i++ << QString::fromLatin1(name) << style << QString::fromLatin1(caption)
                            << QString::fromLatin1(tag) << picture;
    };
    row("ToolItem1", 0, "Installed", "List all installed fonts", true);
    row("ToolItem11", 5, "Untitled", "", false);
    row("ToolItem6", 0, "Folder", "Choose a folder of uninstalled fonts", true);
    row("ToolItem5", 0, "Install", "Install selected uninstalled font", true);
    row("ToolItem9", 5, "Untitled", "", false);
    row("ToolItem2", 0, "Display", "Show the display window", true);
    row("ToolItem4", 0, "Text", "Choose/Edit favorite phrases", true);
    row("ToolItem3", 0, "Search", "Find for fonts by name", true);
    row("ToolItem18", 0, "Keys", "", true);
    row("ToolItem8", 3, "Go To", "", true);
    row("ToolItem13", 0, "Characters", "", true);
    row("ToolItem12", 5, "Untitled", "", false);
    row("ToolItem15", 0, "Sites", "Show font website list", true);
    row("FontName", 0, "Identify Font", "", true);
    row("ToolItem7", 6, "Untitled", "", false);
    row("editorBtn", 2, "Group Editor", "Toggle Group Editor", true);
}

void tst_Toolbar::items()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(int, style);
    QFETCH(QString, caption);
    QFETCH(QString, helpTag);
    QFETCH(bool, picture);

    EditorBtn *bar = toolbar();
    // Sixteen, as many as the rows of items_data.
    QCOMPARE(bar->actions().size(), 16);
    QAction *item = bar->actions().at(position);
    QCOMPARE(item->objectName(), name);
    // The same action must be reachable by position through items() and by name through item().
    QCOMPARE(bar->items().at(position), item);
    QCOMPARE(bar->item(name), item);
    QCOMPARE(int(EditorBtn::style(item)), style);
    QCOMPARE(EditorBtn::caption(item), caption);
    QCOMPARE(EditorBtn::helpTag(item), helpTag);

    auto *shown = qobject_cast<QToolButton *>(bar->widgetForAction(item));
    if (picture) {
        // A button with its caption under its picture.
        QVERIFY(shown);
        QCOMPARE(shown->text(), caption);
        QVERIFY(!shown->icon().isNull());
        QCOMPARE(shown->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    } else {
        // A gap: no caption, picture or tip.
        QVERIFY(!shown);
        // A gap still has a widget, only not a tool button.
        QVERIFY(bar->widgetForAction(item));
        QVERIFY(item->icon().isNull());
    }
}

void tst_Toolbar::initialStates()
{
    EditorBtn *bar = toolbar();
    // Only Install starts disabled and only Installed starts pushed; the check below shows the
    // button's checked state follows the pushed state.
    for (QAction *item : bar->items()) {
        const QString name = item->objectName();
        QCOMPARE(bar->isItemEnabled(name), name != QLatin1String("ToolItem5"));
        QCOMPARE(bar->isItemPushed(name), name == QLatin1String("ToolItem1"));
    }
    QVERIFY(button(QStringLiteral("ToolItem1"))->isChecked());
}

void tst_Toolbar::helpTags()
{
    QToolButton *installed = button(QStringLiteral("ToolItem1"));
    // The help request goes straight to the button; QTRY_VERIFY waits for the tip to appear, and
    // the tip is hidden again before the second half so that half starts with none showing.
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), installed->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(installed, &tip);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("List all installed fonts"));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    // An item without a help tag shows no tip, not its caption.
    QToolButton *keys = button(QStringLiteral("ToolItem18"));
    QHelpEvent none(QEvent::ToolTip, QPoint(5, 5), keys->mapToGlobal(QPoint(5, 5)));
    // The item has answered the help request once sendEvent returns: no tip shows.
    QApplication::sendEvent(keys, &none);
    QVERIFY(!QToolTip::isVisible());
}

void tst_Toolbar::pushedStateIsCode()
{
    EditorBtn *bar = toolbar();
    // A click on a pushed push item leaves it pushed; the font location list un-pushes it.
    click(QStringLiteral("ToolItem1"));
    QVERIFY(bar->isItemPushed(QStringLiteral("ToolItem1")));
    window()->fontLocations()->Listbox4()->setListIndex(1);
    QVERIFY(!bar->isItemPushed(QStringLiteral("ToolItem1")));
    click(QStringLiteral("ToolItem1"));
    QVERIFY(!bar->isItemPushed(QStringLiteral("ToolItem1")));

    // The toggle item keeps the pressed state the clicks give it.
    bar->setItemPushed(QStringLiteral("ToolItem1"), true);
    // The spy counts the toolbar's action signal; each trigger of the toggle item emits it once,
    // hence two.
    QSignalSpy clicks(bar, &EditorBtn::action);
    bar->editorBtn->trigger();
    QVERIFY(bar->isItemPushed(QStringLiteral("editorBtn")));
    bar->editorBtn->trigger();
    QVERIFY(!bar->isItemPushed(QStringLiteral("editorBtn")));
    QCOMPARE(clicks.size(), 2);
}

void tst_Toolbar::goToActsThroughItsMenuOnly()
{
    EditorBtn *bar = toolbar();
    QMenu *menu = bar->ToolItem8->menu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("Jump To"));
    QStringList letters;
    for (QAction *entry : menu->actions())
        letters << entry->text();
    QCOMPARE(letters.join(QString()), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // With instant popup a press opens the letters menu at once, and triggering the item itself
    // emits no action signal.
    QCOMPARE(button(QStringLiteral("ToolItem8"))->popupMode(), QToolButton::InstantPopup);

    QSignalSpy clicks(bar, &EditorBtn::action);
    bar->ToolItem8->trigger();
    QCOMPARE(clicks.size(), 0);
}

void tst_Toolbar::jumpTo_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("lastWithoutSample");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("selected");
    // Rows: zulu 0/1, Alpha 2/3, Zeta 4/5, 9 Digits 6/7, " Spaced" 8/9, Omega 10/11; "Z" picks row
    // 1, zulu's sample row, ahead of Zeta, and "A" picks row 3. " Spaced" starts with a space, so
    // "S" finds nothing; with no sample row after Omega, "O" finds nothing either.
    const QStringList names = {QStringLiteral("zulu"), QStringLiteral("Alpha"), QStringLiteral("Zeta"),
                               QStringLiteral("9 Digits"), QStringLiteral(" Spaced"), QStringLiteral("Omega")};
    QTest::newRow("first in list order, small letter") << names << false << "Z" << 1;
    QTest::newRow("capital") << names << false << "A" << 3;
    QTest::newRow("no family of that letter") << names << false << "Q" << -1;
    QTest::newRow("spaces and digits never reached") << names << false << "S" << -1;
    QTest::newRow("name row last, no sample row") << names << true << "O" << -1;
    QTest::newRow("empty list") << QStringList() << false << "A" << -1;
}

void tst_Toolbar::jumpTo()
{
    QFETCH(QStringList, names);
    QFETCH(bool, lastWithoutSample);
    QFETCH(QString, letter);
    QFETCH(int, selected);
    setListRows(names, lastWithoutSample);
    QAction *entry = jumpToEntry(letter);
    QVERIFY(entry);
    entry->trigger();
    // The selection lands on a sample row, or stays at -1 when no family matches.
    QCOMPARE(window()->MainListbox()->listIndex(), selected);
}

void tst_Toolbar::jumpToFollowsTheListing()
{
    window()->listFontsFast(QStringLiteral("All"));
    for (const QString &family : Sandbox::fixtureFamilies()) {
        // The menu holds only A to Z, so families starting with anything but an ASCII letter are
        // skipped.
        if (!family.at(0).isLetter() || family.at(0).unicode() > 127)
            continue;
        // The first listed family with that first letter.
        QString expected;
        // The expected row is the first fixture family with the same initial ignoring case, which
        // needs the listing to keep the fixture families' order.
        for (const QString &f : Sandbox::fixtureFamilies()) {
            if (f.at(0).toUpper() == family.at(0).toUpper()) {
                expected = f;
                break;
            }
        }
        // Each jump starts with no row selected.
        window()->MainListbox()->setListIndex(-1);
        jumpToEntry(family.left(1).toUpper())->trigger();
        const int row = window()->MainListbox()->listIndex();
        QVERIFY(familypair::isSampleRow(row));
        QCOMPARE(window()->MainListbox()->cell(row, 1), expected);
    }
}

void tst_Toolbar::installedListsAllFonts()
{
    FontViewerWindow *w = window();
    // Row 2 of the location list makes the set "Library"; Installed must undo that, clear the
    // uninstalled flag, both list selections, and list two rows per fixture family.
    w->fontLocations()->Listbox4()->setListIndex(2);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
    DictGlobals::uninstalledListed = true;

    click(QStringLiteral("ToolItem1"));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
    QVERIFY(!DictGlobals::uninstalledListed);
    QCOMPARE(w->fontLocations()->Listbox4()->listIndex(), -1);
    QCOMPARE(w->groupsListbox()->listIndex(), -1);
    QCOMPARE(w->MainListbox()->listCount(), 2 * Sandbox::fixtureFamilies().size());
}

void tst_Toolbar::installedIsInertWhileBusy()
{
    FontViewerWindow *w = window();
    w->fontLocations()->Listbox4()->setListIndex(2);
    const int rows = w->MainListbox()->listCount();
    {
        // The click falls inside the guard's lifetime; it ends at the closing brace, before the
        // checks that nothing changed.
        platform::BusyGuard busy;
        click(QStringLiteral("ToolItem1"));
    }
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
    QCOMPARE(w->fontLocations()->Listbox4()->listIndex(), 2);
    QCOMPARE(w->MainListbox()->listCount(), rows);
}

void tst_Toolbar::namesAreMatchedIgnoringCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lists");
    // Only a case-insensitive match of the whole name "ToolItem1" lists all fonts; longer names, a
    // prefix, the Go To item and a gap leave "Library".
    QTest::newRow("other case") << "TOOLITEM1" << true;
    QTest::newRow("longer name") << "ToolItem13" << false;
    QTest::newRow("prefix") << "ToolItem" << false;
    QTest::newRow("Go To") << "ToolItem8" << false;
    QTest::newRow("space") << "ToolItem11" << false;
}

void tst_Toolbar::namesAreMatchedIgnoringCase()
{
    QFETCH(QString, name);
    QFETCH(bool, lists);
    FontViewerWindow *w = window();
    w->fontLocations()->Listbox4()->setListIndex(2);
    // A bare action outside the toolbar, carrying nothing but its object name, is enough for the
    // handler.
    QAction item;
    item.setObjectName(name);
    w->Toolbar11_Action(toolbar(), &item);
    QCOMPARE(CatalogueState::instance().fontSetName(), lists ? QStringLiteral("All") : QStringLiteral("Library"));
}

void tst_Toolbar::searchShowsTheSearchDialog()
{
    // No dialog may exist beforehand; a second click shows the same dialog rather than a new one.
    QVERIFY(!newSearchWindow::existing());
    click(QStringLiteral("ToolItem3"));
    newSearchWindow *dialog = newSearchWindow::existing();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    click(QStringLiteral("ToolItem3"));
    QCOMPARE(newSearchWindow::existing(), dialog);
    QPointer<newSearchWindow> gone = dialog;
    dialog->close();
    // The guarded pointer clears once the closed dialog is destroyed; QTRY_VERIFY waits for that.
    QTRY_VERIFY(!gone);
}

void tst_Toolbar::charactersNeedsASampleRow()
{
    FontViewerWindow *w = window();
    setListRows({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    platform::Listbox *list = w->MainListbox();
    QCOMPARE(w->characterSheetFamily(), QString());
    // Row 3 is Beta's sample row, so Beta is the family offered.
    list->setListIndex(3);
    QCOMPARE(w->characterSheetFamily(), QStringLiteral("Beta"));
    // With no row selected the item does nothing (and reads no row before the first).
    list->setListIndex(-1);
    QCOMPARE(w->characterSheetFamily(), QString());
    const int windows = platform::Application::instance()->windowCount();
    // With nothing selected the click leaves the selection at -1 and opens no window.
    click(QStringLiteral("ToolItem13"));
    QCOMPARE(list->listIndex(), -1);
    QCOMPARE(platform::Application::instance()->windowCount(), windows);
}

QUILLORY_TEST_MAIN(tst_Toolbar)
#include "tst_toolbar.moc"
