#include "core/helpers.h"

#include <openssl/rand.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace core {

int64_t to_int(const Value& x) {
    if (x.is_int()) return x.as_int_clamped();
    if (!x.is_str()) throw std::logic_error(std::string("to_int: expected an int or a text, got ") + x.kind_name());
    const std::string& s = x.as_str();
    if (!is_digit_text(s)) return 0;
    // A digit text read from a file may be of any length; saturate rather than wrap.
    int64_t v = 0;
    for (char c : s) {
        int d = c - '0';
        if (v > (INT64_MAX - d) / 10) return INT64_MAX;
        v = v * 10 + d;
    }
    return v;
}

std::string to_hours(int64_t minutes) {
    int64_t h = floor_div(minutes, 60);
    int64_t r = minutes - 60 * h;
    std::string out;
    if (h != 0) out += std::to_string(h) + "小时";
    if (r != 0) out += std::to_string(r) + "分钟";
    return out.empty() ? "0分钟" : out;
}

std::string str_today(std::optional<std::string_view> t) { return str_today(t, std::time(nullptr)); }

std::string str_today(std::optional<std::string_view> t, std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    // The day stamp keeps literal single zeros: readers parse it back as six integers.
    const char* pattern = (t && *t == "t") ? "%Y,%m,%d,%H,%M,%S" : "%Y,%m,%d,0,0,0";
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

fs::path executable_dir() {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

namespace {

fs::path& working_dir() {
    static fs::path dir = executable_dir();
    return dir;
}

}  // namespace

const fs::path& get_working_dir() { return working_dir(); }

void set_working_dir(const fs::path& dir) { working_dir() = dir; }

fs::path data_path(std::string_view name) { return get_working_dir() / fs::path(name); }

fs::path get_resource_path(const fs::path& relative) {
    // Looked up at each call: a frozen bundle sets the variable before the program starts.
    if (const char* bundle = std::getenv("_MEIPASS")) return fs::path(bundle) / relative;
    return get_working_dir() / relative;
}

bool is_digit_text(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool is_digit_text(const Value& v) { return v.is_str() && is_digit_text(v.as_str()); }

std::string new_uuid4() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("new_uuid4: no random bytes available");
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 0x0F];
    }
    return out;
}

namespace {

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// mktime of a local reading; isdst as mktime takes it (-1: let the zone decide).
std::optional<std::time_t> make_time(int year, int month, int day, int hour, int minute, int second, int isdst) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = isdst;
    tm.tm_wday = -1;  // mktime fills it on success; -1 alone is a valid result
    const std::time_t t = std::mktime(&tm);
    if (t == std::time_t(-1) && tm.tm_wday == -1) return std::nullopt;
    return t;
}

}  // namespace

std::optional<double> local_to_epoch(int year, int month, int day, int hour, int minute, int second) {
    // The fields are checked here rather than by comparing mktime's normalised result: a clock
    // time inside the spring-forward gap is a valid reading that mktime legitimately moves.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > days_in_month(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    const std::optional<std::time_t> t = make_time(year, month, day, hour, minute, second, -1);
    if (!t) return std::nullopt;
    return double(*t);
}

std::optional<double> local_to_epoch_near(int year, int month, int day, int hour, int minute, int second,
                                          double near) {
    const std::optional<double> any = local_to_epoch(year, month, day, hour, minute, second);
    if (!any) return std::nullopt;
    const auto shows_the_reading = [&](std::time_t t) {
        std::tm tm{};
        return localtime_r(&t, &tm) && tm.tm_year == year - 1900 && tm.tm_mon == month - 1 && tm.tm_mday == day &&
               tm.tm_hour == hour && tm.tm_min == minute && tm.tm_sec == second;
    };
    double best = *any;
    // Standard time and summer time each give their instant for the reading; only those that the
    // clock really shows count (in the gap of spring neither does, and the first answer stands).
    for (int dst : {0, 1}) {
        const std::optional<std::time_t> t = make_time(year, month, day, hour, minute, second, dst);
        if (t && shows_the_reading(*t) && std::fabs(double(*t) - near) < std::fabs(best - near)) best = double(*t);
    }
    return best;
}

double local_midnight(std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return double(std::mktime(&tm));
}

}  // namespace core
