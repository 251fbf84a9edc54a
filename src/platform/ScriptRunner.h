#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// How long a script may take before it is stopped and counts as having answered nothing.
constexpr int kScriptTimeoutMs = 30000;

// The executable kept with the program for script `number`: resources/scripts/<number>.
QString scriptPath(int number);

// Runs script `number` with `arguments` as separate arguments (never through a shell) and waits
// for it. Answers its standard output as UTF-8 text, less one trailing line end. A script that is
// missing, cannot start, fails (non-zero exit or a crash) or outlasts `timeoutMs` answers "".
// `input` is its standard input (none when null).
QString runScript(int number, const QStringList &arguments = {}, int timeoutMs = kScriptTimeoutMs,
                  const QByteArray &input = QByteArray());

} // namespace platform
