// The new-version check against the local stand-in, and the file it keeps.
#include "cloud/update_check.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "cloud/update_file.h"
#include "core/helpers.h"
#include "core/scratch.h"
#include "replies.h"
#include "service_fixture.h"

namespace {

using fake::Reply;

// A time stamp line as str_today("t") writes it.
const std::string kStamp = R"(\d{4},\d\d,\d\d,\d\d,\d\d,\d\d)";

// Gives each test its own folder as working directory, so the check reads and writes
// latest_version.txt there and starts without a file unless the test writes one.
class UpdateCheckTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        core::set_working_dir(dir.path());
    }
    std::string file() const { return read_bytes(dir / "latest_version.txt"); }
    // Binary mode keeps the line ends as they are on disk. A missing file reads as empty text, so
    // a test that cares has to ask for its existence separately.
    static std::string read_bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The whole file must match, not just a part; dots in versions are therefore escaped and
    // additional blocks are noticed.
    void matches(const std::string& pattern) {
        EXPECT_TRUE(std::regex_match(file(), std::regex(pattern))) << file();
    }
    ScratchDir dir;
};

TEST_F(UpdateCheckTest, ANewerVersionRewritesTheFileWithCrLf) {
    // The old file begins with an empty line and a failed check; a successful check replaces all
    // of it and appends nothing.
    write_bytes(dir / "latest_version.txt", "\r\n2024,01,01,00,00,00\r\n向服务器发起通讯失败\r\n");
    service->script("check_update.html", answer(200, "当前最新版岚禾·时光 1.8.11.0901"));
    check_update_process();
    matches("1\\.8\\.11\\.0901\r\n" + kStamp + "\r\n向服务器发起通讯成功\r\n接收回应数据成功\r\n检查下载数据成功\r\n");
    EXPECT_EQ(cloud::get_update_from_file(), "有新版本： 1.8.11.0901");
    const fake::Request r = service->requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/check_update.html");
    EXPECT_EQ(r.body, "");
    // The request is a POST without a body, and the length is still sent.
    EXPECT_EQ(r.headers.at("content-length"), "0");
    EXPECT_EQ(r.headers.at("user-agent"), "Kelvarin_1.8.10.0825");
}

TEST_F(UpdateCheckTest, TheRunningVersionIsTheNewest) {
    service->script("check_update.html", answer(200, "当前最新版岚禾·时光 1.8.10.0825"));
    check_update_process();
    EXPECT_EQ(cloud::get_update_from_file(), "当前版本为最新版本");
}

TEST_F(UpdateCheckTest, EveryPrefixIsRemovedAndALineBreakStays) {
    // Taking out both prefixes, each with its blank, leaves "1.9.0.0101" and a line break. With
    // the layout's own line end that makes an empty second line, and the first line still gives
    // the version.
    service->script("check_update.html", answer(200, "当前最新版岚禾·时光 1.9.0.0101当前最新版岚禾·时光 \n"));
    check_update_process();
    matches("1\\.9\\.0\\.0101\r\n\r\n" + kStamp + "\r\n向服务器发起通讯成功\r\n接收回应数据成功\r\n检查下载数据成功\r\n");
    EXPECT_EQ(cloud::get_update_from_file(), "有新版本： 1.9.0.0101");
}

// The first line is shown on the splash and in the settings dialog.
TEST_F(UpdateCheckTest, TheRecordedVersionIsShortAndAHugeReplyIsNoAnswer) {
    service->script("check_update.html", answer(200, "当前最新版岚禾·时光 1.8.11." + std::string(300, '9')));
    check_update_process();
    matches("1\\.8\\.11\\.9{192}…\r\n" + kStamp + "\r\n向服务器发起通讯成功\r\n接收回应数据成功\r\n检查下载数据成功\r\n");
    service->script("check_update.html", answer(200, "当前最新版岚禾·时光 2.0.0.0001" + std::string(1100 * 1024, ' ')));
    check_update_process();
    EXPECT_NE(file().find("\r\n向服务器发起通讯失败\r\n"), std::string::npos);
    EXPECT_EQ(cloud::get_update_from_file(), "有新版本： 1.8.11." + std::string(192, '9') + "…");
}

