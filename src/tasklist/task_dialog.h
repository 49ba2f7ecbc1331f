// The task editor: one task's fields in a modal dialog. It never touches the task list; its
// opener (D0_MainFrame::OnTaskList_DoubleClick) loads a copy of the task into the controls and
// reads them back by the result: wxID_OK saves, wxID_REMOVE deletes, wxID_CANCEL drops the edits.
#pragma once

#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "core/value.h"

class wxButton;
class wxCheckBox;
class wxComboBox;
class wxDatePickerCtrl;
class wxDateEvent;
class wxGenericStaticText;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;
class wxTimePickerCtrl;
class D0_MainFrame;

class D1_TaskDialog : public wxDialog {
public:
    static constexpr long kStyle = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMAXIMIZE_BOX | wxMINIMIZE_BOX;

    // Reads the parent's font, categories and settings["local_folders"] once, here.
    D1_TaskDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title, const std::string& UUID = std::string(),
                  const wxSize& size = wxDefaultSize, const wxPoint& pos = wxDefaultPosition, long style = kStyle,
                  const wxString& name = "dialog");
    ~D1_TaskDialog() override;

    std::string UUID;  // the task's C_UUID; its key in local_folders

    wxTextCtrl* task_txt = nullptr;
    wxTextCtrl* sponser = nullptr;
    wxComboBox* quadrant = nullptr;
    wxSpinCtrl* importance = nullptr;
    wxSpinCtrl* urgency = nullptr;
    wxCheckBox* today_complete = nullptr;
    wxTextCtrl* action_note = nullptr;
    wxComboBox* risk = nullptr;
    wxButton* button_open_item = nullptr;
    wxButton* button_done = nullptr;
    wxComboBox* task_category = nullptr;
    wxDatePickerCtrl* start = nullptr;
    wxSpinCtrl* progress_num = nullptr;
    wxCheckBox* auto_progress = nullptr;
    wxDatePickerCtrl* end = nullptr;
    // C_ACTUAL_END and C_PENDING_TO as stored (a text, the empty text or no value).
    core::Value act_end_date = core::empty_text();
    core::Value pending_to_date = core::empty_text();
    wxStaticText* label_show_pick_date = nullptr;
    wxDatePickerCtrl* show_pick_date = nullptr;
    wxTimePickerCtrl* show_pick_time = nullptr;
    wxComboBox* progress_status = nullptr;
    // The two links are generic texts: GTK's own label has no window and so gets no clicks.
    wxGenericStaticText* btnDelete = nullptr;
    wxGenericStaticText* btnFolder = nullptr;
    wxButton* btnOK = nullptr;

    // ---- Field rules (task_dialog_rules.cpp)
    void SetQuad();
    void OnQuadChange();
    void on_button_open_item();
    void on_button_done();
    void AutoProgressCalc();
    void SetShowPickDate();
    void OnStatusChange();
    void on_del();
    void AutoFocus();

    // ---- Saving, closing, the task folder (task_dialog_close.cpp)
    void OnOK();
    void OnWindowClose(wxCloseEvent& evt);
    void OnSetFolder();
    void OnOpenFolder();
    // The folder path the chooser gave: stored when something exists there, else refused.
    void SetFolder(const std::string& path);

private:
    void build_controls();
    void fit_to_grid();
    // Ends the modal run; outside one (a handler called directly) it only sets the result.
    void finish(int result);
    void on_char_hook(wxKeyEvent& evt);
    void on_pick_date_changed();

    D0_MainFrame* frame_;
    wxSize given_client_;  // the client area of the size the opener gave
    // The delayed AutoFocus: a member that delivers to itself, so it dies with the dialog and
    // never reaches a freed one.
    wxTimer focus_timer_;
};
