#pragma once

// How the program ends once its event loop has ended. Includes no widget header.

namespace platform {

// A quit (File > Quit, a quit signal, the last window closed) ends the process within two
// seconds of its first ask, even while a thread of the program waits in the system for good: on
// a font file that is a named pipe (fontconfig opens it and waits for a writer, as fc-list
// does), on a folder of a mount that no longer answers, on a FUSE file system that hangs. Such
// a thread cannot be stopped or joined, and tearing the application and its static objects down
// under it would wait for it (the threads' owners join them) or pull Qt and fontconfig from
// under it.
//
// So a thread that does work the end need not finish holds a Leavable while it does it: work
// that only reads (fontconfig's reading of the fonts, a group's file read for a view) or that
// writes only what is made whole or not at all (fontconfig's caches). At the end, finish()
// waits for them until kWaitMs after the quit's first ask: when they have all ended, the
// program ends as usual (every destructor run, a sanitized build's leak check at exit); when
// one still runs, the process ends there, after the program's own saves (the windows saved
// what they hold as they closed, before the event loop ended), without running the destructors
// that would wait for that thread; a sanitized build checks for leaks first, as its exit would.
// Work that must be finished holds no Leavable, and the quit waits for it as before: a save
// (its walk defers the quit), the PDF writer's end, and anything the main thread itself does.
class ProgramEnd
{
public:
    // Held on a thread for as long as it does leavable work; `what` names the work in the
    // message when the end leaves it (a literal: it is kept, not copied).
    class Leavable
    {
    public:
        explicit Leavable(const char *what);
        ~Leavable();
        Leavable(const Leavable &) = delete;
        Leavable &operator=(const Leavable &) = delete;

    private:
        const char *m_what;
    };

    // A quit was asked: the quit's time counts from the first ask.
    static void quitAsked();
    // Forgets the quit (a test runs the program again after one).
    static void forgetQuit();

    // Called by main once the event loop has ended (with what exec() answered). Answers `code`
    // when no leavable work runs, having waited for what is left of the quit's time (at least a
    // moment); else ends the process with `code` and never returns.
    static int finish(int code);

    // What finish() waits for leavable work to end, counted from the quit's first ask: the
    // rest of its two seconds is left for the ending itself.
    static constexpr int kWaitMs = 1000;
    // What it waits at least, however late it is called.
    static constexpr int kLeastWaitMs = 50;
};

} // namespace platform
