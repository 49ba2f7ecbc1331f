// The end of the desktop session and SIGTERM, delivered as the toolkit's end-of-session event.
//
// GTK raises no end-of-session event of its own. We register with the session manager over XSMP
// (every desktop's session manager speaks it) and treat its "save yourself before shutdown" and
// "die" as the end of the session; SIGTERM and SIGINT are taken the same way. Each raises
// wxEVT_QUERY_END_SESSION on the application object, on the user-interface thread, from the
// toolkit's main loop, never inside a signal handler. The handler only marks the end and wakes
// the loop, so that code holding the user-interface thread (a request, a wait) can see the mark
// and give way at once.
#pragma once

#include <chrono>

namespace platform {

// Installs the signal sources and, when SESSION_MANAGER names one, registers with the session
// manager. Call once, after the toolkit is initialised; from then on SIGTERM no longer ends the
// process by itself. Returns whether a session manager took
// the registration; without one only the signals are connected.
bool install_session_end();

// Whether an end arrived that no handler took (it came while the main window was still being
// built, a first-use question open); clears the mark. Such an end closes the open modal dialogs
// at once, and main() raises the event again once the window can take it.
bool take_pending_end_session();

// Whether the session is ending: a signal or the session manager's end has arrived since
// install_session_end. From then on nobody is there to answer a question.
bool session_ending();

// Whether the end of the session has been asked for: from the moment a signal arrives (its
// handler sets the mark) or the session manager's end is taken. Any thread may ask. The mark
// outlives remove_session_end, so that requests still running after the event loop end too;
// install_session_end clears it.
bool session_end_requested();

// Sleeps for `limit`, or less when the end of the session is asked for meanwhile; returns
// session_end_requested(). Meant for waits on the user-interface thread, where the loop that
// would deliver the end cannot run.
bool wait_for_session_end(std::chrono::milliseconds limit);

// Whether a session manager holds our registration now.
bool session_end_connected();

// Undoes install_session_end (tests; a process may simply exit instead).
void remove_session_end();

// Sends wxEVT_QUERY_END_SESSION to wxTheApp at once; true when a handler took it.
bool raise_end_session();

}  // namespace platform
