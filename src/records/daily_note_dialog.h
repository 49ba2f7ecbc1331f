// The record list dialog: the last 200 stored focus records in a window of their own, the
// newest first, in the rows of the main window's focus list. Opened from the time bar when the
// main window has no focus list; a row opens the focus record dialog, whose save or delete
// refills the list and whose repeat ends this dialog too (a period then runs). It changes
// nothing itself.
#pragma once

#include <map>

#include <wx/dialog.h>

#include "core/value.h"

class wxListEvent;
class D0_MainFrame;
namespace records {
class FocusListCtrl;
}

class D4_DailyNoteDialog : public wxDialog {
public:
    // Size before position. The title must begin with "专注时间记录": the focus record dialog
    // finds the main window above a parent of that title.
    D4_DailyNoteDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title, const wxSize& size = wxDefaultSize,
                       const wxPoint& pos = wxDefaultPosition, long style = wxDEFAULT_DIALOG_STYLE,
                       const wxString& name = "dialog");

    void ResetColumns();
    // From the dialog's own outer width, once: the dialog handles no size event.
    void SetColumnWidth();
    void load_focus_list();
    void on_double_click(wxListEvent& event);
    void on_double_click(long row);

    records::FocusListCtrl* FocusList = nullptr;
    std::map<long, core::Value> tomato_index;  // row -> C_T_ID shown there

private:
    D0_MainFrame* frame_;
};
