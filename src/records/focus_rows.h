// The focus-record row format, shared by the main window's focus list and the record list
// dialog: six columns, their cell texts, and row colours that tell the days apart.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace records {

inline constexpr size_t kRecentStored = 200;  // stored records a list shows, the newest
// Where the stored records a list shows begin.
inline size_t recent_from(const core::List& all) { return all.size() > kRecentStored ? all.size() - kRecentStored : 0; }

inline constexpr std::array<std::string_view, 6> kFocusHeaders = {"日期", "开始时间", "结束时间",
                                                                  "时长", "专注事项", "进展记录"};

// Widths of the main window's focus list for its outer width: 120, 60, 60, 120, then half of
// what is left after 370 for each of the two text columns (never below 0; an odd pixel is lost).
std::array<int, 6> focus_list_widths(int outer_width);

// The last 200 stored records in stored order, then curr_tomato when its identity is not 0. The
// values share their nodes with the stored ones.
std::vector<core::Value> recent_records(const core::Value& tomatos, const core::Value& curr_tomato);

// The first of the recent records, in stored order, whose C_T_ID equals id (numbers by value,
// so 1 equals 1.0): an element of tomatos or curr_tomato itself. Null when there is none.
const core::Value* find_recent(const core::Value& tomatos, const core::Value& curr_tomato, const core::Value& id);

struct FocusRow {
    std::array<std::string, 6> cells;
    std::string_view colour;  // "#RRGGBB"
    core::Value id;           // C_T_ID of the record
};

struct RowStyle {
    bool keep_item_line_feeds = false;  // the record list dialog keeps them; the main window's list drops them
};

// One row per record, in the order given (newest first); today is the local date of now, taken
// once for all rows.
std::vector<FocusRow> focus_rows(const std::vector<core::Value>& newest_first, double now, RowStyle style = {});

}  // namespace records
