#pragma once

#include "platform/Controls.h"
#include "platform/Window.h"

// The sheet the printable list's build shows: the family being added, a count and a bar.
class progressWindow : public platform::Window
{
    Q_OBJECT
public:
    progressWindow();
    static progressWindow *instance();
    static progressWindow *existing();

    QProgressBar *ProgressBar1() const;
    QLabel *StaticText1() const;
    QLabel *StaticText2() const;
    QLabel *StaticText3() const;
    QLabel *StaticText4() const;
    platform::Canvas *Canvas1() const;
};

// The progress sheet's layout table.
const platform::LayoutTable &progressWindowLayout();
