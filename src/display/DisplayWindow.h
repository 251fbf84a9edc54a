#pragma once

#include "display/TypedCase.h"
#include "platform/Layout.h"
#include "platform/Window.h"

#include <QColor>
#include <QString>

class AutoButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QTextEdit;
class Toolbar2;
namespace platform {
class Canvas;
class RectangleControl;
class UpDownArrows;
} // namespace platform

// The font display window: one editable text shown large in one family, with its own size,
// letter case, alignment, bold, italic and underline, text and background colours, the
// previous and next font of the main list, and the slideshow panel. It follows the main list's
// selection while it is open. One shared instance; closing destroys it.
class displayWindow : public platform::Window
{
    Q_OBJECT
public:
    displayWindow();
    // The open display window, or a new one.
    static displayWindow *instance();
    // The open display window, or nullptr.
    static displayWindow *existing();
    // Shows a family in the display window whenever the program asks for it (a double click in
    // a list), creating the window when none is open. `context` ends the answering.
    static void answerDisplayRequests(QObject *context);

    // The keyboard sample: four rows of keyboard characters joined by carriage returns.
    static const char *const kKeyboardSample;
    // The text the main toolbar's "Display" shows.
    static const char *const kToolbarSample;
    // Alignments of the display text.
    enum Alignment { AlignLeft = 1, AlignCentre = 2, AlignRight = 3 };

    // A case button is rewriting the display text: the text change is not the user's text.
    bool casechange = false;
    // The display text as last typed, pasted or set (never a case rewrite).
    QString presentText;

    // --- Controls, in creation order.
    QTextEdit *EditField1() const;
    QLabel *StaticText1() const;
    platform::RectangleControl *RoundRectangle1() const;
    QCheckBox *CheckBox1() const;
    AutoButton *AutoButton2() const;
    QLabel *StaticText8() const;
    QLabel *StaticText10() const;
    QLabel *StaticText9() const;
    QSlider *Slider1() const;
    QLineEdit *EditField11() const;
    QSlider *Slider2() const;
    QLineEdit *EditField2() const;
    QRadioButton *RadioButton2() const;
    QRadioButton *RadioButton1() const;
    Toolbar2 *Toolbar21() const;
    QRadioButton *RadioButton4() const;
    platform::UpDownArrows *UpDownArrows1() const;
    platform::Canvas *Canvas1() const;
    platform::Canvas *alignLeftIcon() const;
    platform::Canvas *alignCenterIcon() const;
    platform::Canvas *alignRightIcon() const;
    platform::Canvas *Canvas3() const;
    platform::Canvas *boldOnIcon() const;
    platform::Canvas *ItalicOnIcon() const;
    platform::Canvas *underlineOnIcon() const;

    // --- The display text as callers set and read it. Every setting covers the whole text.
    // The family the text is drawn in (drawn in that family alone, never through another
    // font); a name that is not installed resolves to an installed family.
    void setTextFont(const QString &family);
    QString textFont() const;
    // The family shown: the window's title names it and the text is drawn in it. A family
    // whose file was removed after the listing is named with "(file not found)" and its text
    // is not shown (never drawn in another font) until a family with its file is shown.
    void showFamilyText(const QString &family);
    // Replaces the text, keeping the font, size, styles and colour of its first character.
    void setDisplayText(const QString &text);
    QString displayText() const;
    void setTextAlignment(int alignment);
    int textAlignment() const;
    // Size in points (drawn as pixels) of the whole text, or of the selected characters.
    void setTextSize(int size);
    void setSelTextSize(int size);
    // The size of the character at `position` (0: the first).
    int textSizeAt(int position = 0) const;
    bool textBold() const;
    bool textItalic() const;
    bool textUnderline() const;
    void setTextBold(bool on);
    void setTextItalic(bool on);
    void setTextUnderline(bool on);
    QColor textColorAt(int position = 0) const;
    QColor backColor() const;
    // The family shown: the window's title and the text's font; the text scrolls to the top.
    void showFamily(const QString &family);
    // Shows the first line of the text at the top (the caret before it).
    void scrollToTop();
    // The main toolbar's "Display": the family with the toolbar's sample, centred, or the
    // "System" font with the text left as it is when there is no family; then the window shows.
    void showToolbarSample(const QString &family);
    // Shows the window and brings it to the front.
    void bringUp();

    // --- Handlers.
    void EditField1_Open();
    void EditField1_TextChange();
    void CheckBox1_Action();
    void AutoButton2_open();
    void AutoButton2_Action();
    void Slider1_ValueChanged();
    void Slider2_ValueChanged();
    void RadioButton2_Action();
    void RadioButton1_Action();
    void Toolbar21_Action(QAction *item);
    void RadioButton4_Action();
    void UpDownArrows1_Down();
    void UpDownArrows1_Up();
    bool Canvas1_MouseDown(int x, int y);
    bool alignLeftIcon_MouseDown(int x, int y);
    bool Canvas3_MouseDown(int x, int y);
    bool boldOnIcon_MouseDown(int x, int y);
    bool ItalicOnIcon_MouseDown(int x, int y);
    bool underlineOnIcon_MouseDown(int x, int y);

    // --- Window events and menu commands.
    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems(platform::MenuBar *bar);
    void eventEnableMenuItems(platform::MenuBar *bar) override { Event_EnableMenuItems(bar); }
    void AddMenuHandlers();
    bool _EditSelectAll_Action();
    // The item "SlideshowStartSlideshow" of the window's menu bar.
    QAction *SlideshowStartSlideshow() const;

    // --- The slideshow (DisplaySlideshow.cpp).
    // Starts the slideshow when it is stopped, stops it when it runs.
    void doSlideshow();
    bool slideshowRunning() const { return m_running; }
    // The timer period for a delay field's text, in milliseconds: the seconds times 1000, at
    // least a quarter second.
    static int slideshowPeriod(const QString &delayText);
    static constexpr int kShortestPeriod = 250;

protected:
    void eventOpen() override { Event_Open(); }
    void eventClose() override { Event_Close(); }

private:
    void CreateControls();
    void connectControlEvents();
    void followCatalogue();
    // A case button: the text rewritten once while `casechange` holds.
    void rewriteCase(QRadioButton *button, int which);
    // Shows the one alignment highlight that names the text's alignment.
    void showAlignmentHighlight();
    // Shows the highlight of one style and sets the style.
    void setStyle(int which, bool on);
    // Start and stop; a closing stop neither retitles nor shows the window.
    void runSlideshow(bool closing);
    // The run state and the picture that shows it.
    void setRunning(bool running);
    // The main list's selected family becomes the text's font and the title ("" when none).
    void showSelectedFamily();

    bool m_running = false;
    // The text as it stood after the last change, to tell a change of the text from a change
    // of its styles only.
    QString m_lastText;
    // The text as typed beside the text shown, so that an edit made while a case button's
    // rewrite shows keeps the case the rest was typed in.
    TypedCase m_typedCase;
    // The last change of the text the document told: where, and how many characters went and
    // came (none told: from -1).
    struct Change {
        int from = -1;
        int removed = 0;
        int added = 0;
    };
    Change m_change;
};

// The display window's layout table.
const platform::LayoutTable &displayWindowLayout();
