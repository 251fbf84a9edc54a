#include "specimens/WysiwygListWindow.h"

#include "platform/Application.h"
#include "platform/MenuBar.h"
#include "platform/OwnColours.h"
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
    // The list shows the page it prints: black on white paper, whatever the desktop's palette.
    platform::OwnColours *paper = platform::OwnColours::of(TextArea1());
    paper->set(QPalette::Base, kPaper);
    paper->set(QPalette::Text, kInk);
    AddMenuHandlers();
    // Copy is there only while part of the list is selected.
    connect(TextArea1(), &QTextEdit::selectionChanged, this, [this] {
        auto *app = platform::Application::instance();
        if (app && app->frontmostWindow() == this)
            app->updateMenuItems(menuBarModel());
    });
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
    addMenuHandler(QStringLiteral("EditCopy"), [this] { return _EditCopy_Action(); });
    addMenuHandler(QStringLiteral("EditSelectAll"), [this] { return _EditSelectAll_Action(); });
}

void wysiwygListWindow::Event_EnableMenuItems(platform::MenuBar *bar)
{
    if (!bar)
        return;
    bar->setEnabled(QStringLiteral("FileSaveText"), true);
    bar->setEnabled(QStringLiteral("FilePrint"), true);
    bar->setEnabled(QStringLiteral("EditCopy"), TextArea1()->textCursor().hasSelection());
    bar->setEnabled(QStringLiteral("EditSelectAll"), !TextArea1()->document()->isEmpty());
    // The list is made from the main window; with this window in front the command would do
    // nothing, so its item (and Ctrl+1) is disabled here.
    bar->setEnabled(QStringLiteral("OptionsMakeWYSIWYGList"), false);
}

bool wysiwygListWindow::_EditCopy_Action()
{
    // The text area puts the selection on the clipboard as styled text with plain text beside it.
    if (TextArea1()->textCursor().hasSelection())
        TextArea1()->copy();
    return true;
}

bool wysiwygListWindow::_EditSelectAll_Action()
{
    TextArea1()->selectAll();
    return true;
}

bool wysiwygListWindow::_FilePrint_Action()
{
    QPrinter printer(QPrinter::HighResolution);
    printList(printer);
    return true;
}

bool wysiwygListWindow::_FileSaveText_Action()
{
    platform::msgBox(QStringLiteral("In the dialog that appears when you click the OK button choose "
                                    "'Print to File (PDF)' as the printer."),
                     this);
    // Ctrl+Q closed the message: the quit comes next, not the print dialog.
    if (auto *app = platform::Application::instance(); app && app->quitAsked())
        return true;
    // The dialog offers the PDF file first: its name, in the user's documents folder.
    QPrinter printer(QPrinter::HighResolution);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(folder).filePath(windowTitle() + QStringLiteral(".pdf")));
    printList(printer);
    return true;
}

void wysiwygListWindow::printList(QPrinter &printer)
{
    if (!platform::printDialog(printer, this))
        return;
    // The window answers while the pages are made ready and drawn, and stays until the print
    // ends: its close waits for it, and the quit stops it. The list cannot change meanwhile: it is
    // read-only, and no build starts during a walk.
    platform::Walk walk{this};
    if (!walk.started())
        return;
    platform::StyledTextPrinter pages(*TextArea1()->document(),
                                      QRectF(kBlockLeft, kBlockTop, kBlockWidth, kBlockHeight));
    while (pages.copyMore()) {
        if (!walk.breatheNow())
            return;
    }
    if (!pages.hasText())
        return;
    // The painter ends before the output it paints on.
    platform::PrintOutput output(printer, QStringLiteral("The list"), this);
    QPainter painter;
    if (!output.begin(painter))
        return;
    // The pages are laid out and drawn, and the PDF writer's end (every family's font embedded)
    // done, aside, the window answering: with fonts of the workers' own, so that they read no
    // font face the windows draw the same families with meanwhile. A stop leaves a file as it was.
    // The quit stops the layout too: it costs the load of every family's font, a minute for a
    // list of many thousands.
    output.finish(painter, walk, [&pages, &painter, &output](const std::atomic<bool> &stop) {
        pages.drawAside(painter, [&output] { output.newPage(); }, stop);
    }, pages.copy(), [&pages] { pages.endParts(); });
}
