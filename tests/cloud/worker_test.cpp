// The sync worker and the hand-over map, with workers against the local stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/refresh_rules.h"
#include "cloud/sync_collect.h"
#include "cloud/sync_worker.h"
#include "core/constants.h"
#include "core/task_rules.h"
#include "replies.h"
#include "service_fixture.h"
#include "sync_rows.h"

namespace {

using core::Value;
using fake::Reply;

std::string row_json(const std::string& name, const std::string& uuid, int stamp) {
    return R"([")" + name + R"(", "待处理", "7", "2", "0", "", "", "", "", "", "", "", ")" + uuid + R"(", )" +
           std::to_string(stamp) + "]";
}

Value account() {
    return Value::dict(core::Dict{{"user_id", Value("alice")}, {"password", Value("5c041ce1d64a3b1603556f3edaaa867b")},
                                  {"keep_sync", Value(true)}});
}

const Value* find(const Value& map, std::string_view key) { return map.as_dict().find(key); }

double epoch_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// ---- The map's rules, without threads.

TEST(HandOver, TransitionsOfTheMap) {
    cloud::SyncResult accepted;
    accepted.status_report = "登录成功，解析回应数据成功\n已下载0条云端任务\n\n0条本地任务需上传\n";
    accepted.sync_time = 12.5;
    cloud::SyncResult refused;
    refused.status_report = "失败：Login failed.\n";
    const Value rows_waiting = Value::dict(core::Dict{{"status_report", Value("r")}, {"watching_lock", Value(false)},
                                                      {"in_box_tasks", Value::list()}});
    const Value flagged = Value::dict(core::Dict{{"status_report", Value("r")}, {"watching_lock", Value(true)}});
    const Value report_only = Value::dict(core::Dict{{"status_report", Value("r")}, {"watching_lock", Value(false)}});
    const struct {
        const char* what;
        Value map;
        const cloud::SyncResult& result;
        bool flag;
        const char* keys;  // the keys afterwards; "-" when unchanged
    } cases[] = {
        {"empty, accepted", Value::dict(), accepted, false,
         "status_report watching_lock in_box_tasks last_time_sync_2_cloud"},
        {"report, refused", report_only, refused, false, "status_report watching_lock"},
        {"rows wait", rows_waiting, accepted, false, "-"},
        {"flagged", flagged, accepted, false, "-"},
        {"flagged worker over rows", rows_waiting, refused, true, "status_report watching_lock"},
    };
    for (const auto& c : cases) {
        Value map = c.map.deep_copy();
        cloud::worker_hand_over(map.as_dict(), c.result, c.flag);
        if (std::string(c.keys) == "-") {
            EXPECT_EQ(map, c.map) << c.what;
            continue;
        }
        std::string keys;
        for (const auto& [k, v] : map.as_dict()) keys += (keys.empty() ? "" : " ") + k;
        EXPECT_EQ(keys, c.keys) << c.what;
        EXPECT_EQ(*find(map, "watching_lock"), Value(c.flag)) << c.what;
    }
}

// A refused upload keeps the changes due: the rows come over, the sync time does not.
TEST(HandOver, TheSyncTimeNeedsATakenUploadOrNothingWanted) {
    const std::string accepted = "登录成功，解析回应数据成功\n已下载0条云端任务\n\n1条本地任务需上传\n";
    const struct {
        const char* tail;
        bool taken;
        bool time;
    } cases[] = {
        {"上传云端数据失败\n", false, false},
        {"上传云端数据成功\n云端接收失败", false, false},
        {"上传云端数据成功\n失败：Busy\n", false, false},
        {"上传云端数据成功\n云端接收成功", true, true},
    };
    for (const auto& c : cases) {
        cloud::SyncResult r;
        r.status_report = accepted + c.tail;
        r.out_box_tasks = Value::list({Value("u1")});
        r.upload_taken = c.taken;
        r.sync_time = 7;
        Value map = Value::dict();
        cloud::worker_hand_over(map.as_dict(), r, false);
        EXPECT_TRUE(find(map, "in_box_tasks")) << c.tail;
        EXPECT_EQ(*find(map, "status_report"), Value(r.status_report)) << c.tail;
        EXPECT_EQ(find(map, "last_time_sync_2_cloud") != nullptr, c.time) << c.tail;
    }
}

TEST(StartCheck, AWaitingDownloadStopsOnlyAnUnflaggedWorker) {
    Value map = Value::dict(core::Dict{{"in_box_tasks", Value::list()}});
    EXPECT_FALSE(cloud::worker_start_check(map.as_dict(), false));
    EXPECT_EQ(map.size(), 1u);
    EXPECT_TRUE(cloud::worker_start_check(map.as_dict(), true));
    EXPECT_EQ(map.size(), 0u);
    Value none_waiting = Value::dict(core::Dict{{"in_box_tasks", Value()}});
    EXPECT_TRUE(cloud::worker_start_check(none_waiting.as_dict(), false));
}

// ---- Workers against the service.

class WorkerTest : public ServiceTest {
protected:
    Value tasks = Value::list({row("a", "u1", Value(1700000000)), row("b", "u2", Value(1700000005))});
};

TEST_F(WorkerTest, AnAcceptedSyncHandsOverRowsAndItsStartTime) {
    service->script("get_task_list.html",
                    answer(200, fake::download_reply("Succeed.", "[" + row_json("x", "u8", 5) + "]", R"(["u2"])")));
    service->script("put_task_list.html", answer(200, "Succeed."));
    const double before = epoch_now();
    cloud::cloud_sync_thread(account(), tasks, 2);
    const Value map = shared_map_copy();
    EXPECT_EQ(*find(map, "status_report"),
              Value("向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载1条云端任务\n\n1条本地任务需上传\n"
                    "上传云端数据成功\n云端接收成功"));
    EXPECT_EQ(*find(map, "watching_lock"), Value(false));
    ASSERT_EQ(find(map, "in_box_tasks")->size(), 1u);
    const double t = find(map, "last_time_sync_2_cloud")->as_float();
    EXPECT_GE(t, before);
    // Taken before the first request: the requests themselves came later.
    EXPECT_LE(t, epoch_now());
    EXPECT_EQ(service->requests().size(), 2u);
}

TEST_F(WorkerTest, AnUploadAnsweredWithAnErrorHandsOverTheRowsWithoutTheTime) {
    service->script("get_task_list.html",
                    answer(200, fake::download_reply("Succeed.", "[" + row_json("x", "u8", 5) + "]", R"(["u2"])")));
    service->script("put_task_list.html", answer(500, "Succeed."));
    cloud::cloud_sync_thread(account(), tasks, 2);
    const Value map = shared_map_copy();
    EXPECT_EQ(find(map, "in_box_tasks")->size(), 1u);
    EXPECT_FALSE(find(map, "last_time_sync_2_cloud"));
    const std::string report = find(map, "status_report")->as_str();
    const std::string tail = "上传云端数据成功\n云端接收失败";
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
}

TEST_F(WorkerTest, ARefusedTokenHandsOverTheReportAndTheFlagOnly) {
    service->script("get_task_list.html", answer(200, fake::download_reply("Login failed.")));
    cloud::cloud_sync_thread(account(), tasks, 2);
    const Value map = shared_map_copy();
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(*find(map, "status_report"), Value("向服务器发起通讯成功\n接收回应数据成功\n失败：Login failed.\n"));
}

TEST_F(WorkerTest, ANoReplyHandsOverTheFailureLine) {
    service->script("get_task_list.html", answer(503, ""));
    cloud::cloud_sync_thread(account(), tasks, 2, true);
    const Value map = shared_map_copy();
    EXPECT_EQ(*find(map, "status_report"), Value("向服务器发起通讯成功\n接收回应数据失败\n"));
    EXPECT_EQ(*find(map, "watching_lock"), Value(true));
    EXPECT_FALSE(find(map, "in_box_tasks"));
}

TEST_F(WorkerTest, AnUnflaggedWorkerLeavesAWaitingDownloadAlone) {
    {
        std::lock_guard lock(core::share_lock);
        core::thread_shared_dict.as_dict().set("in_box_tasks", Value::list());
    }
    cloud::cloud_sync_thread(account(), tasks, 2);
    EXPECT_TRUE(service->requests().empty());
    EXPECT_EQ(shared_map_copy().size(), 1u);
}

TEST_F(WorkerTest, AFlaggedWorkerDiscardsAWaitingDownload) {
    {
        std::lock_guard lock(core::share_lock);
        core::thread_shared_dict.as_dict().set("in_box_tasks", Value::list({row("old", "u7", Value(1))}));
        core::thread_shared_dict.as_dict().set("status_report", Value("old"));
    }
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    cloud::cloud_sync_thread(account(), tasks, 2, true);
    const Value map = shared_map_copy();
    EXPECT_EQ(find(map, "in_box_tasks")->size(), 0u);
    EXPECT_EQ(*find(map, "watching_lock"), Value(true));
}

TEST_F(WorkerTest, OfTwoBackgroundSyncsTheFirstToHandOverWins) {
    auto first = std::make_shared<fake::Gate>();
    auto second = std::make_shared<fake::Gate>();
    service->script("get_task_list.html",
                    answer(200, fake::download_reply("Succeed.", "[" + row_json("one", "u8", 5) + "]"), first));
    service->script("get_task_list.html",
                    answer(200, fake::download_reply("Succeed.", "[" + row_json("two", "u9", 5) + "]"), second));
    std::thread a([&] { cloud::cloud_sync_thread(account(), tasks, 5); });
    ASSERT_TRUE(service->wait_for_requests(1));
    std::thread b([&] { cloud::cloud_sync_thread(account(), tasks, 5); });
    ASSERT_TRUE(service->wait_for_requests(2));
    first->open();
    a.join();
    const Value after_first = shared_map_copy();
    second->open();
    b.join();
    const Value map = shared_map_copy();
    EXPECT_EQ(map, after_first);
    EXPECT_EQ((*find(map, "in_box_tasks"))[0][core::C_TASK_NAME], Value("one"));
}

TEST_F(WorkerTest, ABackgroundSyncNeverReplacesTheImmediateSyncsReport) {
    auto background_gate = std::make_shared<fake::Gate>();
    service->script("get_task_list.html", answer(200, fake::download_reply("Login failed."), background_gate));
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    std::thread a([&] { cloud::cloud_sync_thread(account(), tasks, 5); });
    ASSERT_TRUE(service->wait_for_requests(1));
    cloud::cloud_sync_thread(account(), tasks, 5, true);
    const Value flagged = shared_map_copy();
    background_gate->open();
    a.join();
    EXPECT_EQ(shared_map_copy(), flagged);
}

TEST_F(WorkerTest, NoWorkerWithoutAnAccountNameOrDigest) {
    for (const char* key : {"user_id", "password"}) {
        Value settings = account();
        settings.as_dict().set(key, Value(""));
        const background::Handle h = cloud::start_sync_worker(settings, tasks, true);
        EXPECT_FALSE(h.started()) << key;
        EXPECT_TRUE(h.finished()) << key;
    }
    background::join_all();
    EXPECT_TRUE(service->requests().empty());
    EXPECT_EQ(shared_map_copy().size(), 0u);
}

TEST_F(WorkerTest, TheWorkerSendsTheListAsItWasWhenStarted) {
    auto gate = std::make_shared<fake::Gate>();
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed."), gate));
    const background::Handle h = cloud::start_sync_worker(account(), tasks, false);
    EXPECT_TRUE(h.started());
    tasks.items()[0].items()[core::C_UPDATED_TIME] = Value(1800000000);
    tasks.push_back(row("new", "u3", Value(1800000000)));
    ASSERT_TRUE(service->wait_for_requests(1));
    EXPECT_FALSE(h.finished());
    gate->open();
    background::join_all();
    EXPECT_TRUE(h.finished());
    EXPECT_NE(service->requests()[0].json.find(R"({\"u1\": 1700000000, \"u2\": 1700000005})"), std::string::npos)
        << service->requests()[0].json;
}

// ---- The immediate sync's wait.

TEST_F(WorkerTest, TheWaitTakesTheFlaggedReportAndLeavesTheRestForTheCollector) {
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.", "[" + row_json("x", "u8", 5) + "]")));
    const background::Handle h = cloud::start_sync_worker(account(), tasks, true);
    const std::string report = cloud::wait_for_own_report(h, std::chrono::milliseconds(20));
    EXPECT_EQ(report, "向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载1条云端任务\n\n0条本地任务需上传\n");
    const Value map = shared_map_copy();
    EXPECT_EQ(*find(map, "watching_lock"), Value(false));
    EXPECT_EQ(find(map, "in_box_tasks")->size(), 1u);
}

TEST_F(WorkerTest, TheWaitIgnoresAnotherWorkersReportWhileItsOwnRuns) {
    auto gate = std::make_shared<fake::Gate>();
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed."), gate));
    const background::Handle h = cloud::start_sync_worker(account(), tasks, true);
    ASSERT_TRUE(service->wait_for_requests(1));
    {
        std::lock_guard lock(core::share_lock);
        core::thread_shared_dict.as_dict().set("status_report", Value("另一个同步的报告\n"));
        core::thread_shared_dict.as_dict().set("watching_lock", Value(false));
    }
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gate->open();
    });
    const std::string report = cloud::wait_for_own_report(h, std::chrono::milliseconds(20));
    opener.join();
    EXPECT_EQ(report.rfind("向服务器发起通讯成功\n", 0), 0u) << report;
}

