// The result of the last new-version check, as recorded in latest_version.txt.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace cloud {

inline constexpr std::string_view kNoCheckText = "未进行新版本自动检查";
inline constexpr std::string_view kUpToDateText = "当前版本为最新版本";
inline constexpr std::string_view kNewVersionPrefix = "有新版本： ";

// One of the three update texts, from the first line of latest_version.txt in the working
// folder compared with C_VERSION. A file that cannot be read or is not UTF-8 counts as no check
// made: the splash at start-up must never be what stops the program.
std::string get_update_from_file();
// Empties latest_version.txt (the automatic check switched off). Throws core::SaveError; the old
// file then stays whole.
void clear_update_file();

// Held for every read and write of latest_version.txt: the delayed check's thread and the
// user-interface thread may meet there.
std::mutex& update_file_mutex();
// The same for a given file and running version.
std::string update_text_from_file(const std::filesystem::path& file, std::string_view running_version);

// The comparison key of a dotted version of exactly four parts: the parts padded on the left
// with "0" to 2, 2, 2 and 8 characters (a longer part stays whole), joined. Empty when the text
// does not have four parts.
std::string version_code(std::string_view version);

}  // namespace cloud
