// The settings form: its controls in their grid, their states from the settings map, and the
// tray pair.
#include "preferences/settings_dialog.h"

#include <algorithm>
#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>

#include "app/dialog_place.h"
#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/ui_text.h"
#include "cloud/account.h"
#include "core/constants.h"
#include "core/value.h"
#include "preferences/settings_form.h"
#include "preferences/site_links.h"

namespace {

using ui::text;

constexpr int kButtonHeight = 25;
constexpr int kLeftIndent = 15;

wxArrayString choices(std::initializer_list<int> numbers) {
    wxArrayString out;
    for (int n : numbers) out.Add(wxString::Format("%d", n));
    return out;
}

void set_time(wxTimePickerCtrl* picker, preferences::ClockTime t) { picker->SetTime(t.hour, t.minute, t.second); }

}  // namespace

D2_SettingsDialog::D2_SettingsDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title, const wxSize& size,
                                     const wxPoint& pos, long style, const wxString& name)
    : wxDialog(), parent_(parent) {
    Create(parent, id, title, pos, size, style, name);
    build_form();
    // Without a cancel button wxWidgets would turn Esc and the close box into "保存". With the
    // escape id the close box cancels; Esc is ours to handle.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) { on_char_hook(e); });
}

void D2_SettingsDialog::on_char_hook(wxKeyEvent& evt) {
    if (evt.GetKeyCode() == WXK_ESCAPE && evt.GetModifiers() == wxMOD_NONE && IsModal()) {
        EndModal(wxID_CANCEL);
        return;
    }
    evt.Skip();
}

