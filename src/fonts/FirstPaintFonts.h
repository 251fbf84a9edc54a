#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace fonts {

// What the first paint of a window calls for, made ready before it, a little at a time between
// turns of the event loop: the names the window shows (labels, buttons, fields, the first rows
// of its lists) in the scripts its fonts lack take fallback families, and each family's first
// load (fontconfig's match, FreeType's face, the shaping tables) and each script's first layout
// would otherwise all come in that one paint. Qt keeps a thread's fonts apart from another's,
// so this is done on the thread that paints: the window's.
class FirstPaintFonts
{
public:
    // A name the window shows, in the font it is drawn in.
    struct Name {
        QString text;
        QFont font;
    };
    // The names `window` shows, as they stand now (hidden controls and rows beyond the first
    // few hundred of a list left out).
    static QList<Name> namesShown(const QWidget *window);

    // Makes ready what drawing `window`'s names calls for, a script at a time in turns of the
    // event loop, then runs `then` (unless `context` has gone by then).
    static void prepare(const QWidget *window, QObject *context, std::function<void()> then);

    // What one turn spends at most, past the script it is on.
    static constexpr int kTurnMs = 20;
    // The rows of a list whose names are looked at.
    static constexpr int kRowsLookedAt = 200;
};

} // namespace fonts
