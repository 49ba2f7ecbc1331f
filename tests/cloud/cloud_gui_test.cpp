// The sync in the real main window: at start, on the refresh timer, at close; and the account
// block's log-in, log-out and immediate sync with the toolkit's own boxes.
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include <chrono>

#include "account_dialog.h"
#include "app/frame_fixture.h"
#include "app/loop.h"
#include "app/task_list_ctrl.h"
#include "cloud/payload.h"
#include "core/json.h"
#include "core/task_rules.h"
#include "service_fixture.h"

namespace {

using core::Value;
using fake::Reply;
using ui::utf8;

const std::string kDigest = cloud::password_digest("secret");
const std::string kCloudUuid = "99999999-9999-4999-8999-999999999999";

Reply answer(int status, std::string body, std::shared_ptr<fake::Gate> gate = nullptr) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.gate = std::move(gate);
    return r;
}

std::string cloud_row(const std::string& name, const std::string& uuid, int64_t stamp) {
    // 14 slots, as a short row from another installation may come.
    return R"([")" + name + R"(", "待处理", "9", "9", "0", "", "", "", "", "", "", "", ")" + uuid + R"(", )" +
           std::to_string(stamp) + "]";
}

struct ShownEntry {
    std::string title, prompt, ok_label, cancel_label;
    bool masked = false;
    std::string prefill;
};

// Answers one text-entry box: types `value` (when given) and presses `answer`.
class ExpectEntry : public wxExpectModalBase<wxTextEntryDialog, ExpectEntry> {
public:
    ExpectEntry(std::optional<std::string> value, int answer, ShownEntry* shown = nullptr)
        : value_(std::move(value)), answer_(answer), shown_(shown) {}

protected:
    int OnInvoked(wxTextEntryDialog* d) const override {
        if (shown_) {
            shown_->title = utf8(d->GetTitle());
            shown_->masked = dynamic_cast<wxPasswordEntryDialog*>(d) != nullptr;
            shown_->prefill = utf8(d->GetValue());
            for (wxWindow* child : d->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child)) shown_->prompt += utf8(label->GetLabel());
            if (wxWindow* ok = d->FindWindow(wxID_OK)) shown_->ok_label = utf8(ok->GetLabel());
            if (wxWindow* cancel = d->FindWindow(wxID_CANCEL)) shown_->cancel_label = utf8(cancel->GetLabel());
        }
        if (value_) d->SetValue(ui::text(*value_));
        return answer_;
    }

private:
    std::optional<std::string> value_;
    int answer_;
    ShownEntry* shown_;
};

class CloudFrameTest : public FrameTest {
protected:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    void SetUp() override {
        FrameTest::SetUp();
        cloud::set_service_endpoint(endpoint_of(service));
        clear_shared_map();
    }
    void TearDown() override {
        FrameTest::TearDown();
        background::join_all();
        cloud::set_service_endpoint({});
        clear_shared_map();
    }
    void sign_in() {
        set("user_id", Value("alice"));
        set("password", Value(kDigest));
    }
    std::vector<std::string> list_names() const {
        std::vector<std::string> names;
        for (long i = 0; i < frame->PanelList->RowCount(); ++i) names.push_back(utf8(frame->PanelList->Row(i).texts.at(0)));
        return names;
    }
    bool holds(const std::string& uuid) const { return core::GetTaskNumByUUID(frame->tasks, uuid) >= 0; }

    fake::Service service;
};

TEST_F(CloudFrameTest, TheStartSyncsAndTheTickMergesTheRowsIntoTheList) {
    sign_in();
    write_files();
    service.script("get_task_list.html",
                   answer(200, fake::download_reply("Succeed.", "[" + cloud_row("云端任务", kCloudUuid, 1800000000) + "]")));
    build();
    ASSERT_TRUE(service.wait_for_requests(1));
    EXPECT_EQ(service.requests()[0].page, "get_task_list.html");
    run_loop_until([&] { return holds(kCloudUuid); });
    const Value& row = frame->tasks[core::GetTaskNumByUUID(frame->tasks, kCloudUuid)];
    EXPECT_EQ(row.size(), core::C_TASK_SLOTS);
    EXPECT_EQ(core::slot(row, core::C_UPDATED_TIME), Value(1800000000));
    EXPECT_GT(frame->last_time_sync_2_cloud, 0);
    const std::vector<std::string> names = list_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "云端任务"), names.end());
    EXPECT_EQ(shared_map_copy().size(), 0u);
}

