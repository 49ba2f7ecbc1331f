#include "core/task_rules.h"

#include <optional>

#include "core/plan_time.h"

#include <wx/datetime.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/constants.h"
#include "core/helpers.h"

namespace core {

namespace {

// Non-text kinds in the plan slot (rows from older data or the service) count as not set.
// The stored form is read directly and compared as a wall-clock reading with today's 00:00:00:
// a sort reads every task's plan, and a time-zone lookup per task made that the costliest step.
// True when the plan starts after the midnight that begins today's date.
bool planned_after(const Value& plan, const wxDateTime& today) {
    const std::optional<Civil> start = parse_plan_time(plan);
    if (!start) return false;
    // A sort asks with one `today` for every task, and each local reading has the C library
    // look at the time-zone file: the last answer is kept.
    thread_local wxLongLong last_today;
    thread_local int64_t last_midnight = 0;
    thread_local bool have_last = false;
    if (!have_last || today.GetValue() != last_today) {
        last_midnight = civil_seconds(civil_of(today.GetDateOnly()));
        last_today = today.GetValue();
        have_last = true;
    }
    return civil_seconds(*start) > last_midnight;
}

// -1, 0 or 1 as the int i compares with d exactly; 2 when d is not a number.
int compare_int_float(const Value& i, double d) {
    if (std::isnan(d)) return 2;
    if (std::isinf(d)) return d > 0 ? -1 : 1;
    constexpr double two63 = 9223372036854775808.0;
    if (!i.is_big_int()) {
        if (d >= two63) return -1;
        if (d < -two63) return 1;
        int64_t x = i.as_int();
        double whole = std::trunc(d);
        auto t = int64_t(whole);
        if (x != t) return x < t ? -1 : 1;
        double frac = d - whole;
        return frac > 0 ? -1 : frac < 0 ? 1 : 0;
    }
    const BigInt& big = i.as_big();
    if (std::fabs(d) < two63) return big.negative() ? -1 : 1;
    // Beyond 2^53 every double is whole, so its exact decimal form is an integer.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 0);
    return big.compare(BigInt::from_decimal(std::string_view(buf, res.ptr - buf)));
}

bool greater(const Value& a, const Value& b) {
    if (a.is_int() && b.is_int()) {
        if (!a.is_big_int() && !b.is_big_int()) return a.as_int() > b.as_int();
        return a.to_big().compare(b.to_big()) > 0;
    }
    if (a.is_float() && b.is_float()) return a.as_float() > b.as_float();
    if (a.is_int()) return compare_int_float(a, b.as_float()) == 1;
    return compare_int_float(b, a.as_float()) == -1;
}

}  // namespace

Value rate_task(const Value& t) { return rate_task(t, wxDateTime::Today()); }

Value rate_task(const Value& t, const wxDateTime& today) {
    const Value& importance = slot(t, C_IMPORTANCE);
    const Value& urgency = slot(t, C_URGENCY);
    bool has_importance = is_digit_text(importance);
    bool has_urgency = is_digit_text(urgency);
    if (!has_importance && !has_urgency) return Value(0);

    // Digits beyond 9 (a foreign file, the service) count as 9, or they would lift a task past
    // the bands of pinned, on-hold and done tasks.
    auto level = [](const Value& v, bool is_digits) { return is_digits ? double(std::min<int64_t>(to_int(v), 9)) : 0.0; };
    double weight = level(importance, has_importance) * 1.2 + level(urgency, has_urgency);

    const Value& status = slot(t, C_TASK_STATUS);
    if (status.is_str()) {
        const std::string& s = status.as_str();
        if (s == C_STATUS_DONE) return Value(weight - 10000);
        if (s == C_STATUS_CANCELLED) return Value(weight - 5000);
        if (s == C_STATUS_ON_HOLD) return Value(weight - 1000);
    }
    if (planned_after(slot(t, C_PLAN_START), today)) weight -= 20000;
    // Any value but the empty text pins, whatever day it names.
    if (!is_empty_text(slot(t, C_MUST_TODAY))) weight += 1000;
    return Value(weight);
}

long GetTaskNumByUUID(const Value& tasks, std::string_view uuid) {
    const List& rows = tasks.items();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Value& id = slot(rows[i], C_UUID);
        if (id.is_str() && id.as_str() == uuid) return long(i);
    }
    return -1;
}

Value GetLastModifiedTime(const Value& tasks) {
    const Value* best = nullptr;
    for (const Value& row : tasks.items()) {
        const Value& stamp = slot(row, C_UPDATED_TIME);
        if (!stamp.is_number()) continue;
        // Only a strictly larger value replaces, so the first of equal largest stays.
        if (!best || greater(stamp, *best)) best = &stamp;
    }
    return best ? *best : Value(0);
}

}  // namespace core
