// The account block's windows: the main window as its host, the settings dialog's controls and
// boxes as its view. The settings dialog's account methods each make an AccountBlock and call one
// method:
//   ChangeLogin        -> change_login()
//   QuitLogin          -> quit_login()
//   OnCloudSync        -> sync_now()
//   ConfirmCleanTasks  -> confirm_clean_tasks()
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cloud/account.h"

class D0_MainFrame;
class wxCheckBox;
class wxWindow;

namespace cloud {

class FrameAccountHost : public AccountHost {
public:
    explicit FrameAccountHost(D0_MainFrame& frame) : frame_(frame) {}
    core::Value& settings() override;
    core::Value& tasks() override;
    void sort_refresh() override;
    void show_all_categories() override;
    background::Handle start_sync(bool watching_lock) override;
    bool collect_sync_results() override;
    void write_user_data() override;
    bool ending() override;

private:
    D0_MainFrame& frame_;
};

// Boxes open on `dialog`; `login_label` is lab_Login (any control whose label is set),
// `keep_sync` the "自动同步" box; `set_login_sync_btn` brings the block into the account's state.
class DialogAccountView : public AccountView {
public:
    DialogAccountView(wxWindow* dialog, wxWindow* login_label, wxCheckBox* keep_sync,
                      std::function<void()> set_login_sync_btn);
    std::optional<std::string> ask_account_name(const std::string& stored) override;
    std::optional<std::string> ask_password() override;
    void show_message(const std::string& text, const std::string& title) override;
    bool ask_yes_no(const std::string& text, const std::string& title) override;
    void set_login_label(const std::string& label) override;
    void update_block() override;
    bool keep_sync_ticked() override;
    void set_keep_sync_ticked(bool ticked) override;
    void set_busy(bool busy) override;

private:
    wxWindow* dialog_;
    wxWindow* login_label_;
    wxCheckBox* keep_sync_;
    std::function<void()> set_login_sync_btn_;
};

class AccountBlock {
public:
    AccountBlock(D0_MainFrame& frame, wxWindow* dialog, wxWindow* login_label, wxCheckBox* keep_sync,
                 std::function<void()> set_login_sync_btn)
        : host_(frame), view_(dialog, login_label, keep_sync, std::move(set_login_sync_btn)) {}
    void change_login() { cloud::change_login(host_, view_); }
    void quit_login() { cloud::quit_login(host_, view_); }
    void sync_now() { cloud::cloud_sync_now(host_, view_); }
    void confirm_clean_tasks() { cloud::confirm_clean_tasks(host_, view_); }

private:
    FrameAccountHost host_;
    DialogAccountView view_;
};

}  // namespace cloud
