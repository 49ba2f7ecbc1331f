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

// What a data file held when it was read.
enum class FileState { Absent, Loaded, Unreadable };

// The part of the load that only reads: the files decoded and the task rows brought to the
// current layout, with nothing written and nobody asked or told. The two halves may run on
// workers while the start goes on; FinishUserData then does the rest on the user-interface thread.
struct SettingsRead {
    FileState state = FileState::Absent;
    Value settings;  // the map (password restored) when Loaded
};
struct TasksRead {
    FileState state = FileState::Absent;
    Value tasks;                // the readable rows, normalised, when Loaded
    size_t skipped = 0;         // entries of the task file that held no task
    bool written_shape = true;  // the file is a list of lists, as the program writes it
};
struct UserDataRead {
    SettingsRead settings;
    TasksRead tasks;
};
SettingsRead ReadSettingsFile(const fs::path& dir);
// now: the stamp of rows without one.
TasksRead ReadTaskFile(const fs::path& dir, std::time_t now);
UserDataRead ReadUserData(const fs::path& dir, std::time_t now);
// The questions, messages and writes of the load, in its order: the set-aside of an unreadable
// settings file, the first-use offer when there is no task file, the set-aside of an unreadable
// task file or the rewrite of one in another shape. Waits for the start-up backup before writing.
UserData FinishUserData(const fs::path& dir, UserDataRead read, const UserDataCallbacks& cb, std::time_t now);
// Its two halves, in this order: the settings map, then the tasks, whose first-use offer sets
// the filter in settings.
Value FinishSettings(const fs::path& dir, SettingsRead read, const UserDataCallbacks& cb, std::time_t now);
Value FinishTasks(const fs::path& dir, TasksRead read, Value& settings, const UserDataCallbacks& cb, std::time_t now);

// Loads settings.t, then tasks.t, from dir (the working folder); offers the sample tasks in
// dir/resource/tasks.t when there is no task file. A file that exists but cannot be read or
// decoded is renamed aside, the user is told, and an empty file takes its place. A task file that
// decodes but is not a list of lists is renamed aside too; its readable rows (lists and tuples)
// are loaded and written at once, and the user is told how many entries were skipped. now is the
// time given to rows without an update stamp. FinishUserData(ReadUserData(…)).
UserData ReloadUserData(const fs::path& dir, const UserDataCallbacks& cb, std::time_t now);

// Rewrites tasks.t, then settings.t, each atomically; the password digest is written protected.
// Throws SaveError (from a failed tasks.t, settings.t is not attempted). Waits for the start-up
// backup first.
void WriteUserData(const fs::path& dir, const Value& tasks, const Value& settings);

// Whether a task identity is one of the shipped sample tasks'.
bool is_sample_uuid(const Value& uuid);

}  // namespace core
