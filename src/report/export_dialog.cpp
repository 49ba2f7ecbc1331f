#include "report/export_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/gbsizer.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "app/handler_guard.h"

namespace {

using ui::text;

constexpr int kBorder = 10;

void place(wxGridBagSizer* sizer, wxWindow* w, int row, int col, int align = 0) {
    sizer->Add(w, wxGBPosition(row, col), wxGBSpan(1, 1), align | wxALL, kBorder);
}

}  // namespace

D6_ExportDialog::D6_ExportDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxSize& size,
                                 const wxPoint& pos, long style, const wxString& name) {
    using ui::guarded;
    Create(parent, id, title, pos, size, style, name);
    // Before any control exists, so that every control is made with it.
    if (parent) SetFont(parent->GetFont());
    Bind(wxEVT_CLOSE_WINDOW, guarded("D6_ExportDialog::OnClose", [this](wxCloseEvent&) { OnClose(); }));
    // Without a cancel button the toolkit turns Esc into a press of the export button; Esc
    // closes the dialog instead, as its close box does.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, guarded("D6_ExportDialog::on_char_hook", [this](wxKeyEvent& e) { on_char_hook(e); }));

    auto* sizer = new wxGridBagSizer(1, 1);

    // Created in keyboard order; placed by row.
    const wxString modes[] = {text("直接打开"), text("另存为")};
    open_mode = new wxRadioBox(this, wxID_ANY, text("打开Excel报表？"), wxDefaultPosition, wxDefaultSize, 2, modes, 0,
                               wxRA_SPECIFY_COLS);
    place(sizer, open_mode, 2, 0);

    open_button = new wxButton(this, wxID_OK, text("导出数据"));
    open_button->Bind(wxEVT_BUTTON, guarded("D6_ExportDialog::OnOK", [this](wxCommandEvent&) { OnOK(); }));
    place(sizer, open_button, 3, 1, wxALIGN_CENTER);

    include_focus_time = new wxCheckBox(this, wxID_ANY, text("导出专注记录？"));
    place(sizer, include_focus_time, 0, 1);
    include_tasks = new wxCheckBox(this, wxID_ANY, text("导出任务？"));
    place(sizer, include_tasks, 0, 0);
    include_archived_tasks = new wxCheckBox(this, wxID_ANY, text("包含已归档任务？"));
    place(sizer, include_archived_tasks, 1, 0);
    export_date_label = new wxStaticText(this, wxID_ANY, text("数据导出起点："));
    place(sizer, export_date_label, 1, 1, wxALIGN_CENTER_VERTICAL);

    export_date_picker = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                              wxDP_DEFAULT | wxDP_SHOWCENTURY | wxDP_ALLOWNONE);
    // GTK's picker is the generic one, which sizes itself to its text, next to nothing without
    // a date: it keeps the room a date needs, so a date picked later shows whole.
    export_date_picker->SetValue(wxDateTime(28, wxDateTime::Dec, 2000));
    export_date_picker->InvalidateBestSize();
    export_date_picker->SetMinSize(export_date_picker->GetBestSize());
    export_date_picker->SetValue(wxInvalidDateTime);
    place(sizer, export_date_picker, 2, 1);

    link_1(0);
    include_tasks->Bind(wxEVT_CHECKBOX, guarded("D6_ExportDialog::link_1", [this](wxCommandEvent&) { link_1(0); }));
    include_focus_time->Bind(wxEVT_CHECKBOX, guarded("D6_ExportDialog::link_1", [this](wxCommandEvent&) { link_1(0); }));

    sizer->AddGrowableCol(0, 1);
    sizer->AddGrowableCol(1, 1);
    SetSizer(sizer);
    SetAutoLayout(true);
    // The given size, unless the font (a large saved one, or the desktop's) needs more room:
    // a control cut off at the edge could not be read or pressed.
    const wxSize need = sizer->ComputeFittingWindowSize(this);
    wxSize given = GetSize();
    given.IncTo(need);
    if (given != GetSize()) SetSize(given);
    Layout();
    CentreOnParent(wxBOTH);
    centred_ = GetPosition();
    Bind(wxEVT_MOVE, guarded("D6_ExportDialog::on_move", [this](wxMoveEvent& e) {
        on_move();
        e.Skip();
    }));
}

void D6_ExportDialog::OnOK() {
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        SetReturnCode(wxID_OK);
        Hide();
    }
}

void D6_ExportDialog::OnClose() {
    // Hidden, not destroyed: the opener reads the controls afterwards.
    if (IsModal()) {
        EndModal(wxID_CLOSE);
    } else {
        SetReturnCode(wxID_CLOSE);
        Hide();
    }
}

void D6_ExportDialog::link_1(int) {
    open_button->Enable(include_tasks->GetValue() || include_focus_time->GetValue());
}

// Some window managers (openbox over a parent without a title bar) put a dialog in the corner
// of the screen whatever position it asked for; the first placement is moved back over the
// parent. A move the user makes with the mouse is left alone.
void D6_ExportDialog::on_move() {
    if (placed_ || !IsShown()) return;
    placed_ = true;
    if (GetPosition() != centred_ && !wxGetMouseState().LeftIsDown()) CallAfter([this] { Move(centred_); });
}

void D6_ExportDialog::on_char_hook(wxKeyEvent& evt) {
    if (evt.GetKeyCode() == WXK_ESCAPE) {
        Close();
        return;
    }
    evt.Skip();
}
