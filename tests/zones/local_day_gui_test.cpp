// The real main window over the zone table, on the test's clock: a focus period that runs across
// the change, timed on the window's own buttons and then shown in the focus list, the summary,
// the time bar and its record dialog; the day's end in the summary, the focus list and the task
// list; the release of a task on hold.
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <optional>

#include "app/task_list_ctrl.h"
#include "core/value_print.h"
#include "local_days.h"
#include "records/records_data.h"
#include "records/tomato_edit_dialog.h"
#include "timer/timer_fixture.h"

namespace zones {
namespace {

using core::Value;
using ui::utf8;

// Answers the focus record dialog with its save button, touching nothing, and keeps what it
// showed: the pickers' reading and the duration label.
class SaveAsShown : public wxExpectModalBase<D5_TomatoEditDialog, SaveAsShown> {
public:
    SaveAsShown(std::pair<double, double>* read, std::string* length) : read_(read), length_(length) {}

protected:
    int OnInvoked(D5_TomatoEditDialog* dlg) const override {
        *read_ = dlg->GetDateTime();
        *length_ = utf8(dlg->label_length->GetLabel());
        dlg->SetReturnCode(0);
        wxCommandEvent press(wxEVT_BUTTON, dlg->btnOK->GetId());
        press.SetEventObject(dlg->btnOK);
        dlg->btnOK->GetEventHandler()->ProcessEvent(press);
        return dlg->GetReturnCode() ? dlg->GetReturnCode() : wxID_CANCEL;
    }

private:
    std::pair<double, double>* read_;
    std::string* length_;
};

class LocalDayWindow : public TimerTest, public testing::WithParamInterface<LocalDay> {
protected:
    void SetUp() override {
        // The zone is in place before the window reads any time.
        zone_.emplace(d.zone);
        TimerTest::SetUp();
        clock = d.period_start;
    }
    void TearDown() override {
        TimerTest::TearDown();
        zone_.reset();
    }

    std::string cell(long row, int col) const { return utf8(frame->PanelFocusList->GetItemText(row, col)); }
    void activate(long row) {
        wxListEvent evt(wxEVT_LIST_ITEM_ACTIVATED, frame->PanelFocusList->GetId());
        evt.SetEventObject(frame->PanelFocusList);
        evt.SetIndex(row);
        frame->PanelFocusList->GetEventHandler()->ProcessEvent(evt);
    }
    // The colour of the bar at an instant, in its lower band.
    wxColour bar_at(double t) const {
        const wxImage image = frame->PanelTimeRecordBar->GetBitmap().ConvertToImage();
        const int x = static_cast<int>(image.GetWidth() * (t - d.midnight) / 86400);
        return wxColour(image.GetRed(x, 20), image.GetGreen(x, 20), image.GetBlue(x, 20));
    }

