/*
 * Holds the rules of the focus timer and what its display shows at each moment. The record t
 * carries the state: phase_of reads it back from the start, end and duration slots, and the other
 * functions move it on by writing them. A duration equal to FORWARD marks an open-ended count, so
 * add_focus_item has to set it before set_target looks for it. tick ends a focus whose target is
 * reached and returns a plan for its caller to act on. No clock is read here; the time comes in as
 * now.
 */
#include "timer/focus_period.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/constants.h"
#include "core/helpers.h"
#include "core/json.h"

namespace timer {

namespace {

using core::Value;

// Far beyond any real period, far below overflow of the sums made from it.
constexpr int64_t SECONDS_BOUND = 4'000'000'000'000'000;
// Keeps m * 10 + digit and m * 60 far inside 64 bits.
constexpr int64_t MINUTES_BOUND = 1'000'000'000;
constexpr int64_t DEFAULT_TOMATO_MINUTES = 25;

bool number_is(const Value& v, double x) { return v.is_number() && v.to_double() == x; }

double number_or(const Value& v, double fallback) { return v.is_number() ? v.to_double() : fallback; }

int64_t bounded(double d) {
    // NaN has to go first: clamp would let it through, and casting it to an integer is undefined.
    if (std::isnan(d)) return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(d), double(-SECONDS_BOUND), double(SECONDS_BOUND)));
}

const Value* find(const Value& settings, std::string_view key) {
    return settings.is_dict() ? settings.as_dict().find(key) : nullptr;
}

bool flag(const Value& settings, std::string_view key, bool fallback) {
    const Value* v = find(settings, key);
    // A missing key gives the fallback; a value of any kind that is present counts by its
    // truthiness.
    return v ? core::truthy(*v) : fallback;
}

// Minutes as stored; a bool counts as 0 or 1, as arithmetic on it does.
double minutes(const Value& settings, std::string_view key, double fallback) {
    const Value* v = find(settings, key);
    if (!v) return fallback;
    // A value of another kind, such as a text, or a float that is infinite or NaN keeps the
    // fallback.
    double m = fallback;
    if (v->is_int())
        m = double(v->as_int_clamped(-MINUTES_BOUND, MINUTES_BOUND));
    else if (v->is_float() && std::isfinite(v->as_float()))
        m = v->as_float();
    else if (v->is_bool())
        m = v->as_bool() ? 1 : 0;
    return std::clamp(m, double(-MINUTES_BOUND), double(MINUTES_BOUND));
}

// The comparison is by numeric value, so the marker is recognised whether it is stored as an int
// or a float.
bool forward(const Value& t) { return number_is(core::slot(t, core::C_T_DURATION), double(FORWARD)); }

double start_of(const Value& t) { return number_or(core::slot(t, core::C_T_START), 0); }

// tomato_length as the target when the box holds no minutes: seconds in the stored kind, and the
// text the box then shows.
std::pair<Value, std::string> fallback_target(const Value& tomato_length) {
    // The kind is kept: an int 25 gives the int 1500 and "25", a float 0.5 gives the float 30.0.
    if (tomato_length.is_int()) {
        const int64_t m = tomato_length.as_int_clamped(-MINUTES_BOUND, MINUTES_BOUND);
        return {Value(m * 60), std::to_string(m)};
    }
    if (tomato_length.is_float() && std::isfinite(tomato_length.as_float())) {
        const double m = std::clamp(tomato_length.as_float(), double(-MINUTES_BOUND), double(MINUTES_BOUND));
        return {Value(m * 60), core::json::format_float(m)};
    }
    if (tomato_length.is_str()) {
        const int64_t m = std::min(core::to_int(tomato_length), MINUTES_BOUND);
        return {Value(m * 60), std::to_string(m)};
    }
    return {Value(DEFAULT_TOMATO_MINUTES * 60), std::to_string(DEFAULT_TOMATO_MINUTES)};
}

// Progress values are unsigned, so a negative count must become 0 rather than wrap to a huge
// number.
uint64_t unsigned_count(int64_t n) { return n < 0 ? 0 : uint64_t(n); }

}  // namespace

