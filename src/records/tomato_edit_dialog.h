// The focus record dialog: one focus record's start, end, focused time, first item and note,
// with buttons that delete it, start the same item again (a countdown or a forward count) or
// save it. Opened modally from the focus list, the record list dialog and the close of a period;
// the focus timer also keeps it modeless as the working dialog of a running period, red while
// the user focuses and green in the break (ModalLessRefresh).
//
// The record is held as the shared node the opener passed (an element of tomatos or
// curr_tomato itself); every action finds it again by C_T_ID, since a period may close and move
// it while the dialog is open. The rules are in record_edit.h.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include <wx/dialog.h>

#include "core/value.h"
#include "records/record_edit.h"

class wxButton;
class wxDatePickerCtrl;
class wxStaticText;
class wxTextCtrl;
class wxTimePickerCtrl;
class D0_MainFrame;

class D5_TomatoEditDialog : public wxDialog {
public:
    // Kept above every other window; no resize border.
    static constexpr long kStyle =
        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxSTAY_ON_TOP;
    static wxString default_title();
    static wxSize default_size() { return wxSize(600, 370); }

    // parent is the main window, or the record list dialog (whose parent is the main window).
    D5_TomatoEditDialog(wxWindow* parent, core::Value t, wxWindowID id = wxID_ANY,
                        const wxString& title = default_title(), const wxSize& size = default_size(),
                        const wxPoint& pos = wxDefaultPosition, long style = kStyle, const wxString& name = "dialog");

    // ---- Showing a record
    // Shows the record and keeps it in tmt; an int note becomes the empty text in the record.
    void SetTomatoInfo(core::Value record);
    void SetDateTime(const core::Value& start_datetime, const core::Value& end_datetime,
                     const core::Value& focused_items);
    // Start and end from the four pickers, whole epoch seconds.
    std::pair<double, double> GetDateTime() const;
    void UpdateMinutes();

    // ---- The working view: pickers disabled, buttons hidden, red while focusing and green in
    // the break. With a record, shows it and makes it t.
    void ModalLessRefresh(std::optional<core::Value> record = std::nullopt);

    // ---- Actions; each ends the dialog with its result (wxID_APPLY, wxID_DELETE, wxID_EXECUTE,
    // wxID_FORWARD), except where it refuses and says why.
    void OnOK(wxCommandEvent& evt);
    // The timer's close of a period: the note and a free-text item into the running record, the
    // record file written (a failure is thrown to the caller) and the dialog closed; no message.
    void OnOK(int);
    void OnDelete(wxCommandEvent& evt);
    void OnNext(wxCommandEvent& evt);  // btnNext (a countdown) or btnContinue (a forward count)
    void OnNext(wxWindowID which);
    // The main window, also when the record list dialog is the parent.
    D0_MainFrame* MyParent() const;

    // A save in another record dialog changed this dialog's record (the running one): the note
    // and a free-text item box show what was saved, so that the close of the period keeps it.
    void take_saved_texts(const std::string& note, const std::string& item_text);

    core::Value t;    // the record shown; its C_T_ID finds it again
    core::Value tmt;  // the same record, as SetTomatoInfo showed it; a repeat reads its item

    wxDatePickerCtrl* start_date = nullptr;
    wxTimePickerCtrl* start_time = nullptr;
    wxStaticText* label_end = nullptr;
    wxDatePickerCtrl* end_date = nullptr;
    wxTimePickerCtrl* end_time = nullptr;
    wxStaticText* label_length = nullptr;
    wxTextCtrl* txt_task_name = nullptr;
    wxTextCtrl* txt_note = nullptr;
    wxButton* btnDelete = nullptr;
    wxButton* btnNext = nullptr;
    wxButton* btnContinue = nullptr;
    wxButton* btnOK = nullptr;

private:
    void build_controls();
    void save(records::SaveFrom from);
    // Rewrites record.json; a failure is told to the user and the change stays in memory.
    void write_records(D0_MainFrame& frame);
    void tell(const std::string& message);
    // EndModal when shown modally; otherwise the result is kept and the dialog closed.
    void finish(int result);
    double now() const;
    void show_end_row(bool show);

    wxStaticText* label_start = nullptr;
    wxStaticText* label_task = nullptr;
    bool end_shown_ = false;  // the end pickers hold the record's own end
    // The instants the start and end pickers were set from, which a reading of the hour that the
    // clocks go back through resolves to.
    std::pair<double, double> shown_{0, 0};
};
