#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "mainwindow/EditorBtn.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/NewSearchWindow.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Walk.h"
#include "settings/PrefWindow.h"
#include "settings/Preferences.h"
#include "support/Sandbox.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using testsupport::Sandbox;

namespace {

FontViewerWindow *window()
{
    return FontViewerWindow::instance();
}

QStringList listedFamilies()
{
    QStringList names;
    platform::Listbox *list = window()->MainListbox();
    for (int row = 0; row < list->listCount(); row += 2)
        names << list->cell(row, 0);
    return names;
}

// Opens the dialog as Find does and types into its field.
newSearchWindow *openAndType(const QString &text)
{
    window()->_EditFind_Action();
    newSearchWindow *dialog = newSearchWindow::existing();
    if (!dialog)
        return nullptr;
    dialog->TextField1()->setText(text);
    // The dialog's keys work while it is the active window.
    if (!QTest::qWaitForWindowActive(dialog))
        return nullptr;
    return dialog;
}

// Runs `click` from the event loop, as a person's click comes, and `steps` one at a time from
// the breaths of the walk the click starts; answers how many steps ran.
int clickWithStepsInBreaths(const std::function<void()> &click, const QList<std::function<void()>> &steps)
{
    platform::Walk::setRowsPerBreath(1);
    int done = 0;
    std::function<void()> next = [&] {
        if (done == steps.size())
            return;
        steps.at(done++)();
        QTimer::singleShot(0, next);
    };
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        QTimer::singleShot(0, next);
        click();
        loop.quit();
    });
    loop.exec();
    platform::Walk::setRowsPerBreath(0);
    return done;
}

} // namespace

class tst_SearchDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void findOpensTheDialog();
    void keepsTheKeyboardWhenTheMainWindowIsClicked();
    void opensOverTheMainWindowEitherWay_data();
    void opensOverTheMainWindowEitherWay();
    void layout();
    void search_data();
    void search();
    void noMatchKeepsTheFullListing();
    void emptyTextDoesNothing();
    void okIsInertWhileBusy();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void closedDuringOkListingGoesAfterTheClick_data();
    void closedDuringOkListingGoesAfterTheClick();
    void usedDuringAFilterRelisting_data();
    void usedDuringAFilterRelisting();

private:
    QStringList m_messages;
};

void tst_SearchDialog::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("The quick brown fox"));
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    FontViewerWindow *w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void tst_SearchDialog::init()
{
    Preferences::instance().setFilterChars(false);
    Preferences::instance().setFilterStyles(false);
    m_messages.clear();
    // What the list showed before: the library fonts.
    window()->fontLocations()->Listbox4()->setListIndex(2);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
}

void tst_SearchDialog::cleanup()
{
    if (newSearchWindow *dialog = newSearchWindow::existing()) {
        QPointer<newSearchWindow> gone = dialog;
        dialog->close();
        QTRY_VERIFY(!gone);
    }
}

void tst_SearchDialog::findOpensTheDialog()
{
    FontViewerWindow *w = window();
    w->activateWindow();
    w->MainListbox()->setFocus();
    QTest::keyClick(w->MainListbox(), Qt::Key_F, Qt::ControlModifier);
    newSearchWindow *dialog = newSearchWindow::existing();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Search by Name"));
    // A sheet of the main window.
    QCOMPARE(dialog->parentWidget(), w);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
}

// The window manager activates the main window when it is clicked, though the sheet keeps it
// still (Qt drops its keys): the sheet takes the keyboard back, and its Esc works.
void tst_SearchDialog::keepsTheKeyboardWhenTheMainWindowIsClicked()
{
    FontViewerWindow *w = window();
    QPointer<newSearchWindow> dialog = openAndType(QStringLiteral("Alpha"));
    QVERIFY(dialog);
    w->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog || !dialog->isVisible());
}

void tst_SearchDialog::opensOverTheMainWindowEitherWay_data()
{
    QTest::addColumn<bool>("fromToolbar");
    QTest::newRow("Edit > Find") << false;
    QTest::newRow("toolbar Search") << true;
}

