// The built program (its test copy, driven_program.cpp) waiting on the web service when the
// session ends: SIGTERM while a reply drips in must end it within a second or two, with both data
// files saved. Session managers kill soon after their notice, and then the close never saves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../cloud/fake_service.h"
#include "program_folder.h"
#include "core/files.h"
#include "core/pickle.h"
#include "core/value.h"

extern char** environ;

namespace fs = std::filesystem;
using core::Value;
using Clock = std::chrono::steady_clock;

namespace {

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

Value task_row() {
    core::List slots(19, Value(""));
    slots[0] = Value("写周报");
    slots[1] = Value("待处理");
    slots[2] = Value("7");
    slots[3] = Value("2");
    slots[12] = Value("aaaaaaaa-0000-4000-8000-000000000001");
    slots[13] = Value(1700000000);
    slots[18] = Value(1700000000);
    return Value::list(std::move(slots));
}

struct Case {
    const char* what;
    const char* press;  // nullptr: nothing is pressed
    bool account;       // an account name and its digest are stored
    bool keep_sync;
    const char* page;   // the page whose reply drips
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }
};

class CloudRequestEnd : public ProgramFolder, public testing::WithParamInterface<Case> {
protected:
    CloudRequestEnd() : ProgramFolder("orvanta-e2e-cloud", ORVANTA_DRIVEN_EXE) {}

    void start(const Case& c) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            const size_t eq = kv.find('=');
            env[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
        }
        // Nothing outside the test: no session manager, no session bus, no user configuration.
        for (const char* name : {"SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                                 "LC_ALL"})
            env.erase(name);
        env["HOME"] = (dir / "home").string();
        env["LANG"] = "C";
        env["ORVANTA_TEST_SERVICE_URL"] = service.base_url();
        env["ORVANTA_TEST_SERVICE_CA"] = service.ca_file();
        if (c.press) env["ORVANTA_TEST_PRESS"] = c.press;
        std::vector<std::string> flat;
        for (const auto& [k, v] : env) flat.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : flat) envp.push_back(s.data());
        envp.push_back(nullptr);

        const std::string log = (dir / "run.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string exe = (dir / "orvanta").string();
        char* argv[] = {exe.data(), nullptr};
        const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid = -1;
    }

    fake::Service service;
};

TEST_P(CloudRequestEnd, SigtermEndsTheWaitAndTheCloseSavesAtOnce) {
    const Case& c = GetParam();
    Value settings = Value::dict();
    settings.as_dict().set("user_id", Value(c.account ? "alice" : ""));
    // A clear digest, as earlier versions stored it.
    settings.as_dict().set("password", Value(c.account ? "5c041ce1d64a3b1603556f3edaaa867b" : ""));
    settings.as_dict().set("keep_sync", Value(c.keep_sync));
    settings.as_dict().set("auto_check_update", Value(false));
    core::write_file_atomic(dir / "tasks.t", core::pickle::encode(Value::list({task_row()})));
    core::write_file_atomic(dir / "settings.t", core::pickle::encode(settings));

    // One byte every 0.8 s: never silent for the wait, and longer than the whole request's bound.
    fake::Reply drip;
    drip.status = 200;
    drip.body = std::string(64, ' ');
    drip.mode = fake::Reply::Mode::drip;
    drip.seconds = 0.8;
    service.script(c.page, drip);

    start(c);
    ASSERT_GT(pid, 0);
    bool asked = false;  // up to a minute: a start on a loaded machine is slow
    for (int i = 0; i < 3 && !asked; ++i) asked = service.wait_for_requests(1);
    ASSERT_TRUE(asked) << log();
    ASSERT_EQ(service.requests()[0].page, c.page) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a few bytes into the reply
    const ino_t tasks_before = inode_of(dir / "tasks.t");
    const ino_t settings_before = inode_of(dir / "settings.t");

    const auto sent = Clock::now();
    kill(pid, SIGTERM);
    const int status = wait_for_exit(std::chrono::seconds(60));
    const std::chrono::duration<double> took = Clock::now() - sent;
    ASSERT_EQ(status, 0) << log();
    EXPECT_LT(took.count(), 3.0) << "the program ended " << took.count() << " s after SIGTERM\n" << log();

    // The close wrote both files anew (a save replaces the file).
    EXPECT_NE(inode_of(dir / "tasks.t"), tasks_before);
    EXPECT_NE(inode_of(dir / "settings.t"), settings_before);
    const Value saved = core::pickle::decode(read_bytes(dir / "settings.t"));
    ASSERT_TRUE(saved.is_dict());
    // A log-in the end cut short stored no account.
    EXPECT_EQ(saved.as_dict().at("user_id"), Value(c.account ? "alice" : ""));
    EXPECT_EQ(core::pickle::decode(read_bytes(dir / "tasks.t")).size(), 1u);
    EXPECT_EQ(service.requests().size(), 1u) << "nothing more was asked once the session ended";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, CloudRequestEnd,
    testing::Values(Case{"the log-in's request on the window's thread", "login", false, false, "check_sign_in.html"},
                    Case{"the immediate sync's wait on the window's thread", "sync", true, false, "get_task_list.html"},
                    Case{"a background sync, joined after the loop", nullptr, true, true, "get_task_list.html"}),
    [](const auto& info) {
        const std::string press = info.param.press ? info.param.press : "background";
        return press == "login" ? std::string("LogIn") : press == "sync" ? std::string("ImmediateSync")
                                                                          : std::string("BackgroundSync");
    });

}  // namespace
