#include "mainwindow/NewSearchWindow.h"

#include "mainwindow/FontViewerWindow.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/SheetPlacement.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

newSearchWindow::newSearchWindow()
    : platform::Window(QStringLiteral("newSearchWindow"), FontViewerWindow::existing())
{
    // Layout: the window's own values. A sheet of the main window: it keeps the main window
    // still while it is open.
    setWindowTitle(QStringLiteral("Search by Name"));
    setFrame(Sheet);
    setContentSize(328, 115);
    setMinimumContentSize(64, 64);
    setMaximumSize(32000, 32000);
    CreateControls();
}

newSearchWindow *newSearchWindow::instance()
{
    return platform::SharedInstance<newSearchWindow>::get();
}

newSearchWindow *newSearchWindow::existing()
{
    return platform::SharedInstance<newSearchWindow>::existing();
}

newSearchWindow *newSearchWindow::bringUp()
{
    newSearchWindow *dialog = instance();
    if (!dialog->isVisible())
        platform::placeOverParent(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void newSearchWindow::CreateControls()
{
    applyLayout(newSearchWindowLayout());
    connect(PushButton1(), &QPushButton::clicked, this, &newSearchWindow::PushButton1_Action);
    connect(PushButton2(), &QPushButton::clicked, this, &newSearchWindow::PushButton2_Action);

    // Return and Enter press the default button, Ctrl+. the cancel button (Escape is the
    // cancel button's own).
    auto pressWhenEnabled = [](QPushButton *button) {
        return [button] {
            if (button->isVisible() && button->isEnabled())
                button->click();
        };
    };
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, pressWhenEnabled(PushButton1()));
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period), this), &QShortcut::activated, this,
            pressWhenEnabled(PushButton2()));

    setTabOrder(TextField1(), PushButton1());
    setTabOrder(PushButton1(), PushButton2());
    TextField1()->setFocus();
}

QLineEdit *newSearchWindow::TextField1() const { return control<QLineEdit>(QStringLiteral("TextField1")); }
QLabel *newSearchWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
QPushButton *newSearchWindow::PushButton1() const { return control<QPushButton>(QStringLiteral("PushButton1")); }
QPushButton *newSearchWindow::PushButton2() const { return control<QPushButton>(QStringLiteral("PushButton2")); }

void newSearchWindow::PushButton1_Action()
{
    // While a listing walks (this dialog's own among them) OK does nothing: a second listing
    // would interleave with the first.
    if (platform::busy())
        return;
    if (TextField1()->text().isEmpty())
        return;

    FontViewerWindow *viewer = FontViewerWindow::existing();
    if (!viewer)
        return;
    QPointer<newSearchWindow> self(this);
    viewer->listFontsFast(QStringLiteral("All"));
    // Cancelled or closed while the listing let events run: no search follows.
    if (!self || isClosed())
        return;
    searchFonts();
    if (self && !isClosed())
        close();
}

void newSearchWindow::PushButton2_Action()
{
    close();
}

void newSearchWindow::searchFonts()
{
    if (FontViewerWindow *viewer = FontViewerWindow::existing())
        viewer->searchfonts(TextField1()->text());
}
