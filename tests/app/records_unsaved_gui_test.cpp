// Focus records whose write failed stay marked unsaved until a write goes through: the next
// write of the records and both closes try again.
#include "frame_fixture.h"

namespace {

using core::Value;

class UnsavedRecordsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        set("keep_sync", Value(false));
        write_files(Value::list());
        build();
        frame->TimerRefresh.Stop();
        frame->clock = [this] { return clock; };
    }

    // A folder in record.json's place makes every write fail, even for root.
    void block_records() {
        fs::remove(dir / "record.json");
        fs::create_directories(dir / "record.json" / "in-the-way");
    }
    void unblock_records() { fs::remove_all(dir / "record.json"); }

    // A forward count of `seconds`, closed; the write fails while the records are blocked.
    void count(double seconds, bool blocked) {
        frame->OnButtonStartStop(-1);
        clock += seconds;
        if (!blocked) {
            frame->CountDownClose();
            return;
        }
        ShownMessage shown;
        wxTEST_DIALOG(frame->CountDownClose(), ExpectMessage(wxID_OK, &shown));
        EXPECT_EQ(shown.caption, "保存失败");
    }

    size_t saved_records() { return core::TomatosLoad(dir, {}, 0).size(); }

    double clock = 1709632800.25;
};

TEST_F(UnsavedRecordsTest, TheAskingCloseWritesThem) {
    block_records();
    count(90, true);
    EXPECT_TRUE(frame->tomatos_unsaved);
    unblock_records();
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES, nullptr));
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(saved_records(), 1u);
}

TEST_F(UnsavedRecordsTest, TheEndOfTheSessionWritesThem) {
    block_records();
    count(90, true);
    unblock_records();
    wxCloseEvent query(wxEVT_QUERY_END_SESSION);
    wxTheApp->SafelyProcessEvent(query);
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(saved_records(), 1u);
}

TEST_F(UnsavedRecordsTest, AFailedRetryAtTheCloseOffersToQuitWithoutThem) {
    block_records();
    count(90, true);
    ShownMessage failure;
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES, nullptr), ExpectMessage(wxID_NO, &failure));
    EXPECT_EQ(failure.caption, "保存失败");
    EXPECT_NE(failure.message.find("record.json"), std::string::npos) << failure.message;
    EXPECT_NE(failure.message.find("是否不保存直接退出？"), std::string::npos) << failure.message;
    // Staying: the window goes on, the tasks were saved all the same, the records still wait.
    EXPECT_FALSE(destroyed());
    EXPECT_TRUE(frame->TimerRefresh.IsRunning());
    EXPECT_TRUE(frame->tomatos_unsaved);
    EXPECT_EQ(load_tasks().size(), 2u);

    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES, nullptr), ExpectMessage(wxID_YES, nullptr));
    EXPECT_TRUE(destroyed());
    EXPECT_TRUE(fs::is_directory(dir / "record.json"));
}

TEST_F(UnsavedRecordsTest, TheNextRecordTakesTheUnsavedOneAlong) {
    block_records();
    count(90, true);
    EXPECT_TRUE(frame->tomatos_unsaved);
    count(60, true);  // still failing: still unsaved
    EXPECT_TRUE(frame->tomatos_unsaved);
    unblock_records();
    count(30, false);
    EXPECT_FALSE(frame->tomatos_unsaved);
    EXPECT_EQ(saved_records(), 3u);
}

}  // namespace
