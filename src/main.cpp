#include "platform/ProgramEnd.h"
#include "shell/App.h"

int main(int argc, char **argv)
{
    _EarlyStartup();
    App app(argc, argv);
    App::setApplicationName(QStringLiteral("Quillory"));
    App::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));
    app.start();
    // The windows saved what they hold as they closed; a thread still waiting in the system
    // does not keep the process (ProgramEnd).
    return platform::ProgramEnd::finish(app.exec());
}
