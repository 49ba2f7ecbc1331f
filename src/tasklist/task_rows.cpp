/*
 * Decides which tasks the list shows and makes their texts, icon indices and colours. build_rows
 * walks the tasks, is_listed filters them and make_row fills a row, both reading through a
 * SlotView that borrows the task's slots. Stored values may be of an unexpected kind, so small
 * readers turn those into an empty text or 0 instead of failing.
 */
#include "tasklist/task_rows.h"

#include <algorithm>
#include <cstdint>

#include "core/constants.h"
#include "core/helpers.h"
#include "tasklist/progress_icons.h"

namespace tasklist {

namespace {

bool text_is(const core::Value& v, std::string_view s) { return v.is_str() && v.as_str() == s; }

std::string text_of(const core::Value& v) { return v.is_str() ? v.as_str() : std::string(); }

std::string line_feeds_to_blanks(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

auto byte(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

// Length of the line break that ends at byte i (inclusive), 0 when none: the breaks of Python's
// str.splitlines, \n \r \v \f \x1c \x1d \x1e U+0085 U+2028 U+2029.
size_t break_ending_at(std::string_view s, size_t i) {
    const unsigned char c = byte(s, i);
    if ((c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E)) return 1;
    // 0x85 also ends other characters, such as U+0145 (C5 85), so the byte before it has to be C2.
    if (c == 0x85 && i >= 1 && byte(s, i - 1) == 0xC2) return 2;
    if ((c == 0xA8 || c == 0xA9) && i >= 2 && byte(s, i - 1) == 0x80 && byte(s, i - 2) == 0xE2) return 3;
    return 0;
}

// Length of the line break that starts at byte i, 0 when none.
size_t break_starting_at(std::string_view s, size_t i) {
    const unsigned char c = byte(s, i);
    if ((c >= 0x0A && c <= 0x0D) || (c >= 0x1C && c <= 0x1E)) return 1;
    if (c == 0xC2 && i + 1 < s.size() && byte(s, i + 1) == 0x85) return 2;
    if (c == 0xE2 && i + 2 < s.size() && byte(s, i + 1) == 0x80 && (byte(s, i + 2) == 0xA8 || byte(s, i + 2) == 0xA9))
        return 3;
    return 0;
}

bool is_python_space(uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// The text without trailing white space (Python's str.rstrip()).
std::string_view rstrip(std::string_view s) {
    while (!s.empty()) {
        // Steps back over at most three continuation bytes to find the start of the last
        // character.
        size_t start = s.size() - 1;
        while (start > 0 && (byte(s, start) & 0xC0) == 0x80 && s.size() - start < 4) --start;
        const unsigned char lead = byte(s, start);
        const size_t n = s.size() - start;
        uint32_t cp = lead < 0x80 ? lead : 0xFFFD;
        // For the no-break space C2 A0 this gives 2 << 6 | 0x20 = 0xA0, which counts as white
        // space.
        if (n == 2 && (lead & 0xE0) == 0xC0) cp = (lead & 0x1Fu) << 6 | (byte(s, start + 1) & 0x3Fu);
        else if (n == 3 && (lead & 0xF0) == 0xE0)
            cp = (lead & 0x0Fu) << 12 | (byte(s, start + 1) & 0x3Fu) << 6 | (byte(s, start + 2) & 0x3Fu);
        // Four-byte and broken sequences stay 0xFFFD: never white space.
        if (!is_python_space(cp)) break;
        s.remove_suffix(n);
    }
    return s;
}

// The line of s that holds byte pos.
std::string_view line_around(std::string_view s, size_t pos) {
    // Widens from pos in both directions until a line break touches the span. In "a\nbc" with pos
    // 2, begin stays at 2 because byte 1 is a break, and end runs to 4, giving "bc".
    size_t begin = pos;
    while (begin > 0 && !break_ending_at(s, begin - 1)) --begin;
    size_t end = pos;
    while (end < s.size() && !break_starting_at(s, end)) ++end;
    return s.substr(begin, end - begin);
}

}  // namespace

double number_or_zero(const core::Value& v) {
    if (v.is_bool()) return v.as_bool() ? 1 : 0;
    if (v.is_number()) return v.to_double();
    return 0;
}

int stored_int(const core::Value& v) {
    if (!v.is_int() && !v.is_str()) return 0;
    // Far enough out that every icon helper clamps it to its last icon.
    return static_cast<int>(std::clamp<int64_t>(core::to_int(v), -1000, 1000));
}

std::string log_text(std::string_view note, bool show_action_last_line) {
    if (!show_action_last_line) return line_feeds_to_blanks(std::string(note));
    // Stripping first makes sure that the last byte belongs to a line with text, since every line
    // break also counts as white space here.
    note = rstrip(note);
    // Without this return, note.size() - 1 would wrap around for an empty note.
    if (note.empty()) return {};
    const size_t open = note.find(core::C_SYMBOL_OPEN_ITEM);
    return std::string(line_around(note, open != std::string_view::npos ? open : note.size() - 1));
}

std::string count_down_text(const core::Value& plan_end, double limit, const Civil& today) {
    if (limit <= 0) return {};
    const auto end = parse_plan_time(plan_end);
    if (!end) return {};
    Civil midnight = today;
    midnight.hour = midnight.minute = midnight.second = 0;
    // Counting from midnight makes the result independent of the time of day. An end tomorrow at
    // 18:00 is 151200 s away and gives 1; yesterday at 18:00 is -21600 s and gives 0. Older ends
    // give negative numbers, which pass the limit and are shown too.
    const int64_t days = (civil_seconds(*end) - civil_seconds(midnight)) / 86400;  // toward zero
    if (static_cast<double>(days) > limit) return {};
    std::string text = " ";
    text += std::to_string(days);
    return text;
}

SlotView slots_of(const core::Value& task) {
    // The view owns nothing: it is valid only while the task's list lives and is not resized.
    const core::List& items = task.items();
    return {items.data(), items.size()};
}

RowColour row_colour(const core::Value& task) { return row_colour(slots_of(task)); }

RowColour row_colour(SlotView task) {
    const core::Value& status = task[core::C_TASK_STATUS];
    if (text_is(status, core::C_STATUS_TODO))
        return core::is_empty_text(task[core::C_MUST_TODAY]) ? RowColour::white : RowColour::pink;
    if (text_is(status, core::C_STATUS_ON_HOLD)) return RowColour::light_grey;
    if (text_is(status, core::C_STATUS_DONE) || text_is(status, core::C_STATUS_CANCELLED)) return RowColour::grey;
    return RowColour::none;
}

std::string_view colour_text(RowColour c) {
    switch (c) {
        case RowColour::pink: return core::C_PINK;
        case RowColour::white: return "#FFFFFF";
        case RowColour::light_grey: return "#E0E0E0";
        case RowColour::grey: return "#C0C0C0";
        case RowColour::none: break;
    }
    return {};
}

bool is_listed(const core::Value& task, const RowOptions& opt) { return is_listed(slots_of(task), opt); }

bool is_listed(SlotView task, const RowOptions& opt) {
    if (text_is(task[core::C_TASK_STATUS], core::C_STATUS_DELETED)) return false;
    // One comparison serves both views: the normal view drops tasks marked "hide", the archive
    // view drops all the others.
    if (text_is(task[core::C_SHOW_HIDE], "hide") != opt.archive_view) return false;
    // A category that is not a text matches no filter, so such a task appears only under
    // C_FILTER_ALL.
    return opt.filter == core::C_FILTER_ALL || text_is(task[core::C_CATEGORY], opt.filter);
}

TaskRow make_row(SlotView t, long position, const RowOptions& opt) {
    Civil midnight = opt.today;
    midnight.hour = midnight.minute = midnight.second = 0;
    const int64_t midnight_s = civil_seconds(midnight);

    TaskRow row;
    row.task = position;
    const core::Value& status = t[core::C_TASK_STATUS];
    const bool todo = text_is(status, core::C_STATUS_TODO);

    row.texts[0] = line_feeds_to_blanks(text_of(t[core::C_TASK_NAME]));
    row.texts[4] = text_of(status);
    const core::Value& note = t[core::C_ACTION_NOTE];
    if (note.is_str()) row.texts[1] = log_text(note.as_str(), opt.show_action_last_line);
    row.texts[3] = count_down_text(t[core::C_PLAN_END], opt.count_down_limit, opt.today);

    // A to-do task is red unless planned to start after today's midnight; an unreadable
    // plan start counts as due.
    bool red = todo;
    // With today the 5th, a start on the 5th at 00:00 stays red, while one on the 5th at 09:00
    // does not.
    if (red) {
        const auto start = parse_plan_time(t[core::C_PLAN_START]);
        if (start && civil_seconds(*start) > midnight_s) red = false;
    }
    row.images[2] = level_icon_index(stored_int(t[core::C_IMPORTANCE]), red);
    row.images[3] = level_icon_index(stored_int(t[core::C_URGENCY]), red);
    // In compact mode the slot keeps its initial -1, so the status column has no icon.
    if (!opt.compact) row.images[4] = risk_icon_index(stored_int(t[core::C_RISK]), red);
    // A finished task shows full progress whatever number is stored for it.
    const int progress = text_is(status, core::C_STATUS_DONE) ? 100 : stored_int(t[core::C_PROGRESS]);
    row.images[1] = percent_icon_index(progress, todo);
    row.colour = row_colour(t);
    return row;
}

std::vector<TaskRow> build_rows(const core::Value& tasks, const RowOptions& opt) {
    std::vector<TaskRow> rows;
    const core::List& all = tasks.items();
    rows.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const SlotView t = slots_of(all[i]);
        // The position passed on is the index in the whole list, not among the listed rows: if
        // only the third task is listed, its row holds 2.
        if (is_listed(t, opt)) rows.push_back(make_row(t, static_cast<long>(i), opt));
    }
    return rows;
}

}  // namespace tasklist
