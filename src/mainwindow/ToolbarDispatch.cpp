#include "mainwindow/FontViewerWindow.h"

void FontViewerWindow::connectToolbarAndMenus()
{
}
