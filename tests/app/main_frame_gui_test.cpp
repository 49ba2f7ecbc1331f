// The real main window, built from prepared data files: its controls, the four layouts, the
// settings button, sizing and the refresh timer. Closing is in main_frame_close_gui_test.cpp.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/background_threads.h"
#include "app/task_list_ctrl.h"
#include "core/task_rules.h"
#include "frame_fixture.h"
#include "loop.h"
#include "preferences/settings_dialog.h"

namespace {

using core::Value;
using ui::utf8;

std::string tip(wxWindow* w) { return w->GetToolTip() ? utf8(w->GetToolTipText()) : std::string(); }

TEST_F(FrameTest, ControlsCarryTheirTextsAndStartValues) {
    set("tomato_length", Value(23));
    set("compact", Value(true));
    set("compact_switch", Value(false));
    set("an_unknown_key", Value("kept"));
    write_files();
    build();

    EXPECT_EQ(utf8(frame->GetTitle()), "岚禾•时光 时间管理软件");
    EXPECT_TRUE(frame->IsShown());

    struct ButtonCase {
        wxButton* button;
        std::string label;
        int min_width;
    };
    const ButtonCase buttons[] = {
        {frame->PanelBtnAddIdea, "加一个任务", 100},
        {frame->PanelBtnStart, "开始番茄" + core::C_SYMBOL_TOMATO, 100},
        {frame->PanelBtnFiveMore, "正向计时" + core::C_SYMBOL_CLOCK, 100},
        {frame->PanelBtnConfig, core::C_SYMBOL_SETUP, 45},
        {frame->PanelBtnExport, "导出数据", 100},
        {frame->PanelBtnShowHide, "显示归档任务", 100},
    };
    for (const ButtonCase& b : buttons) {
        ASSERT_NE(b.button, nullptr) << b.label;
        EXPECT_EQ(utf8(b.button->GetLabel()), b.label);
        EXPECT_EQ(b.button->GetMinSize().x, b.min_width) << b.label;
    }

    EXPECT_EQ(utf8(frame->PanelTxclFocusItem->GetHint()), "开始计时前，可在此输入专注事项");
    EXPECT_EQ(frame->PanelTxclFocusItem->GetBackgroundColour(), wxColour("#FFFFFF"));
    EXPECT_EQ(frame->PanelTxclFocusItem->GetForegroundColour(), wxColour("#000000"));
    EXPECT_TRUE(frame->PanelTxclFocusItem->GetValue().empty());

    EXPECT_EQ(utf8(frame->PanelTxtcMinues->GetValue()), "23");
    ASSERT_EQ(frame->PanelTxtcMinues->GetCount(), 12u);
    EXPECT_EQ(utf8(frame->PanelTxtcMinues->GetString(0)), "5");
    EXPECT_EQ(utf8(frame->PanelTxtcMinues->GetString(11)), "60");
    EXPECT_FALSE(frame->PanelTxtcMinues->HasFlag(wxCB_READONLY));
    EXPECT_TRUE(frame->PanelFilter->HasFlag(wxCB_READONLY));

    EXPECT_EQ(tip(frame->PanelSelectMode), "在任务前显示勾选框以选择任务导出");
    EXPECT_TRUE(frame->PanelSelectMode->GetLabel().empty());
    EXPECT_FALSE(frame->PanelSelectMode->GetValue());
    EXPECT_EQ(tip(frame->PanelCompactMode), "切换任务列表显示模式（本开关可以在设置中隐藏）");
    EXPECT_EQ(utf8(frame->PanelCompactMode->GetLabel()), "精简模式");
    EXPECT_TRUE(frame->PanelCompactMode->GetValue());   // checked as compact ...
    EXPECT_FALSE(frame->PanelCompactMode->IsShown());   // ... and hidden by compact_switch
    EXPECT_EQ(tip(frame->PanelFilter), "可以在创建任务时输入新任务类别");
    EXPECT_EQ(utf8(frame->PanelLabTxt->GetLabel()), " 今日专注0次（0分钟），完成了0个任务");

    EXPECT_EQ(frame->currentItem, -1);
    EXPECT_TRUE(frame->PanelList->HasFlag(wxLC_VIRTUAL));
    EXPECT_TRUE(frame->PanelList->HasFlag(wxLC_HRULES) && frame->PanelList->HasFlag(wxLC_VRULES));
    EXPECT_FALSE(frame->PanelList->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_EQ(frame->PanelList->GetImageList(wxIMAGE_LIST_SMALL), frame->il.get());
    EXPECT_EQ(frame->PanelList->GetColumnCount(), 5);

    // The image list of progress icons.
    ASSERT_TRUE(frame->il);
    EXPECT_EQ(frame->il->GetImageCount(), 246);
    ASSERT_EQ(frame->percent_grey_icons.size(), 101u);
    ASSERT_EQ(frame->percent_pink_icons.size(), 101u);
    EXPECT_EQ(frame->percent_grey_icons[0], 44);
    EXPECT_EQ(frame->percent_grey_icons[100], 144);
    EXPECT_EQ(frame->percent_pink_icons[0], 145);
    EXPECT_EQ(frame->percent_pink_icons[100], 245);

    // The idle record takes its target from the minutes box.
    EXPECT_TRUE(core::slot(frame->curr_tomato, core::C_T_START).is_none());
    EXPECT_TRUE(core::slot(frame->curr_tomato, core::C_T_END).is_none());
    EXPECT_EQ(core::slot(frame->curr_tomato, core::C_T_DURATION), Value(23 * 60));
    EXPECT_EQ(core::slot(frame->curr_tomato, core::C_T_TASK_UUID), Value::list());
    EXPECT_EQ(core::slot(frame->curr_tomato, core::C_T_NOTE), Value(0));
    EXPECT_EQ(core::slot(frame->curr_tomato, core::C_T_ID), Value(0));

    // Timers: each has its own id, so each handler hears only its own timer.
    EXPECT_FALSE(frame->TimerCount.IsRunning());
    EXPECT_TRUE(frame->TimerRefresh.IsRunning());
    EXPECT_NE(frame->TimerCount.GetId(), frame->TimerRefresh.GetId());
    EXPECT_EQ(frame->tbIcon, nullptr);  // task_bar off

    // Settings completed, the stored ones and unknown keys kept.
    EXPECT_EQ(frame->setting("tomato_length"), Value(23));
    EXPECT_EQ(frame->setting("an_unknown_key"), Value("kept"));
    EXPECT_EQ(frame->setting("keep_sync"), Value(true));
    EXPECT_EQ(frame->setting("start_work_time"), Value::tuple({Value(9), Value(0), Value(0)}));
    EXPECT_EQ(frame->show_hide, "hide_archived");
    EXPECT_EQ(frame->last_time_sync_2_cloud, 0);
    EXPECT_FALSE(frame->shutdown);
    ASSERT_EQ(frame->tasks.size(), 2u);
    EXPECT_EQ(frame->PanelList->GetItemCount(), 2);
}

TEST_F(FrameTest, TheKeyboardFocusStartsInTheFocusBox) {
    write_files();
    build();
    frame->Raise();
    wxYield();
    EXPECT_EQ(wxWindow::FindFocus(), frame->PanelTxclFocusItem);
}

struct VariantCase {
    Value focus_list, note_area;
    bool has_focus_list, has_note;
    int bar_row;
};

class LayoutVariantTest : public FrameTest, public testing::WithParamInterface<VariantCase> {};

TEST_P(LayoutVariantTest, BuildsTheAreasAndPlacesThemOnTheGrid) {
    const VariantCase& c = GetParam();
    set("show_focus_list", c.focus_list);
    set("show_task_preview_area", c.note_area);
    write_files();
    build();

    EXPECT_EQ(frame->has_focus_list(), c.has_focus_list);
    EXPECT_EQ(frame->has_note_area(), c.has_note);
    EXPECT_EQ(frame->PanelStickNote != nullptr, c.has_note);
    wxGridBagSizer* grid = frame->topSizer;
    ASSERT_EQ(frame->panel->GetSizer(), grid);
    EXPECT_EQ(grid->GetVGap(), 1);
    EXPECT_EQ(grid->GetHGap(), 1);

    // Rows 0 to 2 are the same in every variant.
    EXPECT_EQ(grid->GetItemPosition(frame->PanelTxclFocusItem), wxGBPosition(0, 0));
    EXPECT_EQ(grid->GetItemSpan(frame->PanelTxclFocusItem), wxGBSpan(1, 2));
    EXPECT_EQ(grid->GetItemPosition(frame->PanelTxtcMinues), wxGBPosition(0, 3));
    EXPECT_EQ(grid->GetItemPosition(frame->PanelBtnFiveMore), wxGBPosition(0, 5));
    EXPECT_EQ(grid->GetItemSpan(frame->PanelList), wxGBSpan(1, 6));
    EXPECT_EQ(grid->GetItemPosition(frame->PanelBtnConfig), wxGBPosition(2, 3));
    EXPECT_EQ(grid->GetItemPosition(frame->PanelTimeRecordBar), wxGBPosition(c.bar_row, 0));
    EXPECT_EQ(grid->GetItemSpan(frame->PanelTimeRecordBar), wxGBSpan(1, 6));

    if (c.has_focus_list) {
        EXPECT_EQ(grid->GetItemPosition(frame->PanelFocusList), wxGBPosition(3, 0));
        EXPECT_EQ(grid->GetItemSpan(frame->PanelFocusList), wxGBSpan(1, c.has_note ? 4 : 6));
        EXPECT_EQ(frame->PanelFocusList->GetColumnCount(), 6);
        wxListItem first;
        frame->PanelFocusList->GetColumn(0, first);
        EXPECT_EQ(utf8(first.GetText()), "日期");
    }
    if (c.has_note) {
        EXPECT_EQ(grid->GetItemPosition(frame->PanelTxtTodayNote), wxGBPosition(3, c.has_focus_list ? 4 : 0));
        EXPECT_EQ(grid->GetItemSpan(frame->PanelTxtTodayNote), wxGBSpan(1, c.has_focus_list ? 2 : 6));
        EXPECT_TRUE(frame->PanelTxtTodayNote->IsMultiLine());
        EXPECT_EQ(tip(frame->PanelStickNote), "在下方固定该任务日志");
    }

    EXPECT_TRUE(grid->IsRowGrowable(1));
    EXPECT_EQ(grid->IsRowGrowable(3), c.has_focus_list);
    EXPECT_FALSE(grid->IsRowGrowable(4));
    for (int col = 0; col < 6; ++col) EXPECT_TRUE(grid->IsColGrowable(col)) << col;

    // Only without the focus list does the time bar open the record list.
    const bool clickable = c.focus_list == Value(false) || c.focus_list == Value(0);
    EXPECT_EQ(frame->PanelTimeRecordBar->GetCursor().IsOk(), clickable);
}

INSTANTIATE_TEST_SUITE_P(
    NoteAreaAndFocusList, LayoutVariantTest,
    testing::Values(VariantCase{Value(true), Value(true), true, true, 4},
                    VariantCase{Value(true), Value(false), true, false, 4},
                    VariantCase{Value(false), Value(true), false, true, 4},
                    VariantCase{Value(false), Value(false), false, false, 3},
                    // Stored as 1 and 0, as older files may hold them.
                    VariantCase{Value(1), Value(0), true, false, 4},
                    // Neither true nor false: no focus list and a time bar without the click.
                    VariantCase{Value(""), Value("yes"), false, false, 3}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(FrameTest, APinnedNoteTaskIsShownAtStart) {
    core::set_slot(tasks[1], core::C_ACTION_NOTE, Value("第一行\n第二行"));
    set("show_task_preview_area", Value(true));
    set("stick_note_task_UUID", Value("22222222-2222-4222-8222-222222222222"));
    write_files();
    build();
    EXPECT_TRUE(frame->PanelStickNote->GetValue());
    EXPECT_TRUE(frame->PanelTxtTodayNote->IsEnabled());
    EXPECT_EQ(utf8(frame->PanelTxtTodayNote->GetValue()), "第一行\n第二行");
    const long note = core::GetTaskNumByUUID(frame->tasks, frame->uuid_of_window_note);
    ASSERT_NE(note, -1);
    EXPECT_EQ(core::slot(frame->tasks[note], core::C_TASK_NAME), Value("读论文"));
    EXPECT_FALSE(frame->PanelTxtTodayNote->IsModified());  // loading raised no text event
}

TEST_F(FrameTest, APinnedTaskThatIsGoneLeavesTheNoteBoxDisabled) {
    set("show_task_preview_area", Value(true));
    set("stick_note_task_UUID", Value("99999999-9999-4999-8999-999999999999"));
    write_files();
    build();
    EXPECT_FALSE(frame->PanelStickNote->GetValue());
    EXPECT_FALSE(frame->PanelTxtTodayNote->IsEnabled());
    EXPECT_EQ(frame->uuid_of_window_note, "");
    EXPECT_EQ(frame->setting("stick_note_task_UUID"), Value("99999999-9999-4999-8999-999999999999"));
}

// Records what the settings dialog was given and answers it.
struct ShownDialog {
    wxSize size;
    std::string title;
    long style = 0;
};

class ExpectSettings : public wxExpectModalBase<D2_SettingsDialog, ExpectSettings> {
public:
    ExpectSettings(int answer, ShownDialog* shown) : answer_(answer), shown_(shown) {}

protected:
    int OnInvoked(D2_SettingsDialog* dlg) const override {
        *shown_ = {dlg->GetSize(), utf8(dlg->GetTitle()), dlg->GetWindowStyleFlag()};
        return answer_;
    }

private:
    int answer_;
    ShownDialog* shown_;
};

TEST_F(FrameTest, TheSettingsButtonSizesTheDialogAndResortsOnlyAfterASave) {
    write_files();
    build();
    frame->window_width = 1186.56;
    // A task added behind the list's back shows only after a refill.
    frame->tasks.push_back(make_task("新来的", "待处理", "33333333-3333-4333-8333-333333333333"));

    ShownDialog shown;
    wxCommandEvent click(wxEVT_BUTTON);
    wxTEST_DIALOG(frame->OnButtonSetting(click), ExpectSettings(wxID_CANCEL, &shown));
    EXPECT_EQ(shown.size, wxSize(1115, 689));
    EXPECT_EQ(shown.title, "设置");
    EXPECT_TRUE(shown.style & wxCAPTION);
    EXPECT_TRUE(shown.style & wxCLOSE_BOX);
    EXPECT_TRUE(shown.style & wxMAXIMIZE_BOX);
    EXPECT_FALSE(shown.style & wxMINIMIZE_BOX);
    EXPECT_FALSE(shown.style & wxRESIZE_BORDER);
    EXPECT_EQ(frame->PanelList->GetItemCount(), 2);

    // Wide enough for the form, which would otherwise widen the dialog.
    frame->window_width = 1000;
    wxTEST_DIALOG(frame->OnButtonSetting(click), ExpectSettings(wxID_OK, &shown));
    EXPECT_EQ(shown.size, wxSize(940, 581));
    EXPECT_EQ(frame->PanelList->GetItemCount(), 3);
}

TEST_F(FrameTest, TheSettingsDialogsCloseBoxGivesCancel) {
    write_files();
    build();
    D2_SettingsDialog dialog(frame, wxID_ANY, ui::text("设置"), wxSize(400, 300), wxCAPTION | wxCLOSE_BOX);
    EXPECT_EQ(dialog.GetEscapeId(), wxID_CANCEL);
}

TEST_F(FrameTest, TheWindowFollowsTheDisplayWidthOnly) {
    write_files();
    build();
    // The first sizing used the real display.
    const int real = wxGetDisplaySize().GetWidth();
    EXPECT_EQ(frame->screen_width, real);

    int width = 1280;
    frame->display_width = [&] { return width; };
    frame->SetWindowSize();
    EXPECT_EQ(frame->GetSize(), wxSize(896, 553));
    EXPECT_DOUBLE_EQ(frame->window_width, 896);

    // A size chosen by hand survives while the width stays.
    frame->SetSize(700, 400);
    frame->SetWindowSize();
    EXPECT_EQ(frame->GetSize(), wxSize(700, 400));

    width = 1281;
    frame->SetWindowSize();
    EXPECT_EQ(frame->GetSize(), wxSize(791, 489));
    EXPECT_DOUBLE_EQ(frame->window_width, 1281 * 0.618);
}

TEST_F(FrameTest, OnASmallScreenTheDaySummaryEndsBeforeTheCompactSwitch) {
    set("compact_switch", Value(true));
    write_files();
    build();
    frame->display_width = [] { return 1366; };
    frame->SetWindowSize();
    // During a period the summary is at its longest.
    const double start = frame->now() - 4 * 3600 - 125 * 60;
    core::set_slot(frame->curr_tomato, core::C_T_START, Value(start));
    frame->GiveSummary();
    // The panel follows the new size once the toolkit has applied it.
    run_loop_until([&] { return frame->panel->GetSize().x == frame->GetClientSize().x; });
    frame->panel->Layout();
    EXPECT_EQ(frame->panel->GetSize().x, 844);
    const std::string full = utf8(frame->PanelLabTxt->GetLabel());
    EXPECT_NE(full.find("此次专注了6小时5分钟。"), std::string::npos) << full;
    const wxRect label = frame->PanelLabTxt->GetRect();
    const wxRect compact = frame->PanelCompactMode->GetRect();
    ASSERT_TRUE(frame->PanelCompactMode->IsShown());
    EXPECT_LE(label.GetRight(), compact.GetLeft()) << "the summary runs under the compact switch";
    // And the switch stays in its own cell, before the add button, which does not move out of
    // the window with the buttons after it.
    EXPECT_LE(compact.GetRight(), frame->PanelBtnAddIdea->GetRect().GetLeft()) << compact.x << " " << compact.width;
    EXPECT_LE(frame->PanelBtnShowHide->GetRect().GetRight(), frame->panel->GetSize().x);
    EXPECT_GT(label.width, 100);
    // What does not fit ends in an ellipsis; the label keeps the whole text.
    EXPECT_TRUE(frame->PanelLabTxt->HasFlag(wxST_ELLIPSIZE_END));
    EXPECT_LT(label.width, frame->PanelLabTxt->GetTextExtent(ui::text(full)).x);
}

constexpr int64_t kTen = 1709251200;  // a multiple of 10, local 2024-03-01 00:00:00 under TZ=UTC

TEST_F(FrameTest, TheRefreshSetsTheTimerButtonsByPhase) {
    write_files();
    build();
    frame->clock = [] { return kTen + 1.0; };
    const std::string forward = "正向计时" + core::C_SYMBOL_CLOCK;
    struct Case {
        Value start, end, duration;
        std::string start_label, five_more;
    };
    const std::string keep = "开始番茄" + core::C_SYMBOL_TOMATO;
    const Case cases[] = {
        {Value(kTen - 5.0), Value(), Value(1500), keep, "多坚持5分钟"},         // focusing
        {Value(kTen - 5.0), Value(), Value(-1), "停止", "多坚持5分钟"},        // forward count
        {Value(kTen - 5.0), Value(kTen - 1.0), Value(0), "停止", forward},     // over, zero target
        {Value(), Value(), Value(1500), "停止", forward},                     // idle: start label kept
    };
    for (const Case& c : cases) {
        core::set_slot(frame->curr_tomato, core::C_T_START, c.start);
        core::set_slot(frame->curr_tomato, core::C_T_END, c.end);
        core::set_slot(frame->curr_tomato, core::C_T_DURATION, c.duration);
        frame->OnWindowTimer(0);
        EXPECT_EQ(utf8(frame->PanelBtnStart->GetLabel()), c.start_label);
        EXPECT_EQ(utf8(frame->PanelBtnFiveMore->GetLabel()), c.five_more);
    }
}

TEST_F(FrameTest, TheRefreshReleasesTasksOnHoldOnTheTenthSecond) {
    core::set_slot(tasks[1], core::C_PENDING_TO, Value("2024-02-29T09:00:00"));
    write_files();
    build();
    const Value stamp = core::slot(frame->tasks[1], core::C_UPDATED_TIME);

    frame->clock = [] { return kTen + 7.5; };
    frame->OnWindowTimer(0);
    EXPECT_EQ(core::slot(frame->tasks[1], core::C_TASK_STATUS), Value("暂搁置"));

    frame->clock = [] { return kTen + 10.2; };
    frame->OnWindowTimer(0);  // a direct call releases too
    EXPECT_EQ(core::slot(frame->tasks[1], core::C_TASK_STATUS), Value("待处理"));
    EXPECT_EQ(core::slot(frame->tasks[1], core::C_PENDING_TO), Value(""));
    EXPECT_EQ(core::slot(frame->tasks[1], core::C_UPDATED_TIME), stamp);
}

TEST_F(FrameTest, TheFirstUseQuestionComesBeforeTheWindow) {
    // No tasks.t: the sample offer.
    ShownMessage shown;
    wxTEST_DIALOG(build(), ExpectMessage(wxID_NO, &shown));
    EXPECT_EQ(shown.caption, "新用户？");
    EXPECT_EQ(shown.message, "这是您第一次使用岚禾·时光吗？是否需要引入示例任务帮助您理解岚禾·时光的功能？");
    EXPECT_TRUE(shown.style & wxYES_NO);
    EXPECT_EQ(frame->tasks.size(), 0u);
    EXPECT_EQ(frame->setting("filter_name"), Value(core::C_FILTER_ALL));
}

// What a notice of the load showed, and what of the window was there when it did.
struct LoadNotice {
    std::string message;
    bool window_shown = true;
    bool tray_icon = false;
};

class ExpectLoadNotice : public wxExpectModalBase<ui::MessageBox, ExpectLoadNotice> {
public:
    explicit ExpectLoadNotice(LoadNotice* seen) : seen_(seen) {}

protected:
    int OnInvoked(ui::MessageBox* dlg) const override {
        auto* frame = dynamic_cast<D0_MainFrame*>(dlg->GetParent());
        *seen_ = {utf8(dlg->GetMessage()), frame && frame->IsShown(), frame && frame->tbIcon};
        return wxID_OK;
    }

private:
    LoadNotice* seen_;
};

void write_raw(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The files load on workers; what they have to tell comes as it always did: settings, tasks,
// focus records, every notice before the window shows.
TEST_F(FrameTest, TheLoadsNoticesKeepTheirOrderBeforeTheWindow) {
    write_raw(dir / "settings.t", "not a pickle");
    write_raw(dir / "tasks.t", "not a pickle either");
    write_raw(dir / "record.json", "[[1.5, 2.5");
    LoadNotice settings_notice, tasks_notice, records_notice;
    wxTEST_DIALOG(build(), ExpectLoadNotice(&settings_notice), ExpectLoadNotice(&tasks_notice),
                  ExpectLoadNotice(&records_notice));
    EXPECT_EQ(settings_notice.message.rfind("设置文件 settings.t 无法读取", 0), 0u) << settings_notice.message;
    EXPECT_EQ(tasks_notice.message.rfind("任务文件 tasks.t 无法读取", 0), 0u) << tasks_notice.message;
    EXPECT_EQ(records_notice.message.rfind("专注记录文件 record.json 无法读取", 0), 0u) << records_notice.message;
    for (const LoadNotice* n : {&settings_notice, &tasks_notice, &records_notice}) EXPECT_FALSE(n->window_shown);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->tasks, Value::list());
    EXPECT_EQ(frame->tomatos, Value::list());
}

// The task file's notice comes before the tray icon shows, as when the load ran there.
TEST_F(FrameTest, TheTaskFilesNoticeComesBeforeTheTrayIcon) {
    set("task_bar", Value(true));
    write_files();
    write_raw(dir / "tasks.t", "not a pickle");
    LoadNotice notice;
    wxTEST_DIALOG(build(), ExpectLoadNotice(&notice));
    EXPECT_EQ(notice.message.rfind("任务文件 tasks.t 无法读取", 0), 0u) << notice.message;
    EXPECT_FALSE(notice.tray_icon);
    EXPECT_NE(frame->tbIcon, nullptr);
}

// The rows and the day's records come from the workers' loads as from a load on the spot.
TEST_F(FrameTest, TheWorkersLoadsGiveWhatALoadOnTheSpotGives) {
    const double now = static_cast<double>(std::time(nullptr));
    const Value records = Value::list({Value::list({now - 86400 * 2, now - 86400 * 2 + 1500, 1500, Value::list(), 1500, 0, now - 86400 * 2}),
                                       Value::list({now - 60, now - 30, 30, Value::list(), 1500, 0, now - 60})});
    set("filter_name", Value(core::C_FILTER_ALL));
    write_files(records);
    build();
    EXPECT_EQ(frame->tasks.size(), tasks.size());
    EXPECT_EQ(frame->tomatos, core::TomatosLoad(dir, {}, 0));
    const Value today = frame->GetTodayFocusedTomatos();
    const double midnight = core::local_midnight(static_cast<std::time_t>(now));
    size_t expected = 0;
    for (const Value& r : records.items()) expected += r[0].as_float() > midnight ? 1 : 0;
    EXPECT_EQ(today.size(), expected);
    // The list's index came along: a refresh finds every task listed and in its order.
    frame->SortRefresh();
    EXPECT_EQ(frame->PanelList->GetItemCount(), static_cast<int>(tasks.size()));
}

class UpdateCheckTest : public FrameTest, public testing::WithParamInterface<std::pair<Value, size_t>> {};

TEST_P(UpdateCheckTest, IsScheduledOnlyWhenSwitchedOn) {
    background::join_all();
    D0_MainFrame::update_check_delay = std::chrono::milliseconds(1);
    set("auto_check_update", GetParam().first);
    write_files();
    build();
    EXPECT_EQ(background::pending(), GetParam().second);
    background::join_all();
    D0_MainFrame::update_check_delay = std::chrono::milliseconds(10000);
}

INSTANTIATE_TEST_SUITE_P(Settings, UpdateCheckTest,
                         testing::Values(std::pair{Value(true), size_t{1}}, std::pair{Value(1), size_t{1}},
                                         std::pair{Value(false), size_t{0}}, std::pair{Value("yes"), size_t{0}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
