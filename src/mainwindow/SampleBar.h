#pragma once

#include <QObject>
#include <QString>

class AutoButton;
class MainList;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTextEdit;
class QToolButton;
namespace platform {
class DisclosureTriangle;
class Window;
} // namespace platform

// The sample bar under the main list: the sample phrase with "Apply", the info button, the
// disclosure triangle of the character display, the B and I toggles and the size slider with
// its field. A controller over the layout's controls: it writes the sample (text, size, bold
// and italic) into the shared state and asks the window to list again when the style changed.
class SampleBar : public QObject
{
    Q_OBJECT
public:
    // Takes the controls of the window's layout by their names; the sample rows it writes and
    // the selection it keeps in view are those of `mainList`.
    SampleBar(platform::Window *window, MainList *mainList);

    QLineEdit *EditField2() const { return m_phrase; }
    QPushButton *PushButton1() const { return m_apply; }
    QLineEdit *EditField3() const { return m_sizeField; }
    AutoButton *Canvas8() const { return m_info; }
    QLabel *italicLabel() const { return m_italicLabel; }
    platform::DisclosureTriangle *DisclosureTriangle1() const { return m_triangle; }
    QSlider *Slider1() const { return m_slider; }
    QToolButton *boldBtn() const { return m_bold; }
    QToolButton *ItalicBtn() const { return m_italic; }

    // The most characters the phrase holds: the printable list lays it out once for every
    // family, and a much longer phrase held the window for seconds at each.
    static constexpr qsizetype kPhraseLimit = 1000;
    // The phrase's length in characters (a pair of surrogates is one).
    static qsizetype phraseLength(const QString &phrase);
    // The phrase's first kPhraseLimit characters.
    static QString cutToLimit(const QString &phrase);

    // The phrase the sample rows show, and their size in points.
    QString phrase() const;
    int sampleSize() const;
    // B and I apply to the rows listed (not to a listing without sample rows of its own).
    void setStyleEnabled(bool enabled);
    // The height the phrase field needs to show its text whole: the fonts that draw it
    // (fallback fonts of other scripts, emoji, stacked accents) can be taller than its own.
    int phraseHeightNeeded() const;

    void EditField2_TextChange();
    // "Apply": the phrase goes into every sample row, the shared state and the copy field.
    void PushButton1_Action();
    void EditField3_Open();
    void Canvas8_Action();
    void DisclosureTriangle1_Action();
    void Slider1_Open();
    void Slider1_ValueChanged();
    void boldBtn_Action();
    void ItalicBtn_Action();

protected:
    // A paste or a drop into the phrase is measured before the field cuts it to its own most
    // characters (32,767), so that a refusal names the length the paste would have made.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // B or I was toggled (the shared state holds the new style): the list is drawn again.
    void styleChanged();

private:
    // Whether `inserted` put into the phrase (in place of its selection when `replacing`) keeps
    // it within the limit; if not, tells so once the event is over.
    bool phraseTakes(const QString &inserted, bool replacing);
    void tellTooLong(qsizetype length);

    // Makes the phrase field as tall as its text needs (never less than the layout's height),
    // about the middle the layout gives it.
    void fitPhraseHeight();
    // Centres the phrase's ink in the field's contents (of that height) when fonts of other
    // scripts make its line taller than the field's own font's.
    void centrePhraseInk(int contentsHeight);

    platform::Window *m_window;
    MainList *m_mainList;
    QLineEdit *m_phrase;
    QPushButton *m_apply;
    QLineEdit *m_sizeField;
    AutoButton *m_info;
    platform::DisclosureTriangle *m_triangle;
    QSlider *m_slider;
    QToolButton *m_bold;
    QToolButton *m_italic;
    QLabel *m_italicLabel;
    // The hidden copy field: its text follows "Apply" and its size the slider.
    QTextEdit *m_copyField;
    // The phrase field's height in the layout.
    int m_phraseBaseHeight = 0;
};
