#include "core/backup.h"

#include <algorithm>
#include <functional>
#include <system_error>

#include "core/files.h"
#include "core/helpers.h"

namespace core {

namespace {

constexpr const char* kDataFiles[] = {"tasks.t", "settings.t", "record.json", "record.txt"};
constexpr size_t kKeptFolders = 5;

std::string failure(const char* what, const fs::path& p, const std::error_code& ec) {
    return std::string(what) + "：" + p.string() + "（" + ec.message() + "）";
}

// Folder names by plain byte order, highest first; our own names are dates, so newest first.
std::vector<std::string> sub_folders(const fs::path& backup, std::vector<std::string>& errors) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(backup, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kind_ec;
        if (it->is_directory(kind_ec)) names.push_back(it->path().filename().string());
    }
    if (ec) errors.push_back(failure("无法读取备份文件夹", backup, ec));
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

// Replaces dest with a copy of src's bytes and permission bits; time stamps stay new. The copy
// goes through a temporary name, so a copy cut short (a full disk) never replaces a good one from
// an earlier start in the same minute, and leaves nothing behind.
void copy_one(const fs::path& src, const fs::path& dest, std::vector<std::string>& errors) {
    try {
        copy_file_atomic(src, dest);
    } catch (const SaveError& e) {
        errors.push_back(std::string("无法备份文件：") + e.what());
    }
}

}  // namespace

std::vector<std::string> backup_files(const fs::path& dir, std::time_t now) {
    std::vector<std::string> errors;
    std::error_code ec;
    const fs::path backup = dir / "Backup";

    if (!fs::exists(fs::symlink_status(backup, ec))) {
        fs::create_directories(backup, ec);
        if (ec) {
            errors.push_back(failure("无法创建备份文件夹", backup, ec));
            return errors;
        }
    }
    if (!fs::is_directory(backup, ec)) {
        errors.push_back(failure("备份位置不是文件夹", backup, std::make_error_code(std::errc::not_a_directory)));
        return errors;
    }

    std::vector<std::string> names = sub_folders(backup, errors);
    for (size_t i = kKeptFolders; i < names.size(); ++i) {
        // remove_all on a link to a folder removes only the link.
        fs::remove_all(backup / names[i], ec);
        if (ec) errors.push_back(failure("无法删除旧的备份文件夹", backup / names[i], ec));
    }

    // One reading of the clock names both the day folder and the copies.
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M", &tm);
    const std::string day(stamp, 8), time(stamp + 8, 4);

    const fs::path day_dir = backup / day;
    if (!fs::exists(fs::symlink_status(day_dir, ec))) {
        fs::create_directory(day_dir, ec);
        if (ec) {
            errors.push_back(failure("无法创建备份文件夹", day_dir, ec));
            return errors;
        }
    }

    for (const char* name : kDataFiles) {
        const fs::path src = dir / name;
        if (!fs::exists(src, ec)) continue;
        copy_one(src, day_dir / (time + "_" + name), errors);
    }
    return errors;
}

bool is_backup_copy_name(std::string_view name) {
    if (name.size() < 6 || name[4] != '_') return false;
    for (char c : name.substr(0, 4))
        if (c < '0' || c > '9') return false;
    const std::string_view file = name.substr(5);
    return std::find(std::begin(kDataFiles), std::end(kDataFiles), file) != std::end(kDataFiles);
}

std::vector<std::string> backup_files() { return backup_files(get_working_dir(), std::time(nullptr)); }

}  // namespace core
