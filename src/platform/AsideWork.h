#pragma once

// Work that may take long for reasons outside the program (another program's writer to wait
// for, a file of megabytes to read and write) done on a thread of its own while the GUI thread
// breathes. Includes no widget header.

#include <functional>

namespace platform {

// Runs `work` on a thread of its own and answers once it has ended. Work that ends within 50 ms
// lets no event run; after that the calling GUI thread breathes as a walk does (platform::Walk):
// in the walk in progress, else in a walk of its own, so that every other walk waits, a window
// closed meanwhile goes only after it, and a quit asked meanwhile comes once the work has ended.
// `work` touches no widget and no object of the GUI thread, and is not stopped: it must end by
// itself. Run in place when the caller is not the GUI thread; no events run when no walk can start
// (busy() without a walk in progress).
void runAside(const std::function<void()> &work);

// On the thread of work that runAside() runs: whether the walk it breathes in was asked to stop
// (a quit, mostly). The work is not stopped; work that would begin another round of waiting may
// end instead. False on any other thread.
bool asideStopAsked();

} // namespace platform
