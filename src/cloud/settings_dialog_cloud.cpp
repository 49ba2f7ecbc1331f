// The settings dialog's account, immediate-sync and update-check methods.
//
// Stand-ins until the account flow and the sync worker exist: ChangeLogin ends as a cancelled
// log-in, QuitLogin forgets the account without the question about the task list, OnCloudSync
// does nothing.
#include <cstdio>
#include <exception>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>

#include "app/handler_guard.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/splash.h"
#include "app/ui_text.h"
#include "cloud/update_check.h"
#include "cloud/update_file.h"
#include "core/constants.h"
#include "core/files.h"
#include "core/helpers.h"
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

void D2_SettingsDialog::SetLoginSyncBtn() {
    const core::Value& user_id = parent_->setting("user_id");
    const bool logged_out = !user_id.is_str() || user_id.as_str().empty();
    btnLogin->SetLabel(ui::text(logged_out ? "登录账号" : "退出账号"));
    // One binding that runs whichever handler the last call chose: exactly one runs per click.
    if (login_action_ == LoginAction::none)
        btnLogin->Bind(wxEVT_BUTTON, ui::guarded("btnLogin", [this](wxCommandEvent& e) {
                           if (login_action_ == LoginAction::log_in)
                               ChangeLogin(e);
                           else
                               QuitLogin(e);
                       }));
    login_action_ = logged_out ? LoginAction::log_in : LoginAction::log_out;
    btnSync->Enable(!logged_out);
    keep_sync->Enable(!logged_out);
}

void D2_SettingsDialog::ChangeLogin(wxCommandEvent&) { ChangeLogin(); }

// Stand-in: no log-in can be made yet, so it ends as a cancelled one.
void D2_SettingsDialog::ChangeLogin() {
    parent_->settings.as_dict().set("user_id", core::Value(""));
    parent_->settings.as_dict().set("password", core::Value(""));
    SetLoginSyncBtn();
}

void D2_SettingsDialog::QuitLogin(wxCommandEvent&) { QuitLogin(); }

// Stand-in: the log-out without the question whether to empty the task list.
void D2_SettingsDialog::QuitLogin() {
    parent_->settings.as_dict().set("user_id", core::Value(""));
    parent_->settings.as_dict().set("password", core::Value(""));
    lab_Login->SetLabel(ui::text(preferences::account_label(core::Value(""))));
    SetLoginSyncBtn();
}

void D2_SettingsDialog::OnCloudSync(wxCommandEvent&) { OnCloudSync(0); }

// Stand-in: without the sync worker there is nothing to run.
void D2_SettingsDialog::OnCloudSync(int) {}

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
        check_update_process();
        show_splash_if_possible();
    } else {
        try {
            core::write_file_atomic(core::data_path("latest_version.txt"), "");
        } catch (const std::exception& e) {
            ui::message_box(this, std::string("无法清空新版本检查记录：\n") + e.what(), "保存失败", wxOK | wxICON_ERROR);
        }
    }
    Refresh_UpdateURL();
}
