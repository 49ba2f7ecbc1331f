// Every message box of the program. GTK's native box runs a loop of its own and never reports
// IsModal(), so the end of the session could not end it and the frame would be destroyed under
// it; the generic one is a wxDialog like any other. Its buttons are labelled in Chinese whatever
// the locale says.
#pragma once

#include <string_view>

#include <wx/msgdlg.h>
// After wx/msgdlg.h, which declares the base it builds on.
#include <wx/generic/msgdlgg.h>

namespace ui {

class MessageBox : public wxGenericMessageDialog {
public:
    // `style` takes the wxMessageDialog flags (wxYES_NO, wxOK, wxCANCEL, wxNO_DEFAULT, wxICON_*).
    MessageBox(wxWindow* parent, std::string_view message, std::string_view caption, long style);

    // Once the session is ending the box does not open and gives wxID_CANCEL: nobody would answer
    // it, and the session may end at any moment.
    int ShowModal() override;

protected:
    // The box makes one label of each line of its text and never wraps one: a long line (a
    // server's answer in a report) made it wider than the screen. Called once the labels exist
    // and before the box is laid out, it breaks them to a readable width and drops the empty
    // lines at the end; the message itself, GetMessage(), stays as given.
    void AddMessageDialogCheckBox(wxSizer* sizer) override;

private:
    void lay_out_lines();
};

// Shows the box modally and returns wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL.
int message_box(wxWindow* parent, std::string_view message, std::string_view caption, long style);

}  // namespace ui
