// The sample tasks shipped in resource/tasks.t, as the first-use offer copies them.
#include <gtest/gtest.h>

#include <ctime>

#include "core/constants.h"
#include "core/pickle.h"
#include "core/plan_time.h"
#include "scratch.h"

namespace {

using core::Value;

// A task put on hold in the tour must still be on hold long after the first start: one that
// resumed in the past went back to to-do within seconds.
TEST(SampleTasks, OnHoldTasksResumeYearsAhead) {
    const Value tasks = core::pickle::decode(read_bytes(SAMPLE_TASKS_FILE));
    std::tm in_a_year{};
    const std::time_t later = std::time(nullptr) + 366 * 24 * 3600;
    localtime_r(&later, &in_a_year);
    const core::Civil bound{in_a_year.tm_year + 1900, in_a_year.tm_mon + 1, in_a_year.tm_mday, 0, 0, 0};
    int on_hold = 0;
    for (const Value& t : tasks.items()) {
        if (core::slot(t, core::C_TASK_STATUS) != Value(core::C_STATUS_ON_HOLD)) continue;
        ++on_hold;
        const auto resume = core::parse_plan_time(core::slot(t, core::C_PENDING_TO));
        ASSERT_TRUE(resume) << core::slot(t, core::C_PENDING_TO).debug_string();
        EXPECT_GT(core::civil_seconds(*resume), core::civil_seconds(bound))
            << core::slot(t, core::C_PENDING_TO).as_str();
    }
    EXPECT_GE(on_hold, 1) << "the tour shows a task on hold";
}

}  // namespace
