#pragma once

// How the program ends once its event loop has ended. Includes no widget header.

namespace platform {

// A quit (File > Quit, a quit signal, the last window closed) ends the process within
// kQuitMs of its first ask, whatever a thread of the program is waiting for in the system: a
// font file that is a named pipe (fontconfig opens it and waits for a writer, as fc-list does),
// a folder on a mount that no longer answers, a FUSE file system that hangs. Such a thread
// cannot be stopped or joined, and tearing the application and its static objects down under it
// would wait for it (the threads' owners join them) or pull Qt and fontconfig from under it.
//
// So a thread that does work the end need not finish holds a Leavable while it does it: work
// that only reads (fontconfig's reading of the fonts, a group's file read for a view) or that
// writes only what is made whole or not at all (fontconfig's caches). At the end, finish()
// waits for them for what is left of the quit's time: when they have all ended, the program
// ends as usual (every destructor run, a sanitized build's leak check at exit); when one still
// waits, the process ends there, after the program's own saves (the windows saved what they
// hold as they closed, before the event loop ended), without running the destructors that
// would wait for that thread. A sanitized build checks for leaks first, as its exit would.
// Work that must be finished (a save) holds no Leavable: a quit waits for it as before.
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

    // How many leavable works run now.
    static int leavableRunning();

    // Called by main once the event loop has ended (with what exec() answered). Answers `code`
    // when no leavable work runs, having waited for what is left of the quit's time (at least a
    // moment); else ends the process with `code` and never returns.
    static int finish(int code);

    // From the quit's first ask to the end of the process.
    static constexpr int kQuitMs = 2000;
    // What finish() waits for leavable work to end, counted from the quit's first ask: the
    // rest of the quit's time is left for the ending itself.
    static constexpr int kWaitMs = 1000;
    // What it waits at least, however late it is called.
    static constexpr int kLeastWaitMs = 50;
};

} // namespace platform
