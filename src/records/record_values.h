// Reading focus records and tasks the way the record views need them: numbers that may be
// missing, local clock texts, whole minutes, and the tasks finished today.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace records {

// An int or float as a double; nothing for any other kind (bools included).
std::optional<double> number(const core::Value& v);

// Two record identities are the same: numbers by value (1 equals 1.0), anything else by kind
// and value.
bool same_id(const core::Value& a, const core::Value& b);

// The local time of epoch seconds (the fraction dropped toward the past) formatted with
// strftime; the empty text for a moment the calendar cannot hold.
std::string local_text(double epoch, const char* format);

// The local date "YYYY-MM-DD".
std::string local_date(double epoch);

// Seconds cut to whole seconds toward zero, then floor-divided by 60: -30.5 s is -1 minute.
int64_t whole_minutes(double seconds);

// The first n code points of a UTF-8 text (a cut never splits a character).
std::string first_chars(std::string_view utf8, size_t n);

// Every task, archived ones included, whose actual end begins with `today` ("YYYY-MM-DD") and
// whose status is "已完成", in the order of tasks.
std::vector<core::Value> tasks_done_today(const core::Value& tasks, std::string_view today);
// The same, read from every row (tasks_done_today keeps its last answer).
std::vector<core::Value> scan_done_today(const core::Value& tasks, std::string_view today);

}  // namespace records
