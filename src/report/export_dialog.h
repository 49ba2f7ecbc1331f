// The export options dialog: which sheets, archived tasks or not, a start date, and whether the
// report opens at once or is saved under a chosen name. It only collects the choices; its opener
// (D0_MainFrame::OnButtonExport) reads the controls after the modal loop, whatever ended it.
// The loop ends with wxID_OK (the export button) or wxID_CLOSE (closed, or Esc).
#pragma once

#include <wx/dialog.h>

#include "app/ui_text.h"

class wxButton;
class wxCheckBox;
class wxCloseEvent;
class wxDatePickerCtrl;
class wxKeyEvent;
class wxRadioBox;
class wxStaticText;

class D6_ExportDialog : public wxDialog {
public:
    static constexpr long kStyle = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU;
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 296;  // 0.618 of the width, as a whole number of pixels

    // The dialog takes the parent's font.
    explicit D6_ExportDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = ui::text("导出数据"),
                             const wxSize& size = wxSize(kWidth, kHeight), const wxPoint& pos = wxDefaultPosition,
                             long style = kStyle, const wxString& name = "dialog");

    wxRadioBox* open_mode = nullptr;  // "直接打开" or "另存为"
    wxButton* open_button = nullptr;  // wxID_OK, enabled while a sheet is chosen
    wxCheckBox* include_focus_time = nullptr;
    wxCheckBox* include_tasks = nullptr;
    wxCheckBox* include_archived_tasks = nullptr;
    wxStaticText* export_date_label = nullptr;
    wxDatePickerCtrl* export_date_picker = nullptr;  // no date: no start date

    void OnOK();
    void OnClose();
    // The export button is enabled while at least one of the two sheets is ticked.
    void link_1(int);

private:
    void on_char_hook(wxKeyEvent& evt);
    void on_move();

    wxPoint centred_;         // where the dialog was placed over its parent
    bool placed_ = false;     // the window manager's first placement has been seen
};
