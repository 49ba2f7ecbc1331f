// The settings dialog's account block on the real dialog: log-in and log-out with the toolkit's
// boxes, the immediate sync with its messages and saves, and the session ending while one of
// their boxes is open.
#include <gtest/gtest.h>
#include <wx/combobox.h>

#include "app/task_list_ctrl.h"
#include "settings_service_fixture.h"

namespace {

using core::Value;
using ui::utf8;

// The full report of a sync that brings no rows and has none to upload, with its closing line
// break.
const std::string kSyncReport =
    "向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载0条云端任务\n\n0条本地任务需上传\n";

// Adds to the service fixture what the account tests read from the screen: the names in the main
// list and whether a label has room for its text.
class AccountTest : public SettingsServiceTest {
protected:
    // Reads the first column of the rows on display, so the chosen filter affects the result;
    // frame->tasks is not consulted.
    std::vector<std::string> list_names() const {
        std::vector<std::string> names;
        for (long i = 0; i < frame->PanelList->RowCount(); ++i) names.push_back(utf8(frame->PanelList->Row(i).texts.at(0)));
        return names;
    }
    // A label that changed size still shows whole.
    static void expect_whole(const wxWindow* w) {
        EXPECT_GE(w->GetSize().x, w->GetBestSize().x) << utf8(w->GetLabel());
        EXPECT_GE(w->GetSize().y, w->GetBestSize().y) << utf8(w->GetLabel());
    }
};

// Runs a log-in and a log-out in one opened dialog. What the boxes showed is copied while they are
// open and checked after the dialog has closed.
TEST_F(AccountTest, ALogInAndALogOutInTheOpenDialog) {
    open();
    // Starts from the last filter entry, so that finding C_FILTER_ALL at the end shows that the
    // filter was really changed.
    frame->PanelFilter->SetSelection(frame->PanelFilter->GetCount() - 1);
    // Both replies must be queued before the click, because the log-in goes straight on to a sync
    // in the same press.
    service.script("check_sign_in.html", answer(200, "Login Succeed."));
    service.script("get_task_list.html",
                   answer(200, fake::download_reply("Succeed.", "[" + cloud_row("云端任务", kCloudUuid, 1800000000) + "]")));
    ShownEntry name, password;
    ShownMessage success, clean, result, clean_again;
    through_settings_button([&](D2_SettingsDialog& d) {
        EXPECT_EQ(block_state(d), logged_out_block(false));
        // The boxes must come in exactly this order; a missing or additional one fails the test.
        // The name is typed with blanks and a capital to show that it is normalised before it is
        // sent, stored and shown.
        wxTEST_DIALOG(press(d.btnLogin),
                      ExpectEntry(std::string(" Alice "), wxID_OK, &name),
                      ExpectEntry(std::string("secret"), wxID_OK, &password),
                      ExpectMessage(wxID_OK, &success),
                      ExpectMessage(wxID_YES, &clean),
                      ExpectMessage(wxID_OK, &result));
        EXPECT_EQ(block_state(d), logged_in_block("alice", false));
        expect_whole(d.lab_Login);
        for (wxWindow* box : {name.parent, password.parent, success.parent, clean.parent, result.parent})
            EXPECT_EQ(box, &d);

        // The same button now logs out, and only that.
        wxTEST_DIALOG(press(d.btnLogin), ExpectMessage(wxID_NO, &clean_again));
        // The log-out needs one box only, the question about clearing the list, and the block is
        // back to its first state even though the answer was No.
        EXPECT_EQ(block_state(d), logged_out_block(false));
        expect_whole(d.lab_Login);
        d.Close();  // the title bar's close box
    });
    EXPECT_EQ(name.title, "同步云端任务");
    EXPECT_EQ(name.prompt, "请输入岚禾·时光账户名");
    EXPECT_EQ(name.prefill, "");
    EXPECT_EQ(name.ok_label, "确定");
    EXPECT_EQ(name.cancel_label, "取消");
    EXPECT_FALSE(name.masked);
    EXPECT_EQ(password.title, "同步云端任务");
    EXPECT_EQ(password.prompt, "请输入您的密码");
    EXPECT_TRUE(password.masked);
    EXPECT_EQ(password.ok_label, "确定");
    EXPECT_EQ(password.cancel_label, "");  // no Cancel button
    EXPECT_EQ(success.message, "登录账号alice成功!");
    EXPECT_EQ(success.caption, "登录成功");
    EXPECT_EQ(clean.caption, "是否清空任务？");
    EXPECT_EQ(clean.message, "是否清空主窗口中现有任务？选择是，则将清空所有任务");
    EXPECT_EQ(result.caption, "同步结果");
    // Searching backwards from position 0 is a test for the beginning of the text, so whatever
    // follows the line on downloaded tasks is left open.
    EXPECT_EQ(result.message.rfind("向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载1条云端任务\n", 0), 0u)
        << result.message;
    EXPECT_EQ(clean_again.caption, "是否清空任务？");

    EXPECT_EQ(utf8(frame->PanelFilter->GetValue()), core::C_FILTER_ALL);
    // Yes emptied the list before the first sync brought the cloud's task; No kept it.
    EXPECT_EQ(list_names(), std::vector<std::string>{"云端任务"});
    // The first form field of the sign-in request carries the account name, and " Alice " has
    // become "alice" there.
    EXPECT_EQ(service.requests_to("check_sign_in.html").at(0).form.at(0).second, "alice");
    // The log-in's sync wrote both files, the digest only protected; the log-out is in memory
    // until the next save.
    EXPECT_EQ(read_bytes(dir / "settings.t").find(kTestDigest), std::string::npos);
    // Loading gives the digest back in plain form, although the raw bytes of the file do not
    // contain it.
    const Value saved = load_settings();
    EXPECT_EQ(saved.as_dict().at("user_id"), Value("alice"));
    EXPECT_EQ(saved.as_dict().at("password"), Value(kTestDigest));
    // An assertion, because the next line indexes the first task.
    ASSERT_EQ(load_tasks().size(), 1u);
    EXPECT_EQ(core::slot(load_tasks()[0], core::C_UUID), Value(kCloudUuid));
    EXPECT_EQ(frame->setting("user_id"), Value(""));
    EXPECT_EQ(frame->setting("password"), Value(""));
}

// A refused token: the main window's own message first, then the result on the dialog.
TEST_F(AccountTest, ARefusedTokenIsToldBeforeTheResultAndUnticksTheBox) {
    sign_in();
    open();
    frame->TimerRefresh.Stop();  // no background sync of the tick in between
    // Set before the dialog is built, since the box takes its tick from the setting at that time.
    frame->settings.as_dict().set("keep_sync", Value(true));
    D2_SettingsDialog* d = dialog();
    EXPECT_EQ(block_state(*d), logged_in_block("alice", true));
    service.script("get_task_list.html", answer(200, fake::download_reply("Login failed.")));
    // With the file removed beforehand, its presence at the end proves that this sync wrote it.
    fs::remove(dir / "tasks.t");
    ShownMessage refused, result;
    const int ended = run(d, [&] {
        wxTEST_DIALOG(press(d->btnSync), ExpectMessage(wxID_OK, &refused), ExpectMessage(wxID_OK, &result));
    });
    EXPECT_EQ(ended, kStillOpen);  // the dialog stays open
    EXPECT_EQ(refused.caption, "登录失败");
    EXPECT_EQ(refused.message, "登录账号alice密码错误。自动云同步将被关闭。");
    // The two messages have different owners: the refusal belongs to the main window, the result
    // to the settings dialog.
    EXPECT_EQ(refused.parent, frame);
    EXPECT_EQ(result.caption, "同步结果");
    EXPECT_EQ(result.message, "向服务器发起通讯成功\n接收回应数据成功\n失败：Login failed.\n");
    EXPECT_EQ(result.parent, d);
    EXPECT_EQ(block_state(*d), logged_in_block("alice", false));
    // Both files written: the switched-off sync, the account kept.
    EXPECT_TRUE(fs::exists(dir / "tasks.t"));
    const Value saved = load_settings();
    EXPECT_EQ(saved.as_dict().at("keep_sync"), Value(false));
    EXPECT_EQ(saved.as_dict().at("user_id"), Value("alice"));
    EXPECT_EQ(saved.as_dict().at("password"), Value(kTestDigest));
}

// Rows that cannot be merged: the result says so, no task changed, none taken from the download,
// and the files are written with the list as it was.
TEST_F(AccountTest, ASyncWhoseMergeIsGivenUpSaysSoAndChangesNoTask) {
    sign_in();
    open();
    frame->TimerRefresh.Stop();  // no background sync of the tick in between
    const std::string local_uuid = core::slot(frame->tasks[0], core::C_UUID).as_str();
    const struct {
        const char* what;
        std::string bad;
    } cases[] = {
        {"a stamp that is no number",
         R"(["改名", "待处理", "9", "9", "0", "", "", "", "", "", "", "", ")" + local_uuid + R"(", "明天"])"},
        {"an identity that is no text", R"(["改名", "待处理", "9", "9", "0", "", "", "", "", "", "", "", 7, 1700000001])"},
    };
    for (const auto& c : cases) {
        const Value before = frame->tasks.deep_copy();
        const std::vector<std::string> names_before = list_names();
        D2_SettingsDialog* d = dialog();
        service.script("get_task_list.html",
                       answer(200, fake::download_reply("Succeed.", "[" + cloud_row("云端任务", kCloudUuid, 1700000000) +
                                                                       ", " + c.bad + "]")));
        fs::remove(dir / "tasks.t");
        ShownMessage result;
        const int ended = run(d, [&] { wxTEST_DIALOG(press(d->btnSync), ExpectMessage(wxID_OK, &result)); });
        EXPECT_EQ(ended, kStillOpen) << c.what;
        EXPECT_EQ(result.caption, "同步结果") << c.what;
        EXPECT_EQ(result.parent, d) << c.what;
        EXPECT_EQ(result.message,
                  "向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载2条云端任务\n\n"
                  "0条本地任务需上传\n云端数据无法合并，未修改任何任务")
            << c.what;
        EXPECT_EQ(frame->tasks, before) << c.what;
        EXPECT_EQ(list_names(), names_before) << c.what;
        EXPECT_EQ(load_tasks(), before) << c.what;
        d->Destroy();
    }
}

TEST_F(AccountTest, ASyncMergesTheCloudsRowsAndTheTickedBoxFollowsTheSetting) {
    sign_in();
    open();
    frame->TimerRefresh.Stop();  // no background sync of the tick in between
    // The box ends ticked only if the setting was on and the box was ticked. With the setting off
    // and the box ticked, or the other way round, it ends unticked.
    const struct {
        bool stored, ticked, after;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        frame->settings.as_dict().set("keep_sync", Value(c.stored));
        D2_SettingsDialog* d = dialog();
        d->keep_sync->SetValue(c.ticked);
        // Every round sends the same row with the same identity. Three rounds must therefore add
        // one task, not three, which the count of 3 below checks.
        service.script("get_task_list.html", answer(200, fake::download_reply(
                                                          "Succeed.", "[" + cloud_row("云端任务", kCloudUuid, 1800000000) + "]")));
        ShownMessage result;
        wxTEST_DIALOG(press(d->btnSync), ExpectMessage(wxID_OK, &result));
        EXPECT_EQ(result.caption, "同步结果");
        EXPECT_EQ(d->keep_sync->GetValue(), c.after) << c.stored << c.ticked;
        // The file holds the stored setting, not the tick: in the third round the box was
        // unticked, yet true is saved.
        EXPECT_EQ(load_settings().as_dict().at("keep_sync"), Value(c.stored));
        // Each round builds a new dialog from the changed setting, so the old one has to go first.
        d->Destroy();
    }
    EXPECT_TRUE(holds(kCloudUuid));
    EXPECT_EQ(load_tasks().size(), 3u);  // the two local tasks and the cloud's, merged once
    const std::vector<std::string> names = list_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "云端任务"), names.end());
}

