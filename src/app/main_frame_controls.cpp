// The main window's controls, their boxes and bindings, and the settings button.
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/generic/statbmpg.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/handler_guard.h"
#include "app/layout_rules.h"
#include "app/main_frame.h"
#include "app/task_list_ctrl.h"
#include "app/ui_text.h"
#include "app/window_sizing.h"
#include "core/constants.h"
#include "core/json.h"
#include "core/task_rules.h"
#include "preferences/settings_dialog.h"
#include "records/focus_list_ctrl.h"

namespace {

// A stored number as the minutes box shows it.
wxString minutes_text(const core::Value& v) {
    // Integers are written through to_big(), so a large stored value prints digit for digit; a
    // float takes the JSON writer's form and a string is shown as it stands.
    if (v.is_int()) return ui::text(v.to_big().to_decimal());
    if (v.is_float()) return ui::text(core::json::format_float(v.as_float()));
    if (v.is_str()) return ui::text(v.as_str());
    // Any other kind of value leaves the box empty.
    return wxString();
}

// Keeps the order and the duplicates, so a choice's index in the box is also its index in items.
wxArrayString to_choices(const std::vector<std::string>& items) {
    wxArrayString out;
    for (const auto& s : items) out.Add(ui::text(s));
    return out;
}

}  // namespace

