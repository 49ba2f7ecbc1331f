// Which optional areas the main window builds, and where every item sits on its grid
// (window-free).
#pragma once

#include <utility>
#include <vector>

#include "core/value.h"

namespace layout {

// The optional parts, each decided once at start by its own test of the stored value.
struct Areas {
    bool note_area = false;       // show_task_preview_area equals true
    bool focus_list = false;      // show_focus_list equals true
    bool clickable_bar = false;   // show_focus_list equals false: the time bar opens the record list
    bool compact_switch = false;  // compact_switch is truthy
};
Areas areas_from(const core::Value& settings);

enum class Item {
    focus_item, filter, minutes, start, five_more, task_list,
    hbox1, hbox2, config, hbox3, focus_list, note, time_bar
};

struct Cell {
    Item item;
    int row, col, rows, cols;
    int flags;
    int border;
};

struct Grid {
    std::vector<Cell> cells;
    std::vector<std::pair<int, int>> growable_cols;  // (index, proportion), in the order added
    std::vector<std::pair<int, int>> growable_rows;
};

// Rows 0 to 2 are fixed; rows 3 and 4 depend on the focus list and the note area. The time bar
// is always the last row across all six columns.
Grid main_grid(bool focus_list, bool note_area);

}  // namespace layout