TEST_F(CloudFrameTest, WithoutKeepSyncTheStartSyncsNothing) {
    sign_in();
    set("keep_sync", Value(false));
    write_files();
    build();
    frame->OnWindowTimer(0);
    background::join_all();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CloudFrameTest, ARefusedTokenOnTheTickSwitchesTheSyncOffWithAMessage) {
    sign_in();
    write_files();
    service.script("get_task_list.html", answer(200, fake::download_reply("Login failed.")));
    build();
    ShownMessage shown;
    wxTEST_DIALOG(run_loop_until([&] { return !core::truthy(frame->setting("keep_sync")); }),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "登录账号alice密码错误。自动云同步将被关闭。");
    EXPECT_EQ(shown.caption, "登录失败");
    EXPECT_EQ(frame->setting("user_id"), Value("alice"));
}

constexpr int64_t kTen = 1709251200;  // a multiple of 10

TEST_F(CloudFrameTest, AnAbandonedMergeEndsTheTick) {
    sign_in();
    core::set_slot(tasks[1], core::C_PENDING_TO, Value("2024-02-29T09:00:00"));  // due for release
    write_files();
    build();
    background::join_all();  // the start's sync: no script, status 404
    clear_shared_map();
    frame->clock = [] { return kTen + 0.2; };
    const Value before = frame->tasks.deep_copy();
    Value bad = core::Value::list({frame->tasks[0].deep_copy()});
    core::set_slot(bad[0], core::C_UPDATED_TIME, Value("soon"));
    {
        std::lock_guard lock(core::share_lock);
        core::thread_shared_dict.as_dict().set("in_box_tasks", bad);
        core::thread_shared_dict.as_dict().set("last_time_sync_2_cloud", Value(5.0));
    }
    wxTimerEvent tick(frame->TimerRefresh);
    frame->OnWindowTimer(tick);
    EXPECT_EQ(frame->tasks, before);  // not merged, and the on-hold task not released
    EXPECT_EQ(shared_map_copy().size(), 0u);
    EXPECT_EQ(frame->last_time_sync_2_cloud, 5.0);
    frame->OnWindowTimer(tick);  // the next tick runs whole again
    EXPECT_EQ(core::slot(frame->tasks[core::GetTaskNumByUUID(frame->tasks, "22222222-2222-4222-8222-222222222222")],
                         core::C_TASK_STATUS),
              Value("待处理"));
}

// Rows from the service enter the list as they come; every view copes with what they hold.
TEST_F(CloudFrameTest, RowsOfAnyShapeFromTheServiceAreShownAndKeptAsTheyCame) {
    sign_in();
    write_files();
    build();
    background::join_all();
    clear_shared_map();
    const std::string big = "123456789012345678901234567890";
    const std::string rows = "["
        R"([null, null, null, null, null, null, null, null, null, null, null, null, "a0000000-0000-4000-8000-000000000001", 1800000000],)"
        R"([7, "已完成", 99, -5, 1000, 3, 1, 2, 3, 4, 5, 6, "a0000000-0000-4000-8000-000000000002", 1800000000.5, 7, 8, 9, 10, 11, 12],)"
        R"([[1], "暂搁置", "99", ")" + big + R"(", "1000", ["x"], "hide", {"a": 1}, "2024-13-45T99:99:99", "7", "yes", [], "a0000000-0000-4000-8000-000000000003", 1800000001, "2024-03-01T10:00:00", {}, "2024-02-29T09:00:00", "no", "x", null],)"
        R"(["已完成的", "已完成", "5", "5", "100", "", "", "", "", "", "", "", "a0000000-0000-4000-8000-000000000004", 1800000002, 1709287200.5])"
        "]";
    {
        std::lock_guard lock(core::share_lock);
        core::thread_shared_dict.as_dict().set("in_box_tasks", core::json::parse(rows));
        core::thread_shared_dict.as_dict().set("status_report", Value("r"));
    }
    const Value sent = core::json::parse(rows);
    ASSERT_TRUE(frame->CloudCheckInBoxTasks());
    EXPECT_GT(frame->PanelList->RowCount(), 2);
    for (double t : {kTen + 0.0, kTen + 3.0, kTen + 10.0, kTen + 30.0}) {
        frame->clock = [t] { return t; };
        wxTimerEvent tick(frame->TimerRefresh);
        frame->OnWindowTimer(tick);
    }
    frame->SortRefresh();
    frame->WindowLoadNote();
    for (const Value& row : sent.items()) {
        const long at = core::GetTaskNumByUUID(frame->tasks, core::slot(row, core::C_UUID).as_str());
        ASSERT_GE(at, 0);
        const Value& kept = frame->tasks[static_cast<size_t>(at)];
        ASSERT_EQ(kept.size(), std::max<size_t>(row.size(), core::C_TASK_SLOTS));
        for (size_t i = 0; i < row.size(); ++i) {
            // The on-hold release may move the third row back to to-do; nothing else changes.
            if (i == core::C_TASK_STATUS || i == core::C_PENDING_TO) continue;
            EXPECT_EQ(kept[i], row[i]) << "slot " << i;
        }
    }
    frame->WriteUserData();
    EXPECT_EQ(load_tasks().size(), 6u);
}