Settings read_settings(const Value& s) {
    // Each default in Settings is passed as the fallback for its own key, so an empty or non-dict
    // value yields the defaults.
    Settings r;
    r.count_down_in_task_bar = flag(s, "count_down_in_task_bar", r.count_down_in_task_bar);
    r.left2right_bar = flag(s, "left2right_bar", r.left2right_bar);
    r.break_length = minutes(s, "break_length", r.break_length);
    r.ratio_based_break = flag(s, "ratio_based_break", r.ratio_based_break);
    r.tomato_length = minutes(s, "tomato_length", r.tomato_length);
    r.min_rest_focus = minutes(s, "min_rest_focus", r.min_rest_focus);
    r.task_bar = flag(s, "task_bar", r.task_bar);
    r.tomato_working_dlg = flag(s, "tomato_working_dlg", r.tomato_working_dlg);
    r.min2tray = flag(s, "min2tray", r.min2tray);
    return r;
}

Phase phase_of(const Value& t) {
    // The end is tested before the start, so a record with an end is at rest even if it has no
    // start.
    const bool ended = !core::slot(t, core::C_T_END).is_none();
    if (ended) return Phase::rest;
    if (core::slot(t, core::C_T_START).is_none()) return Phase::idle;
    return forward(t) ? Phase::forward : Phase::focusing;
}

int64_t whole_seconds(const Value& v) {
    if (v.is_int()) return v.as_int_clamped(-SECONDS_BOUND, SECONDS_BOUND);
    if (v.is_float()) return bounded(v.as_float());
    return 0;
}

std::string clock_text(int64_t n) {
    // Flooring keeps rest within 0 to 3599 for negative n too: 3725 gives " 1:02:05", and -5 gives
    // " -1:59:55", that is, minus one hour plus 59:55.
    const int64_t hours = core::floor_div(n, 3600);
    const int rest = static_cast<int>(core::floor_mod(n, 3600));
    char buf[40];
    if (hours != 0)
        std::snprintf(buf, sizeof buf, " %lld:%02d:%02d", static_cast<long long>(hours), rest / 60, rest % 60);
    else
        std::snprintf(buf, sizeof buf, " %02d:%02d", rest / 60, rest % 60);
    return buf;
}

std::string break_clock(int64_t n) {
    // The modulo keeps rest below 3600, so the text is at most "59:59" and fits buf; 65 gives
    // "1:05".
    const int rest = static_cast<int>(core::floor_mod(n, 3600));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", rest / 60, rest % 60);
    return buf;
}

int64_t break_seconds(const Settings& s, bool zero_target, int64_t focused) {
    double break_time = s.break_length * 60;
    // The break grows with the time focused: with a break of 5, a tomato of 25 and 3000 s focused
    // it is 5 / 25 * 3000 = 600 s. A tomato length of 0 would divide by zero, so it keeps the
    // fixed break, as does a zero target.
    if (s.ratio_based_break && !zero_target && s.tomato_length != 0)
        break_time = (((1.0 * break_time) / 60) / s.tomato_length) * double(focused);
    return bounded(break_time);
}

double rest_threshold(double plan, double min_rest_focus) {
    const double least = min_rest_focus * 60;
    // The smaller of the two applies, so a short plan can still earn its break: with a minimum of
    // 5 minutes, a plan of 120 s needs 120 and one of 1500 s needs 300. A plan of 0, as in a
    // forward count, leaves the minimum alone.
    return (least < plan || plan <= 0) ? least : plan;
}

// Adding 59 before the floor rounds up: with a target of 1500, 1 s past still shows 25, and 60 s
// past shows 24.
int64_t icon_minutes(int64_t past, int64_t target) { return core::floor_div(target - past + 59, 60); }

std::optional<int64_t> box_minutes(std::string_view text) {
    // An empty box has to be told apart from "0", which is a valid target of no minutes.
    if (text.empty()) return std::nullopt;
    int64_t m = 0;
    for (size_t i = 0; i < text.size();) {
        int digit = -1;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= '0' && c <= '9') {
            digit = c - '0';
            i += 1;
        } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBC) {
            // U+FF10 to U+FF19, the full-width digits.
            const auto last = static_cast<unsigned char>(text[i + 2]);
            // Any other character with these two lead bytes leaves digit at -1 and is rejected
            // below. The bytes EF BC 91 give 1.
            if (last >= 0x90 && last <= 0x99) digit = last - 0x90;
            i += 3;
        }
        if (digit < 0) return std::nullopt;
        // Capping at every digit, not just at the end, keeps a long run of digits from
        // overflowing.
        m = std::min(m * 10 + digit, MINUTES_BOUND);
    }
    return m;
}

