// The day summary: the one-line status under the task list and the time bar's tooltip, which
// lists today's focus records and finished tasks by clock time.
#pragma once

#include <string>

#include "core/value.h"

namespace records {

struct DaySummary {
    std::string label;
    std::string tooltip;
};

// today_records as GetTodayFocusedTomatos gives them (the running period included, with its
// present instant as its end while it focuses); now in epoch seconds picks the day; period_now is
// the running period's present instant (D0_MainFrame::period_now), which its live length runs to.
DaySummary day_summary(const core::Value& today_records, const core::Value& tasks, const core::Value& curr_tomato,
                       double now, double period_now);

}  // namespace records
