#include "cloud/account.h"

#include <optional>

#include "cloud/payload.h"
#include "cloud/report_text.h"
#include "cloud/service_request.h"
#include "cloud/sync_collect.h"
#include "cloud/sync_exchange.h"
#include "core/constants.h"
#include "core/files.h"

namespace cloud {
namespace {

constexpr const char* kLoggedInSuffix = "已登录\n点击访问紧急重要分析网页";
constexpr const char* kRegisterLabel = "注册岚禾·时光账号";
// Only when no worker could start: a digest is stored without an account name.
constexpr const char* kNoReport = "未能开始同步：没有已登录的账号。";

std::string text_setting(const core::Value& settings, std::string_view key) {
    const core::Value* v = settings.is_dict() ? settings.as_dict().find(key) : nullptr;
    return v && v->is_str() ? v->as_str() : std::string();
}

void set_account(core::Value& settings, const std::string& user_id, const std::string& digest) {
    // The digest stays plain in memory; the settings file receives it protected.
    settings.as_dict().set("user_id", core::Value(user_id));
    settings.as_dict().set("password", core::Value(digest));
}

class Busy {
public:
    explicit Busy(AccountView& view) : view_(view) { view_.set_busy(true); }
    ~Busy() { view_.set_busy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    AccountView& view_;
};

}  // namespace

LoginResult CloudLogin(const std::string& user_id, const std::string& password) {
    LoginResult r;
    const std::optional<Reply> reply = post_form(
        address(core::C_URL_LOGIN), {{"email", user_id}, {"password", password}, {"from_client", "True"}},
        core::C_LONG_TIMEOUT, kTextReplyBytes);
    const std::optional<std::string> text = answered_text(reply, r.report);
    if (!text) return r;
    if (*text == "Login Succeed.") {
        r.report += kAccepted;
        r.result = 1;
    } else {
        r.report += std::string(kFailedPrefix) + report_excerpt(*text) + "\n";
    }
    return r;
}

bool account_logged_in(const core::Value& settings) { return !text_setting(settings, "user_id").empty(); }

std::string login_label(const core::Value& settings) {
    if (!account_logged_in(settings)) return kRegisterLabel;
    return text_setting(settings, "user_id") + kLoggedInSuffix;
}

std::string login_button_label(const core::Value& settings) {
    return account_logged_in(settings) ? "退出账号" : "登录账号";
}

bool change_login(AccountHost& host, AccountView& view) {
    const std::optional<std::string> typed = view.ask_account_name(text_setting(host.settings(), "user_id"));
    std::string user_id = typed ? normalise_account_name(*typed) : std::string();
    std::string digest;
    if (!user_id.empty()) {
        const std::optional<std::string> password = view.ask_password();
        if (password)
            digest = password_digest(*password);
        else
            user_id.clear();
    }
    if (!user_id.empty()) {
        const LoginResult login = [&] {
            const Busy busy(view);
            return CloudLogin(user_id, digest);
        }();
        // The end of the session cut the request short: a failed log-in, told to nobody.
        if (login.result != 1 && host.ending()) {
            set_account(host.settings(), "", "");
            return false;
        }
        if (login.result == 1) {
            view.show_message("登录账号" + user_id + "成功!", "登录成功");
            // A box that the end of the session closed opens no further box; the account is not
            // stored after the close has saved.
            if (host.ending()) return false;
            confirm_clean_tasks(host, view);
            if (host.ending()) return false;
        } else {
            view.show_message(login.report, "登录失败");
            user_id.clear();
        }
    }
    if (!user_id.empty()) {
        set_account(host.settings(), user_id, digest);
        host.show_all_categories();
        if (!cloud_sync_now(host, view)) return false;
        view.set_login_label(login_label(host.settings()));
    } else {
        set_account(host.settings(), "", "");
    }
    view.update_block();
    return true;
}

void quit_login(AccountHost& host, AccountView& view) {
    set_account(host.settings(), "", "");
    view.set_login_label(kRegisterLabel);
    confirm_clean_tasks(host, view);
    view.update_block();
}

void confirm_clean_tasks(AccountHost& host, AccountView& view) {
    if (host.tasks().is_sequence() && host.tasks().size() > 0 &&
        view.ask_yes_no("是否清空主窗口中现有任务？选择是，则将清空所有任务", "是否清空任务？"))
        host.tasks() = core::Value::list();
    host.sort_refresh();
}

bool cloud_sync_now(AccountHost& host, AccountView& view) {
    if (text_setting(host.settings(), "password").empty()) {
        if (!change_login(host, view)) return false;
        if (text_setting(host.settings(), "password").empty()) return true;
    }
    if (host.ending()) return false;
    const background::Handle worker = host.start_sync(true);
    const std::string report = [&] {
        const Busy busy(view);
        return wait_for_own_report(worker);
    }();
    if (host.ending()) return false;  // the wait gave way to the close
    // An abandoned merge changed no task: the result says so, and the save below keeps what was.
    const bool merged = host.collect_sync_results();
    // The collector's box may have been open when the session ended.
    if (host.ending()) return false;
    if (view.keep_sync_ticked()) {
        const core::Value* keep = host.settings().as_dict().find("keep_sync");
        view.set_keep_sync_ticked(keep && core::truthy(*keep));
    }
    view.show_message(sync_result_text(report.empty() ? kNoReport : report, merged), "同步结果");
    if (host.ending()) return false;  // the close has written both files
    try {
        host.write_user_data();
    } catch (const core::SaveError& e) {
        // The data stays in memory and unsaved; the window's close tries again.
        view.show_message(std::string("数据保存失败：\n") + e.what(), "保存失败");
    }
    return true;
}

}  // namespace cloud