// Creates the controls as children of the panel and hands the three row sizers back through the
// references; layout_and_start() later puts them into the grid. The order of creation is also the
// default tab order, so moving a block changes keyboard navigation. Settings must be loaded before
// the call, while tasks and records are taken here only if an area needs them.
void D0_MainFrame::build_controls(wxBoxSizer*& hbox1, wxBoxSizer*& hbox2, wxBoxSizer*& hbox3) {
    using ui::guarded;
    using ui::text;
    // Read once, so the tests below agree with each other. An area that is switched off gets no
    // controls at all, and its pointers must not be used.
    const layout::Areas areas = layout::areas_from(settings);
    const wxSize narrow(45, -1);
    const wxSize wide(100, -1);
    const wxSize list_min_size(100, 60);

    PanelBtnAddIdea = new wxButton(panel, wxID_ANY, text("加一个任务"), wxDefaultPosition, wide);
    // Handlers are bound through guarded(), which deals with their exceptions; one bound directly
    // would have to catch its own.
    PanelBtnAddIdea->Bind(wxEVT_BUTTON, guarded("OnButtonAddIdea", [this](wxCommandEvent& e) { OnButtonAddIdea(e); }));

    PanelTxclFocusItem = new wxTextCtrl(panel, wxID_ANY, wxString());
    PanelTxclFocusItem->SetBackgroundColour(wxColour("#FFFFFF"));
    PanelTxclFocusItem->SetForegroundColour(wxColour("#000000"));
    PanelTxclFocusItem->SetHint(text("开始计时前，可在此输入专注事项"));
    PanelTxclFocusItem->Bind(wxEVT_TEXT, guarded("OnChangeFocusText", [this](wxCommandEvent& e) { OnChangeFocusText(e); }));

    wxArrayString minutes;
    // Offers 5, 10, 15 and so on up to 60. The box is not read-only, so the stored length or a
    // typed one may lie outside this list.
    for (int m = 5; m <= 60; m += 5) minutes.Add(wxString::Format("%d", m));
    PanelTxtcMinues = new wxComboBox(panel, wxID_ANY, minutes_text(setting("tomato_length")), wxDefaultPosition,
                                     narrow, minutes, wxCB_DROPDOWN);
    // GTK's combo box spends most of 45 pixels on its button and would hide the minutes.
    const int minutes_width = PanelTxtcMinues->GetSizeFromTextSize(PanelTxtcMinues->GetTextExtent("60").x).x;
    // Only ever widens the box: a computed width of 80 replaces the 45, one of 40 changes nothing.
    // The -1 leaves the height to the control.
    if (minutes_width > narrow.x) PanelTxtcMinues->SetMinSize(wxSize(minutes_width, -1));

    // This text and the next button's are only the first ones; set_timer_button_labels() rewrites
    // them to suit the phase of the timer.
    PanelBtnStart = new wxButton(panel, wxID_ANY, text("开始番茄" + core::C_SYMBOL_TOMATO), wxDefaultPosition, wide);
    PanelBtnStart->Bind(wxEVT_BUTTON, guarded("OnButtonStartStop", [this](wxCommandEvent& e) { OnButtonStartStop(e); }));

    PanelBtnFiveMore = new wxButton(panel, wxID_ANY, text("正向计时" + core::C_SYMBOL_CLOCK), wxDefaultPosition, wide);
    PanelBtnFiveMore->Bind(wxEVT_BUTTON, guarded("OnButtonExtendRest", [this](wxCommandEvent& e) { OnButtonExtendRest(e); }));

    PanelList = new TaskListCtrl(panel);
    // A report list asks for the sum of its column widths, which follow the window; the grid
    // would hand all of that to its last column. The list takes what the grid gives it instead.
    PanelList->SetMinSize(list_min_size);
    // -1 stands for no selected row, and is set before any list handler is bound.
    currentItem = -1;
    PanelList->Bind(wxEVT_LIST_ITEM_SELECTED, guarded("OnTaskList_ItemSelected", [this](wxListEvent& e) { OnTaskList_ItemSelected(e); }));
    PanelList->Bind(wxEVT_LIST_ITEM_DESELECTED, guarded("OnTaskList_ItemDeSelected", [this](wxListEvent& e) { OnTaskList_ItemDeSelected(e); }));
    PanelList->Bind(wxEVT_LIST_ITEM_ACTIVATED, guarded("OnTaskList_DoubleClick", [this](wxListEvent& e) { OnTaskList_DoubleClick(e); }));
    // This is a plain mouse event: it carries a position, not a row index as the list events do.
    PanelList->Bind(wxEVT_RIGHT_UP, guarded("OnTaskList_RightClick", [this](wxMouseEvent& e) { OnTaskList_RightClick(e); }));
    // SetImageList() leaves ownership with il, so il must outlive the list.
    PanelList->SetImageList(il.get(), wxIMAGE_LIST_SMALL);

    PanelSelectMode = new wxCheckBox(panel, wxID_ANY, wxString());
    PanelSelectMode->SetToolTip(text("在任务前显示勾选框以选择任务导出"));
    PanelSelectMode->Bind(wxEVT_CHECKBOX, guarded("OnWindowItemsCheckable", [this](wxCommandEvent& e) { OnWindowItemsCheckable(e); }));

    // The day's summary takes the room the row has and ends in "…" where it runs out: on a small
    // screen, during a period, it is longer than the row. It asks for the room of a full day's
    // summary, not of whatever it says, so a long one never pushes the row out of the window.
    PanelLabTxt = new wxStaticText(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxST_ELLIPSIZE_END | wxST_NO_AUTORESIZE);
    PanelLabTxt->SetMinSize(wxSize(PanelLabTxt->GetTextExtent(text(" 今日专注10次（5小时20分钟），完成了10个任务")).x, -1));

    hbox1 = new wxBoxSizer(wxHORIZONTAL);
    hbox1->Add(PanelSelectMode, 0, wxALIGN_TOP);
    hbox1->AddSpacer(1);
    // Proportion 1 gives the summary all the width the two checkboxes leave over.
    hbox1->Add(PanelLabTxt, 1, wxALIGN_BOTTOM);

    PanelCompactMode = new wxCheckBox(panel, wxID_ANY, text("精简模式"));
    // SetValue() sends no checkbox event, so showing the stored state does not run
    // OnCheckBoxCompact.
    PanelCompactMode->SetValue(core::truthy(setting("compact")));
    PanelCompactMode->Bind(wxEVT_CHECKBOX, guarded("OnCheckBoxCompact", [this](wxCommandEvent& e) { OnCheckBoxCompact(e); }));
    PanelCompactMode->SetToolTip(text("切换任务列表显示模式（本开关可以在设置中隐藏）"));
    hbox1->Add(PanelCompactMode, 0);
    // The switch is hidden rather than left out, so its pointer stays valid, and the sizer gives a
    // hidden control no room.
    PanelCompactMode->Show(areas.compact_switch);

    hbox2 = new wxBoxSizer(wxHORIZONTAL);
    PanelFilter = new wxComboBox(panel, wxID_ANY, wxString(), wxDefaultPosition, wide, to_choices(categories),
                                 wxCB_READONLY);
    PanelFilter->Bind(wxEVT_COMBOBOX, guarded("OnWindowChangeCategory", [this](wxCommandEvent& e) { OnWindowChangeCategory(e); }));
    PanelFilter->SetToolTip(text("可以在创建任务时输入新任务类别"));
    // Only the add button goes into this row; the filter and the settings button get grid cells of
    // their own.
    hbox2->Add(PanelBtnAddIdea, 1, wxEXPAND);

    PanelBtnConfig = new wxButton(panel, wxID_ANY, text(core::C_SYMBOL_SETUP), wxDefaultPosition, narrow);
    PanelBtnConfig->Bind(wxEVT_BUTTON, guarded("OnButtonSetting", [this](wxCommandEvent& e) { OnButtonSetting(e); }));
    PanelBtnExport = new wxButton(panel, wxID_ANY, text("导出数据"), wxDefaultPosition, wide);
    PanelBtnExport->Bind(wxEVT_BUTTON, guarded("OnButtonExport", [this](wxCommandEvent& e) { OnButtonExport(e); }));
    PanelBtnShowHide = new wxButton(panel, wxID_ANY, text("显示归档任务"), wxDefaultPosition, wide);
    PanelBtnShowHide->Bind(wxEVT_BUTTON, guarded("OnButtonHideArchived", [this](wxCommandEvent& e) { OnButtonHideArchived(e); }));

    if (areas.note_area) {
        PanelStickNote = new wxCheckBox(panel, wxID_ANY, wxString());
        PanelStickNote->SetToolTip(text("在下方固定该任务日志"));
        PanelStickNote->Bind(wxEVT_CHECKBOX, guarded("OnWindowCheckStickNote", [this](wxCommandEvent& e) { OnWindowCheckStickNote(e); }));
    }

    hbox3 = new wxBoxSizer(wxHORIZONTAL);
    hbox3->Add(PanelBtnExport, 1, wxEXPAND);
    hbox3->Add(PanelBtnShowHide, 1, wxEXPAND);
    if (areas.note_area) {
        hbox3->AddSpacer(1);
        hbox3->Add(PanelStickNote, 0, wxALIGN_BOTTOM);
    }

    if (areas.focus_list) {
        // Takes the tasks first, then the records. Without a focus list both can wait until
        // layout_and_start().
        take_records();  // the list shows the latest of them
        focus_list_index.clear();
        PanelFocusList = new records::FocusListCtrl(panel);
        PanelFocusList->SetMinSize(list_min_size);
        PanelFocusList->Bind(wxEVT_LIST_ITEM_ACTIVATED, guarded("OnFocusList_DoubleClick", [this](wxListEvent& e) { OnFocusList_DoubleClick(e); }));
        ResetFocusListColumns();
    }

    // After the focus list: its width step also sizes the focus list's columns.
    ResetColumns();

    if (areas.note_area) {
        // Does nothing if the focus list has already brought the tasks in; with the note area
        // alone, this call does it.
        take_tasks();  // the note box shows one of them
        PanelTxtTodayNote = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
        // Bound before the note is loaded: text put in with SetValue() would reach this handler as
        // if typed, while ChangeValue() sends no event.
        PanelTxtTodayNote->Bind(wxEVT_TEXT, guarded("OnWindowTodayNoteChange", [this](wxCommandEvent& e) { OnWindowTodayNoteChange(e); }));
        RestoreStickNote();
        WindowLoadNote();
    }

    // Starts without a picture; layout_and_start() draws the bar once the client width is known.
    PanelTimeRecordBar = new wxGenericStaticBitmap(panel, wxID_ANY, wxBitmapBundle(), wxDefaultPosition, wxSize(580, -1));
    if (areas.clickable_bar) {
        // Despite the handler's name, a single press of the left button is enough.
        PanelTimeRecordBar->Bind(wxEVT_LEFT_DOWN, guarded("OnDoubleClickRecordBar", [this](wxMouseEvent& e) { OnDoubleClickRecordBar(e); }));
        PanelTimeRecordBar->SetCursor(wxCursor(wxCURSOR_HAND));
    }
}

void D0_MainFrame::OnButtonSetting(wxCommandEvent&) {
    const sizing::Size size = sizing::dialog_size(window_width);
    auto* settings_dialog = new D2_SettingsDialog(this, wxID_ANY, ui::text("设置"), wxSize(size.width, size.height),
                                                  wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMAXIMIZE_BOX);
    const int result = settings_dialog->ShowModal();
    // Destroy() puts off the deletion of a dialog until idle time, so events still on their way to
    // it find a live object.
    settings_dialog->Destroy();
    // A session end also closes the dialog as a cancel, so a window that is going away is not
    // sorted and refilled.
    if (result != wxID_CANCEL) SortRefresh();
}
