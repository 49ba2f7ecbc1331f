// The settings dialog: every user setting of the main window's settings map, the alarm sound
// and the font, the About box, wiping the local data, and the account and update controls.
//
// One class whose methods live where their subject does:
//   settings_dialog.cpp          the form: controls, grid, initial states, the tray pair
//   settings_dialog_save.cpp     saving (OnOK)
//   settings_dialog_choices.cpp  the alarm sound and the font
//   settings_dialog_about.cpp    the About box and wiping the local data
//   ../cloud/settings_dialog_cloud.cpp  the account, the immediate sync, the version line
// Its rules sit in settings_form.h, site_links.h and local_data.h.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "cloud/account.h"

class wxAboutDialogInfo;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxGenericHyperlinkCtrl;
class wxTimePickerCtrl;

class D0_MainFrame;
namespace cloud {
class AccountBlock;
}

class D2_SettingsDialog : public wxDialog {
public:
    D2_SettingsDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title, const wxSize& size,
                      const wxPoint& pos = wxDefaultPosition, long style = wxDEFAULT_DIALOG_STYLE,
                      const wxString& name = wxASCII_STR(wxDialogNameStr));
    // The opener's form: the default position.
    D2_SettingsDialog(D0_MainFrame* parent, wxWindowID id, const wxString& title, const wxSize& size, long style)
        : D2_SettingsDialog(parent, id, title, size, wxDefaultPosition, style) {}

    // ---- The controls, in their order of creation (also the keyboard's).
    wxComboBox* TomatoLength = nullptr;
    wxCheckBox* count_down_in_task_bar = nullptr;
    wxCheckBox* bar_direction = nullptr;
    wxButton* btnSound = nullptr;
    wxCheckBox* mute_sound = nullptr;
    wxComboBox* BreakLength = nullptr;
    wxCheckBox* ratio_based_break = nullptr;
    wxCheckBox* tomato_working_dlg = nullptr;
    wxComboBox* MinRestFocus = nullptr;
    wxTimePickerCtrl* time_start_work = nullptr;
    wxTimePickerCtrl* time_end_work = nullptr;
    wxCheckBox* btnFont = nullptr;
    wxGenericHyperlinkCtrl* help_Lab = nullptr;
    wxCheckBox* LastLineOnly = nullptr;
    wxComboBox* StartCountDown = nullptr;
    wxCheckBox* compact_switch = nullptr;
    wxCheckBox* task_bar_icon = nullptr;
    wxCheckBox* min2tray = nullptr;
    wxCheckBox* show_focus_list = nullptr;
    wxCheckBox* show_task_preview_area = nullptr;
    wxButton* btnLogin = nullptr;
    wxGenericHyperlinkCtrl* lab_Login = nullptr;
    wxCheckBox* keep_sync = nullptr;
    wxButton* btnSync = nullptr;
    wxButton* btnCancel = nullptr;  // wipes the local data; never the cancel id
    wxButton* btnAbout = nullptr;
    wxGenericHyperlinkCtrl* lab_history = nullptr;
    wxCheckBox* AutoCheckUpdate = nullptr;
    wxButton* btnSave = nullptr;

    // ---- Handlers; the plain forms are direct calls.
    void OnOK(wxCommandEvent& evt);
    void OnChangeSound(wxCommandEvent& evt);
    void OnChangeFont(wxCommandEvent& evt);
    void OnAbout(wxCommandEvent& evt);
    void OnCleanLocalData(wxCommandEvent& evt);
    void link_1();  // the tray box was toggled
    void link_2();  // the minimise-to-tray box was toggled

    // ---- Account, immediate sync and version line (src/cloud/settings_dialog_cloud.cpp)
    void SetLoginSyncBtn();
    void ChangeLogin(wxCommandEvent& evt);
    void ChangeLogin();
    void QuitLogin(wxCommandEvent& evt);
    void QuitLogin();
    void ConfirmCleanTasks();
    // The log-in request alone: user_id normalised, digest the password's digest.
    cloud::LoginResult CloudLogin(const std::string& user_id, const std::string& digest);
    void OnCloudSync(wxCommandEvent& evt);
    void OnCloudSync(int);
    void Refresh_UpdateURL();
    void OnSetAutoCheckUpdate(wxCommandEvent& evt);
    void OnSetAutoCheckUpdate(int);  // 0: only the colour

    // The About information as OnAbout fills it.
    wxAboutDialogInfo about_info() const;

private:
    void build_form();
    void on_char_hook(wxKeyEvent& evt);
    // The account block on this dialog's controls and the main window.
    cloud::AccountBlock account_block();
    // Which handler the account button runs, as SetLoginSyncBtn last chose.
    enum class LoginAction { none, log_in, log_out };
    LoginAction login_action_ = LoginAction::none;

    D0_MainFrame* parent_ = nullptr;
};
