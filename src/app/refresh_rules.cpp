/*
 * Decides what a refresh does from values passed in: the record's phase picks the button labels,
 * the whole second picks the periodic steps, and the change and sync times tell when a push is
 * due. ResumeTimes carries parsed dates from one check to the next; release_on_hold calls its
 * begin before any lookup, so a changed zone offset empties it first.
 */
#include "app/refresh_rules.h"

#include <cmath>
#include <utility>

#include <wx/datetime.h>

#include "core/constants.h"
#include "core/helpers.h"
#include "core/plan_time.h"

namespace refresh {
namespace {

bool number_equals(const core::Value& v, double x) { return v.is_number() && v.to_double() == x; }

// Whole seconds of a stored stamp, truncated toward zero and kept inside 64 bits.
int64_t whole_seconds(const core::Value& v) {
    if (v.is_int()) return v.as_int_clamped();
    const double d = std::trunc(v.to_double());
    // Written as negations so that NaN, which fails every comparison, also takes the lower limit
    // instead of reaching the cast. The halved limits leave room for the subtraction in sync_due.
    if (!(d > -9.0e18)) return INT64_MIN / 2;
    if (!(d < 9.0e18)) return INT64_MAX / 2;
    return static_cast<int64_t>(d);
}

}  // namespace

Phase phase_of(const core::Value& t) {
    using namespace core;
    if (slot(t, C_T_START).is_none()) return Phase::idle;
    // Comes before the end stamp is looked at, so a record with duration -1 stays forward even
    // once it has an end.
    if (number_equals(slot(t, C_T_DURATION), -1)) return Phase::forward;
    if (slot(t, C_T_END).is_none()) return Phase::focusing;
    if (number_equals(slot(t, C_T_DURATION), 0)) return Phase::zero_target_over;
    return Phase::rest;
}

ButtonLabels button_labels(Phase phase, std::string_view clock_symbol) {
    const std::string forward = std::string("正向计时") + std::string(clock_symbol);
    const std::string more = "多坚持5分钟";
    switch (phase) {
        case Phase::idle: return {std::nullopt, forward};
        case Phase::forward: return {"停止", more};
        case Phase::focusing: return {std::nullopt, more};
        case Phase::zero_target_over: return {"停止", forward};
        case Phase::rest: return {std::nullopt, more};
    }
    return {std::nullopt, forward};
}

Steps steps_for(int64_t int_now, bool real_tick, bool keep_sync) {
    Steps s;
    s.redraw = real_tick && core::floor_mod(int_now, 3) == 0;
    s.collect_sync = real_tick && keep_sync;
    s.release_on_hold = core::floor_mod(int_now, 10) == 0;
    return s;
}

// With last_sync 1000.7, a change at 1000 counts and one at 999 does not. A last_sync of 0 skips
// the same-second rule, so a stamp of 0 is no change.
bool changed_since_sync(const core::Value& newest_change, double last_sync) {
    if (!newest_change.is_number()) return false;
    const double change = newest_change.to_double();
    // Stamps are whole seconds and the sync time is not: a change in the second the sync began
    // may have come after its copies were taken.
    return change > last_sync || (last_sync > 0 && change >= std::floor(last_sync));
}

bool sync_due(int64_t int_now, const core::Value& newest_change, double last_sync) {
    if (!changed_since_sync(newest_change, last_sync)) return false;
    // For a change at 1000, second 1060 gives 60 and is due, 1065 is not, 1100 wraps to 0, and
    // 1160 gives 60 again.
    const int64_t after = core::floor_mod(int_now - whole_seconds(newest_change), 100);
    return after > 59 && after < 91 && after % 10 == 0;
}

namespace {

std::optional<wxLongLong> parse_resume(const std::string& text) {
    wxDateTime when;
    if (!when.ParseISOCombined(wxString::FromUTF8(text), 'T')) return std::nullopt;
    return when.GetValue();
}

}  // namespace

void ResumeTimes::begin(int64_t now) {
    // The local wall clock's lead over UTC at now.
    const long offset = static_cast<long>(core::civil_seconds(core::civil_of(wxDateTime(static_cast<time_t>(now)))) - now);
    // The size is looked at only here, so one check may grow the map past 4096 before the next
    // empties it.
    if (offset != offset_ || known_.size() > 4096) {
        known_.clear();
        offset_ = offset;
    }
}

std::optional<wxLongLong> ResumeTimes::of(const std::string& text) {
    auto it = known_.find(text);
    // A text that cannot be parsed is kept as nullopt, so it is not parsed again at each check.
    if (it == known_.end()) it = known_.emplace(text, parse_resume(text)).first;
    return it->second;
}

bool release_on_hold(core::Value& tasks, int64_t now, ResumeTimes* times) {
    using namespace core;
    if (!tasks.is_sequence()) return false;
    const wxDateTime current(static_cast<time_t>(now));
    if (times) times->begin(now);
    bool changed = false;
    // Rows are read first and taken for writing only when one is released.
    const List& rows = std::as_const(tasks).items();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Value& task = rows[i];
        const Value& status = slot(task, C_TASK_STATUS);
        if (!status.is_str() || status.as_str() != C_STATUS_ON_HOLD) continue;
        const Value& resume = slot(task, C_PENDING_TO);
        if (!resume.is_str() || resume.as_str().empty()) continue;
        const std::optional<wxLongLong> when = times ? times->of(resume.as_str()) : parse_resume(resume.as_str());
        // An unreadable date leaves the task on hold, and a date equal to now waits for a later
        // check.
        if (!when || !(*when < current.GetValue())) continue;
        Value& writable = tasks.items()[i];
        set_slot(writable, C_TASK_STATUS, Value(C_STATUS_TODO));
        set_slot(writable, C_PENDING_TO, Value(""));
        changed = true;
    }
    return changed;
}

}  // namespace refresh
