// The settings dialog's rules without its window: the digit rule, stored values in the form, the
// save order, the tray pair, the account label and the version line.
#include "preferences/settings_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/constants.h"
#include "core/settings.h"
#include "core/value_print.h"
#include "preferences/site_links.h"

namespace {

using core::Value;
using preferences::ClockTime;

// Checks the settings dialog's rules as plain function calls, so no window is opened. The first
// tests pass one value at a time through the digit, number, time and tray rules. The SaveForm
// tests fill a form, call save_form and then look at two things: the settings map it wrote to, and
// a log that the hooks append to while it runs. The log matters because the map afterwards shows
// only the end state, not which keys were already written when a hook ran.
struct DigitCase {
    const char* text;
    std::optional<int64_t> value;
};

TEST(DigitRule, TakesEveryScriptsDecimalDigitsAndNothingElse) {
    // An empty text is refused rather than read as 0, while leading zeros are allowed. One foreign
    // character anywhere refuses the whole text, so "25分钟" does not give 25. The twenty-digit text
    // is larger than an int64_t can hold, and must come back as the bound instead of wrapping
    // round.
    const DigitCase cases[] = {
        {"", std::nullopt},
        {"025", 25},
        {"２５", 25},          // full-width
        {"٢٥", 25},            // Arabic-Indic
        {"०७", 7},             // Devanagari
        {"0", 0},
        {"²", std::nullopt},   // a digit-like sign with no decimal value
        {"2²", std::nullopt},
        {"Ⅻ", std::nullopt},   // a numeral, not a digit
        {" 25", std::nullopt},
        {"25 ", std::nullopt},
        {"+5", std::nullopt},
        {"-5", std::nullopt},
        {"2.5", std::nullopt},
        {"abc", std::nullopt},
        {"25分钟", std::nullopt},
        {"12345678901234567890", preferences::kNumberBound},  // past 64 bits: clamped
        {"1000000000", 1000000000},
        {"999999999", 999999999},
        {"\xff\xfe", std::nullopt},  // not UTF-8
    };
    for (const DigitCase& c : cases) EXPECT_EQ(preferences::digit_value(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, ShowsTheStoredNumberAsPythonWould) {
    EXPECT_EQ(preferences::number_text(Value(25)), "25");
    EXPECT_EQ(preferences::number_text(Value(-3)), "-3");
    // A float keeps its point, so it does not look like the whole number 25. That counts on
    // saving: the digit rule refuses a text with a point, and a refused text leaves its key as it
    // was.
    EXPECT_EQ(preferences::number_text(Value(25.0)), "25.0");
    EXPECT_EQ(preferences::number_text(Value("33")), "33");
    // Showing has no bound: all 24 digits appear, although reading such a text back through
    // digit_value would clamp it.
    EXPECT_EQ(preferences::number_text(Value(core::BigInt::from_decimal("123456789012345678901234"))),
              "123456789012345678901234");
    EXPECT_EQ(preferences::number_text(Value(true)), "True");
    EXPECT_EQ(preferences::number_text(Value()), "None");
}

TEST(WorkTime, OnlyThreeWholeNumbersOfATimeOfDayAreTaken) {
    // Neither of the two accepted times below equals this fallback, so those checks cannot pass by
    // falling back.
    const ClockTime fallback{9, 0, 0};
    EXPECT_EQ(preferences::work_time(Value::tuple({Value(8), Value(30), Value(15)}), fallback), (ClockTime{8, 30, 15}));
    // A list is taken as well as a tuple, and 23:59:59 is the last time allowed.
    EXPECT_EQ(preferences::work_time(Value::list({Value(23), Value(59), Value(59)}), fallback), (ClockTime{23, 59, 59}));
    // Each value breaks one condition: the kind of the container, its length, the range or the
    // kind of a part. 24 and 60 are the first hour and minute out of range. A true is refused
    // although Python counts it as the number 1, and the hour beyond 64 bits must be turned down,
    // not cut to fit.
    const Value not_times[] = {
        Value(),
        Value("9:00"),
        Value(9),
        Value::tuple({Value(9), Value(0)}),
        Value::tuple({Value(9), Value(0), Value(0), Value(0)}),
        Value::tuple({Value(24), Value(0), Value(0)}),
        Value::tuple({Value(9), Value(60), Value(0)}),
        Value::tuple({Value(-1), Value(0), Value(0)}),
        Value::tuple({Value(9.5), Value(0), Value(0)}),
        Value::tuple({Value(true), Value(0), Value(0)}),
        Value::tuple({Value("9"), Value(0), Value(0)}),
        Value::tuple({Value(core::BigInt::from_decimal("100000000000000000000")), Value(0), Value(0)}),
    };
    for (const Value& v : not_times) EXPECT_EQ(preferences::work_time(v, fallback), fallback) << v.debug_string();
    // The way back gives a tuple, the kind in which the working hours are stored.
    EXPECT_EQ(preferences::work_time_value({18, 5, 0}), Value::tuple({Value(18), Value(5), Value(0)}));
}

TEST(TrayPair, TheTrayBringsBackTheStoredMinimiseAndMinimiseNeedsTheTray) {
    // Ticking the tray shows what is stored, whatever the box showed before.
    EXPECT_TRUE(preferences::min2tray_after_tray_toggle(true, Value(true)));
    EXPECT_FALSE(preferences::min2tray_after_tray_toggle(true, Value(false)));
    // With the tray unticked a stored true is not shown; the box is ticked only when the tray and
    // the stored value both are.
    EXPECT_FALSE(preferences::min2tray_after_tray_toggle(false, Value(true)));
    EXPECT_FALSE(preferences::min2tray_after_tray_toggle(false, Value(false)));
    // Ticking min2tray ticks the tray; unticking it leaves the tray as it is.
    EXPECT_TRUE(preferences::task_bar_after_min2tray_toggle(false, true));
    EXPECT_TRUE(preferences::task_bar_after_min2tray_toggle(true, true));
    EXPECT_TRUE(preferences::task_bar_after_min2tray_toggle(true, false));
    EXPECT_FALSE(preferences::task_bar_after_min2tray_toggle(false, false));
}

// Gives each test a settings map with the defaults filled in and a form whose number boxes all
// hold valid texts, so a test sets only the fields it is about. gtest builds a new fixture for
// every test, so the log starts empty.
class SaveForm : public testing::Test {
protected:
    void SetUp() override {
        // Set before the defaults are applied, so the key has to survive both that call and
        // save_form.
        settings.set("an_unknown_key", Value("kept"));
        core::apply_settings_defaults(settings);
        form.tomato_length = "25";
        form.break_length = "5";
        form.min_rest_focus = "5";
        form.start_count_down = "60";
        form.start_work = {9, 0, 0};
        form.end_work = {18, 0, 0};
        hooks.tomato_length_taken = [this](const Value& v) { steps.push_back("minutes " + v.debug_string()); };
        // The hooks read the map at the moment they are called, so the log records which values
        // were already in place.
        hooks.reset_columns = [this] { steps.push_back("columns start_count_down=" + at("start_count_down").debug_string()); };
        hooks.start_sync = [this] {
            // The sync starts before the last three keys are written.
            steps.push_back("sync keep_sync=" + at("keep_sync").debug_string() +
                            " tomato_working_dlg=" + at("tomato_working_dlg").debug_string());
        };
    }
    const Value& at(const char* key) const { return settings.at(key); }

    core::Dict settings;
    preferences::Form form;
    preferences::SaveHooks hooks;
    std::vector<std::string> steps;
};

TEST_F(SaveForm, WritesEachKeyInItsKindWithTheHooksInTheirPlaces) {
    // Full-width digits with a leading zero: the number 30 is stored, not the text.
    form.tomato_length = "０３０";
    // Zero is a number like the others here, not a sign for an empty box.
    form.break_length = "0";
    form.min_rest_focus = "17";
    form.start_count_down = "٧";
    form.auto_check_update = true;
    form.mute = true;
    form.left2right_bar = true;
    form.start_work = {8, 30, 0};
    form.end_work = {7, 0, 5};  // before the start: stored as it is
    form.task_bar = true;
    form.keep_sync = true;
    // The stored value is still False before the save. Ticking the box here makes the order
    // visible: a sync started after this key was written would log True.
    form.tomato_working_dlg = true;
    form.show_focus_list = true;
    preferences::save_form(settings, form, hooks);

    EXPECT_EQ(at("tomato_length"), Value(30));
    EXPECT_EQ(at("break_length"), Value(0));
    EXPECT_EQ(at("min_rest_focus"), Value(17));
    EXPECT_EQ(at("start_count_down"), Value(7));
    EXPECT_EQ(at("auto_check_update"), Value(true));
    EXPECT_EQ(at("ratio_based_break"), Value(false));
    EXPECT_EQ(at("show_action_last_line"), Value(false));
    EXPECT_EQ(at("count_down_in_task_bar"), Value(false));
    EXPECT_EQ(at("left2right_bar"), Value(true));
    EXPECT_EQ(at("mute"), Value(true));
    EXPECT_EQ(at("start_work_time"), Value::tuple({Value(8), Value(30), Value(0)}));
    EXPECT_EQ(at("end_work_time"), Value::tuple({Value(7), Value(0), Value(5)}));
    EXPECT_EQ(at("task_bar"), Value(true));
    EXPECT_EQ(at("min2tray"), Value(false));
    EXPECT_EQ(at("compact_switch"), Value(false));
    EXPECT_EQ(at("keep_sync"), Value(true));
    EXPECT_EQ(at("tomato_working_dlg"), Value(true));
    EXPECT_EQ(at("show_task_preview_area"), Value(false));
    EXPECT_EQ(at("show_focus_list"), Value(true));
    EXPECT_EQ(at("an_unknown_key"), Value("kept"));
    // The minutes hook gets the parsed number. The columns hook already finds the new 7 in place
    // of 60. The sync finds keep_sync written but tomato_working_dlg still old, although the map
    // ends with True for it.
    EXPECT_EQ(steps, (std::vector<std::string>{"minutes 30", "columns start_count_down=7",
                                               "sync keep_sync=True tomato_working_dlg=False"}));
}

TEST_F(SaveForm, TextsThatAreNoDigitTextsKeepTheirKeysAndTheRestIsSaved) {
    // 33 and 25.5 are put in by hand, so finding them afterwards shows that a refused text neither
    // resets its key to a default nor changes a float into a whole number.
    settings.set("tomato_length", Value(33));
    settings.set("break_length", Value(25.5));
    form.tomato_length = "";
    form.break_length = "5 分钟";
    form.min_rest_focus = "²";
    form.start_count_down = "-1";
    // A valid change next to four refused texts: a refusal skips its own key and does not stop the
    // save.
    form.mute = true;
    form.keep_sync = false;
    preferences::save_form(settings, form, hooks);

    EXPECT_EQ(at("tomato_length"), Value(33));
    EXPECT_EQ(at("break_length"), Value(25.5));
    // The 5 here and the 60 below are the defaults that SetUp filled in.
    EXPECT_EQ(at("min_rest_focus"), Value(5));
    EXPECT_EQ(at("start_count_down"), Value(60));
    EXPECT_EQ(at("mute"), Value(true));
    // No minutes box change, the columns every time, no sync with keep_sync off.
    EXPECT_EQ(steps, (std::vector<std::string>{"columns start_count_down=60"}));
}

TEST_F(SaveForm, KeysKeepTheirPlacesInTheMap) {
    // Overwriting a key must leave it where it is; erasing and adding it again would move it to
    // the end. Equal lists also show that the save adds no key and loses none.
    std::vector<std::string> before;
    for (const auto& [k, v] : settings) before.push_back(k);
    preferences::save_form(settings, form, hooks);
    std::vector<std::string> after;
    for (const auto& [k, v] : settings) after.push_back(k);
    EXPECT_EQ(after, before);
}

TEST(VersionLine, FollowsTheLastCheck) {
    using preferences::version_line;
    // The version is spelt out in these texts and in the links below, so a new program version
    // means changing both tests.
    EXPECT_EQ(version_line("当前版本为最新版本").label, "当前版本：1.8.10.0825\n点击访问官网检查更新");
    EXPECT_FALSE(version_line("当前版本为最新版本").red);
    EXPECT_EQ(version_line("未进行新版本自动检查").label, "当前版本：1.8.10.0825\n未进行新版本自动检查");
    EXPECT_TRUE(version_line("未进行新版本自动检查").red);
    // The news of a newer version replaces the whole line; the current version is not put in
    // front.
    EXPECT_EQ(version_line("有新版本： 1.9.0.0101").label, "有新版本： 1.9.0.0101");
    EXPECT_TRUE(version_line("有新版本： 1.9.0.0101").red);
}

TEST(SiteLinks, AllLeadToPagesOfTheServicesSiteWithTheVersion) {
    const std::string base(core::C_URL);
    EXPECT_EQ(preferences::urgency_page_url(), base + "imporgency.html?from=1.8.10.0825");
    EXPECT_EQ(preferences::history_page_url(), base + "history.html?ver=1.8.10.0825");
    EXPECT_EQ(preferences::home_page_url(), base + "?ver=1.8.10.0825");
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // page number open.
    EXPECT_EQ(preferences::help_page_url().rfind(base + "show_blog_page.html?no=", 0), 0u);
    EXPECT_FALSE(preferences::site_host().empty());
    // The host must fill the whole space between "://" and the next slash, so a shortened one
    // fails.
    EXPECT_NE(base.find("://" + preferences::site_host() + "/"), std::string::npos);
}

}  // namespace
