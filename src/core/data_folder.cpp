#include "core/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/backup.h"
#include "core/files.h"

namespace core {

namespace {

// Every file that the program saves into the data folder through write_file_atomic.
constexpr std::string_view kSavedFiles[] = {"tasks.t", "settings.t", "record.json", "latest_version.txt"};

bool is_saved_file(std::string_view name) {
    return std::find(std::begin(kSavedFiles), std::end(kSavedFiles), name) != std::end(kSavedFiles);
}

// Regular files only, never through a link: what a link points to is not ours to remove.
template <class Ours>
void remove_temps_in(const fs::path& folder, Ours ours, std::vector<fs::path>& removed) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const auto target = temp_file_target(it->path().filename().string());
        if (!target || !ours(*target)) continue;
        std::error_code kind_ec;
        if (!fs::is_regular_file(it->symlink_status(kind_ec))) continue;
        if (fs::remove(it->path(), kind_ec)) removed.push_back(it->path());
    }
}

}  // namespace

FolderLock::FolderLock(const fs::path& dir) {
    const fs::path path = dir / kFolderLockName;
    // Readable by everyone whatever the umask: a run under sudo must not shut the user out of
    // the lock (flock needs only a descriptor, and read access gives one). Close-on-exec: a
    // program started from this one (the task folder's file manager) must not keep the lock once
    // this run has ended. O_NONBLOCK: a FIFO in its place must not hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::fchmod(fd, 0644);
    } else if (errno == EEXIST) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) {
        problem_ = path.string() + ": " + std::strerror(errno);
        return;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        state_ = State::held;
        return;
    }
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
        state_ = State::taken;
    } else {
        problem_ = path.string() + ": " + std::strerror(err);
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::vector<fs::path> remove_stale_temp_files(const fs::path& dir) {
    std::vector<fs::path> removed;
    remove_temps_in(dir, is_saved_file, removed);
    const fs::path backup = dir / "Backup";
    std::error_code ec;
    fs::directory_iterator it(backup, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code kind_ec;
        if (fs::is_directory(it->symlink_status(kind_ec))) remove_temps_in(it->path(), is_backup_copy_name, removed);
    }
    return removed;
}

}  // namespace core