TEST_F(UpdateCheckTest, FailedChecksAppendTheirBlockAndKeepTheFirstLine) {
    const std::string before = "1.8.11.0901\r\n2024,08,28,10,00,05\r\n向服务器发起通讯成功\r\n接收回应数据成功\r\n检查下载数据成功\r\n";
    write_bytes(dir / "latest_version.txt", before);
    Reply dropped;
    dropped.mode = Reply::Mode::drop;
    // Three failures at different depths: a page without the prefix gets as far as the data check,
    // a 404 stops after the connection whatever its body says, and a dropped connection fails at
    // once.
    service->script("check_update.html", answer(200, "<html>maintenance</html>"));
    service->script("check_update.html", answer(404, "当前最新版岚禾·时光 9.9.9.9"));
    service->script("check_update.html", dropped);
    for (int i = 0; i < 3; ++i) check_update_process();
    // The earlier content is turned into a pattern by escaping its dots; each failed check then
    // adds an empty line, a stamp and its report.
    matches(std::regex_replace(before, std::regex("\\."), "\\.") +
            "\r\n" + kStamp + "\r\n向服务器发起通讯成功\r\n接收回应数据成功\r\n检查下载数据失败\r\n" +
            "\r\n" + kStamp + "\r\n向服务器发起通讯成功\r\n" +
            "\r\n" + kStamp + "\r\n向服务器发起通讯失败\r\n");
    EXPECT_EQ(cloud::get_update_from_file(), "有新版本： 1.8.11.0901");
}

TEST_F(UpdateCheckTest, AFirstFailedCheckMakesAFileThatBeginsEmpty) {
    check_update_process();  // no script: 404
    matches("\r\n" + kStamp + "\r\n向服务器发起通讯成功\r\n");
    // The file exists, but its empty first line counts as no check made.
    EXPECT_EQ(cloud::get_update_from_file(), "未进行新版本自动检查");
}


TEST_F(UpdateCheckTest, AFolderInThePlaceOfTheFileIsLeftAlone) {
    fs::create_directory(dir / "latest_version.txt");
    service->script("check_update.html", answer(200, "当前最新版岚禾·时光 2.0.0.0001"));
    check_update_process();
    EXPECT_TRUE(fs::is_directory(dir / "latest_version.txt"));
    EXPECT_EQ(cloud::get_update_from_file(), "未进行新版本自动检查");
}

TEST_F(UpdateCheckTest, ChecksAtOnceLeaveOneOfTheLayouts) {
    // One reply per thread, since a request without a script gets a 404 and would write another
    // layout.
    for (int i = 0; i < 8; ++i) service->script("check_update.html", answer(200, "当前最新版岚禾·时光 1.8.11.0901"));
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([] { check_update_process(); });
    for (auto& t : threads) t.join();
    // Mixed or repeated blocks from the eight writers would not match this single complete layout.
    matches("1\\.8\\.11\\.0901\r\n" + kStamp + "\r\n向服务器发起通讯成功\r\n接收回应数据成功\r\n检查下载数据成功\r\n");
}

TEST_F(UpdateCheckTest, SwitchingOffEmptiesTheFile) {
    write_bytes(dir / "latest_version.txt", "1.8.11.0901\r\n");
    cloud::clear_update_file();
    // Asked separately, because the empty text below would also come from a missing file.
    EXPECT_TRUE(fs::exists(dir / "latest_version.txt"));
    EXPECT_EQ(file(), "");
    EXPECT_EQ(cloud::get_update_from_file(), "未进行新版本自动检查");
}

TEST(UpdateFileContent, LineEndsBecomeCrLfOnce) {
    // The version already ends in CR LF, which must not grow a second CR; the layout adds its own
    // line end after it.
    cloud::UpdateCheck ok{"向服务器发起通讯成功\n接收回应数据成功\n检查下载数据成功\n", true, "1.9.0.0101\r\n"};
    EXPECT_EQ(cloud::update_file_content(ok, "old", "S"),
              "1.9.0.0101\r\n\r\nS\r\n向服务器发起通讯成功\r\n接收回应数据成功\r\n检查下载数据成功\r\n");
    cloud::UpdateCheck failed{"向服务器发起通讯失败\n", false, ""};
    // A failed check keeps the old text byte for byte, even its bare line feed; only the new block
    // gets CR LF.
    EXPECT_EQ(cloud::update_file_content(failed, "old\n", "S"), "old\n\r\nS\r\n向服务器发起通讯失败\r\n");
}

}  // namespace
