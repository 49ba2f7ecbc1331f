// The built program in a prepared folder of its own: started under the test's display with its
// own HOME, ended by SIGTERM as a session end would, and its data files read back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/constants.h"
#include "core/files.h"
#include "core/focus_store.h"
#include "core/pickle.h"
#include "core/value.h"
#include "platform/data_protection.h"

#include "program_folder.h"

namespace fs = std::filesystem;
using core::Value;

namespace {

std::string command_output(const std::string& cmd) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
    return out;
}

Value row(std::vector<Value> slots) { return Value::list(core::List(slots.begin(), slots.end())); }

bool is_uuid4(const Value& v) {
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return v.is_str() && std::regex_match(v.as_str(), form);
}

class EndSessionTest : public ProgramFolder {
protected:
    EndSessionTest() : ProgramFolder("orvanta-e2e", ORVANTA_EXE) {}

    void SetUp() override {
        ProgramFolder::SetUp();
        // The protection key of the program's user lives below this HOME; reading back uses it.
        setenv("HOME", (dir / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }

    void start() {
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // LANG=C as many session managers start programs: the Chinese texts must survive it.
            setenv("LANG", "C", 1);
            unsetenv("LC_ALL");
            unsetenv("SESSION_MANAGER");
            const std::string log = (dir / "run.log").string();
            if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr)) _exit(126);
            const std::string exe = (dir / "orvanta").string();
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // Polls the display's window tree for the main window's title.
    bool wait_for_window() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (command_output("xwininfo -root -tree 2>/dev/null").find(core::C_TITLE) != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    // SIGTERM, then the exit status; -1 when the program does not end.
    int terminate_and_wait() {
        if (pid <= 0) return -1;  // kill(-1, …) would reach every process we may signal
        kill(pid, SIGTERM);
        return wait_for_exit(std::chrono::seconds(60));
    }
};

TEST_F(EndSessionTest, SigtermSavesTheFilesInTheFormTheLoadGives) {
    const std::string long_note(70000, 'n');  // past a pickle frame: written outside any frame
    const std::string long_text = std::string(30000, 'x') + "长文本";
    const std::string digest = "5f4dcc3b5aa765d61d8327deb882cf99";
    const Value tasks = Value::list({
        // An old 14-slot row with the old word for to-do.
        row({Value("旧任务"), Value("待完成"), Value("5"), Value("3"), Value("10"), Value(long_note), Value(""),
             Value(""), Value(""), Value(""), Value(""), Value("工作"), Value("aaaaaaaa-0000-4000-8000-000000000001"),
             Value(1600000000)}),
        // The old word for on hold, a sample identity and an empty stamp.
        row({Value("暂停的"), Value("暂停顿"), Value("7"), Value("2"), Value("0"), Value(""), Value(""), Value(""),
             Value(""), Value(""), Value(""), Value("工作"), Value(core::C_SAMPLE_UUIDS[0]), Value("")}),
        // An empty identity; a float stamp stays a float.
        row({Value("空标识"), Value("已完成"), Value("7"), Value("2"), Value("100"), Value(""), Value(""), Value(""),
             Value(""), Value(""), Value(""), Value(""), Value(""), Value(1650000000.5)}),
        // A new task's 19 slots.
        row({Value("新任务"), Value("待处理"), Value("7"), Value("2"), Value(""), Value(""), Value(""), Value(""),
             Value(""), Value(""), Value(""), Value(""), Value("aaaaaaaa-0000-4000-8000-000000000004"),
             Value(1700000000), Value(""), Value(""), Value(""), Value(""), Value(1700000000)}),
        row({Value("删掉的"), Value("删除"), Value("7"), Value("2"), Value(""), Value(""), Value(""), Value(""),
             Value(""), Value(""), Value(""), Value(""), Value("aaaaaaaa-0000-4000-8000-000000000005"),
             Value(1700000001)}),
    });
    Value settings = Value::dict();
    auto& s = settings.as_dict();
    s.set("tomato_length", Value(30));
    s.set("my_own_key", Value::list({Value(1), Value(2.5), Value("x"), Value(), Value(true)}));
    s.set("start_work_time", Value::tuple({Value(8), Value(30), Value(0)}));
    s.set("long_text", Value(long_text));
    s.set("password", Value(digest));  // an older file's clear digest
    s.set("user_id", Value(""));       // no account: nothing goes to the network
    s.set("filter_name", Value(core::C_FILTER_ALL));
    s.set("local_folders", Value::dict({{"aaaaaaaa-0000-4000-8000-000000000001", Value("/tmp/工作")}}));
    core::write_file_atomic(dir / "tasks.t", core::pickle::encode(tasks));
    core::write_file_atomic(dir / "settings.t", core::pickle::encode(settings));
    const std::string records =
        "[[1700000000.5, 1700001500.5, 1500, [[\"旧任务\", \"aaaaaaaa-0000-4000-8000-000000000001\"]], 1500, "
        "\"笔记\", 0]]";
    core::write_file_atomic(dir / "record.json", records);

    const auto before = std::chrono::system_clock::now();
    start();
    ASSERT_TRUE(wait_for_window()) << log();
    ASSERT_EQ(terminate_and_wait(), 0) << log();
    const auto after = std::chrono::system_clock::now();
    const int64_t t0 = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    const int64_t t1 = std::chrono::duration_cast<std::chrono::seconds>(after.time_since_epoch()).count();

    const Value saved = core::pickle::decode(read_bytes(dir / "tasks.t"));
    ASSERT_TRUE(saved.is_list());
    ASSERT_EQ(saved.size(), 5u);
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].size(), core::C_TASK_SLOTS) << i;
    // The list is saved in its sorted order; find each prepared row again by its name.
    const char* names[] = {"旧任务", "暂停的", "空标识", "新任务", "删掉的"};
    auto at = [&](size_t i, size_t slot) {
        for (const Value& row : saved.items())
            if (row[core::C_TASK_NAME] == Value(names[i])) return row[slot];
        ADD_FAILURE() << "no saved row named " << names[i];
        return Value();
    };
    EXPECT_EQ(at(0, core::C_TASK_STATUS), Value("待处理"));
    EXPECT_EQ(at(1, core::C_TASK_STATUS), Value("暂搁置"));
    EXPECT_EQ(at(4, core::C_TASK_STATUS), Value("删除"));
    EXPECT_EQ(at(0, core::C_ACTION_NOTE), Value(long_note));
    EXPECT_EQ(at(0, core::C_UUID), Value("aaaaaaaa-0000-4000-8000-000000000001"));
    EXPECT_EQ(at(0, core::C_UPDATED_TIME), Value(1600000000));
    EXPECT_EQ(at(0, core::C_INTEREST), Value(""));  // padded
    // Sample and empty identities renewed, each different.
    EXPECT_TRUE(is_uuid4(at(1, core::C_UUID))) << at(1, core::C_UUID).debug_string();
    EXPECT_NE(at(1, core::C_UUID), Value(core::C_SAMPLE_UUIDS[0]));
    EXPECT_TRUE(is_uuid4(at(2, core::C_UUID))) << at(2, core::C_UUID).debug_string();
    EXPECT_NE(at(1, core::C_UUID), at(2, core::C_UUID));
    // The empty stamp became the load's whole second; the float stayed a float.
    ASSERT_TRUE(at(1, core::C_UPDATED_TIME).is_int()) << at(1, core::C_UPDATED_TIME).debug_string();
    EXPECT_GE(at(1, core::C_UPDATED_TIME).as_int(), t0);
    EXPECT_LE(at(1, core::C_UPDATED_TIME).as_int(), t1);
    EXPECT_EQ(at(2, core::C_UPDATED_TIME), Value(1650000000.5));
    EXPECT_EQ(at(3, core::C_CREATE_TIME), Value(1700000000));

