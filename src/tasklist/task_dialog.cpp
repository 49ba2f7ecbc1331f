// The task editor's window: its controls in creation (and keyboard) order, the grid they sit in
// and their bindings.
#include "tasklist/task_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/display.h>
#include <wx/dateevt.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
// After wx/stattext.h, which it would otherwise keep from declaring wxStaticText.
#include <wx/generic/stattextg.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <array>
#include <string_view>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "platform/shell_open.h"
#include "tasklist/task_editor_rules.h"

namespace {

using ui::text;

constexpr long kDateStyle = wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE;
constexpr std::string_view kQuadrantTip = "让自己变得更高效：不重要的尽量授权他人做";
constexpr std::string_view kRiskTip =
    "任何可能影响该任务完美成功，包括影响\"按时按质按量\"完成的总体风险水平评估，甚至自己放弃的可能性";

template <size_t N>
wxArrayString choices(const std::array<std::string_view, N>& items) {
    wxArrayString out;
    for (std::string_view s : items) out.Add(text(s));
    return out;
}

// GTK draws a spin control's two buttons inside its own width and cannot draw it narrower than
// its natural size: given less (30 pixels here), it fails its own size checks and hides the number.
void keep_gtk_minimum(wxSpinCtrl* spin) {
    const int natural = spin->GetBestSize().x;
    if (natural > spin->GetSize().x) spin->SetMinSize(wxSize(natural, -1));
}

// The generic date picker (GTK has no native one) sizes itself to its text, and without a date
// that is next to nothing: it keeps the room a date needs, so a date picked later shows whole.
wxDatePickerCtrl* new_date_picker(wxWindow* parent) {
    auto* picker = new wxDatePickerCtrl(parent, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize, kDateStyle);
    picker->SetValue(wxDateTime(28, wxDateTime::Dec, 2000));
    picker->InvalidateBestSize();
    picker->SetMinSize(picker->GetBestSize());
    picker->SetValue(wxInvalidDateTime);
    return picker;
}

}  // namespace

D1_TaskDialog::D1_TaskDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title, const std::string& uuid,
                             const wxSize& size, const wxPoint& pos, long style, const wxString& name)
    : frame_(parent) {
    Create(parent, id, title, pos, size, style, name);
    // Before any control exists, so that every control is made with it.
    SetFont(parent->GetFont());
    UUID = uuid;
    build_controls();

    // No cancel button and no standard id: Esc would otherwise look for one. Esc closes the way
    // the close box does, through the question about unsaved edits.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, &D1_TaskDialog::on_char_hook, this);

    focus_timer_.Bind(wxEVT_TIMER, ui::guarded("D1_TaskDialog::AutoFocus", [this](wxTimerEvent&) { AutoFocus(); }));
    focus_timer_.StartOnce(500);
}

D1_TaskDialog::~D1_TaskDialog() { focus_timer_.Stop(); }