    const LocalDay& d = GetParam();

private:
    std::optional<ScopedTz> zone_;
};

TEST_P(LocalDayWindow, APeriodAcrossTheChangeIsKeptAndShownAsItRan) {
    open();
    frame->SetClientSize(960, 600);
    type_focus("写周报");
    press_five_more();  // a forward count
    clock = d.period_end;
    press_start();
    ASSERT_TRUE(resting());
    press_start();
    ASSERT_TRUE(idle());

    ASSERT_EQ(frame->tomatos.size(), 1u);
    EXPECT_EQ(last_record()[core::C_T_START], Value(d.period_start));
    EXPECT_EQ(last_record()[core::C_T_END], Value(d.period_end));
    EXPECT_EQ(last_record()[core::C_T_DURATION], Value(2400)) << "the real time that passed";

    ASSERT_EQ(frame->PanelFocusList->GetItemCount(), 1);
    EXPECT_EQ(cell(0, 0), d.date);
    EXPECT_EQ(cell(0, 1), d.period_start_clock);
    EXPECT_EQ(cell(0, 2), d.period_end_clock);
    EXPECT_EQ(cell(0, 3), "40分钟");

    frame->GiveSummary();
    EXPECT_EQ(utf8(frame->PanelLabTxt->GetLabel()), " 今日专注1次（40分钟），完成了0个任务");
    EXPECT_EQ(utf8(frame->PanelTimeRecordBar->GetToolTipText()),
              std::string(d.period_start_clock) + " - " + d.period_end_clock + "     40分钟  写周报\n");

    frame->RefreshTimeBar();
    EXPECT_EQ(bar_at((d.period_start + d.period_end) / 2), wxColour("#FF6060"));
    EXPECT_NE(bar_at(d.period_start - 600), wxColour("#FF6060"));

    // Opened from the list and saved untouched, the record keeps its instants.
    std::pair<double, double> read;
    std::string length;
    wxTEST_DIALOG(activate(0), SaveAsShown(&read, &length));
    EXPECT_EQ(read, std::make_pair(d.period_start, d.period_end));
    EXPECT_EQ(length, "专注时长:40分钟");
    EXPECT_EQ(last_record()[core::C_T_START], Value(d.period_start));
    EXPECT_EQ(last_record()[core::C_T_END], Value(d.period_end));
    EXPECT_EQ(last_record()[core::C_T_DURATION], Value(2400.0));
}

TEST_P(LocalDayWindow, TheDaysEndEmptiesTheSummaryAndTheFocusListsToday) {
    using records_test::finished;
    write_files(Value::list({finished(d.midnight - 600, 300), finished(d.period_start, 2400),
                             finished(d.next_midnight - 600, 300)}));
    build();
    frame->TimerRefresh.Stop();
    frame->clock = [this] { return clock; };

    clock = d.next_midnight - 1;
    frame->GiveSummary();
    frame->load_focus_list();
    EXPECT_EQ(utf8(frame->PanelLabTxt->GetLabel()), " 今日专注2次（45分钟），完成了0个任务");
    ASSERT_EQ(frame->PanelFocusList->GetItemCount(), 3);
    EXPECT_EQ(cell(0, 0), d.date);
    EXPECT_EQ(cell(0, 1), "23:50");
    EXPECT_EQ(cell(1, 1), d.period_start_clock);
    EXPECT_EQ(cell(2, 0), d.previous_date);
    for (long row : {0, 1}) EXPECT_EQ(frame->PanelFocusList->GetItemBackgroundColour(row), wxColour("#FFD0D0"));

    clock = d.next_midnight;
    frame->GiveSummary();
    frame->load_focus_list();
    EXPECT_EQ(utf8(frame->PanelLabTxt->GetLabel()), " 今日专注0次（0分钟），完成了0个任务");
    EXPECT_EQ(utf8(frame->PanelTimeRecordBar->GetToolTipText()), "尚未专注过");
    for (long row : {0, 1}) EXPECT_NE(frame->PanelFocusList->GetItemBackgroundColour(row), wxColour("#FFD0D0"));
}

TEST_P(LocalDayWindow, TheRefreshReleasesATaskOnHoldAfterItsLocalResumeTime) {
    core::set_slot(tasks[1], core::C_PENDING_TO, Value(d.resume_text));
    write_files();
    build();
    frame->TimerRefresh.Stop();
    frame->clock = [this] { return clock; };

    for (double t : {d.before - 9, d.resume_at}) {
        clock = t;
        frame->OnWindowTimer(0);
        EXPECT_EQ(core::slot(frame->tasks[1], core::C_TASK_STATUS), Value("暂搁置")) << std::fixed << t;
    }
    clock = d.resume_at + 10;
    frame->OnWindowTimer(0);
    EXPECT_EQ(core::slot(frame->tasks[1], core::C_TASK_STATUS), Value("待处理"));
    EXPECT_EQ(core::slot(frame->tasks[1], core::C_PENDING_TO), Value(""));
}

TEST_P(LocalDayWindow, TheTaskListTurnsToTheNextDayAtLocalMidnight) {
    tasks = Value::list({make_task("普通", "待处理", "11111111-1111-4111-8111-111111111111"),
                         make_task("计划中", "待处理", "22222222-2222-4222-8222-222222222222")});
    // Planned to start after the change, and due by the start of the day.
    core::set_slot(tasks[1], core::C_URGENCY, Value("9"));
    core::set_slot(tasks[1], core::C_PLAN_START, Value(d.resume_text));
    core::set_slot(tasks[1], core::C_PLAN_END, Value(std::string(d.date) + "T00:00:00"));
    write_files();
    build();
    frame->TimerRefresh.Stop();
    frame->clock = [this] { return clock; };
    TaskListCtrl* list = frame->PanelList;
    const auto name = [&](long row) { return utf8(list->GetItemText(row, 0)); };
    const auto importance_icon = [&](long row) {
        wxListItem info;
        info.SetId(row);
        info.SetColumn(2);
        info.SetMask(wxLIST_MASK_IMAGE);
        EXPECT_TRUE(list->GetItem(info));
        return info.GetImage();
    };

    clock = d.next_midnight - 1;
    frame->SortRefresh();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(name(0), "普通");
    EXPECT_EQ(name(1), "计划中");
    EXPECT_NE(importance_icon(1), importance_icon(0)) << "not yet due: not red";
    EXPECT_EQ(utf8(list->GetItemText(1, 3)), " 0");

    clock = d.next_midnight;
    frame->SortRefresh();
    EXPECT_EQ(name(0), "计划中");
    EXPECT_EQ(name(1), "普通");
    EXPECT_EQ(importance_icon(0), importance_icon(1));
    EXPECT_EQ(utf8(list->GetItemText(0, 3)), " -1");
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalDayWindow, testing::ValuesIn(kLocalDays), day_name);

}  // namespace
}  // namespace zones
