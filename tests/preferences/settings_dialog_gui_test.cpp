// The settings form on the real main window: its controls and states from a prepared settings.t,
// saving, a failed save, and the ways of leaving without saving.
#include <wx/gbsizer.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include "app/task_list_ctrl.h"
#include "core/constants.h"
#include "preferences/settings_form.h"
#include "preferences/site_links.h"
#include "settings_gui_fixture.h"

namespace {

using core::Value;

// Builds a tuple of three ints, the kind in which these tests store work times. The kind matters:
// a list of numbers in its place makes the form show its default time, and == tells the two apart.
Value hms(int h, int m, int s) { return Value::tuple({Value(h), Value(m), Value(s)}); }

// Reads the picker as "HH:MM:SS" with zero padding, so 8:30 gives "08:30:00". The fields start at
// -1, so a GetTime that fills in nothing gives text that no expected time matches.
std::string picked(const wxTimePickerCtrl* p) {
    int h = -1, m = -1, s = -1;
    p->GetTime(&h, &m, &s);
    return wxString::Format("%02d:%02d:%02d", h, m, s).ToStdString();
}

// A window without a tooltip has a null GetToolTip, so the pointer is tested first and the result
// is then an empty string, which fails a comparison instead of crashing the test.
std::string tip(const wxWindow* w) { return w->GetToolTip() ? ui::utf8(w->GetToolTipText()) : std::string(); }

// Where a window sits in the grid: row, column, rows, columns.
std::vector<int> cell(wxGridBagSizer* grid, wxWindow* w) {
    // FindItem looks only at the grid's own items. A control inside a nested sizer is not found
    // and gives an empty vector, which matches no expected cell; such controls need box_cell
    // below.
    wxGBSizerItem* item = grid->FindItem(w);
    if (!item) return {};
    int row, col, rows, cols;
    item->GetPos(row, col);
    item->GetSpan(rows, cols);
    return {row, col, rows, cols};
}

// Prepares a stored settings map in which many values differ from one another, so a mixed-up key
// shows. Each test calls open() itself, which leaves room to override keys with set() first. Some
// values are chosen for an edge: 33 is missing from the drop-down choices, min2tray is on while
// task_bar is off, and the unknown key must survive a save.
class FormTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        set("tomato_length", Value(33));
        set("break_length", Value(7));
        set("min_rest_focus", Value(10));
        set("start_count_down", Value(0));
        set("count_down_in_task_bar", Value(false));
        set("left2right_bar", Value(true));
        set("mute", Value(true));
        set("ratio_based_break", Value(false));
        set("tomato_working_dlg", Value(true));
        set("show_action_last_line", Value(false));
        set("compact_switch", Value(false));
        set("task_bar", Value(false));
        set("min2tray", Value(true));
        set("show_focus_list", Value(false));
        set("show_task_preview_area", Value(true));
        set("start_work_time", hms(8, 30, 0));
        set("end_work_time", hms(17, 45, 30));
        set("user_id", Value("abc"));
        set("keep_sync", Value(true));
        set("auto_check_update", Value(false));
        set("an_unknown_key", Value::list({Value(1), Value("x")}));
    }
};

