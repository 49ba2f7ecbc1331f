// The order of the task list and its category filter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/datetime.h>

#include "core/value.h"

namespace tasklist {

// Reorders tasks in place, stable and highest first: by sort weight (rate_task against `today`)
// in the normal view, by change time (C_UPDATED_TIME) in the archive view. Every task is sorted,
// hidden ones too. The reordered rows replace the old ones in a single swap; a sync worker reads
// its own deep copy, never this list.
void sort_for_view(core::Value& tasks, bool archive_view, const wxDateTime& today);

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