void D2_SettingsDialog::build_form() {
    auto setting = [this](const char* key) -> const core::Value& { return parent_->setting(key); };
    auto number = [&](const char* key) { return text(preferences::number_text(setting(key))); };
    auto flag = [&](const char* key) { return core::truthy(setting(key)); };
    auto check = [this](const char* label, bool ticked) {
        auto* box = new wxCheckBox(this, wxID_ANY, text(label));
        box->SetValue(ticked);
        return box;
    };
    auto button = [this](const char* label, wxWindowID id = wxID_ANY, int width = -1) {
        return new wxButton(this, id, text(label), wxDefaultPosition, wxSize(width, kButtonHeight));
    };
    auto label = [this](const char* t) { return new wxStaticText(this, wxID_ANY, text(t)); };
    auto link = [this](const char* t, const std::string& url) {
        return new wxGenericHyperlinkCtrl(this, wxID_ANY, text(t), text(url));
    };

    auto* grid = new wxGridBagSizer(5, 5);
    auto put = [grid](auto* item, int row, int col, int rows, int cols, int flags, int border = 0) {
        grid->Add(item, wxGBPosition(row, col), wxGBSpan(rows, cols), flags, border);
    };

    // Rows 0 and 1.
    put(label("默认番茄时长"), 0, 0, 1, 1, wxALIGN_BOTTOM | wxALIGN_LEFT | wxLEFT, kLeftIndent);
    TomatoLength = new wxComboBox(this, wxID_ANY, number("tomato_length"), wxDefaultPosition, wxDefaultSize,
                                  choices({10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}), wxCB_DROPDOWN);
    put(TomatoLength, 0, 1, 1, 1, wxALIGN_BOTTOM | wxALIGN_LEFT | wxALL);
    count_down_in_task_bar = check("在任务栏中显示倒计时", flag("count_down_in_task_bar"));
    put(count_down_in_task_bar, 0, 2, 1, 1, wxALIGN_BOTTOM | wxALL);
    bar_direction = check("进度条随计时往右变长", flag("left2right_bar"));
    put(bar_direction, 0, 3, 1, 1, wxALIGN_BOTTOM | wxALIGN_LEFT | wxALL);
    btnSound = button("选择番茄提示音");
    put(btnSound, 0, 4, 1, 1, wxALIGN_RIGHT | wxALIGN_BOTTOM | wxALL);
    btnSound->Bind(wxEVT_BUTTON, ui::guarded("OnChangeSound", [this](wxCommandEvent& e) { OnChangeSound(e); }));
    mute_sound = check("静音", flag("mute"));
    put(mute_sound, 0, 5, 1, 1, wxALIGN_BOTTOM | wxALIGN_LEFT | wxALL);

    put(label("默认休息时长"), 1, 0, 1, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxLEFT, kLeftIndent);
    BreakLength = new wxComboBox(this, wxID_ANY, number("break_length"), wxDefaultPosition, wxDefaultSize,
                                 choices({2, 3, 5, 7, 8, 10, 15, 20}), wxCB_DROPDOWN);
    put(BreakLength, 1, 1, 1, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxALL);
    ratio_based_break = check("按实际专注长短调整休息时长", flag("ratio_based_break"));
    put(ratio_based_break, 1, 2, 1, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxALL);
    tomato_working_dlg = check("专注时显示专注对话框", flag("tomato_working_dlg"));
    put(tomato_working_dlg, 1, 3, 1, 1, wxALIGN_CENTER_VERTICAL | wxALL);
    put(label("允许休息的最短专注时间"), 1, 4, 1, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT);
    MinRestFocus = new wxComboBox(this, wxID_ANY, number("min_rest_focus"), wxDefaultPosition, wxDefaultSize,
                                  choices({3, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}), wxCB_DROPDOWN);
    put(MinRestFocus, 1, 5, 1, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxALL);

    // The working hours. A stored time that is no time of day shows the default one.
    auto* hours = new wxBoxSizer(wxHORIZONTAL);
    wxStaticText* hours_label = label("标识开工时间和收工时间：");
    // GTK's picker needs about twice the 75 pixels a native Windows one does, or its time is cut
    // off: it keeps its own width.
    time_start_work = new wxTimePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                           wxTP_DEFAULT);
    set_time(time_start_work, preferences::work_time(setting("start_work_time"), preferences::kStartWorkDefault));
    time_end_work = new wxTimePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                         wxTP_DEFAULT);
    set_time(time_end_work, preferences::work_time(setting("end_work_time"), preferences::kEndWorkDefault));
    hours->Add(hours_label);
    hours->AddSpacer(5);
    hours->Add(time_start_work);
    hours->AddSpacer(5);
    hours->Add(label("到"));
    hours->AddSpacer(5);
    hours->Add(time_end_work);
    put(hours, 3, 0, 1, 3, wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxLEFT, kLeftIndent);

    btnFont = new wxCheckBox(this, wxID_ANY, text("选字体（需重启）"), wxDefaultPosition, wxSize(-1, kButtonHeight));
    put(btnFont, 3, 3, 1, 1, wxALIGN_CENTER_VERTICAL);
    btnFont->Bind(wxEVT_CHECKBOX, ui::guarded("OnChangeFont", [this](wxCommandEvent& e) { OnChangeFont(e); }));
    btnFont->SetFont(parent_->GetFont());
    btnFont->SetValue(!core::is_empty_text(setting("font")));

    help_Lab = link("查看设置说明网页", preferences::help_page_url());
    put(help_Lab, 3, 4, 1, 2, wxALIGN_CENTER | wxALIGN_CENTER_VERTICAL);
    LastLineOnly = check("主窗口只显示任务最后一行日志", flag("show_action_last_line"));
    put(LastLineOnly, 2, 0, 1, 2, wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxLEFT, kLeftIndent);

    auto* countdown = new wxBoxSizer(wxHORIZONTAL);
    countdown->Add(label("低于此天数时显示任务倒计天："), 0, wxALIGN_CENTER_VERTICAL);
    StartCountDown = new wxComboBox(this, wxID_ANY, number("start_count_down"), wxDefaultPosition, wxDefaultSize,
                                    choices({365, 90, 60, 30, 15, 7, 3, 1, 0}), wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    countdown->Add(StartCountDown, 0, wxALIGN_CENTER_VERTICAL);
    countdown->Add(label("（不倒计选0）"), 0, wxALIGN_CENTER_VERTICAL);
    put(countdown, 2, 2, 1, 2, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL);

    // Display and tray.
    auto* display = new wxBoxSizer(wxVERTICAL);
    compact_switch = check("显示精简模式切换框", flag("compact_switch"));
    compact_switch->SetToolTip(text("在主窗口的下方显示一个可以自由切换任务显示模式的复选框"));
    display->Add(compact_switch);
    display->AddSpacer(10);
    task_bar_icon = check("启用系统托盘", flag("task_bar"));
    display->Add(task_bar_icon);
    min2tray = check("最小化到系统托盘", flag("min2tray"));
    display->Add(min2tray);
    link_1();
    task_bar_icon->Bind(wxEVT_CHECKBOX, ui::guarded("link_1", [this](wxCommandEvent&) { link_1(); }));
    min2tray->Bind(wxEVT_CHECKBOX, ui::guarded("link_2", [this](wxCommandEvent&) { link_2(); }));
    display->AddSpacer(10);
    show_focus_list = check("主窗口显示专注时间记录(需重启)", flag("show_focus_list"));
    display->Add(show_focus_list);
    show_task_preview_area = check("主窗口显示任务预览区(需重启)", flag("show_task_preview_area"));
    display->Add(show_task_preview_area);
    put(display, 2, 4, 1, 2, wxALIGN_CENTER | wxLEFT);

    // Account and sync.
    btnLogin = button("登录账号");
    put(btnLogin, 4, 0, 1, 2, wxALIGN_CENTER | wxALL);
    lab_Login = link("注册岚禾·时光账号", preferences::urgency_page_url());
    lab_Login->SetLabel(text(cloud::login_label(parent_->settings)));
    put(lab_Login, 4, 2, 1, 1, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    auto* sync = new wxBoxSizer(wxHORIZONTAL);
    keep_sync = check("自动同步", flag("keep_sync"));
    keep_sync->SetToolTip(
        text("选中此项则程序会在后台自动云同步数据，否则只有当您点击[立即云同步]时才会执行单次云同步"));
    sync->Add(keep_sync, 0, wxALIGN_CENTER_VERTICAL);
    sync->AddSpacer(2);
    btnSync = button("立即云同步");
    sync->Add(btnSync);
    put(sync, 4, 3, 1, 1, wxALIGN_CENTER | wxALL | wxALIGN_CENTER_VERTICAL);
    btnSync->Bind(wxEVT_BUTTON, ui::guarded("OnCloudSync", [this](wxCommandEvent& e) { OnCloudSync(e); }));
    SetLoginSyncBtn();

    btnCancel = button("清除本地数据和备份");
    put(btnCancel, 4, 4, 1, 2, wxALIGN_CENTER | wxALL);
    btnCancel->Bind(wxEVT_BUTTON, ui::guarded("OnCleanLocalData", [this](wxCommandEvent& e) { OnCleanLocalData(e); }));
    put(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL), 5, 0, 1, 6,
        wxGROW | wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP);

    // About, version, update check, save.
    btnAbout = button("关于", wxID_EXECUTE, 80);
    put(btnAbout, 6, 0, 1, 2, wxALIGN_CENTER | wxALL);
    btnAbout->Bind(wxEVT_BUTTON, ui::guarded("OnAbout", [this](wxCommandEvent& e) { OnAbout(e); }));
    lab_history = link(("当前版本：" + std::string(core::C_VERSION)).c_str(), preferences::history_page_url());
    Refresh_UpdateURL();
    put(lab_history, 6, 2, 1, 1, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    AutoCheckUpdate = check("自动检查新版本", flag("auto_check_update"));
    AutoCheckUpdate->Bind(wxEVT_CHECKBOX,
                          ui::guarded("OnSetAutoCheckUpdate", [this](wxCommandEvent& e) { OnSetAutoCheckUpdate(e); }));
    OnSetAutoCheckUpdate(0);
    put(AutoCheckUpdate, 6, 3, 1, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT);
    btnSave = button("保存", wxID_OK, 80);
    put(btnSave, 6, 4, 1, 2, wxALIGN_CENTER | wxALL);
    btnSave->Bind(wxEVT_BUTTON, ui::guarded("OnOK", [this](wxCommandEvent& e) { OnOK(e); }));

    for (int col = 0; col < 6; ++col) grid->AddGrowableCol(col, 1);
    for (int row : {0, 1, 2, 3, 4, 6}) grid->AddGrowableRow(row, 1);
    SetSizer(grid);
    SetAutoLayout(true);
    // The opener's size comes from the display width alone; where the fonts make the form wider
    // or taller than that, the dialog grows to the form instead of cutting it off.
    const wxSize need = grid->GetMinSize();
    const wxSize have = GetClientSize();
    const wxSize target(std::max(have.x, need.x), std::max(have.y, need.y));
    SetMinClientSize(need);
    ui::centre_at_client_size(*this, target);
}

void D2_SettingsDialog::link_1() {
    min2tray->SetValue(preferences::min2tray_after_tray_toggle(task_bar_icon->GetValue(), parent_->setting("min2tray")));
}

void D2_SettingsDialog::link_2() {
    task_bar_icon->SetValue(preferences::task_bar_after_min2tray_toggle(task_bar_icon->GetValue(), min2tray->GetValue()));
}