TEST_F(FormTest, ShowsTheStoredSettings) {
    open();
    // A deep copy, so that the comparison at the end is against a snapshot that no later change to
    // the live map can reach, nested values included.
    const Value before = frame->settings.deep_copy();
    D2_SettingsDialog* d = dialog();

    EXPECT_EQ(value(d->TomatoLength), "33");
    EXPECT_EQ(d->TomatoLength->GetSelection(), wxNOT_FOUND);  // 33 is no choice
    EXPECT_EQ(value(d->BreakLength), "7");
    EXPECT_EQ(value(d->MinRestFocus), "10");
    EXPECT_EQ(value(d->StartCountDown), "0");
    EXPECT_TRUE(d->StartCountDown->HasFlag(wxTE_PROCESS_ENTER));
    // The boxes must accept typed text: a read-only combo box could not show a value outside its
    // choices, such as the stored 33.
    for (wxComboBox* c : {d->TomatoLength, d->BreakLength, d->MinRestFocus, d->StartCountDown})
        EXPECT_FALSE(c->HasFlag(wxCB_READONLY));

    struct Box {
        wxCheckBox* box;
        const char* label;
        bool ticked;
    };
    const Box boxes[] = {
        {d->count_down_in_task_bar, "在任务栏中显示倒计时", false},
        {d->bar_direction, "进度条随计时往右变长", true},
        {d->mute_sound, "静音", true},
        {d->ratio_based_break, "按实际专注长短调整休息时长", false},
        {d->tomato_working_dlg, "专注时显示专注对话框", true},
        {d->LastLineOnly, "主窗口只显示任务最后一行日志", false},
        {d->compact_switch, "显示精简模式切换框", false},
        {d->task_bar_icon, "启用系统托盘", false},
        {d->min2tray, "最小化到系统托盘", false},  // stored on, cleared without the tray
        {d->show_focus_list, "主窗口显示专注时间记录(需重启)", false},
        {d->show_task_preview_area, "主窗口显示任务预览区(需重启)", true},
        {d->btnFont, "选字体（需重启）", false},
        {d->keep_sync, "自动同步", true},
        {d->AutoCheckUpdate, "自动检查新版本", false},
    };
    // The label goes into the failure message, because the loop would otherwise not tell which box
    // has the wrong tick.
    for (const Box& b : boxes) {
        EXPECT_EQ(text(b.box), b.label);
        EXPECT_EQ(b.box->GetValue(), b.ticked) << b.label;
    }
    EXPECT_EQ(tip(d->compact_switch), "在主窗口的下方显示一个可以自由切换任务显示模式的复选框");
    EXPECT_EQ(tip(d->keep_sync), "选中此项则程序会在后台自动云同步数据，否则只有当您点击[立即云同步]时才会执行单次云同步");

    EXPECT_EQ(picked(d->time_start_work), "08:30:00");
    EXPECT_EQ(picked(d->time_end_work), "17:45:30");

    EXPECT_EQ(text(d->btnSound), "选择番茄提示音");
    EXPECT_EQ(text(d->btnCancel), "清除本地数据和备份");
    // This button clears local data. With the id wxID_CANCEL it would be pressed by Esc, since
    // that is the dialog's escape id.
    EXPECT_NE(d->btnCancel->GetId(), wxID_CANCEL);
    EXPECT_EQ(text(d->btnAbout), "关于");
    EXPECT_EQ(d->btnAbout->GetId(), wxID_EXECUTE);
    EXPECT_EQ(text(d->btnSave), "保存");
    EXPECT_EQ(d->btnSave->GetId(), wxID_OK);
    // The id is set explicitly for a reason in wxWidgets: under the default wxID_ANY, Esc falls
    // back to the affirmative button when there is no cancel button, and here that is the save
    // button with wxID_OK.
    EXPECT_EQ(d->GetEscapeId(), wxID_CANCEL);
    EXPECT_EQ(d->btnAbout->GetMinSize(), wxSize(80, 25));
    EXPECT_EQ(d->btnSave->GetMinSize(), wxSize(80, 25));
    for (wxButton* b : {d->btnSound, d->btnLogin, d->btnSync, d->btnCancel}) EXPECT_EQ(b->GetMinSize().y, 25);

    // The account block of a stored account.
    EXPECT_EQ(text(d->btnLogin), "退出账号");
    EXPECT_EQ(text(d->lab_Login), "abc已登录\n点击访问紧急重要分析网页");
    EXPECT_TRUE(d->btnSync->IsEnabled());
    EXPECT_TRUE(d->keep_sync->IsEnabled());
    EXPECT_EQ(text(d->btnSync), "立即云同步");

    // Links: addresses fixed at construction, the version line from the (absent) check file.
    EXPECT_EQ(text(d->help_Lab), "查看设置说明网页");
    EXPECT_EQ(ui::utf8(d->help_Lab->GetURL()), preferences::help_page_url());
    EXPECT_EQ(ui::utf8(d->lab_Login->GetURL()), preferences::urgency_page_url());
    EXPECT_EQ(ui::utf8(d->lab_history->GetURL()), preferences::history_page_url());
    EXPECT_EQ(text(d->lab_history), "当前版本：1.8.10.0825\n未进行新版本自动检查");
    // A hyperlink control keeps separate colours for its normal, visited and hover states, so each
    // is checked; otherwise the line could lose its red after a click or under the mouse.
    EXPECT_EQ(d->lab_history->GetNormalColour(), *wxRED);
    EXPECT_EQ(d->lab_history->GetVisitedColour(), *wxRED);
    EXPECT_EQ(d->lab_history->GetHoverColour(), *wxRED);
    EXPECT_EQ(d->lab_history->GetForegroundColour(), *wxRED);
    EXPECT_EQ(d->AutoCheckUpdate->GetForegroundColour(), wxColour("#AA0000"));
    EXPECT_EQ(d->btnFont->GetFont(), frame->GetFont());

    // Building the form wrote nothing, asked nothing.
    EXPECT_FALSE(fs::exists(dir / "latest_version.txt"));
    // Compares the whole map, so a default or a corrected value written back while the controls
    // are filled would show up here, for example min2tray, which is displayed as off but stays
    // stored as on.
    EXPECT_EQ(frame->settings, before);
}

