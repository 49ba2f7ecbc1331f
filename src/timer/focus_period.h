// The rules of a focus period over the running record (`curr_tomato`), with the time and the
// settings passed in. Window-free: the main window's timer methods (main_frame_timer.cpp) read
// the controls, call these and carry out what they decide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/value.h"

namespace timer {

inline constexpr int64_t FORWARD = -1;     // C_T_DURATION of a running forward count
inline constexpr int64_t EXTENSION = 300;  // seconds added by the second timer button
inline constexpr int TICK_MS = 1000;

// The settings a period reads, taken from the map at every use so that a change made during a
// period counts from the next tick. A value of the wrong kind reads as its default.
struct Settings {
    bool count_down_in_task_bar = true;
    bool left2right_bar = false;
    double break_length = 5;  // minutes
    bool ratio_based_break = true;
    double tomato_length = 25;  // minutes
    double min_rest_focus = 5;  // minutes
    bool task_bar = false;
    bool tomato_working_dlg = false;
    bool min2tray = false;
};
Settings read_settings(const core::Value& settings);

// Phases in the countdown icon's order of tests: the end first, so a focus that is over counts as
// the break whatever its target.
enum class Phase { idle, forward, focusing, rest };
Phase phase_of(const core::Value& t);

// Whole seconds of a stored number, truncated toward zero and bounded; 0 for anything else.
int64_t whole_seconds(const core::Value& v);

// " 25:00", " 00:59", " 1:02:05": the clock of a countdown (time left) or a forward count.
std::string clock_text(int64_t seconds);
// "5:00", "0:07": the break clock, hours left out.
std::string break_clock(int64_t seconds);

// The break in whole seconds: break_length minutes, or with ratio_based_break (and a target other
// than 0) break_length / tomato_length of the focused time, in this very order in double
// precision, then truncated. A tomato_length of 0 keeps the fixed break.
int64_t break_seconds(const Settings& s, bool zero_target, int64_t focused);

// The focused seconds that earn a break: the plan, unless min_rest_focus is shorter or there is no
// plan (forward count).
double rest_threshold(double plan, double min_rest_focus);

// The number on the countdown icon: target - past in minutes, rounded up (floor division).
int64_t icon_minutes(int64_t past, int64_t target);

// Whole minutes in the minutes box: one or more digits (ASCII or full-width, as an input method
// types them); leading zeros allowed. nullopt otherwise. Bounded so that seconds never overflow.
std::optional<int64_t> box_minutes(std::string_view text);

// SetTargetFocusSec on t: a forward count gets the plan 0; a countdown its target and plan from
// the box, or from tomato_length when the box holds no minutes. Returns the text to write back
// into the box in that case.
std::optional<std::string> set_target(core::Value& t, std::string_view box_text, const core::Value& tomato_length);

// What each timer button does in the current phase.
enum class StartStop { start, close, stop_focus };
StartStop start_stop_action(const core::Value& t);
enum class ExtendRest { start_forward, close, extend };
ExtendRest extend_rest_action(const core::Value& t);

// The first steps of a start, before the window shows the period: the forward marker and the
// focus item (a task gives its name and identity, a text itself and none). Returns the focus
// text. `task` is a task row or a text.
std::string add_focus_item(core::Value& t, const core::Value& task, bool is_tomato);
// The start instant, which is also the record's identity.
void stamp_start(core::Value& t, double now);

// The start/stop button during the focus or a forward count: the focus ends now; a forward count
// keeps the whole seconds it measured.
void stop_focus(core::Value& t, double now);
// The second timer button while a period runs: back to focusing, 300 seconds more. A forward
// count becomes a countdown that ends 300 seconds from now.
void extend(core::Value& t, double now);
// The close's completion of the record: the end, when the focus was still running, and the
// measured length of a forward count. An end before the start becomes the start. `now` is the
// period's own present instant (PeriodClock), not the wall clock's.
void finish(core::Value& t, double now);

// One tick: what the window shows and does. The tick writes only C_T_END into the record.
struct TickPlan {
    enum class Kind {
        counting,      // forward count or focus: progress, icon, title
        resting,       // break: title, icon, first-tick announcements, progress
        closed_short,  // below the rest threshold: close silently
        break_over,    // balloon, attention, alarm, close
    };
    Kind kind = Kind::counting;
    std::optional<uint32_t> progress_state;  // taskbar flags: 1 indeterminate, 4 error
    std::optional<std::pair<uint64_t, uint64_t>> progress_value;
    int64_t icon_past = 0, icon_target = 0;  // UpdateIcon's arguments
    std::optional<std::string> title;
    // The focus was ended by this very tick (the countdown reached its target), so the break is
    // announced: balloon, alarm, working dialog brought forward.
    bool first_break_tick = false;
    std::string break_clock;  // the break left, "5:00", for the balloon
};
TickPlan tick(core::Value& t, double now, const Settings& s, std::string_view focus_on);

// The whole minutes of the idle record's target, for the full taskbar bar at a close.
uint64_t close_progress_minutes(const core::Value& idle);

// What UpdateIcon shows: nothing (overlay removed, window icon in the tray) or the icon drawn
// from past and target, in the break form when inrest.
struct IconChoice {
    bool show = false;
    int64_t past = 0, target = 0;
    bool inrest = false;
};
IconChoice icon_choice(const core::Value& t, int64_t past, int64_t target);

}  // namespace timer
