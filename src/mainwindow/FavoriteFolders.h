#pragma once

#include "platform/FolderItem.h"
#include "platform/LineFile.h"

#include <QObject>
#include <QString>

#include <optional>

class AutoButton;
namespace platform {
class Listbox;
class Window;
struct CellPaint;
} // namespace platform

// The favourite folders under the font libraries: folders of uninstalled fonts the user
// keeps, saved in the file "FavoriteFontFolders" of the data folder (one "name#@#path" line
// per folder). A controller over the layout's list and its add and remove buttons: it owns the
// list and its file, and says which folder to list and which favourite went.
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
    // A file that is there but could not be read is told and left as it is.
    void getFavFolders();
    // Writes the file when the list differs from it; answers false when a write failed (it
    // says why) or the file could not be read and was kept.
    bool saveFavFolders();

signals:
    // A favourite was chosen whose folder is there: the main list shows it.
    void folderChosen(const platform::FolderItem &folder);
    // A favourite left the list (its folder as stored).
    void favouriteRemoved(const platform::FolderItem &folder);

private:
    platform::Window *m_window;
    platform::Listbox *m_list;
    AutoButton *m_remove;
    AutoButton *m_add;
    // Tells that the list could not be saved, once for each list that could not.
    void tellNotSaved(const QList<QByteArray> &lines, const QString &reason);

    // The file as read: written only when the list changed, each favourite read from it as the
    // bytes of its line.
    platform::LineFile m_file;
    // The list whose save failed and was told, until a save succeeds.
    std::optional<QList<QByteArray>> m_notSaved;
};
