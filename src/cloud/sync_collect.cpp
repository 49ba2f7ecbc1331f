#include "cloud/sync_collect.h"

#include <mutex>
#include <optional>
#include <thread>

#include "cloud/sync_exchange.h"
#include "cloud/sync_merge.h"
#include "cloud/sync_worker.h"
#include "core/constants.h"
#include "platform/session_end.h"

namespace cloud {
namespace {

std::string text_of(const core::Value* v) { return v && v->is_str() ? v->as_str() : std::string(); }

bool flag_set(const core::Dict& map) {
    const core::Value* flag = map.find(kWatchingLockKey);
    return flag && core::equals_true(*flag);
}

}  // namespace

std::string refused_login_message(const core::Value& settings) {
    const core::Value* user = settings.is_dict() ? settings.as_dict().find("user_id") : nullptr;
    return "登录账号" + text_of(user) + "密码错误。自动云同步将被关闭。";
}

std::string sync_result_text(const std::string& report, bool merged) {
    if (merged) return report;
    // A few report lines end without a line feed.
    const char* gap = report.empty() || report.back() == '\n' ? "" : "\n";
    return report + gap + "云端数据无法合并，未修改任何任务";
}

Collected collect_sync_results(core::Value& settings, core::Value& tasks, double& last_sync, double now) {
    if (!sync_account_set(settings)) return Collected::no_account;
    std::string report;
    std::optional<core::Value> rows;
    std::optional<double> sync_start;
    {
        std::lock_guard lock(core::share_lock);
        core::Dict& map = core::thread_shared_dict.as_dict();
        if (flag_set(map)) return Collected::nothing;
        report = text_of(map.find(kStatusReportKey));
        const core::Value* in_box = map.find(kInBoxTasksKey);
        if (in_box && !in_box->is_none()) {
            rows = *in_box;
            const core::Value* time = map.find(kLastSyncKey);
            if (time && time->is_number()) sync_start = last_sync = time->to_double();
        }
        map = core::Dict();
    }
    if (contains(report, kLoginFailed)) {
        settings.as_dict().set("keep_sync", core::Value(false));
        return Collected::refused_login;
    }
    if (!rows) return Collected::nothing;
    std::optional<core::Value> merged = merge_in_box_tasks(tasks, *rows, far_stamps(now, sync_start));
    if (!merged) return Collected::abandoned;
    tasks = std::move(*merged);
    return Collected::merged;
}

std::string wait_for_own_report(const background::Handle& worker, std::chrono::milliseconds pause) {
    for (;;) {
        const bool ended = worker.finished();
        bool taken = false;
        std::string report;
        {
            std::lock_guard lock(core::share_lock);
            core::Dict& map = core::thread_shared_dict.as_dict();
            report = text_of(map.find(kStatusReportKey));
            if ((!report.empty() && flag_set(map)) || ended) {
                taken = true;
                if (!report.empty()) map.set(kWatchingLockKey, core::Value(false));
            }
        }
        // The loop that would deliver the end of the session cannot run while this waits.
        if (platform::wait_for_session_end(pause)) return taken ? report : std::string();
        if (taken) return report;
    }
}

}  // namespace cloud
