#include "core/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "value_print.h"

using core::Dict;
using core::Value;

namespace {

const std::vector<std::pair<std::string, Value>>& expected_defaults() {
    static const std::vector<std::pair<std::string, Value>> table = {
        {"tomato_length", 25},
        {"break_length", 5},
        {"ratio_based_break", true},
        {"show_action_last_line", true},
        {"auto_check_update", false},
        {"count_down_in_task_bar", true},
        {"start_count_down", 60},
        {"filter_name", ""},
        {"start_work_time", Value::tuple({9, 0, 0})},
        {"end_work_time", Value::tuple({18, 0, 0})},
        {"user_id", ""},
        {"password", ""},
        {"mute", false},
        {"min_rest_focus", 5},
        {"sound_file_path", "C:\\Windows\\Media\\Alarm05.wav"},
        {"task_bar", false},
        {"min2tray", false},
        {"compact", false},
        {"compact_switch", true},
        {"keep_sync", true},
        {"local_folders", Value::dict()},
        {"tomato_working_dlg", false},
        {"stick_note_task_UUID", ""},
        {"show_task_preview_area", false},
        {"show_focus_list", true},
        {"font", ""},
        {"left2right_bar", false},
    };
    return table;
}

std::vector<std::string> keys(const Dict& d) {
    std::vector<std::string> out;
    for (const auto& [k, v] : d) out.push_back(k);
    return out;
}

}  // namespace

TEST(SettingsDefaults, EmptyMapGetsAllInOrder) {
    Dict d;
    core::apply_settings_defaults(d);
    ASSERT_EQ(d.size(), 27u);
    const auto& want = expected_defaults();
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(d.entries()[i].first, want[i].first);
        // == keeps kinds apart: 25 is not 25.0 or true, (9, 0, 0) is not a list
        EXPECT_EQ(d.entries()[i].second, want[i].second)
            << want[i].first << " is " << d.entries()[i].second.debug_string();
    }
}

TEST(SettingsDefaults, PresentKeysKeepValueAndPlace) {
    Dict d{{"tomato_length", 40}};
    core::apply_settings_defaults(d);
    EXPECT_EQ(d.entries()[0].first, "tomato_length");
    EXPECT_EQ(d.at("tomato_length"), Value(40));
    std::vector<std::string> want;
    for (const auto& [k, v] : expected_defaults()) want.push_back(k);
    EXPECT_EQ(keys(d), want);

    // Presence counts, not the value, nor its kind.
    Value folders = Value::dict(Dict{{"uuid-1", "/home/me/docs"}});
    Dict stored{{"zz_unknown", Value::list({1, 2.5})}, {"keep_sync", false}, {"font", ""}, {"password", ""},
                {"mute", Value()}, {"break_length", "10"}, {"local_folders", folders}};
    Dict copy = stored;
    core::apply_settings_defaults(stored);
    ASSERT_EQ(stored.size(), 28u);
    for (size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(stored.entries()[i], copy.entries()[i]);
    EXPECT_TRUE(stored.at("local_folders").same_instance(folders));
    EXPECT_EQ(stored.at("local_folders").size(), 1u);
    EXPECT_EQ(stored.entries()[copy.size()].first, "tomato_length");
}

TEST(SettingsDefaults, LocalFoldersIsNewEachTime) {
    Dict a, b;
    core::apply_settings_defaults(a);
    core::apply_settings_defaults(b);
    EXPECT_FALSE(a.at("local_folders").same_instance(b.at("local_folders")));
    EXPECT_FALSE(a.at("start_work_time").same_instance(b.at("start_work_time")));
    a.at("local_folders").as_dict().set("uuid-1", "/tmp");
    EXPECT_TRUE(b.at("local_folders").as_dict().empty());
    Dict c;
    core::apply_settings_defaults(c);
    EXPECT_TRUE(c.at("local_folders").as_dict().empty());
}
