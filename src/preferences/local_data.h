// Wiping the local data: the backup folder and the data files of the working folder.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace preferences {

// What the wipe removes below the working folder, in this order. latest_version.txt stays.
inline constexpr std::array<std::string_view, 5> kWipedNames = {"Backup", "tasks.t", "settings.t", "record.json",
                                                                "record.txt"};

struct WipeFailure {
    std::string name;    // one of kWipedNames
    std::string reason;  // the system's words
};

// Removes the backup folder with everything in it and each data file that exists; an absent
// one is passed over. A symbolic link is removed itself and never followed, wherever it
// points. A failure does not stop the rest: everything that can go goes. Returns the failures.
std::vector<WipeFailure> wipe_local_data(const std::filesystem::path& dir);

// The message that tells the user what stayed.
std::string wipe_failure_message(const std::vector<WipeFailure>& failures);

}  // namespace preferences
