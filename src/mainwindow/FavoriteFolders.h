#pragma once

#include "platform/FolderItem.h"
#include "platform/LineList.h"

#include <QObject>
#include <QString>


class AutoButton;
namespace platform {
class Listbox;
class Window;
struct CellPaint;
} // namespace platform

// The favourite folders under the font libraries: folders of uninstalled fonts the user
// keeps, saved in the file "FavoriteFontFolders" of the data folder (one "name#@#path" line
// per folder). A controller over the layout's list and its add and remove buttons: it owns the
// list and its file, and says which folder to list and which favourite went. The file is shared
// with other programs and the program's other copies (platform::LineList): each add or remove is
// saved at once as an edit of what the file holds then, and the list shows what the file holds:
// read at start, after each save, whenever the program comes to the front and whenever the watch
// after a save reads another program's save.
class FavoriteFolders : public QObject
{
    Q_OBJECT
public:
    // Takes the controls of the window's layout by their names and loads the list.
    explicit FavoriteFolders(platform::Window *window);

    platform::Listbox *favsBox() const { return m_list; }
    AutoButton *deleteFavBtn() const { return m_remove; }
    AutoButton *addgroupbutton1() const { return m_add; }

    // The favourite folders file in the data folder.
    static QString favFoldersFile();

    void favsBox_Open();
    void favsBox_Close();
    void favsBox_Change();
    bool favsBox_CellBackgroundPaint(platform::CellPaint &cell);
    void deleteFavBtn_open();
    void deleteFavBtn_Action();
    void addgroupbutton1_Action();
    // Reads the file and shows it, as at start (adds and removes not saved are dropped). A file
    // that is there but could not be read is told and left as it is.
    void getFavFolders();
    // Saves the adds and removes not saved yet as an edit of the file; answers false when that
    // failed (told once for the same edits) or the file could not be read and was kept.
    bool saveFavFolders();

signals:
    // A favourite was chosen whose folder is there: the main list shows it.
    void folderChosen(const platform::FolderItem &folder);
    // A favourite left the list (its folder as stored).
    void favouriteRemoved(const platform::FolderItem &folder);

private:
    // The list as the file's lines with the edits not saved yet; the selected favourite stays
    // selected while it is listed, and nothing is chosen anew.
    void showList();

    platform::Window *m_window;
    platform::Listbox *m_list;
    AutoButton *m_remove;
    AutoButton *m_add;
    platform::LineList m_file;
};