TEST(ImmediateWait, WithoutAWorkerItEndsAfterOneLook) {
    clear_shared_map();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cloud::wait_for_own_report(background::Handle{}), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(300));  // the pause after the look that ended it
    EXPECT_LT(took, std::chrono::seconds(5));  // one pause, not a wait for a worker
}

// ---- The collector, on the map as workers leave it.

TEST(Collector, WhatEachStateOfTheMapGives) {
    const Value local = Value::list({row("a", "u1", Value(100))});
    const struct {
        const char* what;
        Value settings;
        Value map;
        cloud::Collected outcome;
        size_t map_after;
        double last_sync;
        size_t tasks_after;
    } cases[] = {
        {"no account", Value::dict(core::Dict{{"user_id", Value("")}, {"password", Value("d")}}),
         Value::dict(core::Dict{{"in_box_tasks", Value::list()}}), cloud::Collected::no_account, 1, 0, 1},
        {"reserved", account(),
         Value::dict(core::Dict{{"status_report", Value("r")}, {"watching_lock", Value(true)}, {"in_box_tasks", Value::list()}}),
         cloud::Collected::nothing, 3, 0, 1},
        {"a failed sync", account(), Value::dict(core::Dict{{"status_report", Value("向服务器发起通讯失败\n")}}),
         cloud::Collected::nothing, 0, 0, 1},
        {"rows without a time", account(),
         Value::dict(core::Dict{{"status_report", Value("r")}, {"in_box_tasks", Value::list({row("x", "u8", Value(1))})}}),
         cloud::Collected::merged, 0, 0, 2},
        {"an empty list with a time", account(),
         Value::dict(core::Dict{{"in_box_tasks", Value::list()}, {"last_time_sync_2_cloud", Value(55.5)}}),
         cloud::Collected::merged, 0, 55.5, 1},
        {"abandoned merge keeps the time", account(),
         Value::dict(core::Dict{{"in_box_tasks", Value::list({row("A", "u1", Value("later"))})},
                                {"last_time_sync_2_cloud", Value(66.0)}}),
         cloud::Collected::abandoned, 0, 66, 1},
        {"refused log-in", account(),
         Value::dict(core::Dict{{"status_report", Value("失败：Sorry, Login failed. Try again\n")}}),
         cloud::Collected::refused_login, 0, 0, 1},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(core::share_lock);
            core::thread_shared_dict = c.map.deep_copy();
        }
        Value settings = c.settings.deep_copy();
        Value tasks = local.deep_copy();
        double last = 0;
        EXPECT_EQ(cloud::collect_sync_results(settings, tasks, last, 1700000000.0), c.outcome) << c.what;
        EXPECT_EQ(shared_map_copy().size(), c.map_after) << c.what;
        EXPECT_EQ(last, c.last_sync) << c.what;
        EXPECT_EQ(tasks.size(), c.tasks_after) << c.what;
        if (c.outcome == cloud::Collected::refused_login) {
            EXPECT_EQ(settings.as_dict().at("keep_sync"), Value(false));
            EXPECT_EQ(settings.as_dict().at("user_id"), Value("alice"));  // the account stays
            EXPECT_EQ(cloud::refused_login_message(settings), "登录账号alice密码错误。自动云同步将被关闭。");
        }
        if (c.outcome == cloud::Collected::abandoned) {
            EXPECT_EQ(tasks, local) << c.what;
        }
    }
    clear_shared_map();
}