TEST_F(CloudFrameTest, TheCloseStartsASyncAndTheRunWaitsForIt) {
    sign_in();
    write_files();
    build();
    background::join_all();  // the start's sync
    frame->last_time_sync_2_cloud = 1700000000.4;
    core::set_slot(frame->tasks[0], core::C_UPDATED_TIME, Value(1700000000));  // in the sync's own second
    auto gate = std::make_shared<fake::Gate>();
    service.script("get_task_list.html", answer(200, fake::download_reply("Succeed."), gate));
    const size_t before = service.requests().size();
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES, nullptr));
    EXPECT_TRUE(destroyed());
    ASSERT_TRUE(service.wait_for_requests(before + 1));
    EXPECT_EQ(background::pending(), 1u);
    gate->open();
    background::join_all();
    EXPECT_EQ(shared_map_copy().as_dict().at("status_report"),
              Value("向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载0条云端任务\n\n0条本地任务需上传\n"));
}

// ---- The account block with the toolkit's boxes.

class AccountBlockTest : public CloudFrameTest {
protected:
    void SetUp() override {
        CloudFrameTest::SetUp();
        write_files();
        build();
        background::join_all();
        dialog = new AccountDialog(frame);
    }
    void TearDown() override {
        dialog->Destroy();
        CloudFrameTest::TearDown();
    }
    AccountDialog* dialog = nullptr;
};

TEST_F(AccountBlockTest, ALogInStoresTheAccountSyncsAndSavesBothFiles) {
    frame->PanelFilter->SetSelection(frame->PanelFilter->GetCount() - 1);
    EXPECT_EQ(utf8(dialog->btnLogin->GetLabel()), "登录账号");
    EXPECT_FALSE(dialog->btnSync->IsEnabled());
    EXPECT_FALSE(dialog->keep_sync->IsEnabled());
    service.script("check_sign_in.html", answer(200, "Login Succeed."));
    service.script("get_task_list.html",
                   answer(200, fake::download_reply("Succeed.", "[" + cloud_row("云端任务", kCloudUuid, 1800000000) + "]")));
    ShownEntry name, password;
    ShownMessage success, clean, result;
    wxTEST_DIALOG(dialog->click(dialog->btnLogin),
                  ExpectEntry(std::string(" Alice "), wxID_OK, &name),
                  ExpectEntry(std::string("secret"), wxID_OK, &password),
                  ExpectMessage(wxID_OK, &success),
                  ExpectMessage(wxID_YES, &clean),
                  ExpectMessage(wxID_OK, &result));
    EXPECT_EQ(name.title, "同步云端任务");
    EXPECT_EQ(name.prompt, "请输入岚禾·时光账户名");
    EXPECT_EQ(name.ok_label, "确定");
    EXPECT_EQ(name.cancel_label, "取消");
    EXPECT_FALSE(name.masked);
    EXPECT_EQ(password.prompt, "请输入您的密码");
    EXPECT_TRUE(password.masked);
    EXPECT_EQ(password.ok_label, "确定");
    EXPECT_EQ(password.cancel_label, "");  // no Cancel button
    EXPECT_EQ(success.message, "登录账号alice成功!");
    EXPECT_EQ(success.caption, "登录成功");
    EXPECT_EQ(clean.caption, "是否清空任务？");
    EXPECT_EQ(result.caption, "同步结果");
    EXPECT_EQ(result.message.rfind("向服务器发起通讯成功\n", 0), 0u);

    EXPECT_EQ(utf8(dialog->lab_Login->GetLabel()), "alice已登录\n点击访问紧急重要分析网页");
    EXPECT_EQ(utf8(dialog->btnLogin->GetLabel()), "退出账号");
    EXPECT_TRUE(dialog->btnSync->IsEnabled());
    EXPECT_TRUE(dialog->keep_sync->IsEnabled());
    EXPECT_EQ(utf8(frame->PanelFilter->GetValue()), core::C_FILTER_ALL);
    // Yes emptied the list; the first sync brought the cloud's task.
    ASSERT_EQ(frame->tasks.size(), 1u);
    EXPECT_EQ(list_names(), std::vector<std::string>{"云端任务"});
    // Both files hold the account, the digest only protected.
    const std::string raw = read_bytes(dir / "settings.t");
    EXPECT_EQ(raw.find(kDigest), std::string::npos);
    EXPECT_EQ(load_settings().as_dict().at("password"), Value(kDigest));
    EXPECT_EQ(load_settings().as_dict().at("user_id"), Value("alice"));
    EXPECT_EQ(load_tasks().size(), 1u);
    EXPECT_EQ(service.requests_to("check_sign_in.html").at(0).form.at(0).second, "alice");

    // Log-out: the same button now logs out.
    ShownMessage clean_again;
    wxTEST_DIALOG(dialog->click(dialog->btnLogin), ExpectMessage(wxID_NO, &clean_again));
    EXPECT_EQ(clean_again.message, "是否清空主窗口中现有任务？选择是，则将清空所有任务");
    EXPECT_EQ(utf8(dialog->lab_Login->GetLabel()), "注册岚禾·时光账号");
    EXPECT_EQ(utf8(dialog->btnLogin->GetLabel()), "登录账号");
    EXPECT_FALSE(dialog->btnSync->IsEnabled());
    EXPECT_EQ(frame->setting("user_id"), Value(""));
    EXPECT_EQ(frame->setting("password"), Value(""));
    EXPECT_EQ(frame->tasks.size(), 1u);
    EXPECT_EQ(load_settings().as_dict().at("user_id"), Value("alice"));  // saved only by a later write
}

