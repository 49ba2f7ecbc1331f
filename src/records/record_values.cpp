/*
 * Converts loosely typed record values into numbers, identities, clock texts and task lists,
 * giving nothing, zero or an empty text where a value does not fit. The functions are stateless
 * except tasks_done_today, which keeps its last answer per thread and calls scan_done_today when
 * the day or the rows have changed.
 */
#include "records/record_values.h"

#include <cmath>
#include <ctime>

#include "core/constants.h"
#include "core/helpers.h"
#include "core/rows_watch.h"

namespace records {

std::optional<double> number(const core::Value& v) {
    if (!v.is_number()) return std::nullopt;
    return v.to_double();
}

bool same_id(const core::Value& a, const core::Value& b) {
    const std::optional<double> x = number(a), y = number(b);
    // Reached with two numbers only; a number against a text falls through to the plain
    // comparison.
    if (x && y) return *x == *y;
    return a == b;
}

std::string local_text(double epoch, const char* format) {
    // Beyond this a time_t or the year field overflows; no record holds such a time.
    constexpr double limit = 1e14;
    if (!std::isfinite(epoch) || std::fabs(epoch) > limit) return {};
    // floor and not a plain cast, which would move -0.5 up to 0 instead of down to -1.
    const std::time_t t = static_cast<std::time_t>(std::floor(epoch));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    char buf[64];
    // strftime returns 0 when the result does not fit, leaving buf unspecified; building the
    // string from n then gives an empty text.
    const size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

std::string local_date(double epoch) { return local_text(epoch, "%Y-%m-%d"); }

int64_t whole_minutes(double seconds) {
    constexpr double limit = 1e15;
    // fmin would return the limit for NaN, so NaN has to be caught before it.
    if (std::isnan(seconds)) return 0;
    const double whole = std::trunc(std::fmax(-limit, std::fmin(limit, seconds)));
    return core::floor_div(static_cast<int64_t>(whole), 60);
}

std::string first_chars(std::string_view utf8, size_t n) {
    size_t end = 0;
    for (size_t count = 0; end < utf8.size(); ++end) {
        const bool lead = (static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80;
        // Stops at the first byte of character n + 1, so the continuation bytes of character n are
        // still taken.
        if (lead && count++ == n) break;
    }
    return std::string(utf8.substr(0, end));
}

std::vector<core::Value> tasks_done_today(const core::Value& tasks, std::string_view today) {
    // The time bar and the summary ask every third second, with the same tasks mostly: the last
    // answer stands while the day and every task row do.
    thread_local core::RowsWatch seen;
    thread_local std::string seen_today;
    thread_local std::vector<core::Value> seen_done;
    const bool same_day = seen_today == today;
    // seen.same comes first so that it runs on every call, also on a new day: it is the one place
    // where the watch gets to see the current rows.
    if (seen.same(tasks) && same_day) return seen_done;
    seen_today = today;
    seen_done = scan_done_today(tasks, today);
    return seen_done;
}

std::vector<core::Value> scan_done_today(const core::Value& tasks, std::string_view today) {
    std::vector<core::Value> done;
    if (!tasks.is_sequence()) return done;
    for (const core::Value& task : tasks.items()) {
        if (!task.is_sequence()) continue;
        const core::Value& end = core::slot(task, core::C_ACTUAL_END);
        // Rows that pass have a text as their actual end, which lets callers use as_str() on that
        // slot without asking again.
        if (!end.is_str() || !end.as_str().starts_with(today)) continue;
        const core::Value& status = core::slot(task, core::C_TASK_STATUS);
        if (status.is_str() && status.as_str() == "已完成") done.push_back(task);
    }
    return done;
}

}  // namespace records