std::optional<std::string> set_target(Value& t, std::string_view box_text, const Value& tomato_length) {
    // The FORWARD marker in the duration must survive, so only the planned duration is cleared,
    // and the box keeps its text.
    if (forward(t)) {
        core::set_slot(t, core::C_T_PLAN_DURATION, Value(0));
        return std::nullopt;
    }
    std::optional<std::string> write_back;
    Value seconds;
    if (const auto m = box_minutes(box_text)) {
        seconds = Value(*m * 60);
    } else {
        auto [secs, text] = fallback_target(tomato_length);
        seconds = secs;
        // Set only when the box held no usable minutes, so a returned text means that the box
        // should now show it.
        write_back = text;
    }
    core::set_slot(t, core::C_T_DURATION, seconds);
    core::set_slot(t, core::C_T_PLAN_DURATION, seconds);
    return write_back;
}

StartStop start_stop_action(const Value& t) {
    if (core::slot(t, core::C_T_START).is_none()) return StartStop::start;
    // A zero target has no focus left to stop, and an ended record is already in its break, so
    // both close.
    if (number_is(core::slot(t, core::C_T_DURATION), 0) || !core::slot(t, core::C_T_END).is_none())
        return StartStop::close;
    return StartStop::stop_focus;
}

ExtendRest extend_rest_action(const Value& t) {
    if (core::slot(t, core::C_T_START).is_none()) return ExtendRest::start_forward;
    // A zero duration closes even when the focus has no end yet; any other started record, running
    // or resting, can be extended.
    if (number_is(core::slot(t, core::C_T_DURATION), 0)) return ExtendRest::close;
    return ExtendRest::extend;
}

std::string add_focus_item(Value& t, const Value& task, bool is_tomato) {
    if (!is_tomato) core::set_slot(t, core::C_T_DURATION, Value(FORWARD));
    // Whatever else the slot holds is replaced by an empty list, so that the append below has a
    // list to go to.
    if (!core::slot(t, core::C_T_TASK_UUID).is_list()) core::set_slot(t, core::C_T_TASK_UUID, Value::list());
    // items is not stored back, so the appends rely on a copied Value sharing its list with the
    // record.
    Value items = t[core::C_T_TASK_UUID];  // the record's own list
    if (task.is_sequence()) {
        const Value& name = core::slot(task, core::C_TASK_NAME);
        // A name that is not a text is still stored as it is, but the returned text is then empty.
        items.push_back(Value::list({name, core::slot(task, core::C_UUID)}));
        return name.is_str() ? name.as_str() : std::string();
    }
    const Value text = task.is_str() ? task : Value("");
    // A bare text has no task behind it, so None takes the place of the uuid.
    items.push_back(Value::list({text, Value()}));
    return text.as_str();
}

void stamp_start(Value& t, double now) {
    core::set_slot(t, core::C_T_START, Value(now));
    core::set_slot(t, core::C_T_ID, Value(now));
}

void stop_focus(Value& t, double now) {
    core::set_slot(t, core::C_T_END, Value(now));
    // The measured length overwrites the FORWARD marker, so from here on the record reads as an
    // ordinary focus.
    if (forward(t)) core::set_slot(t, core::C_T_DURATION, Value(bounded(now - start_of(t))));
}

void extend(Value& t, double now) {
    // Clearing the end takes the record out of its break and back to focusing.
    core::set_slot(t, core::C_T_END, Value());
    const Value& d = core::slot(t, core::C_T_DURATION);
    Value longer;
    if (forward(t))
        longer = Value(bounded(now - start_of(t)) + EXTENSION);
    else if (d.is_float())
        longer = Value(d.as_float() + double(EXTENSION));
    else
        longer = Value(whole_seconds(d) + EXTENSION);
    // d refers to the slot written here, so the new length is worked out in full beforehand. A
    // forward count turns into one with a target: the time so far plus EXTENSION.
    core::set_slot(t, core::C_T_DURATION, longer);
}

void finish(Value& t, double now) {
    // An end set earlier, by stop_focus or tick, is kept: closing during the break must not
    // lengthen the focus.
    if (core::slot(t, core::C_T_END).is_none()) core::set_slot(t, core::C_T_END, Value(now));
    // A stored record never ends before it starts, whatever the clocks did meanwhile.
    const Value& start = core::slot(t, core::C_T_START);
    const Value& end = core::slot(t, core::C_T_END);
    if (start.is_number() && end.is_number() && end.to_double() < start.to_double())
        core::set_slot(t, core::C_T_END, Value(start.to_double()));
    // This comes after the end is corrected: a start of 1000 and an end of 990 have become 1000
    // and 1000, giving a duration of 0.
    if (forward(t)) {
        const double stop = number_or(core::slot(t, core::C_T_END), now);
        core::set_slot(t, core::C_T_DURATION, Value(bounded(stop - start_of(t))));
    }
}

