#pragma once

#include "platform/LineFile.h"
#include "platform/Window.h"

class QLabel;
class QPushButton;
namespace platform {
class Canvas;
class Listbox;
} // namespace platform

// The Font Links window: the user's font web sites by name; a double click opens a site in the
// browser. The sites are kept in "FontSiteURLs" in the Preferences folder, one site a line,
// its name, "###" and its address; the file is read when the window opens and written whole
// when it closes, if the list changed (a site read from the file keeps its line's bytes).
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

    // Appends a site after the others.
    void addSite(const QString &name, const QString &url);
    // Writes every row to the sites file when the list differs from it; answers false when the
    // write failed (the system's reason in `error`). `links` is ReplaceLink once the user
    // accepted replacing a file that could not be read.
    bool saveSites(QString *error = nullptr, platform::LinkRule links = platform::LinkRule::Refuse);
    // Reads the sites file into the list. A file that is there but could not be read is
    // remembered: it is not replaced without the user's word.
    void getSites();

protected:
    void eventOpen() override { Event_Open(); }
    void eventClose() override { Event_Close(); }
    void Event_Open();
    void Event_Close();

private:
    // The sites file as read when the window opened.
    platform::LineFile m_file;
    bool m_changed = false;
};

// The Font Links window's layout table.
const platform::LayoutTable &fontURLsLayout();
