// The dialogs and small windows as the keyboard reaches them: each titled by what it does,
// Ctrl+W closing the window in front (as File > Close does), Escape closing a dialog as its
// Cancel or close box does and applying nothing more, and no zoom where a window has none.

#include "catalogue/CatalogueState.h"
#include "display/FavoritesWindow.h"
#include "groups/DeleteWarning.h"
#include "groups/GroupManager.h"
#include "groups/GroupNameDialogs.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/NewSearchWindow.h"
#include "mainwindow/ActivationSheet.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "settings/AboutWindow.h"
#include "settings/FontURLs.h"
#include "settings/NewURLwindow.h"
#include "settings/NewVersionWindow.h"
#include "settings/PreferenceFile.h"
#include "settings/Preferences.h"
#include "settings/PrefWindow.h"
#include "shell/App.h"
#include "specimens/InfoWindow.h"
#include "specimens/ProgressWindow.h"
#include "support/FileBytes.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A dialog as its opener shows it, by the name the tests give it.
platform::Window *open(const QString &name, QWidget *over = nullptr)
{
    App *app = App::instance();
    platform::Window *w = nullptr;
    if (name == QLatin1String("Preferences")) {
        app->dispatchMenuCommand(QStringLiteral("EditPreferences"));
        w = PrefWindow::existing();
    } else if (name == QLatin1String("About")) {
        app->dispatchMenuCommand(QStringLiteral("AppleAboutTextStyle"));
        w = AboutWindow::existing();
    } else if (name == QLatin1String("Group Manager")) {
        app->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
        w = groupManager::existing();
    } else if (name == QLatin1String("Edit Favorites")) {
        favoritesWindow::instance()->bringUp();
        w = favoritesWindow::existing();
    } else if (name == QLatin1String("Font Links")) {
        w = FontURLs::instance();
    } else if (name == QLatin1String("Add a Site")) {
        w = NewURLwindow::instance();
    } else if (name == QLatin1String("update prompt")) {
        newVersionWindow *prompt = newVersionWindow::instance();
        prompt->StaticText1()->setText(QStringLiteral("There is a newer version of Quillory."));
        w = prompt;
    } else if (name == QLatin1String("file information")) {
        w = infoWindow::instance();
    } else if (name == QLatin1String("New Group")) {
        w = newGroupWindow::instance(over);
    } else if (name == QLatin1String("Rename Group")) {
        renameGroupWindow *rename = renameGroupWindow::instance(over);
        rename->groupName = QStringLiteral("Titles");
        rename->EditField1()->setText(rename->groupName);
        w = rename;
    } else if (name == QLatin1String("Duplicate Group")) {
        newGroupWindow1 *duplicate = newGroupWindow1::instance();
        duplicate->showModal();
        w = duplicate;
    } else if (name == QLatin1String("delete question")) {
        w = deleteWarning::confirmDeletion(QStringLiteral("Titles"));
    } else if (name == QLatin1String("printable list progress")) {
        w = progressWindow::instance();
    } else if (name == QLatin1String("activation sheet")) {
        w = loadingWindow::instance();
    }
    if (!w)
        return nullptr;
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

const QStringList kEveryDialog{
    QStringLiteral("Preferences"),  QStringLiteral("About"),       QStringLiteral("Group Manager"),
    QStringLiteral("Edit Favorites"), QStringLiteral("Font Links"),  QStringLiteral("Add a Site"),
    QStringLiteral("update prompt"), QStringLiteral("file information"), QStringLiteral("New Group"),
    QStringLiteral("Rename Group"), QStringLiteral("Duplicate Group")};

// The dialogs whose Escape closes them; the group name dialogs' does nothing, and About closes
// on any key of its own.
const QStringList kEscapeCloses{QStringLiteral("Preferences"),  QStringLiteral("Group Manager"),
                                QStringLiteral("Edit Favorites"), QStringLiteral("Add a Site"),
                                QStringLiteral("update prompt"), QStringLiteral("file information")};

} // namespace

