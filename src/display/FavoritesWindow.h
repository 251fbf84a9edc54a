#pragma once

#include "platform/Layout.h"
#include "platform/LineFile.h"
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
// writes the file.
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
    // Appends the file's phrases to the list; answers whether the file was read (a missing
    // file is read as empty). A file that is there but could not be read is remembered: it is
    // not replaced without the user's word.
    bool getFavs();
    // Replaces the file with the list when they differ; answers false when the write failed
    // (the system's reason in `error`). `links` is ReplaceLink once the user accepted replacing
    // a file that could not be read.
    bool saveFavs(QString *error = nullptr, platform::LinkRule links = platform::LinkRule::Refuse);

protected:
    void eventOpen() override { Event_Open(); }
    void eventClose() override { Event_Close(); }

private:
    void CreateControls();
    // The phrase becomes the sample of the main window, of its sample rows and of the group
    // editor, and, when asked, the display window's text.
    void applyPhrase(const QString &phrase, bool toDisplay);

    // The file as read when the window opened. One that could not be read is replaced on closing
    // only when the list changed and the user says so.
    platform::LineFile m_file;
    bool m_changed = false;
};

// The favourite phrases window's layout table.
const platform::LayoutTable &favoritesWindowLayout();
