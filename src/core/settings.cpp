/*
 * Fills the gaps in a settings map from one ordered table of keys and default values, leaving
 * alone whatever the map already holds.
 */
#include "core/settings.h"

#include <string_view>
#include <utility>

namespace core {

// Changes the map in place; a second call finds every key present and adds nothing.
void apply_settings_defaults(Dict& settings) {
    // Built per call: local_folders and the triples must never be shared between two maps.
    const std::pair<std::string_view, Value> defaults[] = {
        {"tomato_length", Value(25)},
        {"break_length", Value(5)},
        {"ratio_based_break", Value(true)},
        {"show_action_last_line", Value(true)},
        {"auto_check_update", Value(false)},
        {"count_down_in_task_bar", Value(true)},
        {"start_count_down", Value(60)},
        {"filter_name", Value("")},
        {"start_work_time", Value::tuple({9, 0, 0})},
        {"end_work_time", Value::tuple({18, 0, 0})},
        {"user_id", Value("")},
        {"password", Value("")},
        {"mute", Value(false)},
        {"min_rest_focus", Value(5)},
        {"sound_file_path", Value("C:\\Windows\\Media\\Alarm05.wav")},
        {"task_bar", Value(false)},
        {"min2tray", Value(false)},
        {"compact", Value(false)},
        {"compact_switch", Value(true)},
        {"keep_sync", Value(true)},
        {"local_folders", Value::dict()},
        {"tomato_working_dlg", Value(false)},
        {"stick_note_task_UUID", Value("")},
        {"show_task_preview_area", Value(false)},
        {"show_focus_list", Value(true)},
        {"font", Value("")},
        {"left2right_bar", Value(false)},
    };
    // The test is for the key, not its value, so a stored false, 0 or empty text survives. A map
    // holding only break_length = 10 keeps that 10 and gains the other keys, tomato_length = 25
    // first.
    for (const auto& [key, value] : defaults)
        if (!settings.contains(key)) settings.set(key, value);
}

}  // namespace core