class tst_DialogKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void titledByWhatTheyDo_data();
    void titledByWhatTheyDo();
    void keysCloseTheWindowInFront_data();
    void keysCloseTheWindowInFront();
    void closingKeysApplyNothing_data();
    void closingKeysApplyNothing();
    void noZoomWhereThereIsNone_data();
    void noZoomWhereThereIsNone();
    void aDialogKeepsTheKeyboard_data();
    void aDialogKeepsTheKeyboard();
    void ctrlQQuitsFromTheFolderChooser();
    void ctrlQQuitsFromAPopup_data();
    void ctrlQQuitsFromAPopup();

private:
    QStringList m_messages;
};

void tst_DialogKeys::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    QVERIFY(testsupport::groups::writeGroup(QStringLiteral("Titles"), QByteArray("Library Serif\n")));
}

void tst_DialogKeys::cleanup()
{
    for (platform::Window *w : App::instance()->windows()) {
        if (!w->isClosed())
            w->close();
    }
    QTest::qWait(0);
    m_messages.clear();
}

void tst_DialogKeys::titledByWhatTheyDo_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    const QStringList titles{QStringLiteral("Preferences"),    QStringLiteral("About Quillory"),
                             QStringLiteral("Group Manager"),  QStringLiteral("Edit Favorites"),
                             QStringLiteral("Font Links"),     QStringLiteral("Add a Site"),
                             QStringLiteral("New Version Available"), QStringLiteral("Font File Information"),
                             QStringLiteral("New Group"),      QStringLiteral("Rename Group"),
                             QStringLiteral("Duplicate Group")};
    for (qsizetype i = 0; i < kEveryDialog.size(); ++i)
        QTest::newRow(qPrintable(kEveryDialog.at(i))) << kEveryDialog.at(i) << titles.at(i);
    // The question and the sheets that show what runs, never the program's name the window
    // manager puts on an untitled window.
    QTest::newRow("delete question") << "delete question" << "Delete Group";
    QTest::newRow("printable list progress") << "printable list progress" << "Building WYSIWYG List";
    QTest::newRow("activation sheet") << "activation sheet" << "Activating Fonts";
}

void tst_DialogKeys::titledByWhatTheyDo()
{
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    platform::Window *w = open(dialog);
    QVERIFY(w);
    QVERIFY(!w->windowTitle().isEmpty());
    QVERIFY(w->windowTitle().compare(QStringLiteral("Untitled"), Qt::CaseInsensitive) != 0);
    QVERIFY(w->windowTitle() != QStringLiteral("Quillory"));
    QCOMPARE(w->windowTitle(), title);
}

// Ctrl+W in every dialog, Escape in those it closes: a real key pressed where the focus is.
// The window behind the dialog stays.
void tst_DialogKeys::keysCloseTheWindowInFront_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (const QString &dialog : kEveryDialog)
        QTest::newRow(qPrintable(dialog + QStringLiteral(" Ctrl+W"))) << dialog << int(Qt::Key_W) << int(Qt::ControlModifier);
    for (const QString &dialog : kEscapeCloses)
        QTest::newRow(qPrintable(dialog + QStringLiteral(" Escape"))) << dialog << int(Qt::Key_Escape) << 0;
}

void tst_DialogKeys::keysCloseTheWindowInFront()
{
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    platform::Window behind(QStringLiteral("behind"));
    behind.show();
    QVERIFY(QTest::qWaitForWindowExposed(&behind));
    QPointer<platform::Window> w = open(dialog);
    QVERIFY(w);
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == w ? focus : w.data(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!w || w->isClosed());
    QVERIFY(!behind.isClosed());
    QVERIFY(behind.isVisible());
}

