// Wiping the local data in a folder of its own: what goes, what stays, links and failures.
#include "preferences/local_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scratch.h"

namespace {

using preferences::WipeFailure;

// Keeps the order of the failures and drops their reasons, so one comparison with a list of names
// also catches an extra or a missing failure.
std::vector<std::string> names(const std::vector<WipeFailure>& failures) {
    std::vector<std::string> out;
    for (const WipeFailure& f : failures) out.push_back(f.name);
    return out;
}

// Each test gets the same fresh folder: a backup with one dated folder, the four data files, and
// three files the wipe must leave alone.
class Wipe : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data / "Backup" / "2024-03-05");
        write_bytes(data / "Backup" / "2024-03-05" / "10_00tasks.t", "old");
        for (const char* name : {"tasks.t", "settings.t", "record.json", "record.txt", "latest_version.txt",
                                 "tasks.t.unreadable-20240305-100000", "NoSingleInstanceChecker.txt"})
            write_bytes(data / name, name);
    }

    ScratchDir scratch;
    // One level below the scratch folder, so link targets can lie beside it, outside the path
    // handed to the wipe. It is initialised from scratch and so must stay declared after it.
    fs::path data = scratch.path() / "data";
};

TEST_F(Wipe, RemovesTheBackupsAndTheFourDataFilesOnly) {
    EXPECT_TRUE(preferences::wipe_local_data(data).empty());
    for (const char* gone : {"Backup", "tasks.t", "settings.t", "record.json", "record.txt"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(data / gone))) << gone;
    for (const char* kept : {"latest_version.txt", "tasks.t.unreadable-20240305-100000", "NoSingleInstanceChecker.txt"})
        EXPECT_TRUE(fs::exists(data / kept)) << kept;
}

TEST_F(Wipe, AbsentFilesAndAnAbsentBackupArePassedOver) {
    fs::remove_all(data / "Backup");
    fs::remove(data / "record.txt");
    fs::remove(data / "settings.t");
    // A missing name is no failure: the list stays empty, and the two files that were there still
    // go.
    EXPECT_TRUE(preferences::wipe_local_data(data).empty());
    EXPECT_FALSE(fs::exists(data / "tasks.t"));
    EXPECT_FALSE(fs::exists(data / "record.json"));
}

TEST_F(Wipe, ALinkIsRemovedAndWhatItPointsToStays) {
    const fs::path elsewhere = scratch.path() / "elsewhere";
    fs::create_directories(elsewhere / "inner");
    write_bytes(elsewhere / "precious.txt", "keep me");
    write_bytes(elsewhere / "inner" / "also.txt", "keep me too");
    write_bytes(scratch.path() / "outside.json", "[]");
    fs::remove_all(data / "Backup");
    fs::create_directory_symlink(elsewhere, data / "Backup");
    fs::remove(data / "record.json");
    fs::create_symlink(scratch.path() / "outside.json", data / "record.json");
    fs::remove(data / "settings.t");
    fs::create_symlink(scratch.path() / "nowhere", data / "settings.t");  // dangling

    EXPECT_TRUE(preferences::wipe_local_data(data).empty());
    // symlink_status looks at the entry itself. A plain exists() follows links and would report
    // the dangling settings.t as gone even if the link were still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "Backup")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "record.json")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data / "settings.t")));
    EXPECT_EQ(read_bytes(elsewhere / "precious.txt"), "keep me");
    EXPECT_EQ(read_bytes(elsewhere / "inner" / "also.txt"), "keep me too");
    EXPECT_EQ(read_bytes(scratch.path() / "outside.json"), "[]");
}

TEST_F(Wipe, LinksInsideTheBackupFolderAreNotFollowed) {
    const fs::path elsewhere = scratch.path() / "elsewhere";
    fs::create_directories(elsewhere);
    write_bytes(elsewhere / "precious.txt", "keep me");
    // The link sits two levels down, so it is the recursive removal of Backup that meets it; it
    // must delete the link and not descend into it.
    fs::create_directory_symlink(elsewhere, data / "Backup" / "2024-03-05" / "link");
    EXPECT_TRUE(preferences::wipe_local_data(data).empty());
    EXPECT_FALSE(fs::exists(data / "Backup"));
    EXPECT_EQ(read_bytes(elsewhere / "precious.txt"), "keep me");
}

TEST_F(Wipe, AFailedRemovalIsReportedAndTheRestStillGoes) {
    // A folder in a data file's place with something in it: only the file kind is removed.
    fs::remove(data / "settings.t");
    fs::create_directories(data / "settings.t");
    write_bytes(data / "settings.t" / "inside", "x");
    const std::vector<WipeFailure> failures = preferences::wipe_local_data(data);
    EXPECT_EQ(names(failures), std::vector<std::string>{"settings.t"});
    // Stops the test here when the count is wrong, since the next lines read failures[0].
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures[0].reason.empty());
    EXPECT_TRUE(fs::exists(data / "settings.t" / "inside"));
    // Data files on both sides of settings.t in the fixture's list are checked, so one failure
    // must not cut the wipe short.
    for (const char* gone : {"Backup", "tasks.t", "record.json", "record.txt"}) EXPECT_FALSE(fs::exists(data / gone)) << gone;

    const std::string message = preferences::wipe_failure_message(failures);
    // Each failure reads as name, full-width colon, reason. The second search wants the words for
    // "not saving" in the same message.
    EXPECT_NE(message.find("settings.t：" + failures[0].reason), std::string::npos) << message;
    EXPECT_NE(message.find("不保存"), std::string::npos) << message;
}

}  // namespace
