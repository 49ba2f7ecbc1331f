// The log-in, log-out and immediate sync without windows: a recording view answers the boxes,
// a host stands for the main window, the local stand-in for the service.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "cloud/account.h"
#include "cloud/payload.h"
#include "cloud/sync_collect.h"
#include "cloud/sync_worker.h"
#include "core/constants.h"
#include "core/files.h"
#include "replies.h"
#include "service_fixture.h"
#include "signal_fixture.h"
#include "sync_rows.h"

namespace {

using core::Value;
using fake::Reply;

double clock_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// What the main window does, recorded; the sync and the collection are the real ones.
class Host : public cloud::AccountHost {
public:
    Host(std::vector<std::string>& events) : events_(events) {}
    core::Value& settings() override { return settings_; }
    core::Value& tasks() override { return tasks_; }
    void sort_refresh() override { events_.push_back("sort"); }
    void show_all_categories() override { events_.push_back("all categories"); }
    background::Handle start_sync(bool watching_lock) override {
        events_.push_back(watching_lock ? "sync flagged" : "sync");
        return cloud::start_sync_worker(settings_, tasks_, watching_lock);
    }
    bool collect_sync_results() override {
        switch (cloud::collect_sync_results(settings_, tasks_, last_sync, clock_now())) {
            case cloud::Collected::refused_login:
                events_.push_back("main window 登录失败: " + cloud::refused_login_message(settings_));
                box_shown("main window 登录失败");
                return true;
            case cloud::Collected::merged: events_.push_back("sort"); return true;
            case cloud::Collected::abandoned: events_.push_back("abandoned"); return false;
            default: return true;
        }
    }
    void write_user_data() override {
        events_.push_back("write");
        if (fail_write) throw core::SaveError("tasks.t: No space left on device");
        written_settings = settings_.deep_copy();
    }
    // As the main window's: a signal counts from the moment it arrives.
    bool ending() override { return ended || platform::session_end_requested(); }
    // The session ends while the box titled `end_on` is open.
    void box_shown(const std::string& title) {
        if (title == end_on) ended = true;
    }

    Value settings_ = Value::dict(core::Dict{{"user_id", Value("")}, {"password", Value("")}, {"keep_sync", Value(true)}});
    Value tasks_ = Value::list();
    double last_sync = 0;
    bool fail_write = false;
    Value written_settings;
    std::string end_on;
    bool ended = false;

private:
    std::vector<std::string>& events_;
};

class View : public cloud::AccountView {
public:
    View(std::vector<std::string>& events, Host* h = nullptr) : host(h), events_(events) {}
    std::optional<std::string> ask_account_name(const std::string& stored) override {
        box_opens();
        events_.push_back("ask name [" + stored + "]");
        return take();
    }
    std::optional<std::string> ask_password() override {
        box_opens();
        events_.push_back("ask password");
        return take();
    }
    void show_message(const std::string& text, const std::string& title) override {
        box_opens();
        events_.push_back(title + ": " + text);
        if (host) host->box_shown(title);
    }
    bool ask_yes_no(const std::string& text, const std::string& title) override {
        box_opens();
        events_.push_back(title);
        if (host) host->box_shown(title);
        return host && host->ended ? false : yes;  // a box the session ended answers no
    }
    void set_login_label(const std::string& label) override { events_.push_back("label " + label); }
    void update_block() override { events_.push_back("block"); }
    bool keep_sync_ticked() override { return ticked; }
    void set_keep_sync_ticked(bool t) override {
        events_.push_back(t ? "tick" : "untick");
        ticked = t;
    }
    void set_busy(bool b) override {
        if (busy == b) events_.push_back("busy cursor set twice");
        busy = b;
    }

