// A long history's focus records written in the background: the period closes at once, the file
// follows in order, a failure is told on the window's thread, and the close paths finish every
// write before the window goes.
#include "timer_fixture.h"

#include "core/json.h"

using core::Value;

namespace {

class RecordSavesTest : public TimerTest {
protected:
    void SetUp() override {
        TimerTest::SetUp();
        kept = D0_MainFrame::background_saves_from;
        D0_MainFrame::background_saves_from = 0;  // every history counts as long
    }
    void TearDown() override {
        TimerTest::TearDown();
        D0_MainFrame::background_saves_from = kept;
    }
    Value stored() const { return core::json::parse(read_bytes(dir / "record.json")); }
    // One focus period of `seconds`, started and stopped by the buttons.
    void period(double seconds) {
        press_start();
        clock += seconds;
        press_start();
        clock += 10;
    }
    // A period whose background write fails, told through the event loop; then the way is clear.
    void fail_period_write() {
        fs::remove(dir / "record.json");
        fs::create_directories(dir / "record.json" / "in the way");
        period(100);
        ShownMessage shown;
        wxTEST_DIALOG(run_loop_until([&] { return !shown.caption.empty(); }), ExpectMessage(wxID_OK, &shown));
        EXPECT_TRUE(frame->tomatos_unsaved);
        fs::remove_all(dir / "record.json");
    }
    size_t kept = 0;
};

TEST_F(RecordSavesTest, PeriodsClosedOneAfterAnotherAllReachTheFileInOrder) {
    open();
    for (int i = 0; i < 5; ++i) period(100 + i);
    EXPECT_EQ(frame->tomatos.size(), 5u);
    frame->FinishRecordSaves();
    const Value file = stored();
    ASSERT_EQ(file.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(file[i][core::C_T_START], frame->tomatos[i][core::C_T_START]);
    // A write at once (a record dialog's) waits for those in the background first.
    core::set_slot(frame->tomatos[4], core::C_T_NOTE, Value("后来写的"));
    period(50);
    frame->TomatosWrite();
    EXPECT_EQ(stored().size(), 6u);
    EXPECT_EQ(stored()[4][core::C_T_NOTE], Value("后来写的"));
}

TEST_F(RecordSavesTest, AFailureIsToldOnTheWindowsThreadAndTheRecordStaysForTheNextSave) {
    open();
    fs::remove(dir / "record.json");
    fs::create_directories(dir / "record.json" / "in the way");
    period(299);  // the period closes; the write fails on the saver's thread
    EXPECT_TRUE(idle());
    EXPECT_EQ(frame->tomatos.size(), 1u);
    // The box comes through the event loop, as the window goes on.
    ShownMessage shown;
    wxTEST_DIALOG(run_loop_until([&] { return !shown.caption.empty(); }), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.caption, "保存失败");
    EXPECT_NE(shown.message.find("专注记录保存失败"), std::string::npos);

    // A close finishing the writes tells a failure at once, and only once.
    period(100);
    ShownMessage again;
    wxTEST_DIALOG(frame->FinishRecordSaves(), ExpectMessage(wxID_OK, &again));
    EXPECT_EQ(again.caption, "保存失败");
    frame->FinishRecordSaves();
    run_loop_until([] { return !wxTheApp->HasPendingEvents(); });

    fs::remove_all(dir / "record.json");
    period(100);
    frame->FinishRecordSaves();
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(RecordSavesTest, ARecordWhoseBackgroundWriteFailedIsWrittenAtTheEndOfTheSession) {
    open();
    fail_period_write();
    frame->OnWindowClose(D0_MainFrame::CloseForm::session_end);
    ASSERT_TRUE(fs::is_regular_file(dir / "record.json"));
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(RecordSavesTest, ARecordWhoseBackgroundWriteFailedIsWrittenByTheAskingClose) {
    open();
    fail_period_write();
    wxTEST_DIALOG(frame->OnWindowClose(D0_MainFrame::CloseForm::ask), ExpectMessage(wxID_YES, nullptr));
    ASSERT_TRUE(fs::is_regular_file(dir / "record.json"));
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(RecordSavesTest, TheEndOfTheSessionWaitsForAWriteStillRunning) {
    open();
    period(100);
    frame->OnWindowClose(D0_MainFrame::CloseForm::session_end);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(RecordSavesTest, TheEndOfTheSessionWritesEverythingBeforeTheWindowGoes) {
    open();
    period(100);
    press_start();  // a period still running when the session ends
    clock += 60;
    frame->OnWindowClose(D0_MainFrame::CloseForm::session_end);
    // No idle time has passed: what the close wrote is in the file already.
    const Value file = stored();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[1][core::C_T_START], Value(T0 + 110));
    EXPECT_EQ(file[1][core::C_T_END], Value(T0 + 170));
}

}  // namespace
