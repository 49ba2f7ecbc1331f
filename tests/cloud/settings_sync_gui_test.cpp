// The settings dialog's other ties to the service: the automatic-check switch with the version
// line, and the background sync that saving with 自动同步 ticked starts.
#include <gtest/gtest.h>
#include <wx/hyperlink.h>

#include <fstream>

#include "app/loop.h"
#include "cloud/update_file.h"
#include "settings_service_fixture.h"

namespace {

using core::Value;
using ui::utf8;

const wxColour kDarkRed("#AA0000");

struct VersionLook {
    std::string label;
    wxColour normal, visited, hover, shown;
    bool operator==(const VersionLook&) const = default;
    friend void PrintTo(const VersionLook& v, std::ostream* os) {
        *os << "{" << v.label << ", " << v.normal.GetAsString(wxC2S_HTML_SYNTAX) << " "
            << v.visited.GetAsString(wxC2S_HTML_SYNTAX) << " " << v.hover.GetAsString(wxC2S_HTML_SYNTAX) << " "
            << v.shown.GetAsString(wxC2S_HTML_SYNTAX) << "}";
    }
};

VersionLook look(const wxGenericHyperlinkCtrl* line) {
    return {utf8(line->GetLabel()), line->GetNormalColour(), line->GetVisitedColour(), line->GetHoverColour(),
            line->GetForegroundColour()};
}

VersionLook in(const std::string& label, const wxColour& c) { return {label, c, c, c, c}; }

const std::string kUpToDate = "当前版本：1.8.10.0825\n点击访问官网检查更新";
const std::string kNoCheck = "当前版本：1.8.10.0825\n未进行新版本自动检查";

using DialogServiceTest = SettingsServiceTest;

// Each click stores the setting at once; ticking asks the service, unticking empties the file.
TEST_F(DialogServiceTest, TheSwitchAndTheVersionLineFollowEachCheck) {
    std::ofstream(dir / "latest_version.txt", std::ios::binary) << "1.8.10.0825\r\n2024,03,05,10,00,00\r\n";
    open();
    D2_SettingsDialog* d = dialog();
    const wxColour ordinary = d->task_bar_icon->GetForegroundColour();
    EXPECT_FALSE(d->AutoCheckUpdate->GetValue());
    EXPECT_EQ(d->AutoCheckUpdate->GetForegroundColour(), kDarkRed);
    EXPECT_EQ(look(d->lab_history), in(kUpToDate, *wxBLACK));
    EXPECT_TRUE(service.requests().empty());  // building the dialog asks nothing

    const struct {
        const char* what;
        std::optional<fake::Reply> reply;  // nullopt: the click unticks
        VersionLook line;
        std::string first_line;
    } steps[] = {
        {"a failed check keeps the last result", answer(404, ""), in(kUpToDate, *wxBLACK), "1.8.10.0825"},
        {"switched off", std::nullopt, in(kNoCheck, *wxRED), ""},
        {"a newer version", answer(200, "当前最新版岚禾·时光 1.9.0.0101"), in("有新版本： 1.9.0.0101", *wxRED), "1.9.0.0101"},
        {"switched off again", std::nullopt, in(kNoCheck, *wxRED), ""},
        {"the running version", answer(200, "当前最新版岚禾·时光 1.8.10.0825"), in(kUpToDate, *wxBLACK), "1.8.10.0825"},
    };
    size_t asked = 0;
    for (const auto& s : steps) {
        if (s.reply) service.script("check_update.html", *s.reply);
        click(d->AutoCheckUpdate);
        const bool on = s.reply.has_value();
        EXPECT_EQ(d->AutoCheckUpdate->GetValue(), on) << s.what;
        EXPECT_EQ(frame->setting("auto_check_update"), Value(on)) << s.what;
        EXPECT_EQ(d->AutoCheckUpdate->GetForegroundColour(), on ? ordinary : kDarkRed) << s.what;
        EXPECT_EQ(look(d->lab_history), s.line) << s.what;
        const std::string file = read_bytes(dir / "latest_version.txt");
        EXPECT_EQ(file.substr(0, file.find("\r\n")), s.first_line) << s.what;
        if (on) {
            ++asked;
        } else {
            EXPECT_EQ(file, "") << s.what;
        }
        EXPECT_EQ(service.requests_to("check_update.html").size(), asked) << s.what;
    }
    // The line is a whole label in every state.
    EXPECT_GE(d->lab_history->GetSize().y, d->lab_history->GetBestSize().y);
    EXPECT_EQ(cloud::get_update_from_file(), "当前版本为最新版本");
}

// Saving with 自动同步 ticked starts one background sync (none without an account or the tick);
// the main window's tick merges what it brings.
TEST_F(DialogServiceTest, SavingWithKeepSyncTickedStartsABackgroundSync) {
    sign_in();
    open();
    const fs::path settings_file = dir / "settings.t";
    auto save_with = [&](bool ticked) {
        int result = 0;
        through_settings_button([&](D2_SettingsDialog& d) {
            d.keep_sync->SetValue(ticked);
            press(d.btnSave);
            result = d.GetReturnCode();
        });
        EXPECT_EQ(result, wxID_OK);
    };

    save_with(false);
    background::join_all();
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(load_settings().as_dict().at("keep_sync"), Value(false));

    service.script("get_task_list.html",
                   answer(200, fake::download_reply("Succeed.", "[" + cloud_row("云端任务", kCloudUuid, 1800000000) + "]")));
    save_with(true);
    ASSERT_TRUE(service.wait_for_requests(1));
    EXPECT_EQ(service.requests()[0].page, "get_task_list.html");
    EXPECT_EQ(load_settings().as_dict().at("keep_sync"), Value(true));
    run_loop_until([&] { return holds(kCloudUuid); });  // collected by a tick of the main window
    EXPECT_GT(frame->last_time_sync_2_cloud, 0);

    // Logged out, the tick stays but nothing starts.
    frame->TimerRefresh.Stop();
    background::join_all();
    const size_t before = service.requests().size();
    frame->settings.as_dict().set("user_id", Value(""));
    frame->settings.as_dict().set("password", Value(""));
    save_with(true);
    background::join_all();
    EXPECT_EQ(service.requests().size(), before);
    EXPECT_EQ(load_settings().as_dict().at("keep_sync"), Value(true));
    EXPECT_TRUE(fs::exists(settings_file));
}

}  // namespace
