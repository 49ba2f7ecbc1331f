/*
 * Checks that a path is handed to the desktop when it exists and refused otherwise. The fixture
 * replaces the launcher with one that records each path in opened and reports success, so no
 * program starts.
 */
#include "platform/shell_open.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class ShellOpenTest : public testing::Test {
protected:
    void SetUp() override {
        old_cwd = fs::current_path();
        platform::set_launcher([this](const wxString& p) {
            opened.push_back(std::string(p.utf8_str()));
            return true;
        });
    }
    void TearDown() override {
        // The launcher holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        platform::set_launcher(nullptr);
        fs::current_path(old_cwd);
    }
    ScratchDir scratch{"orvanta-shell"};
    // Initialised from scratch, so it has to be declared after it.
    fs::path dir = scratch.path(), old_cwd;
    std::vector<std::string> opened;
};

TEST_F(ShellOpenTest, OpensOnlyExistingPathsWhole) {
    // Spaces, brackets, $ and ; mean something to a command shell; the path must arrive as one
    // unexpanded piece.
    const fs::path file = dir / "报告 (终稿) $HOME;.txt";
    std::ofstream(file) << "x";
    EXPECT_TRUE(platform::path_exists(dir.string()));
    EXPECT_TRUE(platform::path_exists(file.string()));
    EXPECT_FALSE(platform::path_exists(""));
    EXPECT_FALSE(platform::path_exists((dir / "missing").string()));

    EXPECT_TRUE(platform::shell_open(file.string()));
    EXPECT_FALSE(platform::shell_open((dir / "missing").string()));
    EXPECT_FALSE(platform::shell_open(""));
    EXPECT_EQ(opened, (std::vector<std::string>{file.string()}));
}

TEST_F(ShellOpenTest, ARelativeNameIsHandedOverAbsolute) {
    fs::create_directories(dir / "-v");
    fs::current_path(dir);
    // A bare name with a leading dash could be taken for an option by the program that receives
    // it; an absolute path cannot.
    EXPECT_TRUE(platform::shell_open("-v"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (dir / "-v").string());
}

}  // namespace
