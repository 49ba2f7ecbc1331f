// Message boxes shown for real and worked from inside their loop: a box open at start-up while the
// splash goes, and the labels the user reads.
#include <signal.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "app/handler_guard.h"
#include "loop.h"
#include "app/splash.h"
#include "app/toolkit_messages.h"
#include "core/task_rules.h"
#include "../core/value_print.h"
#include "../wx_assert.h"
#include "frame_fixture.h"
#include "modal_hand.h"
#include "../signals_taken.h"
#include "platform/session_end.h"
#include "tasklist/task_dialog.h"

namespace {

using core::Value;

class RealBoxTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        let_dialogs_show();
    }
};

wxBitmap plain_bitmap() { return wxBitmap(wxImage(40, 30)); }

TEST_F(RealBoxTest, TheFirstUseQuestionOutlivesTheSplashThatClosesUnderIt) {
    // A first start: no tasks.t, so the window asks before it shows, while the splash is up.
    auto* splash = new SplashWindow(nullptr, plain_bitmap(), 50, kSplashStyle);
    bool splash_gone = false;
    splash->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == splash) splash_gone = true;
        e.Skip();
    });
    std::string caption;
    wxWindow* parent = splash;
    // The user answers only after the splash's own timer has closed it and it has been deleted.
    HandInsideModal hand([&](wxDialog& box) {
        caption = ui::utf8(box.GetTitle());
        parent = box.GetParent();
        wxTheApp->ProcessIdle();  // deletes what is scheduled for it, the closed splash
        if (splash_gone) box.EndModal(wxID_NO);
    });
    build();
    EXPECT_TRUE(splash_gone);
    EXPECT_EQ(caption, "新用户？");
    EXPECT_NE(parent, static_cast<wxWindow*>(splash)) << "the box must not hang on the splash";
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->tasks.size(), 0u);
}

TEST_F(RealBoxTest, ABoxOpenWhileTheSplashIsUpDoesNotTakeItAsParent) {
    // The notice of an unreadable file comes the same way; any box shown before the window is.
    write_files();
    auto* splash = new SplashWindow(nullptr, plain_bitmap(), 600000, kSplashStyle);
    wxWindow* parent = splash;
    HandInsideModal hand([&](wxDialog& box) {
        parent = box.GetParent();
        box.EndModal(wxID_OK);
    });
    ui::message_box(nullptr, "提示", "提示", wxOK);
    EXPECT_NE(parent, static_cast<wxWindow*>(splash));
    splash->Destroy();
    flush();
}

// The end of the session as the program receives it: SIGTERM, delivered on the user-interface
// thread from whatever loop runs, here the loop of an open box.
class SessionEndTest : public RealBoxTest {
protected:
    void SetUp() override {
        RealBoxTest::SetUp();
        platform::install_session_end();
    }
    void TearDown() override {
        forget_session_end();
        RealBoxTest::TearDown();
    }

    // Works every box that opens: `answer` gives the answer for a caption, 0 to end the session
    // while that box is open, or -1 to leave it open. The caption of each box is kept, in order.
    std::unique_ptr<HandInsideModal> work_boxes(std::function<int(const std::string& caption)> answer) {
        return std::make_unique<HandInsideModal>([this, answer](wxDialog& box) {
            const std::string caption = ui::utf8(box.GetTitle());
            // Each dialog counts once, however often it is found: once the end of the session has
            // ended an inner box, the one under it is found again until the end reaches it too.
            const auto known = [&](const wxWeakRef<wxDialog>& d) { return d.get() == &box; };
            if (std::none_of(boxes.begin(), boxes.end(), known)) {
                seen.push_back(caption);
                boxes.emplace_back(&box);
            }
            const int a = answer(caption);
            if (a == -1) return;  // left open
            if (a != 0) {
                box.EndModal(a);
            } else if (!signalled) {
                signalled = true;
                kill(getpid(), SIGTERM);
            } else if (++ticks_after_signal > 200) {
                ADD_FAILURE() << "\"" << caption << "\" is still open two seconds after the end of the session";
                box.EndModal(wxID_CANCEL);
            }
        });
    }

    D0_MainFrame* build() {
        FrameTest::build();
        frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame) gone = true;
            e.Skip();
        });
        return frame;
    }

    // The window with the record dialog on, its period running for ten minutes.
    void build_focusing_for_ten_minutes() {
        set("tomato_working_dlg", Value(true));
        write_files(Value::list());
        build();
        const double start = frame->now() - 600;
        core::set_slot(frame->curr_tomato, core::C_T_START, Value(start));
        core::set_slot(frame->curr_tomato, core::C_T_ID, Value(start));
    }

    // The deletion that follows at idle time must find nothing of the close still running.
    void frame_goes() {
        ASSERT_TRUE(gone || destroyed());
        flush();
        EXPECT_TRUE(gone);
        frame = nullptr;
    }

    std::vector<std::string> seen;
    std::vector<wxWeakRef<wxDialog>> boxes;  // one for each caption in `seen`; a gone box's is empty
    bool signalled = false;
    int ticks_after_signal = 0;
    bool gone = false;  // the frame has been deleted
};

