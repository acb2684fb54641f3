#pragma once

// Within the system layer: the end of a run whose window thread can go no further.

#include <functional>

namespace platform::system {

// Ends the process with status as an end from outside ends a busy program: once any write in
// progress has finished (a few seconds at most), output abandoned is removed, cleanUp runs on the
// calling thread, and the process ends at once. An end from outside already under way is let
// finish instead; one asked for meanwhile waits for this.
[[noreturn]] void EndWithoutWindowThread(const std::function<void()>& cleanUp, int status);

} // namespace platform::system
