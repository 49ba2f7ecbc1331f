/*
 * Shows one focus record in a small dialog: show_record fills the text box from the first focus
 * item, and OnOK puts the box's text back before the record file is written. The record is shared
 * with the main window, so a correction reaches the period that CountDownClose stores.
 */
#include "timer/tomato_dialog_stand_in.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/ui_text.h"
#include "core/constants.h"

namespace {

// The first focus item, or none.
core::Value first_item(const core::Value& t) {
    const core::Value& items = core::slot(t, core::C_T_TASK_UUID);
    if (!items.is_sequence() || items.size() == 0 || !items[0].is_sequence()) return {};
    return items[0];
}

// Only an item without an identity may be renamed; a task's name stays read-only and OnOK leaves
// it alone.
bool free_text(const core::Value& item) { return item.is_sequence() && item.size() >= 2 && item[1].is_none(); }

}  // namespace

D5_TomatoEditDialog::D5_TomatoEditDialog(D0_MainFrame* parent, core::Value record, long style)
    : wxDialog(parent, wxID_ANY, ui::text("专注时间记录"), wxDefaultPosition, wxDefaultSize, style),
      t(std::move(record)),
      frame_(parent) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    txt_task_name = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, -1));
    box->Add(txt_task_name, 0, wxEXPAND | wxALL, 8);
    save_ = new wxButton(this, wxID_APPLY, ui::text("保存"));
    save_->Bind(wxEVT_BUTTON, ui::guarded("D5_TomatoEditDialog::OnOK", [this](wxCommandEvent&) { OnOK(0); }));
    box->Add(save_, 0, wxALIGN_RIGHT | wxALL, 8);
    SetEscapeId(wxID_CANCEL);
    SetSizerAndFit(box);
    show_record();
}

void D5_TomatoEditDialog::show_record() {
    const core::Value item = first_item(t);
    const core::Value& text = item.is_sequence() && item.size() > 0 ? item[0] : core::empty_text();
    txt_task_name->ChangeValue(text.is_str() ? ui::text(text.as_str()) : wxString());
    txt_task_name->SetEditable(free_text(item));
}

void D5_TomatoEditDialog::ModalLessRefresh(std::optional<core::Value> tmt) {
    save_->Hide();
    // Showing a record replaces what was typed, so bring_working_dialog_forward copies the box
    // into the record first. Without an argument the box is untouched.
    if (tmt) {
        t = *tmt;
        show_record();
    }
    Layout();
}

void D5_TomatoEditDialog::OnOK(int) {
    core::Value item = first_item(t);
    // Assigned before the write, so the correction stays in the record even if TomatosWrite
    // throws, which also leaves the dialog open.
    if (free_text(item)) item[0] = core::Value(ui::utf8(txt_task_name->GetValue()));
    frame_->TomatosWrite();
    if (IsModal())
        EndModal(wxID_APPLY);
    else
        Close();
}