TEST_F(SessionEndTest, TheQuitQuestionIsEndedAndTheCloseRunsOnce) {
    write_files(Value::list());
    build();
    frame->tasks.push_back(make_task("问题开着时加的", "待处理", "44444444-4444-4444-8444-444444444444"));
    auto hand = work_boxes([](const std::string&) { return 0; });
    frame->Close();
    EXPECT_EQ(seen, std::vector<std::string>{"退出"});
    EXPECT_TRUE(frame->shutdown);
    EXPECT_FALSE(frame->TimerRefresh.IsRunning());
    EXPECT_EQ(load_tasks().size(), 3u);
    frame_goes();
}

TEST_F(SessionEndTest, TheSaveFailureQuestionIsEndedAndTheWindowDoesNotComeBack) {
    write_files(Value::list());
    build();
    // A folder in the way of tasks.t makes every save fail.
    fs::remove(dir / "tasks.t");
    fs::create_directories(dir / "tasks.t" / "in-the-way");
    auto hand = work_boxes([](const std::string& caption) { return caption == "退出" ? wxID_YES : 0; });
    frame->Close();
    EXPECT_EQ(seen, (std::vector<std::string>{"退出", "保存失败"}));
    EXPECT_TRUE(frame->shutdown);
    // The user's close must not go on as if the user had chosen to stay.
    EXPECT_FALSE(frame->TimerRefresh.IsRunning());
    frame_goes();
}

TEST_F(SessionEndTest, AnErrorBoxIsEnded) {
    write_files(Value::list());
    build();
    ui::set_error_sink(nullptr);  // the program's own report: stderr and a box
    auto hand = work_boxes([](const std::string&) { return 0; });
    ui::report_handler_error("test", "会话结束时仍开着的错误框");
    run_loop_until([&] { return gone; });
    EXPECT_EQ(seen, std::vector<std::string>{"错误"});
    EXPECT_EQ(innermost_modal_dialog(), nullptr);
    frame_goes();
}

TEST_F(SessionEndTest, AFailedRecordSaveBoxIsEndedAndNoRecordDialogFollows) {
    build_focusing_for_ten_minutes();
    fs::remove(dir / "record.json");
    fs::create_directories(dir / "record.json" / "in-the-way");
    // Any other box (the record dialog) is answered at once, and shows up in `seen`.
    auto hand = work_boxes([](const std::string& caption) { return caption == "保存失败" ? 0 : wxID_CANCEL; });
    frame->CountDownClose();
    EXPECT_EQ(seen, std::vector<std::string>{"保存失败"});
    EXPECT_TRUE(frame->shutdown);
    frame_goes();
}

TEST_F(SessionEndTest, TheRecordDialogAfterAPeriodIsEnded) {
    build_focusing_for_ten_minutes();
    auto hand = work_boxes([](const std::string&) { return 0; });
    frame->CountDownClose();
    EXPECT_EQ(seen, std::vector<std::string>{"专注时间记录"});
    EXPECT_EQ(core::TomatosLoad(dir, {}, 0).size(), 1u);
    frame_goes();
}

TEST_F(SessionEndTest, TheTaskEditorAndItsQuestionAreEnded) {
    write_files(Value::list());
    build();
    frame->SortRefresh();
    // In the editor the user has typed, then asks to close it: the question about the edits opens
    // over it, and the session ends there.
    bool asked_to_close = false;
    auto hand = work_boxes([&](const std::string& caption) {
        if (caption == "任务" && !asked_to_close) {
            asked_to_close = true;
            auto* editor = dynamic_cast<D1_TaskDialog*>(innermost_modal_dialog());
            editor->task_txt->ChangeValue(ui::text("改过的名字"));
            editor->task_txt->MarkDirty();
            editor->CallAfter([editor] { editor->Close(); });
            return -1;  // keep it open
        }
        return caption == "退出" ? 0 : -1;
    });
    EXPECT_EQ(frame->OnTaskList_DoubleClick(0L), wxID_CANCEL);
    EXPECT_EQ(seen, (std::vector<std::string>{"任务", "退出"}));
    // The end saved the list as it stood; the edit was never taken.
    const Value saved = load_tasks();
    ASSERT_EQ(saved.size(), 2u);
    for (const Value& t : saved.items()) EXPECT_NE(core::slot(t, core::C_TASK_NAME), Value("改过的名字"));
    frame_goes();
}

