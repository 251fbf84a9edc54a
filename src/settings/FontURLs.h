#pragma once

#include "platform/LineList.h"
#include "platform/Window.h"

class QLabel;
class QPushButton;
namespace platform {
class Canvas;
class Listbox;
} // namespace platform

// The Font Links window: the user's font web sites by name; a double click opens a site in the
// browser. The sites are kept in "FontSiteURLs" in the Preferences folder, one site a line,
// its name, "###" and its address. The file is read when the window opens; the sites added and
// removed in it are saved when it closes, as an edit of what the file holds then (a site read
// from the file keeps its line's bytes).
class FontURLs : public platform::Window
{
    Q_OBJECT
public:
    FontURLs();
    static FontURLs *instance();
    static FontURLs *existing();

    // The font sites file's path (empty when there is no Preferences folder).
    static QString sitesFile();
    // The address a site's URL opens: http and https only, a bare host as "http://" and the
    // host; empty for anything else.
    static QString browsableUrl(const QString &url);

    platform::Listbox *ListBox1() const;
    QPushButton *PushButton1() const;
    QLabel *StaticText1() const;
    QPushButton *PushButton2() const;
    platform::Canvas *Canvas1() const;
    QPushButton *PushButton3() const;

    void ListBox1_DoubleClick();
    void ListBox1_Open();
    void ListBox1_Change();
    // "Add a Site".
    void PushButton1_Action();
    // "Remove".
    void PushButton2_Action();
    // "Close".
    void PushButton3_Action();
    void AddMenuHandlers();
    bool _FileClose_Action();

    // Appends a site after the others (saved when the window closes).
    void addSite(const QString &name, const QString &url);
    // Saves the sites added and removed as an edit of the file (platform::LineList); answers
    // false when that failed (told) or the file could not be read and was kept.
    bool saveSites();
    // Reads the sites file and shows its sites, with those added and removed not saved yet. A
    // file that is there but could not be read is remembered: it is not replaced without the
    // user's word.
    void getSites();

protected:
    void eventOpen() override { Event_Open(); }
    void eventClose() override { Event_Close(); }
    // Brought to the front: the list shows what the file holds now.
    void eventActivate() override { m_file.reload(); }
    void Event_Open();
    void Event_Close();

private:
    // The list as the file's lines with the edits not saved yet.
    void showList();

    // The sites file, shared with other programs and the program's other copies.
    platform::LineList m_file;
};

// The Font Links window's layout table.
const platform::LayoutTable &fontURLsLayout();
