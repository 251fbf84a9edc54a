#pragma once

#include "platform/Layout.h"
#include "platform/LineList.h"
#include "platform/Window.h"

class AutoButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class Canvas;
class Listbox;
} // namespace platform

// The favourite sample phrases: a list kept in the favourites file, a field to add a phrase,
// a button to delete the selected one, and OK, which applies the selected phrase to the main
// list, the group editor and the display window. One shared instance; closing destroys it and
// saves the adds and deletes made in it as an edit of what the file holds then. Opened or
// brought up again, it shows what the file holds.
class favoritesWindow : public platform::Window
{
    Q_OBJECT
public:
    favoritesWindow();
    // The open window, or a new one (which reads the file).
    static favoritesWindow *instance();
    static favoritesWindow *existing();
    // "QuilloryFavorites" in the Preferences folder.
    static QString favoritesFile();
    // Shows the window and brings it to the front.
    void bringUp();

    // --- Controls, in creation order.
    QPushButton *PushButton1() const;
    platform::Listbox *ListBox1() const;
    QLineEdit *EditField1() const;
    platform::Canvas *Canvas1() const;
    QLabel *StaticText1() const;
    AutoButton *delTextBtn() const;
    QFrame *Separator1() const;
    AutoButton *AddTextBtn() const;
    QFrame *Separator2() const;
    QFrame *Separator5() const;
    QFrame *Separator3() const;
    QFrame *Separator4() const;

    // --- Handlers.
    void PushButton1_Action();
    void ListBox1_Change();
    void ListBox1_DoubleClick();
    void EditField1_TextChange();
    void delTextBtn_open();
    void delTextBtn_Action();
    void AddTextBtn_Action();

    void Event_Open();
    void Event_Close();
    // Reads the file and shows its phrases, with the adds and removes not saved yet; answers
    // whether the file was read (a missing file is read as empty). A file that is there but could
    // not be read is remembered: it is not replaced without the user's word.
    bool getFavs();
    // Saves the adds and removes not saved yet as an edit of the file (platform::LineList);
    // answers false when that failed (told) or the file could not be read and was kept.
    bool saveFavs();

protected:
    void eventOpen() override { Event_Open(); }
    void eventClose() override { Event_Close(); }
    // Brought to the front: the list shows what the file holds now.
    void eventActivate() override { m_file.reload(); }

private:
    void CreateControls();
    // The phrase becomes the sample of the main window, of its sample rows and of the group
    // editor, and, when asked, the display window's text.
    void applyPhrase(const QString &phrase, bool toDisplay);

    // The list as the file's lines with the edits not saved yet.
    void showList();

    // The phrases file, shared with other programs and the program's other copies.
    platform::LineList m_file;
};

// The favourite phrases window's layout table.
const platform::LayoutTable &favoritesWindowLayout();
