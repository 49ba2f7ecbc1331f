/*
 * Turns stored plan-time text into calendar fields, and those fields into a count of seconds that
 * can be compared or subtracted. parse_plan_time tries the fixed-width reader first and builds a
 * wxDateTime only when that declines. Both routes end in a Civil, which civil_seconds converts by
 * integer arithmetic alone, with no time zone involved.
 */
#include "core/plan_time.h"

#include <wx/datetime.h>

#include <string>

namespace core {

namespace {

int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Does no bounds check: parse_strict must have confirmed the 19 characters first.
bool digits(const std::string& s, size_t at, size_t n, int& out) {
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Only readings that wxDateTime accepts as well: valid fields in the exact 19-character form.
std::optional<Civil> parse_strict(const std::string& s) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    Civil c;
    if (!digits(s, 0, 4, c.year) || !digits(s, 5, 2, c.month) || !digits(s, 8, 2, c.day) ||
        !digits(s, 11, 2, c.hour) || !digits(s, 14, 2, c.minute) || !digits(s, 17, 2, c.second))
        return std::nullopt;
    // The month test must precede days_in_month, which indexes its table with month - 1.
    if (c.year < 1000 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > days_in_month(c.year, c.month) ||
        c.hour > 23 || c.minute > 59 || c.second > 59)
        return std::nullopt;
    return c;
}

}  // namespace

std::optional<Civil> parse_plan_time(const Value& v) {
    if (!v.is_str() || v.as_str().empty()) return std::nullopt;
    if (auto c = parse_strict(v.as_str())) return c;
    wxDateTime t;
    if (!t.ParseISOCombined(wxString::FromUTF8(v.as_str()), 'T')) return std::nullopt;
    return civil_of(t);
}

Civil civil_of(const wxDateTime& t) {
    const wxDateTime::Tm tm = t.GetTm();
    return Civil{tm.year, int(tm.mon) + 1, int(tm.mday), int(tm.hour), int(tm.min), int(tm.sec)};
}

int64_t civil_seconds(const Civil& c) {
    // Days from civil (H. Hinnant).
    const int64_t y = c.month <= 2 ? c.year - 1 : c.year;
    // Division truncates toward zero, so negative years are shifted to round down: -1 gives era
    // -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Counts months from March (0) to February (11), putting the leap day last.
    const int64_t mp = (c.month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + c.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 gives era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    const int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
}

}  // namespace core
