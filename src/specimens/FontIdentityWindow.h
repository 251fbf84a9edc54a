#pragma once

#include "platform/Window.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

// Names the fonts in which pasted styled text is set: the family names of the selected
// characters, each once, in the order they first occur, joined by ", ".
namespace FontIdentityModule {
// Walks the area's selection character by character. Names are compared whole, ignoring
// case; the area's selection is left as the user made it. Lets events run as it goes, and ends
// early when the walk in progress is asked to stop or the area goes.
QString Fonts(QTextEdit *area);
} // namespace FontIdentityModule

class FontIdentityWindow : public platform::Window
{
    Q_OBJECT
public:
    FontIdentityWindow();
    static FontIdentityWindow *instance();
    static FontIdentityWindow *existing();

    QTextEdit *SampleFld() const;
    QPushButton *PushButton3() const;
    QTextEdit *FontNamesFld() const;
    QLabel *Label2() const;
    QLabel *Label1() const;

    // "Identify": the names of the selection's fonts replace the result field's text.
    void PushButton3_Action();
};

// The font identification window's layout table.
const platform::LayoutTable &fontIdentityWindowLayout();
