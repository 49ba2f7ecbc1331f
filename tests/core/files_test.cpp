#include "core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "file_size_limit.h"
#include "scoped_tz.h"
#include "scratch.h"

using core::ReadError;
using core::SaveError;

namespace {

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

}  // namespace

TEST(ReadFile, GivesWholeContentOrNothing) {
    ScratchDir dir;
    const std::string bytes("\x80\x05]\x94\0\xff.", 7);
    write_bytes(dir / "a.t", bytes);
    EXPECT_EQ(core::read_file(dir / "a.t"), bytes);
    write_bytes(dir / "empty.t", "");
    EXPECT_EQ(core::read_file(dir / "empty.t"), std::string());
    EXPECT_EQ(core::read_file(dir / "missing.t"), std::nullopt);
    EXPECT_EQ(core::read_file(dir / "no-folder" / "missing.t"), std::nullopt);
}

TEST(ReadFile, ExistingButUnreadableThrows) {
    ScratchDir dir;
    fs::create_directory(dir / "tasks.t");
    try {
        core::read_file(dir / "tasks.t");
        FAIL() << "a folder was read";
    } catch (const ReadError& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "tasks.t").string()), std::string::npos) << e.what();
    }
    if (geteuid() != 0) {
        write_bytes(dir / "locked.t", "x");
        fs::permissions(dir / "locked.t", fs::perms::none);
        EXPECT_THROW(core::read_file(dir / "locked.t"), ReadError);
    }
}

TEST(WriteFileAtomic, NewFileFollowsUmask) {
    ScratchDir dir;
    mode_t old = ::umask(027);
    core::write_file_atomic(dir / "settings.t", "abc");
    ::umask(old);
    EXPECT_EQ(read_bytes(dir / "settings.t"), "abc");
    EXPECT_EQ(mode_of(dir / "settings.t"), 0640u);
    EXPECT_EQ(listing(dir.path()), "settings.t;");
}

TEST(WriteFileAtomic, ReplacesAndKeepsModeBits) {
    for (mode_t mode : {0600u, 0644u, 0755u, 0640u}) {
        ScratchDir dir;
        write_bytes(dir / "tasks.t", "old content that is longer");
        fs::permissions(dir / "tasks.t", fs::perms(mode));
        core::write_file_atomic(dir / "tasks.t", "new");
        EXPECT_EQ(read_bytes(dir / "tasks.t"), "new");
        EXPECT_EQ(mode_of(dir / "tasks.t"), mode);
        EXPECT_EQ(listing(dir.path()), "tasks.t;");
    }
}

TEST(WriteFileAtomic, WritesThroughSymlink) {
    ScratchDir dir;
    fs::create_directory(dir / "synced");
    write_bytes(dir / "synced" / "tasks.t", "old");
    fs::create_symlink("synced/tasks.t", dir / "tasks.t");
    core::write_file_atomic(dir / "tasks.t", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "tasks.t"));
    EXPECT_EQ(read_bytes(dir / "synced" / "tasks.t"), "new");
}

TEST(WriteFileAtomic, FailedWriteLeavesOldFileAndNoTemp) {
    ScratchDir dir;
    const std::string old_bytes = "old tasks";
    write_bytes(dir / "tasks.t", old_bytes);
    {
        FileSizeLimit limit(16);
        try {
            core::write_file_atomic(dir / "tasks.t", std::string(100000, 'x'));
            FAIL() << "write beyond the size limit succeeded";
        } catch (const SaveError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find((dir / "tasks.t").string()), std::string::npos) << what;
            EXPECT_NE(what.find(std::strerror(EFBIG)), std::string::npos) << what;
        }
    }
    EXPECT_EQ(read_bytes(dir / "tasks.t"), old_bytes);
    EXPECT_EQ(listing(dir.path()), "tasks.t;");
}

TEST(WriteFileAtomic, TargetThatCannotBeReplacedThrows) {
    ScratchDir dir;
    fs::create_directory(dir / "tasks.t");
    write_bytes(dir / "tasks.t" / "inside", "keep");
    EXPECT_THROW(core::write_file_atomic(dir / "tasks.t", "new"), SaveError);
    EXPECT_EQ(read_bytes(dir / "tasks.t" / "inside"), "keep");
    EXPECT_EQ(listing(dir.path()), "tasks.t;");

    EXPECT_THROW(core::write_file_atomic(dir / "missing" / "tasks.t", "new"), SaveError);
}

