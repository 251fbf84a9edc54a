#include "specimens/WysiwygListWindow.h"

#include "platform/Walk.h"
#include "platform/Desktop.h"
#include "platform/Printing.h"
#include "shell/Menus.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>

wysiwygListWindow::wysiwygListWindow()
    : platform::Window(QStringLiteral("wysiwygListWindow"))
{
    setMenuBarModel(DisplayMenu::instance());
    setWindowTitle(QStringLiteral("WYSIWYG Font List"));
    setFrame(Document);
    setContentSize(536, 429);
    setMinimumContentSize(64, 64);
    applyLayout(wysiwygListWindowLayout());
    TextArea1()->setTabChangesFocus(true);
    AddMenuHandlers();
    // Centred on the main screen; visible once created.
    centreOnMainScreen();
    show();
}

wysiwygListWindow *wysiwygListWindow::instance()
{
    return platform::SharedInstance<wysiwygListWindow>::get();
}

wysiwygListWindow *wysiwygListWindow::existing()
{
    return platform::SharedInstance<wysiwygListWindow>::existing();
}

QTextEdit *wysiwygListWindow::TextArea1() const { return control<QTextEdit>(QStringLiteral("TextArea1")); }

void wysiwygListWindow::AddMenuHandlers()
{
    addMenuHandler(QStringLiteral("FilePrint"), [this] { return _FilePrint_Action(); });
    addMenuHandler(QStringLiteral("FileSaveText"), [this] { return _FileSaveText_Action(); });
}

void wysiwygListWindow::Event_EnableMenuItems(platform::MenuBar *bar)
{
    if (!bar)
        return;
    bar->setEnabled(QStringLiteral("FileSaveText"), true);
    bar->setEnabled(QStringLiteral("FilePrint"), true);
}

bool wysiwygListWindow::_FilePrint_Action()
{
    QPrinter printer(QPrinter::HighResolution);
    printList(printer);
    return false;
}

bool wysiwygListWindow::_FileSaveText_Action()
{
    platform::msgBox(QStringLiteral("In the dialog that appears when you click the OK button choose "
                                    "'Save As PDF...' from the PDF menu."),
                     this);
    // The dialog offers the PDF file first: its name, in the user's documents folder.
    QPrinter printer(QPrinter::HighResolution);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(folder).filePath(windowTitle() + QStringLiteral(".pdf")));
    printList(printer);
    return false;
}

void wysiwygListWindow::printList(QPrinter &printer)
{
    if (!platform::printDialog(printer, this))
        return;
    platform::StyledTextPrinter pages(*TextArea1()->document(),
                                      QRectF(kBlockLeft, kBlockTop, kBlockWidth, kBlockHeight));
    if (!pages.hasTextLeft())
        return;
    // The window stays while the pages are drawn; a close or the quit stops the printing.
    platform::Walk walk{this};
    if (!walk.started())
        return;
    QPainter painter;
    if (!platform::beginPointPainter(painter, printer))
        return;
    while (pages.hasTextLeft()) {
        pages.drawBlock(painter);
        if (pages.hasTextLeft())
            printer.newPage();
        if (!walk.breatheNow())
            break;
    }
    painter.end();
}
