// The period rules over a record and a clock of the test's own.
#include "timer/focus_period.h"

#include <gtest/gtest.h>

#include <string>

#include "core/constants.h"
#include "core/focus_store.h"
#include "core/value_print.h"
#include "timer/period_clock.h"

namespace {

using core::Value;
using Kind = timer::TickPlan::Kind;

// A quarter is exact in a double, so sums such as T0 + 1500.5 can be compared for equality.
constexpr double T0 = 1'700'000'000.25;  // a start with a fraction, as the wall clock gives

const Value& at(const Value& t, size_t i) { return core::slot(t, i); }

// An idle record set up as the main window does it, then started at T0.
Value started(const std::string& box = "25", bool is_tomato = true, const Value& item = Value("写周报")) {
    Value t = core::new_idle_record();
    // The item goes in first: for a forward count (is_tomato false) it leaves -1 in the duration,
    // and set_target then respects that mark instead of writing a target.
    timer::add_focus_item(t, item, is_tomato);
    timer::stamp_start(t, T0);
    timer::set_target(t, box, Value(25));
    return t;
}

// The tick tests rely on these values: a break of 5 minutes scaled by the time focused against 25,
// a least focus of 5 minutes, and the count shown in the title.
timer::Settings defaults() { return {}; }

// The result is an optional so that it compares directly with progress_value, and a plan without
// one fails the check instead of being dereferenced.
std::optional<std::pair<uint64_t, uint64_t>> counts(uint64_t completed, uint64_t total) {
    return std::pair(completed, total);
}

// Floor division makes -5 seconds into hour -1 with 3595 seconds left over, hence -1:59:55. The
// leading blank is part of the text.
TEST(ClockText, HoursOnlyWhenThereAreAnyAndFloorForNegatives) {
    const std::pair<int64_t, const char*> cases[] = {
        {1500, " 25:00"},   {1499, " 24:59"},   {59, " 00:59"},       {0, " 00:00"},
        {3600, " 1:00:00"}, {3725, " 1:02:05"}, {36000, " 10:00:00"}, {-5, " -1:59:55"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(timer::clock_text(n), text) << n;
}

// Only the minutes within the hour are shown: 3725 seconds are 62 minutes and 5 seconds, which
// reads 2:05.
TEST(BreakClock, MinutesWithoutZeroAndTheHoursLeftOut) {
    const std::pair<int64_t, const char*> cases[] = {
        {300, "5:00"}, {7, "0:07"}, {1440, "24:00"}, {3600, "0:00"}, {3725, "2:05"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(timer::break_clock(n), text) << n;
}

// Lengths are in minutes, the focus and the result in seconds. A scaled break is focused *
// break_length / tomato_length, so 600 s at 5 to 25 earn 120 s, and a long focus may earn more
// than the fixed break. Reordering the arithmetic can change the rounding: the 7 to 10 case would
// be 231 on paper but must stay 230.
TEST(BreakSeconds, FixedScaledAndZero) {
    struct Case {
        double break_length, tomato_length;
        bool ratio, zero_target;
        int64_t focused, want;
    };
    const Case cases[] = {
        {5, 25, true, false, 1500, 300},  {5, 25, false, false, 1500, 300},
        {5, 25, true, false, 600, 120},   {5, 25, false, false, 600, 300},
        {7, 10, true, false, 330, 230},  // 230.99999999999997 before the truncation
        {5, 25, true, false, 7200, 1440}, {5, 25, true, false, 180, 36},
        {5, 25, true, true, 0, 300},                                   // a zero target is not scaled
        {0, 25, true, false, 1500, 0},    {5, 25, true, false, 4, 0},  // 0.8 truncates to nothing
        {5, 0, true, false, 1500, 300},                                // no division by zero: the fixed break
    };
    for (const Case& c : cases) {
        timer::Settings s;
        s.break_length = c.break_length;
        s.tomato_length = c.tomato_length;
        s.ratio_based_break = c.ratio;
        EXPECT_EQ(timer::break_seconds(s, c.zero_target, c.focused), c.want)
            << c.break_length << "/" << c.tomato_length << " ratio " << c.ratio << " focused " << c.focused;
    }
}

// The plan is in seconds and the least in minutes. A plan of 180 s with a least of 5 minutes needs
// only 180 s, since otherwise a short countdown run to its end could never earn a break. A plan of
// zero or below counts as no plan and leaves the least in force.
TEST(RestThreshold, ThePlanUnlessTheLeastIsShorterOrThereIsNoPlan) {
    const std::tuple<double, double, double> cases[] = {
        {1500, 5, 300}, {180, 5, 180}, {300, 5, 300}, {0, 5, 300}, {1500, 0, 0}, {-60, 5, 300},
    };
    for (const auto& [plan, least, want] : cases)
        EXPECT_EQ(timer::rest_threshold(plan, least), want) << plan << " " << least;
}

// The result is the remaining seconds over 60, rounded up: 1441 s left show 25, 1440 show 24. Past
// the target the same rule goes negative slowly, so 59 s over is still 0 and 119 s over is -1.
TEST(IconMinutes, RoundedUpWithFloorDivision) {
    const std::tuple<int64_t, int64_t, int64_t> cases[] = {
        {0, 1500, 25}, {59, 1500, 25}, {60, 1500, 24}, {1440, 1500, 1}, {1499, 1500, 1},
        {0, 1441, 25}, {0, 1440, 24},  {0, 1, 1},      {0, 60, 1},      {0, 0, 0},
        {1, 0, 0},     {59, 0, 0},     {60, 0, -1},    {119, 0, -1},    {120, 0, -2},
    };
    for (const auto& [past, target, want] : cases)
        EXPECT_EQ(timer::icon_minutes(past, target), want) << past << "/" << target;
}

// The second argument is the time spent in the current phase and the third the length of the
// break. icon_choice yields the pair that icon_minutes turns into the number, so the two are
// checked together.
TEST(IconChoice, TheNumberAndFormByPhase) {
    Value t = core::new_idle_record();
    EXPECT_FALSE(timer::icon_choice(t, 0, 0).show);

    // A forward count shows the minutes begun, not those left: 60 s give 1 and 61 s give 2.
    Value fwd = started("25", false);
    for (auto [past, minutes] : {std::pair{0, 0}, {1, 1}, {60, 1}, {61, 2}, {120, 2}}) {
        const timer::IconChoice c = timer::icon_choice(fwd, past, 0);
        ASSERT_TRUE(c.show);
        EXPECT_FALSE(c.inrest);
        EXPECT_EQ(timer::icon_minutes(c.past, c.target), minutes) << past;
    }

    Value focus = started("25");
    const timer::IconChoice f = timer::icon_choice(focus, 60, 0);
    EXPECT_TRUE(f.show && !f.inrest);
    EXPECT_EQ(timer::icon_minutes(f.past, f.target), 24);

    // Storing the end moves the record into its break, so from here on the past seconds count from
    // the start of the break.
    timer::stop_focus(focus, T0 + 600);
    const timer::IconChoice r = timer::icon_choice(focus, 0, 300);
    EXPECT_TRUE(r.show && r.inrest);
    EXPECT_EQ(timer::icon_minutes(r.past, r.target), 5);
    EXPECT_FALSE(timer::icon_choice(focus, 10, 0).show);  // the one-argument form in the break
}

// Half-width and full-width digits may be mixed, but a blank or a sign anywhere refuses the whole
// text. The escaped cases make sure that an incomplete character or one that is no digit is
// refused too.
TEST(BoxMinutes, DigitsOnlyWithLeadingZerosAndFullWidth) {
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"25", 25},
        {"025", 25},
        {"0", 0},
        {"２５", 25},
        {"1２", 12},
        {"", std::nullopt},
        {" 25", std::nullopt},
        {"25 ", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"abc", std::nullopt},
        {"2.5", std::nullopt},
        {"1e3", std::nullopt},
        {"\xEF\xBC", std::nullopt},
        {"\xEF\xBC\xA0", std::nullopt},
        {"99999999999999999999999999", 1'000'000'000},  // bounded, never wrapped
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(timer::box_minutes(text), want) << text;
}

// The return value is the text to put back into the box, present only when the box could not be
// used; a readable "025" is left as typed. Minutes become seconds in both the duration and the
// plan, so a fallback of 2.5 gives 150. A fallback that is text counts as 0, while a missing one
// counts as 25.
TEST(SetTarget, FromTheBoxOrTomatoLengthWrittenBack) {
    struct Case {
        const char* box;
        Value tomato_length;
        Value seconds;
        std::optional<std::string> write_back;
    };
    const Case cases[] = {
        {"25", Value(40), Value(1500), std::nullopt}, {"025", Value(40), Value(1500), std::nullopt},
        {"abc", Value(25), Value(1500), "25"},        {"", Value(25), Value(1500), "25"},
        {"0", Value(25), Value(0), std::nullopt},     {"x", Value(2.5), Value(150.0), "2.5"},
        {"x", Value("abc"), Value(0), "0"},           {"x", Value(), Value(1500), "25"},
    };
    for (const Case& c : cases) {
        Value t = core::new_idle_record();
        EXPECT_EQ(timer::set_target(t, c.box, c.tomato_length), c.write_back) << c.box;
        EXPECT_EQ(at(t, core::C_T_DURATION), c.seconds) << c.box;
        EXPECT_EQ(at(t, core::C_T_PLAN_DURATION), c.seconds) << c.box;
    }
    // The -1 that marks a forward count survives set_target, and the plan stays 0, even where the
    // fallback of 25 minutes would have applied.
    Value fwd = started("abc", false);
    EXPECT_EQ(at(fwd, core::C_T_DURATION), Value(-1));
    EXPECT_EQ(at(fwd, core::C_T_PLAN_DURATION), Value(0));
}

TEST(Start, TheFocusItemOfATaskOrAText) {
    // A list is taken as a task, from which name and uuid are copied as a pair; a plain text
    // becomes a pair whose uuid is None.
    Value task = Value::list();
    for (size_t i = 0; i < core::C_TASK_SLOTS; ++i) task.push_back(Value(""));
    core::set_slot(task, core::C_TASK_NAME, Value("读论文"));
    core::set_slot(task, core::C_UUID, Value("22222222-2222-4222-8222-222222222222"));

    Value t = core::new_idle_record();
    EXPECT_EQ(timer::add_focus_item(t, task, true), "读论文");
    EXPECT_EQ(at(t, core::C_T_TASK_UUID),
              Value::list({Value::list({Value("读论文"), Value("22222222-2222-4222-8222-222222222222")})}));
    // One reading serves as both the start and the id of the record.
    timer::stamp_start(t, T0);
    EXPECT_EQ(at(t, core::C_T_START), Value(T0));
    EXPECT_EQ(at(t, core::C_T_ID), Value(T0));

    Value text = core::new_idle_record();
    EXPECT_EQ(timer::add_focus_item(text, Value(""), false), "");
    EXPECT_EQ(at(text, core::C_T_TASK_UUID), Value::list({Value::list({Value(""), Value()})}));
    EXPECT_EQ(at(text, core::C_T_DURATION), Value(-1));
}

// The phase is read from the record alone, with no clock. A zero target makes both buttons close,
// and in the break one button closes while the other goes back to focusing.
TEST(Actions, WhatEachButtonDoesByPhase) {
    using SS = timer::StartStop;
    using ER = timer::ExtendRest;
    Value idle = core::new_idle_record();
    Value focus = started("25");
    Value fwd = started("25", false);
    Value zero = started("0");
    Value rest = started("25");
    timer::stop_focus(rest, T0 + 600);
    const std::tuple<const char*, Value*, SS, ER> cases[] = {
        {"idle", &idle, SS::start, ER::start_forward}, {"focus", &focus, SS::stop_focus, ER::extend},
        {"forward", &fwd, SS::stop_focus, ER::extend}, {"zero target", &zero, SS::close, ER::close},
        {"break", &rest, SS::close, ER::extend},
    };
    for (const auto& [name, t, ss, er] : cases) {
        EXPECT_EQ(timer::start_stop_action(*t), ss) << name;
        EXPECT_EQ(timer::extend_rest_action(*t), er) << name;
    }
}

// tick both reports and changes the record: the first tick at or past the target stores the end,
// and later ticks measure the break from it. The steps below therefore share one record and must
// stay in order of time.
TEST(Tick, ACountdownFromItsFirstTickToTheEndOfItsBreak) {
    Value t = started("25");
    timer::Settings s = defaults();

    timer::TickPlan p = timer::tick(t, T0, s, "写周报");
    EXPECT_EQ(p.kind, Kind::counting);
    EXPECT_EQ(p.progress_state, 4u);
    EXPECT_EQ(p.progress_value, counts(1500, 1500));
    EXPECT_EQ(p.title, " 25:00 写周报");
    EXPECT_EQ(p.icon_past, 0);

    p = timer::tick(t, T0 + 1.9, s, "写周报");
    EXPECT_EQ(p.title, " 24:59 写周报");  // whole seconds, truncated
    EXPECT_EQ(p.progress_value, counts(1499, 1500));
    // The setting turns the bar from time left to time spent: 1 of 1500 instead of 1499.
    s.left2right_bar = true;
    EXPECT_EQ(timer::tick(t, T0 + 1.9, s, "").progress_value, counts(1, 1500));
    s.left2right_bar = false;

    // The tick comes half a second late, and the end stored is the time of that tick, not of the
    // target. The 300 s of break then run until T0 + 1800.5.
    p = timer::tick(t, T0 + 1500.5, s, "写周报");
    EXPECT_EQ(p.kind, Kind::resting);
    EXPECT_EQ(at(t, core::C_T_END), Value(T0 + 1500.5));
    EXPECT_TRUE(p.first_break_tick);
    EXPECT_EQ(p.title, "休息 5:00");
    EXPECT_EQ(p.break_clock, "5:00");
    EXPECT_EQ(p.progress_state, 1u);
    EXPECT_FALSE(p.progress_value);
    EXPECT_EQ(p.icon_past, 0);
    EXPECT_EQ(p.icon_target, 300);

    // Three seconds into the break, counted from T0 + 1500.5; the next tick is at four seconds,
    // where real progress values take over.
    p = timer::tick(t, T0 + 1503.5, s, "写周报");
    EXPECT_FALSE(p.first_break_tick);
    EXPECT_EQ(p.progress_state, 1u);  // the marquee for the first four seconds
    p = timer::tick(t, T0 + 1504.5, s, "写周报");
    EXPECT_FALSE(p.progress_state);
    EXPECT_EQ(p.progress_value, counts(296, 300));
    EXPECT_EQ(p.title, "休息 4:56");
    s.left2right_bar = true;
    EXPECT_EQ(timer::tick(t, T0 + 1504.5, s, "").progress_value, counts(4, 300));
    s.left2right_bar = false;

    EXPECT_EQ(timer::tick(t, T0 + 1800.5, s, "").kind, Kind::break_over);
    EXPECT_EQ(at(t, core::C_T_END), Value(T0 + 1500.5));  // stored once
}

// With the setting off, a tick in the focus leaves the title unset for countdown and forward count
// alike, but a tick in the break still sets it.
TEST(Tick, TitleOnlyWhenAskedButTheBreakClockAlways) {
    Value t = started("25");
    timer::Settings s = defaults();
    s.count_down_in_task_bar = false;
    EXPECT_FALSE(timer::tick(t, T0 + 10, s, "x").title);
    EXPECT_EQ(timer::tick(t, T0 + 1500, s, "x").title, "休息 5:00");
    Value fwd = started("25", false);
    EXPECT_FALSE(timer::tick(fwd, T0 + 10, s, "x").title);
}

// There is no target to measure against, so the bar gets the constant 10 of 10. 754.7 s truncate
// to 754, which is 12:34, and the end stays unset because ticking does not finish a forward count.
TEST(Tick, AForwardCountShowsTheElapsedTimeAndAFullRedBar) {
    Value t = started("25", false);
    const timer::TickPlan p = timer::tick(t, T0 + 754.7, defaults(), "读论文");
    EXPECT_EQ(p.kind, Kind::counting);
    EXPECT_EQ(p.title, " 12:34 读论文");
    EXPECT_EQ(p.progress_state, 4u);
    EXPECT_EQ(p.progress_value, counts(10, 10));
    EXPECT_EQ(p.icon_past, 754);
    EXPECT_TRUE(at(t, core::C_T_END).is_none());
}

// stop_focus has already stored the end, so tick does not see itself ending the focus and
// first_break_tick stays false. The length is checked on that same tick: 600 s earn 600 * 5 / 25 =
// 120 s, 299 s fall short of the least 300, and a break length of 0 is over at once.
TEST(Tick, AFocusEndedByTheButtonGoesIntoItsBreakSilently) {
    struct Case {
        const char* name;
        double focused;
        double min_rest_focus, break_length;
        Kind kind;
    };
    const Case cases[] = {
        {"600 s earn 120 s", 600, 5, 5, Kind::resting},
        {"299 s are below 300", 299, 5, 5, Kind::closed_short},
        {"no break time", 600, 5, 0, Kind::break_over},
    };
    for (const Case& c : cases) {
        Value t = started("25");
        timer::Settings s = defaults();
        s.min_rest_focus = c.min_rest_focus;
        s.break_length = c.break_length;
        timer::stop_focus(t, T0 + c.focused);
        const timer::TickPlan p = timer::tick(t, T0 + c.focused, s, "");
        EXPECT_EQ(p.kind, c.kind) << c.name;
        EXPECT_FALSE(p.first_break_tick) << c.name;
        if (c.kind == Kind::resting) {
            EXPECT_EQ(p.title, "休息 2:00") << c.name;
            EXPECT_EQ(p.progress_state, 1u) << c.name;
        }
    }
}

// A three-minute plan lowers the threshold to its own 180 s, and the break is 180 * 5 / 25 = 36 s.
TEST(Tick, ThresholdsOfPlansShorterThanTheLeastAndOfForwardCounts) {
    timer::Settings s = defaults();
    Value three = started("3");
    const timer::TickPlan p = timer::tick(three, T0 + 180, s, "");
    EXPECT_EQ(p.kind, Kind::resting);  // the whole plan of 180 s earns a break
    EXPECT_EQ(p.icon_target, 36);

    // A forward count has a plan of 0, so the full least of 300 s applies and 299 s are too short.
    Value fwd = started("25", false);
    timer::stop_focus(fwd, T0 + 299);
    EXPECT_EQ(timer::tick(fwd, T0 + 299, s, "").kind, Kind::closed_short);
    Value hours = started("25", false);
    timer::stop_focus(hours, T0 + 7200);
    // Stopping a forward count replaces the -1 in its duration with the seconds measured; 7200 s
    // earn a break of 1440 s.
    EXPECT_EQ(at(hours, core::C_T_DURATION), Value(7200));
    EXPECT_EQ(timer::tick(hours, T0 + 7200, s, "").title, "休息 24:00");
}

// A zero target is reached on the first tick with nothing focused. As there is no plan, the
// threshold is the least of 300 s and the period closes as too short; only a least of 0 lets it
// through to a break.
TEST(Tick, AZeroTarget) {
    timer::Settings s = defaults();
    Value t = started("0");
    EXPECT_EQ(timer::tick(t, T0, s, "").kind, Kind::closed_short);

    s.min_rest_focus = 0;
    Value kept = started("0");
    const timer::TickPlan p = timer::tick(kept, T0, s, "");
    EXPECT_EQ(p.kind, Kind::resting);
    EXPECT_EQ(p.icon_target, 300);  // break_length, not scaled
    EXPECT_EQ(timer::start_stop_action(kept), timer::StartStop::close);
}

// The length of the break is worked out again on each tick rather than stored, so a shorter
// setting can end a running break.
TEST(Tick, ABreakLengthChangedDuringTheBreakCountsAtTheNextTick) {
    Value t = started("25");
    timer::Settings s = defaults();
    timer::tick(t, T0 + 1500, s, "");
    EXPECT_EQ(timer::tick(t, T0 + 1600, s, "").title, "休息 3:20");
    s.break_length = 1;  // 60 s of break, 100 s already spent
    EXPECT_EQ(timer::tick(t, T0 + 1601, s, "").kind, Kind::break_over);
}

// Each call adds 300 s to the duration and leaves the plan alone, which keeps what was first
// planned: two calls turn 1500 into 2100 beside a plan of 1500.
TEST(Extend, InEachPhase) {
    Value focus = started("25");
    timer::extend(focus, T0 + 100);
    timer::extend(focus, T0 + 200);
    EXPECT_EQ(at(focus, core::C_T_DURATION), Value(2100));
    EXPECT_EQ(at(focus, core::C_T_PLAN_DURATION), Value(1500));

    // Two minutes into the break: focusing again with three minutes left.
    Value rest = started("25");
    // This tick stores the end that extend then clears. The target becomes 1800 s with 1620
    // already passed, since the break time now counts as focus, and so 180 s are left.
    timer::tick(rest, T0 + 1500, defaults(), "");
    timer::extend(rest, T0 + 1620);
    EXPECT_TRUE(at(rest, core::C_T_END).is_none());
    EXPECT_EQ(timer::tick(rest, T0 + 1620, defaults(), "x").title, " 03:00 x");

    // A break already longer than 300 s past the target: the focus ends again at once, as a
    // break reached by the countdown.
    Value late = started("25");
    timer::Settings s = defaults();
    // A break of 10 minutes is still running 400 s in, whereas the default of 5 would be over. The
    // extended target of 1800 s is already behind the 1900 s passed.
    s.break_length = 10;
    timer::tick(late, T0 + 1500, s, "");
    timer::extend(late, T0 + 1900);
    const timer::TickPlan again = timer::tick(late, T0 + 1900, s, "");
    EXPECT_EQ(again.kind, Kind::resting);
    EXPECT_TRUE(again.first_break_tick);
    EXPECT_EQ(at(late, core::C_T_END), Value(T0 + 1900));

    // Extending a forward count turns it into a countdown that ends 300 s from now: 754 whole
    // seconds passed plus 300 make a target of 1054.
    Value fwd = started("25", false);
    timer::extend(fwd, T0 + 754.9);
    EXPECT_EQ(at(fwd, core::C_T_DURATION), Value(1054));
    EXPECT_EQ(at(fwd, core::C_T_PLAN_DURATION), Value(0));
    EXPECT_EQ(timer::tick(fwd, T0 + 754.9, defaults(), "").title, " 05:00 ");
}

// An end that is already stored is kept; otherwise the close time becomes the end. A forward count
// records its measured whole seconds, so 90.5 gives 90, while a countdown keeps its target of 1500
// even when stopped after 60 s.
TEST(Finish, CompletesTheRecordInEachPhase) {
    struct Case {
        const char* name;
        bool is_tomato;
        double stopped_at;  // 0: still running at the close
        Value duration;
    };
    const Case cases[] = {
        {"forward count running", false, 0, Value(90)},
        {"forward count stopped", false, 60, Value(60)},
        {"countdown stopped in the focus", true, 60, Value(1500)},
        {"countdown running", true, 0, Value(1500)},
    };
    for (const Case& c : cases) {
        Value t = started("25", c.is_tomato);
        if (c.stopped_at) timer::stop_focus(t, T0 + c.stopped_at);
        timer::finish(t, T0 + 90.5);
        EXPECT_EQ(at(t, core::C_T_END), Value(T0 + (c.stopped_at ? c.stopped_at : 90.5))) << c.name;
        EXPECT_EQ(at(t, core::C_T_DURATION), c.duration) << c.name;
    }
}

// An end earlier than the start can come from the close itself or from a stop before it; in both
// cases the finished record has its end at T0, and the forward count gets a duration of 0 instead
// of a negative one.
TEST(Finish, AnEndBeforeTheStartBecomesTheStart) {
    Value fwd = started("25", false);
    timer::finish(fwd, T0 - 7200);
    EXPECT_EQ(at(fwd, core::C_T_END), Value(T0));
    EXPECT_EQ(at(fwd, core::C_T_DURATION), Value(0));

    Value tomato = started("25", true);
    timer::stop_focus(tomato, T0 - 60);
    timer::finish(tomato, T0 + 10);
    EXPECT_EQ(at(tomato, core::C_T_END), Value(T0));
}

// now() takes the wall reading and the monotonic one. While a period runs only the second counts:
// 1090 - 1000 gives T0 + 90 whatever the wall clock says. After stop() the wall reading is
// returned again, even if it lies before the old start.
TEST(PeriodClock, TheStartPlusTheMonotonicTimeSince) {
    timer::PeriodClock c;
    EXPECT_FALSE(c.running());
    EXPECT_EQ(c.now(T0, 5), T0) << "no period: the wall clock";
    c.start(T0, 1000);
    EXPECT_EQ(c.now(T0 + 60, 1060), T0 + 60);
    // The system time set back two hours, or forward one: the period does not notice.
    EXPECT_EQ(c.now(T0 - 7200 + 90, 1090), T0 + 90);
    EXPECT_EQ(c.now(T0 + 3600 + 120, 1120), T0 + 120);
    EXPECT_EQ(c.now(T0, 999), T0) << "never before its start";
    c.stop();
    EXPECT_EQ(c.now(T0 - 7200, 1200), T0 - 7200);
}

TEST(Clock, OneFunctionDrivesBothReadings) {
    double t = 10;
    timer::Clock clock([] { return 1.0; }, [] { return 2.0; });
    EXPECT_EQ(clock(), 1.0);
    // Assigning one function replaces both readings. The lambda holds t by reference, so a test
    // moves the time just by changing t.
    clock = [&] { return t; };
    t = 42;
    EXPECT_EQ(clock(), 42);
    EXPECT_EQ(clock.wall(), 42);
    EXPECT_EQ(clock.monotonic(), 42);
    EXPECT_GT(timer::boot_seconds(), 0);
}

// A number must be stored as a number, so the text "7" gives way to the default of 5. Flags go by
// truthiness instead: 1 is on, while an empty text or None is off and does not fall back to a
// default.
TEST(ReadSettings, WrongKindsReadAsDefaults) {
    Value m = Value::dict({{"break_length", Value("7")},
                           {"tomato_length", Value(10)},
                           {"min_rest_focus", Value(2.5)},
                           {"task_bar", Value(1)},
                           {"count_down_in_task_bar", Value("")},
                           {"ratio_based_break", Value()}});
    const timer::Settings s = timer::read_settings(m);
    EXPECT_EQ(s.break_length, 5);
    EXPECT_EQ(s.tomato_length, 10);
    EXPECT_EQ(s.min_rest_focus, 2.5);
    EXPECT_TRUE(s.task_bar);
    EXPECT_FALSE(s.count_down_in_task_bar);
    EXPECT_FALSE(s.ratio_based_break);  // present and falsy
    EXPECT_FALSE(s.left2right_bar);     // absent
}

// The result is unsigned, so a negative length from the settings has to end as 0 rather than wrap
// to a huge number.
TEST(CloseProgress, TheNewTargetInWholeMinutes) {
    Value idle = core::new_idle_record();
    timer::set_target(idle, "25", Value(25));
    EXPECT_EQ(timer::close_progress_minutes(idle), 25u);
    timer::set_target(idle, "x", Value(-5));
    EXPECT_EQ(timer::close_progress_minutes(idle), 0u);
}

}  // namespace
