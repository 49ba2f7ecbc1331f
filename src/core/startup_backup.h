// The start-up backup on a thread of its own, so the start does not wait for the disk.
//
// The copies must show the data files as the previous run left them: write_file_atomic and
// move_aside wait for the backup first, and so does the wipe. Reading the files meanwhile is
// harmless.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace core {

namespace fs = std::filesystem;

// Starts, on a new thread, the removal of stale temporary files (when remove_stale_temps: only the
// holder of the folder's lock may do it) and then backup_files(dir, now). The removal comes first,
// so it never takes a temporary file of the backup itself. Call it at most once per run, or after
// wait_for_startup_backup has returned.
void start_startup_backup(const fs::path& dir, std::time_t now, bool remove_stale_temps);

// Waits for the backup last started by start_startup_backup, if it still runs, and returns its
// problems (empty when none was started or everything went through). Any thread, any number of
// times.
std::vector<std::string> wait_for_startup_backup();

// Whether wait_for_startup_backup would return at once.
bool startup_backup_finished();

}  // namespace core