TEST_F(FormTest, PlacesEveryControlInItsCell) {
    open();
    D2_SettingsDialog* d = dialog();
    // GetSizer returns the base type. The dynamic cast yields null if the layout is of another
    // kind, and the ASSERT then stops the test before grid is used.
    auto* grid = dynamic_cast<wxGridBagSizer*>(d->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetVGap(), 5);
    EXPECT_EQ(grid->GetHGap(), 5);
    struct Cell {
        wxWindow* w;
        std::vector<int> at;
    };
    const Cell cells[] = {
        {d->TomatoLength, {0, 1, 1, 1}},  {d->count_down_in_task_bar, {0, 2, 1, 1}},
        {d->bar_direction, {0, 3, 1, 1}}, {d->btnSound, {0, 4, 1, 1}},
        {d->mute_sound, {0, 5, 1, 1}},    {d->BreakLength, {1, 1, 1, 1}},
        {d->ratio_based_break, {1, 2, 1, 1}}, {d->tomato_working_dlg, {1, 3, 1, 1}},
        {d->MinRestFocus, {1, 5, 1, 1}},  {d->LastLineOnly, {2, 0, 1, 2}},
        {d->btnFont, {3, 3, 1, 1}},       {d->help_Lab, {3, 4, 1, 2}},
        {d->btnLogin, {4, 0, 1, 2}},      {d->lab_Login, {4, 2, 1, 1}},
        {d->btnCancel, {4, 4, 1, 2}},     {d->btnAbout, {6, 0, 1, 2}},
        {d->lab_history, {6, 2, 1, 1}},   {d->AutoCheckUpdate, {6, 3, 1, 1}},
        {d->btnSave, {6, 4, 1, 2}},
    };
    // The vectors are compared whole, so position and span are checked together: {2, 0, 1, 2} is
    // row 2, column 0, one row high and two columns wide.
    for (const Cell& c : cells) EXPECT_EQ(cell(grid, c.w), c.at) << ui::utf8(c.w->GetLabel());
    // Boxed controls sit in the box of their cell.
    auto box_cell = [grid](wxWindow* w) {
        // Walks the grid's direct items and asks each nested sizer for the window. GetItem does
        // not search deeper by default, so the control has to be a direct member of the box, not
        // of a sizer inside it.
        for (wxSizerItem* item : grid->GetChildren())
            if (item->IsSizer() && item->GetSizer()->GetItem(w)) {
                // The cast is valid because a wxGridBagSizer holds its items as wxGBSizerItem,
                // which is the type that knows the cell.
                auto* gb = static_cast<wxGBSizerItem*>(item);
                int row, col;
                gb->GetPos(row, col);
                return std::vector<int>{row, col};
            }
        return std::vector<int>{};
    };
    EXPECT_EQ(box_cell(d->StartCountDown), (std::vector<int>{2, 2}));
    for (wxWindow* w : {static_cast<wxWindow*>(d->compact_switch), static_cast<wxWindow*>(d->task_bar_icon),
                        static_cast<wxWindow*>(d->min2tray), static_cast<wxWindow*>(d->show_focus_list),
                        static_cast<wxWindow*>(d->show_task_preview_area)})
        EXPECT_EQ(box_cell(w), (std::vector<int>{2, 4}));
    EXPECT_EQ(box_cell(d->time_start_work), (std::vector<int>{3, 0}));
    EXPECT_EQ(box_cell(d->time_end_work), (std::vector<int>{3, 0}));
    EXPECT_EQ(box_cell(d->keep_sync), (std::vector<int>{4, 3}));
    EXPECT_EQ(box_cell(d->btnSync), (std::vector<int>{4, 3}));

    for (int col = 0; col < 6; ++col) EXPECT_TRUE(grid->IsColGrowable(col)) << col;
    for (int row : {0, 1, 2, 3, 4, 6}) EXPECT_TRUE(grid->IsRowGrowable(row)) << row;
    // None of the controls checked above sits in row 5, and it must keep its height while the
    // other rows share the extra space.
    EXPECT_FALSE(grid->IsRowGrowable(5));
}

