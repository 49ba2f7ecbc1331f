/*
 * Sorts the tasks for display and works out the choices of the category filter. Sorting goes
 * through an array of keys paired with positions, so each key is computed once and rows move only
 * after the order is settled. The categories gathered from the tasks become filter entries behind
 * a fixed first one, among which a wanted name can then be looked up.
 */
#include "tasklist/task_order.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <algorithm>
#include <limits>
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

}  // namespace

void sort_for_view(core::Value& tasks, bool archive_view, const wxDateTime& today) {
    core::List& rows = tasks.items();
    std::vector<std::pair<long double, size_t>> keys;
    keys.reserve(rows.size());
    if (archive_view) {
        for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(stamp_key(core::slot(rows[i], core::C_UPDATED_TIME)), i);
    } else {
        for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(core::rate_task(rows[i], today).to_double(), i);
    }
    // Keys 3, 5, 3 at positions 0, 1, 2 come out as positions 1, 0, 2: equal keys keep their
    // order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    core::List sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys) sorted.push_back(std::move(rows[k.second]));
    rows.swap(sorted);
}

std::vector<std::string> task_categories(const core::Value& tasks) {
    // These are views into the texts held by tasks, copied into strings only on return, so tasks
    // must not change in between.
    std::vector<std::string_view> seen;
    for (const core::Value& t : tasks.items()) {
        if (is_deleted(t)) continue;
        const core::Value& c = core::slot(t, core::C_CATEGORY);
        if (c.is_str()) seen.push_back(c.as_str());
    }
    // Byte order of UTF-8 is code-point order.
    std::sort(seen.begin(), seen.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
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
    // Both sides become wxString because ignoring case needs characters, not UTF-8 bytes.
    const wxString w = wxString::FromUTF8(wanted.data(), wanted.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (wxString::FromUTF8(entries[i]).IsSameAs(w, false)) return static_cast<int>(i);
    return -1;
}

}  // namespace tasklist