// The add button puts the new task into the list before its editor opens. Ended before the editor
// has saved it (the editor still open, or closed without saving and the opener's save failed),
// it is stored as a cancelled editor leaves it, deleted; once saved in the editor it is kept.
TEST_F(SessionEndTest, ANewTaskTheEditorHasNotSavedIsStoredAsDeleted) {
    enum class Editor { left_open, closed, saved };
    struct Case {
        const char* name;
        Editor editor;
        std::vector<std::string> boxes;
        const char* status;
        const char* task_name;
    };
    const Case cases[] = {
        {"the editor open", Editor::left_open, {"任务"}, "删除", "新任务"},
        {"closed, then the save failed", Editor::closed, {"任务", "保存失败"}, "删除", "新任务"},
        {"saved, then the save failed", Editor::saved, {"任务", "保存失败"}, "待处理", "写好的新任务"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_files(Value::list());
        build();
        frame->SortRefresh();
        if (c.editor != Editor::left_open) {
            // A folder in the way of tasks.t makes the opener's save fail; by the end it is gone.
            fs::remove(dir / "tasks.t");
            fs::create_directories(dir / "tasks.t" / "in-the-way");
        }
        bool worked = false;
        auto hand = work_boxes([&](const std::string& caption) {
            if (caption == "保存失败") {
                if (fs::is_directory(dir / "tasks.t")) {
                    fs::remove_all(dir / "tasks.t");
                    core::WriteUserData(dir, tasks, settings);
                }
                return 0;
            }
            if (caption != "任务" || c.editor == Editor::left_open) return 0;
            if (worked) return -1;
            worked = true;
            auto* editor = dynamic_cast<D1_TaskDialog*>(innermost_modal_dialog());
            if (c.editor == Editor::saved) {
                editor->task_txt->ChangeValue(ui::text("写好的新任务"));
                editor->CallAfter([editor] { editor->OnOK(); });
            } else {
                editor->CallAfter([editor] { editor->Close(); });
            }
            return -1;
        });
        wxCommandEvent press(wxEVT_BUTTON, frame->PanelBtnAddIdea->GetId());
        frame->OnButtonAddIdea(press);
        EXPECT_EQ(seen, c.boxes);

        const Value saved = load_tasks();
        ASSERT_EQ(saved.size(), 3u);
        Value added;
        for (const Value& t : saved.items())
            if (core::GetTaskNumByUUID(tasks, core::slot(t, core::C_UUID).as_str()) == -1) added = t;
        ASSERT_FALSE(added.is_none());
        EXPECT_EQ(core::slot(added, core::C_TASK_NAME), Value(c.task_name));
        EXPECT_EQ(core::slot(added, core::C_TASK_STATUS), Value(c.status));
        hand.reset();
        frame_goes();

        seen.clear();
        boxes.clear();
        signalled = false;
        ticks_after_signal = 0;
        gone = false;
        platform::remove_session_end();  // the next case's signal is a first one again
        platform::install_session_end();
    }
}

TEST_F(SessionEndTest, TheFirstUseQuestionIsEndedAndTheStartEndsWithoutSaving) {
    // The window is not there yet to take the end: the question goes, the window is built without
    // the samples and without any further box, and the end that was kept closes it.
    auto hand = work_boxes([](const std::string&) { return 0; });
    build();
    EXPECT_EQ(seen, std::vector<std::string>{"新用户？"});
    EXPECT_EQ(frame->tasks.size(), 0u);
    ASSERT_TRUE(platform::take_pending_end_session());
    EXPECT_TRUE(platform::raise_end_session());
    EXPECT_FALSE(fs::exists(dir / "tasks.t"));
    frame_goes();
}

// Standard error, read back after a stretch of the test.
class CapturedStderr {
public:
    CapturedStderr() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(fileno(file_), 2);
    }
    ~CapturedStderr() {
        restore();
        std::fclose(file_);
    }
    std::string text() {
        restore();
        std::rewind(file_);
        std::string out;
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, file_)) out.append(buf, n);
        return out;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_ = -1;
};

TEST_F(FrameTest, TheToolkitsOwnMessagesGoToStandardErrorAndOpenNoBox) {
    // The fixture's guard fails the test on any dialog, the toolkit's own message box included.
    write_files();
    build();
    wxLog::EnableLogging(true);  // as in the program; the test main keeps the toolkit quiet
    CapturedStderr err;
    ui::send_toolkit_messages_to_stderr();
    wxLogError("%s", ui::text("工具包的错误"));
    wxLog::FlushActive();
    wxFAIL_MSG("a failed toolkit check");
    flush();
    const std::string text = err.text();
    wxSetAssertHandler(fail_on_wx_assert);
    wxLog::EnableLogging(false);
    EXPECT_NE(text.find("工具包的错误"), std::string::npos) << text;
    EXPECT_NE(text.find("a failed toolkit check"), std::string::npos) << text;
}

struct LabelCase {
    long style;
    std::set<std::string> labels;
};

class BoxLabelTest : public RealBoxTest, public testing::WithParamInterface<LabelCase> {};

TEST_P(BoxLabelTest, ButtonsAreLabelledInChineseWhateverTheLocale) {
    std::set<std::string> seen;
    HandInsideModal hand([&](wxDialog& box) {
        for (wxWindow* child : box.GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child)) seen.insert(ui::utf8(button->GetLabel()));
        box.EndModal(wxID_CANCEL);
    });
    ui::message_box(nullptr, "内容", "标题", GetParam().style);
    EXPECT_EQ(seen, GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(Styles, BoxLabelTest,
                         testing::Values(LabelCase{wxYES_NO, {"是", "否"}},
                                         LabelCase{wxYES_NO | wxCANCEL, {"是", "否", "取消"}},
                                         LabelCase{wxOK, {"确定"}},
                                         LabelCase{wxOK | wxCANCEL, {"确定", "取消"}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
