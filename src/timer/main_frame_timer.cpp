// Stand-ins for the focus timer's methods of the main window: enough for the window to build,
// run and close. A close still records the running period, so the window's close can be tested.
#include <wx/combobox.h>

#include "app/main_frame.h"
#include "core/constants.h"
#include "core/focus_store.h"
#include "core/helpers.h"

void D0_MainFrame::CountDownStart(const core::Value&, bool) {}

void D0_MainFrame::CountDownClose(bool) {
    TimerCount.Stop();
    if (core::slot(curr_tomato, core::C_T_END).is_none()) core::set_slot(curr_tomato, core::C_T_END, core::Value(now()));
    tomatos.push_back(curr_tomato);
    curr_tomato = core::new_idle_record();
    TomatosWrite();
    SetTargetFocusSec();
}

void D0_MainFrame::OnTimerCountDown(wxTimerEvent&) { OnTimerCountDown(); }
void D0_MainFrame::OnTimerCountDown() {}
void D0_MainFrame::OnButtonStartStop(wxCommandEvent&) {}
void D0_MainFrame::OnButtonStartStop(int) {}
void D0_MainFrame::OnButtonExtendRest(wxCommandEvent&) {}

void D0_MainFrame::SetTargetFocusSec() {
    const std::string text = PanelTxtcMinues ? std::string(PanelTxtcMinues->GetValue().utf8_str()) : std::string();
    const int64_t minutes = core::is_digit_text(text) ? core::to_int(core::Value(text)) : 0;
    core::set_slot(curr_tomato, core::C_T_DURATION, core::Value(minutes * 60));
    core::set_slot(curr_tomato, core::C_T_PLAN_DURATION, core::Value(minutes * 60));
    UpdateIcon(0);
}

void D0_MainFrame::OnChangeFocusText(wxCommandEvent&) { OnChangeFocusText(0); }
void D0_MainFrame::OnChangeFocusText(int) {}
void D0_MainFrame::UpdateIcon(long, long) {}
