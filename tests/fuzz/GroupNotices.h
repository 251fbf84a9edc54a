#pragma once

// What the program tells the user about groups besides an edit's own answer (a change of its
// own that another program's save undid, lines of another program that were lost), as a copy of
// the fuzzer logs it. The one place that knows how the program tells it.

#include <QString>
#include <QStringList>

#include <functional>

namespace fuzz {

struct ToldNotice {
    // "Undone", "LinesLost", "SaveReplaced", or "Message" for any other message shown.
    QString kind;
    QString group;
    QString path;
    // Undone: the families; LinesLost: the lines.
    QStringList names;
    // Undone: the change undone was an add (else a removal).
    bool added = false;
    QString text;
    // How many names the message left unnamed ("and 12 more").
    int unnamed = 0;
};

// Calls `tell` with every notice the program gives from now on (in place of showing it).
void followGroupNotices(const std::function<void(const ToldNotice &)> &tell);

} // namespace fuzz
