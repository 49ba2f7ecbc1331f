// map_file: the outcomes of read_file, through a mapping.
#include <gtest/gtest.h>

#include "core/files.h"
#include "scratch.h"

namespace {

std::string content(const std::optional<core::FileBytes>& bytes) { return std::string(bytes->view()); }

TEST(MapFile, GivesWholeContentOrNothingAsReadFileDoes) {
    ScratchDir dir;
    const std::string bytes("\x80\x05]\x94\0\xff.", 7);
    write_bytes(dir / "a.t", bytes);
    EXPECT_EQ(content(core::map_file(dir / "a.t")), bytes);
    write_bytes(dir / "empty.t", "");
    const auto empty = core::map_file(dir / "empty.t");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(core::map_file(dir / "missing.t"), std::nullopt);
    fs::create_directory(dir / "tasks.t");
    EXPECT_THROW(core::map_file(dir / "tasks.t"), core::ReadError);
}

TEST(MapFile, KeepsWhatItMappedWhenTheFileIsReplaced) {
    ScratchDir dir;
    const std::string old_bytes(100000, 'a');
    write_bytes(dir / "record.json", old_bytes);
    auto mapped = core::map_file(dir / "record.json");
    // Saves replace the file by a rename: the mapping keeps the old content.
    core::write_file_atomic(dir / "record.json", std::string(50, 'b'));
    EXPECT_EQ(content(mapped), old_bytes);
    core::FileBytes moved = std::move(*mapped);
    EXPECT_EQ(std::string(moved.view()), old_bytes);
    EXPECT_EQ(content(core::map_file(dir / "record.json")), std::string(50, 'b'));
}

}  // namespace