TEST_F(AccountTest, AFailedLogInShowsItsReportAndStoresNothing) {
    open();
    const std::string before = read_bytes(dir / "settings.t");
    D2_SettingsDialog* d = dialog();
    service.script("check_sign_in.html", answer(200, "Login Succeed.\n"));
    ShownMessage failed;
    run(d, [&] {
        wxTEST_DIALOG(press(d->btnLogin), ExpectEntry(std::string("alice"), wxID_OK),
                      ExpectEntry(std::string("wrong"), wxID_OK), ExpectMessage(wxID_OK, &failed));
    });
    EXPECT_EQ(failed.caption, "登录失败");
    EXPECT_EQ(failed.message, "向服务器发起通讯成功\n接收回应数据成功\n失败：Login Succeed. \n");
    EXPECT_EQ(failed.parent, d);
    EXPECT_EQ(block_state(*d), logged_out_block(false));
    EXPECT_EQ(frame->setting("user_id"), Value(""));
    EXPECT_EQ(read_bytes(dir / "settings.t"), before);
    EXPECT_TRUE(service.requests_to("get_task_list.html").empty());
}

// The sync button with a name and no digest: the log-in first, prefilled, with its own sync; then
// the button's sync.
TEST_F(AccountTest, ANameWithoutDigestLogsInFirstAndSyncsTwice) {
    set("user_id", Value("alice"));
    open();
    D2_SettingsDialog* d = dialog();
    // A stored name is enough for the block to look logged in, even without a digest.
    EXPECT_EQ(block_state(*d), logged_in_block("alice", false));
    service.script("check_sign_in.html", answer(200, "Login Succeed."));
    // One reply for the sync inside the log-in and one for the button's own sync.
    service.script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    service.script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    ShownEntry name;
    ShownMessage first, second;
    // The name box gets no value, so the prefilled alice is what is confirmed. Then come the
    // password, the success message, No to clearing the list, and the two results.
    wxTEST_DIALOG(press(d->btnSync), ExpectEntry(std::nullopt, wxID_OK, &name), ExpectEntry(std::string("secret"), wxID_OK),
                  ExpectMessage(wxID_OK), ExpectMessage(wxID_NO), ExpectMessage(wxID_OK, &first), ExpectMessage(wxID_OK, &second));
    EXPECT_EQ(name.prefill, "alice");
    EXPECT_EQ(first.caption, "同步结果");
    EXPECT_EQ(first.message, kSyncReport);
    EXPECT_EQ(second.caption, "同步结果");
    EXPECT_EQ(service.requests_to("get_task_list.html").size(), 2u);
    EXPECT_EQ(frame->setting("password"), Value(kTestDigest));
    EXPECT_EQ(block_state(*d), logged_in_block("alice", false));
}

