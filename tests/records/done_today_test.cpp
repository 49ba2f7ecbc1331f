// The tasks finished today, kept between the time bar's and the summary's questions: any change
// of a task row, of their order or of the day is seen.
#include "records/record_values.h"

#include <gtest/gtest.h>

#include "core/constants.h"

using core::Value;

namespace {

// Asks for the tasks done on a day again and again while one list is being changed, and compares
// each answer with a fresh scan and with the names expected. The answers are kept between calls,
// so the order of the steps is part of the test.
Value task(const std::string& name, const std::string& status, const std::string& end) {
    Value t = Value::list();
    for (size_t i = 0; i < core::C_TASK_SLOTS; ++i) t.push_back(Value(""));
    core::set_slot(t, core::C_TASK_NAME, Value(name));
    core::set_slot(t, core::C_TASK_STATUS, Value(status));
    core::set_slot(t, core::C_ACTUAL_END, Value(end));
    return t;
}

std::vector<std::string> names(const std::vector<Value>& tasks) {
    std::vector<std::string> out;
    for (const Value& t : tasks) out.push_back(core::slot(t, core::C_TASK_NAME).as_str());
    return out;
}

TEST(TasksDoneToday, KeptAnswersFollowEveryChange) {
    Value tasks = Value::list({task("a", "已完成", "2024-03-01T10:00:00"), task("b", "待处理", "2024-03-01T11:00:00"),
                               task("c", "已完成", "2024-02-29T23:00:00")});
    using N = std::vector<std::string>;
    auto done = [&](const char* day) {
        const auto kept = records::tasks_done_today(tasks, day);
        EXPECT_EQ(names(kept), names(records::scan_done_today(tasks, day))) << day;
        return names(kept);
    };
    EXPECT_EQ(done("2024-03-01"), (N{"a"}));
    // The same question with nothing changed, which a kept answer may serve.
    EXPECT_EQ(done("2024-03-01"), (N{"a"}));
    EXPECT_EQ(done("2024-02-29"), (N{"c"}));  // a new day
    // A row edited in place: b ended on 1 March, so February's answer stays and March's gains b.
    core::set_slot(tasks[1], core::C_TASK_STATUS, Value("已完成"));
    EXPECT_EQ(done("2024-02-29"), (N{"c"}));
    EXPECT_EQ(done("2024-03-01"), (N{"a", "b"}));
    // The same rows in another order; the answer must follow the list's order.
    std::swap(tasks.items()[0], tasks.items()[1]);
    EXPECT_EQ(done("2024-03-01"), (N{"b", "a"}));
    tasks[0] = task("d", "已完成", "2024-03-01T12:00:00");
    EXPECT_EQ(done("2024-03-01"), (N{"d", "a"}));
    // A separate list that differs in one status: cancelling d there leaves only a.
    Value other = tasks.deep_copy();
    core::set_slot(other[0], core::C_TASK_STATUS, Value("已取消"));
    EXPECT_EQ(names(records::tasks_done_today(other, "2024-03-01")), (N{"a"}));
}

}  // namespace
