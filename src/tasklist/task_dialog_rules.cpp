// The task editor's field rules: quadrant and levels, milestones and automatic progress, the
// status-dependent date row, the delete link and the first focus. The rules themselves are in
// task_editor_rules; values set here raise no change events, so no rule sets off another.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "app/ui_text.h"
#include "core/constants.h"
#include "tasklist/task_dialog.h"
#include "tasklist/task_editor_rules.h"

void D1_TaskDialog::SetQuad() {
    // SetSelection sends no event: choosing the quadrant by hand would reset both levels.
    quadrant->SetSelection(tasklist::quadrant_of(importance->GetValue(), urgency->GetValue()));
}

void D1_TaskDialog::OnQuadChange() {
    const auto levels = tasklist::levels_of_quadrant(ui::utf8(quadrant->GetValue()));
    if (!levels) return;
    importance->SetValue(levels->importance);
    urgency->SetValue(levels->urgency);
}

void D1_TaskDialog::on_button_open_item() {
    action_note->WriteText(ui::text(core::C_SYMBOL_OPEN_ITEM));
    AutoProgressCalc();
}

void D1_TaskDialog::on_button_done() {
    action_note->WriteText(ui::text("✔"));
    AutoProgressCalc();
}

void D1_TaskDialog::AutoProgressCalc() {
    const tasklist::AutoProgress next = tasklist::auto_progress(ui::utf8(action_note->GetValue()), auto_progress->GetValue());
    auto_progress->Enable(next.enabled);
    auto_progress->SetValue(next.ticked);
    if (next.progress) progress_num->SetValue(*next.progress);
}

void D1_TaskDialog::SetShowPickDate() {
    const tasklist::DateRow row = tasklist::date_row_of(ui::utf8(progress_status->GetValue()));
    const bool shown = row != tasklist::DateRow::hidden;
    if (shown) {
        label_show_pick_date->SetLabel(ui::text(tasklist::date_row_label(row)));
        // Reloaded from the stored text at every status change: a date picked for the other
        // status is dropped.
        const core::Value& stored = row == tasklist::DateRow::completion ? act_end_date : pending_to_date;
        show_pick_date->SetValue(wxInvalidDateTime);
        if (const auto moment = tasklist::parse_moment(stored)) {
            show_pick_date->SetValue(*moment);
            show_pick_time->SetValue(*moment);
        }
    }
    show_pick_date->Show(shown);
    show_pick_time->Show(shown);
    label_show_pick_date->Show(shown);
    show_pick_time->Enable(show_pick_date->GetValue().IsValid());
    Layout();
}

void D1_TaskDialog::OnStatusChange() { SetShowPickDate(); }

void D1_TaskDialog::on_del() {
    progress_status->SetSelection(0);  // "删除"; the save button turns it into wxID_REMOVE
    OnStatusChange();
}

void D1_TaskDialog::AutoFocus() {
    AutoProgressCalc();
    if (tasklist::focus_note_first(ui::utf8(task_txt->GetValue()))) action_note->SetFocus();
    // Typing and the milestone buttons go on at the end of the log, where its newest lines are.
    action_note->SetInsertionPointEnd();
    action_note->ScrollLines(action_note->GetNumberOfLines());
}
