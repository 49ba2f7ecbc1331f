// The rows of the task list, built from the tasks for one view, filter and display mode. Row r
// shows the task at position rows[r].task. The list itself makes a row only when it paints it
// (task_index.h); build_rows makes them all at once, the same way.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"
#include "core/plan_time.h"

namespace tasklist {

using core::Civil;
using core::civil_of;
using core::civil_seconds;
using core::parse_plan_time;

struct RowOptions {
    bool archive_view = false;       // show_hide is "show_archived"
    std::string filter;              // the filter box's value
    bool show_action_last_line = true;
    double count_down_limit = 0;     // start_count_down in days; 0 or less: no count-down
    bool compact = false;
    Civil today;                     // only the date counts
};

enum class RowColour { none, pink, white, light_grey, grey };

struct TaskRow {
    long task = -1;                     // position in tasks
    std::array<std::string, 5> texts;   // name, log line, (none), count-down, status
    std::array<int, 5> images{-1, -1, -1, -1, -1};  // indices into the icon list, -1 for none
    RowColour colour = RowColour::none;
};

std::vector<TaskRow> build_rows(const core::Value& tasks, const RowOptions& opt);

// A task's slots as the rows read them: a row's own, or a copy taken earlier. A slot past the
// end reads as the empty text.
struct SlotView {
    const core::Value* data = nullptr;
    size_t size = 0;
    const core::Value& operator[](size_t i) const { return i < size ? data[i] : core::empty_text(); }
};
// Throws std::logic_error for a task that is not a list or tuple, as core::slot does.
SlotView slots_of(const core::Value& task);

// The row of the task at position `task`, whether listed or not: what build_rows makes for it,
// and what the list paints for it.
TaskRow make_row(SlotView task, long position, const RowOptions& opt);

// Whether the task gets a row in the view and filter of opt.
bool is_listed(const core::Value& task, const RowOptions& opt);
bool is_listed(SlotView task, const RowOptions& opt);

// The action-log column: the first line holding an open milestone "【】", else the last line
// with text; or, without show_action_last_line, the whole log on one line.
std::string log_text(std::string_view note, bool show_action_last_line);

// " N" for a plan end N whole days (truncated toward zero) after today's midnight, when N is
// within the limit; the empty text otherwise.
std::string count_down_text(const core::Value& plan_end, double limit, const Civil& today);

// Row colour by status and pin.
RowColour row_colour(const core::Value& task);
RowColour row_colour(SlotView task);
// "#RRGGBB" of a colour, the empty text for none.
std::string_view colour_text(RowColour c);

// A setting read as a number: bools as 0 and 1, anything but a number as 0.
double number_or_zero(const core::Value& v);

// A stored level, risk or progress as an integer: ints and digit texts by value, anything else 0.
int stored_int(const core::Value& v);

}  // namespace tasklist
