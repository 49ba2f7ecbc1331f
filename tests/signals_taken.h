// The program's own handling of SIGTERM in a test that sends the signal to itself. The handler
// only marks the end of the session; no loop runs here to deliver it, which is what code holding
// the user-interface thread meets.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/session_end.h"

// Undoes install_session_end and clears the mark of an end that a test sent, which would otherwise
// end every request and wait of the tests after (a fresh install clears it).
inline void forget_session_end() {
    platform::remove_session_end();
    platform::install_session_end();
    platform::remove_session_end();
}

// The signals only: a session manager of the machine's must not take the registration.
class SignalsTaken {
public:
    SignalsTaken() {
        if (const char* address = std::getenv("SESSION_MANAGER")) manager_ = address;
        unsetenv("SESSION_MANAGER");
        platform::install_session_end();
    }
    ~SignalsTaken() {
        forget_session_end();
        if (manager_) setenv("SESSION_MANAGER", manager_->c_str(), 1);
    }
    SignalsTaken(const SignalsTaken&) = delete;
    SignalsTaken& operator=(const SignalsTaken&) = delete;

private:
    std::optional<std::string> manager_;
};
