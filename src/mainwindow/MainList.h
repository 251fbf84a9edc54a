#pragma once

#include "catalogue/FamilyRows.h"
#include "catalogue/ListPainting.h"
#include "platform/FolderItem.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class FontViewerWindow;
class QMouseEvent;
namespace platform {
class Listbox;
struct CellPaint;
} // namespace platform

// The main font list: every listed family as its name row and its sample row. A controller
// over the layout's list control and its hidden remembered selection: it writes the families'
// rows, keeps the selection on sample rows, tells the shared state the selected family,
// updates the window's controls that follow it, and paints the rows through its delegate.
class MainList : public QObject
{
    Q_OBJECT
public:
    explicit MainList(FontViewerWindow *window);

    platform::Listbox *list() const;

    // Adds the two rows of one family: the name row (family name, picture) and the sample row
    // (sample text, family name, file path).
    void addFamilyPair(const FamilyRow &row, const QString &sample);
    // Replaces the rows with the pairs of the families, in one batch. `breath`, when given, is
    // called once a family (a walk's breath): the rows reach the view when all are written.
    void writeFamilyRows(const FamilyRows &rows, const QString &sample, const std::function<void()> &breath = {});
    // Puts the sample text into every sample row.
    void setSampleText(const QString &sample);

    // Every change of the selection: keeps the selection on sample rows and updates what
    // follows the selected family.
    void MainListbox_Change();
    // The arrow keys, Page Up, Page Down, Home and End move by families; Tab moves the focus
    // on; every other key is taken.
    bool MainListbox_KeyDown(const QString &key);
    // A contextual click selects the row and offers "Add to group:".
    bool MainListbox_MouseDown(int x, int y, QMouseEvent *event);
    void MainListbox_MouseUp(int x, int y);
    void MainListbox_DoubleClick();
    // The font drag text of the selected rows (empty: no drag).
    QString MainListbox_DragRow();
    // A name row's band, a sample row's white (always false: the delegate goes on).
    bool MainListbox_CellBackgroundPaint(platform::CellPaint &cell);
    // A name row's font, or a sample row drawn whole in its own family (true).
    bool MainListbox_CellTextPaint(platform::CellPaint &cell);

    // Selects again the rows of the remembered selection (the window's arraybox).
    void SelectMultiple();
    void DeselectNameRows();
    // Rows first..last left the list: they leave the remembered selection, and the
    // remembered rows below them move up.
    void forgetRemovedRows(int first, int last);
    // The same for rows removed together (ascending, their indexes before the removal).
    void forgetRemovedRowsOf(const QList<int> &rows);
    // Whether the selected row is in the list's view; scrolls the list just enough that the
    // selected family (its two rows) is in view. A change of the rows' height keeps a family
    // that was in view there.
    bool selectionInView() const;
    void keepSelectionInView();

    // "Groups: " and the groups whose files hold the family, or "Groups: none".
    QString getMyGroup(const QString &family);
    // The group info line above the list, for the selected family again (the group files
    // changed).
    void showGroupLine();
    // The Groups folder in the application data folder (it may not exist).
    static platform::FolderItem groupsFolder();
    // The names of the contextual menu's groups: the visible files of the Groups folder.
    static QStringList contextMenuGroupNames();

    // The row of the last selection, where the arrow keys start.
    qint32 listRow = 0;
    // SelectMultiple is re-selecting rows; the selection is not recorded meanwhile.
    bool selectingMultiple = false;

private:
    // The band of a name row's cell (how its name lies kept for the row last asked about: both
    // painting handlers ask).
    QRect nameBandOf(const platform::CellPaint &cell);

    FontViewerWindow *m_window;
    int m_bandRow = -1;
    QString m_bandName;
    listpainting::NamePlace m_namePlace;
};
