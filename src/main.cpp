#include "shell/App.h"

int main(int argc, char **argv)
{
    _EarlyStartup();
    App app(argc, argv);
    App::setApplicationName(QStringLiteral("Quillory"));
    App::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    app.start();
    return app.exec();
}
