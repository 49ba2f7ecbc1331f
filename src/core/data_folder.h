// One writer per data folder: the lock that a run holds on its folder, and the clean-up that only
// the holder may do.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace core {

namespace fs = std::filesystem;

// The lock file in the data folder. It stays in place between runs: removing it while another
// start has it open would let two runs lock two different files.
inline constexpr const char* kFolderLockName = ".orvanta.lock";

// An exclusive lock (flock) on the data folder's lock file, tried once without waiting and held
// until destruction. Several users (another HOME, sudo) may start the program from one folder;
// the per-user single-instance name cannot see each other's runs, this lock can.
class FolderLock {
public:
    enum class State {
        held,         // this run is the folder's one writer
        taken,        // another run holds it
        unavailable,  // the lock file cannot be opened or locked (a read-only folder, no rights)
    };

    explicit FolderLock(const fs::path& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    const std::string& problem() const { return problem_; }  // why unavailable

private:
    int fd_ = -1;
    State state_ = State::unavailable;
    std::string problem_;
};

// Removes what interrupted saves and backups left behind: in dir the temporary files of the data
// files (".tasks.t.tmp-0123456789ab" and the like), in each folder below dir/Backup those of the
// copies (".0930_tasks.t.tmp-…"). Only regular files of exactly these names go; everything else
// stays. Call it only while holding the FolderLock: a running writer's temporary file would go
// too. Returns the files removed.
std::vector<fs::path> remove_stale_temp_files(const fs::path& dir);

}  // namespace core
