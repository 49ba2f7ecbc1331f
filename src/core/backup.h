// The copy of the data files that each start takes before loading them.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

namespace fs = std::filesystem;

// Copies the data files of dir into dir/Backup/<YYYYmmdd>/<HHMM>_<name>, after pruning the
// Backup folder to its five highest-named sub-folders. Never throws: every step that fails adds
// a message to the result and the others still run where they can. An empty result means
// everything went through.
std::vector<std::string> backup_files(const fs::path& dir, std::time_t now);
// A copy's name in a day folder: four digits, "_" and the name of a data file that is backed up.
bool is_backup_copy_name(std::string_view name);
// The working folder at the current time.
std::vector<std::string> backup_files();

}  // namespace core
