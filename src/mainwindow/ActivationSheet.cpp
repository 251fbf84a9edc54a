#include "mainwindow/ActivationSheet.h"

#include "mainwindow/FontViewerWindow.h"

loadingWindow::loadingWindow()
    : platform::Window(QStringLiteral("loadingWindow"), FontViewerWindow::existing())
{
    // Titled by what runs under it.
    setWindowTitle(QStringLiteral("Activating Fonts"));
    // A sheet of the main window: it holds the window's input while it is shown.
    setFrame(Sheet);
    setContentSize(393, 107);
    applyLayout(loadingWindowLayout());
    setFixedSize(size());
}

loadingWindow *loadingWindow::instance()
{
    return platform::SharedInstance<loadingWindow>::get();
}

loadingWindow *loadingWindow::existing()
{
    return platform::SharedInstance<loadingWindow>::existing();
}

QLabel *loadingWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
QProgressBar *loadingWindow::ProgressBar1() const { return control<QProgressBar>(QStringLiteral("ProgressBar1")); }
