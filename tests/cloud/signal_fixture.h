// SIGTERM, sent by a test to itself while a request is with the local stand-in of the service.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "../signals_taken.h"
#include "fake_service.h"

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
