#include "platform/session_end.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/thread.h>

#include "app/loop.h"
#include "core/scratch.h"
#include "signals_taken.h"

extern char** environ;

namespace {

// Counts the end-of-session events that reach the application object.
struct EndSessionCounter {
    EndSessionCounter() { wxTheApp->Bind(wxEVT_QUERY_END_SESSION, &EndSessionCounter::on_event, this); }
    ~EndSessionCounter() { wxTheApp->Unbind(wxEVT_QUERY_END_SESSION, &EndSessionCounter::on_event, this); }
    void on_event(wxCloseEvent& e) {
        ++events;
        on_main_thread = wxThread::IsMain();
        from_app = e.GetEventObject() == wxTheApp;
        if (then) then();
    }
    std::function<void()> then;  // runs after each event
    int events = 0;
    bool on_main_thread = false;
    bool from_app = false;
};

struct Installed {
    Installed() { platform::install_session_end(); }
    ~Installed() { forget_session_end(); }
};

class SignalTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalTest, SignalRaisesTheEventOnTheUserInterfaceThread) {
    ScopedEnv no_manager("SESSION_MANAGER", std::nullopt);
    EndSessionCounter counter;
    Installed installed;
    const int sig = GetParam();
    // Sent from inside the running loop, as a session's end or `kill` would find the program.
    wxTheApp->CallAfter([sig] { kill(getpid(), sig); });
    run_loop_until([&] { return counter.events > 0; });
    EXPECT_EQ(counter.events, 1);
    EXPECT_TRUE(counter.on_main_thread);
    EXPECT_TRUE(counter.from_app);
    EXPECT_FALSE(platform::take_pending_end_session());
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, SignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

TEST(SessionEnd, UntakenSignalEndsTheMainLoop) {
    ScopedEnv no_manager("SESSION_MANAGER", std::nullopt);
    Installed installed;
    wxTheApp->CallAfter([] { kill(getpid(), SIGTERM); });
    wxTheApp->MainLoop();  // returns only through ExitMainLoop
    // Kept for main(), which raises it again once the main window exists.
    EXPECT_TRUE(platform::take_pending_end_session());
    EXPECT_FALSE(platform::take_pending_end_session());
}

TEST(SessionEnd, SecondSignalEndsTheMainLoopWhenTheFirstDidNot) {
    ScopedEnv no_manager("SESSION_MANAGER", std::nullopt);
    EndSessionCounter counter;  // takes the event but closes nothing
    // Signals that arrive together are seen once; the second comes after the first was taken.
    counter.then = [] { wxTheApp->CallAfter([] { kill(getpid(), SIGTERM); }); };
    Installed installed;
    wxTheApp->CallAfter([] { kill(getpid(), SIGTERM); });
    wxTheApp->MainLoop();
    EXPECT_EQ(counter.events, 1);
}

// Code that holds the user-interface thread (a request, a wait for one) keeps the loop from
// delivering the end; the handler's mark tells it at once, and the loop raises the event later.
TEST(SessionEnd, ASignalIsMarkedAtOnceForWhoeverHoldsTheThread) {
    using namespace std::chrono_literals;
    ScopedEnv no_manager("SESSION_MANAGER", std::nullopt);
    EndSessionCounter counter;
    {
        platform::install_session_end();
        EXPECT_FALSE(platform::session_end_requested());
        EXPECT_FALSE(platform::wait_for_session_end(50ms));
        std::thread sender([] {
            std::this_thread::sleep_for(300ms);
            kill(getpid(), SIGTERM);
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(platform::wait_for_session_end(30s));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        sender.join();
        EXPECT_EQ(counter.events, 0);
        run_loop_until([&] { return counter.events > 0; });
        EXPECT_EQ(counter.events, 1);
        EXPECT_TRUE(counter.on_main_thread);
        platform::remove_session_end();
    }
    // Requests still running after the loop end as well; a fresh start of the watch forgets it.
    EXPECT_TRUE(platform::session_end_requested());
    Installed again;
    EXPECT_FALSE(platform::session_end_requested());
}

TEST(SessionEnd, WithoutSessionManagerOnlyTheSignalsAreConnected) {
    ScopedEnv no_manager("SESSION_MANAGER", std::nullopt);
    EXPECT_FALSE(platform::install_session_end());
    platform::remove_session_end();
    ScopedEnv nobody_there("SESSION_MANAGER", "local/nowhere:/nonexistent/.ICE-unix/1");
    EXPECT_FALSE(platform::install_session_end());
    platform::remove_session_end();
}

// The fake session manager as a child process; its output lines arrive through the loop.
class FakeManager {
public:
    explicit FakeManager(const char* mode) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* argv[] = {const_cast<char*>(FAKE_SESSION_MANAGER), const_cast<char*>(mode), nullptr};
        if (posix_spawn(&pid_, FAKE_SESSION_MANAGER, &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("spawn");
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        fd_ = fds[0];
        GIOChannel* channel = g_io_channel_unix_new(fd_);
        watch_ = g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP), on_output, this);
        g_io_channel_unref(channel);
    }
    ~FakeManager() {
        if (watch_) g_source_remove(watch_);
        close(fd_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    const std::vector<std::string>& lines() const { return lines_; }
    bool has(const std::string& line) const { return std::count(lines_.begin(), lines_.end(), line) > 0; }
    int count(const std::string& line) const { return int(std::count(lines_.begin(), lines_.end(), line)); }
    bool ended() const { return ended_; }

private:
    static gboolean on_output(GIOChannel*, GIOCondition, gpointer data) {
        auto* self = static_cast<FakeManager*>(data);
        char buf[512];
        ssize_t n = read(self->fd_, buf, sizeof buf);
        if (n <= 0) {
            self->ended_ = true;
            self->watch_ = 0;
            return G_SOURCE_REMOVE;
        }
        self->partial_.append(buf, size_t(n));
        for (size_t nl; (nl = self->partial_.find('\n')) != std::string::npos;) {
            self->lines_.push_back(self->partial_.substr(0, nl));
            self->partial_.erase(0, nl + 1);
        }
        return G_SOURCE_CONTINUE;
    }

    pid_t pid_ = 0;
    int fd_ = -1;
    guint watch_ = 0;
    std::string partial_;
    std::vector<std::string> lines_;
    bool ended_ = false;
};

struct ManagerCase {
    const char* mode;
    int saves_done;      // SaveYourselfDone messages the manager receives
    const char* last;    // the manager's line that ends the session
};

class SessionManagerTest : public ::testing::TestWithParam<ManagerCase> {};

TEST_P(SessionManagerTest, EndOfSessionRaisesTheEventOnce) {
    ScratchDir home;
    ScopedEnv own_home("HOME", home.path().string());  // no stray .ICEauthority of the user
    FakeManager manager(GetParam().mode);
    run_loop_until([&] { return !manager.lines().empty() || manager.ended(); });
    ASSERT_FALSE(manager.lines().empty());
    ScopedEnv address("SESSION_MANAGER", manager.lines().front());

    EndSessionCounter counter;
    Installed installed;
    ASSERT_TRUE(platform::session_end_connected());
    const std::string last = GetParam().last;
    run_loop_until([&] { return manager.has(last) || manager.has("lost") || manager.ended(); });

    EXPECT_TRUE(manager.has("registered"));
    EXPECT_TRUE(manager.has(last)) << "the session did not end with " << last;
    EXPECT_EQ(manager.count("done 1"), GetParam().saves_done);
    EXPECT_EQ(manager.count("done 0"), 0);
    // The first request (no shutdown) is a checkpoint; only the end of the session raises it.
    EXPECT_EQ(counter.events, 1);
    // Never restarted by the session: nothing would bring the data back in its place.
    EXPECT_TRUE(manager.has("property RestartStyleHint 3"));
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionManagerTest,
                         ::testing::Values(ManagerCase{"save-then-die", 2, "closed"},
                                           ManagerCase{"die-only", 1, "closed"},
                                           // The event comes from the save before shutdown
                                           // itself: no die follows here.
                                           ManagerCase{"save-then-cancel", 2, "cancelled"}),
                         [](const auto& info) {
                             std::string n = info.param.mode;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
