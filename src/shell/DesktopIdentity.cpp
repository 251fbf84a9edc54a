/*
 * Names the program to the desktop: sets the desktop entry id and builds one window icon from
 * every application picture the resources hold.
 */
#include "shell/DesktopIdentity.h"

#include "shell/ProjectPictures.h"

#include <QGuiApplication>
#include <QIcon>

namespace DesktopIdentity {

QString desktopId()
{
    return QStringLiteral("org.quillory.Quillory");
}

void apply()
{
    QGuiApplication::setDesktopFileName(desktopId());
    QIcon icon;
    // A size that is absent gives a null picture and is skipped, so the icon holds only the sizes
    // that exist.
    for (const platform::PictureRef &picture :
         {ProjectPictures::appicon64(), ProjectPictures::appicon96(), ProjectPictures::appicon128()}) {
        if (picture)
            icon.addPixmap(*picture);
    }
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

} // namespace DesktopIdentity