// Closed by a key, a dialog applies nothing that its Cancel or its close box would not: no
// group made or renamed, no site added, no favourite phrase applied, the default sample text
// kept (the preference file is written as at every close of the window).
void tst_DialogKeys::closingKeysApplyNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    for (const QString &dialog : {QStringLiteral("Preferences"), QStringLiteral("Add a Site"), QStringLiteral("Edit Favorites")}) {
        QTest::newRow(qPrintable(dialog + QStringLiteral(" Escape"))) << dialog << int(Qt::Key_Escape) << 0;
        QTest::newRow(qPrintable(dialog + QStringLiteral(" Ctrl+W"))) << dialog << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
    for (const QString &dialog : {QStringLiteral("New Group"), QStringLiteral("Rename Group"), QStringLiteral("Duplicate Group")})
        QTest::newRow(qPrintable(dialog + QStringLiteral(" Ctrl+W"))) << dialog << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void tst_DialogKeys::closingKeysApplyNothing()
{
    QFETCH(QString, dialog);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QString sample = Preferences::instance().defaultSampleText();
    const QStringList groupsBefore = QDir(testsupport::groups::groupsDir()).entryList(QDir::Files);
    QPointer<platform::Window> w = open(dialog);
    QVERIFY(w);
    // Something typed that OK would take.
    QLineEdit *field = w->control<QLineEdit>(QStringLiteral("EditField1"));
    QVERIFY(field);
    field->setText(QStringLiteral("Typed Name"));
    if (auto *url = w->control<QLineEdit>(QStringLiteral("EditField2")))
        url->setText(QStringLiteral("https://example.org/"));
    if (auto *favorites = qobject_cast<favoritesWindow *>(w.data())) {
        favorites->ListBox1()->addRow(QStringLiteral("A chosen phrase"));
        favorites->ListBox1()->setListIndex(favorites->ListBox1()->listCount() - 1);
    }
    field->setFocus();
    QSignalSpy phrases(&CatalogueState::instance(), &CatalogueState::samplePhraseRequested);
    QString answer = QStringLiteral("<none>");
    if (auto *duplicate = qobject_cast<newGroupWindow1 *>(w.data()))
        connect(duplicate, &newGroupWindow1::finished, this, [&answer](const QString &name) { answer = name; });

    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!w || w->isClosed());

    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('|'))));
    QCOMPARE(QDir(testsupport::groups::groupsDir()).entryList(QDir::Files), groupsBefore);
    QVERIFY(!FontURLs::existing());
    QCOMPARE(phrases.count(), 0);
    // Preferences has no Cancel: the key saves the phrase as the close box does, and it is the
    // default from then on; only OK puts it into the main list.
    if (dialog == QLatin1String("Preferences")) {
        QCOMPARE(testsupport::pstringRecords(testsupport::readBytes(prefs::path())).value(3), QByteArray("Typed Name"));
        QCOMPARE(Preferences::instance().defaultSampleText(), QStringLiteral("Typed Name"));
    } else {
        QCOMPARE(Preferences::instance().defaultSampleText(), sample);
    }
    if (dialog == QLatin1String("Duplicate Group"))
        QCOMPARE(answer, QString());
}

// A window whose record has no zoom offers none: no maximise button, and a size the user
// cannot change (Edit Favorites: its height alone; the file information: not from the frame).
void tst_DialogKeys::noZoomWhereThereIsNone_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("fixedSize");
    QTest::newRow("Preferences") << "Preferences" << true;
    QTest::newRow("About") << "About" << true;
    QTest::newRow("Group Manager") << "Group Manager" << true;
    QTest::newRow("Font Links") << "Font Links" << true;
    QTest::newRow("Add a Site") << "Add a Site" << true;
    QTest::newRow("update prompt") << "update prompt" << true;
    QTest::newRow("Edit Favorites") << "Edit Favorites" << false;
    QTest::newRow("file information") << "file information" << false;
}

void tst_DialogKeys::noZoomWhereThereIsNone()
{
    QFETCH(QString, dialog);
    QFETCH(bool, fixedSize);
    platform::Window *w = open(dialog);
    QVERIFY(w);
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowFullscreenButtonHint));
    if (fixedSize)
        QCOMPARE(w->minimumSize(), w->maximumSize());
}

// A click on the window a dialog keeps still makes the window manager activate that window,
// where Qt drops every key: the dialog takes the activation back, so its keys work and Ctrl+Q
// quits. The name dialogs are sheets of the window behind; the others are modal to the program.
void tst_DialogKeys::aDialogKeepsTheKeyboard_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *dialog : {"New Group", "Rename Group", "file information", "Preferences", "Group Manager"})
        QTest::newRow(dialog) << QString::fromLatin1(dialog);
}

