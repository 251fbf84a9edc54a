#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

// The sheet over the main window while a folder of uninstalled fonts is activated: a line of
// text and a busy bar. Shown without blocking, closed when the listing ends.
class loadingWindow : public platform::Window
{
    Q_OBJECT
public:
    loadingWindow();
    static loadingWindow *instance();
    // The sheet when one is open now, without creating it.
    static loadingWindow *existing();

    QLabel *StaticText1() const;
    QProgressBar *ProgressBar1() const;
};

// The activation sheet's layout table.
const platform::LayoutTable &loadingWindowLayout();
