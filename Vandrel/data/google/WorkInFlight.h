#pragma once

#include <chrono>

namespace vandrel {

// Work that must not be cut short when the application quits: a change the
// student asked for, on its way to Google with what follows it, or the
// revocation of a sign-out. One piece is counted for as long as its
// WorkInFlight lives. Used on the main thread only.
class WorkInFlight
{
public:
    WorkInFlight();
    ~WorkInFlight();
    WorkInFlight(const WorkInFlight &) = delete;
    WorkInFlight &operator=(const WorkInFlight &) = delete;

    // Pieces begun and not yet ended.
    static int count();
    // Runs the event loop until no piece is left, at most `limit` (each
    // request gives up after its own time-out); whether none is left. The
    // application calls it on its way out, however it is quit.
    static bool waitUntilDone(std::chrono::milliseconds limit);
};

} // namespace vandrel
