// Running the toolkit's event loop from a test until something has happened.
#pragma once

#include <functional>

#include <wx/evtloop.h>
#include <wx/timer.h>

// Runs a loop of its own until done() holds, looking every few milliseconds. There is no time
// limit here: a condition that never comes is caught by the test's time-out.
inline void run_loop_until(const std::function<bool()>& done) {
    if (done()) return;
    wxGUIEventLoop loop;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (done()) loop.Exit();
    });
    poll.Start(5);
    loop.Run();
}
