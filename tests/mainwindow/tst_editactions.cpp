#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/NewSearchWindow.h"
#include "platform/Application.h"
#include "platform/MenuBar.h"
#include "settings/Preferences.h"
#include "shell/Menus.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

namespace {

FontViewerWindow *window()
{
    return FontViewerWindow::instance();
}

// Chooses a menu item of the main window's menu bar, as the user would.
void choose(const QString &itemName)
{
    QAction *item = platform::MenuBar::action(window()->qtMenuBar(), itemName);
    QVERIFY2(item, qPrintable(itemName));
    QVERIFY2(item->isEnabled(), qPrintable(itemName));
    item->trigger();
}

// Fills the hidden copy field as a selected sample row leaves it: the sample text, the family
// as its font and the sample size.
void fillCopyField(const QString &text, const QString &family, int size)
{
    QTextEdit *field = window()->styleFld();
    field->setPlainText(text);
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    format.setProperty(QTextFormat::FontPixelSize, size);
    QTextCursor all(field->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
}

} // namespace

class tst_EditActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void menuItemsEnabledWhileFrontmost();
    void copySelectionPutsStyledSample_data();
    void copySelectionPutsStyledSample();
    void copySelectionWithEmptyFieldKeepsClipboard();
    void focusedFieldCopiesItsOwnSelection_data();
    void focusedFieldCopiesItsOwnSelection();
    void findShowsTheOneSearchDialog();
};

void tst_EditActions::initTestCase()
{
    Preferences::instance().setDefaultSampleText(QStringLiteral("The quick brown fox"));
    FontViewerWindow *w = window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
}

void tst_EditActions::init()
{
    QApplication::clipboard()->setText(QStringLiteral("what the user copied"));
    window()->MainListbox()->setFocus();
}

void tst_EditActions::menuItemsEnabledWhileFrontmost()
{
    auto *app = platform::Application::instance();
    QCOMPARE(app->frontmostWindow(), window());
    // The window's own enabling: from every item disabled, it turns its command on.
    platform::MenuBar *bar = MainMenu::instance();
    const auto restore = qScopeGuard([&] { app->updateMenuItems(bar); });
    for (const char *name : {"OptionsMakeWYSIWYGList", "EditCopySelection", "EditFind"})
        bar->setEnabled(QString::fromLatin1(name), false);
    window()->Event_EnableMenuItems(bar);
    QAction *wysiwyg = window()->menuItem(QStringLiteral("OptionsMakeWYSIWYGList"));
    QVERIFY(wysiwyg && wysiwyg->isEnabled());
    QVERIFY(!window()->menuItem(QStringLiteral("EditFind"))->isEnabled());
    // The application decides the item states when a menu opens.
    app->updateMenuItems(bar);
    for (const char *name : {"OptionsMakeWYSIWYGList", "EditCopySelection", "EditFind"}) {
        QAction *item = window()->menuItem(QString::fromLatin1(name));
        QVERIFY2(item && item->isEnabled(), name);
    }
}

void tst_EditActions::copySelectionPutsStyledSample_data()
{
    QTest::addColumn<int>("sliderSize");
    QTest::addColumn<int>("expectedSize");
    QTest::newRow("as selected") << 0 << 37;
    QTest::newRow("size slider moved") << 30 << 30;
}

void tst_EditActions::copySelectionPutsStyledSample()
{
    QFETCH(int, sliderSize);
    QFETCH(int, expectedSize);
    fillCopyField(QStringLiteral("Pack my box"), QStringLiteral("Library Serif"), 37);
    if (sliderSize > 0)
        window()->Slider1()->setValue(sliderSize);

    choose(QStringLiteral("EditCopySelection"));

    const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("Pack my box"));
    QVERIFY(data->hasHtml());
    QVERIFY2(data->html().contains(QLatin1String("Library Serif")), qPrintable(data->html()));

    // Pasted into a styled text area, it is the sample in its family and size.
    QTextEdit target;
    target.paste();
    QCOMPARE(target.toPlainText(), QStringLiteral("Pack my box"));
    QTextCursor at(target.document());
    at.setPosition(3);
    const QFont pasted = at.charFormat().font();
    QCOMPARE(pasted.families().value(0, pasted.family()), QStringLiteral("Library Serif"));
    // In points, as the size field says.
    QCOMPARE(pasted.pointSizeF(), double(expectedSize));
    QVERIFY2(data->html().contains(QStringLiteral("font-size:%1pt").arg(expectedSize)), qPrintable(data->html()));

    // The hidden field was not selected for the copy.
    QVERIFY(!window()->styleFld()->textCursor().hasSelection());
}

void tst_EditActions::copySelectionWithEmptyFieldKeepsClipboard()
{
    window()->styleFld()->clear();
    choose(QStringLiteral("EditCopySelection"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("what the user copied"));
}

void tst_EditActions::focusedFieldCopiesItsOwnSelection_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Ctrl+C") << true;
    QTest::newRow("menu item") << false;
}

void tst_EditActions::focusedFieldCopiesItsOwnSelection()
{
    QFETCH(bool, byKey);
    fillCopyField(QStringLiteral("Pack my box"), QStringLiteral("Library Serif"), 20);
    QLineEdit *field = window()->EditField2();
    field->setText(QStringLiteral("Sphinx of black quartz"));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    field->setSelection(10, 5);

    if (byKey)
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    else
        choose(QStringLiteral("EditCopySelection"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("black"));

    // Without a selection in the field, the command copies the sample again.
    field->deselect();
    if (byKey)
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    else
        choose(QStringLiteral("EditCopySelection"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Pack my box"));
}

void tst_EditActions::findShowsTheOneSearchDialog()
{
    window()->move(300, 150);
    choose(QStringLiteral("EditFind"));
    newSearchWindow *dialog = newSearchWindow::existing();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Search by Name"));
    // Over the main window, not at the screen's corner where nothing placed it.
    const QRect main = window()->frameGeometry();
    QVERIFY((dialog->frameGeometry().center() - main.center()).manhattanLength() <= 2);
    dialog->TextField1()->setText(QStringLiteral("typed"));

    // Find again: the same dialog, with its text as typed.
    window()->activateWindow();
    QVERIFY(window()->_EditFind_Action());
    QCOMPARE(newSearchWindow::existing(), dialog);
    QCOMPARE(dialog->TextField1()->text(), QStringLiteral("typed"));

    // After Cancel the next Find shows an empty field.
    QPointer<newSearchWindow> closed = dialog;
    dialog->PushButton2()->click();
    QTRY_VERIFY(!closed);
    QVERIFY(window()->_EditFind_Action());
    QVERIFY(newSearchWindow::existing());
    QVERIFY(newSearchWindow::existing()->TextField1()->text().isEmpty());
    newSearchWindow::existing()->close();
}

QUILLORY_TEST_MAIN(tst_EditActions)
#include "tst_editactions.moc"