TEST_F(AccountBlockTest, ARefusedTokenIsToldBeforeTheResultAndUnticksTheBox) {
    frame->settings.as_dict().set("user_id", Value("alice"));
    frame->settings.as_dict().set("password", Value(kDigest));
    dialog->SetLoginSyncBtn();
    dialog->keep_sync->SetValue(true);
    service.script("get_task_list.html", answer(200, fake::download_reply("Login failed.")));
    ShownMessage refused, result;
    wxTEST_DIALOG(dialog->click(dialog->btnSync), ExpectMessage(wxID_OK, &refused), ExpectMessage(wxID_OK, &result));
    EXPECT_EQ(refused.caption, "登录失败");
    EXPECT_EQ(refused.message, "登录账号alice密码错误。自动云同步将被关闭。");
    EXPECT_EQ(result.caption, "同步结果");
    EXPECT_EQ(result.message, "向服务器发起通讯成功\n接收回应数据成功\n失败：Login failed.\n");
    EXPECT_FALSE(dialog->keep_sync->IsChecked());
    EXPECT_EQ(load_settings().as_dict().at("keep_sync"), Value(false));
    EXPECT_EQ(load_settings().as_dict().at("user_id"), Value("alice"));
}

TEST_F(AccountBlockTest, AFailedLogInShowsItsReportAndStoresNothing) {
    service.script("check_sign_in.html", answer(200, "Login Succeed.\n"));
    ShownMessage failed;
    wxTEST_DIALOG(dialog->click(dialog->btnLogin), ExpectEntry(std::string("alice"), wxID_OK),
                  ExpectEntry(std::string("wrong"), wxID_OK), ExpectMessage(wxID_OK, &failed));
    EXPECT_EQ(failed.caption, "登录失败");
    EXPECT_EQ(failed.message, "向服务器发起通讯成功\n接收回应数据成功\n失败：Login Succeed.\n\n");
    EXPECT_EQ(utf8(dialog->btnLogin->GetLabel()), "登录账号");
    EXPECT_EQ(utf8(dialog->lab_Login->GetLabel()), "注册岚禾·时光账号");
    EXPECT_EQ(frame->setting("user_id"), Value(""));
}

// The real boxes, shown and closed as a user closes them.
class ClosesShownEntry : public wxModalDialogHook {
public:
    enum class How { close_box, escape };
    explicit ClosesShownEntry(How how) : how_(how) {}
    int Enter(wxDialog* dlg) override {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dlg);
        if (!entry) return wxID_NONE;
        if (!dynamic_cast<wxPasswordEntryDialog*>(entry)) {
            entry->SetValue(ui::text("alice"));
            return wxID_OK;  // the name box answered at once
        }
        ++shown;
        // The password box opens for real and is closed a moment later.
        dlg->CallAfter([dlg, how = how_] {
            if (how == How::close_box) {
                dlg->Close();
            } else {
                wxKeyEvent esc(wxEVT_CHAR_HOOK);
                esc.m_keyCode = WXK_ESCAPE;
                esc.SetEventObject(dlg);
                dlg->GetEventHandler()->ProcessEvent(esc);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    int shown = 0;

private:
    How how_;
};

TEST_F(AccountBlockTest, ClosingThePasswordBoxCancelsTheLogIn) {
    guard.Unregister();
    for (auto how : {ClosesShownEntry::How::close_box, ClosesShownEntry::How::escape}) {
        ClosesShownEntry hook(how);
        hook.Register();
        dialog->ChangeLogin();
        hook.Unregister();
        EXPECT_EQ(hook.shown, 1);
    }
    guard.Register();
    EXPECT_TRUE(service.requests_to("check_sign_in.html").empty());
    EXPECT_EQ(frame->setting("user_id"), Value(""));
    EXPECT_EQ(utf8(dialog->btnLogin->GetLabel()), "登录账号");
}

}  // namespace
