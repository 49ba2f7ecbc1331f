#include "app/background_threads.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "signals_taken.h"

namespace {

TEST(BackgroundThreads, JoinWaitsForADelayedCall) {
    std::atomic<bool> ran{false};
    background::start_after(std::chrono::milliseconds(200), "test", [&] { ran = true; });
    EXPECT_EQ(background::pending(), 1u);
    background::join_all();
    EXPECT_TRUE(ran);
    EXPECT_EQ(background::pending(), 0u);
}

// The delayed update check must not hold the exit after a session's end for the rest of its
// delay, nor run then: its request would fail and be recorded as a failed check.
TEST(BackgroundThreads, TheEndOfTheSessionCutsADelayShort) {
    SignalsTaken signals;
    std::atomic<bool> ran{false};
    background::start_after(std::chrono::seconds(60), "test", [&] { ran = true; });
    const auto start = std::chrono::steady_clock::now();
    kill(getpid(), SIGTERM);
    background::join_all();
    EXPECT_FALSE(ran);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// An exception escaping a std::thread would terminate the process, so reaching the check is half
// the test.
TEST(BackgroundThreads, AThrowingThreadDoesNotEndTheProcess) {
    std::atomic<int> after{0};
    background::start("throws", [] { throw std::runtime_error("boom"); });
    background::start("fine", [&] { after = 1; });
    background::join_all();
    EXPECT_EQ(after, 1);
}

// The inner thread may register while join_all already waits for the outer one, so a single pass
// over the initial threads would miss it.
TEST(BackgroundThreads, AThreadStartedWhileJoiningIsJoinedToo) {
    std::atomic<bool> inner{false};
    background::start("outer", [&] { background::start("inner", [&] { inner = true; }); });
    background::join_all();
    EXPECT_TRUE(inner);
    EXPECT_EQ(background::pending(), 0u);
}

TEST(BackgroundThreads, TheHandleTellsWhenTheWorkHasEnded) {
    std::atomic<bool> go{false};
    // The flag holds the work open, so the unfinished check cannot race with its end.
    const background::Handle h = background::start("held", [&] {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::runtime_error("ends all the same");
    });
    EXPECT_TRUE(h.started());
    EXPECT_FALSE(h.finished());
    go = true;
    while (!h.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The next start joins the ended thread instead of keeping it to the end of the run.
    background::start("next", [] {});
    // Only "next" counts, even if it has already ended, because it is not joined yet.
    EXPECT_EQ(background::pending(), 1u);
    background::join_all();
    const background::Handle never;
    EXPECT_FALSE(never.started());
    EXPECT_TRUE(never.finished());
}

}  // namespace
