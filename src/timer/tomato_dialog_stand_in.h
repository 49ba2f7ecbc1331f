// Stand-in for the focus record dialog until it is built: just what the timer uses of it. It
// shows the first focus item, lets a free-text item be corrected, and saves that back.
#pragma once

#include <optional>

#include <wx/dialog.h>

#include "core/value.h"

class D0_MainFrame;
class wxButton;
class wxTextCtrl;

class D5_TomatoEditDialog : public wxDialog {
public:
    // The working dialog passes wxCAPTION: no close box, not on top.
    D5_TomatoEditDialog(D0_MainFrame* parent, core::Value t, long style = wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP);

    // The watching form (buttons hidden); with a record, shows that record anew and keeps it.
    void ModalLessRefresh(std::optional<core::Value> tmt = std::nullopt);

    // Copies a corrected free-text item into the record, rewrites the record file (which may
    // throw) and ends the dialog.
    void OnOK(int);

    core::Value t;  // the record itself, not a copy
    wxTextCtrl* txt_task_name = nullptr;

private:
    void show_record();

    D0_MainFrame* frame_;
    wxButton* save_ = nullptr;
};