void D1_TaskDialog::build_controls() {
    using ui::guarded;
    auto* sizer = new wxGridBagSizer(0, 0);

    task_txt = new wxTextCtrl(this, wxID_ANY, wxString());
    sizer->Add(task_txt, wxGBPosition(0, 0), wxGBSpan(1, 6), wxEXPAND, 1);

    auto* note_caption = new wxStaticText(this, wxID_ANY, text("行动注解、日志"));
    sizer->Add(note_caption, wxGBPosition(1, 0), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_BOTTOM | wxLEFT, 2);

    auto* hbox2 = new wxBoxSizer(wxHORIZONTAL);
    hbox2->Add(new wxStaticText(this, wxID_ANY, text("需求人")), 0, wxALIGN_CENTER_VERTICAL);
    hbox2->AddSpacer(5);
    sponser = new wxTextCtrl(this, wxID_ANY, wxString());
    hbox2->Add(sponser, 0, wxEXPAND);
    hbox2->AddSpacer(15);
    auto* quadrant_caption = new wxStaticText(this, wxID_ANY, text("任务象限"));
    quadrant_caption->SetToolTip(text(kQuadrantTip));
    hbox2->Add(quadrant_caption, 0, wxALIGN_CENTER_VERTICAL);
    hbox2->AddSpacer(5);
    quadrant = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              choices(core::C_URGENT_IMPORTANT_LIST), wxCB_DROPDOWN | wxCB_READONLY);
    quadrant->SetToolTip(text(kQuadrantTip));
    quadrant->Bind(wxEVT_COMBOBOX, guarded("D1_TaskDialog::OnQuadChange", [this](wxCommandEvent&) { OnQuadChange(); }));
    hbox2->Add(quadrant);
    hbox2->AddSpacer(5);

    auto* ui_box = new wxBoxSizer(wxHORIZONTAL);
    ui_box->Add(new wxStaticText(this, wxID_ANY, text("重要度")), 0, wxALIGN_CENTER_VERTICAL);
    ui_box->AddSpacer(3);
    importance = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(30, -1), wxSP_ARROW_KEYS, 0, 9, 0);
    keep_gtk_minimum(importance);
    importance->Bind(wxEVT_SPINCTRL, guarded("D1_TaskDialog::SetQuad", [this](wxSpinEvent&) { SetQuad(); }));
    ui_box->Add(importance);
    ui_box->AddSpacer(6);
    ui_box->Add(new wxStaticText(this, wxID_ANY, text("紧急度")), 0, wxALIGN_CENTER_VERTICAL);
    ui_box->AddSpacer(3);
    urgency = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(30, -1), wxSP_ARROW_KEYS, 0, 9, 0);
    keep_gtk_minimum(urgency);
    urgency->Bind(wxEVT_SPINCTRL, guarded("D1_TaskDialog::SetQuad", [this](wxSpinEvent&) { SetQuad(); }));
    ui_box->Add(urgency);
    ui_box->AddSpacer(3);
    today_complete = new wxCheckBox(this, wxID_ANY, text("置顶处理"));
    today_complete->SetValue(true);
    ui_box->Add(today_complete, 0, wxALIGN_CENTER_VERTICAL);
    hbox2->Add(ui_box, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(hbox2, wxGBPosition(1, 2), wxGBSpan(1, 4), wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);

    action_note = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_AUTO_URL);
    sizer->Add(action_note, wxGBPosition(2, 0), wxGBSpan(2, 6), wxEXPAND, 1);

    auto* risk_caption = new wxStaticText(this, wxID_ANY, text("当前风险度"));
    risk_caption->SetToolTip(text(kRiskTip));
    sizer->Add(risk_caption, wxGBPosition(6, 0), wxGBSpan(1, 1), wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 1);
    risk = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, choices(core::C_RISK_LEVEL_LIST),
                          wxCB_DROPDOWN | wxCB_READONLY);
    risk->SetToolTip(text(kRiskTip));
    sizer->Add(risk, wxGBPosition(6, 1), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 10);

    auto* hbox = new wxBoxSizer(wxHORIZONTAL);
    hbox->Add(new wxStaticText(this, wxID_ANY, text("增加里程碑:")), 0, wxALIGN_BOTTOM);
    hbox->AddSpacer(5);
    button_open_item = new wxButton(this, wxID_ANY, text(core::C_SYMBOL_OPEN_ITEM), wxDefaultPosition, wxSize(35, 25));
    button_open_item->SetToolTip(text("用【】标记一个待完成的里程碑"));
    button_open_item->Bind(wxEVT_BUTTON, guarded("D1_TaskDialog::on_button_open_item", [this](wxCommandEvent&) { on_button_open_item(); }));
    hbox->Add(button_open_item, 0, wxALIGN_CENTER_VERTICAL);
    hbox->AddSpacer(5);
    button_done = new wxButton(this, wxID_ANY, text("✔"), wxDefaultPosition, wxSize(35, 25));
    button_done->SetToolTip(text("用【✔】标记里程碑已完成"));
    button_done->Bind(wxEVT_BUTTON, guarded("D1_TaskDialog::on_button_done", [this](wxCommandEvent&) { on_button_done(); }));
    hbox->Add(button_done, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(hbox, wxGBPosition(4, 4), wxGBSpan(1, 2), wxALIGN_CENTER | wxALL, 1);

    sizer->Add(new wxStaticText(this, wxID_ANY, text("任务类别")), wxGBPosition(4, 0), wxGBSpan(1, 1),
               wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 10);
    wxArrayString categories;
    for (const std::string& c : frame_->categories) categories.Add(text(c));
    task_category = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(110, -1), categories, wxCB_DROPDOWN);
    task_category->SetToolTip(text("可以键入新任务类别"));
    sizer->Add(task_category, wxGBPosition(4, 1), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 10);

    sizer->Add(new wxStaticText(this, wxID_ANY, text("计划开始时间")), wxGBPosition(5, 0), wxGBSpan(1, 1),
               wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 10);
    start = new_date_picker(this);
    sizer->Add(start, wxGBPosition(5, 1), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 10);

    auto* progress_box = new wxBoxSizer(wxHORIZONTAL);
    progress_box->Add(new wxStaticText(this, wxID_ANY, text("进度")), 0, wxALIGN_CENTER_VERTICAL);
    progress_box->AddSpacer(10);
    progress_num = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(50, -1), wxSP_ARROW_KEYS, 0, 100, 0);
    keep_gtk_minimum(progress_num);
    progress_box->Add(progress_num);
    progress_box->AddSpacer(10);
    auto_progress = new wxCheckBox(this, wxID_ANY, text("按里程碑自动更新"));
    auto_progress->SetValue(true);
    auto_progress->SetToolTip(text("根据里程碑的状态（【】，【✔】）自动计算任务进度"));
    auto_progress->Bind(wxEVT_CHECKBOX, guarded("D1_TaskDialog::AutoProgressCalc", [this](wxCommandEvent&) { AutoProgressCalc(); }));
    progress_box->Add(auto_progress);
    sizer->Add(progress_box, wxGBPosition(5, 4), wxGBSpan(1, 2), wxALIGN_CENTER);

    sizer->Add(new wxStaticText(this, wxID_ANY, text("计划完成时间")), wxGBPosition(5, 2), wxGBSpan(1, 1),
               wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 10);
    end = new_date_picker(this);
    sizer->Add(end, wxGBPosition(5, 3), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 1);
    act_end_date = core::empty_text();
    pending_to_date = core::empty_text();

    auto* pick_box = new wxBoxSizer(wxHORIZONTAL);
    label_show_pick_date = new wxStaticText(this, wxID_ANY, text("完成时间"));
    pick_box->Add(label_show_pick_date);
    pick_box->AddSpacer(5);
    show_pick_date = new_date_picker(this);
    show_pick_date->Bind(wxEVT_DATE_CHANGED, guarded("D1_TaskDialog::show_pick_date", [this](wxDateEvent&) { on_pick_date_changed(); }));
    pick_box->Add(show_pick_date);
    pick_box->AddSpacer(5);
    show_pick_time = new wxTimePickerCtrl(this, wxID_ANY);
    pick_box->Add(show_pick_time);
    sizer->Add(pick_box, wxGBPosition(6, 2), wxGBSpan(1, 2), wxALIGN_CENTER | wxALL, 10);

    sizer->Add(new wxStaticText(this, wxID_ANY, text("状态")), wxGBPosition(4, 2), wxGBSpan(1, 1),
               wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 10);
    auto* hbox1 = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString statuses;
    for (std::string_view s : {core::C_STATUS_DELETED, core::C_STATUS_CANCELLED, core::C_STATUS_TODO,
                               core::C_STATUS_ON_HOLD, core::C_STATUS_DONE})
        statuses.Add(text(s));
    progress_status = new wxComboBox(this, wxID_ANY, text(core::C_STATUS_TODO), wxDefaultPosition, wxDefaultSize,
                                     statuses, wxCB_DROPDOWN | wxCB_READONLY);
    progress_status->Bind(wxEVT_COMBOBOX, guarded("D1_TaskDialog::OnStatusChange", [this](wxCommandEvent&) { OnStatusChange(); }));
    hbox1->Add(progress_status, 0, wxALIGN_CENTER_VERTICAL);
    hbox1->AddSpacer(10);
    btnDelete = new wxGenericStaticText(this, wxID_ANY, text(core::C_STATUS_DELETED));
    hbox1->Add(btnDelete, 0, wxALIGN_CENTER_VERTICAL);
    btnDelete->Bind(wxEVT_LEFT_DOWN, guarded("D1_TaskDialog::on_del", [this](wxMouseEvent&) { on_del(); }));
    sizer->Add(hbox1, wxGBPosition(4, 3), wxGBSpan(1, 1), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 10);

    wxFont link_font = btnDelete->GetFont();
    link_font.MakeUnderlined();
    link_font.MakeSmaller();
    btnDelete->SetFont(link_font);

    const bool has_folder = platform::path_exists(tasklist::folder_of(frame_->settings, UUID));
    btnFolder = new wxGenericStaticText(this, wxID_ANY, text(has_folder ? "打开资料库" : "右键设置资料库"));
    btnFolder->SetFont(GetFont().Underlined());
    btnFolder->SetToolTip(text("右键点击设置资料库路径（注意，资料库不会被云同步）"));
    btnFolder->Bind(wxEVT_LEFT_DOWN, guarded("D1_TaskDialog::OnOpenFolder", [this](wxMouseEvent&) { OnOpenFolder(); }));
    btnFolder->Bind(wxEVT_RIGHT_DOWN, guarded("D1_TaskDialog::OnSetFolder", [this](wxMouseEvent&) { OnSetFolder(); }));
    sizer->Add(btnFolder, wxGBPosition(6, 4), wxGBSpan(1, 1), wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 10);

    btnOK = new wxButton(this, wxID_ANY, text("保存"), wxDefaultPosition, wxSize(80, 25));
    btnOK->Bind(wxEVT_BUTTON, guarded("D1_TaskDialog::OnOK", [this](wxCommandEvent&) { OnOK(); }));
    sizer->Add(btnOK, wxGBPosition(6, 5), wxGBSpan(1, 1), wxALIGN_CENTER | wxALL, 10);
    Bind(wxEVT_CLOSE_WINDOW, guarded("D1_TaskDialog::OnWindowClose", [this](wxCloseEvent& e) { OnWindowClose(e); }));

    for (int col = 0; col < 6; ++col) sizer->AddGrowableCol(col);
    sizer->AddGrowableRow(2);
    sizer->AddGrowableRow(3);

    SetSizer(sizer);
    SetAutoLayout(true);
    given_client_ = GetClientSize();
    fit_to_grid();
    Layout();
    CentreOnParent();
    // The first dialog of a run measures its controls before the toolkit's style is in place; on
    // screen they need more room.
    Bind(wxEVT_SHOW, ui::guarded("D1_TaskDialog::OnShow", [this](wxShowEvent& e) {
        if (e.IsShown()) {
            fit_to_grid();
            CentreOnParent();
        }
        e.Skip();
    }));
}

// GTK's controls are wider than the sizes the layout names them with: the editor grows to what its
// grid needs, within the screen, from whatever size its opener gave. Setting the client size also
// has the toolkit show even the first dialog of a run at once, where the position set here holds;
// otherwise it waits for the window manager's frame size and the window manager places the dialog.
// The toolkit's own idea of the dialog's size is not settled while the first dialog of a run is
// being shown: the size comes from the one given at construction.
void D1_TaskDialog::fit_to_grid() {
    wxSize frame = GetSize() - GetClientSize();
    frame.IncTo(wxSize(0, 0));
    wxSize client = given_client_;
    client.IncTo(GetSizer()->GetMinSize());
    client.DecTo(wxDisplay(GetParent() ? GetParent() : this).GetClientArea().GetSize() - frame);
    if (client != GetClientSize()) SetClientSize(client);
}

void D1_TaskDialog::on_pick_date_changed() { show_pick_time->Enable(show_pick_date->GetValue().IsValid()); }

void D1_TaskDialog::on_char_hook(wxKeyEvent& evt) {
    if (evt.GetKeyCode() == WXK_ESCAPE) {
        Close();
        return;
    }
    evt.Skip();
}
