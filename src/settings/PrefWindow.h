#pragma once

#include "platform/Window.h"
#include "settings/PreferenceFile.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace platform {
class Canvas;
}

// The preferences window: the seven settings. Check boxes and pop-ups store their setting as
// they change (the two filters re-list the main list at once); the default sample text is
// stored as the window closes, and OK also applies it to the main list. However it closes, the
// window writes the preference file when a preference changed there.
class PrefWindow : public platform::Window
{
    Q_OBJECT
public:
    PrefWindow();
    static PrefWindow *instance();
    static PrefWindow *existing();

    QGroupBox *GroupBox1() const;
    QCheckBox *CheckBox3() const;
    QCheckBox *CheckBox4() const;
    QLabel *Label1() const;
    QPushButton *PushButton1() const;
    platform::Canvas *Canvas1() const;
    QLabel *StaticText2() const;
    QCheckBox *CheckBox2() const;
    QLabel *StaticText5() const;
    QLineEdit *EditField1() const;
    QLabel *StaticText4() const;
    QCheckBox *CheckBox1() const;
    QComboBox *PopupMenu2() const;
    QComboBox *PopupMenu3() const;

    void CheckBox3_Action();
    void CheckBox4_Action();
    // OK.
    void PushButton1_Action();
    void CheckBox2_Action();
    void EditField1_TextChange();
    void CheckBox1_Action();
    void PopupMenu2_Change();
    void PopupMenu3_Change();

    // Writes the preference file from the controls when a preference changed since the window
    // opened; answers false when a write was needed and failed or was declined.
    bool savePrefs();
    // Copies the settings into the controls.
    void getPrefs();
    // Select the pop-up items that show the main list's and the display window's sizes.
    void setPopup2();
    void setpopup3();

protected:
    void eventOpen() override { Event_Open(); }
    void eventClose() override { Event_Close(); }
    void Event_Open();
    void Event_Close();

    // The sample text field was edited since the window opened.
    bool sampleChanged = false;

private:
    // Lists the main list's font set again with the filters as they now are.
    void relistMainList();
    // The preferences as the window's controls hold them.
    prefs::Records records() const;

    // The preferences when the window opened (then as last saved): the file is written only
    // when they changed.
    prefs::Records m_opened;
};

// The preferences window's layout table.
const platform::LayoutTable &prefWindowLayout();
