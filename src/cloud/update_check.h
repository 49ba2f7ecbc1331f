// The new-version check, run once off the user-interface thread (or on it, when the user
// switches the automatic check on); its only output is the file latest_version.txt.
#pragma once

#include <string>
#include <string_view>

// Asks the service for the newest version and records the answer with the check's step log:
// a successful check rewrites the file, a failed one appends its block to it. The file is
// replaced atomically, one writer at a time; a file that cannot be written is reported on stderr
// and keeps its old content.
void check_update_process();

namespace cloud {

// The reply of the version page starts with this; the rest is the newest version.
inline constexpr std::string_view kVersionReplyPrefix = "当前最新版岚禾·时光 ";

// What check_update_process writes for a reply (or nullopt for no reply), before the file's
// CR LF line ends: the step report, and on success the version text.
struct UpdateCheck {
    std::string report;
    bool succeeded = false;
    std::string version;
};

// The file's new content, with CR LF line ends, from its old content.
std::string update_file_content(const UpdateCheck& check, std::string_view old_content, std::string_view stamp);

}  // namespace cloud
