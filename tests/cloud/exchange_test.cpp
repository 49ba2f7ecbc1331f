// The request frame and the two sync exchanges against the local stand-in of the service.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "cloud/payload.h"
#include "cloud/service_request.h"
#include "cloud/sync_exchange.h"
#include "core/constants.h"
#include "core/scratch.h"
#include "replies.h"
#include "service_fixture.h"
#include "signal_fixture.h"
#include "sync_rows.h"

namespace {

using core::Value;
using cloud::Download;
using fake::Reply;
using Clock = std::chrono::steady_clock;

const std::string kToken = "alice.0123456789abcdef0123456789abcdef";

std::string row_json(const std::string& name, const std::string& uuid, int stamp) {
    return R"([")" + name + R"(", "待处理", "7", "2", "0", "", "", "", "", "", "", "", ")" + uuid + R"(", )" +
           std::to_string(stamp) + R"(, "", "", "", false, 1, ""])";
}

Reply mode(Reply::Mode m, double seconds, std::string body = "Succeed.") {
    Reply r = answer(200, std::move(body));
    r.mode = m;
    r.seconds = seconds;
    return r;
}

class ExchangeTest : public ServiceTest {
protected:
    std::string download(Download* out = nullptr) {
        std::string report;
        Download d = cloud::download_exchange(kToken, tasks, 2, report);
        if (out) *out = d;
        return report;
    }
    Value tasks = Value::list({row("写周报", "u1", Value(1700000000)), row("b", "u2", Value(1700000001.5))});
};

TEST_F(ExchangeTest, DownloadSendsOneCompressedPartOfTheIndexWithTheUserAgent) {
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    download();
    ASSERT_EQ(service->requests().size(), 1u);
    const fake::Request r = service->requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/get_task_list.html");
    EXPECT_EQ(r.headers.at("user-agent"), "Kelvarin_1.8.10.0825");
    EXPECT_EQ(r.headers.count("cookie"), 0u);
    EXPECT_EQ(r.parts, 1);
    EXPECT_EQ(r.part_name, "post_content");
    EXPECT_EQ(r.part_filename, "post_content");
    ASSERT_TRUE(r.zlib_ok);
    EXPECT_EQ(r.json, cloud::download_request(kToken, tasks));
    EXPECT_EQ(r.json, "{\"user_id\": \"" + kToken +
                          R"(", "local_task_index_json": "{\"u1\": 1700000000, \"u2\": 1700000001.5}"})");
}

TEST_F(ExchangeTest, DownloadReportLines) {
    const std::string ok = "向服务器发起通讯成功\n接收回应数据成功\n";
    const std::string sample(core::C_SAMPLE_UUIDS[2]);
    const struct {
        const char* what;
        Reply reply;
        std::string report;
        size_t rows;
    } cases[] = {
        {"status 500", answer(500, "oops"), "向服务器发起通讯成功\n接收回应数据失败\n", 0},
        {"status 404", answer(404, fake::download_reply("Succeed.")), "向服务器发起通讯成功\n接收回应数据失败\n", 0},
        {"not JSON", answer(200, "<html>busy</html>"), ok + "解析回应数据失败\n", 0},
        {"empty text", answer(200, ""), ok + "解析回应数据失败\n", 0},
        {"two elements", answer(200, R"(["Succeed.", []])"), ok + "解析回应数据失败\n", 0},
        {"four elements", answer(200, R"(["Succeed.", [], [], []])"), ok + "解析回应数据失败\n", 0},
        {"an object", answer(200, R"({"return": "Succeed."})"), ok + "解析回应数据失败\n", 0},
        {"not UTF-8", answer(200, "[\"Succeed.\xff\", [], []]"), ok + "解析回应数据失败\n", 0},
        {"a row without identity", answer(200, R"(["Succeed.", [["a"]], []])"), ok + "解析回应数据失败\n", 0},
        {"refused", answer(200, fake::download_reply("Login failed.")), ok + "失败：Login failed.\n", 0},
        {"accepted", answer(200, fake::download_reply("Succeed.", "[" + row_json("x", "u8", 5) + ", " +
                                                                     row_json("y", "u9", 6) + "]")),
         ok + "登录成功，解析回应数据成功\n已下载2条云端任务\n", 2},
        {"only sample rows", answer(200, fake::download_reply("Succeed.", "[" + row_json("s", sample, 5) + "]")),
         ok + "登录成功，解析回应数据成功\n已下载0条云端任务\n", 0},
        {"dropped connection", mode(Reply::Mode::drop, 0), "向服务器发起通讯失败\n", 0},
        // The service's words go into the report on one short line.
        {"a long return text", answer(200, fake::download_reply("维护中\\n" + std::string(300, 'x'))),
         ok + "失败：维护中 " + std::string(195, 'x') + "…\n", 0},
        // The task download may be large; only the short text pages have the small cap.
        {"a reply past a text page's cap",
         answer(200, fake::download_reply("Succeed.", "[" + row_json(std::string(1536 * 1024, 'n'), "u8", 5) + "]")),
         ok + "登录成功，解析回应数据成功\n已下载1条云端任务\n", 1},
    };
    for (const auto& c : cases) {
        service->script("get_task_list.html", c.reply);
        Download d;
        EXPECT_EQ(download(&d), c.report) << c.what;
        EXPECT_EQ(d.in_box_tasks.size(), c.rows) << c.what;
    }
}

