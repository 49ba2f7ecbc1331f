#include "records/tomato_edit_dialog.h"

#include <algorithm>
#include <stdexcept>

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/gbsizer.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "app/dialog_place.h"
#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "records/record_values.h"

namespace {

using core::Value;
using ui::text;

// A button keeps the size asked for unless GTK needs more to draw its label whole.
wxButton* new_button(wxWindow* parent, wxWindowID id, std::string_view label, wxSize size) {
    auto* button = new wxButton(parent, id, text(label), wxDefaultPosition, size);
    const wxSize natural = button->GetBestSize();
    button->SetMinSize(wxSize(std::max(size.x, natural.x), std::max(size.y, natural.y)));
    return button;
}

wxFont bold(wxFont font) {
    font.MakeBold();
    return font;
}

constexpr std::string_view kNoteHint = "随笔进展记录（可选）";

// GTK's multi-line box has no hint of its own: wxWidgets writes the hint into the text in grey,
// and a value set while the hint shows would keep the grey. The hint goes in after the value.
void show_note(wxTextCtrl* box, const wxString& note) {
    box->ChangeValue(note);
    box->SetStyle(0, box->GetLastPosition(), wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
    box->SetHint(text(kNoteHint));
}

wxDateTime moment(double epoch) { return wxDateTime(static_cast<time_t>(epoch)); }

double epoch_of(const wxDatePickerCtrl* date_picker, const wxTimePickerCtrl* time_picker, double shown) {
    const wxDateTime date = date_picker->GetValue(), time = time_picker->GetValue();
    if (const std::optional<double> t = core::local_to_epoch_near(date.GetYear(), date.GetMonth() + 1, date.GetDay(),
                                                                  time.GetHour(), time.GetMinute(), time.GetSecond(),
                                                                  shown))
        return *t;
    const wxDateTime both(date.GetDay(), date.GetMonth(), date.GetYear(), time.GetHour(), time.GetMinute(),
                          time.GetSecond());
    return both.GetValue().ToDouble() / 1000.0;
}

}  // namespace

wxString D5_TomatoEditDialog::default_title() { return text(records::kRecordDialogTitle); }

D5_TomatoEditDialog::D5_TomatoEditDialog(wxWindow* parent, Value record, wxWindowID id, const wxString& title,
                                         const wxSize& size, const wxPoint& pos, long style, const wxString& name) {
    Create(parent, id, title, pos, size, style, name);
    build_controls();
    // No cancel button, and wxWidgets' own Esc would look for one: Esc closes as the close box
    // does (wxID_CANCEL, nothing saved), and does nothing where there is no close box.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, ui::guarded("D5_TomatoEditDialog::on_char_hook", [this](wxKeyEvent& evt) {
        if (evt.GetKeyCode() == WXK_ESCAPE && evt.GetModifiers() == wxMOD_NONE) {
            if (GetWindowStyle() & wxCLOSE_BOX) Close();
            return;
        }
        evt.Skip();
    }));
    SetTomatoInfo(record);
    t = record;
}

