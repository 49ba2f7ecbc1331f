// The settings dialog's account block alone, wired as the settings dialog wires it: the tests
// and the screenshots drive it.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/gbsizer.h>

#include "app/main_frame.h"
#include "app/ui_text.h"
#include "cloud/account.h"
#include "cloud/account_block.h"
#include "core/constants.h"

// A click goes through OnLoginButton or the sync button's handler to a short-lived AccountBlock,
// which works on the frame's settings and calls back SetLoginSyncBtn to redraw the controls. The
// frame is both parent and data source, so it must outlive the dialog.
class AccountDialog : public wxDialog {
public:
    explicit AccountDialog(D0_MainFrame* frame)
        : wxDialog(frame, wxID_ANY, ui::text("设置"), wxDefaultPosition, wxDefaultSize,
                   wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
          frame_(frame) {
        btnLogin = new wxButton(this, wxID_ANY, ui::text("登录账号"), wxDefaultPosition, wxSize(-1, 25));
        lab_Login = new wxGenericHyperlinkCtrl(
            this, wxID_ANY, ui::text(cloud::login_label(frame->settings)),
            ui::text(std::string(core::C_URL) + "imporgency.html?from=" + std::string(core::C_VERSION)));
        keep_sync = new wxCheckBox(this, wxID_ANY, ui::text("自动同步"));
        keep_sync->SetValue(core::truthy(frame->setting("keep_sync")));
        btnSync = new wxButton(this, wxID_ANY, ui::text("立即云同步"), wxDefaultPosition, wxSize(-1, 25));
        btnSync->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCloudSync(); });
        // Comes after the login button, the check box and the sync button are created, because it
        // dereferences all three.
        SetLoginSyncBtn();
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(keep_sync, 0, wxALIGN_CENTER_VERTICAL);
        row->AddSpacer(2);
        row->Add(btnSync, 0, wxALIGN_CENTER_VERTICAL);
        auto* grid = new wxGridBagSizer(5, 5);
        grid->Add(btnLogin, wxGBPosition(0, 0), wxGBSpan(1, 2), wxALIGN_CENTER);
        grid->Add(lab_Login, wxGBPosition(0, 2), wxDefaultSpan, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        grid->Add(row, wxGBPosition(0, 3), wxDefaultSpan, wxALIGN_CENTER);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(grid, 1, wxALL | wxEXPAND, 10);
        SetSizerAndFit(outer);
    }

    // What the settings dialog's own methods do: each makes an AccountBlock and calls one method.
    cloud::AccountBlock block() {
        return cloud::AccountBlock(*frame_, this, lab_Login, keep_sync, [this] { SetLoginSyncBtn(); });
    }
    void ChangeLogin() { block().change_login(); }
    void QuitLogin() { block().quit_login(); }
    void OnCloudSync() { block().sync_now(); }

    // Brings label, click action and enabled state in line with the stored account. It must run
    // again after each log-in or log-out, or the button would keep its old action.
    void SetLoginSyncBtn() {
        const bool in = cloud::account_logged_in(frame_->settings);
        btnLogin->SetLabel(ui::text(cloud::login_button_label(frame_->settings)));
        // Unbinding first keeps a single handler entry however often this runs; on the first call
        // there is nothing to remove and Unbind just returns false.
        btnLogin->Unbind(wxEVT_BUTTON, &AccountDialog::OnLoginButton, this);
        btnLogin->Bind(wxEVT_BUTTON, &AccountDialog::OnLoginButton, this);
        // The click follows this stored flag, not the settings, so it does what the label promised
        // when it was last drawn.
        logged_in_action_ = in;
        btnSync->Enable(in);
        keep_sync->Enable(in);
    }

    // Sends the event straight to the handlers and returns once they have finished, including any
    // modal box they open. The enabled state is not consulted, so a test has to check that itself.
    void click(wxButton* b) {
        wxCommandEvent e(wxEVT_BUTTON, b->GetId());
        e.SetEventObject(b);
        b->ProcessWindowEvent(e);
    }

    wxButton* btnLogin = nullptr;
    wxGenericHyperlinkCtrl* lab_Login = nullptr;
    wxCheckBox* keep_sync = nullptr;
    wxButton* btnSync = nullptr;

private:
    void OnLoginButton(wxCommandEvent&) {
        if (logged_in_action_)
            QuitLogin();
        else
            ChangeLogin();
    }
    D0_MainFrame* frame_;
    bool logged_in_action_ = false;
};
