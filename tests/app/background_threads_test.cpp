#include "app/background_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

TEST(BackgroundThreads, JoinWaitsForADelayedCall) {
    std::atomic<bool> ran{false};
    background::start_after(std::chrono::milliseconds(200), "test", [&] { ran = true; });
    EXPECT_EQ(background::pending(), 1u);
    background::join_all();
    EXPECT_TRUE(ran);
    EXPECT_EQ(background::pending(), 0u);
}

TEST(BackgroundThreads, AThrowingThreadDoesNotEndTheProcess) {
    std::atomic<int> after{0};
    background::start("throws", [] { throw std::runtime_error("boom"); });
    background::start("fine", [&] { after = 1; });
    background::join_all();
    EXPECT_EQ(after, 1);
}

TEST(BackgroundThreads, AThreadStartedWhileJoiningIsJoinedToo) {
    std::atomic<bool> inner{false};
    background::start("outer", [&] { background::start("inner", [&] { inner = true; }); });
    background::join_all();
    EXPECT_TRUE(inner);
    EXPECT_EQ(background::pending(), 0u);
}

}  // namespace