// A row that the service sent with a stamp far ahead is no change of ours: once collected, an idle
// window has nothing due, whether the row replaced a local one or was new.
TEST(Collector, AFarStampFromTheServiceLeavesNothingDue) {
    const double sync_start = 1800000000.25;
    const double now = sync_start + 1.5;  // the tick after the worker handed over
    for (const char* uuid : {"u1", "u9"}) {
        {
            std::lock_guard lock(core::share_lock);
            core::thread_shared_dict = Value::dict(core::Dict{{"status_report", Value("r")},
                                                              {"in_box_tasks", Value::list({row("A", uuid, Value(1e20))})},
                                                              {"last_time_sync_2_cloud", Value(sync_start)}});
        }
        Value settings = account();
        Value tasks = Value::list({row("a", "u1", Value(1700000000))});
        double last = 1700000000.5;
        ASSERT_EQ(cloud::collect_sync_results(settings, tasks, last, now), cloud::Collected::merged) << uuid;
        const Value newest = core::GetLastModifiedTime(tasks);
        for (int64_t t = static_cast<int64_t>(now); t < static_cast<int64_t>(now) + 300; ++t)
            ASSERT_FALSE(refresh::sync_due(t, newest, last)) << uuid << " at +" << t - static_cast<int64_t>(now);
    }
    clear_shared_map();
}

}  // namespace
