// The account block of the settings dialog without its windows: log-in, log-out, the question
// whether to empty the task list, and the immediate sync. The dialog supplies an AccountView
// (its controls and boxes), the main window an AccountHost (its data and methods).
#pragma once

#include <optional>
#include <string>

#include "app/background_threads.h"
#include "core/value.h"

namespace cloud {

// The log-in request's outcome: result 1 when the service accepted the account, else 0, and the
// step report (one line per step).
struct LoginResult {
    int result = 0;
    std::string report;
};
// user_id is the normalised account name, password the digest.
LoginResult CloudLogin(const std::string& user_id, const std::string& password);

// The main window as the account block uses it.
class AccountHost {
public:
    virtual ~AccountHost() = default;
    virtual core::Value& settings() = 0;
    virtual core::Value& tasks() = 0;
    virtual void sort_refresh() = 0;                                // SortRefresh
    virtual void show_all_categories() = 0;                         // PanelFilter shows C_FILTER_ALL
    virtual background::Handle start_sync(bool watching_lock) = 0;  // CloudGoSync
    virtual bool collect_sync_results() = 0;                        // CloudCheckInBoxTasks; false: merge abandoned
    virtual void write_user_data() = 0;                             // WriteUserData; throws core::SaveError
    // True once the end of the session has been asked for or the window is closing: the close
    // saves (or has saved), and from then on no box may open and nothing more is written or
    // started.
    virtual bool ending() { return false; }
};

// The settings dialog's account block and the boxes it opens on the dialog.
class AccountView {
public:
    virtual ~AccountView() = default;
    // The text-entry boxes; nullopt unless answered with OK.
    virtual std::optional<std::string> ask_account_name(const std::string& stored) = 0;
    virtual std::optional<std::string> ask_password() = 0;
    virtual void show_message(const std::string& text, const std::string& title) = 0;  // OK only
    virtual bool ask_yes_no(const std::string& text, const std::string& title) = 0;    // true: Yes
    virtual void set_login_label(const std::string& label) = 0;                        // lab_Login
    virtual void update_block() = 0;                                                   // SetLoginSyncBtn
    virtual bool keep_sync_ticked() = 0;
    virtual void set_keep_sync_ticked(bool ticked) = 0;
    // The busy cursor, while a request or the wait for one holds the user-interface thread:
    // nothing else tells the user why the windows do not answer.
    virtual void set_busy(bool busy) = 0;
};

// An account counts as logged in while user_id is a non-empty text.
bool account_logged_in(const core::Value& settings);
// The label of lab_Login for the stored account.
std::string login_label(const core::Value& settings);
// The label of btnLogin: "登录账号" or "退出账号".
std::string login_button_label(const core::Value& settings);

// The whole log-in: the two boxes, the request, the messages, the clean question, storing the
// account and the first immediate sync; a refused, failed or cancelled one stores no account.
// Returns false when the session ended on the way, before the label and the block are updated.
bool change_login(AccountHost& host, AccountView& view);

// The log-out: forgets the account at once, then asks whether to empty the task list.
void quit_login(AccountHost& host, AccountView& view);

// Asks whether to empty the task list (when it holds any row), then re-sorts it in every case.
void confirm_clean_tasks(AccountHost& host, AccountView& view);

// The immediate sync: the log-in first when no digest is stored, a flagged worker, the wait for
// its report (looking every 0.3 s, the user-interface thread held), the collection, the keep_sync
// box, the "同步结果" message (which tells of a merge given up) and the save of both files.
// Returns false when the session ended on the way.
bool cloud_sync_now(AccountHost& host, AccountView& view);

}  // namespace cloud
