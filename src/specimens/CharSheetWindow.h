#pragma once

#include "platform/Window.h"

#include <QFont>
#include <QLabel>
#include <QSlider>
#include <QTextEdit>

class AutoButton;

// The character sheet: the keyboard's characters in one family, large and centred, printed on
// one page. It follows the main list's selection while it is open.
class CharSheetWindow : public platform::Window
{
    Q_OBJECT
public:
    CharSheetWindow();
    static CharSheetWindow *instance();
    static CharSheetWindow *existing();

    QLabel *fontLabel() const;
    AutoButton *Canvas1() const;
    QSlider *Slider1() const;
    QTextEdit *TextArea1() const;

    // Shows a family: the label's text and the sheet's font (an empty name changes nothing).
    void setFamily(const QString &family);
    // The family the sheet's text is set in.
    QString family() const { return m_family; }

    // Prints the sheet on one page.
    void Canvas1_Action();
    void Slider1_ValueChanged();

    // The sheet's text: the keyboard's characters, lines separated by carriage returns.
    static const char *const kSheetText;
    // Printed lines are centred in a column this wide that starts at the left margin.
    static constexpr double kColumnLeft = 50;
    static constexpr double kColumnWidth = 500;
    static constexpr int kPrintSize = 32;
    // Where a printed line of that width starts: centred in the column, never left of it.
    static double printedLineLeft(double width);

protected:
    void eventOpen() override { Event_Open(); }
    void Event_Open();

private:
    // The largest size up to the slider's largest at which the whole sheet shows in the family.
    int firstSize(const QString &family) const;
    // Shows the sheet in the family's own font at that size (held while it shows).
    void showInFont(int size);

    QString m_family;
    QFont m_shownFont; // the loaded font the sheet is laid out in
    bool m_fileFound = true;
    bool m_sizeChosen = false; // the user moved the slider
};

// The character sheet's layout table.
const platform::LayoutTable &charSheetWindowLayout();
