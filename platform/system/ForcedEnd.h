#pragma once

// Within the system layer: the end of a run whose window thread can go no further.

#include <functional>

namespace platform::system {

// Ends the process as an end from outside ends a busy program: once any write in progress has
// finished (a few seconds at most), output abandoned is removed, cleanUp runs on the calling
// thread and gives the status, and the process ends at once with it. An end from outside already
// under way is let finish instead; one asked for meanwhile waits for this. Past the run, a
// shutdown under way on another thread is let finish first (a few seconds at most), so that
// cleanUp finds what holds once it is done.
[[noreturn]] void EndWithoutWindowThread(const std::function<int()>& cleanUp);

} // namespace platform::system
