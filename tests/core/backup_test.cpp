/*
 * Runs backup_files on a scratch folder at chosen moments and compares what then lies on the disk.
 * Each call takes the data folder and a time and returns a list of error texts, empty when nothing
 * failed. Copies go to Backup, into a folder named after the local date, with the local hour and
 * minute before the file name; the fixture pins the time zone so that these names are predictable.
 * A test first prepares files or older day folders, then calls, then checks names and bytes. The
 * final test checks the rule for copy names without using the disk.
 */
#include "core/backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "../scratch_dir.h"
#include "file_size_limit.h"
#include "scoped_tz.h"

using namespace core;

namespace {

// Each test gets its own scratch folder as data folder and a fixed time zone. Backup itself is not
// created here, so a test can start without it or put a plain file in its place.
class BackupTest : public ::testing::Test {
protected:

    // Shanghai wall-clock time; the zone is pinned so the UTC reading differs from the local one.
    static std::time_t at(int y, int mo, int d, int h, int mi) {
        // The fields are read as if they were UTC and eight hours are taken off: 00:10 on 8 August
        // becomes 16:10 UTC on 7 August. tm counts years from 1900 and months from 0.
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        return timegm(&tm) - 8 * 3600;
    }

    static void write(const fs::path& p, const std::string& bytes) {
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // the file before the next step. An existing file is overwritten.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // A set, because a directory is listed in no fixed order. Files and folders both appear, so a
    // leftover temporary file would show up in a comparison.
    static std::set<std::string> names(const fs::path& folder) {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
        return out;
    }
    void day_folders(std::initializer_list<const char*> days) {
        for (const char* d : days) {
            fs::create_directories(backup() / d);
            // Each old folder holds a file, so thinning them out has to remove folders that are
            // not empty.
            write(backup() / d / "0800_tasks.t", "old");
        }
    }

    fs::path backup() const { return dir_ / "Backup"; }

    ScopedTz tz_{"Asia/Shanghai"};
    ScratchDir scratch_{"backup_test"};
    // Taken from scratch_, so it must stay declared after it: members are initialised in the order
    // of declaration.
    fs::path dir_ = scratch_.path();
};

}  // namespace

TEST_F(BackupTest, FirstStartCreatesEmptyDayFolder) {
    // With no data files there is nothing to copy and that is no error, but the folder for the day
    // is made all the same.
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    EXPECT_EQ(names(backup()), std::set<std::string>{"20240808"});
    EXPECT_TRUE(fs::is_empty(backup() / "20240808"));
}

TEST_F(BackupTest, LocalDateNamesTheFolder) {
    // 00:10 in Shanghai is still the previous day in UTC.
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 0, 10)).empty());
    EXPECT_EQ(names(backup()), std::set<std::string>{"20240808"});
}

TEST_F(BackupTest, SevenAugustFoldersLeaveSix) {
    // Five older folders stay and the new day comes on top: 0801 and 0802 go, 0803 to 0807 remain,
    // and 0808 makes six.
    day_folders({"20240801", "20240802", "20240803", "20240804", "20240805", "20240806", "20240807"});
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    EXPECT_EQ(names(backup()),
              (std::set<std::string>{"20240803", "20240804", "20240805", "20240806", "20240807", "20240808"}));
}

TEST_F(BackupTest, SecondStartSameDayLeavesFive) {
    // Today's folder exists already and counts among the five that stay, so 0803 goes and no new
    // folder is added: five remain instead of six.
    day_folders({"20240803", "20240804", "20240805", "20240806", "20240807", "20240808"});
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 14, 5)).empty());
    EXPECT_EQ(names(backup()), (std::set<std::string>{"20240804", "20240805", "20240806", "20240807", "20240808"}));
}

TEST_F(BackupTest, LetterAndFutureFoldersRankFirst) {
    // Folders rank by name, highest first, and letters sort after digits: old, 0809, 0805, 0804
    // and 0803 are the five kept. 0802 and 0801 go, and today's 0808 is then added.
    day_folders({"20240801", "20240802", "20240803", "20240804", "20240805", "20240809", "old"});
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    EXPECT_EQ(names(backup()),
              (std::set<std::string>{"old", "20240809", "20240805", "20240804", "20240803", "20240808"}));
}

TEST_F(BackupTest, PlainFilesNeitherCountNorGo) {
    day_folders({"20240801", "20240802", "20240803", "20240804", "20240805"});
    // As a folder this name would rank first and push out 20240801. As a plain file it is neither
    // counted nor removed, so all five folders stay.
    write(backup() / "99999999", "note");
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    EXPECT_EQ(names(backup()), (std::set<std::string>{"20240801", "20240802", "20240803", "20240804", "20240805",
                                                      "20240808", "99999999"}));
    EXPECT_EQ(read(backup() / "99999999"), "note");
}

TEST_F(BackupTest, CopiesExistingFilesOnly) {
    // The length is given because the bytes include a zero, at which a plain C string would end.
    // It checks that the copy is made byte for byte.
    write(dir_ / "tasks.t", std::string("\x80\x05\x00tasks", 8));
    write(dir_ / "record.txt", "2024-08-01 09:00:00|2024-08-01 09:25:00\n");
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    const fs::path day = backup() / "20240808";
    EXPECT_EQ(names(day), (std::set<std::string>{"0930_tasks.t", "0930_record.txt"}));
    EXPECT_EQ(read(day / "0930_tasks.t"), std::string("\x80\x05\x00tasks", 8));
    EXPECT_EQ(read(day / "0930_record.txt"), read(dir_ / "record.txt"));
}