// Both ways open the dialog in one place: centred over the main window, wherever the main
// window stands.
void tst_SearchDialog::opensOverTheMainWindowEitherWay()
{
    QFETCH(bool, fromToolbar);
    FontViewerWindow *w = window();
    w->move(300, 200);
    QTRY_COMPARE(w->pos(), QPoint(300, 200));
    if (fromToolbar)
        w->Toolbar11_Action(w->Toolbar11(), w->Toolbar11()->ToolItem3);
    else
        w->_EditFind_Action();
    newSearchWindow *dialog = newSearchWindow::existing();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QPoint centre = dialog->frameGeometry().center();
    const QPoint over = w->frameGeometry().center();
    QVERIFY2((centre - over).manhattanLength() <= 2,
             qPrintable(QStringLiteral("dialog centred at %1,%2, main window's middle at %3,%4")
                            .arg(centre.x()).arg(centre.y()).arg(over.x()).arg(over.y())));
}

void tst_SearchDialog::layout()
{
    newSearchWindow *dialog = openAndType(QString());
    QCOMPARE(dialog->content()->size(), QSize(328, 115));
    QCOMPARE(dialog->StaticText1()->text(), QStringLiteral("Font Name:"));
    QCOMPARE(dialog->PushButton1()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog->PushButton2()->text(), QStringLiteral("Cancel"));
    QVERIFY(dialog->PushButton1()->isDefault());
    // "Cancel" stands left of "OK".
    QVERIFY(dialog->PushButton2()->x() < dialog->PushButton1()->x());
    QCOMPARE(QRect(dialog->TextField1()->pos(), dialog->TextField1()->size()), QRect(20, 39, 288, 22));
}

void tst_SearchDialog::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("filterChars");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("status");
    // In the font kit's order.
    const QStringList sans = {QStringLiteral("Quillory Fixture Sans"), QStringLiteral("Épsilon Sans")};
    QTest::newRow("small letters") << "sans" << false << false << sans << "Search Results: 2 (unfiltered)";
    QTest::newRow("capitals, Return") << "SANS" << false << true << sans << "Search Results: 2 (unfiltered)";
    QTest::newRow("spaces kept") << "ixture s" << false << false << QStringList{QStringLiteral("Quillory Fixture Sans")}
                                 << "Search Results: 1 (unfiltered)";
    QTest::newRow("character filter") << "sans" << true << false
                                      << QStringList{QStringLiteral("Quillory Fixture Sans")}
                                      << "Search Results: 1 (filtered)";
}

void tst_SearchDialog::search()
{
    QFETCH(QString, typed);
    QFETCH(bool, filterChars);
    QFETCH(bool, byReturn);
    QFETCH(QStringList, expected);
    QFETCH(QString, status);
    Preferences::instance().setFilterChars(filterChars);

    QPointer<newSearchWindow> dialog = openAndType(typed);
    QVERIFY(dialog);
    if (byReturn)
        QTest::keyClick(dialog->TextField1(), Qt::Key_Return);
    else
        dialog->PushButton1()->click();

    QCOMPARE(listedFamilies(), expected);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Search"));
    QCOMPARE(window()->StaticText5()->text(), status);
    QVERIFY(m_messages.isEmpty());
    QTRY_VERIFY(!dialog);
}

void tst_SearchDialog::noMatchKeepsTheFullListing()
{
    QPointer<newSearchWindow> dialog = openAndType(QStringLiteral("no such family"));
    dialog->PushButton1()->click();
    QCOMPARE(m_messages, QStringList{QStringLiteral("No fonts found.")});
    // The listing of every installed family stays on screen.
    QCOMPARE(listedFamilies(), Sandbox::fixtureFamilies());
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
    QVERIFY(window()->StaticText5()->text().startsWith(QLatin1String("Installed Fonts: ")));
    QTRY_VERIFY(!dialog);
}

void tst_SearchDialog::emptyTextDoesNothing()
{
    const QStringList before = listedFamilies();
    QPointer<newSearchWindow> dialog = openAndType(QString());
    QSignalSpy pressed(dialog->PushButton1(), &QPushButton::clicked);
    dialog->PushButton1()->click();
    QTest::keyClick(dialog->TextField1(), Qt::Key_Return);
    // Both presses reached OK, which left the dialog open and the listing as it was.
    QTRY_COMPARE(pressed.count(), 2);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isClosed());
    QCOMPARE(listedFamilies(), before);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
}

void tst_SearchDialog::okIsInertWhileBusy()
{
    const QStringList before = listedFamilies();
    QPointer<newSearchWindow> dialog = openAndType(QStringLiteral("sans"));
    {
        // Another listing is walking.
        platform::BusyGuard busy;
        QSignalSpy pressed(dialog->PushButton1(), &QPushButton::clicked);
        dialog->PushButton1()->click();
        // OK was pressed and did nothing.
        QTRY_COMPARE(pressed.count(), 1);
    }
    QVERIFY(dialog);
    QVERIFY(!dialog->isClosed());
    QCOMPARE(listedFamilies(), before);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
    QVERIFY(m_messages.isEmpty());

    // Once the walk is over OK works again.
    dialog->PushButton1()->click();
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Search"));
}

