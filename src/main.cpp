#include "platform/FontKit.h"
#include "shell/App.h"

int main(int argc, char **argv)
{
    _EarlyStartup();
    App app(argc, argv);
    App::setApplicationName(QStringLiteral("Quillory"));
    App::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    // A concrete installed family for the interface, so nothing asks Qt for a missing one.
    platform::FontKit &kit = platform::FontKit::instance();
    App::setFont(kit.fontFor(kit.defaultFamily()));
    _NewAppInstance(&app);
    _ApplicationAddMenuHandlers(&app);
    // Closing the last visible window quits, whichever window it is.
    app.setQuitsWithLastWindow(true);
    app.scheduleOpen();
    return app.exec();
}