void D5_TomatoEditDialog::build_controls() {
    using ui::guarded;
    auto* sizer = new wxGridBagSizer(0, 0);
    const double created_at = now();
    const wxDateTime created = moment(created_at);
    shown_ = {created_at, created_at};

    label_start = new wxStaticText(this, wxID_ANY, text("开始时间："));
    sizer->Add(label_start, wxGBPosition(0, 0), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    // Four-digit years: GTK's generic picker would show the locale's two otherwise.
    start_date = new wxDatePickerCtrl(this, wxID_ANY, created, wxDefaultPosition, wxDefaultSize,
                                      wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    sizer->Add(start_date, wxGBPosition(0, 1), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 8);
    start_time = new wxTimePickerCtrl(this, wxID_ANY, created);
    sizer->Add(start_time, wxGBPosition(0, 2), wxGBSpan(1, 1), wxALIGN_CENTER, 0);

    label_end = new wxStaticText(this, wxID_ANY, text("完成时间："));
    sizer->Add(label_end, wxGBPosition(1, 0), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    end_date = new wxDatePickerCtrl(this, wxID_ANY, created, wxDefaultPosition, wxDefaultSize,
                                    wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    sizer->Add(end_date, wxGBPosition(1, 1), wxGBSpan(1, 1),
               wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
    end_time = new wxTimePickerCtrl(this, wxID_ANY, created);
    sizer->Add(end_time, wxGBPosition(1, 2), wxGBSpan(1, 1), wxALIGN_CENTER, 0);

    label_length = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(label_length, wxGBPosition(0, 3), wxGBSpan(2, 1), wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER | wxRIGHT, 8);
    label_length->SetFont(bold(label_length->GetFont()));

    label_task = new wxStaticText(this, wxID_ANY, text("专注事项："));
    sizer->Add(label_task, wxGBPosition(2, 0), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    txt_task_name = new wxTextCtrl(this, wxID_ANY, wxString());
    sizer->Add(txt_task_name, wxGBPosition(2, 1), wxGBSpan(1, 3), wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 8);
    txt_task_name->SetFont(bold(txt_task_name->GetFont()));

    txt_note = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    sizer->Add(txt_note, wxGBPosition(3, 0), wxGBSpan(1, 4), wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    show_note(txt_note, wxString());
    txt_note->SetFocus();

    btnDelete = new_button(this, wxID_DELETE, "删除", wxSize(60, 25));
    sizer->Add(btnDelete, wxGBPosition(4, 0), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxBOTTOM, 8);
    btnDelete->Bind(wxEVT_BUTTON, guarded("D5_TomatoEditDialog::OnDelete", [this](wxCommandEvent& e) { OnDelete(e); }));
    btnNext = new_button(this, wxID_EXECUTE, "再次番茄", wxSize(80, 25));
    sizer->Add(btnNext, wxGBPosition(4, 1), wxGBSpan(1, 1), wxALIGN_CENTER | wxBOTTOM, 8);
    btnNext->Bind(wxEVT_BUTTON, guarded("D5_TomatoEditDialog::OnNext", [this](wxCommandEvent& e) { OnNext(e); }));
    btnContinue = new_button(this, wxID_FORWARD, "再次计时", wxSize(80, 25));
    sizer->Add(btnContinue, wxGBPosition(4, 2), wxGBSpan(1, 1), wxALIGN_CENTER | wxBOTTOM, 8);
    btnContinue->Bind(wxEVT_BUTTON, guarded("D5_TomatoEditDialog::OnNext", [this](wxCommandEvent& e) { OnNext(e); }));
    btnOK = new_button(this, wxID_APPLY, "保存记录", wxSize(80, 25));
    sizer->Add(btnOK, wxGBPosition(4, 3), wxGBSpan(1, 1), wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, 8);
    btnOK->Bind(wxEVT_BUTTON, guarded("D5_TomatoEditDialog::OnOK", [this](wxCommandEvent& e) { OnOK(e); }));

    const auto update = guarded("D5_TomatoEditDialog::UpdateMinutes", [this](wxDateEvent&) { UpdateMinutes(); });
    start_time->Bind(wxEVT_TIME_CHANGED, update);
    end_time->Bind(wxEVT_TIME_CHANGED, update);

    SetSizer(sizer);
    SetAutoLayout(true);
    ui::centre_at_client_size(*this, GetClientSize());
    for (int col = 0; col < 4; ++col) sizer->AddGrowableCol(col);
    sizer->AddGrowableRow(3);
}

// ---- Showing a record

void D5_TomatoEditDialog::SetTomatoInfo(Value record) {
    SetDateTime(core::slot(record, core::C_T_START), core::slot(record, core::C_T_END),
                core::slot(record, core::C_T_TASK_UUID));
    show_note(txt_note, text(records::take_note(record)));
    tmt = record;
    // Without an item there is nothing to start again on.
    const bool repeatable = records::first_item(core::slot(tmt, core::C_T_TASK_UUID)).has_value();
    btnNext->Enable(repeatable);
    btnContinue->Enable(repeatable);
}

void D5_TomatoEditDialog::SetDateTime(const Value& start_datetime, const Value& end_datetime,
                                      const Value& focused_items) {
    shown_.first = records::shown_moment(start_datetime).value_or(now());
    const wxDateTime start = moment(shown_.first);
    start_date->SetValue(start);
    start_time->SetValue(start);
    if (end_datetime.is_none()) {
        show_end_row(false);
        end_shown_ = false;
    } else {
        const std::optional<double> stored = records::shown_moment(end_datetime);
        shown_.second = stored.value_or(now());
        const wxDateTime end = moment(shown_.second);
        end_date->SetValue(end);
        end_time->SetValue(end);
        end_shown_ = stored.has_value();
        UpdateMinutes();
    }
    if (const auto item = records::first_item(focused_items)) {
        txt_task_name->ChangeValue(text(item->text));
        if (item->bound) txt_task_name->SetEditable(false);
    }
}

std::pair<double, double> D5_TomatoEditDialog::GetDateTime() const {
    return {epoch_of(start_date, start_time, shown_.first), epoch_of(end_date, end_time, shown_.second)};
}

void D5_TomatoEditDialog::UpdateMinutes() {
    const auto [start, end] = GetDateTime();
    label_length->SetLabel(text(records::duration_label(start, end)));
    Layout();
}

void D5_TomatoEditDialog::show_end_row(bool show) {
    label_end->Show(show);
    end_date->Show(show);
    end_time->Show(show);
}

// ---- The working view

void D5_TomatoEditDialog::ModalLessRefresh(std::optional<Value> record) {
    for (wxWindow* picker : {static_cast<wxWindow*>(start_date), static_cast<wxWindow*>(start_time),
                             static_cast<wxWindow*>(end_date), static_cast<wxWindow*>(end_time)})
        picker->Disable();
    for (wxButton* button : {btnNext, btnContinue, btnDelete, btnOK}) button->Hide();
    if (record) {
        SetDateTime(core::slot(*record, core::C_T_START), core::slot(*record, core::C_T_END),
                    core::slot(*record, core::C_T_TASK_UUID));
        t = *record;
    }
    const bool resting = !core::slot(t, core::C_T_END).is_none();
    // Dark labels cannot be read on the dark green.
    for (wxStaticText* label : {label_start, label_end, label_length, label_task})
        label->SetForegroundColour(resting ? *wxWHITE : wxNullColour);
    if (!resting) {
        label_length->SetLabel(text(records::kFocusingLabel));
        SetBackgroundColour(wxColour(text(core::C_RED)));
        show_end_row(false);
    } else {
        SetBackgroundColour(wxColour(text(core::C_GREEN)));
        show_end_row(true);
        label_length->SetLabel(text(records::resting_label(ui::utf8(label_length->GetLabel()))));
    }
    Layout();
    Refresh();
}

void D5_TomatoEditDialog::take_saved_texts(const std::string& note, const std::string& item_text) {
    show_note(txt_note, text(note));
    const auto item = records::first_item(core::slot(t, core::C_T_TASK_UUID));
    if (item && !item->bound) txt_task_name->ChangeValue(text(item_text));
}

// ---- Actions

D0_MainFrame* D5_TomatoEditDialog::MyParent() const {
    wxWindow* parent = GetParent();
    if (auto* list = dynamic_cast<wxTopLevelWindow*>(parent);
        list && records::is_record_list_title(ui::utf8(list->GetTitle())))
        parent = list->GetParent();
    auto* frame = dynamic_cast<D0_MainFrame*>(parent);
    if (!frame) throw std::logic_error("the focus record dialog is not below the main window");
    return frame;
}

double D5_TomatoEditDialog::now() const {
    // The main window's clock, which tests set; the wall clock for a dialog without one.
    const wxWindow* parent = GetParent();
    if (parent && parent->GetParent() && !dynamic_cast<const D0_MainFrame*>(parent)) parent = parent->GetParent();
    if (const auto* frame = dynamic_cast<const D0_MainFrame*>(parent)) return frame->now();
    return wxDateTime::Now().GetValue().ToDouble() / 1000.0;
}

void D5_TomatoEditDialog::OnOK(wxCommandEvent&) { save(records::SaveFrom::button); }

void D5_TomatoEditDialog::OnOK(int) { save(records::SaveFrom::period_close); }

void D5_TomatoEditDialog::save(records::SaveFrom from) {
    using records::SaveResult;
    const auto [start, end] = GetDateTime();
    const records::SaveFields fields{start, end, end_shown_, ui::utf8(txt_note->GetValue()),
                                     ui::utf8(txt_task_name->GetValue())};
    D0_MainFrame& frame = *MyParent();
    const records::SaveOutcome outcome =
        records::save_record(frame.tomatos, frame.curr_tomato, core::slot(t, core::C_T_ID), fields, from);
    if (from == records::SaveFrom::period_close) {
        // Only the running record changed, which is not stored yet: the close appends it and
        // writes record.json right after, so a write here would only write the same file twice.
        finish(wxID_APPLY);
        return;
    }
    switch (outcome.result) {
        case SaveResult::end_before_start:
            tell("完成时间早于开始时间，请修改后再保存。");
            return;
        case SaveResult::not_found:
            tell("找不到这条专注记录（它可能已被删除），修改未能保存。");
            break;
        case SaveResult::saved:
            // The working dialog would put its own older note back when the period closes.
            if (outcome.record.same_instance(frame.curr_tomato) && frame.dlg && frame.dlg != this)
                frame.dlg->take_saved_texts(fields.note, fields.item_text);
            write_records(frame);
            break;
    }
    finish(wxID_APPLY);
}

void D5_TomatoEditDialog::OnDelete(wxCommandEvent&) {
    D0_MainFrame& frame = *MyParent();
    const Value id = core::slot(t, core::C_T_ID);
    if (!records::delete_record(frame.tomatos, id)) {
        const Value& running = core::slot(frame.curr_tomato, core::C_T_ID);
        tell(!core::equals_false(running) && records::same_id(running, id)
                 ? "这次专注还在进行中，结束后才能删除它的记录。"
                 : "找不到这条专注记录（它可能已被删除）。");
    }
    write_records(frame);
    finish(wxID_DELETE);
}

void D5_TomatoEditDialog::OnNext(wxCommandEvent& evt) { OnNext(evt.GetId()); }

void D5_TomatoEditDialog::OnNext(wxWindowID which) {
    D0_MainFrame& frame = *MyParent();
    // A start now would overwrite the running period; the dialog stays open.
    if (!core::slot(frame.curr_tomato, core::C_T_START).is_none()) {
        tell("正在专注中，请先结束当前的专注，再开始新的计时。");
        return;
    }
    const std::optional<records::RepeatTarget> target = records::repeat_target(tmt, frame.tasks);
    if (!target) return;  // the buttons are disabled without an item
    const bool is_tomato = which != wxID_FORWARD;
    const Value idle = frame.curr_tomato;
    frame.CountDownStart(target->task.is_none() ? Value(target->text) : target->task, is_tomato);
    // A zero target closes the new period inside its start, which replaces curr_tomato.
    const bool started =
        !frame.curr_tomato.same_instance(idle) || !core::slot(frame.curr_tomato, core::C_T_START).is_none();
    if (started) finish(is_tomato ? wxID_EXECUTE : wxID_FORWARD);
}

void D5_TomatoEditDialog::write_records(D0_MainFrame& frame) {
    try {
        frame.TomatosWrite();
    } catch (const std::exception& e) {
        ui::MessageBox box(this,
                           std::string("专注记录保存失败：\n") + e.what() +
                               "\n\n修改仍保留在程序中，下次保存专注记录时会一并写入。",
                           "保存失败", wxOK | wxICON_ERROR);
        box.ShowModal();
    }
}

void D5_TomatoEditDialog::tell(const std::string& message) {
    ui::MessageBox box(this, message, "提示", wxOK | wxICON_INFORMATION);
    box.ShowModal();
}

void D5_TomatoEditDialog::finish(int result) {
    if (IsModal()) {
        EndModal(result);
        return;
    }
    // The working dialog (closed by the timer), or a handler run without a modal loop.
    Close();
    SetReturnCode(result);
}