void tst_SearchDialog::cancelChangesNothing_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("Ctrl+.") << 2;
    QTest::newRow("close box") << 3;
}

void tst_SearchDialog::cancelChangesNothing()
{
    QFETCH(int, how);
    const QStringList before = listedFamilies();
    QPointer<newSearchWindow> dialog = openAndType(QStringLiteral("sans"));
    QVERIFY(dialog);
    switch (how) {
    case 0: dialog->PushButton2()->click(); break;
    case 1: QTest::keyClick(dialog->TextField1(), Qt::Key_Escape); break;
    case 2: QTest::keyClick(dialog->TextField1(), Qt::Key_Period, Qt::ControlModifier); break;
    default: dialog->close(); break;
    }
    QTRY_VERIFY(!dialog);
    QCOMPARE(listedFamilies(), before);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));

    // The next Find shows an empty field.
    QVERIFY(openAndType(QString()));
    QVERIFY(newSearchWindow::existing()->TextField1()->text().isEmpty());
}

void tst_SearchDialog::closedDuringOkListingGoesAfterTheClick_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
}

// The dialog closed from a breath of the listing its OK started: no search follows, and the
// dialog is deleted only once the click is over (its handler and Qt's button code still run
// on it), then from the event loop.
void tst_SearchDialog::closedDuringOkListingGoesAfterTheClick()
{
    QFETCH(int, how);
    QPointer<newSearchWindow> dialog = openAndType(QStringLiteral("sans"));
    QVERIFY(dialog);
    bool aliveAfterClick = false;
    const int steps = clickWithStepsInBreaths(
        [&] {
            QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
            aliveAfterClick = dialog;
        },
        {[&] {
            switch (how) {
            case 0: dialog->PushButton2()->click(); break;
            case 1: QTest::keyClick(dialog->TextField1(), Qt::Key_Escape); break;
            default: dialog->close(); break;
            }
        }});
    QCOMPARE(steps, 1);
    QVERIFY(aliveAfterClick);
    QTRY_VERIFY(!dialog);
    // The listing OK started ran to its end; the search did not follow.
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
    QVERIFY(m_messages.isEmpty());
}

void tst_SearchDialog::usedDuringAFilterRelisting_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("OK") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("close box") << 2;
}

// A filter check box in Preferences lists the main list again at once. From the breaths of
// that listing Preferences closes, Find opens this dialog, Return and Del go to its field:
// Preferences is deleted only after the click on its check box is over (Qt's check box code
// runs on after the toggle), the dialog's OK does nothing while the listing walks, and the
// filter is applied.
void tst_SearchDialog::usedDuringAFilterRelisting()
{
    QFETCH(int, how);
    QObject requests;
    FontViewerWindow::answerRequests(&requests);
    QPointer<PrefWindow> prefs = PrefWindow::instance();
    prefs->show();
    QVERIFY(QTest::qWaitForWindowExposed(prefs));
    QCheckBox *box = prefs->CheckBox3();
    QVERIFY(!box->isChecked());

    bool aliveAfterClick = false;
    const int steps = clickWithStepsInBreaths(
        [&] {
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
            aliveAfterClick = prefs;
        },
        {[&] {
             switch (how) {
             case 0: prefs->PushButton1()->click(); break;
             case 1: QTest::keyClick(prefs->EditField1(), Qt::Key_Escape); break;
             default: prefs->close(); break;
             }
         },
         [&] { QVERIFY(window()->_EditFind_Action()); },
         [&] {
             newSearchWindow *dialog = newSearchWindow::existing();
             QVERIFY(dialog);
             dialog->TextField1()->setText(QStringLiteral("sans"));
             QTest::keyClick(dialog->TextField1(), Qt::Key_Return);
         },
         [&] {
             newSearchWindow *dialog = newSearchWindow::existing();
             QVERIFY(dialog);
             QTest::keyClick(dialog->TextField1(), Qt::Key_Delete);
         }});
    QCOMPARE(steps, 4);
    QVERIFY(aliveAfterClick);
    QTRY_VERIFY(!prefs);
    QVERIFY(Preferences::instance().filterStyles());
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
    QVERIFY(newSearchWindow::existing());
    QVERIFY(m_messages.isEmpty());
}

QUILLORY_TEST_MAIN(tst_SearchDialog)
#include "tst_searchdialog.moc"