    const std::string settings_bytes = read_bytes(dir / "settings.t");
    const Value loaded = core::pickle::decode(settings_bytes);
    ASSERT_TRUE(loaded.is_dict());
    const core::Dict& d = loaded.as_dict();
    EXPECT_EQ(d.entries().front().first, "tomato_length");  // stored keys keep their places
    EXPECT_EQ(d.at("tomato_length"), Value(30));
    EXPECT_EQ(d.at("my_own_key"), s.at("my_own_key"));
    EXPECT_TRUE(d.at("start_work_time").is_tuple());
    EXPECT_EQ(d.at("start_work_time"), s.at("start_work_time"));
    EXPECT_EQ(d.at("long_text"), Value(long_text));
    EXPECT_EQ(d.at("local_folders"), s.at("local_folders"));
    EXPECT_EQ(d.at("filter_name"), Value(core::C_FILTER_ALL));
    EXPECT_EQ(d.at("show_focus_list"), Value(true));  // the defaults were filled in
    EXPECT_EQ(d.at("end_work_time"), Value::tuple({Value(18), Value(0), Value(0)}));
    // The digest is written protected, never in the clear, and comes back for this user.
    ASSERT_TRUE(d.at("password").is_str());
    EXPECT_TRUE(platform::is_protected_text(d.at("password").as_str()));
    EXPECT_EQ(settings_bytes.find(digest), std::string::npos);
    EXPECT_EQ(platform::unprotect_text(d.at("password").as_str()), digest);
    EXPECT_EQ(log().find(digest), std::string::npos);

    // No period ran, so record.json was not rewritten; loading gives it its identity.
    EXPECT_EQ(read_bytes(dir / "record.json"), records);
    const Value tomatos = core::TomatosLoad(dir, {}, 0);
    ASSERT_EQ(tomatos.size(), 1u);
    EXPECT_EQ(tomatos[0][core::C_T_ID], Value(1700000000.5));
    EXPECT_EQ(tomatos[0][core::C_T_NOTE], Value("笔记"));
}

TEST_F(EndSessionTest, WithoutATaskFileSigtermSavesNothing) {
    // With NoSingleInstanceChecker.txt (here a folder) the run takes no instance name.
    fs::create_directories(dir / "NoSingleInstanceChecker.txt");
    Value settings = Value::dict();
    settings.as_dict().set("my_own_key", Value("kept"));
    core::write_file_atomic(dir / "tasks.t", core::pickle::encode(Value::list()));
    core::write_file_atomic(dir / "settings.t", core::pickle::encode(settings));
    start();
    ASSERT_TRUE(wait_for_window()) << log();
    // The data wipe, seen from outside: tasks.t disappears under the running program.
    fs::remove(dir / "tasks.t");
    const std::string settings_before = read_bytes(dir / "settings.t");
    ASSERT_EQ(terminate_and_wait(), 0) << log();
    EXPECT_FALSE(fs::exists(dir / "tasks.t"));
    EXPECT_EQ(read_bytes(dir / "settings.t"), settings_before);
}

}  // namespace