TEST_F(BackupTest, StartsAtTwoTimesSideBySide) {
    write(dir_ / "settings.t", "morning");
    // The hour and minute lead the copy's name, so the later start adds 1405_settings.t and leaves
    // 0930_settings.t with its morning content.
    backup_files(dir_, at(2024, 8, 8, 9, 30));
    write(dir_ / "settings.t", "afternoon");
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 14, 5)).empty());
    const fs::path day = backup() / "20240808";
    EXPECT_EQ(names(day), (std::set<std::string>{"0930_settings.t", "1405_settings.t"}));
    EXPECT_EQ(read(day / "0930_settings.t"), "morning");
    EXPECT_EQ(read(day / "1405_settings.t"), "afternoon");
}

TEST_F(BackupTest, SameMinuteReplacesEvenReadOnlyCopies) {
    const fs::path src = dir_ / "record.json";
    write(src, "[1]");
    // The copy takes over the read-only mode, so the second call in the same minute has to replace
    // a file that cannot be opened for writing.
    fs::permissions(src, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());

    // Write access is given back just long enough to change the source, then removed again so that
    // both calls see the same mode.
    fs::permissions(src, fs::perms::owner_write, fs::perm_options::add);
    write(src, "[1, 2]");
    fs::permissions(src, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());

    const fs::path copy = backup() / "20240808" / "0930_record.json";
    EXPECT_EQ(read(copy), "[1, 2]");
    EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(BackupTest, KeepsModeButNotTimeStamps) {
    const fs::path src = dir_ / "settings.t";
    write(src, "secret digest");
    fs::permissions(src, fs::perms::owner_read | fs::perms::owner_write);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(src, old);

    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    const fs::path copy = backup() / "20240808" / "0930_settings.t";
    EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The source is dated a year back. A day of margin separates a copy stamped at the time of the
    // backup from one that inherited the old time.
    EXPECT_GT(fs::last_write_time(copy), old + std::chrono::hours(24));
}

TEST_F(BackupTest, PlainFileNamedBackupIsReported) {
    write(backup(), "in the way");
    write(dir_ / "tasks.t", "data");
    // The failure comes back as an error text, not as an exception. The file in the way keeps its
    // content and no copy is put elsewhere in the data folder.
    EXPECT_FALSE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    EXPECT_EQ(read(backup()), "in the way");
    EXPECT_EQ(names(dir_), (std::set<std::string>{"Backup", "tasks.t"}));
}

TEST_F(BackupTest, FailedCopyIsReportedAndOthersGoOn) {
    fs::create_directory(dir_ / "settings.t");  // a folder cannot be copied as a file
    write(dir_ / "tasks.t", "a");
    write(dir_ / "record.json", "[]");
    std::vector<std::string> errors = backup_files(dir_, at(2024, 8, 8, 9, 30));
    // Exactly one error, for the folder: the absent record.txt is not reported, and the two files
    // that can be copied still are.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("settings.t"), std::string::npos) << errors[0];
    EXPECT_EQ(names(backup() / "20240808"), (std::set<std::string>{"0930_tasks.t", "0930_record.json"}));
}

// A full disk in the middle of a copy: the good copy of an earlier start in the same minute stays,
// and nothing half-written is left to take the space the next save needs.
TEST_F(BackupTest, ACopyCutShortReplacesNothingAndLeavesNothing) {
    write(dir_ / "tasks.t", "small");
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    write(dir_ / "tasks.t", std::string(100000, 't'));
    std::vector<std::string> errors;
    {
        // The limit lies between the 5 bytes of the good copy and the 100000 of the new source, so
        // the second copy breaks off partway. The braces lift it before the results are checked.
        FileSizeLimit full_disk(1000);
        errors = backup_files(dir_, at(2024, 8, 8, 9, 30));
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("无法备份文件"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("tasks.t"), std::string::npos) << errors[0];
    const fs::path day = backup() / "20240808";
    // One name in the folder means that no partial file is left beside the good copy.
    EXPECT_EQ(names(day), std::set<std::string>{"0930_tasks.t"});
    EXPECT_EQ(read(day / "0930_tasks.t"), "small");
}

TEST_F(BackupTest, ASourceThatCannotBeCopiedKeepsTheEarlierCopy) {
    write(dir_ / "settings.t", "good");
    EXPECT_TRUE(backup_files(dir_, at(2024, 8, 8, 9, 30)).empty());
    fs::remove(dir_ / "settings.t");
    fs::create_directory(dir_ / "settings.t");
    // Same minute, so the target name is the one of the good copy. The failure must show before
    // that copy is removed or emptied.
    EXPECT_EQ(backup_files(dir_, at(2024, 8, 8, 9, 30)).size(), 1u);
    EXPECT_EQ(read(backup() / "20240808" / "0930_settings.t"), "good");
}

TEST(BackupCopyName, DigitsAndADataFile) {
    EXPECT_TRUE(is_backup_copy_name("0930_tasks.t"));
    EXPECT_TRUE(is_backup_copy_name("2359_record.txt"));
    // In turn: three digits, a wrong separator, no file name, a name that is not a data file,
    // letters for the time, no time at all, and an empty name.
    for (const char* name : {"930_tasks.t", "0930-tasks.t", "0930_", "0930_notes.txt", "abcd_tasks.t", "tasks.t", ""})
        EXPECT_FALSE(is_backup_copy_name(name)) << name;
}
