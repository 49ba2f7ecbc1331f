// The settings dialog's account, immediate-sync and update-check methods. The account methods
// hand over to the account block (account.h), which holds the log-in, the log-out and the
// immediate sync without windows.
#include <cstdio>
#include <exception>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/utils.h>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/splash.h"
#include "app/ui_text.h"
#include "cloud/account.h"
#include "cloud/account_block.h"
#include "cloud/update_check.h"
#include "cloud/update_file.h"
#include "core/constants.h"
#include "preferences/settings_dialog.h"
#include "preferences/settings_form.h"

namespace {

// The splash only frames the check; a missing picture must not stop it.
void show_splash_if_possible() {
    try {
        ShowSplash();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta: no splash around the update check: %s\n", e.what());
    }
}

}  // namespace

cloud::AccountBlock D2_SettingsDialog::account_block() {
    return cloud::AccountBlock(*parent_, this, lab_Login, keep_sync, [this] { SetLoginSyncBtn(); });
}

void D2_SettingsDialog::SetLoginSyncBtn() {
    const bool logged_in = cloud::account_logged_in(parent_->settings);
    btnLogin->SetLabel(ui::text(cloud::login_button_label(parent_->settings)));
    // One binding that runs whichever handler the last call chose: exactly one runs per click.
    if (login_action_ == LoginAction::none)
        btnLogin->Bind(wxEVT_BUTTON, ui::guarded("btnLogin", [this](wxCommandEvent& e) {
                           if (login_action_ == LoginAction::log_in)
                               ChangeLogin(e);
                           else
                               QuitLogin(e);
                       }));
    login_action_ = logged_in ? LoginAction::log_out : LoginAction::log_in;
    btnSync->Enable(logged_in);
    keep_sync->Enable(logged_in);
}

void D2_SettingsDialog::ChangeLogin(wxCommandEvent&) { ChangeLogin(); }
void D2_SettingsDialog::ChangeLogin() { account_block().change_login(); }

void D2_SettingsDialog::QuitLogin(wxCommandEvent&) { QuitLogin(); }
void D2_SettingsDialog::QuitLogin() { account_block().quit_login(); }

void D2_SettingsDialog::ConfirmCleanTasks() { account_block().confirm_clean_tasks(); }

cloud::LoginResult D2_SettingsDialog::CloudLogin(const std::string& user_id, const std::string& digest) {
    return cloud::CloudLogin(user_id, digest);
}

void D2_SettingsDialog::OnCloudSync(wxCommandEvent&) { OnCloudSync(0); }
void D2_SettingsDialog::OnCloudSync(int) { account_block().sync_now(); }

void D2_SettingsDialog::Refresh_UpdateURL() {
    const preferences::VersionLine line = preferences::version_line(cloud::get_update_from_file());
    lab_history->SetLabel(ui::text(line.label));
    const wxColour colour = line.red ? *wxRED : *wxBLACK;
    lab_history->SetNormalColour(colour);
    lab_history->SetVisitedColour(colour);
    lab_history->SetHoverColour(colour);
    // The setters above repaint in the state's colour; the size follows a label of one or two
    // lines.
    lab_history->InvalidateBestSize();
    lab_history->SetMinSize(lab_history->GetBestSize());
    lab_history->Refresh();
    if (GetSizer()) Layout();
}

void D2_SettingsDialog::OnSetAutoCheckUpdate(wxCommandEvent&) {
    OnSetAutoCheckUpdate(1);
}

void D2_SettingsDialog::OnSetAutoCheckUpdate(int evt) {
    const bool on = AutoCheckUpdate->GetValue();
    AutoCheckUpdate->SetForegroundColour(on ? task_bar_icon->GetForegroundColour()
                                            : wxColour(ui::text(core::C_DARK_RED)));
    AutoCheckUpdate->Refresh();
    if (evt == 0) return;
    parent_->settings.as_dict().set("auto_check_update", core::Value(on));
    if (on) {
        show_splash_if_possible();
        {
            const wxBusyCursor busy;  // the request holds the user-interface thread
            check_update_process();
        }
        show_splash_if_possible();
    } else {
        try {
            cloud::clear_update_file();
        } catch (const std::exception& e) {
            ui::message_box(this, std::string("无法清空新版本检查记录：\n") + e.what(), "保存失败", wxOK | wxICON_ERROR);
        }
    }
    Refresh_UpdateURL();
}