TickPlan tick(Value& t, double now, const Settings& s, std::string_view focus_on) {
    using Kind = TickPlan::Kind;
    TickPlan plan;
    const double start = start_of(t);
    const int64_t past = bounded(now - start);
    const Value& duration = core::slot(t, core::C_T_DURATION);
    std::string item(" ");
    item += focus_on;

    // A forward count has no target, so a tick never ends it; the bar is held at full.
    if (forward(t)) {
        plan.progress_state = 4;
        plan.progress_value = {10, 10};
        plan.icon_past = past;
        if (s.count_down_in_task_bar) plan.title = clock_text(past).append(item);
        return plan;
    }
    // Equality already ends the focus: for 1500 s, the tick at 1499 still shows one second left
    // and the tick at 1500 goes on to the break. A duration that is not a number counts as 0 and
    // ends at once.
    if (core::slot(t, core::C_T_END).is_none() && number_or(duration, 0) > double(past)) {
        const int64_t target = whole_seconds(duration);
        const int64_t left = target - past;
        plan.progress_state = 4;
        plan.progress_value = s.left2right_bar ? std::pair(unsigned_count(past), unsigned_count(target))
                                               : std::pair(unsigned_count(left), unsigned_count(target));
        plan.icon_past = past;
        if (s.count_down_in_task_bar) plan.title = clock_text(left).append(item);
        return plan;
    }

    // The focus is over: reached by this tick, or ended earlier by a button.
    const bool ended_now = core::slot(t, core::C_T_END).is_none();
    if (ended_now) core::set_slot(t, core::C_T_END, Value(now));
    const int64_t focused = bounded(number_or(core::slot(t, core::C_T_END), now) - start);
    const int64_t break_time = break_seconds(s, number_is(duration, 0), focused);
    // The break runs from the end of the focus: with 1500 s focused, a break of 300 and 1560 s
    // past, 300 - 60 = 240 s remain, shown as "4:00".
    const int64_t to_rest = std::max<int64_t>(0, break_time - (past - focused));
    const double threshold = rest_threshold(number_or(core::slot(t, core::C_T_PLAN_DURATION), 0), s.min_rest_focus);

    // Tested before the break, so too short a focus closes as short even when no break time is
    // left. The negated form also sends a NaN threshold here.
    if (!(double(focused) >= threshold)) {
        plan.kind = Kind::closed_short;
        return plan;
    }
    if (to_rest == 0) {
        plan.kind = Kind::break_over;
        return plan;
    }
    plan.kind = Kind::resting;
    plan.break_clock = break_clock(to_rest);
    plan.title = std::string("休息 ").append(plan.break_clock);
    plan.icon_past = past - focused;
    plan.icon_target = break_time;
    plan.first_break_tick = ended_now;
    // The first four seconds of the break use a state of their own with no value; after that the
    // bar follows the break.
    if (past < focused + 4)
        plan.progress_state = 1;
    else if (s.left2right_bar)
        plan.progress_value = {unsigned_count(break_time - to_rest), unsigned_count(break_time)};
    else
        plan.progress_value = {unsigned_count(to_rest), unsigned_count(break_time)};
    return plan;
}

uint64_t close_progress_minutes(const Value& idle) {
    // Rounds down to whole minutes, so 1559 s gives 25, and a negative duration gives 0.
    return unsigned_count(core::floor_div(whole_seconds(core::slot(idle, core::C_T_DURATION)), 60));
}

IconChoice icon_choice(const Value& t, int64_t past, int64_t target) {
    switch (phase_of(t)) {
        case Phase::idle:
            return {};
        case Phase::forward:
            // With a target of 0 and past negated, icon_minutes counts upwards: 61 s gives (0 + 61
            // + 59) / 60 = 2.
            return {true, -past, 0, false};
        case Phase::focusing:
            return {true, past, whole_seconds(core::slot(t, core::C_T_DURATION)), false};
        case Phase::rest:
            // Without a positive break length there is nothing to count, so the empty choice is
            // returned, as when idle.
            return target > 0 ? IconChoice{true, past, target, true} : IconChoice{};
    }
    return {};
}

}  // namespace timer
