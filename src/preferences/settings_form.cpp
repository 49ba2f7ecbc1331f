/*
 * Moves settings between the dialog's form and the stored map. Typed text passes through
 * digit_value and is stored only when it is a number, while tick boxes and times are stored as
 * they come. save_form calls the caller's hooks between the keys, so a hook finds in the map the
 * new values of the keys above it and the old ones of those below. The other functions are rules
 * that keep no state.
 */
#include "preferences/settings_form.h"

#include <glib.h>

#include <algorithm>

#include "cloud/update_file.h"
#include "core/constants.h"
#include "core/json.h"

namespace preferences {

std::optional<int64_t> digit_value(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    const char* end = utf8.data() + utf8.size();
    // The loop steps by g_utf8_next_char, which trusts the lead byte of each character; on
    // malformed bytes it could run past end.
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return std::nullopt;
    // GLib knows every script's decimal digits; the C library's classes under LANG=C know ASCII.
    int64_t value = 0;
    for (const char* p = utf8.data(); p < end; p = g_utf8_next_char(p)) {
        const int digit = g_unichar_digit_value(g_utf8_get_char(p));
        if (digit < 0) return std::nullopt;
        // Clamping at each digit keeps value at or below 1,000,000,000 before the next step, whose
        // largest result is then 10,000,000,009, so a text of any length cannot overflow 64 bits.
        value = std::min(value * 10 + digit, kNumberBound);
    }
    return value;
}

std::string number_text(const core::Value& v) {
    if (v.is_int()) return v.to_big().to_decimal();
    if (v.is_float()) return core::json::format_float(v.as_float());
    if (v.is_str()) return v.as_str();
    if (v.is_bool()) return v.as_bool() ? "True" : "False";
    if (v.is_none()) return "None";
    return v.debug_string();
}

ClockTime work_time(const core::Value& stored, ClockTime fallback) {
    if (!stored.is_sequence() || stored.size() != 3) return fallback;
    static constexpr int kLimits[] = {23, 59, 59};
    int parts[3];
    for (size_t i = 0; i < 3; ++i) {
        const core::Value& p = stored[i];
        if (!p.is_int()) return fallback;
        // A number outside -1 to 100 is pulled to the nearer end, and both ends fail the next
        // check: an hour of 300 becomes 100, exceeds 23 and gives the fallback for the whole time.
        const int64_t n = p.as_int_clamped(-1, 100);
        if (n < 0 || n > kLimits[i]) return fallback;
        parts[i] = static_cast<int>(n);
    }
    return {parts[0], parts[1], parts[2]};
}

core::Value work_time_value(ClockTime t) {
    return core::Value::tuple({core::Value(t.hour), core::Value(t.minute), core::Value(t.second)});
}

bool min2tray_after_tray_toggle(bool task_bar_ticked, const core::Value& stored_min2tray) {
    return task_bar_ticked && core::truthy(stored_min2tray);
}

// Works one way: unticking min2tray leaves the tray's tick as it was.
bool task_bar_after_min2tray_toggle(bool task_bar_ticked, bool min2tray_ticked) {
    return task_bar_ticked || min2tray_ticked;
}

namespace {

// The digit rule on one key; true when the text was taken.
bool set_number(core::Dict& settings, std::string_view key, const std::string& text) {
    const std::optional<int64_t> n = digit_value(text);
    if (!n) return false;
    settings.set(key, core::Value(static_cast<long long>(*n)));
    return true;
}

}  // namespace

void save_form(core::Dict& s, const Form& f, const SaveHooks& hooks) {
    using core::Value;
    // set_number stands first in the condition, so the number is stored even when no hook is set,
    // and a refused text skips the hook.
    if (set_number(s, "tomato_length", f.tomato_length) && hooks.tomato_length_taken)
        hooks.tomato_length_taken(s.at("tomato_length"));
    set_number(s, "break_length", f.break_length);
    set_number(s, "min_rest_focus", f.min_rest_focus);
    s.set("auto_check_update", Value(f.auto_check_update));
    set_number(s, "start_count_down", f.start_count_down);
    if (hooks.reset_columns) hooks.reset_columns();
    s.set("ratio_based_break", Value(f.ratio_based_break));
    s.set("show_action_last_line", Value(f.last_line_only));
    s.set("count_down_in_task_bar", Value(f.count_down_in_task_bar));
    s.set("left2right_bar", Value(f.left2right_bar));
    s.set("mute", Value(f.mute));
    s.set("start_work_time", work_time_value(f.start_work));
    s.set("end_work_time", work_time_value(f.end_work));
    s.set("task_bar", Value(f.task_bar));
    s.set("min2tray", Value(f.min2tray));
    s.set("compact_switch", Value(f.compact_switch));
    s.set("keep_sync", Value(f.keep_sync));
    // Runs on each save with keep_sync ticked, not just when it changes from off to on.
    if (f.keep_sync && hooks.start_sync) hooks.start_sync();
    s.set("tomato_working_dlg", Value(f.tomato_working_dlg));
    s.set("show_task_preview_area", Value(f.show_task_preview_area));
    s.set("show_focus_list", Value(f.show_focus_list));
}

// The two known texts are matched whole and get the current version in front; any other text
// becomes the label by itself, in red.
VersionLine version_line(std::string_view update_text) {
    const std::string first = "当前版本：" + std::string(core::C_VERSION) + "\n";
    if (update_text == cloud::kUpToDateText) return {first + "点击访问官网检查更新", false};
    if (update_text == cloud::kNoCheckText) return {first + std::string(cloud::kNoCheckText), true};
    return {std::string(update_text), true};
}

}  // namespace preferences
