#include "mainwindow/FontViewerWindow.h"

void FontViewerWindow::connectFolderEvents()
{
}
