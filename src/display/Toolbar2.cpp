/*
 * Builds the display window's toolbar of three buttons and turns each button's click into the
 * toolbar's action() signal, carrying that button.
 */
#include "display/Toolbar2.h"

#include "platform/Controls.h"
#include "platform/Picture.h"
#include "shell/ProjectPictures.h"

#include <QAction>
#include <QIcon>

Toolbar2::Toolbar2(QWidget *parent)
    : QToolBar(parent)
{
    platform::setWindowToolbarLook(this);

    // The buttons appear in the order of these calls, since makeButton appends each one.
    Characters = makeButton("Characters", "NewDisplay32");
    Text = makeButton("Text", "NewEditText32");
    Colors = makeButton("Colors", "colorpicker");
}

QAction *Toolbar2::makeButton(const char *name, const char *picture)
{
    auto *button = new QAction(QString::fromLatin1(name), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(true);
    button->setToolTip(QString());
    // A picture that cannot be loaded leaves the button with its caption alone.
    if (platform::PictureRef pic = ProjectPictures::byName(QString::fromLatin1(picture)))
        button->setIcon(platform::pictureIcon(*pic));
    addAction(button);
    // The button itself is passed on, so one slot can tell which was clicked. The toolbar is the
    // connection's context, so the connection ends when the toolbar is destroyed.
    connect(button, &QAction::triggered, this, [this, button] { emit action(button); });
    return button;
}
