// Waiting in the toolkit's loop for something read from the X server.
#pragma once

#include <functional>

#include <wx/stopwatch.h>

#include "loop.h"

// Runs the loop until `done` holds or `limit_ms` have gone, and says whether it held. `done` is
// asked every 50 ms only: the toolkit paints at a lower priority than the loop's timer, and a
// check that takes as long as the timer's period would keep every window from painting.
inline bool poll_until(const std::function<bool()>& done, long limit_ms = 10000) {
    wxStopWatch waited;
    long asked = -50;
    bool met = false;
    run_loop_until([&] {
        if (waited.Time() - asked < 50) return false;
        asked = waited.Time();
        met = done();
        return met || waited.Time() > limit_ms;
    });
    return met;
}
