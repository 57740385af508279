#pragma once
// A request from the system to end the program (a logout or shut-down of the desktop sends
// SIGTERM on Linux): handed to the program on its user-interface thread, between two events,
// so that the program can end as its own exit command ends it. A hard kill cannot be caught.

#include <functional>

namespace kqz {

// Calls `onRequest` on the thread that runs the event loop when the system asks the program to
// end. Installed once; a later call replaces the function. Does nothing where the system has no
// such request.
void installTerminationRequestHandler(std::function<void()> onRequest);

} // namespace kqz
