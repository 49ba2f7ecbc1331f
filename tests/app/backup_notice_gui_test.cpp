// What the start-up backup could not do is told once, over the main window, once that is up.
#include "app/backup_notice.h"

#include "frame_fixture.h"
#include "loop.h"

namespace {

// Records the box and whether the main window was on screen under it.
class NoticeBox : public wxExpectModalBase<ui::MessageBox, NoticeBox> {
public:
    NoticeBox(ShownMessage* shown, bool* over_window, wxWindow* frame)
        : shown_(shown), over_window_(over_window), frame_(frame) {}

protected:
    int OnInvoked(ui::MessageBox* dlg) const override {
        *shown_ = {ui::utf8(dlg->GetMessage()), ui::utf8(dlg->GetCaption()), dlg->GetMessageDialogStyle()};
        *over_window_ = frame_->IsShown() && dlg->GetParent() == frame_;
        return wxID_OK;
    }

private:
    ShownMessage* shown_;
    bool* over_window_;
    wxWindow* frame_;
};

class BackupNoticeTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        set("keep_sync", core::Value(false));
        write_files(core::Value::list());
        build();
        frame->TimerRefresh.Stop();
    }

    void activate() {
        wxActivateEvent e(wxEVT_ACTIVATE, true, frame->GetId());
        e.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(e);
    }

    const std::vector<std::string> problems = {"无法备份文件：/x/tasks.t: No space left on device",
                                               "无法备份文件：/x/record.json: No space left on device"};
};

TEST_F(BackupNoticeTest, OneBoxWhenTheWindowIsFirstActivated) {
    // Nothing at once: a box now would come before the window (the fixture fails on any dialog).
    tell_backup_problems(frame, problems);
    wxTheApp->ProcessPendingEvents();

    ShownMessage shown;
    bool over_window = false;
    wxTEST_DIALOG({
        activate();
        wxTheApp->ProcessPendingEvents();
    }, NoticeBox(&shown, &over_window, frame));
    EXPECT_EQ(shown.caption, "备份失败");
    EXPECT_EQ(shown.message, backup_notice_text(problems));
    for (const auto& p : problems) EXPECT_NE(shown.message.find(p), std::string::npos) << shown.message;
    EXPECT_TRUE(shown.style & wxICON_WARNING);
    EXPECT_TRUE(over_window);

    // Once: neither a later activation nor the fallback brings it again.
    activate();
    wxTheApp->ProcessPendingEvents();
    wxMilliSleep(1100);
    wxTheApp->ProcessPendingEvents();
    wxYield();
}

TEST_F(BackupNoticeTest, WithoutAnActivationItComesAllTheSame) {
    tell_backup_problems(frame, problems);
    ShownMessage shown;
    bool over_window = false;
    wxTEST_DIALOG(run_loop_until([&] { return !shown.caption.empty(); }), NoticeBox(&shown, &over_window, frame));
    EXPECT_EQ(shown.caption, "备份失败");
}

// The backup runs on beside the window: the box waits for its end, and its problems are taken once.
TEST_F(BackupNoticeTest, ABackupStillRunningIsWaitedForWithoutHoldingTheWindow) {
    bool ended = false;
    int taken = 0;
    tell_backup_problems(frame, [&] { return ended; },
                         [&] {
                             ++taken;
                             return problems;
                         });
    activate();
    wxTheApp->ProcessPendingEvents();
    // Still running: nothing yet, and the loop goes on (the fixture fails on any box).
    int ticks = 0;
    run_loop_until([&] { return ++ticks > 10; });
    EXPECT_EQ(taken, 0);

    ended = true;
    ShownMessage shown;
    bool over_window = false;
    wxTEST_DIALOG(run_loop_until([&] { return !shown.caption.empty(); }), NoticeBox(&shown, &over_window, frame));
    EXPECT_EQ(shown.message, backup_notice_text(problems));
    EXPECT_EQ(taken, 1);
    activate();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(taken, 1);
}

TEST_F(BackupNoticeTest, ABackupThatEndsWellShowsNothing) {
    bool ended = false;
    int taken = 0;
    tell_backup_problems(frame, [&] { return ended; },
                         [&] {
                             ++taken;
                             return std::vector<std::string>{};
                         });
    ended = true;
    run_loop_until([&] { return taken == 1; });
    activate();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(taken, 1);
}

TEST_F(BackupNoticeTest, NothingWhenTheBackupWentThrough) {
    tell_backup_problems(frame, {});
    activate();
    wxTheApp->ProcessPendingEvents();
}

}  // namespace
