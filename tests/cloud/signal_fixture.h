// The program's own handling of SIGTERM in a test that sends it to itself. The handler only marks
// the end; no loop runs here to deliver it, which is what a request or a wait on the
// user-interface thread meets.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "core/scratch.h"
#include "fake_service.h"
#include "platform/session_end.h"

class SignalsTaken {
public:
    SignalsTaken() { platform::install_session_end(); }
    // A fresh install clears the mark, which would otherwise end every request of the tests after.
    ~SignalsTaken() {
        platform::remove_session_end();
        platform::install_session_end();
        platform::remove_session_end();
    }
    SignalsTaken(const SignalsTaken&) = delete;
    SignalsTaken& operator=(const SignalsTaken&) = delete;

private:
    ScopedEnv no_manager_{"SESSION_MANAGER", std::nullopt};
};

// Sends SIGTERM to this process, from a thread of its own, once `n` requests have reached the
// service and `after` has passed; `sent` is when.
class TermOnceRequested {
public:
    TermOnceRequested(const fake::Service& service, size_t n, std::chrono::milliseconds after)
        : thread_([this, &service, n, after] {
              if (!service.wait_for_requests(n)) return;
              std::this_thread::sleep_for(after);
              sent_ = std::chrono::steady_clock::now();
              kill(getpid(), SIGTERM);
          }) {}
    ~TermOnceRequested() { join(); }
    // When the signal went; nullopt when the requests never came.
    std::optional<std::chrono::steady_clock::time_point> sent() {
        join();
        return sent_;
    }

private:
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    std::optional<std::chrono::steady_clock::time_point> sent_;
    std::thread thread_;
};
