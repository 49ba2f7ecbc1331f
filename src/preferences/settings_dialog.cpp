#include "preferences/settings_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "app/main_frame.h"
#include "app/ui_text.h"

D2_SettingsDialog::D2_SettingsDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title, const wxSize& size,
                                     long style)
    : wxDialog(parent, id, title, wxDefaultPosition, size, style) {
    auto* save = new wxButton(this, wxID_OK, ui::text("保存"));
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->AddStretchSpacer(1);
    box->Add(save, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizer(box);
    // Without a cancel button Esc and the close box would give the save button's id.
    SetEscapeId(wxID_CANCEL);
}
