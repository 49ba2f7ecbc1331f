// The focus timer's methods of the main window: they read the controls and the clock, let the
// period rules (focus_period.h) decide, and show the result on the window, the taskbar button and
// the tray.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/task_list_ctrl.h"
#include "app/tray_icon.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/focus_store.h"
#include "platform/sound.h"
#include "platform/taskbar_list.h"
#include "records/record_dialogs.h"
#include "records/tomato_edit_dialog.h"
#include "timer/countdown_icon.h"
#include "timer/focus_period.h"

namespace {

using core::Value;

const char* const BALLOON_TITLE = "岚禾·时光";
constexpr unsigned BALLOON_MS = 3000;

void progress_state(wxWindow* window, uint32_t flag) {
    if (platform::tbm) platform::tbm->SetProgressState(window, static_cast<platform::TaskbarList::State>(flag));
}

void progress_value(wxWindow* window, uint64_t completed, uint64_t total) {
    if (platform::tbm) platform::tbm->SetProgressValue(window, completed, total);
}

void show_progress(wxWindow* window, const timer::TickPlan& plan) {
    if (plan.progress_state) progress_state(window, *plan.progress_state);
    if (plan.progress_value) progress_value(window, plan.progress_value->first, plan.progress_value->second);
}

void balloon(D0_MainFrame& f, const timer::Settings& s, const std::string& text) {
    if (s.task_bar && f.tbIcon) f.tbIcon->ShowBalloon(ui::text(BALLOON_TITLE), ui::text(text), BALLOON_MS);
}

// The alarm of the tick. A file that cannot be played must not keep the working dialog back or
// the break from ending; the desktop's own alarm sounds instead.
void alarm(D0_MainFrame& f) {
    try {
        f.PlaySound();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta: the alarm sound cannot be played: %s\n", e.what());
        platform::sound_player().beep();
    }
}

void look_running(wxButton* button) {
    button->SetForegroundColour(wxColour(ui::text(core::C_RED)));
    button->SetFont(button->GetFont().Bold());
}

// The first focus item of the record (the list itself), or none.
Value first_item(const Value& t) {
    const Value& items = core::slot(t, core::C_T_TASK_UUID);
    if (!items.is_sequence() || items.size() == 0 || !items[0].is_sequence() || items[0].size() < 2) return {};
    return items[0];
}

// A free-text item the user renamed in the working dialog goes into the record before the dialog
// shows the record again, which rewrites the box from the stored item.
void take_typed_item(D0_MainFrame& f) {
    Value item = first_item(f.curr_tomato);
    if (!item.is_none() && item[1].is_none()) item[0] = Value(ui::utf8(f.dlg->txt_task_name->GetValue()));
}

// The break has come by the countdown: the working dialog shows the record with the item as the
// user may have corrected it during the focus, and comes forward over a minimised window.
void bring_working_dialog_forward(D0_MainFrame& f, bool min2tray) {
    take_typed_item(f);
    f.dlg->ModalLessRefresh(f.curr_tomato);
    f.dlg->Show();
    // On GTK a window hidden to the tray may not count as minimised: treat hidden as minimised.
    const bool hidden = !f.IsShown();
    if (f.IsIconized() || hidden) {
        if (min2tray || hidden) f.Show();
        f.Iconize(false);
    }
    f.dlg->SetWindowStyle(f.dlg->GetWindowStyle() | wxSTAY_ON_TOP);
}

void announce_break(D0_MainFrame& f, const timer::Settings& s, const timer::TickPlan& plan) {
    balloon(f, s, "可以休息一会了 - 时长：" + plan.break_clock);
    alarm(f);
    if (s.tomato_working_dlg && f.dlg) bring_working_dialog_forward(f, s.min2tray);
}

// What the icon shows and where it goes: the form and number, or "-" for none, and the tray.
std::string icon_key(const timer::IconChoice& c, const CustomTaskBarIcon* tray) {
    char key[64];
    if (c.show)
        std::snprintf(key, sizeof key, "%s %lld %p", c.inrest ? "rest" : "focus",
                      static_cast<long long>(timer::icon_minutes(c.past, c.target)), static_cast<const void*>(tray));
    else
        std::snprintf(key, sizeof key, "- %p", static_cast<const void*>(tray));
    return key;
}

void reset_focus_box(wxTextCtrl* box) {
    box->SetValue(wxString());
    box->SetBackgroundColour(wxColour("#FFFFFF"));
    box->SetForegroundColour(wxColour("#000000"));
    wxFont font = box->GetFont();
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    font.SetStyle(wxFONTSTYLE_NORMAL);
    font.SetUnderlined(false);
    font.SetStrikethrough(false);
    box->SetFont(font);
}

void look_normal(wxButton* button, const wxButton* model) {
    button->SetForegroundColour(model->GetForegroundColour());
    button->SetFont(model->GetFont());
}

// The record stays in tomatos, marked unsaved: the next write of the record file takes it along,
// and both closes retry it.
void tell_save_failed(D0_MainFrame& f, bool session_end, const std::string& why) {
    std::fprintf(stderr, "orvanta: record.json could not be written: %s\n", why.c_str());
    if (session_end) return;
    ui::MessageBox box(&f, ("专注记录保存失败：\n" + why + "\n\n本次专注记录仍保留在程序中，下次保存专注记录或退出程序时会再次写入。"),
        "保存失败", wxOK | wxICON_ERROR);
    box.ShowModal();
}

// The focus record dialog on the record just stored, modally. Whatever the dialog throws stays
// here: the period is closed and stored, the focus list below must still be refilled, and the
// dialog must not stay on screen.
void show_record_dialog(D0_MainFrame& f, const Value& record) {
    try {
        records::record_dialogs().edit_record(f, record);
    } catch (const std::exception& e) {
        ui::report_handler_error("CountDownClose", e.what());
    } catch (...) {
        ui::report_handler_error("CountDownClose", "unknown error");
    }
}

}  // namespace

