// Loading and saving of the task file tasks.t and the settings file settings.t.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "core/value.h"

namespace core {

namespace fs = std::filesystem;

// What the load needs from the window. An unset callback answers No and tells nothing.
struct UserDataCallbacks {
    std::function<bool()> ask_first_use;                 // the first-use question; true = Yes
    std::function<void(const std::string&)> tell_user;  // one message box text
};

struct UserData {
    Value settings;  // a map, before the defaults are applied
    Value tasks;     // a list of task rows of at least 20 slots
};

// Loads settings.t, then tasks.t, from dir (the working folder); offers the sample tasks in
// dir/resource/tasks.t when there is no task file. A file that exists but cannot be read or
// decoded is renamed aside, the user is told, and an empty file takes its place. A task file that
// decodes but is not a list of lists is renamed aside too; its readable rows (lists and tuples)
// are loaded and written at once, and the user is told how many entries were skipped. now is the
// time given to rows without an update stamp.
UserData ReloadUserData(const fs::path& dir, const UserDataCallbacks& cb, std::time_t now);

// Rewrites tasks.t, then settings.t, each atomically; the password digest is written protected.
// Throws SaveError (from a failed tasks.t, settings.t is not attempted).
void WriteUserData(const fs::path& dir, const Value& tasks, const Value& settings);

}  // namespace core
