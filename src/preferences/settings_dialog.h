// The settings dialog (a stand-in with only its save button for now).
#pragma once

#include <wx/dialog.h>

class D0_MainFrame;

class D2_SettingsDialog : public wxDialog {
public:
    D2_SettingsDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title, const wxSize& size, long style);
};
