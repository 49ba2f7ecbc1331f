// The sync worker: one thread per synchronisation, working on copies, handing its results to the
// user-interface thread only through thread_shared_dict under share_lock.
//
// The map holds the results of at most one worker:
//   "status_report"           the step report (a text, never empty once written)
//   "watching_lock"           true while the result belongs to the immediate sync's own worker
//   "in_box_tasks"            the rows of an accepted download (possibly an empty list)
//   "last_time_sync_2_cloud"  the sync's start, when the service took the upload or wanted none;
//                             after a refused upload the changes stay due and go again
// A worker without the flag drops its results while rows or a flagged report wait; a worker with
// the flag empties the map at its start and at its hand-over, so its results always land.
#pragma once

#include <string>
#include <string_view>

#include "app/background_threads.h"
#include "core/value.h"

namespace cloud {

inline constexpr std::string_view kStatusReportKey = "status_report";
inline constexpr std::string_view kWatchingLockKey = "watching_lock";
inline constexpr std::string_view kInBoxTasksKey = "in_box_tasks";
inline constexpr std::string_view kLastSyncKey = "last_time_sync_2_cloud";

// Both the account name and the password digest are stored (non-empty texts).
bool sync_account_set(const core::Value& settings);

// What one run hands over.
struct SyncResult {
    std::string status_report;
    core::Value in_box_tasks = core::Value::list();
    core::Value out_box_tasks = core::Value::list();
    bool upload_taken = false;  // status 200 and "Succeed."
    double sync_time = 0;
};

// The two holdings of share_lock, on the map itself (the caller holds the lock).
// Returns false when the run must end at once: a download waits uncollected.
bool worker_start_check(core::Dict& map, bool watching_lock);
void worker_hand_over(core::Dict& map, const SyncResult& result, bool watching_lock);

// One synchronisation: reads only "user_id" and "password" of settings; timeout is each
// request's connect and read time-out in seconds. Always reaches its hand-over once started.
void cloud_sync_thread(core::Value settings, core::Value tasks, int timeout, bool watching_lock = false);

// The start of a worker on deep copies of settings and tasks, on a registered thread; nothing
// when no account is set (the handle then reports a thread that never started).
background::Handle start_sync_worker(const core::Value& settings, const core::Value& tasks, bool watching_lock);

}  // namespace cloud