// The opener sizes the dialog from the display; on a small display the form must still fit.
TEST_F(FormTest, NothingIsClippedAtTheSizeOfASmallDisplay) {
    open();
    // The size is a request, not a limit. The dialog may come out larger, as the checks with GE
    // allow, so that even 300x200 must end with each shown child inside the client area.
    for (wxSize size : {wxSize(794, 490), wxSize(1115, 689), wxSize(300, 200)}) {
        D2_SettingsDialog* d = dialog(size);
        // Child positions are relative to the parent's client area, so the rectangle starts at 0,0
        // and leaves out the title bar and borders.
        const wxRect client(wxPoint(0, 0), d->GetClientSize());
        EXPECT_GE(d->GetSize().x, size.x);
        EXPECT_GE(d->GetSize().y, size.y);
        for (wxWindow* child : d->GetChildren()) {
            if (!child->IsShown()) continue;
            const wxRect r = child->GetRect();
            EXPECT_TRUE(client.Contains(r)) << ui::utf8(child->GetLabel()) << " at " << r.x << "," << r.y << " "
                                            << r.width << "x" << r.height << " in " << client.width << "x"
                                            << client.height;
            // Buttons of a fixed size need only their label's room; the rest their own width.
            const int least = dynamic_cast<wxButton*>(child) ? child->GetTextExtent(child->GetLabel()).x + 16
                                                             : child->GetBestSize().x;
            EXPECT_GE(r.width, least) << ui::utf8(child->GetLabel());
        }
        // Each size gets a dialog of its own, so the layout of one round cannot influence the
        // next.
        d->Destroy();
    }
}

// A work time is used only when it is stored as a proper time. The list [8, 30] is not read as
// 08:30 but gives the default 09:00:00, and a string gives way to the default 18:00:00 for the
// end.
TEST_F(FormTest, AStoredWorkTimeThatIsNoTimeShowsTheDefault) {
    set("start_work_time", Value::list({Value(8), Value(30)}));
    set("end_work_time", Value("18:00"));
    open();
    D2_SettingsDialog* d = dialog();
    EXPECT_EQ(picked(d->time_start_work), "09:00:00");
    EXPECT_EQ(picked(d->time_end_work), "18:00:00");
}

