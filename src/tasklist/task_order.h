// The order of the task list and its category filter.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <wx/datetime.h>

#include "core/value.h"

namespace tasklist {

// Sort weights kept from one refresh to the next. rate_task reads five slots and the date, and
// most refreshes re-sort tasks that did not change; reading a plan start through wxDateTime costs
// microseconds a task. An entry is used only while those five values and the date are equal to
// the ones it was computed from. Entries are kept in the order of the last sort, which is the
// order the next refresh finds the tasks in.
class WeightCache {
public:
    // The weight of every row, in order.
    std::vector<double> weights(const core::List& rows, const wxDateTime& today);
    // After a sort: new position k holds the row that was at order[k].
    void reorder(const std::vector<size_t>& order);

private:
    struct Entry {
        const void* row = nullptr;  // the task row's node
        std::array<core::Value, 5> inputs;
        long day = -1;
        double weight = 0;
    };
    long day_of(const wxDateTime& today);

    std::vector<Entry> entries_;
    // The date of the last `today`, worked out once per refresh.
    bool have_day_ = false;
    wxLongLong last_value_;
    long last_day_ = 0;
};

// Reorders tasks in place, stable and highest first: by sort weight (rate_task against `today`)
// in the normal view, by change time (C_UPDATED_TIME) in the archive view. Every task is sorted,
// hidden ones too. The reordered rows replace the old ones in a single swap; a sync worker reads
// its own deep copy, never this list.
void sort_for_view(core::Value& tasks, bool archive_view, const wxDateTime& today, WeightCache* cache = nullptr);

// The distinct text categories of the tasks not deleted, in code-point order. Categories that are
// not texts (rows from the service) are left out: no filter entry could name them.
std::vector<std::string> task_categories(const core::Value& tasks);

// The category the list starts on from the saved setting filter_name: the text itself, or
// C_FILTER_ALL when it holds anything else (None from a foreign settings file), which would
// otherwise select nothing and show no task.
std::string starting_filter(const core::Value& filter_name);

// The entries of the filter box: C_FILTER_ALL, then the categories.
std::vector<std::string> filter_entries(const std::vector<std::string>& categories);

// The first entry equal to wanted regardless of letter case, as the combo box's string search
// compares; -1 when none.
int find_entry(const std::vector<std::string>& entries, std::string_view wanted);

}  // namespace tasklist