void D0_MainFrame::CountDownStart(const Value& task, bool is_tomato) {
    // The repeat buttons of a record dialog opened on the running record can ask for a start:
    // it would overwrite the running period's start and identity, so it is refused.
    if (!core::slot(curr_tomato, core::C_T_START).is_none()) return;
    curr_tomato_focus_on = timer::add_focus_item(curr_tomato, task, is_tomato);
    look_running(PanelBtnStart);
    look_running(PanelBtnFiveMore);
    // Raises the box's text event while the record still looks idle (the hint's rule needs that).
    PanelTxclFocusItem->SetValue(ui::text(curr_tomato_focus_on));
    PanelTxclFocusItem->Refresh();
    const double start = now();
    timer::stamp_start(curr_tomato, start);
    period_clock.start(start, clock.monotonic());
    PanelBtnStart->SetLabel(ui::text("停止"));
    SetTargetFocusSec();
    TimerCount.Start(timer::TICK_MS);
    const Value record = curr_tomato;
    OnTimerCountDown();
    // A zero target closes the period inside its first tick: there is nothing left to watch.
    if (!curr_tomato.same_instance(record)) return;
    if (core::truthy(setting("tomato_working_dlg"))) {
        dlg = new D5_TomatoEditDialog(this, curr_tomato, wxID_ANY, D5_TomatoEditDialog::default_title(),
                                      D5_TomatoEditDialog::default_size(), wxDefaultPosition, wxCAPTION);
        dlg->ModalLessRefresh();
        PanelList->SetFocus();
        dlg->Show();
    }
}

void D0_MainFrame::CountDownClose(bool session_end) {
    TimerCount.Stop();
    if (dlg) {
        // The working dialog's note goes into the record before it is stored; a dialog that fails
        // here must not keep the period open.
        try {
            dlg->OnOK(0);
        } catch (...) {
        }
        try {
            dlg->Destroy();
        } catch (...) {
        }
        dlg = nullptr;
    }
    timer::finish(curr_tomato, period_now());
    period_clock.stop();
    const Value stored = curr_tomato;
    std::string save_error;
    if (!session_end && tomatos.size() + 1 >= background_saves_from) {
        // A long history: record.json is written in the background (after any write still
        // running), its failure told later.
        tomatos.push_back(stored);
        TomatosWriteInBackground([this](const std::string& why) { tell_save_failed(*this, false, why); });
    } else {
        tomatos.push_back(stored);
        try {
            TomatosWrite();
        } catch (const std::exception& e) {
            // Finish the close first: the window must not go on showing a period that is stored.
            save_error = e.what();
        }
    }

    curr_tomato = core::new_idle_record();
    curr_tomato_focus_on.clear();
    reset_focus_box(PanelTxclFocusItem);
    look_normal(PanelBtnStart, PanelBtnAddIdea);
    look_normal(PanelBtnFiveMore, PanelBtnAddIdea);
    SetTargetFocusSec();
    SetTitle(ui::text(std::string(core::C_TITLE) + " "));
    UpdateIcon(0, 0);
    PanelBtnStart->SetLabel(ui::text("开始番茄" + core::C_SYMBOL_TOMATO));
    const uint64_t minutes = timer::close_progress_minutes(curr_tomato);
    progress_value(this, minutes, minutes);
    progress_state(this, 0);
    PanelTimeRecordBar->SetBitmap(DrawTimeRecordBar());

    if (!save_error.empty()) tell_save_failed(*this, session_end, save_error);
    // The session ended while the notice was open: that close has stored everything, and the
    // window is going.
    if (shutdown || closing()) return;
    if (!session_end && core::equals_true(setting("tomato_working_dlg"))) show_record_dialog(*this, stored);
    load_focus_list();
}

double D0_MainFrame::period_now() const { return period_clock.now(clock.wall(), clock.monotonic()); }