    std::deque<std::optional<std::string>> answers;
    bool yes = false;
    bool ticked = true;
    Host* host = nullptr;
    std::atomic<bool> busy{false};  // read by the service's side while a request waits

private:
    // A box under the busy cursor would tell the user to wait for it.
    void box_opens() {
        if (busy) events_.push_back("box under the busy cursor");
    }
    std::optional<std::string> take() {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string>& events_;
};

// The report of a successful sync that brings no rows and has none to send, hence the two zeros.
const std::string kSyncReport = "向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载0条云端任务\n\n0条本地任务需上传\n";

class AccountTest : public ServiceTest {
protected:
    // The order of these members matters: host and view keep references to events, and view also
    // points to host, so each must be built after what it refers to.
    std::vector<std::string> events;
    Host host{events};
    View view{events, &host};
    const Value& setting(const char* key) { return host.settings_.as_dict().at(key); }
};

TEST_F(AccountTest, ALogInSendsTheNormalisedNameAndTheDigestAndSyncsAtOnce) {
    service->script("check_sign_in.html", answer(200, "Login Succeed."));
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    host.tasks_ = Value::list({row("a", "u1", Value(5))});
    view.answers = {"  Alice@Example.COM\u3000", "secret"};
    view.yes = false;
    // True means the dialog may go on, which also covers a cancelled or refused log-in; false
    // comes back when the merge was abandoned or the session ended.
    EXPECT_TRUE(cloud::change_login(host, view));
    // The list is compared whole, so it fixes the order too: the question about clearing comes
    // before the first sync, the save after the result box, and the new label only after the save.
    const std::vector<std::string> want = {
        "ask name []",
        "ask password",
        "登录成功: 登录账号alice@example.com成功!",
        "是否清空任务？",
        "sort",
        "all categories",
        "sync flagged",
        "sort",
        "tick",
        "同步结果: " + kSyncReport,
        "write",
        "label alice@example.com已登录\n点击访问紧急重要分析网页",
        "block",
    };
    EXPECT_EQ(events, want);
    EXPECT_EQ(setting("user_id"), Value("alice@example.com"));
    EXPECT_EQ(setting("password"), Value(kTestDigest));
    // The copy taken at the moment of saving shows that the account was in the settings by then,
    // not just after the log-in had finished.
    EXPECT_EQ(host.written_settings.as_dict().at("user_id"), Value("alice@example.com"));
    const fake::Request login = service->requests_to("check_sign_in.html").at(0);
    EXPECT_EQ(login.headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(login.headers.at("user-agent"), "Kelvarin_1.8.10.0825");
    const std::vector<std::pair<std::string, std::string>> form = {
        {"email", "alice@example.com"}, {"password", kTestDigest}, {"from_client", "True"}};
    // Vectors of pairs compare in order, so the sequence of the form fields is checked as well as
    // their values.
    EXPECT_EQ(login.form, form);
    EXPECT_EQ(host.tasks_.size(), 1u);  // "No" kept the task
}

TEST_F(AccountTest, YesEmptiesTheTaskListBeforeTheFirstSync) {
    service->script("check_sign_in.html", answer(200, "Login Succeed."));
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    host.tasks_ = Value::list({row("a", "u1", Value(5)), row("deleted", "u2", Value(6))});
    view.answers = {"bob", ""};
    view.yes = true;
    EXPECT_TRUE(cloud::change_login(host, view));
    EXPECT_EQ(host.tasks_.size(), 0u);
    EXPECT_EQ(setting("password"), Value(cloud::password_digest("")));  // an empty password still has one
    // The empty index in the first download request shows that the list was cleared before the
    // sync built its request; otherwise u1 and u2 could still have been announced to the service.
    EXPECT_NE(service->requests_to("get_task_list.html").at(0).json.find(R"("local_task_index_json": "{}")"),
              std::string::npos);
}

TEST_F(AccountTest, CancelledOrBlankNamesAskNothingMore) {
    host.settings_.as_dict().set("user_id", Value("old"));
    host.settings_.as_dict().set("password", Value(""));
    // A cancelled box, a name of blanks only and an empty name all take the same path: one prompt,
    // one refresh of the block, and the stored name emptied.
    const std::vector<std::deque<std::optional<std::string>>> answers = {{std::nullopt}, {" \u3000 "}, {""}};
    for (const auto& a : answers) {
        events.clear();
        view.answers = a;
        EXPECT_TRUE(cloud::change_login(host, view));
        EXPECT_EQ(events.size(), 2u);
        EXPECT_EQ(events.back(), "block");
        EXPECT_EQ(setting("user_id"), Value(""));
        EXPECT_EQ(setting("password"), Value(""));
    }
    // The log holds the last pass only. The prompt offers no name there because the first pass had
    // already blanked "old".
    EXPECT_EQ(events.front(), "ask name []");
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(AccountTest, APasswordBoxNotAnsweredWithOkSendsNothing) {
    // A cancelled password box is nullopt and stops the log-in, unlike the empty string in the
    // test above, which is a valid password and gets a digest.
    view.answers = {"alice", std::nullopt};
    EXPECT_TRUE(cloud::change_login(host, view));
    EXPECT_EQ(events, (std::vector<std::string>{"ask name []", "ask password", "block"}));
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(AccountTest, RefusedAndFailedLogInsShowTheWholeReport) {
    const struct {
        const char* what;
        Reply reply;
        std::string report;
    } cases[] = {
        {"refused", answer(200, "Login failed."), "向服务器发起通讯成功\n接收回应数据成功\n失败：Login failed.\n"},
        {"a trailing line break", answer(200, "Login Succeed.\n"),
         "向服务器发起通讯成功\n接收回应数据成功\n失败：Login Succeed. \n"},
        {"a trailing blank", answer(200, "Login Succeed. "),
         "向服务器发起通讯成功\n接收回应数据成功\n失败：Login Succeed. \n"},
        {"another case", answer(200, "login succeed."), "向服务器发起通讯成功\n接收回应数据成功\n失败：login succeed.\n"},
        {"status 500", answer(500, "Login Succeed."), "向服务器发起通讯成功\n接收回应数据失败\n"},
        {"not UTF-8", answer(200, "\xff\xfe"), "向服务器发起通讯成功\n接收回应数据成功\n解析回应数据失败\n"},
        {"no reply", [] {
             Reply r;
             r.mode = Reply::Mode::drop;
             return r;
         }(),
         "向服务器发起通讯失败\n"},
    };
    for (const auto& c : cases) {
        events.clear();
        host.settings_.as_dict().set("user_id", Value("alice"));
        service->script("check_sign_in.html", c.reply);
        view.answers = {"alice", "secret"};
        EXPECT_TRUE(cloud::change_login(host, view));
        const std::vector<std::string> want = {"ask name [alice]", "ask password", "登录失败: " + c.report, "block"};
        EXPECT_EQ(events, want) << c.what;
        EXPECT_EQ(setting("user_id"), Value("")) << c.what;
        EXPECT_EQ(setting("password"), Value("")) << c.what;
    }
    EXPECT_TRUE(service->requests_to("get_task_list.html").empty());
}

// A portal's or a proxy's page in place of the answer: the box shows a few short lines, never
// the page (one label per line of it held the window for seconds to minutes).
TEST_F(AccountTest, AnErrorPageAnsweringTheLogInIsToldInAFewShortLines) {
    std::string page = "<!DOCTYPE html>\n";
    while (page.size() < 400 * 1024) page += "<p>\u8bf7\u5148\u767b\u5f55\u7f51\u7edc Please sign in to the network</p>\r\n";
    const struct {
        const char* what;
        Reply reply;
        std::string report_start;
    } cases[] = {
        {"a 400 KiB page", answer(200, page), "向服务器发起通讯成功\n接收回应数据成功\n失败：<!DOCTYPE html> <p>"},
        {"the same page in place of an error status", answer(502, page), "向服务器发起通讯成功\n接收回应数据失败\n"},
        {"a page past 1 MiB is no answer", answer(200, page + page + page), "向服务器发起通讯失败\n"},
    };
    for (const auto& c : cases) {
        events.clear();
        service->script("check_sign_in.html", c.reply);
        view.answers = {"alice", "secret"};
        EXPECT_TRUE(cloud::change_login(host, view));
        ASSERT_EQ(events.size(), 4u) << c.what;
        const std::string report = events[2].substr(std::string("登录失败: ").size());
        EXPECT_EQ(report.substr(0, c.report_start.size()), c.report_start) << c.what;
        EXPECT_LE(report.size(), 2000u) << c.what;
        EXPECT_LE(std::count(report.begin(), report.end(), '\n'), 12) << c.what;
        EXPECT_EQ(setting("user_id"), Value("")) << c.what;
    }
}

TEST_F(AccountTest, LogOutForgetsTheAccountBeforeTheQuestion) {
    host.settings_.as_dict().set("user_id", Value("alice"));
    host.settings_.as_dict().set("password", Value(kTestDigest));
    host.tasks_ = Value::list({row("deleted", "u1", Value(5))});
    view.yes = true;
    cloud::quit_login(host, view);
    // The label changes before the question appears, so the account is already gone whatever the
    // answer. The yes then empties the list, and the re-sort follows.
    EXPECT_EQ(events, (std::vector<std::string>{"label 注册岚禾·时光账号", "是否清空任务？", "sort", "block"}));
    EXPECT_EQ(setting("user_id"), Value(""));
    EXPECT_EQ(setting("password"), Value(""));
    EXPECT_EQ(host.tasks_.size(), 0u);
    events.clear();
    cloud::quit_login(host, view);  // an empty list: no question, the re-sort all the same
    EXPECT_EQ(events, (std::vector<std::string>{"label 注册岚禾·时光账号", "sort", "block"}));
    // Logging out leaves the automatic sync setting as it was, and neither call contacts the
    // service.
    EXPECT_EQ(setting("keep_sync"), Value(true));
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(AccountTest, ARefusedTokenIsToldOnTheMainWindowBeforeTheResult) {
    host.settings_.as_dict().set("user_id", Value("alice"));
    host.settings_.as_dict().set("password", Value(kTestDigest));
    service->script("get_task_list.html", answer(200, fake::download_reply("Login failed.")));
    EXPECT_TRUE(cloud::cloud_sync_now(host, view));
    // The main window's message comes while the results are collected, so it precedes the result
    // box. Switching keep_sync off precedes the save, so the saved settings already hold false.
    const std::vector<std::string> want = {
        "sync flagged",
        "main window 登录失败: 登录账号alice密码错误。自动云同步将被关闭。",
        "untick",
        "同步结果: 向服务器发起通讯成功\n接收回应数据成功\n失败：Login failed.\n",
        "write",
    };
    EXPECT_EQ(events, want);
    EXPECT_EQ(host.written_settings.as_dict().at("keep_sync"), Value(false));
    // A refused sync keeps the name, whereas a refused log-in blanks it.
    EXPECT_EQ(setting("user_id"), Value("alice"));
}

TEST_F(AccountTest, AnUntickedBoxStaysUntickedAndATickedOneFollowsTheSetting) {
    host.settings_.as_dict().set("user_id", Value("alice"));
    host.settings_.as_dict().set("password", Value(kTestDigest));
    // The setting is off in both passes, and the manual sync runs all the same. A ticked box is
    // written with the setting's value, giving one "untick"; a box already unticked is not
    // written, so the log holds none.
    for (bool ticked : {false, true}) {
        events.clear();
        service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
        host.settings_.as_dict().set("keep_sync", Value(false));
        view.ticked = ticked;
        EXPECT_TRUE(cloud::cloud_sync_now(host, view));
        EXPECT_FALSE(view.ticked);
        EXPECT_EQ(std::count(events.begin(), events.end(), "untick"), ticked ? 1 : 0);
    }
}

// Rows the merge must give up: a good row before the bad one is not taken either. The result
// tells the user so, and the save writes the list as it was.
TEST_F(AccountTest, AnAbandonedMergeIsToldAndChangesNoTask) {
    host.settings_.as_dict().set("user_id", Value("alice"));
    host.settings_.as_dict().set("password", Value(kTestDigest));
    const std::string good = R"(["new", "", "", "", "", "", "", "", "", "", "", "", "u8", 5], )";
    const struct {
        const char* what;
        std::string bad;
    } cases[] = {
        {"a stamp that is no number", R"(["A", "", "", "", "", "", "", "", "", "", "", "", "u1", "tomorrow"])"},
        {"an identity that is no text", R"(["A", "", "", "", "", "", "", "", "", "", "", "", 42, 6])"},
    };
    for (const auto& c : cases) {
        events.clear();
        host.tasks_ = Value::list({row("a", "u1", Value(5))});
        const Value before = host.tasks_.deep_copy();
        service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.", "[" + good + c.bad + "]")));
        EXPECT_TRUE(cloud::cloud_sync_now(host, view)) << c.what;
        const std::vector<std::string> want = {
            "sync flagged",
            "abandoned",
            "tick",
            "同步结果: 向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载2条云端任务\n\n"
            "0条本地任务需上传\n云端数据无法合并，未修改任何任务",
            "write",
        };
        EXPECT_EQ(events, want) << c.what;
        EXPECT_EQ(host.tasks_, before) << c.what;
        EXPECT_EQ(shared_map_copy().size(), 0u) << c.what;
    }
}

TEST(SyncResultText, AGivenUpMergeGetsALineOfItsOwn) {
    const std::string given_up = "云端数据无法合并，未修改任何任务";
    const struct {
        std::string report;
        bool merged;
        std::string want;
    } cases[] = {
        {"向服务器发起通讯成功\n", true, "向服务器发起通讯成功\n"},
        {"向服务器发起通讯成功\n", false, "向服务器发起通讯成功\n" + given_up},
        {"上传云端数据成功\n云端接收成功", false, "上传云端数据成功\n云端接收成功\n" + given_up},
        {"", false, given_up},
    };
    for (const auto& c : cases) EXPECT_EQ(cloud::sync_result_text(c.report, c.merged), c.want) << c.report;
}

// The log-in went through even when its first sync could merge nothing: the block shows the
// account, which the save keeps.
TEST_F(AccountTest, AnAbandonedFirstSyncStillCompletesTheLogIn) {
    host.tasks_ = Value::list({row("a", "u1", Value(5))});
    service->script("check_sign_in.html", answer(200, "Login Succeed."));
    const std::string bad = R"([["A", "", "", "", "", "", "", "", "", "", "", "", "u1", null]])";
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.", bad)));
    view.answers = {"alice", "secret"};
    EXPECT_TRUE(cloud::change_login(host, view));
    const std::vector<std::string> want = {
        "同步结果: 向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载1条云端任务\n\n"
        "0条本地任务需上传\n云端数据无法合并，未修改任何任务",
        "write",
        "label alice已登录\n点击访问紧急重要分析网页",
        "block",
    };
    ASSERT_GE(events.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(events.end() - static_cast<long>(want.size()), events.end()), want);
    EXPECT_EQ(host.written_settings.as_dict().at("user_id"), Value("alice"));
    EXPECT_EQ(host.written_settings.as_dict().at("password"), Value(kTestDigest));
    EXPECT_EQ(host.tasks_[0][core::C_TASK_NAME], Value("a"));
}

TEST_F(AccountTest, ANameWithoutDigestLogsInFirstAndSyncsTwice) {
    // A name with an empty password counts as not yet signed in for the sync button, so it opens
    // the log-in first.
    host.settings_.as_dict().set("user_id", Value("alice"));
    service->script("check_sign_in.html", answer(200, "Login Succeed."));
    // Two replies are needed: the log-in runs its own sync, and the button's sync follows it. That
    // is why both the report and the save are counted twice.
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    view.answers = {"alice", "secret"};
    EXPECT_TRUE(cloud::cloud_sync_now(host, view));
    EXPECT_EQ(std::count(events.begin(), events.end(), "同步结果: " + kSyncReport), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "write"), 2);
    EXPECT_EQ(events.front(), "ask name [alice]");
}

TEST_F(AccountTest, ACancelledLogInFromTheSyncButtonSyncsNothing) {
    host.settings_.as_dict().set("user_id", Value("alice"));
    view.answers = {std::nullopt};
    // Cancelling is no reason to close the dialog, so the result is true although no sync ran.
    EXPECT_TRUE(cloud::cloud_sync_now(host, view));
    EXPECT_EQ(events, (std::vector<std::string>{"ask name [alice]", "block"}));
}

TEST_F(AccountTest, AFailedSaveIsToldAndTheDialogGoesOn) {
    host.settings_.as_dict().set("user_id", Value("alice"));
    host.settings_.as_dict().set("password", Value(kTestDigest));
    host.fail_write = true;
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    EXPECT_TRUE(cloud::cloud_sync_now(host, view));
    // The SaveError does not leave cloud_sync_now; its text is put after a fixed heading in a
    // message box, and the call still returns true.
    EXPECT_EQ(events.back(), "保存失败: 数据保存失败：\ntasks.t: No space left on device");
}

// The end of the session closes the open box and saves; after it no box opens, nothing is
// written, no sync starts and the account is not stored.
TEST_F(AccountTest, TheSessionEndingDuringABoxEndsTheLogInThere) {
    const struct {
        const char* end_on;
        std::string last;
    } cases[] = {
        {"登录成功", "登录成功: 登录账号alice成功!"},
        {"是否清空任务？", "sort"},  // the list is only re-sorted: the box answered no
    };
    for (const auto& c : cases) {
        events.clear();
        host.ended = false;
        host.end_on = c.end_on;
        // Everything a pass may change is set back here, so both cases start logged out with one
        // task.
        host.tasks_ = Value::list({row("a", "u1", Value(5))});
        host.settings_.as_dict().set("user_id", Value(""));
        host.settings_.as_dict().set("password", Value(""));
        service->script("check_sign_in.html", answer(200, "Login Succeed."));
        view.answers = {"alice", "secret"};
        // The view is set to say yes, yet in the second case the task survives: showing the box
        // ends the session first, and an ended session answers no.
        view.yes = true;
        EXPECT_FALSE(cloud::change_login(host, view)) << c.end_on;
        EXPECT_EQ(events.back(), c.last) << c.end_on;
        EXPECT_EQ(setting("user_id"), Value("")) << c.end_on;
        EXPECT_EQ(host.tasks_.size(), 1u) << c.end_on;
    }
    EXPECT_TRUE(service->requests_to("get_task_list.html").empty());
}

TEST_F(AccountTest, TheSessionEndingDuringTheSyncsBoxesWritesNothingMore) {
    host.settings_.as_dict().set("user_id", Value("alice"));
    host.settings_.as_dict().set("password", Value(kTestDigest));
    // Collecting the results still returns true here, so it is the ended session that stops the
    // sync, before the untick, the result box and the save.
    host.end_on = "main window 登录失败";
    service->script("get_task_list.html", answer(200, fake::download_reply("Login failed.")));
    EXPECT_FALSE(cloud::cloud_sync_now(host, view));
    EXPECT_EQ(events.back(), "main window 登录失败: 登录账号alice密码错误。自动云同步将被关闭。");

    events.clear();
    // Showing a box only ever sets this flag, so it has to be cleared by hand before the second
    // part.
    host.ended = false;
    host.end_on = "同步结果";
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    EXPECT_FALSE(cloud::cloud_sync_now(host, view));
    EXPECT_EQ(events.back(), "同步结果: " + kSyncReport);
    // The result box was the last event: the session ended while it was open, and the save that
    // normally follows is skipped.
    EXPECT_EQ(std::count(events.begin(), events.end(), "write"), 0);

    events.clear();  // and once it has ended, no sync starts
    EXPECT_FALSE(cloud::cloud_sync_now(host, view));
    EXPECT_TRUE(events.empty());
}

// The busy cursor is on while the service keeps the user-interface thread waiting, the log-in's
// request and the immediate sync's wait, and never under a box (the View tells).
TEST_F(AccountTest, TheBusyCursorShowsWhileTheServiceIsAwaited) {
    auto login_gate = std::make_shared<fake::Gate>();
    auto sync_gate = std::make_shared<fake::Gate>();
    service->script("check_sign_in.html", answer(200, "Login Succeed.", login_gate));
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed."), sync_gate));
    view.answers = {"alice", "secret"};
    std::atomic<bool> busy_at_login{false}, busy_at_sync{false};
    std::thread service_side([&] {
        if (service->wait_for_requests(1)) busy_at_login = view.busy.load();
        login_gate->open();
        if (service->wait_for_requests(2)) busy_at_sync = view.busy.load();
        sync_gate->open();
    });
    EXPECT_TRUE(cloud::change_login(host, view));
    service_side.join();
    EXPECT_TRUE(busy_at_login);
    EXPECT_TRUE(busy_at_sync);
    EXPECT_FALSE(view.busy);
    EXPECT_EQ(std::count(events.begin(), events.end(), "box under the busy cursor"), 0);
    EXPECT_EQ(events.back(), "block");
}

// A signal arrives while the log-in's reply drips in: the request ends at once, as a failed one
// that nobody is shown, and the close (which the loop runs next) finds no account stored.
TEST_F(AccountTest, TheEndOfTheSessionCutsTheLogInShort) {
    SignalsTaken signals;
    fake::Reply drip = answer(200, "Login Succeed.");
    drip.mode = Reply::Mode::drip;
    drip.seconds = 0.8;
    service->script("check_sign_in.html", drip);
    view.answers = {"alice", "secret"};
    TermOnceRequested term(*service, 1, std::chrono::milliseconds(500));
    EXPECT_FALSE(cloud::change_login(host, view));
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(term.sent());
    EXPECT_LT(ended - *term.sent(), std::chrono::milliseconds(1500));
    EXPECT_EQ(events, (std::vector<std::string>{"ask name []", "ask password"}));
    EXPECT_EQ(setting("user_id"), Value(""));
    EXPECT_FALSE(view.busy);
}

// The same during the immediate sync's wait: the wait gives way at once, and the worker's own
// request ends too, so the join after the loop does not hold the exit.
TEST_F(AccountTest, TheEndOfTheSessionEndsTheImmediateSyncsWaitAndItsRequest) {
    SignalsTaken signals;
    host.settings_.as_dict().set("user_id", Value("alice"));
    host.settings_.as_dict().set("password", Value(kTestDigest));
    fake::Reply drip = answer(200, fake::download_reply("Succeed."));
    drip.mode = Reply::Mode::drip;
    drip.seconds = 0.8;
    service->script("get_task_list.html", drip);
    TermOnceRequested term(*service, 1, std::chrono::milliseconds(500));
    EXPECT_FALSE(cloud::cloud_sync_now(host, view));
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(term.sent());
    EXPECT_LT(ended - *term.sent(), std::chrono::milliseconds(1000));
    background::join_all();
    EXPECT_LT(std::chrono::steady_clock::now() - *term.sent(), std::chrono::milliseconds(1500));
    EXPECT_EQ(events, (std::vector<std::string>{"sync flagged"}));
    EXPECT_FALSE(view.busy);
}

TEST(AccountBlockState, LabelsFollowTheStoredName) {
    // There is no password in these settings: the labels and the logged-in state depend on the
    // name alone.
    Value s = Value::dict(core::Dict{{"user_id", Value("")}});
    EXPECT_FALSE(cloud::account_logged_in(s));
    EXPECT_EQ(cloud::login_label(s), "注册岚禾·时光账号");
    EXPECT_EQ(cloud::login_button_label(s), "登录账号");
    s.as_dict().set("user_id", Value("alice"));
    EXPECT_TRUE(cloud::account_logged_in(s));
    EXPECT_EQ(cloud::login_label(s), "alice已登录\n点击访问紧急重要分析网页");
    EXPECT_EQ(cloud::login_button_label(s), "退出账号");
    // A name that is no text (a foreign settings file) counts as none.
    for (Value odd : {Value(), Value(7), Value::list({Value("alice")})}) {
        // Null, a number and a list holding a name must all read as logged out, and none of them
        // may throw.
        s.as_dict().set("user_id", odd);
        EXPECT_FALSE(cloud::account_logged_in(s));
        EXPECT_EQ(cloud::login_label(s), "注册岚禾·时光账号");
        EXPECT_EQ(cloud::login_button_label(s), "登录账号");
    }
}

}  // namespace
