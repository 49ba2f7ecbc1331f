// Writes on the saver's thread: in order, whole, a waiting one replaced by a later one for the
// same file, failures reported, and nothing left unwritten when the saver goes.
#include "core/background_saver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "core/files.h"
#include "core/json.h"
#include "scratch.h"

namespace {

using core::BackgroundSaver;

std::string read(const fs::path& p) { return *core::read_file(p); }

TEST(BackgroundSaver, WritesInOrderAndTheLastOneStands) {
    ScratchDir dir;
    std::mutex lock;
    std::vector<std::string> done;
    {
        BackgroundSaver saver;
        for (int i = 0; i < 50; ++i)
            saver.save(dir / "record.json", {"[", std::to_string(i), "]"},
                       [&, i](const std::optional<std::string>& error) {
                           EXPECT_FALSE(error);
                           std::lock_guard<std::mutex> hold(lock);
                           done.push_back(std::to_string(i));
                       });
        saver.save(dir / "other.t", {"x"}, nullptr);
        saver.wait();
        EXPECT_EQ(read(dir / "record.json"), "[49]");
        EXPECT_EQ(read(dir / "other.t"), "x");
        // Those still waiting were replaced by a later one: whatever ran, ran in order and the
        // last one always did.
        ASSERT_FALSE(done.empty());
        EXPECT_EQ(done.back(), "49");
        for (size_t k = 1; k < done.size(); ++k) EXPECT_LT(std::stoi(done[k - 1]), std::stoi(done[k]));
        saver.save(dir / "record.json", {"[last]"}, nullptr);
    }
    // The saver finished its writes before it went.
    EXPECT_EQ(read(dir / "record.json"), "[last]");
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(BackgroundSaver, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    ScratchDir dir;
    write_bytes(dir / "record.json", "[1]");
    fs::create_directories(dir / "gone");
    std::optional<std::string> error;
    std::atomic<int> calls{0};
    BackgroundSaver saver;
    // The folder that holds the file is not there: the save fails.
    saver.save(dir / "missing" / "record.json", {"[2]"}, [&](const std::optional<std::string>& e) {
        error = e;
        ++calls;
    });
    saver.wait();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("record.json"), std::string::npos) << *error;
    EXPECT_EQ(read(dir / "record.json"), "[1]");
}

TEST(JsonDumpPieces, TheirConcatenationIsTheDump) {
    for (size_t n : {0u, 1u, 3u, 65535u, 65536u, 65537u, 200001u}) {
        core::List items;
        for (size_t i = 0; i < n; ++i)
            items.push_back(core::Value::list({1.5 + double(i), core::Value(int64_t(i)), core::Value("专注 \"x\"")}));
        const core::Value v = core::Value::list(std::move(items));
        std::string joined;
        for (const std::string& p : core::json::dump_pieces(v)) joined += p;
        EXPECT_EQ(joined, core::json::dump(v)) << n;
    }
    EXPECT_EQ(core::json::dump_pieces(core::Value(3)), std::vector<std::string>{"3"});
}

TEST(JsonDumpPieces, AValueTooDeepFailsAsTheDumpDoes) {
    core::List items(70000, core::Value(1));
    core::Value deep = core::Value::list();
    core::Value at = deep;
    for (int i = 0; i < 1200; ++i) {
        core::Value inner = core::Value::list();
        at.push_back(inner);
        at = inner;
    }
    items[66000] = deep;
    const core::Value v = core::Value::list(std::move(items));
    EXPECT_THROW(core::json::dump(v), std::invalid_argument);
    EXPECT_THROW(core::json::dump_pieces(v), std::invalid_argument);
}

TEST(WriteFileAtomic, PiecesOneAfterTheOther) {
    ScratchDir dir;
    core::write_file_atomic(dir / "a.json", std::vector<std::string>{"[1", ", 2", "", "]"});
    EXPECT_EQ(read(dir / "a.json"), "[1, 2]");
}

}  // namespace