TEST_F(ExchangeTest, UploadSendsTheWantedRowsAndReportsTheAnswer) {
    service->script("put_task_list.html", answer(200, "Succeed."));
    std::string report;
    EXPECT_TRUE(cloud::upload_exchange(kToken, tasks, Value::list({Value("u1"), Value("gone")}), 2, report));
    EXPECT_EQ(report, "\n2条本地任务需上传\n上传云端数据成功\n云端接收成功");
    ASSERT_EQ(service->requests_to("put_task_list.html").size(), 1u);
    const fake::Request r = service->requests_to("put_task_list.html")[0];
    EXPECT_EQ(r.part_name, "post_content");
    EXPECT_EQ(r.json, cloud::upload_request(kToken, Value::list({tasks[0]})));
    EXPECT_NE(r.json.find(R"(\"\\u5199\\u5468\\u62a5\")"), std::string::npos);  // 写周报
}

TEST_F(ExchangeTest, UploadReportLines) {
    const struct {
        const char* what;
        Reply reply;
        std::string tail;
        bool taken;
    } cases[] = {
        {"taken", answer(200, "Succeed."), "上传云端数据成功\n云端接收成功", true},
        {"status 500", answer(500, "Succeed."), "上传云端数据成功\n云端接收失败", false},
        {"another text", answer(200, "Succeed.\n"), "上传云端数据成功\n失败：Succeed. \n", false},
        {"dropped", mode(Reply::Mode::drop, 0), "上传云端数据失败\n", false},
        {"a long text", answer(200, "<html>\r\n" + std::string(300, 'x')),
         "上传云端数据成功\n失败：<html>  " + std::string(191, 'x') + "…\n", false},
        {"an answer past 1 MiB", answer(200, std::string(1100 * 1024, 'x')), "上传云端数据失败\n", false},
    };
    for (const auto& c : cases) {
        service->script("put_task_list.html", c.reply);
        std::string report;
        EXPECT_EQ(cloud::upload_exchange(kToken, tasks, Value::list({Value("u2")}), 2, report), c.taken) << c.what;
        EXPECT_EQ(report, "\n1条本地任务需上传\n" + c.tail) << c.what;
    }
}

TEST_F(ExchangeTest, NothingWantedSendsNothing) {
    std::string report;
    cloud::upload_exchange(kToken, tasks, Value::list(), 2, report);
    EXPECT_EQ(report, "\n0条本地任务需上传\n");
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(ExchangeTest, WantedIdentitiesThatMatchNothingStillSendAnEmptyList) {
    service->script("put_task_list.html", answer(200, "Succeed."));
    std::string report;
    cloud::upload_exchange(kToken, tasks, Value::list({Value("gone"), Value(5)}), 2, report);
    EXPECT_EQ(report, "\n2条本地任务需上传\n上传云端数据成功\n云端接收成功");
    ASSERT_EQ(service->requests().size(), 1u);
    EXPECT_EQ(service->requests()[0].json, "{\"user_id\": \"" + kToken + R"(", "local_fresher_tasks": "[]"})");
}

// ---- The request frame: whom it trusts, how long it waits.

