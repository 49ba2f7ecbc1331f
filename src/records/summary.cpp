/*
 * Builds the status label and the tooltip from one pass over today's records and one over the
 * tasks finished today. Each record and task becomes a complete line in a shared vector, and
 * sorting that vector merges the two kinds by clock time. The seconds are summed along the way for
 * the label, which also names the running period when it has a length.
 */
#include "records/summary.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/constants.h"
#include "core/helpers.h"
#include "records/record_values.h"

namespace records {

namespace {

struct Span {
    double start = 0, end = 0;
};

// A record's start and end; a missing end counts as no time at all.
Span span_of(const core::Value& rec) {
    const double start = number(core::slot(rec, core::C_T_START)).value_or(0);
    // A missing end falls back to the start and not to 0, so the span is 0 and not a large
    // negative number.
    return {start, number(core::slot(rec, core::C_T_END)).value_or(start)};
}

// Seconds of the running period: 0 when idle, up to now while it focuses, up to its end after.
double current_seconds(const core::Value& curr_tomato, double now) {
    const std::optional<double> start = number(core::slot(curr_tomato, core::C_T_START));
    if (!start) return 0;
    const core::Value& end = core::slot(curr_tomato, core::C_T_END);
    // Unlike in span_of, an end of none means still running here, so the length grows with now.
    if (end.is_none()) return now - *start;
    return number(end).value_or(*start) - *start;
}

std::string item_text(const core::Value& item) {
    if (!item.is_sequence() || item.size() == 0) return {};
    const core::Value& text = item[0];
    return text.is_str() ? text.as_str() : std::string();
}

std::string record_line(const core::Value& rec) {
    const Span s = span_of(rec);
    char minutes[32];
    // Padded to four places so that the minutes line up: 09:05 to 09:30 gives "  25".
    std::snprintf(minutes, sizeof minutes, "%4lld", static_cast<long long>(whole_minutes(s.end - s.start)));
    std::string line = local_text(s.start, "%H:%M - ") + local_text(s.end, "%H:%M   ") + minutes + "分钟  ";
    const core::Value& items = core::slot(rec, core::C_T_TASK_UUID);
    const size_t n = items.is_sequence() ? items.size() : 0;
    if (n == 1) line += item_text(items[0]);
    if (n >= 2) line += "*多项任务*";
    return line + "\n";
}

std::string task_line(const core::Value& task) {
    // as_str() needs no check because tasks_done_today lets through only rows whose end is a text.
    const std::string& end = core::slot(task, core::C_ACTUAL_END).as_str();
    // "2024-05-01T14:30:00" gives "14:30". Without a T the clock is empty, and the line starts
    // with a blank, which sorts before the digits.
    const size_t t = end.find('T');
    const std::string clock = t == std::string::npos ? std::string() : first_chars(end.substr(t + 1), 5);
    const core::Value& name = core::slot(task, core::C_TASK_NAME);
    return clock + " - ✔完成" + (name.is_str() ? name.as_str() : std::string()) + "\n";
}

}  // namespace

DaySummary day_summary(const core::Value& today_records, const core::Value& tasks, const core::Value& curr_tomato,
                       double now, double period_now) {
    const std::vector<core::Value> done = tasks_done_today(tasks, local_date(now));
    std::vector<std::string> lines;
    double total = 0;
    size_t count = 0;
    if (today_records.is_sequence()) {
        for (const core::Value& rec : today_records.items()) {
            const Span s = span_of(rec);
            // Added up in seconds and cut to minutes once at the end: two records of 90 s count as
            // 3 minutes in the label, though each line shows 1.
            total += s.end - s.start;
            lines.push_back(record_line(rec));
            ++count;
        }
    }
    for (const core::Value& task : done) lines.push_back(task_line(task));

    DaySummary out;
    const std::string day = "今日专注" + std::to_string(count) + "次（" + core::to_hours(whole_minutes(total)) +
                            "），完成了" + std::to_string(done.size()) + "个任务";
    const double current = current_seconds(curr_tomato, period_now);
    // Tested in seconds, before the cut to minutes, so a period that has run for 10 s already gets
    // its own sentence.
    out.label = current != 0 ? " 此次专注了" + core::to_hours(whole_minutes(current)) + "。" + day : " " + day;

    // Byte order of UTF-8 is code-point order, so the lines run by their leading clock time.
    std::sort(lines.begin(), lines.end());
    // The lines carry their own line breaks, so joining them needs no separator.
    for (const std::string& line : lines) out.tooltip += line;
    if (out.tooltip.empty()) out.tooltip = "尚未专注过";
    return out;
}

}  // namespace records