TEST_F(FormTest, WithoutAnAccountTheSyncControlsAreOffButKeepTheirTick) {
    set("user_id", Value(""));
    set("font", Value("Sans 12"));
    open();
    D2_SettingsDialog* d = dialog();
    EXPECT_EQ(text(d->btnLogin), "登录账号");
    EXPECT_EQ(text(d->lab_Login), "注册岚禾·时光账号");
    EXPECT_FALSE(d->btnSync->IsEnabled());
    EXPECT_FALSE(d->keep_sync->IsEnabled());
    // The box is disabled but not cleared. The save reads its tick, so clearing it here would turn
    // the stored keep_sync off for a user who is merely logged out.
    EXPECT_TRUE(d->keep_sync->GetValue());
    EXPECT_TRUE(d->btnFont->GetValue());
}

// The form starts with the tray off and min2tray shown as off although it is stored as on. The
// clicks then go through both directions of the dependency: min2tray needs the tray, while the
// tray does not need min2tray.
TEST_F(FormTest, TheTrayPairFollowsTheUser) {
    open();
    D2_SettingsDialog* d = dialog();
    // Ticking the tray brings back the stored min2tray.
    click(d->task_bar_icon);
    EXPECT_TRUE(d->min2tray->GetValue());
    // Unticking min2tray leaves the tray; unticking the tray clears min2tray, and ticking it
    // again shows the stored value, not what the box showed before.
    click(d->min2tray);
    EXPECT_TRUE(d->task_bar_icon->GetValue());
    EXPECT_FALSE(d->min2tray->GetValue());
    // This click unticks the tray and the one after the check ticks it again. The user had
    // unticked min2tray by hand, yet it returns ticked, because its value is taken from the map,
    // where it is still true.
    click(d->task_bar_icon);
    EXPECT_FALSE(d->min2tray->GetValue());
    click(d->task_bar_icon);
    EXPECT_TRUE(d->min2tray->GetValue());
    // Ticking min2tray without the tray ticks the tray.
    click(d->task_bar_icon);
    click(d->min2tray);
    EXPECT_TRUE(d->task_bar_icon->GetValue());
    // Nothing reached the map.
    EXPECT_EQ(frame->setting("task_bar"), Value(false));
    // The two boxes change only each other until the save. This matters for the rule above too: if
    // a click wrote to the map, the stored min2tray would be lost the first time the tray is
    // unticked.
    EXPECT_EQ(frame->setting("min2tray"), Value(true));
}

