#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Window;
}

// The printable list's build: every family's name, then the sample phrase in that family,
// appended to the list window under a progress sheet. It works from plain values taken when
// the command starts; the phrase size follows the shared sample size while it runs.
class WysiwygListBuilder
{
public:
    // `families`: the listed families in list order; `words`: the sample phrase.
    WysiwygListBuilder(QStringList families, QString words);

    // Runs the build as a walk of `owner` (the window whose command it is). True when the user
    // cancelled it, false when it ran to its end or another walk was running.
    bool build(platform::Window *owner);

private:
    QStringList m_families;
    QString m_words;
};
