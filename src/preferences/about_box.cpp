#include "preferences/about_box.h"

#include <wx/button.h>

#include "app/ui_text.h"

AboutBox::AboutBox(const wxAboutDialogInfo& info, wxWindow* parent) {
    Create(info, parent);
    SetTitle(ui::text("关于") + info.GetName());
    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK))) ok->SetLabel(ui::text("确定"));
    // On GTK the generic box destroys itself on closing, as a modeless one must; this one is
    // modal and its owner deletes it.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(wxID_CANCEL); });
}
