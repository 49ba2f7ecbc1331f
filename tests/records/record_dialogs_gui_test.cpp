// The focus record dialog and the record list dialog in the real main window, on the test's
// clock: the form shown from a record and read back, the working view through a countdown, the
// save, delete and repeat from the focus list and from the record list dialog, and what happens
// when a period closes, the session ends or the record file cannot be written meanwhile.
#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <set>

#include "core/files.h"
#include "core/json.h"
#include "core/value_print.h"
#include "records/daily_note_dialog.h"
#include "records/focus_list_ctrl.h"
#include "records/record_dialogs.h"
#include "records/tomato_edit_dialog.h"
#include "timer/timer_fixture.h"

namespace {

using core::Value;
using ui::utf8;
using D5 = D5_TomatoEditDialog;

constexpr const char* kWriteReport = "11111111-1111-4111-8111-111111111111";  // the task "写周报"

// A stored record of 25 minutes that started `minutes_ago` before T0, bound to 写周报.
Value stored_at(double minutes_ago, Value note = Value(0)) {
    const double start = T0 - 60 * minutes_ago;
    return Value::list({Value(start), Value(start + 1500), Value(1500),
                        Value::list({Value::list({Value("写周报"), Value(kWriteReport)})}), Value(1500), note,
                        Value(start)});
}

std::string shown(const wxStaticText* l) { return utf8(l->GetLabel()); }
std::string value(const wxTextCtrl* t) { return utf8(t->GetValue()); }
std::string iso(const wxDateTime& d) { return utf8(d.FormatISOCombined()); }
wxDateTime at_epoch(double epoch) { return wxDateTime(static_cast<time_t>(epoch)); }

// Answers the focus record dialog by acting on it as the user would. The result is what its
// action ended it with, or the close box's wxID_CANCEL when the action left it open.
class Act : public wxExpectModalBase<D5, Act> {
public:
    explicit Act(std::function<void(D5&)> fn) : fn_(std::move(fn)) {}

protected:
    int OnInvoked(D5* d) const override {
        d->SetReturnCode(0);
        fn_(*d);
        return d->GetReturnCode() ? d->GetReturnCode() : wxID_CANCEL;
    }

private:
    std::function<void(D5&)> fn_;
};

// Acts on a dialog of type T once it runs modally for real, from inside its own loop, as the
// user's clicks would come; `after` lets steps follow one another.
template <class T>
class OnModal {
public:
    explicit OnModal(std::function<void(T&)> act, const bool* after = nullptr) : act_(std::move(act)), after_(after) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (after_ && !*after_) return;
            for (wxWindow* w : wxTopLevelWindows) {
                auto* d = dynamic_cast<T*>(w);
                if (!d || !d->IsModal() || !d->IsShown() || acted_.count(d)) continue;
                acted_.insert(d);
                timer_.Stop();
                ran = true;
                act_(*d);
                return;
            }
        });
        timer_.Start(5);
    }
    bool ran = false;

private:
    std::function<void(T&)> act_;
    const bool* after_;
    std::set<const wxWindow*> acted_;
    wxTimer timer_;
};

class RecordDialogTest : public TimerTest {
protected:
    void SetUp() override {
        TimerTest::SetUp();
        saved_dialogs = records::record_dialogs();
    }
    void TearDown() override {
        records::record_dialogs() = saved_dialogs;
        TimerTest::TearDown();
    }

    D0_MainFrame* open_with(const Value& stored, bool focus_list = true) {
        set("show_focus_list", Value(focus_list));
        write_files(stored);
        build();
        frame->TimerRefresh.Stop();
        frame->clock = [this] { return clock; };
        frame->load_focus_list();
        return frame;
    }

    void activate(long row) {
        wxListEvent evt(wxEVT_LIST_ITEM_ACTIVATED, frame->PanelFocusList->GetId());
        evt.SetEventObject(frame->PanelFocusList);
        evt.SetIndex(row);
        frame->PanelFocusList->GetEventHandler()->ProcessEvent(evt);
    }
    void press_bar() {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(frame->PanelTimeRecordBar);
        frame->PanelTimeRecordBar->GetEventHandler()->ProcessEvent(press);
    }
    static void set_time(wxTimePickerCtrl* picker, double epoch) {
        picker->SetValue(at_epoch(epoch));
        wxDateEvent changed(picker, at_epoch(epoch), wxEVT_TIME_CHANGED);
        picker->GetEventHandler()->ProcessEvent(changed);
    }
    Value stored_file() const { return core::json::parse(read_bytes(dir / "record.json")); }
    std::string list_cell(long row, int col) const { return utf8(frame->PanelFocusList->GetItemText(row, col)); }