// The real boxes, shown and closed as a user closes them.
class ClosesShownEntry : public wxModalDialogHook {
public:
    enum class How { close_box, escape };
    explicit ClosesShownEntry(How how) : how_(how) {}
    // The hook's answer decides what happens to the box: wxID_NONE lets it open normally, another
    // value ends it at once with that result. Boxes other than text entries are let through.
    int Enter(wxDialog* dlg) override {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dlg);
        if (!entry) return wxID_NONE;
        // The password box derives from the plain text entry, so the first cast accepts both and
        // this second one tells them apart.
        if (!dynamic_cast<wxPasswordEntryDialog*>(entry)) {
            entry->SetValue(ui::text("alice"));
            return wxID_OK;  // the name box answered at once
        }
        // Closing is queued, because the box is not yet running at this point; the queued call is
        // handled once its own event loop runs.
        ++shown;
        // The password box opens for real and is closed a moment later.
        dlg->CallAfter([dlg, how = how_] {
            if (how == How::close_box) {
                dlg->Close();
            } else {
                // wx dialogs treat Escape in the char hook event, so the key is sent as that event
                // directly to the dialog.
                wxKeyEvent esc(wxEVT_CHAR_HOOK);
                esc.m_keyCode = WXK_ESCAPE;
                esc.SetEventObject(dlg);
                dlg->GetEventHandler()->ProcessEvent(esc);
            }
        });
        return wxID_NONE;
    }
    // Nothing to do afterwards, but the base class declares it pure virtual.
    void Exit(wxDialog*) override {}
    int shown = 0;

