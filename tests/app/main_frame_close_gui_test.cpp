// Closing the main window: the question, the end of the session, the missing task file and a
// save that fails.
#include <wx/button.h>

#include "frame_fixture.h"

namespace {

using core::Value;

class CloseTest : public FrameTest {
public:
    void SetUp() override {
        FrameTest::SetUp();
        write_files(Value::list());
        build();
        tasks_before = read_bytes(dir / "tasks.t");
        settings_before = read_bytes(dir / "settings.t");
        records_before = read_bytes(dir / "record.json");
        // Changes in memory that only a save brings to the files.
        frame->tasks.push_back(make_task("关窗前加的", "待处理", "44444444-4444-4444-8444-444444444444"));
        frame->settings.as_dict().set("tomato_length", Value(40));
    }

    void start_period(double seconds_ago) {
        const double start = frame->now() - seconds_ago;
        core::set_slot(frame->curr_tomato, core::C_T_START, Value(start));
        core::set_slot(frame->curr_tomato, core::C_T_ID, Value(start));
    }

    void end_session() {
        wxCloseEvent query(wxEVT_QUERY_END_SESSION);
        query.SetCanVeto(true);
        wxTheApp->SafelyProcessEvent(query);
        EXPECT_FALSE(query.GetVeto());
    }

    size_t saved_task_count() { return load_tasks().size(); }
    size_t saved_record_count() { return core::TomatosLoad(dir, {}, 0).size(); }

    std::string tasks_before, settings_before, records_before;
};

TEST_F(CloseTest, NoLeavesTheWindowOpenAndTheFilesAsTheyWere) {
    ShownMessage shown;
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_NO, &shown));
    EXPECT_EQ(shown.message, "您确定要退出吗？");
    EXPECT_EQ(shown.caption, "退出");
    EXPECT_TRUE(shown.style & wxYES_NO);
    EXPECT_TRUE(shown.style & wxICON_WARNING);
    EXPECT_FALSE(destroyed());
    EXPECT_TRUE(frame->TimerRefresh.IsRunning());
    EXPECT_EQ(read_bytes(dir / "tasks.t"), tasks_before);
    EXPECT_EQ(read_bytes(dir / "settings.t"), settings_before);
}

TEST_F(CloseTest, YesSavesBothFilesAndDestroysTheWindow) {
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES, nullptr));
    EXPECT_TRUE(destroyed());
    EXPECT_FALSE(frame->TimerRefresh.IsRunning());
    EXPECT_EQ(saved_task_count(), 3u);
    EXPECT_EQ(load_settings().as_dict().at("tomato_length"), Value(40));
    EXPECT_EQ(read_bytes(dir / "record.json"), records_before);  // no period ran
}

TEST_F(CloseTest, YesDuringAPeriodRecordsItBeforeSaving) {
    start_period(90);
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES, nullptr));
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(saved_record_count(), 1u);
    EXPECT_EQ(saved_task_count(), 3u);
}

TEST_F(CloseTest, TheEndOfTheSessionSavesWithoutAnyDialog) {
    // With the working dialog setting on, a normal close would show the record dialog; the
    // session end must not. Any dialog fails the test (the fixture's guard).
    frame->settings.as_dict().set("tomato_working_dlg", Value(true));
    start_period(30);
    end_session();
    EXPECT_TRUE(frame->shutdown);
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(saved_record_count(), 1u);
    EXPECT_EQ(saved_task_count(), 3u);
    EXPECT_EQ(load_settings().as_dict().at("tomato_working_dlg"), Value(true));

    // From now on every close does nothing, and so does a second query.
    const std::string saved = read_bytes(dir / "tasks.t");
    frame->tasks.push_back(make_task("太晚了", "待处理", "55555555-5555-4555-8555-555555555555"));
    frame->Close();
    end_session();
    EXPECT_EQ(read_bytes(dir / "tasks.t"), saved);
}

TEST_F(CloseTest, TheEndOfTheSessionDuringTheQuestionClosesOnce) {
    // The session ends while the question is open; the answer that comes later changes nothing.
    class EndSessionThenYes : public wxExpectModalBase<ui::MessageBox, EndSessionThenYes> {
    public:
        explicit EndSessionThenYes(CloseTest* test) : test_(test) {}

    protected:
        int OnInvoked(ui::MessageBox*) const override {
            test_->end_session();
            return wxID_YES;
        }

    private:
        CloseTest* test_;
    };
    start_period(30);
    wxTEST_DIALOG(frame->Close(), EndSessionThenYes(this));
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(saved_record_count(), 1u);  // recorded once
}

TEST_F(CloseTest, WithoutTheTaskFileTheWindowGoesAtOnce) {
    fs::remove(dir / "tasks.t");
    start_period(30);
    frame->Close();  // no question: the guard fails on any dialog
    EXPECT_TRUE(destroyed());
    EXPECT_FALSE(fs::exists(dir / "tasks.t"));
    EXPECT_EQ(read_bytes(dir / "settings.t"), settings_before);
    EXPECT_EQ(read_bytes(dir / "record.json"), records_before);  // the period is not recorded
}

TEST_F(CloseTest, WithoutTheTaskFileTheEndOfTheSessionSavesNothingEither) {
    fs::remove(dir / "tasks.t");
    end_session();
    EXPECT_TRUE(destroyed());
    EXPECT_FALSE(fs::exists(dir / "tasks.t"));
    EXPECT_EQ(read_bytes(dir / "settings.t"), settings_before);
}

struct FailedSaveCase {
    int answer;      // to "quit without saving?"
    bool destroyed;
};

class FailedSaveTest : public CloseTest, public testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSaveTest, OffersToQuitWithoutSaving) {
    // A folder in the way of tasks.t makes the save fail, even for root.
    fs::remove(dir / "tasks.t");
    fs::create_directories(dir / "tasks.t" / "in-the-way");
    ShownMessage failure;
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES, nullptr), ExpectMessage(GetParam().answer, &failure));
    EXPECT_EQ(failure.caption, "保存失败");
    EXPECT_NE(failure.message.find("是否不保存直接退出？"), std::string::npos) << failure.message;
    EXPECT_EQ(destroyed(), GetParam().destroyed);
    // Staying, the window keeps working; either way settings.t was not reached.
    EXPECT_EQ(frame->TimerRefresh.IsRunning(), !GetParam().destroyed);
    EXPECT_EQ(read_bytes(dir / "settings.t"), settings_before);
    EXPECT_TRUE(fs::is_directory(dir / "tasks.t"));
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedSaveTest,
                         testing::Values(FailedSaveCase{wxID_NO, false}, FailedSaveCase{wxID_YES, true}),
                         [](const auto& info) { return info.param.destroyed ? "quit" : "stay"; });

TEST_F(CloseTest, AFailedSaveAtTheEndOfTheSessionAsksNothing) {
    fs::remove(dir / "tasks.t");
    fs::create_directories(dir / "tasks.t" / "in-the-way");
    end_session();
    EXPECT_TRUE(destroyed());
    EXPECT_EQ(read_bytes(dir / "settings.t"), settings_before);
}

}  // namespace
