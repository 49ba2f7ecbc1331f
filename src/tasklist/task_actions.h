// The quick actions on one task (the context menu) and the record of a new task.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/value.h"

namespace tasklist {

enum class MenuCommand { start_tomato, start_timing, must_today, archive, set_as_todo, folder };

struct MenuItem {
    MenuCommand command;
    std::string label;
};

// What the menu offers for a task: by status, whether a period runs, whether its folder exists.
std::vector<MenuItem> menu_items(const core::Value& task, bool period_running, bool folder_exists);

// The folder (or file) noted for the task in settings["local_folders"], the empty text when none.
std::string local_folder(const core::Value& settings, const core::Value& task);

// `now` is a whole epoch second, `today` a day stamp (str_today()).
// Pins with today's day stamp, or unpins; no change stamp (the caller stamps after its re-sort).
void toggle_pin(core::Value& task, const std::string& today);
// On hold back to to-do, stamped; the resume time stays. Any other status is left alone.
bool resume_on_hold(core::Value& task, int64_t now);
// Into the archive or back out of it, stamped.
void toggle_archive(core::Value& task, int64_t now);
void stamp(core::Value& task, int64_t now);

// A new to-do task of 19 slots in the given category ("<-全部->" gives the empty category).
// created is read from the clock after updated.
core::Value new_task_record(const std::string& filter, const std::string& uuid, int64_t updated, int64_t created);

}  // namespace tasklist
