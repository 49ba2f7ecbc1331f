/*
 * Sorts short lists of named tasks and compares the names read back with the order expected, for
 * the normal view by weight and for the archive view by change time. Both sorts work in place and
 * keep equal tasks in the order they came, so the order of the rows in a case is part of its
 * input. One case sends a single index through a chain of edits, each building on the last, to
 * show that kept weights are worked out again. The remaining cases cover the category list, the
 * filter entries made from it, the filter to start with and the lookup of an entry.
 */
#include "tasklist/task_index.h"
#include "tasklist/task_order.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <vector>

#include "core/constants.h"
#include "task_fixture.h"

using core::Value;
using tasklist::find_entry;

namespace {

// Mid-afternoon on purpose: a start at 23:00 today is after both this time and midnight, and one
// at 0:00 would be after neither.
const wxDateTime kToday(10, wxDateTime::May, 2024, 15, 30);

std::vector<std::string> names(const Value& tasks) {
    std::vector<std::string> out;
    for (const Value& t : tasks.items()) out.push_back(name_of(t));
    return out;
}

// Rows go in as listed. Fields not named take the defaults, so two tasks that differ only in name
// weigh the same.
Value list_of(std::initializer_list<TaskFields> fields) {
    Value tasks = Value::list();
    for (const TaskFields& f : fields) tasks.push_back(make_row(f));
    return tasks;
}

TEST(TaskOrder, NormalViewGroupsByWeightHighestFirst) {
    Value tasks = list_of({
        {.name = "done", .status = "已完成", .importance = "9", .urgency = "9"},
        {.name = "future", .plan_start = "2024-05-11T09:00:00"},
        {.name = "cancelled", .status = "已取消"},
        {.name = "todo-low", .importance = "1", .urgency = "1"},
        {.name = "future-pinned", .plan_start = "2024-05-11T09:00:00", .pin = "2024,05,10,0,0,0"},
        {.name = "on-hold", .status = "暂搁置", .importance = "9"},
        {.name = "pinned", .importance = "0", .urgency = "0", .pin = "2020,01,01,0,0,0"},
        {.name = "later-today", .importance = "9", .plan_start = "2024-05-10T23:00:00"},
        {.name = "weightless", .status = "已完成", .importance = "", .urgency = "x"},
    });
    tasklist::sort_for_view(tasks, false, kToday);
    // A start later today is already after today's midnight; a task without digit importance and
    // urgency weighs 0 whatever its status.
    EXPECT_EQ(names(tasks), (std::vector<std::string>{"pinned", "todo-low", "weightless", "on-hold", "cancelled",
                                                      "done", "future-pinned", "later-today", "future"}));
}

TEST(TaskOrder, LevelsPastNineDoNotLiftATaskOutOfItsBand) {
    Value tasks = list_of({
        {.name = "done-huge", .status = "已完成", .importance = "99999", .urgency = "99999"},
        {.name = "on-hold-huge", .status = "暂搁置", .importance = "99999"},
        {.name = "todo", .importance = "1", .urgency = "1"},
        {.name = "pinned", .importance = "0", .urgency = "0", .pin = "2024,05,10,0,0,0"},
    });
    tasklist::sort_for_view(tasks, false, kToday);
    EXPECT_EQ(names(tasks), (std::vector<std::string>{"pinned", "todo", "on-hold-huge", "done-huge"}));
}

TEST(StartingFilter, ATextOrAllCategories) {
    EXPECT_EQ(tasklist::starting_filter(Value("工作")), "工作");
    // The empty text is kept, since it is a category of its own: tasks that have none.
    EXPECT_EQ(tasklist::starting_filter(Value("")), "");
    // Null, a number, a truth value and even a list holding a text are no text, and each falls
    // back to the entry for all categories.
    for (const Value& odd : {Value(), Value(0), Value(true), Value::list({"工作"})})
        EXPECT_EQ(tasklist::starting_filter(odd), core::C_FILTER_ALL) << odd.debug_string();
}

TEST(TaskOrder, EqualWeightsKeepTheirOrderAndTheArchiveOrderCarriesOver) {
    Value tasks = list_of({{.name = "a", .updated = 100}, {.name = "b", .updated = 300}, {.name = "c", .updated = 200}});
    tasklist::sort_for_view(tasks, false, kToday);
    EXPECT_EQ(names(tasks), (std::vector<std::string>{"a", "b", "c"}));
    // The archive view puts b (300), c (200) and a (100) in the list itself. Back in the normal
    // view all three weigh the same, so that order stays and a, b, c does not return.
    tasklist::sort_for_view(tasks, true, kToday);
    tasklist::sort_for_view(tasks, false, kToday);
    EXPECT_EQ(names(tasks), (std::vector<std::string>{"b", "c", "a"}));
}

TEST(TaskOrder, ArchiveViewSortsEveryTaskByChangeTimeNewestFirst) {
    Value tasks = list_of({
        {.name = "old", .show_hide = "hide", .updated = 1700000000},
        {.name = "float", .updated = 1700000500.5},
        {.name = "tie-first", .status = "删除", .updated = 1700000300},
        {.name = "newest", .show_hide = "hide", .updated = 1800000000},
        {.name = "tie-second", .updated = 1700000300},
        {.name = "no-stamp", .updated = ""},
        {.name = "int-above-float", .updated = 1700000501},
    });
    tasklist::sort_for_view(tasks, true, kToday);
    EXPECT_EQ(names(tasks), (std::vector<std::string>{"newest", "int-above-float", "float", "tie-first", "tie-second",
                                                      "old", "no-stamp"}));
}

TEST(TaskOrder, SortingReplacesTheListContentsNotTheListNode) {
    Value tasks = list_of({{.name = "a", .importance = "1"}, {.name = "b", .importance = "9"}});
    const Value same = tasks;  // another holder of the same list node
    tasklist::sort_for_view(tasks, false, kToday);
    // Whoever holds the list must see the new order through their own handle, so the sort may not
    // put a new list in its place.
    EXPECT_TRUE(same.same_instance(tasks));
    EXPECT_EQ(name_of(same[0]), "b");
}

// The list's index keeps its weights between sorts: each must follow every input and the day.
TEST(TaskOrder, TheIndexsKeptWeightsFollowEveryInputAndTheDay) {
    // The same index serves each step below; a new one would have no kept weights to go stale.
    tasklist::TaskIndex index;
    Value tasks = list_of({{.name = "a", .importance = "9", .plan_start = "2024-05-11T09:00:00"}, {.name = "b"}});
    auto sorted = [&](const wxDateTime& today) {
        index.sort(tasks, false, today);
        return names(tasks);
    };
    auto set = [&](const char* name, size_t slot, Value v) {
        // Writes straight into the row, without a word to the index. The value is moved at the
        // first match, so names must be unique in the list.
        for (Value& t : tasks.items())
            if (name_of(t) == name) core::set_slot(t, slot, std::move(v));
    };
    // Each step turns the order round, which a stale weight would not.
    using N = std::vector<std::string>;
    // The start at 9:00 tomorrow puts "a" below "b" in spite of importance 9 against 7.
    EXPECT_EQ(sorted(kToday), (N{"b", "a"}));
    EXPECT_EQ(sorted(wxDateTime(12, wxDateTime::May, 2024, 8, 0)), (N{"a", "b"}));  // a's start has come
    EXPECT_EQ(sorted(kToday), (N{"b", "a"}));
    set("a", core::C_PLAN_START, Value(""));
    // With no start date left, importance 9 beats 7 again.
    EXPECT_EQ(sorted(kToday), (N{"a", "b"}));
    set("a", core::C_TASK_STATUS, Value("已取消"));
    EXPECT_EQ(sorted(kToday), (N{"b", "a"}));
    set("b", core::C_TASK_STATUS, Value("已完成"));
    // Done ranks below cancelled, so "b" falls under "a".
    EXPECT_EQ(sorted(kToday), (N{"a", "b"}));
    set("b", core::C_IMPORTANCE, Value(7));  // an int is not a digit text: with "x" below, weight 0
    set("b", core::C_URGENCY, Value("x"));
    // Weight 0 is still above a cancelled task, so "b" goes up although both its levels are
    // unusable.
    EXPECT_EQ(sorted(kToday), (N{"b", "a"}));
    set("a", core::C_TASK_STATUS, Value("待处理"));
    set("b", core::C_TASK_STATUS, Value("待处理"));
    set("b", core::C_IMPORTANCE, Value("1"));
    set("b", core::C_URGENCY, Value("1"));
    EXPECT_EQ(sorted(kToday), (N{"a", "b"}));
    set("b", core::C_MUST_TODAY, Value(1));  // any value but the empty text pins
    EXPECT_EQ(sorted(kToday), (N{"b", "a"}));
    // "b" is first at this point and is the one taken out. Its kept weight must not pass to "a" or
    // bring it back.
    tasks.items().erase(tasks.items().begin());
    EXPECT_EQ(sorted(kToday), (N{"a"}));
}

TEST(TaskCategories, DistinctCodePointOrderWithoutDeletedTasks) {
    Value tasks = list_of({
        {.category = "a"}, {.category = "B"}, {.category = ""}, {.category = "a"},
        {.status = "删除", .category = "gone"}, {.show_hide = "hide", .category = "归档"},
        {.category = 5},  // not a text: never an entry
    });
    const auto cats = tasklist::task_categories(tasks);
    // Order is by code point, so "B" (66) comes before "a" (97) and the Chinese text last. The
    // category of a hidden task counts, that of a deleted one does not.
    EXPECT_EQ(cats, (std::vector<std::string>{"", "B", "a", "归档"}));
    // The entry for all goes in front of the sorted categories, which moves the empty category to
    // index 1.
    EXPECT_EQ(tasklist::filter_entries(cats), (std::vector<std::string>{"<-全部->", "", "B", "a", "归档"}));
    EXPECT_TRUE(tasklist::task_categories(Value::list()).empty());
}

TEST(FindEntry, IgnoresLetterCaseAndTakesTheFirstMatch) {
    const std::vector<std::string> entries{"<-全部->", "", "Work", "work", "学习"};
    struct Case {
        const char* wanted;
        int index;
    } cases[] = {
        {"work", 2},  // the upper-case entry sorts first and wins
        {"WORK", 2}, {"", 1}, {"<-全部->", 0}, {"学习", 4}, {"学", -1}, {"works", -1},
    };
    // A match takes the whole entry: "学" is only part of "学习" and "works" is longer than "work",
    // so both give -1.
    for (const Case& c : cases) EXPECT_EQ(find_entry(entries, c.wanted), c.index) << c.wanted;
    EXPECT_EQ(find_entry({"<-全部->", "a"}, ""), -1);  // the empty text matches only an empty entry
}

}  // namespace
