#include "preferences/local_data.h"

#include <system_error>

#include "core/startup_backup.h"

namespace preferences {

namespace fs = std::filesystem;

std::vector<WipeFailure> wipe_local_data(const fs::path& dir) {
    // A backup still copying would bring the Backup folder back, or fail on files gone under it.
    core::wait_for_startup_backup();
    std::vector<WipeFailure> failures;
    for (const std::string_view name : kWipedNames) {
        const fs::path path = dir / name;
        std::error_code ec;
        // symlink_status: a link counts as present even when it dangles.
        if (!fs::exists(fs::symlink_status(path, ec))) {
            if (ec && ec != std::errc::no_such_file_or_directory) failures.push_back({std::string(name), ec.message()});
            continue;
        }
        // remove_all takes a link itself away and never descends through one; a data file that
        // is a folder is no file of ours, so only an empty one goes.
        if (name == kWipedNames[0])
            fs::remove_all(path, ec);
        else
            fs::remove(path, ec);
        if (ec) failures.push_back({std::string(name), ec.message()});
    }
    return failures;
}

std::string wipe_failure_message(const std::vector<WipeFailure>& failures) {
    std::string text = "以下本地数据未能删除：\n";
    for (const WipeFailure& f : failures) text += f.name + "：" + f.reason + "\n";
    text += "\n程序将不保存任何数据直接退出。";
    return text;
}

}  // namespace preferences
