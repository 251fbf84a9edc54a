#pragma once

#include "platform/Window.h"
#include "specimens/HeldFonts.h"

#include <QTextEdit>

class QPrinter;

// The printable list: every listed family's name followed by the sample phrase in that family,
// in one styled, scrolling text area, printed page by page or saved as PDF.
class wysiwygListWindow : public platform::Window
{
    Q_OBJECT
public:
    wysiwygListWindow();
    static wysiwygListWindow *instance();
    static wysiwygListWindow *existing();

    QTextEdit *TextArea1() const;
    // The family fonts the list shows, held while the window stands and let go when it closes.
    HeldFonts &heldFonts() { return m_heldFonts; }

    void AddMenuHandlers();
    void Event_EnableMenuItems(platform::MenuBar *bar);
    void eventEnableMenuItems(platform::MenuBar *bar) override { Event_EnableMenuItems(bar); }
    // "Print List...": prints the list through the print dialog.
    bool _FilePrint_Action();
    // "Save List As...": tells the user how to save as PDF, then prints the same way.
    bool _FileSaveText_Action();
    // Edit > "Copy": the selected part of the list, styled and as plain text.
    bool _EditCopy_Action();
    // Edit > "Select All": the whole list.
    bool _EditSelectAll_Action();

    // The list's paper and its text, on screen as on the printed page.
    static constexpr QColor kPaper = QColor(255, 255, 255);
    static constexpr QColor kInk = QColor(0, 0, 0);

    // Each page holds one block of the list this wide and at most this high, at (50, 50).
    static constexpr double kBlockLeft = 50;
    static constexpr double kBlockTop = 50;
    static constexpr double kBlockWidth = 500;
    static constexpr double kBlockHeight = 648;

private:
    void printList(QPrinter &printer);

    HeldFonts m_heldFonts;
};

// The list window's layout table.
const platform::LayoutTable &wysiwygListWindowLayout();
