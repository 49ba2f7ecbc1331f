// Small helpers the whole program shares.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace core {

namespace fs = std::filesystem;

// An int passes through; a text of decimal digits gives its value (clamped to 64 bits); any
// other text gives 0. A bool, float, none or container throws std::logic_error.
int64_t to_int(const Value& x);

// Whole minutes as "1小时5分钟"; floor division, so -5 gives "-1小时55分钟"; 0 gives "0分钟".
std::string to_hours(int64_t minutes);

// Today's day stamp "%Y,%m,%d,0,0,0", or with "t" the local time "%Y,%m,%d,%H,%M,%S".
std::string str_today(std::optional<std::string_view> t = std::nullopt);
std::string str_today(std::optional<std::string_view> t, std::time_t now);

// The folder of the running executable, where every data file lives.
const fs::path& get_working_dir();
// The folder of the running executable, read afresh from /proc/self/exe.
fs::path executable_dir();
// Replaces the working folder (tests, and programs that run the window from another folder).
void set_working_dir(const fs::path& dir);
// A data file in the working folder.
fs::path data_path(std::string_view name);

// A shipped resource: below $_MEIPASS when that variable is set (an empty value gives the
// relative path itself), else below the working folder.
fs::path get_resource_path(const fs::path& relative);

// Decimal digits only, at least one (the "digit text" of the stored records).
bool is_digit_text(const Value& v);
bool is_digit_text(std::string_view s);
// Without these a std::string or a literal would fit both overloads above.
inline bool is_digit_text(const std::string& s) { return is_digit_text(std::string_view(s)); }
inline bool is_digit_text(const char* s) { return is_digit_text(std::string_view(s)); }

// Python-style floor division and modulo (rounding toward minus infinity).
inline int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
inline int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

// A new random (version 4) UUID, 36 lower-case characters.
std::string new_uuid4();

// Epoch seconds of a local date-time (daylight saving from the system rules); nullopt when the
// fields do not name a valid time.
std::optional<double> local_to_epoch(int year, int month, int day, int hour, int minute, int second);
// The same, where the clocks go back and the reading names two instants: the one nearer `near`.
// mktime alone picks by its own last call, so a reading shown from an instant of the repeated hour
// could come back as the other one.
std::optional<double> local_to_epoch_near(int year, int month, int day, int hour, int minute, int second,
                                          double near);
// Epoch seconds of the local midnight that starts the day containing now.
double local_midnight(std::time_t now);

}  // namespace core