TEST_F(FormTest, SavingWritesEveryKeyInItsKindAndBringsTheWindowInLine) {
    set("compact_switch", Value(true));
    set("user_id", Value(""));
    open();
    // Makes sure the panel is visible to begin with, since otherwise the later check that the save
    // hides it would prove nothing.
    ASSERT_TRUE(frame->PanelCompactMode->IsShown());
    frame->PanelTxtcMinues->SetValue("45");  // picked in the window before: the save resets it
    D2_SettingsDialog* d = dialog();
    const int result = run(d, [&] {
        // Full-width digits with a leading zero count as a number and are stored as the int 40.
        d->TomatoLength->SetValue(ui::text("０４０"));
        // Text that is no number leaves the stored value alone, so break_length is still 7 after
        // the save.
        d->BreakLength->SetValue("abc");
        d->MinRestFocus->SetValue("");
        // Twenty digits are more than a 64-bit integer holds. The value is capped at kNumberBound
        // instead of wrapping around or being refused.
        d->StartCountDown->SetValue("12345678901234567890");
        click(d->compact_switch);
        // Ticking the tray also brings back min2tray from the map, which is why true is expected
        // for both keys below.
        click(d->task_bar_icon);
        d->time_start_work->SetTime(7, 15, 5);
        // The end lies before the start, 06:00:00 against 07:15:05, and both are stored as picked,
        // without being swapped or corrected.
        d->time_end_work->SetTime(6, 0, 0);
        click(d->ratio_based_break);
        click(d->AutoCheckUpdate);  // stores at once; the save stores it again
        press(d->btnSave);
    });
    EXPECT_EQ(result, wxID_OK);

    EXPECT_EQ(ui::utf8(frame->PanelTxtcMinues->GetValue()), "40");
    EXPECT_FALSE(frame->PanelCompactMode->IsShown());
    // Switching off compact_switch also ends the compact mode itself; with the switch box hidden,
    // the user would have no box in the window to leave that mode.
    EXPECT_EQ(frame->setting("compact"), Value(false));
    EXPECT_NE(frame->tbIcon, nullptr);
    wxListItem header;
    // GetColumn fills in only the fields named in the mask, so without this line the header text
    // would stay empty.
    header.SetMask(wxLIST_MASK_TEXT);
    frame->PanelList->GetColumn(3, header);
    EXPECT_EQ(ui::utf8(header.GetText()), "紧急度/倒计");

    // Read back from the file, not from the frame's map, so the checks cover what a later start
    // would find.
    const Value saved = load_settings();
    ASSERT_TRUE(saved.is_dict());
    const std::pair<const char*, Value> expected[] = {
        {"tomato_length", Value(40)},
        {"break_length", Value(7)},
        {"min_rest_focus", Value(10)},
        {"auto_check_update", Value(true)},
        {"start_count_down", Value(static_cast<long long>(preferences::kNumberBound))},
        {"ratio_based_break", Value(true)},
        {"show_action_last_line", Value(false)},
        {"count_down_in_task_bar", Value(false)},
        {"left2right_bar", Value(true)},
        {"mute", Value(true)},
        {"start_work_time", hms(7, 15, 5)},
        {"end_work_time", hms(6, 0, 0)},
        {"task_bar", Value(true)},
        {"min2tray", Value(true)},
        {"compact_switch", Value(false)},
        {"keep_sync", Value(true)},
        {"tomato_working_dlg", Value(true)},
        {"show_task_preview_area", Value(true)},
        {"show_focus_list", Value(false)},
        {"an_unknown_key", Value::list({Value(1), Value("x")})},
    };
    for (const auto& [key, v] : expected) {
        const Value* got = saved.as_dict().find(key);
        // find gives a null pointer for a missing key, so this has to be an ASSERT: it stops
        // before the dereference and names the key.
        ASSERT_NE(got, nullptr) << key;
        EXPECT_EQ(*got, v) << key;  // == keeps kinds apart: a bool is no int, a tuple no list
    }
    EXPECT_EQ(load_tasks(), frame->tasks);
}

TEST_F(FormTest, ThroughTheSettingsButtonASaveRefillsTheListAndTheCloseBoxDoesNot) {
    open();
    // The task goes straight into the data and not into the list control, so the row count changes
    // only when something refills the list.
    frame->tasks.push_back(make_task("新来的", "待处理", "33333333-3333-4333-8333-333333333333"));
    const int rows = frame->PanelList->GetItemCount();
    through_settings_button([](D2_SettingsDialog& d) { d.Close(); });  // the title bar's close box
    EXPECT_EQ(frame->PanelList->GetItemCount(), rows);
    through_settings_button([](D2_SettingsDialog& d) { press(d.btnSave); });
    EXPECT_EQ(frame->PanelList->GetItemCount(), rows + 1);
}

