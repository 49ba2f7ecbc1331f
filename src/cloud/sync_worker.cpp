#include "cloud/sync_worker.h"

#include <chrono>
#include <mutex>

#include "cloud/payload.h"
#include "cloud/sync_exchange.h"
#include "core/constants.h"

namespace cloud {
namespace {

const core::Value& setting(const core::Value& settings, std::string_view key) {
    static const core::Value none;
    if (!settings.is_dict()) return none;
    const core::Value* v = settings.as_dict().find(key);
    return v ? *v : none;
}

bool holds_value(const core::Dict& map, std::string_view key) {
    const core::Value* v = map.find(key);
    return v && !v->is_none();
}

double epoch_now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

bool sync_account_set(const core::Value& settings) {
    const core::Value& user = setting(settings, "user_id");
    const core::Value& password = setting(settings, "password");
    return user.is_str() && !user.as_str().empty() && password.is_str() && !password.as_str().empty();
}

bool worker_start_check(core::Dict& map, bool watching_lock) {
    if (watching_lock) map = core::Dict();
    return !holds_value(map, kInBoxTasksKey);
}

void worker_hand_over(core::Dict& map, const SyncResult& r, bool watching_lock) {
    if (watching_lock) map = core::Dict();
    const core::Value* flag = map.find(kWatchingLockKey);
    if (holds_value(map, kInBoxTasksKey) || (!watching_lock && flag && core::equals_true(*flag))) return;
    map.set(kStatusReportKey, core::Value(r.status_report));
    map.set(kWatchingLockKey, core::Value(watching_lock));
    if (!contains(r.status_report, kAccepted)) return;
    map.set(kInBoxTasksKey, r.in_box_tasks);
    const bool nothing_wanted = !r.out_box_tasks.is_sequence() || r.out_box_tasks.size() == 0;
    if (r.upload_taken || nothing_wanted) map.set(kLastSyncKey, core::Value(r.sync_time));
}

void cloud_sync_thread(core::Value settings, core::Value tasks, int timeout, bool watching_lock) {
    {
        std::lock_guard lock(core::share_lock);
        if (!worker_start_check(core::thread_shared_dict.as_dict(), watching_lock)) return;
    }
    SyncResult r;
    r.sync_time = epoch_now();
    // Whatever fails below becomes a report line; the hand-over always follows.
    try {
        const core::Value& user = setting(settings, "user_id");
        const core::Value& password = setting(settings, "password");
        const std::string token = sync_token(user.is_str() ? user.as_str() : std::string(),
                                             password.is_str() ? password.as_str() : std::string());
        Download d = download_exchange(token, tasks, timeout, r.status_report);
        r.in_box_tasks = d.in_box_tasks;
        r.out_box_tasks = d.out_box_tasks;
        if (contains(r.status_report, kAccepted))
            r.upload_taken = upload_exchange(token, tasks, r.out_box_tasks, timeout, r.status_report);
    } catch (...) {
        if (r.status_report.empty()) r.status_report = kRequestFailed;
    }
    std::lock_guard lock(core::share_lock);
    worker_hand_over(core::thread_shared_dict.as_dict(), r, watching_lock);
}

background::Handle start_sync_worker(const core::Value& settings, const core::Value& tasks, bool watching_lock) {
    if (!sync_account_set(settings)) return {};
    // Taken now, on the user-interface thread: the worker never sees later changes.
    core::Value settings_copy = settings.deep_copy();
    core::Value tasks_copy = tasks.deep_copy();
    return background::start("cloud sync", [settings_copy = std::move(settings_copy),
                                            tasks_copy = std::move(tasks_copy), watching_lock]() mutable {
        cloud_sync_thread(std::move(settings_copy), std::move(tasks_copy), core::C_LONG_TIMEOUT, watching_lock);
    });
}

}  // namespace cloud
