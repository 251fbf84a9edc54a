#pragma once

#include "platform/Window.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

// Names the fonts in which pasted styled text is set: the family names of the selected
// characters, each once, in the order they first occur, joined by ", ".
namespace FontIdentityModule {
// Walks the area's selection run by run (a run: characters of one format). Names are compared
// whole, ignoring case; the area's selection is left as the user made it. Lets events run as
// it goes, telling `progress` the part done (0 to 1) each time; ends early when `progress`
// answers false, when the walk in progress is asked to stop, or when the area goes.
QString Fonts(QTextEdit *area, const std::function<bool(double)> &progress = {});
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

    // What the result field shows while a long walk runs (%1: percent done), and after the
    // cancel key stopped it (%1: the names found so far).
    static const QString kProgressText;
    static const QString kStoppedText;
};

// The font identification window's layout table.
const platform::LayoutTable &fontIdentityWindowLayout();
