#include "core/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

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

// Makes writes past a few bytes fail (EFBIG) even for root, whom permission bits do not stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int);
};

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
