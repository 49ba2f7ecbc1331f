#include "cloud/sync_merge.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/constants.h"

namespace cloud {
namespace {

constexpr double kDay = 86400;

// -1, 0 or 1; nullopt when either is not a number (a bool is no change time).
std::optional<int> compare_stamps(const core::Value& a, const core::Value& b) {
    if (!a.is_number() || !b.is_number()) return std::nullopt;
    if (a.is_int() && b.is_int()) {
        const int c = a.to_big().compare(b.to_big());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const double x = a.to_double();
    const double y = b.to_double();
    return x < y ? -1 : x > y ? 1 : 0;
}

// An int beyond the double range reads as an infinity of its sign, which orders it rightly here.
bool is_far(const core::Value& stamp, const FarStamps& far) {
    if (!stamp.is_number()) return false;
    const double t = stamp.to_double();
    if (stamp.is_float() && !std::isfinite(t)) return true;
    return t > far.latest;
}

// The change time the merge goes by: the row's own, or the stand-in of a far one.
core::Value stamp_of(const core::Value& row, const FarStamps& far) {
    const core::Value& stamp = row.items()[core::C_UPDATED_TIME];
    return is_far(stamp, far) ? core::Value(far.stand_in) : stamp;
}

core::Value taken_copy(const core::Value& row, const FarStamps& far) {
    core::Value copy = row.deep_copy();
    if (copy.size() > core::C_UPDATED_TIME) copy.items()[core::C_UPDATED_TIME] = stamp_of(row, far);
    while (copy.size() < core::C_TASK_SLOTS) copy.push_back(core::empty_text());
    return copy;
}

}  // namespace

FarStamps far_stamps(double now, std::optional<double> sync_start) {
    const double second = std::floor(now);
    // A clock set back since the sync began must not make the stand-in itself far.
    const double stand_in = sync_start ? std::min(std::floor(*sync_start) - 1, second) : second;
    return {now + kDay, static_cast<int64_t>(stand_in)};
}

std::optional<core::Value> merge_in_box_tasks(const core::Value& tasks, const core::Value& rows, const FarStamps& far) {
    if (!rows.is_sequence()) return std::nullopt;
    std::vector<core::Value> merged;
    std::unordered_map<std::string, size_t> index;
    if (tasks.is_sequence()) {
        merged.reserve(tasks.size() + rows.size());
        for (const core::Value& task : tasks.items()) {
            const core::Value& uuid = core::slot(task, core::C_UUID);
            if (uuid.is_str()) index.try_emplace(uuid.as_str(), merged.size());
            merged.push_back(task);
        }
    }
    for (const core::Value& row : rows.items()) {
        if (!row.is_list() || row.size() <= core::C_UUID || !row.items()[core::C_UUID].is_str()) return std::nullopt;
        const std::string& uuid = row.items()[core::C_UUID].as_str();
        const auto found = index.find(uuid);
        if (found == index.end()) {
            index.emplace(uuid, merged.size());
            merged.push_back(taken_copy(row, far));
            continue;
        }
        const core::Value& held = merged[found->second];
        if (!held.is_sequence() || held.size() <= core::C_UPDATED_TIME || row.size() <= core::C_UPDATED_TIME)
            return std::nullopt;
        const std::optional<int> order = compare_stamps(held.items()[core::C_UPDATED_TIME], stamp_of(row, far));
        if (!order) return std::nullopt;
        if (*order < 0) merged[found->second] = taken_copy(row, far);
    }
    return core::Value::list(std::move(merged));
}

}  // namespace cloud
