#include "specimens/ProgressWindow.h"

#include "platform/Application.h"

progressWindow::progressWindow()
    : platform::Window(QStringLiteral("progressWindow"))
{
    // Titled by what runs under it.
    setWindowTitle(QStringLiteral("Building WYSIWYG List"));
    setFrame(Sheet);
    setContentSize(340, 115);
    setMinimumContentSize(64, 64);
    applyLayout(progressWindowLayout());
    Canvas1()->setFocusPolicy(Qt::NoFocus);
    // Over the top of the window in front (the one whose command it shows), where a sheet
    // would hang; else where the desktop puts it.
    auto *app = platform::Application::instance();
    platform::Window *front = app ? app->frontmostWindow() : nullptr;
    if (front && front != this && front->isVisible()) {
        const QRect frame = front->frameGeometry();
        move(frame.center().x() - width() / 2, front->geometry().top());
    }
}

progressWindow *progressWindow::instance()
{
    return platform::SharedInstance<progressWindow>::get();
}

progressWindow *progressWindow::existing()
{
    return platform::SharedInstance<progressWindow>::existing();
}

QProgressBar *progressWindow::ProgressBar1() const { return control<QProgressBar>(QStringLiteral("ProgressBar1")); }
QLabel *progressWindow::StaticText1() const { return control<QLabel>(QStringLiteral("StaticText1")); }
QLabel *progressWindow::StaticText2() const { return control<QLabel>(QStringLiteral("StaticText2")); }
QLabel *progressWindow::StaticText3() const { return control<QLabel>(QStringLiteral("StaticText3")); }
QLabel *progressWindow::StaticText4() const { return control<QLabel>(QStringLiteral("StaticText4")); }
platform::Canvas *progressWindow::Canvas1() const { return control<platform::Canvas>(QStringLiteral("Canvas1")); }
