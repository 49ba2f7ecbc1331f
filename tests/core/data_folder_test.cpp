#include "core/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "file_size_limit.h"
#include "scratch.h"

using core::FolderLock;

namespace {

TEST(FolderLock, OneHolderAtATime) {
    ScratchDir dir;
    {
        FolderLock first(dir.path());
        EXPECT_EQ(first.state(), FolderLock::State::held) << first.problem();
        // A second run opens the file anew and finds it locked, whoever it runs as.
        FolderLock second(dir.path());
        EXPECT_EQ(second.state(), FolderLock::State::taken);
    }
    FolderLock after(dir.path());
    EXPECT_EQ(after.state(), FolderLock::State::held) << "the lock goes with its holder";
    EXPECT_EQ(listing(dir.path()), std::string(core::kFolderLockName) + ";");
}

TEST(FolderLock, LockFileIsReadableByEveryUserWhateverTheUmask) {
    ScratchDir dir;
    const mode_t old = umask(077);
    FolderLock lock(dir.path());
    umask(old);
    ASSERT_EQ(lock.state(), FolderLock::State::held);
    struct stat st {};
    ASSERT_EQ(stat((dir / core::kFolderLockName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(FolderLock, AFolderThatCannotHoldTheFileIsUnavailable) {
    ScratchDir dir;
    FolderLock lock(dir / "missing");
    EXPECT_EQ(lock.state(), FolderLock::State::unavailable);
    EXPECT_NE(lock.problem().find(core::kFolderLockName), std::string::npos) << lock.problem();
}

TEST(StaleTempFiles, OnlyTheProgramsOwnGo) {
    ScratchDir dir;
    // Real leftovers: saves killed part-way.
    kill_a_save_part_way(dir / "tasks.t");
    kill_a_save_part_way(dir / "record.json");
    const fs::path day = dir / "Backup" / "20240808";
    fs::create_directories(day);
    kill_a_save_part_way(day / "0930_settings.t");
    const std::string killed = listing(dir.path());

    const char* ours[] = {".settings.t.tmp-0123456789ab", ".latest_version.txt.tmp-0123456789ab"};
    const char* others[] = {
        "tasks.t", "settings.t", "record.json", ".orvanta.lock", "NoSingleInstanceChecker.txt",
        "tasks.t.unreadable-20240808-093000",   // kept aside for the user
        ".report.xlsx.tmp-0123456789ab",        // not a file the program saves here
        ".tasks.t.tmp-0123456789",              // not our pattern
        ".tasks.t.tmp-0123456789ab.keep",
        ".Tasks.t.tmp-0123456789ab",
    };
    for (const char* name : ours) write_bytes(dir / name, "partial");
    for (const char* name : others) write_bytes(dir / name, "keep");
    const char* backup_ours[] = {".0930_tasks.t.tmp-aaaaaaaaaaaa", ".1405_record.txt.tmp-bbbbbbbbbbbb"};
    const char* backup_others[] = {"0930_tasks.t", ".tasks.t.tmp-cccccccccccc", ".0930_notes.txt.tmp-dddddddddddd",
                                   ".930_tasks.t.tmp-eeeeeeeeeeee"};
    for (const char* name : backup_ours) write_bytes(day / name, "partial");
    for (const char* name : backup_others) write_bytes(day / name, "keep");
    // A folder and a link of our name are not ours to remove.
    fs::create_directory(dir / ".record.json.tmp-0123456789ab");
    fs::create_symlink(dir / "tasks.t", dir / ".tasks.t.tmp-fedcba987654");

    const std::vector<fs::path> removed = core::remove_stale_temp_files(dir.path());
    EXPECT_EQ(removed.size(), 3u + 2 + 2) << killed;

    std::string expected;
    std::vector<std::string> left(std::begin(others), std::end(others));
    left.push_back("Backup");
    left.push_back(".record.json.tmp-0123456789ab");
    left.push_back(".tasks.t.tmp-fedcba987654");
    std::sort(left.begin(), left.end());
    for (const auto& n : left) expected += n + ";";
    EXPECT_EQ(listing(dir.path()), expected);
    std::vector<std::string> day_left(std::begin(backup_others), std::end(backup_others));
    std::sort(day_left.begin(), day_left.end());
    expected.clear();
    for (const auto& n : day_left) expected += n + ";";
    EXPECT_EQ(listing(day), expected);
    for (const char* name : others) EXPECT_EQ(read_bytes(dir / name), "keep") << name;
}

}  // namespace
