// The sync in the real main window: at start, on the refresh timer, at close. The settings
// dialog's account block is in settings_account_gui_test.cpp.
#include <gtest/gtest.h>
#include <wx/combobox.h>

#include <chrono>

#include "app/frame_fixture.h"
#include "app/loop.h"
#include "app/task_list_ctrl.h"
#include "cloud/payload.h"
#include "core/json.h"
#include "core/task_rules.h"
#include "replies.h"
#include "service_fixture.h"

namespace {

using core::Value;
using ui::utf8;

// Runs the frame against a local service. The endpoint and the shared map belong to the whole
// process, so they are set before each test and reset after it; otherwise one test's results could
// be merged by the next.
class CloudFrameTest : public FrameTest {
protected:
    // Done once before any frame exists, so curl is initialised before a sync thread can use it.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    void SetUp() override {
        FrameTest::SetUp();
        cloud::set_service_endpoint(endpoint_of(service));
        clear_shared_map();
    }
    void TearDown() override {
        FrameTest::TearDown();
        // Workers are joined before the endpoint and the map are reset. One that finished later
        // could leave its results in the map for the next test.
        background::join_all();
        cloud::set_service_endpoint({});
        clear_shared_map();
    }
    void sign_in() {
        set("user_id", Value("alice"));
        set("password", Value(kTestDigest));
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
                   answer(200, fake::download_reply("Succeed.", "[" + cloud_row("云端任务", kCloudUuid, 1700000000) + "]")));
    build();
    ASSERT_TRUE(service.wait_for_requests(1));
    EXPECT_EQ(service.requests()[0].page, "get_task_list.html");
    run_loop_until([&] { return holds(kCloudUuid); });
    const Value& row = frame->tasks[core::GetTaskNumByUUID(frame->tasks, kCloudUuid)];
    EXPECT_EQ(row.size(), core::C_TASK_SLOTS);
    EXPECT_EQ(core::slot(row, core::C_UPDATED_TIME), Value(1700000000));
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
    // Waiting here gives a sync started by mistake the time to reach the service; without it the
    // check below could pass too early.
    background::join_all();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CloudFrameTest, ARefusedTokenOnTheTickSwitchesTheSyncOffWithAMessage) {
    sign_in();
    write_files();
    service.script("get_task_list.html", answer(200, fake::download_reply("Login failed.")));
    build();
    ShownMessage shown;
    // The message box opens inside the loop, on the tick that finds the refusal; the expectation
    // answers OK and keeps text and caption for the checks below.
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
    // Removes what the start's failed sync left behind, so that the tick sees only the rows put
    // there below.
    clear_shared_map();
    // 1709251200 is midnight UTC on 2024-03-01, past the on-hold time above in every time zone, so
    // only the abandoned merge can keep that task from being released.
    frame->clock = [] { return kTen + 0.2; };
    const Value before = frame->tasks.deep_copy();
    // The row is a copy of a local task and so shares its id; the text "soon" as updated time then
    // makes the merge give up.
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
    // The time of the last sync is taken over even though the rows were not.
    EXPECT_EQ(frame->last_time_sync_2_cloud, 5.0);
    // The map is empty by now, so nothing interrupts this tick, and the on-hold task goes back to
    // to-do.
    frame->OnWindowTimer(tick);  // the next tick runs whole again
    EXPECT_EQ(core::slot(frame->tasks[core::GetTaskNumByUUID(frame->tasks, "22222222-2222-4222-8222-222222222222")],
                         core::C_TASK_STATUS),
              Value("待处理"));
}

// The service keeps a change time far ahead and sends that row at every download. Once the row is
// in, an idle window has nothing more to sync: 200 seconds of ticks ask nothing after the start.
TEST_F(CloudFrameTest, AStampFarAheadFromTheServiceLeavesAnIdleWindowQuiet) {
    sign_in();
    write_files();
    const std::string rows =
        R"([["云端任务", "待处理", "9", "9", "0", "", "", "", "", "", "", "", ")" + kCloudUuid + R"(", 1e20]])";
    for (int i = 0; i < 10; ++i) service.script("get_task_list.html", answer(200, fake::download_reply("Succeed.", rows)));
    build();
    frame->TimerRefresh.Stop();  // the ticks come from the test, on a clock that runs ahead
    ASSERT_TRUE(service.wait_for_requests(1));  // the start's sync
    background::join_all();
    const double start =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int s = 0; s < 200; ++s) {
        frame->clock = [t = start + s] { return t; };
        wxTimerEvent tick(frame->TimerRefresh);
        frame->OnWindowTimer(tick);
        background::join_all();  // a sync the tick started hands over before the next tick
    }
    EXPECT_EQ(service.requests_to("get_task_list.html").size(), 1u);
    ASSERT_TRUE(holds(kCloudUuid));
    const Value& stamp = core::slot(frame->tasks[core::GetTaskNumByUUID(frame->tasks, kCloudUuid)], core::C_UPDATED_TIME);
    ASSERT_TRUE(stamp.is_int());
    EXPECT_LT(stamp.as_int(), static_cast<int64_t>(start));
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
        R"([null, null, null, null, null, null, null, null, null, null, null, null, "a0000000-0000-4000-8000-000000000001", 1700000000],)"
        R"([7, "已完成", 99, -5, 1000, 3, 1, 2, 3, 4, 5, 6, "a0000000-0000-4000-8000-000000000002", 1700000000.5, 7, 8, 9, 10, 11, 12],)"
        R"([[1], "暂搁置", "99", ")" + big + R"(", "1000", ["x"], "hide", {"a": 1}, "2024-13-45T99:99:99", "7", "yes", [], "a0000000-0000-4000-8000-000000000003", 1700000001, "2024-03-01T10:00:00", {}, "2024-02-29T09:00:00", "no", "x", null],)"
        R"(["已完成的", "已完成", "5", "5", "100", "", "", "", "", "", "", "", "a0000000-0000-4000-8000-000000000004", 1700000002, 1709287200.5])"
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
    // The gate holds the reply back, so the sync is certain to be still running when the window is
    // gone and pending() is read.
    auto gate = std::make_shared<fake::Gate>();
    service.script("get_task_list.html", answer(200, fake::download_reply("Succeed."), gate));
    // The start's sync has already made its request, so the close is measured against this count.
    const size_t before = service.requests().size();
    wxTEST_DIALOG(frame->Close(), ExpectMessage(wxID_YES, nullptr));
    EXPECT_TRUE(destroyed());
    ASSERT_TRUE(service.wait_for_requests(before + 1));
    EXPECT_EQ(background::pending(), 1u);
    // Must come before the join, which would otherwise wait for a reply that is never released.
    gate->open();
    background::join_all();
    // With the frame gone no tick collects the results, so the report is still in the map. The
    // task changed at 1700000000 is not later than the last sync at 1700000000.4, hence 0 to
    // upload.
    EXPECT_EQ(shared_map_copy().as_dict().at("status_report"),
              Value("向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载0条云端任务\n\n0条本地任务需上传\n"));
}

}  // namespace
