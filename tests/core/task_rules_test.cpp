#include "core/task_rules.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "core/constants.h"
#include "scoped_tz.h"

using namespace core;

namespace {

struct Fields {
    Value status = "待处理";
    Value importance = "7";
    Value urgency = "2";
    Value plan = "";
    Value pin = "";
};

// The new-task template's 19 slots with the given fields.
Value task(const Fields& f) {
    Value t = Value::list({"新任务", "待处理", "7", "2"});
    for (int i = 0; i < 15; ++i) t.push_back("");
    set_slot(t, C_TASK_STATUS, f.status);
    set_slot(t, C_IMPORTANCE, f.importance);
    set_slot(t, C_URGENCY, f.urgency);
    set_slot(t, C_PLAN_START, f.plan);
    set_slot(t, C_MUST_TODAY, f.pin);
    return t;
}

Value with_uuid(const char* uuid) {
    Value t = task({});
    set_slot(t, C_UUID, uuid);
    return t;
}

Value with_stamp(Value stamp) {
    Value t = task({});
    set_slot(t, C_UPDATED_TIME, std::move(stamp));
    return t;
}

Value big(const char* decimal) { return Value(BigInt::from_decimal(decimal)); }

const double kPart = 7 * 1.2 + 2;

}  // namespace

TEST(TaskRulesRate, WeightTable) {
    ScopedTz tz("Europe/Berlin");
    // An afternoon: only the date of today counts.
    const wxDateTime today(8, wxDateTime::Aug, 2024, 15, 30, 0);
    struct Case {
        const char* what;
        Fields f;
        Value weight;
    } cases[] = {
        {"new-task template", {}, kPart},
        {"5 and 0", {.importance = "5", .urgency = "0"}, 6.0},
        {"0 and 6", {.importance = "0", .urgency = "6"}, 6.0},
        {"9 and empty", {.importance = "9", .urgency = ""}, 9 * 1.2 + 0},
        {"empty and 3", {.importance = "", .urgency = "3"}, 3.0},
        {"open 0 and 0", {.importance = "0", .urgency = "0"}, 0.0},
        {"leading zeros", {.importance = "07", .urgency = "002"}, kPart},
        {"done, no levels", {.status = "已完成", .importance = "", .urgency = ""}, 0},
        {"open, no levels, pinned, ahead", {.importance = "a", .urgency = "-1", .plan = "2024-08-09T10:00:00", .pin = "x"}, 0},
        {"done", {.status = "已完成"}, kPart - 10000},
        {"done, pinned, ahead", {.status = "已完成", .plan = "2024-08-09T10:00:00", .pin = "2024,08,08,0,0,0"}, kPart - 10000},
        {"cancelled", {.status = "已取消", .pin = "x"}, kPart - 5000},
        {"on hold", {.status = "暂搁置", .pin = "x"}, kPart - 1000},
        {"deleted counts as open", {.status = "删除", .pin = "x"}, kPart + 1000},
        {"pinned on an earlier day", {.pin = "2020,01,01,0,0,0"}, kPart + 1000},
        {"pinned, planned tomorrow", {.plan = "2024-08-09T10:00:00", .pin = "x"}, kPart - 19000},
        {"planned a second after midnight", {.plan = "2024-08-08T00:00:01"}, kPart - 20000},
        {"planned at midnight", {.plan = "2024-08-08T00:00:00"}, kPart},
        {"planned yesterday", {.plan = "2024-08-07T23:59:59"}, kPart},
        {"date without time", {.plan = "2024-08-09"}, kPart},
        {"no seconds", {.plan = "2024-08-09T10:00"}, kPart},
        {"trailing zone", {.plan = "2024-08-09T10:00:00Z"}, kPart},
        {"blank separator", {.plan = "2024-08-09 10:00:00"}, kPart},
        {"no such day", {.plan = "2024-02-30T10:00:00"}, kPart},
        {"plan is none", {.plan = Value::none()}, kPart},
        {"plan is a number", {.plan = 1893456000}, kPart},
        {"int importance is no digit text", {.importance = 7, .urgency = "2"}, 2.0},
        {"int levels only", {.importance = 7, .urgency = 2}, 0},
        {"status not a text", {.status = Value::none()}, kPart},
        // Levels past 9 from a foreign file count as 9, so the bands never overlap.
        {"done, importance 99999", {.status = "已完成", .importance = "99999", .urgency = "99999"}, 9 * 1.2 + 9 - 10000},
        {"open, importance 10", {.importance = "10", .urgency = "2"}, 9 * 1.2 + 2},
        {"open, urgency past 64 bits", {.importance = "", .urgency = "123456789012345678901234567890"}, 9.0},
        {"pinned, 99 and 99", {.importance = "99", .urgency = "99", .pin = "x"}, 9 * 1.2 + 9 + 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(rate_task(task(c.f), today), c.weight) << c.what;
}

TEST(TaskRulesRate, ShortRowReadsMissingSlotsAsEmpty) {
    const wxDateTime today(8, wxDateTime::Aug, 2024);
    EXPECT_EQ(rate_task(Value::list({"x", "待处理", "7"}), today), Value(7 * 1.2));
    EXPECT_EQ(rate_task(Value::list({"x"}), today), Value(0));
}

TEST(TaskRulesRate, DefaultTodayIsTheClock) {
    wxDateTime tomorrow = wxDateTime::Today() + wxDateSpan::Day();
    Fields f;
    f.plan = std::string(tomorrow.FormatISOCombined('T').utf8_str());
    EXPECT_EQ(rate_task(task(f)), Value(kPart - 20000));
}

TEST(TaskRulesLookup, FirstMatchingUuid) {
    Value tasks = Value::list({with_uuid("a"), with_uuid("b"), with_uuid("b"), Value::list({"short"})});
    EXPECT_EQ(GetTaskNumByUUID(tasks, "a"), 0);
    EXPECT_EQ(GetTaskNumByUUID(tasks, "b"), 1);
    EXPECT_EQ(GetTaskNumByUUID(tasks, "c"), -1);
    EXPECT_EQ(GetTaskNumByUUID(Value::list(), "a"), -1);
}

TEST(TaskRulesLastModified, Table) {
    struct Case {
        const char* what;
        std::vector<Value> stamps;
        Value newest;
    } cases[] = {
        {"empty list", {}, 0},
        {"texts only", {"1700000000", ""}, 0},
        {"bools and none skipped", {true, Value::none()}, 0},
        {"float above int", {1700000000, 1700000000.5}, 1700000000.5},
        {"first of equal, float", {5.0, 5}, 5.0},
        {"first of equal, int", {5, 5.0}, 5},
        {"texts beside numbers", {"999", 3, Value::none()}, 3},
        {"negative", {-5, -2.5}, -2.5},
        {"int above nearby float", {9007199254740992.0, 9007199254740993LL}, 9007199254740993LL},
        {"big int above float", {1e21, big("1180591620717411303424")}, big("1180591620717411303424")},
        {"float above big int", {big("1180591620717411303424"), 1.2e21}, 1.2e21},
        {"big int equal to float", {big("9223372036854775808"), 9223372036854775808.0}, big("9223372036854775808")},
        {"big ints", {big("-1180591620717411303424"), big("1180591620717411303424"), 7}, big("1180591620717411303424")},
    };
    for (const auto& c : cases) {
        Value tasks = Value::list();
        for (const auto& s : c.stamps) tasks.push_back(with_stamp(s));
        EXPECT_EQ(GetLastModifiedTime(tasks), c.newest) << c.what;
    }
}

TEST(TaskRulesLastModified, ShortRowsHaveNoStamp) {
    Value tasks = Value::list({Value::list({"x"}), with_stamp(4)});
    EXPECT_EQ(GetLastModifiedTime(tasks), Value(4));
}