void D0_MainFrame::OnTimerCountDown(wxTimerEvent&) { OnTimerCountDown(); }

void D0_MainFrame::OnTimerCountDown() {
    using Kind = timer::TickPlan::Kind;
    // A tick on the idle record would take its empty start for 1970 and store a bogus period.
    if (core::slot(curr_tomato, core::C_T_START).is_none()) return;
    const timer::Settings s = timer::read_settings(settings);
    const timer::TickPlan plan = timer::tick(curr_tomato, period_now(), s, curr_tomato_focus_on);
    switch (plan.kind) {
        case Kind::counting:
            show_progress(this, plan);
            UpdateIcon(plan.icon_past);
            if (plan.title) SetTitle(ui::text(*plan.title));
            return;
        case Kind::closed_short:
            CountDownClose();
            return;
        case Kind::break_over:
            balloon(*this, s, "休息结束啦");
            // wxGTK's request yields to the active event loop without checking that one runs.
            if (wxEventLoopBase::GetActive()) RequestUserAttention();
            alarm(*this);
            CountDownClose();
            return;
        case Kind::resting:
            SetTitle(ui::text(*plan.title));
            UpdateIcon(plan.icon_past, plan.icon_target);
            if (plan.first_break_tick) announce_break(*this, s, plan);
            show_progress(this, plan);
            return;
    }
}

void D0_MainFrame::OnButtonStartStop(wxCommandEvent&) { OnButtonStartStop(0); }

void D0_MainFrame::OnButtonStartStop(int how) {
    switch (timer::start_stop_action(curr_tomato)) {
        case timer::StartStop::start:
            CountDownStart(Value(ui::utf8(PanelTxclFocusItem->GetValue())), how != timer::FORWARD);
            break;
        case timer::StartStop::close:
            CountDownClose();
            break;
        case timer::StartStop::stop_focus:
            timer::stop_focus(curr_tomato, period_now());
            OnTimerCountDown();
            break;
    }
    OnChangeFocusText(0);
    OnWindowTimer(0);
}

void D0_MainFrame::OnButtonExtendRest(wxCommandEvent&) {
    switch (timer::extend_rest_action(curr_tomato)) {
        case timer::ExtendRest::start_forward:
            OnButtonStartStop(static_cast<int>(timer::FORWARD));
            break;
        case timer::ExtendRest::close:
            CountDownClose();
            break;
        case timer::ExtendRest::extend:
            timer::extend(curr_tomato, period_now());
            PanelBtnStart->SetLabel(ui::text("停止"));
            if (core::truthy(setting("tomato_working_dlg")) && dlg) {
                take_typed_item(*this);
                dlg->ModalLessRefresh(curr_tomato);
            }
            OnTimerCountDown();
            break;
    }
    OnChangeFocusText(0);
}

void D0_MainFrame::SetTargetFocusSec() {
    const auto write_back =
        timer::set_target(curr_tomato, ui::utf8(PanelTxtcMinues->GetValue()), setting("tomato_length"));
    if (write_back) PanelTxtcMinues->SetValue(ui::text(*write_back));
    UpdateIcon(0);
}

void D0_MainFrame::OnChangeFocusText(wxCommandEvent&) { OnChangeFocusText(0); }

void D0_MainFrame::OnChangeFocusText(int) {
    if (PanelTxclFocusItem->GetValue().empty() && core::slot(curr_tomato, core::C_T_START).is_none())
        PanelTxclFocusItem->SetToolTip(ui::text("开始番茄或正向计时前，可以在这里写下您要专注的事项哦！"));
}

void D0_MainFrame::UpdateIcon(long past, long target) {
    const timer::IconChoice choice = timer::icon_choice(curr_tomato, past, target);
    CustomTaskBarIcon* tray = core::truthy(setting("task_bar")) ? tbIcon : nullptr;
    // The picture changes once a minute, and the desktop turns every icon it is given into a
    // 256 × 256 window-icon property (about a millisecond of work): hand over changes only.
    const std::string key = icon_key(choice, tray);
    if (shown_countdown_icon == key) return;
    shown_countdown_icon = key;
    if (choice.show) {
        const wxIcon icon = get_countdown_image(choice.past, choice.target, choice.inrest);
        if (platform::tbm) platform::tbm->SetOverlayIcon(this, &icon, wxString());
        if (tray) tray->SetIcon(icon, tray_tooltip());
        return;
    }
    if (platform::tbm) platform::tbm->SetOverlayIcon(this, nullptr, wxString());
    if (tray && win_ico.IsOk()) tray->SetIcon(win_ico, tray_tooltip());
}

void D0_MainFrame::PlaySound(const std::optional<std::string>& file_path) {
    if (core::truthy(setting("mute"))) return;
    const Value& configured = setting("sound_file_path");
    const std::string path = file_path ? *file_path : configured.is_str() ? configured.as_str() : std::string();
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec))
        platform::sound_player().play_file(path);
    else
        platform::sound_player().beep();
}
