// The end of the desktop session and SIGTERM, delivered as the toolkit's end-of-session event.
//
// GTK raises no end-of-session event of its own. We register with the session manager over XSMP
// (every desktop's session manager speaks it) and treat its "save yourself before shutdown" and
// "die" as the end of the session; SIGTERM and SIGINT are taken the same way. Each raises
// wxEVT_QUERY_END_SESSION on the application object, on the user-interface thread, from the
// toolkit's main loop, never inside a signal handler.
#pragma once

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

// Whether a session manager holds our registration now.
bool session_end_connected();

// Undoes install_session_end (tests; a process may simply exit instead).
void remove_session_end();

// Sends wxEVT_QUERY_END_SESSION to wxTheApp at once; true when a handler took it.
bool raise_end_session();

}  // namespace platform
