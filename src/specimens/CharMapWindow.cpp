/*
 * Builds the fixed-size character map window from its layout table and switches its page panel
 * with three toggle buttons. The constructor applies the layout, freezes the window at the size
 * that produced, takes keyboard focus off the three canvases and connects each button's click to
 * its action. Each action hands choosePage its own button, its page index and the other two
 * buttons. The controls are looked up by name in the applied layout, so every accessor needs
 * applyLayout to have run first.
 */
#include "specimens/CharMapWindow.h"


charMapWindow::charMapWindow()
    : platform::Window(QStringLiteral("charMapWindow"))
{
    setWindowTitle(QStringLiteral("Character Maps"));
    setFrame(Document);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setContentSize(710, 335);
    applyLayout(charMapWindowLayout());
    // Taken after setContentSize and applyLayout, so the fixed size is the one the content and
    // layout gave. With the flags above, the frame offers only a title and a close button.
    setFixedSize(size());
    for (platform::Canvas *canvas : {Canvas1(), Canvas2(), Canvas3()})
        canvas->setFocusPolicy(Qt::NoFocus);
    connect(optbtn(), &QToolButton::clicked, this, &charMapWindow::optbtn_Action);
    connect(shiftbtn(), &QToolButton::clicked, this, &charMapWindow::shiftbtn_Action);
    connect(optshiftbtn(), &QToolButton::clicked, this, &charMapWindow::optshiftbtn_Action);
    centreOnMainScreen();
    show();
}

charMapWindow *charMapWindow::instance()
{
    return platform::SharedInstance<charMapWindow>::get();
}

charMapWindow *charMapWindow::existing()
{
    return platform::SharedInstance<charMapWindow>::existing();
}

QStackedWidget *charMapWindow::PagePanel1() const { return control<QStackedWidget>(QStringLiteral("PagePanel1")); }
platform::Canvas *charMapWindow::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
platform::Canvas *charMapWindow::Canvas3() const { return control<platform::Canvas>(QStringLiteral("Canvas3")); }
QLabel *charMapWindow::Label1() const { return control<QLabel>(QStringLiteral("Label1")); }
QLabel *charMapWindow::Label2() const { return control<QLabel>(QStringLiteral("Label2")); }
QLabel *charMapWindow::Label3() const { return control<QLabel>(QStringLiteral("Label3")); }
platform::Canvas *charMapWindow::Canvas2() const { return control<platform::Canvas>(QStringLiteral("Canvas2")); }
QToolButton *charMapWindow::optbtn() const { return control<QToolButton>(QStringLiteral("optbtn")); }
QToolButton *charMapWindow::shiftbtn() const { return control<QToolButton>(QStringLiteral("shiftbtn")); }
QToolButton *charMapWindow::optshiftbtn() const { return control<QToolButton>(QStringLiteral("optshiftbtn")); }

// Each button acts only when a click turned it on: it shows its page and turns the others off,
// in the order given.
void charMapWindow::choosePage(QToolButton *clicked, int page, QToolButton *first, QToolButton *second)
{
    // A click that turns the shown page's button off leaves the page as it is, with no button on.
    if (!clicked->isChecked())
        return;
    PagePanel1()->setCurrentIndex(page);
    first->setChecked(false);
    second->setChecked(false);
}

void charMapWindow::optbtn_Action()
{
    // The page numbers match the layout table's page values: Canvas1 (Shift) is on page 0, Canvas2
    // (AltGr) on page 1 and Canvas3 (AltGr + Shift) on page 2.
    choosePage(optbtn(), 1, shiftbtn(), optshiftbtn());
}

void charMapWindow::shiftbtn_Action()
{
    choosePage(shiftbtn(), 0, optbtn(), optshiftbtn());
}

void charMapWindow::optshiftbtn_Action()
{
    choosePage(optshiftbtn(), 2, optbtn(), shiftbtn());
}
