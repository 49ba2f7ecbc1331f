// The user-interface thread's half of the hand-over: taking a finished sync's results out of
// thread_shared_dict, and the immediate sync's wait for its own worker.
#pragma once

#include <chrono>
#include <string>

#include "app/background_threads.h"
#include "core/value.h"

namespace cloud {

enum class Collected {
    no_account,     // nothing looked at: a result waits in the map
    nothing,        // the map was reserved, empty, or held a report without rows
    refused_login,  // keep_sync is now false; the caller tells the user
    merged,         // tasks replaced; the caller re-sorts
    abandoned,      // the merge was given up: tasks unchanged, the caller ends its handling
};

// Takes the map's contents (unless "watching_lock" reserves them), moves last_sync when rows
// came with a time, reacts to "Login failed." and merges the rows into tasks, `now` judging
// their change times (far_stamps). Writes no file.
Collected collect_sync_results(core::Value& settings, core::Value& tasks, double& last_sync, double now);

// The text of the box after a refused log-in.
std::string refused_login_message(const core::Value& settings);

// The immediate sync's "同步结果" text: the report, and a line saying so when the merge was
// abandoned, since the report alone reads like a sync that went through.
std::string sync_result_text(const std::string& report, bool merged);

// The immediate sync's wait: looks at the map every `pause` until the report of the flagged
// worker is there, or `worker` has ended (a worker never started counts as ended); pauses once
// more after the look that found it. Returns that report, possibly empty, and leaves
// "watching_lock" false so the collector takes the rest. Gives way at once to the end of the
// session.
std::string wait_for_own_report(const background::Handle& worker,
                                std::chrono::milliseconds pause = std::chrono::milliseconds(300));

}  // namespace cloud