TEST(WriteFileAtomic, ReadOnlyFolderLeavesOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    ScratchDir dir;
    write_bytes(dir / "tasks.t", "old");
    fs::permissions(dir.path(), fs::perms(0555));
    EXPECT_THROW(core::write_file_atomic(dir / "tasks.t", "new"), SaveError);
    fs::permissions(dir.path(), fs::perms(0755));
    EXPECT_EQ(read_bytes(dir / "tasks.t"), "old");
    EXPECT_EQ(listing(dir.path()), "tasks.t;");
}

TEST(CopyFileAtomic, ReplacesWithBytesAndModeOfTheSource) {
    ScratchDir dir;
    write_bytes(dir / "src", std::string(200000, 's'));
    fs::permissions(dir / "src", fs::perms(0440));
    write_bytes(dir / "dest", "earlier copy");
    fs::permissions(dir / "dest", fs::perms(0400));
    core::copy_file_atomic(dir / "src", dir / "dest");
    EXPECT_EQ(read_bytes(dir / "dest"), std::string(200000, 's'));
    EXPECT_EQ(mode_of(dir / "dest"), 0440u);
    EXPECT_EQ(listing(dir.path()), "dest;src;");
}

TEST(CopyFileAtomic, FailedCopyLeavesTheEarlierOneAndNoTemp) {
    ScratchDir dir;
    write_bytes(dir / "src", std::string(100000, 's'));
    write_bytes(dir / "dest", "earlier copy");
    {
        FileSizeLimit full_disk(16);
        try {
            core::copy_file_atomic(dir / "src", dir / "dest");
            FAIL() << "copy beyond the size limit succeeded";
        } catch (const SaveError& e) {
            EXPECT_NE(std::string(e.what()).find(std::strerror(EFBIG)), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(read_bytes(dir / "dest"), "earlier copy");
    EXPECT_EQ(listing(dir.path()), "dest;src;");

    fs::create_directory(dir / "folder");
    EXPECT_THROW(core::copy_file_atomic(dir / "folder", dir / "dest"), SaveError);
    EXPECT_THROW(core::copy_file_atomic(dir / "missing", dir / "dest"), SaveError);
    EXPECT_EQ(read_bytes(dir / "dest"), "earlier copy");
    EXPECT_EQ(listing(dir.path()), "dest;folder;src;");
}

TEST(TempFileTarget, OnlyTheProgramsOwnNames) {
    struct Case { const char* name; std::optional<std::string> target; };
    const Case cases[] = {
        {".tasks.t.tmp-0123456789ab", "tasks.t"},
        {".0930_record.json.tmp-ffffffffffff", "0930_record.json"},
        {".a.tmp-b.tmp-000000000000", "a.tmp-b"},
        {"tasks.t.tmp-0123456789ab", std::nullopt},   // no leading dot
        {".tasks.t.tmp-0123456789a", std::nullopt},   // 11 digits
        {".tasks.t.tmp-0123456789abc", std::nullopt}, // 13 digits
        {".tasks.t.tmp-0123456789AB", std::nullopt},  // upper case
        {".tasks.t.tmp-0123456789ag", std::nullopt},
        {"..tmp-0123456789ab", std::nullopt},          // no name
        {".tasks.t.temp-0123456789ab", std::nullopt},
        {".tasks.t", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(core::temp_file_target(c.name), c.target) << c.name;

    // What a save killed part-way leaves behind has such a name.
    ScratchDir dir;
    kill_a_save_part_way(dir / "tasks.t");
    const std::string left = listing(dir.path());
    ASSERT_EQ(left.size(), std::string(".tasks.t.tmp-0123456789ab;").size()) << left;
    EXPECT_EQ(core::temp_file_target(left.substr(0, left.size() - 1)), "tasks.t") << left;
}

class MoveAside : public testing::Test {
protected:
    ScopedTz tz_{"UTC"};
    ScratchDir dir_;
    const std::time_t now_ = 1700000000;  // 2023-11-14 22:13:20 UTC
};

TEST_F(MoveAside, RenamesWithStampAndNumbersTakenNames) {
    for (const char* expected : {"tasks.t.unreadable-20231114-221320", "tasks.t.unreadable-20231114-221320-2",
                                 "tasks.t.unreadable-20231114-221320-3"}) {
        write_bytes(dir_ / "tasks.t", expected);
        fs::path aside = core::move_aside(dir_ / "tasks.t", now_);
        EXPECT_EQ(aside, dir_ / expected);
        EXPECT_EQ(read_bytes(aside), expected);
        EXPECT_FALSE(fs::exists(dir_ / "tasks.t"));
    }
}

TEST_F(MoveAside, MissingFileThrows) {
    EXPECT_THROW(core::move_aside(dir_ / "settings.t", now_), SaveError);
}