TEST_F(ExchangeTest, AServerOfAnotherAuthorityIsRefused) {
    fake::Service other;
    cloud::ServiceEndpoint ep = endpoint_of(*service);
    ep.ca_file = other.ca_file();
    cloud::set_service_endpoint(ep);
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    EXPECT_EQ(download(), "向服务器发起通讯失败\n");
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(ExchangeTest, TheSystemsAuthoritiesDoNotKnowTheTestAuthority) {
    cloud::ServiceEndpoint ep = endpoint_of(*service);
    ep.ca_file.clear();
    cloud::set_service_endpoint(ep);
    EXPECT_EQ(download(), "向服务器发起通讯失败\n");
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(ExchangeTest, PlainHttpIsNeverSpoken) {
    cloud::ServiceEndpoint ep = endpoint_of(*service);
    ep.base_url = "http://127.0.0.1:" + std::to_string(service->port()) + "/";
    cloud::set_service_endpoint(ep);
    EXPECT_EQ(download(), "向服务器发起通讯失败\n");
}

TEST_F(ExchangeTest, TheProxyVariablesAreHonoured) {
    // A proxy that does not exist: requests that go through it fail, the listed host does not.
    // The machine's own proxy settings stay out of it.
    const ScopedEnv proxy("https_proxy", "http://127.0.0.1:9");
    const ScopedEnv no_proxy("no_proxy", std::nullopt), no_proxy_upper("NO_PROXY", std::nullopt);
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    const std::string direct = download();
    cloud::ServiceEndpoint ep = endpoint_of(*service);
    ep.no_proxy.clear();
    cloud::set_service_endpoint(ep);
    const std::string proxied = download();
    EXPECT_EQ(direct, "向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载0条云端任务\n");
    EXPECT_EQ(proxied, "向服务器发起通讯失败\n");
}

// Each bound ends a request by itself, the other two set well above it.
TEST_F(ExchangeTest, EachTimeOutEndsARequestByItself) {
    const struct {
        const char* what;
        int connect, silence, total;
        std::optional<Reply> reply;  // none: the handshake never ends
        double earliest, latest;     // seconds
    } cases[] = {
        {"a handshake that never ends", 2, 60, 60, std::nullopt, 1.5, 5},
        // Silence after the body went out; libcurl's own rule counted the body as traffic and
        // waited about twice as long, so the reply after 5 s arrived.
        {"a server silent after the request", 60, 2, 60, mode(Reply::Mode::slow, 5, fake::download_reply("Succeed.")),
         1.5, 4.5},
        {"a reply that drips past the whole request's bound", 60, 60, 3,
         mode(Reply::Mode::drip, 0.4, fake::download_reply("Succeed.")), 2.5, 6},
    };
    for (const auto& c : cases) {
        cloud::ServiceEndpoint ep = endpoint_of(*service);
        ep.connect_seconds = c.connect;
        ep.silence_seconds = c.silence;
        ep.total_seconds = c.total;
        cloud::set_service_endpoint(ep);
        service->stall_handshakes(!c.reply);
        if (c.reply) service->script("get_task_list.html", *c.reply);
        const auto start = Clock::now();
        EXPECT_EQ(download(), "向服务器发起通讯失败\n") << c.what;
        const std::chrono::duration<double> took = Clock::now() - start;
        EXPECT_GE(took.count(), c.earliest) << c.what;
        EXPECT_LT(took.count(), c.latest) << c.what;
    }
}

// The wait is for silence, not for speed: a reply that keeps coming, however slowly, is bounded
// only by the whole request's time-out. (libcurl's low-speed rule cut it once the request's own
// bytes had left its window.)
TEST_F(ExchangeTest, AReplyThatDripsMoreOftenThanTheWaitArrives) {
    cloud::ServiceEndpoint ep = endpoint_of(*service);
    ep.silence_seconds = 3;
    ep.total_seconds = 60;
    cloud::set_service_endpoint(ep);
    service->script("check_sign_in.html", mode(Reply::Mode::drip, 1.8, "Welcome"));
    const std::optional<cloud::Reply> reply =
        cloud::post_form(cloud::address(core::C_URL_LOGIN), {{"email", "alice"}}, 60, cloud::kTextReplyBytes);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "Welcome");
}

// Whatever its time-outs, a request in flight ends at once when the session ends, and one asked
// for after that is never sent.
TEST_F(ExchangeTest, TheEndOfTheSessionEndsARequestAtOnce) {
    SignalsTaken signals;
    service->script("get_task_list.html", mode(Reply::Mode::drip, 0.8, fake::download_reply("Succeed.")));
    TermOnceRequested term(*service, 1, std::chrono::milliseconds(500));
    EXPECT_EQ(download(), "向服务器发起通讯失败\n");
    const auto ended = Clock::now();
    ASSERT_TRUE(term.sent());
    EXPECT_LT(ended - *term.sent(), std::chrono::milliseconds(1500));
    service->script("get_task_list.html", answer(200, fake::download_reply("Succeed.")));
    EXPECT_EQ(download(), "向服务器发起通讯失败\n");
    EXPECT_EQ(service->requests().size(), 1u);
}

TEST_F(ExchangeTest, ASlowReplyWithinTheTimeOutArrives) {
    service->script("get_task_list.html", mode(Reply::Mode::slow, 1, fake::download_reply("Succeed.")));
    EXPECT_EQ(download(), "向服务器发起通讯成功\n接收回应数据成功\n登录成功，解析回应数据成功\n已下载0条云端任务\n");
}

TEST(ReplyText, InvalidBytesAreShownAsReplacementCharacters) {
    EXPECT_EQ(cloud::reply_text("好"), "好");
    EXPECT_FALSE(cloud::reply_text("a\xff"));
    EXPECT_EQ(cloud::reply_text_lossy("a\xff" "b"), "a\uFFFD" "b");
}

TEST(Address, PagesMoveToTheEndpointsBase) {
    cloud::set_service_endpoint({});
    EXPECT_EQ(cloud::address(core::C_URL_LOGIN), core::C_URL_LOGIN);
    cloud::ServiceEndpoint ep;
    ep.base_url = "https://127.0.0.1:4443/";
    cloud::set_service_endpoint(ep);
    EXPECT_EQ(cloud::address(core::C_URL_W_TASKS), "https://127.0.0.1:4443/put_task_list.html");
    cloud::set_service_endpoint({});
}

}  // namespace
