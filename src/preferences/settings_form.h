// The settings dialog's rules without its window: how stored values show in the form, how the
// form's values go back into the settings map, the tray pair and the version line. The account
// block's labels are the account's own (cloud/account.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace preferences {

// Larger typed numbers are stored as this: far beyond any length in minutes or days, and small
// enough that every reader's arithmetic in seconds stays exact in 64 bits.
inline constexpr int64_t kNumberBound = 1'000'000'000;

// The value of a text made only of decimal digits (any script's, each with its own value, such
// as "２５" or "٢٥"), clamped to kNumberBound; nullopt for anything else: the empty text, a
// blank, a sign, a letter, or a digit-like sign with no decimal value such as "²".
std::optional<int64_t> digit_value(std::string_view utf8);

// A stored number as a drop-down box shows it: an int in decimal, a float as Python prints it,
// a text as it is.
std::string number_text(const core::Value& v);

struct ClockTime {
    int hour = 0, minute = 0, second = 0;
    bool operator==(const ClockTime&) const = default;
};
inline constexpr ClockTime kStartWorkDefault{9, 0, 0};
inline constexpr ClockTime kEndWorkDefault{18, 0, 0};

// A stored work time: a list or tuple of three whole numbers naming a time of day; anything
// else (a hand-edited or foreign file) gives `fallback`.
ClockTime work_time(const core::Value& stored, ClockTime fallback);
// The stored form: the tuple (hour, minute, second).
core::Value work_time_value(ClockTime t);

// The tray pair. Ticking "启用系统托盘" brings back the stored min2tray, unticking it clears
// min2tray; ticking min2tray without the tray ticks the tray.
bool min2tray_after_tray_toggle(bool task_bar_ticked, const core::Value& stored_min2tray);
bool task_bar_after_min2tray_toggle(bool task_bar_ticked, bool min2tray_ticked);

// What the form holds when it is saved.
struct Form {
    std::string tomato_length, break_length, min_rest_focus, start_count_down;  // drop-down texts
    bool auto_check_update = false;
    bool ratio_based_break = false, last_line_only = false, count_down_in_task_bar = false,
         left2right_bar = false, mute = false;
    ClockTime start_work, end_work;
    bool task_bar = false, min2tray = false, compact_switch = false, keep_sync = false;
    bool tomato_working_dlg = false, show_task_preview_area = false, show_focus_list = false;
};

// What saving does to the main window between the keys, in its place in the order.
struct SaveHooks {
    std::function<void(const core::Value& tomato_length)> tomato_length_taken;  // the minutes box
    std::function<void()> reset_columns;
    std::function<void()> start_sync;  // only when keep_sync is now on
};

// Writes the form's nineteen keys into the map in their order, with the hooks between them.
// Drop-down texts that are no digit texts leave their keys as they were.
void save_form(core::Dict& settings, const Form& form, const SaveHooks& hooks);

// The version line for one of the update texts of latest_version.txt.
struct VersionLine {
    std::string label;
    bool red = false;  // else black
};
VersionLine version_line(std::string_view update_text);

}  // namespace preferences
