// Saving the settings: the form's values into the map, the main window brought in line at once,
// both data files written.
#include <exception>
#include <string>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/timectrl.h>

#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/ui_text.h"
#include "preferences/settings_dialog.h"
#include "preferences/settings_form.h"

namespace {

// GetTime fills three ints through pointers, so the parts of a ClockTime can be handed over
// directly.
preferences::ClockTime picked(const wxTimePickerCtrl* picker) {
    preferences::ClockTime t;
    picker->GetTime(&t.hour, &t.minute, &t.second);
    return t;
}

}  // namespace

// Gathers the controls into one Form, lets save_form put it into the settings map, then updates
// the main window and writes the files. The dialog ends with wxID_OK only after the write has gone
// through.
void D2_SettingsDialog::OnOK(wxCommandEvent&) {
    D0_MainFrame& f = *parent_;
    preferences::Form form;
    form.tomato_length = ui::utf8(TomatoLength->GetValue());
    form.break_length = ui::utf8(BreakLength->GetValue());
    form.min_rest_focus = ui::utf8(MinRestFocus->GetValue());
    form.auto_check_update = AutoCheckUpdate->GetValue();
    form.start_count_down = ui::utf8(StartCountDown->GetValue());
    form.ratio_based_break = ratio_based_break->GetValue();
    form.last_line_only = LastLineOnly->GetValue();
    form.count_down_in_task_bar = count_down_in_task_bar->GetValue();
    form.left2right_bar = bar_direction->GetValue();
    form.mute = mute_sound->GetValue();
    form.start_work = picked(time_start_work);
    form.end_work = picked(time_end_work);
    form.task_bar = task_bar_icon->GetValue();
    form.min2tray = min2tray->GetValue();
    form.compact_switch = compact_switch->GetValue();
    form.keep_sync = keep_sync->GetValue();
    form.tomato_working_dlg = tomato_working_dlg->GetValue();
    form.show_task_preview_area = show_task_preview_area->GetValue();
    form.show_focus_list = show_focus_list->GetValue();

    // The hooks run inside the save_form call below, so capturing f by reference holds.
    preferences::SaveHooks hooks;
    // Receives the value as stored, not as typed, so a typed "025" or "２５" reaches the main
    // window's box as 25.
    hooks.tomato_length_taken = [&f](const core::Value& minutes) {
        f.PanelTxtcMinues->SetValue(ui::text(preferences::number_text(minutes)));
    };
    hooks.reset_columns = [&f] { f.ResetColumns(); };
    hooks.start_sync = [&f] { f.CloudGoSync(); };
    preferences::save_form(f.settings.as_dict(), form, hooks);

    // Showing or hiding a child does not rearrange its siblings in wxWidgets, so the Layout call
    // has to come after this.
    f.PanelCompactMode->Show(form.compact_switch);
    f.SetTaskBar();
    f.panel->Layout();
    try {
        f.WriteUserData();
    } catch (const std::exception& e) {
        // What is in the map stays there; the close of the program tries the files again.
        ui::message_box(this, std::string("设置保存失败：\n") + e.what(), "保存失败", wxOK | wxICON_ERROR);
        // Leaves the dialog open after a failed write, so OK can be pressed again; the map and the
        // main window already have the new values.
        return;
    }
    EndModal(wxID_OK);
}
