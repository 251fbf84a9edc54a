#pragma once

#include <QToolBar>

class QAction;

// The display window's toolbar: three push buttons, "Characters", "Text" and "Colors", each
// an action named like its caption and held in the member of that name. A click raises
// action() with the button.
class Toolbar2 : public QToolBar
{
    Q_OBJECT
public:
    explicit Toolbar2(QWidget *parent = nullptr);

    QAction *Characters = nullptr;
    QAction *Text = nullptr;
    QAction *Colors = nullptr;

signals:
    void action(QAction *item);

private:
    QAction *makeButton(const char *name, const char *picture);
};