    // The guard answers every dialog with cancel; the real modal loop needs it off.
    struct RealModals {
        explicit RealModals(NoUnexpectedDialogs& g) : guard(g) { guard.Unregister(); }
        ~RealModals() { guard.Register(); }
        NoUnexpectedDialogs& guard;
    };

    records::RecordDialogs saved_dialogs;
};

// ---- The form

TEST_F(RecordDialogTest, AFinishedRecordIsShownAndReadBackInWholeSeconds) {
    open_with(Value::list({stored_at(60)}));
    Value rec = frame->tomatos[0];
    auto* d = new D5(frame, rec);
    EXPECT_EQ(utf8(d->GetTitle()), "专注时间记录");
    EXPECT_EQ(d->GetSize(), wxSize(600, 370));
    EXPECT_TRUE(d->GetWindowStyle() & wxSTAY_ON_TOP);
    EXPECT_FALSE(d->GetWindowStyle() & wxRESIZE_BORDER);
    EXPECT_EQ(iso(d->start_date->GetValue()).substr(0, 10), "2024-03-05");
    EXPECT_EQ(iso(d->start_time->GetValue()).substr(11), "09:00:00");
    EXPECT_EQ(iso(d->end_time->GetValue()).substr(11), "09:25:00");
    EXPECT_TRUE(d->label_end->IsShown() && d->end_date->IsShown() && d->end_time->IsShown());
    EXPECT_EQ(shown(d->label_length), "专注时长:25分钟");
    EXPECT_EQ(value(d->txt_task_name), "写周报");
    EXPECT_FALSE(d->txt_task_name->IsEditable()) << "the item names a task";
    EXPECT_EQ(d->txt_task_name->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(value(d->txt_note), "");
    EXPECT_EQ(rec[core::C_T_NOTE], Value("")) << "the int note is gone from the record itself";
    EXPECT_TRUE(d->btnNext->IsEnabled() && d->btnContinue->IsEnabled());
    for (wxButton* b : {d->btnDelete, d->btnNext, d->btnContinue, d->btnOK}) EXPECT_TRUE(b->IsShown());
    EXPECT_EQ(utf8(d->btnOK->GetLabel()), "保存记录");
    const auto [start, end] = d->GetDateTime();
    EXPECT_EQ(start, T0 - 3600.25);
    EXPECT_EQ(end, T0 - 3600.25 + 1500);

    // Only a time picker recomputes the duration.
    d->end_date->SetValue(at_epoch(T0 + 86400));
    EXPECT_EQ(shown(d->label_length), "专注时长:25分钟");
    d->end_date->SetValue(at_epoch(T0));
    set_time(d->end_time, T0 - 3600 + 300);
    EXPECT_EQ(shown(d->label_length), "专注时长: 5分钟");
    set_time(d->start_time, T0 - 3600 + 600);
    EXPECT_EQ(shown(d->label_length), "专注时长:-1小时55分钟");
    d->Destroy();
}

TEST_F(RecordDialogTest, ARunningRecordHidesTheEndAndAFreeItemIsEditable) {
    open_with(Value::list());
    clock = T0 + 600;
    const Value running = Value::list({Value(T0), Value(), Value(1500),
                                       Value::list({Value::list({Value("草稿"), Value()})}), Value(1500),
                                       Value(""), Value(T0)});
    auto* d = new D5(frame, running);
    EXPECT_FALSE(d->label_end->IsShown() || d->end_date->IsShown() || d->end_time->IsShown());
    EXPECT_EQ(shown(d->label_length), "");
    EXPECT_TRUE(d->txt_task_name->IsEditable());
    // The hidden end holds the moment the dialog was made.
    set_time(d->start_time, T0 - 60);
    EXPECT_EQ(shown(d->label_length), "专注时长:11分钟");
    d->Destroy();

    // Converted from the old log: no item, nothing to start again on.
    Value legacy = stored_at(30);
    legacy[core::C_T_TASK_UUID] = Value::list();
    d = new D5(frame, legacy);
    EXPECT_EQ(value(d->txt_task_name), "");
    EXPECT_TRUE(d->txt_task_name->IsEditable());
    EXPECT_FALSE(d->btnNext->IsEnabled());
    EXPECT_FALSE(d->btnContinue->IsEnabled());
    d->Destroy();
}

TEST_F(RecordDialogTest, SlotsOfTheWrongKindShowAsNothing) {
    open_with(Value::list());
    const Value foreign = Value::list({Value("昨天"), Value(true), Value("x"), Value(5), Value(0), Value(2.5),
                                       Value("id")});
    auto* d = new D5(frame, foreign);
    EXPECT_EQ(iso(d->start_time->GetValue()).substr(11), "10:00:00") << "now, for a start that is not a number";
    EXPECT_EQ(value(d->txt_task_name), "");
    EXPECT_EQ(value(d->txt_note), "");
    EXPECT_FALSE(d->btnNext->IsEnabled());
    wxTEST_DIALOG(press(d->btnOK), ExpectMessage(wxID_OK, nullptr));  // no such record in the lists
    d->Destroy();
}

// ---- The working view

TEST_F(RecordDialogTest, TheWorkingViewThroughACountdown) {
    set("tomato_working_dlg", Value(true));
    open();
    type_focus("草稿");
    press_start();
    D5* w = frame->dlg;
    ASSERT_NE(w, nullptr);
    auto focusing = [&](const char* when) {
        EXPECT_EQ(w->GetBackgroundColour(), wxColour("#FF6060")) << when;
        EXPECT_EQ(shown(w->label_length), "正在专注中") << when;
        EXPECT_FALSE(w->end_date->IsShown()) << when;
    };
    focusing("at the start");
    for (wxWindow* c : {(wxWindow*)w->start_date, (wxWindow*)w->start_time, (wxWindow*)w->end_date, (wxWindow*)w->end_time})
        EXPECT_FALSE(c->IsEnabled());
    for (wxButton* b : {w->btnDelete, w->btnNext, w->btnContinue, w->btnOK}) EXPECT_FALSE(b->IsShown());
    EXPECT_TRUE(w->txt_task_name->IsEditable());
    EXPECT_TRUE(w->txt_note->IsEditable());

    clock += 1500;
    frame->OnTimerCountDown();
    EXPECT_EQ(w->GetBackgroundColour(), wxColour("#387723"));
    EXPECT_TRUE(w->label_end->IsShown() && w->end_date->IsShown() && w->end_time->IsShown());
    EXPECT_FALSE(w->end_time->IsEnabled());
    EXPECT_EQ(shown(w->label_length), "休息时间\n\n专注时长:25分钟");
    EXPECT_TRUE(w->GetWindowStyle() & wxSTAY_ON_TOP);

    clock += 60;
    press_five_more();
    focusing("after the extension");
    clock += 300;
    frame->OnTimerCountDown();
    EXPECT_EQ(shown(w->label_length), "休息时间\n\n专注时长:31分钟") << "rebuilt, not stacked";

    w->txt_note->SetValue(ui::text("休息时记下的"));
    clock += 60;
    wxTEST_DIALOG(press_start(), RecordDialog(wxID_APPLY));
    EXPECT_EQ(last_record()[core::C_T_NOTE], Value("休息时记下的"));
    EXPECT_EQ(stored_file(), frame->tomatos);
}

// A free-text item renamed in the working dialog, then five more minutes: the extension shows the
// record again and must not put the old name back into the box.
struct ExtendCase {
    const char* name;
    double focused_before_typing;  // 1500 reaches the break, whose first tick takes the box once
};
void PrintTo(const ExtendCase& c, std::ostream* os) { *os << c.name; }

class ExtendKeepsTheTypedItem : public RecordDialogTest, public testing::WithParamInterface<ExtendCase> {};

TEST_P(ExtendKeepsTheTypedItem, TheRecordInTheFileCarriesIt) {
    set("tomato_working_dlg", Value(true));
    open();
    type_focus("草稿");
    press_start();
    D5* w = frame->dlg;
    ASSERT_NE(w, nullptr);
    clock += GetParam().focused_before_typing;
    frame->OnTimerCountDown();
    w->txt_task_name->SetValue(ui::text("改名的事项"));
    clock += 60;
    press_five_more();
    EXPECT_EQ(value(w->txt_task_name), "改名的事项");

    clock += 1800;
    frame->OnTimerCountDown();  // the extended focus is over: the break
    ASSERT_TRUE(resting());
    clock += 60;
    wxTEST_DIALOG(press_start(), RecordDialog(wxID_APPLY));
    ASSERT_TRUE(idle());
    ASSERT_EQ(stored_file().size(), 1u);
    EXPECT_EQ(stored_file()[0][core::C_T_TASK_UUID], Value::list({Value::list({Value("改名的事项"), Value()})}));
}

INSTANTIATE_TEST_SUITE_P(Phases, ExtendKeepsTheTypedItem,
                         testing::Values(ExtendCase{"WhileFocusing", 600}, ExtendCase{"DuringTheBreak", 1500}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- From the focus list

TEST_F(RecordDialogTest, SaveFromTheFocusListWritesTheRecordAndRefills) {
    open_with(Value::list({stored_at(120), stored_at(60)}));
    wxTEST_DIALOG(activate(0), Act([&](D5& d) {
                      d.txt_note->SetValue(ui::text("写完了\n第二段"));
                      set_time(d.start_time, T0 - 3600 - 60);
                      press(d.btnOK);
                  }));
    const Value rec = frame->tomatos[1];
    EXPECT_EQ(rec[core::C_T_START], Value(T0 - 3600.25 - 60));
    EXPECT_EQ(rec[core::C_T_END], Value(T0 - 3600.25 + 1500));
    EXPECT_EQ(rec[core::C_T_DURATION], Value(1560.0));
    EXPECT_EQ(rec[core::C_T_ID], Value(T0 - 3600)) << "the identity keeps its fraction";
    EXPECT_EQ(stored_file(), frame->tomatos);
    EXPECT_EQ(list_cell(0, 5), "写完了 第二段");
    EXPECT_EQ(list_cell(0, 1), "08:59");
}

TEST_F(RecordDialogTest, DeleteFromTheFocusList) {
    open_with(Value::list({stored_at(180), stored_at(120), stored_at(60)}));
    wxTEST_DIALOG(activate(1), Act([&](D5& d) { press(d.btnDelete); }));
    ASSERT_EQ(frame->tomatos.size(), 2u);
    EXPECT_EQ(frame->tomatos[1][core::C_T_ID], Value(T0 - 3600));
    EXPECT_EQ(stored_file(), frame->tomatos);
    EXPECT_EQ(frame->PanelFocusList->GetItemCount(), 2);
}

TEST_F(RecordDialogTest, RepeatStartsTheTaskUnderItsCurrentName) {
    open_with(Value::list({stored_at(60)}));
    core::set_slot(frame->tasks[0], core::C_TASK_NAME, Value("写周报（改名）"));
    int result = 0;
    records::record_dialogs().edit_record = [&, real = saved_dialogs.edit_record](D0_MainFrame& p, Value r) {
        return result = real(p, r);
    };
    wxTEST_DIALOG(activate(0), Act([&](D5& d) { press(d.btnContinue); }));
    EXPECT_EQ(result, wxID_FORWARD);
    EXPECT_EQ(slot(core::C_T_DURATION), Value(-1));
    EXPECT_EQ(slot(core::C_T_TASK_UUID), Value::list({Value::list({Value("写周报（改名）"), Value(kWriteReport)})}));
    EXPECT_EQ(list_cell(0, 4), "写周报（改名）") << "the refill lists the new period";
    EXPECT_EQ(frame->tomatos[0][core::C_T_NOTE], Value("")) << "a repeat saves nothing";

    frame->CountDownClose();
    type_minutes("30");
    // A task that is gone: the item's own text, free.
    frame->tasks = Value::list();
    wxTEST_DIALOG(activate(1), Act([&](D5& d) { press(d.btnNext); }));
    EXPECT_EQ(result, wxID_EXECUTE);
    EXPECT_EQ(slot(core::C_T_DURATION), Value(1800));
    EXPECT_EQ(slot(core::C_T_TASK_UUID), Value::list({Value::list({Value("写周报"), Value()})}));
}

// ---- Faults mended

TEST_F(RecordDialogTest, ARepeatDuringAPeriodIsRefusedAndTheDialogStaysOpen) {
    open_with(Value::list({stored_at(60)}));
    press_start();
    frame->load_focus_list();
    const Value running = frame->curr_tomato.deep_copy();
    ShownMessage shown;
    wxTEST_DIALOG(activate(1), Act([&](D5& d) {
                      press(d.btnNext);
                      EXPECT_EQ(d.GetReturnCode(), 0) << "still open";
                  }),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "正在专注中，请先结束当前的专注，再开始新的计时。");
    EXPECT_EQ(frame->curr_tomato, running);
}

TEST_F(RecordDialogTest, ASaveThatFindsNoRecordSaysSo) {
    open_with(Value::list({stored_at(60)}));
    ShownMessage shown;
    int result = 0;
    records::record_dialogs().edit_record = [&, real = saved_dialogs.edit_record](D0_MainFrame& p, Value r) {
        return result = real(p, r);
    };
    wxTEST_DIALOG(activate(0), Act([&](D5& d) {
                      frame->tomatos = Value::list();  // gone meanwhile
                      press(d.btnOK);
                  }),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(result, wxID_APPLY);
    EXPECT_EQ(shown.message, "找不到这条专注记录（它可能已被删除），修改未能保存。");
}

TEST_F(RecordDialogTest, AnEndBeforeTheStartIsRefusedUntilCorrected) {
    open_with(Value::list({stored_at(60)}));
    ShownMessage shown;
    wxTEST_DIALOG(activate(0), Act([&](D5& d) {
                      const Value before = frame->tomatos.deep_copy();
                      set_time(d.end_time, T0 - 3600 - 60);
                      press(d.btnOK);
                      EXPECT_EQ(d.GetReturnCode(), 0) << "still open";
                      EXPECT_EQ(frame->tomatos, before);
                      set_time(d.end_time, T0 - 3600 + 600);
                      press(d.btnOK);
                  }),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "完成时间早于开始时间，请修改后再保存。");
    EXPECT_EQ(frame->tomatos[0][core::C_T_DURATION], Value(600.0));
}

// The user opens the running period from the focus list; it closes while the dialog is open.
TEST_F(RecordDialogTest, ARecordThatClosedMeanwhileIsSavedWithItsOwnEnd) {
    open_with(Value::list());
    type_focus("草稿");
    press_start();
    frame->load_focus_list();
    clock += 600;  // the dialog is made ten minutes in
    wxTEST_DIALOG(activate(0), Act([&](D5& d) {
                      clock += 900;
                      press_start();  // stops the focus
                      press_start();  // and closes the period
                      d.txt_note->SetValue(ui::text("补记"));
                      press(d.btnOK);
                  }));
    const Value rec = last_record();
    EXPECT_EQ(rec[core::C_T_END], Value(T0 + 1500));
    EXPECT_EQ(rec[core::C_T_START], Value(T0 - 0.25));
    EXPECT_EQ(rec[core::C_T_DURATION], Value(1500.25));
    EXPECT_EQ(rec[core::C_T_NOTE], Value("补记"));
    EXPECT_EQ(stored_file(), frame->tomatos);
}

TEST_F(RecordDialogTest, AModalSaveOfTheRunningRecordReachesTheWorkingDialog) {
    set("tomato_working_dlg", Value(true));
    open_with(Value::list());
    type_focus("草稿");
    press_start();
    frame->dlg->txt_note->SetValue(ui::text("工作框里的旧笔记"));
    frame->load_focus_list();
    wxTEST_DIALOG(activate(0), Act([&](D5& d) {
                      EXPECT_NE(&d, frame->dlg);
                      d.txt_note->SetValue(ui::text("列表里保存的"));
                      d.txt_task_name->SetValue(ui::text("改名的事项"));
                      press(d.btnOK);
                  }));
    EXPECT_EQ(value(frame->dlg->txt_note), "列表里保存的");
    EXPECT_EQ(value(frame->dlg->txt_task_name), "改名的事项");
    clock += 1500;
    frame->OnTimerCountDown();  // the break copies the working dialog's item
    clock += 300;
    wxTEST_DIALOG(frame->OnTimerCountDown(), RecordDialog(wxID_APPLY));
    EXPECT_EQ(last_record()[core::C_T_NOTE], Value("列表里保存的"));
    EXPECT_EQ(last_record()[core::C_T_TASK_UUID], Value::list({Value::list({Value("改名的事项"), Value()})}));
}

TEST_F(RecordDialogTest, AFailedWriteIsToldAndTheChangeStaysForTheNextWrite) {
    open_with(Value::list({stored_at(120), stored_at(60)}));
    fs::remove(dir / "record.json");
    fs::create_directories(dir / "record.json" / "in the way");
    ShownMessage saved, deleted;
    wxTEST_DIALOG(activate(0), Act([&](D5& d) {
                      d.txt_note->SetValue(ui::text("保存失败也不丢"));
                      press(d.btnOK);
                  }),
                  ExpectMessage(wxID_OK, &saved));
    EXPECT_EQ(saved.caption, "保存失败");
    EXPECT_NE(saved.message.find("专注记录保存失败"), std::string::npos);
    EXPECT_EQ(frame->tomatos[1][core::C_T_NOTE], Value("保存失败也不丢"));
    wxTEST_DIALOG(activate(1), Act([&](D5& d) { press(d.btnDelete); }), ExpectMessage(wxID_OK, &deleted));
    EXPECT_EQ(deleted.caption, "保存失败");
    EXPECT_EQ(frame->tomatos.size(), 1u);

    fs::remove_all(dir / "record.json");
    frame->TomatosWrite();
    EXPECT_EQ(stored_file(), frame->tomatos);
    EXPECT_EQ(stored_file()[0][core::C_T_NOTE], Value("保存失败也不丢"));
}

// The close of the period reports a failed write itself: the working dialog's save only throws.
// The working dialog's save at a period's close changes the running record only; the close's
// own write then stores it, so the dialog writes nothing itself.
TEST_F(RecordDialogTest, TheWorkingDialogsSaveAtTheCloseLeavesTheFileToTheClose) {
    set("tomato_working_dlg", Value(true));
    open();
    type_focus("草稿");
    press_start();
    const std::string before = read_bytes(dir / "record.json");
    frame->dlg->txt_note->SetValue(ui::text("随后写进文件"));
    frame->dlg->OnOK(0);  // the fixture fails on any dialog
    EXPECT_EQ(slot(core::C_T_NOTE), Value("随后写进文件"));
    EXPECT_EQ(read_bytes(dir / "record.json"), before);
}

TEST_F(RecordDialogTest, DeletingTheRunningRecordRemovesNothingAndSaysWhy) {
    open_with(Value::list({stored_at(60)}));
    press_start();
    frame->load_focus_list();
    ShownMessage shown;
    wxTEST_DIALOG(activate(0), Act([&](D5& d) { press(d.btnDelete); }), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "这次专注还在进行中，结束后才能删除它的记录。");
    EXPECT_EQ(frame->tomatos.size(), 1u);
    EXPECT_FALSE(idle());
}

// ---- As the user runs them: real modal loops

TEST_F(RecordDialogTest, TheCloseBoxAndEscSaveNothing) {
    open_with(Value::list({stored_at(60)}));
    RealModals real(guard);
    int result = 0;
    records::record_dialogs().edit_record = [&, real = saved_dialogs.edit_record](D0_MainFrame& p, Value r) {
        return result = real(p, r);
    };
    OnModal<D5> close_box([](D5& d) {
        d.txt_note->SetValue(ui::text("不要的"));
        d.Close();
    });
    activate(0);
    EXPECT_EQ(result, wxID_CANCEL);
    OnModal<D5> escape([](D5& d) {
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        esc.SetEventObject(&d);
        d.GetEventHandler()->ProcessEvent(esc);
    });
    activate(0);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(frame->tomatos[0][core::C_T_NOTE], Value(""));
}

// The button row as laid out on the screen takes the pointer's click.
TEST_F(RecordDialogTest, TheSaveButtonTakesARealClick) {
    open_with(Value::list({stored_at(60)}));
    RealModals real(guard);
    OnModal<D5> click([](D5& d) {
        d.txt_note->SetValue(ui::text("点了保存"));
        run_loop_until([&] { return d.IsShownOnScreen() && d.btnOK->GetScreenRect().width > 0; });
        wxYield();
        const wxRect button = d.btnOK->GetScreenRect();
        wxUIActionSimulator mouse;
        mouse.MouseMove(button.GetLeft() + button.GetWidth() / 2, button.GetTop() + button.GetHeight() / 2);
        mouse.MouseClick();
    });
    activate(0);
    EXPECT_TRUE(click.ran);
    EXPECT_EQ(frame->tomatos[0][core::C_T_NOTE], Value("点了保存"));
}

TEST_F(RecordDialogTest, TheListDialogFromTheTimeBar) {
    Value stored = Value::list();
    for (int i = 250; i > 0; --i) stored.push_back(stored_at(30 * i));
    stored[248][core::C_T_TASK_UUID] = Value::list({Value::list({Value("第一行\n第二行"), Value()})});
    open_with(stored, /*focus_list=*/false);
    press_five_more();  // a forward count runs: it is not listed
    RealModals real(guard);
    bool listed = false;
    OnModal<D4_DailyNoteDialog> list([&](D4_DailyNoteDialog& d) {
        EXPECT_EQ(utf8(d.GetTitle()), "专注时间记录");
        EXPECT_EQ(d.GetSize(), wxSize(752, 464));
        EXPECT_FALSE(d.GetWindowStyle() & wxRESIZE_BORDER);
        EXPECT_EQ(d.FocusList->GetColumnWidth(5), 192);
        EXPECT_EQ(d.FocusList->GetColumnWidth(4), 200);
        ASSERT_EQ(d.FocusList->GetItemCount(), 200);
        EXPECT_EQ(utf8(d.FocusList->GetItemText(0, 1)), "09:30");
        EXPECT_EQ(utf8(d.FocusList->GetItemText(1, 4)), "第一行\n第二行") << "line feeds stay here";
        listed = true;

        // Saving a note refills the list; the close box of the record dialog does not.
        OnModal<D5> save([&](D5& e) {
            e.txt_note->SetValue(ui::text("列表里写的"));
            press(e.btnOK);
        });
        d.on_double_click(0);
        EXPECT_EQ(frame->tomatos[249][core::C_T_NOTE], Value("列表里写的"));
        EXPECT_EQ(utf8(d.FocusList->GetItemText(0, 5)), "列表里写的");
        frame->tomatos.push_back(stored_at(1));  // recorded meanwhile: shown at the next fill only
        OnModal<D5> cancel([](D5& e) { e.Close(); });
        d.on_double_click(3);
        EXPECT_EQ(utf8(d.FocusList->GetItemText(0, 5)), "列表里写的");
        EXPECT_TRUE(d.IsModal());

        OnModal<D5> delete_fourth([&](D5& e) { press(e.btnDelete); });
        const Value fourth = d.tomato_index.at(3);
        d.on_double_click(3);
        EXPECT_EQ(d.FocusList->GetItemCount(), 200);
        EXPECT_NE(d.tomato_index.at(3), fourth);
        EXPECT_TRUE(d.IsModal());
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        d.GetEventHandler()->ProcessEvent(esc);
    });
    press_bar();
    EXPECT_TRUE(listed);
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_TRUE(!dynamic_cast<D4_DailyNoteDialog*>(w) || wxTheApp->IsScheduledForDestruction(w));
}

TEST_F(RecordDialogTest, ARepeatFromTheListDialogClosesBothDialogs) {
    open_with(Value::list({stored_at(60)}), /*focus_list=*/false);
    RealModals real(guard);
    OnModal<D4_DailyNoteDialog> list([](D4_DailyNoteDialog& d) { d.on_double_click(0); });
    OnModal<D5> repeat([&](D5& e) { press(e.btnNext); }, &list.ran);
    press_bar();
    EXPECT_TRUE(repeat.ran);
    EXPECT_FALSE(idle());
    EXPECT_EQ(slot(core::C_T_TASK_UUID), Value::list({Value::list({Value("写周报"), Value(kWriteReport)})}));
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_TRUE(!dynamic_cast<wxDialog*>(w) || !w->IsShown() || wxTheApp->IsScheduledForDestruction(w))
            << utf8(w->GetLabel());
}

TEST_F(RecordDialogTest, TheEndOfTheSessionWhileBothDialogsAreOpen) {
    open_with(Value::list({stored_at(60)}), /*focus_list=*/false);
    type_focus("草稿");
    press_start();
    RealModals real(guard);
    OnModal<D4_DailyNoteDialog> list([](D4_DailyNoteDialog& d) { d.on_double_click(0); });
    OnModal<D5> end([&](D5&) { frame->OnWindowClose(D0_MainFrame::CloseForm::session_end); }, &list.ran);
    press_bar();
    EXPECT_TRUE(end.ran);
    EXPECT_TRUE(destroyed());
    // The running period was recorded and saved before anything else.
    ASSERT_EQ(stored_file().size(), 2u);
    EXPECT_EQ(stored_file()[1][core::C_T_TASK_UUID], Value::list({Value::list({Value("草稿"), Value()})}));
}

}  // namespace
