#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class Walk;

// How long a script may take before it is stopped and counts as having answered nothing.
constexpr int kScriptTimeoutMs = 30000;

// The executable kept with the program for script `number`: resources/scripts/<number>.
QString scriptPath(int number);

// Runs script `number` with `arguments` as separate arguments (never through a shell) and waits
// for it. Answers its standard output as UTF-8 text, less one trailing line end. A script that is
// missing, cannot start, fails (non-zero exit or a crash) or outlasts `timeoutMs` answers "".
// `input` is its standard input (none when null).
// Given a walk, the wait breathes for it every kScriptBreathMs; once the walk is asked to stop
// (a quit, a close that cancels it, a window of it gone) the script is stopped and answers "".
QString runScript(int number, const QStringList &arguments = {}, int timeoutMs = kScriptTimeoutMs,
                  const QByteArray &input = QByteArray(), Walk *walk = nullptr);

// How long a wait inside a walk holds the events between two breaths.
constexpr int kScriptBreathMs = 20;

} // namespace platform