private:
    How how_;
};

TEST_F(AccountTest, ClosingThePasswordBoxCancelsTheLogIn) {
    open();
    D2_SettingsDialog* d = dialog();
    // The fixture's own hook is taken off while the real box opens, and put back before the test
    // ends.
    only_settings.Unregister();
    for (auto how : {ClosesShownEntry::How::close_box, ClosesShownEntry::How::escape}) {
        ClosesShownEntry hook(how);
        hook.Register();
        press(d->btnLogin);
        hook.Unregister();
        // Exactly one password box per click: closing it neither asks again nor goes on.
        EXPECT_EQ(hook.shown, 1);
    }
    only_settings.Register();
    // The log-in is given up before the service hears of it, even though a name was already
    // entered.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(frame->setting("user_id"), Value(""));
    EXPECT_EQ(block_state(*d), logged_out_block(false));
}

TEST_F(AccountTest, TheSessionEndingDuringALogInsBoxSavesAndOpensNothingMore) {
    // Each case names the box in which the session ends, the captions shown up to then, and the
    // user expected in the saved file. The list of captions ends with that box, so a later one
    // would fail the comparison.
    const struct {
        const char* caption;
        std::vector<std::string> shown;
        const char* saved_user;
    } cases[] = {
        {"登录成功", {"登录成功"}, ""},                                     // the account not yet stored
        {"同步结果", {"登录成功", "是否清空任务？", "同步结果"}, "alice"},  // stored before the sync
    };
    for (const auto& c : cases) {
        open();
        frame->TimerRefresh.Stop();
        service.script("check_sign_in.html", answer(200, "Login Succeed."));
        service.script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
        // The service lives through both rounds, so requests are counted from here. Ending in the
        // success box adds none; ending in the result box adds one, as the sync has run by then.
        const size_t syncs = service.requests_to("get_task_list.html").size();
        const std::vector<std::string> shown = end_session_in_box(
            c.caption, [](D2_SettingsDialog& d) { press(d.btnLogin); }, {"alice", "secret"});
        EXPECT_EQ(shown, c.shown) << c.caption;
        EXPECT_EQ(load_settings().as_dict().at("user_id"), Value(c.saved_user)) << c.caption;
        // Both local tasks are still in the file, wherever the session ended.
        EXPECT_EQ(load_tasks().size(), 2u) << c.caption;
        EXPECT_EQ(service.requests_to("get_task_list.html").size(), syncs + (c.shown.size() > 1 ? 1 : 0)) << c.caption;
    }
}

}  // namespace
