// The start-up backup on its own thread: the copies show the files as the previous run left them
// even when a writer comes at once, and its problems reach whoever waits for it.
#include "core/startup_backup.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "core/background_saver.h"
#include "core/constants.h"
#include "core/focus_store.h"
#include "core/pickle.h"
#include "core/user_data.h"
#include "scoped_tz.h"
#include "scratch.h"

using core::Value;

namespace {

constexpr std::time_t kNow = 1700000000;  // 2023-11-14 22:13:20 UTC

class StartupBackup : public testing::Test {
protected:
    void TearDown() override { core::wait_for_startup_backup(); }

    fs::path copy_of(const std::string& name) const { return dir_ / "Backup" / "20231114" / ("2213_" + name); }

    // A file large enough that its copy takes a while, so a writer that did not wait would win.
    static std::string large(char c) { return std::string(size_t(24) << 20, c); }

    ScratchDir dir_;
    ScratchDir config_;
    ScopedTz tz_{"UTC"};
    ScopedEnv home_{"HOME", config_.path().string()};
    ScopedEnv xdg_{"XDG_CONFIG_HOME", (config_ / "me").string()};
};

TEST_F(StartupBackup, EveryWriterOfADataFileWaitsForTheCopies) {
    struct Writer {
        const char* what;
        const char* unreadable;  // the file that holds garbage before the start, or nullptr
        std::function<void(const fs::path&)> write;
    };
    const Writer writers[] = {
        {"WriteUserData", nullptr, [](const fs::path& d) { core::WriteUserData(d, Value::list(), Value::dict()); }},
        {"TomatosWrite", nullptr, [](const fs::path& d) { core::TomatosWrite(d, Value::list()); }},
        {"a long history's write on the saver's thread", nullptr,
         [](const fs::path& d) {
             core::BackgroundSaver saver;
             saver.save(core::TomatosFile(d), {"[]"}, {});
             saver.wait();
         }},
        {"set-aside of an unreadable settings file", "settings.t",
         [](const fs::path& d) { core::FinishSettings(d, core::ReadSettingsFile(d), {}, kNow); }},
        {"set-aside of an unreadable task file", "tasks.t",
         [](const fs::path& d) {
             Value settings = Value::dict();
             core::FinishTasks(d, core::ReadTaskFile(d, kNow), settings, {}, kNow);
         }},
        {"set-aside of an unreadable record.json", "record.json",
         [](const fs::path& d) { core::FinishRecords(d, core::ReadRecords(d), [](const std::string&) {}, kNow); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        fs::remove_all(dir_ / "Backup");
        std::map<std::string, std::string> before = {
            {"tasks.t", core::pickle::encode(Value::list({Value::list({Value(large('t'))})}))},
            {"settings.t", core::pickle::encode(Value::dict(core::Dict{{"note", Value(large('s'))}}))},
            {"record.json", "[[1.5, 2.5, 1500, [[\"" + large('r') + "\", null]], 1500, 0, 1.5]]"},
        };
        if (w.unreadable) before[w.unreadable] = "garbage, no " + std::string(w.unreadable);
        for (const auto& [name, bytes] : before) write_bytes(dir_ / name, bytes);
        core::start_startup_backup(dir_.path(), kNow, false);
        w.write(dir_.path());
        EXPECT_TRUE(core::startup_backup_finished());
        EXPECT_EQ(core::wait_for_startup_backup(), std::vector<std::string>{});
        // Compared whole, but not printed: they are large.
        for (const auto& [name, bytes] : before) EXPECT_TRUE(read_bytes(copy_of(name)) == bytes) << name;
    }
}

TEST_F(StartupBackup, TheSampleCopyWaitsForTheBackupToo) {
    // No task file: the backup has none to copy, and must not find the sample's.
    fs::create_directories(dir_ / "resource");
    write_bytes(dir_ / "resource" / "tasks.t", core::pickle::encode(Value::list({Value::list({Value(large('x'))})})));
    core::start_startup_backup(dir_.path(), kNow, false);
    Value settings = Value::dict();
    const Value tasks = core::FinishTasks(dir_.path(), core::ReadTaskFile(dir_.path(), kNow), settings,
                                          {[] { return true; }, nullptr}, kNow);
    EXPECT_EQ(tasks.size(), 1u);
    core::wait_for_startup_backup();
    EXPECT_FALSE(fs::exists(copy_of("tasks.t")));
    EXPECT_TRUE(fs::is_directory(dir_ / "Backup" / "20231114"));
}

TEST_F(StartupBackup, ItsProblemsReachEveryoneWhoWaits) {
    write_bytes(dir_ / "tasks.t", "x");
    write_bytes(dir_ / "Backup", "a plain file where the folder belongs");
    core::start_startup_backup(dir_.path(), kNow, false);
    std::vector<std::string> other;
    std::thread waiter([&] { other = core::wait_for_startup_backup(); });
    const std::vector<std::string> problems = core::wait_for_startup_backup();
    waiter.join();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Backup"), std::string::npos) << problems[0];
    EXPECT_EQ(other, problems);
    EXPECT_EQ(core::wait_for_startup_backup(), problems) << "asked again, after the thread is gone";
}

TEST_F(StartupBackup, StaleTemporaryFilesGoFirstOnlyForTheLocksHolder) {
    for (const bool holder : {false, true}) {
        SCOPED_TRACE(holder ? "holder" : "not the holder");
        const fs::path stale = dir_ / ".tasks.t.tmp-0123456789ab";
        const fs::path stale_copy = dir_ / "Backup" / "20231114" / ".2213_tasks.t.tmp-0123456789ab";
        fs::create_directories(stale_copy.parent_path());
        write_bytes(stale, "half a save");
        write_bytes(stale_copy, "half a copy");
        write_bytes(dir_ / "tasks.t", "tasks");
        core::start_startup_backup(dir_.path(), kNow, holder);
        EXPECT_EQ(core::wait_for_startup_backup(), std::vector<std::string>{});
        EXPECT_EQ(fs::exists(stale), !holder);
        EXPECT_EQ(fs::exists(stale_copy), !holder);
        EXPECT_EQ(read_bytes(copy_of("tasks.t")), "tasks");
    }
}

}  // namespace