void tst_DialogKeys::aDialogKeepsTheKeyboard()
{
    QFETCH(QString, dialog);
    auto *app = App::instance();
    QPointer<platform::Window> behind = new platform::Window(QStringLiteral("behind"));
    behind->show();
    QVERIFY(QTest::qWaitForWindowExposed(behind));
    QPointer<platform::Window> w = open(dialog, behind);
    QVERIFY(w);
    QVERIFY(w->isModal());

    behind->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), w->windowHandle());
    QVERIFY(w->isActiveWindow());
    // The key goes where the window system sends it: to the window in front (pressed only: the
    // quit may close that window before a release would come).
    QSignalSpy quitting(app, &platform::Application::quitRequested);
    QTest::keyPress(QGuiApplication::focusWindow(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(quitting.count(), 1);
    app->resetQuitting();
    delete behind.data();
}

// The folder chooser runs its own loop: Ctrl+Q there cancels it and quits once it has ended.
void tst_DialogKeys::ctrlQQuitsFromTheFolderChooser()
{
    auto *app = App::instance();
    QPointer<platform::Window> behind = new platform::Window(QStringLiteral("behind"));
    behind->show();
    QVERIFY(QTest::qWaitForWindowExposed(behind));
    QSignalSpy quitting(app, &platform::Application::quitRequested);
    bool pressed = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&pressed] {
        auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (pressed || !chooser || !chooser->isVisible())
            return;
        pressed = true;
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == chooser ? focus : chooser, Qt::Key_Q, Qt::ControlModifier);
    });
    poll.start(20);
    // A chooser the key did not end is cancelled, so that the test fails rather than waits.
    QTimer::singleShot(5000, this, [] {
        if (auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            chooser->reject();
    });
    const QString chosen = platform::selectFolder(QStringLiteral("Choose a folder:"), QStringLiteral("Choose"), behind);
    poll.stop();
    QVERIFY(pressed);
    QCOMPARE(chosen, QString());
    QTRY_COMPARE(quitting.count(), 1);
    app->resetQuitting();
    delete behind.data();
}

// A popup over a dialog (a field's context menu, the chooser's completion list) takes every key
// while it is up: Ctrl+Q there closes it and does what it does in the dialog under it, rather
// than wait for another key or click to close the popup first.
void tst_DialogKeys::ctrlQQuitsFromAPopup_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Search by Name") << "Search by Name";
    QTest::newRow("folder chooser") << "folder chooser";
}

void tst_DialogKeys::ctrlQQuitsFromAPopup()
{
    QFETCH(QString, dialog);
    auto *app = App::instance();
    QPointer<platform::Window> behind = new platform::Window(QStringLiteral("behind"));
    behind->show();
    QVERIFY(QTest::qWaitForWindowExposed(behind));
    QSignalSpy quitting(app, &platform::Application::quitRequested);
    // The context menu of the dialog's text field, opened once the dialog is up; Ctrl+Q pressed
    // once the menu is.
    bool menuOpened = false;
    bool pressed = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            if (!pressed && popup->isVisible()) {
                pressed = true;
                QTest::keyClick(popup, Qt::Key_Q, Qt::ControlModifier);
            }
            return;
        }
        QWidget *window = QApplication::activeModalWidget();
        if (menuOpened || !window || !window->isVisible())
            return;
        auto *field = dialog == QLatin1String("folder chooser")
            ? window->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            : window->findChild<QLineEdit *>(QStringLiteral("TextField1"));
        if (!field)
            return;
        menuOpened = true;
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(field, &menu);
    });
    poll.start(20);
    // What the key left open is closed, so that the test fails rather than waits.
    QTimer::singleShot(5000, this, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            chooser->reject();
    });
    if (dialog == QLatin1String("folder chooser")) {
        QCOMPARE(platform::selectFolder(QStringLiteral("Choose a folder:"), QStringLiteral("Choose"), behind), QString());
    } else {
        FontViewerWindow *main = FontViewerWindow::instance();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        newSearchWindow *search = newSearchWindow::bringUp();
        QVERIFY(QTest::qWaitForWindowActive(search));
        QTRY_VERIFY(pressed);
    }
    QVERIFY(menuOpened);
    QVERIFY(pressed);
    QTRY_COMPARE(quitting.count(), 1);
    poll.stop();
    QVERIFY(!QApplication::activePopupWidget());
    app->resetQuitting();
    delete behind.data();
}

QUILLORY_TEST_MAIN_APP(tst_DialogKeys, App)
#include "tst_dialogkeys.moc"
