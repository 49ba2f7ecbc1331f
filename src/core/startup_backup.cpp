#include "core/startup_backup.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/backup.h"
#include "core/data_folder.h"

namespace core {

namespace {

struct Run {
    std::mutex mutex;
    std::condition_variable done;
    std::thread thread;
    bool finished = true;  // under mutex; also true before any start
    std::vector<std::string> problems;
    // The process must not end in std::terminate because a start-up failed before the wait.
    ~Run() {
        if (thread.joinable()) thread.join();
    }
};

Run& run() {
    static Run r;
    return r;
}

std::vector<std::string> back_up(const fs::path& dir, std::time_t now, bool remove_stale_temps) {
    try {
        if (remove_stale_temps) remove_stale_temp_files(dir);
        return backup_files(dir, now);
    } catch (const std::exception& e) {
        return {std::string("备份未能完成：") + e.what()};
    }
}

}  // namespace

void start_startup_backup(const fs::path& dir, std::time_t now, bool remove_stale_temps) {
    Run& r = run();
    std::unique_lock lock(r.mutex);
    r.done.wait(lock, [&] { return r.finished; });  // a run that was never waited for
    if (r.thread.joinable()) r.thread.join();
    r.finished = false;
    r.problems.clear();
    r.thread = std::thread([dir, now, remove_stale_temps, &r] {
        std::vector<std::string> problems = back_up(dir, now, remove_stale_temps);
        std::lock_guard lock(r.mutex);
        r.problems = std::move(problems);
        r.finished = true;
        r.done.notify_all();
    });
}

std::vector<std::string> wait_for_startup_backup() {
    Run& r = run();
    std::unique_lock lock(r.mutex);
    // Every write waits here (write_file_atomic): one made by the backup itself must not wait
    // for its own end.
    if (r.thread.get_id() == std::this_thread::get_id()) return {};
    r.done.wait(lock, [&] { return r.finished; });
    // The thread let go of the lock after its last step, so it is only returning.
    if (r.thread.joinable()) r.thread.join();
    return r.problems;
}

bool startup_backup_finished() {
    Run& r = run();
    std::lock_guard lock(r.mutex);
    return r.finished;
}

}  // namespace core
