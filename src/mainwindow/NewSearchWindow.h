#pragma once

#include "platform/Window.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The "Search by Name" dialog: part of a family name; OK lists every installed family and
// then those whose names contain the text. One shared instance; closing destroys it.
class newSearchWindow : public platform::Window
{
    Q_OBJECT
public:
    newSearchWindow();
    // The open dialog, or a new one.
    static newSearchWindow *instance();
    static newSearchWindow *existing();
    // Opens the dialog over the main window (where it stands when it is open already) and
    // brings it to the front: Edit > Find and the toolbar's "Search" open it alike.
    static newSearchWindow *bringUp();

    QLineEdit *TextField1() const;
    QLabel *StaticText1() const;
    QPushButton *PushButton1() const;
    QPushButton *PushButton2() const;

    // OK.
    void PushButton1_Action();
    // Cancel.
    void PushButton2_Action();
    // Hands the field's text, as it is now, to the main window's search.
    void searchFonts();

private:
    void CreateControls();
};

// The search dialog's layout table.
const platform::LayoutTable &newSearchWindowLayout();
