#include "tasklist/task_order.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/constants.h"
#include "core/task_rules.h"

namespace tasklist {

namespace {

// long double holds every 64-bit stamp and every double exactly.
long double stamp_key(const core::Value& v) {
    if (v.is_int()) return v.is_big_int() ? static_cast<long double>(v.to_double()) : v.as_int();
    if (v.is_float()) return v.as_float();
    // Stamps are numbers after loading; anything else sorts as the oldest.
    return -std::numeric_limits<long double>::infinity();
}

bool is_deleted(const core::Value& task) {
    const core::Value& status = core::slot(task, core::C_TASK_STATUS);
    return status.is_str() && status.as_str() == core::C_STATUS_DELETED;
}

constexpr size_t kWeightSlots[] = {core::C_TASK_STATUS, core::C_IMPORTANCE, core::C_URGENCY, core::C_PLAN_START,
                                   core::C_MUST_TODAY};

}  // namespace

long WeightCache::day_of(const wxDateTime& today) {
    if (!have_day_ || today.GetValue() != last_value_) {
        // The local date, as rate_task takes it.
        const wxDateTime::Tm tm = today.GetTm();
        last_day_ = tm.year * 10000L + (static_cast<long>(tm.mon) + 1) * 100 + tm.mday;
        last_value_ = today.GetValue();
        have_day_ = true;
    }
    return last_day_;
}

std::vector<double> WeightCache::weights(const core::List& rows, const wxDateTime& today) {
    const long day = day_of(today);
    // Rows that moved since the last sort (a sync, a row taken out) are found by their node.
    std::unordered_map<const void*, size_t> moved;
    bool moved_built = false;
    std::vector<Entry> next(rows.size());
    std::vector<double> out(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const void* key = rows[i].identity();
        Entry* old = nullptr;
        if (i < entries_.size() && entries_[i].row == key) {
            old = &entries_[i];
        } else if (key) {
            if (!moved_built) {
                for (size_t j = 0; j < entries_.size(); ++j) moved.emplace(entries_[j].row, j);
                moved_built = true;
            }
            if (auto it = moved.find(key); it != moved.end()) old = &entries_[it->second];
        }
        Entry& e = next[i];
        if (old) e = std::move(*old);
        bool same = key && e.row == key && e.day == day;
        for (size_t k = 0; same && k < e.inputs.size(); ++k) same = e.inputs[k] == core::slot(rows[i], kWeightSlots[k]);
        if (!same) {
            e.row = key;
            for (size_t k = 0; k < e.inputs.size(); ++k) e.inputs[k] = core::slot(rows[i], kWeightSlots[k]);
            e.day = day;
            e.weight = core::rate_task(rows[i], today).to_double();
        }
        out[i] = e.weight;
    }
    entries_ = std::move(next);
    return out;
}

void WeightCache::reorder(const std::vector<size_t>& order) {
    std::vector<Entry> sorted;
    sorted.reserve(order.size());
    for (size_t k : order) sorted.push_back(std::move(entries_[k]));
    entries_ = std::move(sorted);
}

void sort_for_view(core::Value& tasks, bool archive_view, const wxDateTime& today, WeightCache* cache) {
    core::List& rows = tasks.items();
    std::vector<std::pair<long double, size_t>> keys;
    keys.reserve(rows.size());
    if (archive_view) {
        for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(stamp_key(core::slot(rows[i], core::C_UPDATED_TIME)), i);
    } else if (cache) {
        const std::vector<double> w = cache->weights(rows, today);
        for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(w[i], i);
    } else {
        for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(core::rate_task(rows[i], today).to_double(), i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    core::List sorted;
    sorted.reserve(rows.size());
    std::vector<size_t> order;
    order.reserve(rows.size());
    for (const auto& k : keys) {
        sorted.push_back(std::move(rows[k.second]));
        order.push_back(k.second);
    }
    rows.swap(sorted);
    if (cache && !archive_view) cache->reorder(order);
}

std::vector<std::string> task_categories(const core::Value& tasks) {
    std::vector<std::string_view> seen;
    for (const core::Value& t : tasks.items()) {
        if (is_deleted(t)) continue;
        const core::Value& c = core::slot(t, core::C_CATEGORY);
        if (c.is_str()) seen.push_back(c.as_str());
    }
    // Byte order of UTF-8 is code-point order.
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    return {seen.begin(), seen.end()};
}

std::string starting_filter(const core::Value& filter_name) {
    return filter_name.is_str() ? filter_name.as_str() : std::string(core::C_FILTER_ALL);
}

std::vector<std::string> filter_entries(const std::vector<std::string>& categories) {
    std::vector<std::string> out;
    out.reserve(categories.size() + 1);
    out.emplace_back(core::C_FILTER_ALL);
    out.insert(out.end(), categories.begin(), categories.end());
    return out;
}

int find_entry(const std::vector<std::string>& entries, std::string_view wanted) {
    const wxString w = wxString::FromUTF8(wanted.data(), wanted.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (wxString::FromUTF8(entries[i]).IsSameAs(w, false)) return static_cast<int>(i);
    return -1;
}

}  // namespace tasklist