TEST_F(FormTest, AFailedWriteKeepsTheDialogOpenAndSaysSo) {
    open();
    fs::remove(dir / "settings.t");
    // A directory under the file's name makes the write fail whatever the user's rights are,
    // whereas removed write permission would not stop root.
    fs::create_directory(dir / "settings.t");  // cannot be replaced by a file, even by root
    D2_SettingsDialog* d = dialog();
    ShownMessage shown;
    const int result = run(d, [&] {
        d->TomatoLength->SetValue("50");
        // Answers the modal message box with OK and keeps its caption, text and style in shown.
        // Without the hook, the box would wait for a user and the test would hang.
        wxTEST_DIALOG(press(d->btnSave), ExpectMessage(wxID_OK, &shown));
    });
    EXPECT_EQ(result, kStillOpen);
    EXPECT_EQ(shown.caption, "保存失败");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // rest of the message is the reason for the failure and is left open.
    EXPECT_EQ(shown.message.rfind("设置保存失败：", 0), 0u) << shown.message;
    EXPECT_TRUE(shown.style & wxICON_ERROR);
    // What the save did before the write stays.
    EXPECT_EQ(frame->setting("tomato_length"), Value(50));
    EXPECT_EQ(ui::utf8(frame->PanelTxtcMinues->GetValue()), "50");
    EXPECT_TRUE(fs::is_directory(dir / "settings.t"));
}

TEST_F(FormTest, EscAndTheCloseBoxSaveNothing) {
    open();
    const std::string before = read_bytes(dir / "settings.t");
    // Round 0 leaves with Esc and round 1 with the close box. Both make the same edits first, so
    // both have something to lose.
    for (int way = 0; way < 2; ++way) {
        D2_SettingsDialog* d = dialog();
        const int result = run(d, [&] {
            d->TomatoLength->SetValue("50");
            click(d->mute_sound);
            if (way == 0) {
                wxKeyEvent esc(wxEVT_CHAR_HOOK);
                esc.m_keyCode = WXK_ESCAPE;
                esc.SetEventObject(d->TomatoLength);
                // The key is sent to the combo box, where the focus would be, and not to the
                // dialog. A char hook event travels up through the parents, so the dialog gets it
                // as it would from a real key press.
                d->TomatoLength->GetEventHandler()->ProcessEvent(esc);
            } else {
                d->Close();
            }
        });
        EXPECT_EQ(result, wxID_CANCEL) << way;
        EXPECT_EQ(frame->setting("tomato_length"), Value(33));
        EXPECT_EQ(frame->setting("mute"), Value(true));
        d->Destroy();
    }
    // Comparing bytes also catches a rewrite that keeps the values but changes their order or
    // form.
    EXPECT_EQ(read_bytes(dir / "settings.t"), before);
    EXPECT_EQ(ui::utf8(frame->PanelTxtcMinues->GetValue()), "33");
}

TEST_F(FormTest, TheEndOfTheSessionEndsAnOpenDialogAndSavesTheWindowsData) {
    open();
    frame->TimerRefresh.Stop();
    // Written directly into the map without saving, which gives the end of the session a change of
    // its own to store, apart from the unsaved edit in the dialog.
    frame->settings.as_dict().set("font", Value(""));  // changed at once by a handler, before
    through_settings_button([this](D2_SettingsDialog& d) {
        d.TomatoLength->SetValue("50");  // not saved: the dialog ends cancelled
        // Called while the dialog's modal loop is still running, so the frame has to end the
        // dialog before it can go itself.
        frame->OnWindowClose(D0_MainFrame::CloseForm::session_end);
    });
    EXPECT_TRUE(destroyed());
    flush();
    // The window is gone by now, so the pointer is cleared to keep later code from using it.
    frame = nullptr;
    const Value saved = load_settings();
    // Shows the line between the two kinds of change: the 50 typed into the dialog is dropped and
    // 33 stays, while the font already in the map is written.
    EXPECT_EQ(saved.as_dict().at("tomato_length"), Value(33));
    EXPECT_EQ(saved.as_dict().at("font"), Value(""));
}

}  // namespace
