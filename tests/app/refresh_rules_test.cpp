/*
 * Checks the clock-driven decisions behind the window without opening one: which steps a second
 * calls for, when a changed task list is due for a sync, what the two buttons say, and which held
 * tasks return to work. Each rule gets the current time as an argument, so the tests choose exact
 * seconds around one base instant instead of waiting. Sync and label rules are judged by their
 * return value, while the hold rule also edits the task list it is given, so those tests look at
 * the list as well. A cache of resume times can be passed along from call to call and must not
 * change any answer.
 */
#include "app/refresh_rules.h"

#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/scoped_tz.h"

namespace {

using core::Value;

// 2024-03-01T00:00:00Z, a multiple of 10 (and of 3 + 1).
constexpr int64_t kBase = 1709251200;

// One call and its expected steps. The inner braces of the table fill `want` in the order redraw,
// collect_sync, release_on_hold.
struct SlotCase {
    int64_t now;
    bool real_tick;
    bool keep_sync;
    refresh::Steps want;
};

TEST(RefreshSteps, FollowTheWholeSecondsOfTheClock) {
    // 30 is the least common multiple of 3 and 10, so an offset from kBase has the same remainder
    // as the full time: kBase + 20 leaves 2 by 3 (no redraw) and 0 by 10 (release).
    static_assert(kBase % 30 == 0);
    const SlotCase cases[] = {
        {kBase, true, true, {true, true, true}},
        {kBase, false, true, {false, false, true}},   // a direct call: no redraw, no collection
        {kBase + 3, true, false, {true, false, false}},
        {kBase + 1, true, true, {false, true, false}},
        {kBase + 10, false, false, {false, false, true}},
        {kBase + 20, true, false, {false, false, true}},
        {-3, true, false, {true, false, false}},      // floor modulo before the epoch
    };
    for (const SlotCase& c : cases) {
        const refresh::Steps s = refresh::steps_for(c.now, c.real_tick, c.keep_sync);
        EXPECT_EQ(s.redraw, c.want.redraw) << c.now;
        EXPECT_EQ(s.collect_sync, c.want.collect_sync) << c.now;
        EXPECT_EQ(s.release_on_hold, c.want.release_on_hold) << c.now;
    }
}

TEST(SyncDue, RetriesAtSixtyToNinetySecondsModuloHundred) {
    const Value change(kBase);
    for (int64_t after = -200; after <= 400; ++after) {
        // The remainder in C++ takes the sign of the dividend, so it is shifted into 0..99: -140
        // gives -40, then 60, which is due.
        const int64_t m = ((after % 100) + 100) % 100;
        const bool want = m == 60 || m == 70 || m == 80 || m == 90;
        EXPECT_EQ(refresh::sync_due(kBase + after, change, 0), want) << "seconds after the change " << after;
    }
}

TEST(SyncDue, OnlyForAChangeNewerThanTheLastSync) {
    EXPECT_FALSE(refresh::sync_due(kBase + 60, Value(kBase), kBase + 1));   // older: synchronised
    EXPECT_TRUE(refresh::sync_due(kBase + 60, Value(kBase), kBase - 1));
    // The time alone would allow this one, since kBase + 60 ends in 60; it is the zero stamp that
    // rules it out.
    EXPECT_FALSE(refresh::sync_due(kBase + 60, Value(0), 0));                // no task holds a stamp
    EXPECT_FALSE(refresh::sync_due(kBase + 60, Value("x"), 0));
}

// The sync's copies may have been taken before a change in the same second: that change stays
// due, whether or not the sync time has a fraction.
TEST(SyncDue, AChangeInTheSecondTheSyncBeganStaysDue) {
    EXPECT_TRUE(refresh::sync_due(kBase + 60, Value(kBase), kBase));
    EXPECT_TRUE(refresh::sync_due(kBase + 60, Value(kBase), kBase + 0.75));
    // The sync time counts by its whole second: kBase + 0.75 becomes kBase, and a change at kBase
    // - 1 is older than that.
    EXPECT_FALSE(refresh::sync_due(kBase + 60, Value(kBase - 1), kBase + 0.75));
    EXPECT_TRUE(refresh::changed_since_sync(Value(kBase), kBase + 0.75));
    EXPECT_FALSE(refresh::changed_since_sync(Value(kBase - 1), kBase));
}

TEST(SyncDue, AStampInTheFutureStillCountsModuloHundred) {
    EXPECT_TRUE(refresh::sync_due(kBase - 30, Value(kBase), 0));   // -30 gives 70
    // 65 lies between 60 and 90 but is not one of the four retry seconds.
    EXPECT_FALSE(refresh::sync_due(kBase - 35, Value(kBase), 0));  // -35 gives 65
}

TEST(SyncDue, AFloatStampIsTruncated) {
    // Cut to kBase, the stamp is 60 seconds old here and 61 on the next line. Rounding up to kBase
    // + 1 would give 59 and 60 and swap both answers.
    EXPECT_TRUE(refresh::sync_due(kBase + 60, Value(kBase + 0.9), 0));
    EXPECT_FALSE(refresh::sync_due(kBase + 61, Value(kBase + 0.9), 0));
    EXPECT_FALSE(refresh::sync_due(kBase + 60, Value(1e300), 0));  // absurd stamps do not overflow
}

// The phase cases vary only the first three slots; the rest are fillers. A null start or end means
// that moment has not come.
Value record(Value start, Value end, Value duration) {
    return Value::list({start, end, duration, Value::list(), Value(0), Value(0), Value(0)});
}

TEST(ButtonLabels, ByPhaseInOrder) {
    struct Case {
        Value tomato;
        refresh::Phase phase;
        std::optional<std::string> start;
        std::string five_more;
    };
    const std::string forward = "正向计时⏲";
    // A duration of -1 means counting forward, even with an end set. With a duration of 0 the end
    // decides: null is still focusing, set is over.
    const Case cases[] = {
        {record(Value(), Value(), Value(-1)), refresh::Phase::idle, std::nullopt, forward},
        {record(Value(1.5), Value(), Value(-1)), refresh::Phase::forward, "停止", "多坚持5分钟"},
        {record(Value(1.5), Value(9.0), Value(-1)), refresh::Phase::forward, "停止", "多坚持5分钟"},
        {record(Value(1.5), Value(), Value(0)), refresh::Phase::focusing, std::nullopt, "多坚持5分钟"},
        {record(Value(1.5), Value(9.0), Value(0)), refresh::Phase::zero_target_over, "停止", forward},
        {record(Value(1.5), Value(9.0), Value(1500)), refresh::Phase::rest, std::nullopt, "多坚持5分钟"},
    };
    for (const Case& c : cases) {
        const refresh::Phase phase = refresh::phase_of(c.tomato);
        EXPECT_EQ(phase, c.phase) << c.tomato.debug_string();
        // Takes the phase just computed, not the expected one, so the two functions are tested as
        // a chain.
        const refresh::ButtonLabels labels = refresh::button_labels(phase, "⏲");
        EXPECT_EQ(labels.start, c.start) << c.tomato.debug_string();
        EXPECT_EQ(labels.five_more, c.five_more) << c.tomato.debug_string();
    }
    // The symbol may be empty on older systems.
    EXPECT_EQ(refresh::button_labels(refresh::Phase::idle, "").five_more, "正向计时");
}

Value task(std::string status, Value resume) {
    Value t = Value::list();
    for (size_t i = 0; i < core::C_TASK_SLOTS; ++i) t.push_back(Value(""));
    core::set_slot(t, core::C_TASK_STATUS, Value(status));
    core::set_slot(t, core::C_PENDING_TO, resume);
    // A recognisable stamp, so a test can tell whether a release touched the update time.
    core::set_slot(t, core::C_UPDATED_TIME, Value(123));
    return t;
}

// The test main pins TZ=UTC, so local 09:00:00 on 2024-03-01 is kBase + 9 h.
TEST(ReleaseOnHold, StrictlyAfterTheResumeTime) {
    const int64_t nine = kBase + 9 * 3600;
    Value tasks = Value::list({task("暂搁置", Value("2024-03-01T09:00:00"))});
    EXPECT_FALSE(refresh::release_on_hold(tasks, nine));
    EXPECT_EQ(core::slot(tasks[0], core::C_TASK_STATUS), Value("暂搁置"));
    EXPECT_TRUE(refresh::release_on_hold(tasks, nine + 10));
    EXPECT_EQ(core::slot(tasks[0], core::C_TASK_STATUS), Value("待处理"));
    EXPECT_EQ(core::slot(tasks[0], core::C_PENDING_TO), Value(""));
    EXPECT_EQ(core::slot(tasks[0], core::C_UPDATED_TIME), Value(123));  // not a user's change
}

TEST(ReleaseOnHold, LeavesEverythingElseAlone) {
    // Thirty days on, every readable resume time here has passed, so no task stays merely because
    // it is too early.
    const int64_t later = kBase + 86400 * 30;
    Value tasks = Value::list({
        task("暂搁置", Value("")),                    // no resume date
        task("暂搁置", Value("2024-03-01")),          // a date without a time
        task("暂搁置", Value("soon")),
        task("暂搁置", Value()),                      // not a text
        task("待处理", Value("2024-03-01T09:00:00")),  // not on hold
        task("暂停顿", Value("2024-03-01T09:00:00")),
    });
    // A deep copy, so that an edit inside a task could not show up on both sides of the
    // comparison.
    const Value before = tasks.deep_copy();
    EXPECT_FALSE(refresh::release_on_hold(tasks, later));
    EXPECT_EQ(tasks, before);
}

TEST(ReleaseOnHold, ReleasesSeveralInOneScan) {
    Value tasks = Value::list({task("暂搁置", Value("2024-03-01T09:00:00")), task("待处理", Value("")),
                               task("暂搁置", Value("2024-02-01T00:00:00"))});
    // The task between the two held ones is not on hold, so the scan must go on past it and past
    // the first release.
    EXPECT_TRUE(refresh::release_on_hold(tasks, kBase + 86400));
    EXPECT_EQ(core::slot(tasks[0], core::C_TASK_STATUS), Value("待处理"));
    EXPECT_EQ(core::slot(tasks[2], core::C_TASK_STATUS), Value("待处理"));
}

TEST(ReleaseOnHold, KeptResumeTimesGiveTheSameAnswers) {
    // Lives across all four instants, so later rounds meet entries kept by earlier ones, including
    // the unreadable text and the repeated one.
    refresh::ResumeTimes times;
    // Before the 09:00 resume time, exactly at it (still held), one second after, and 40 days on,
    // when the April task is released too.
    for (const int64_t at : {kBase, kBase + 9 * 3600, kBase + 9 * 3600 + 1, kBase + 86400 * 40}) {
        auto make = [] {
            return Value::list({task("暂搁置", Value("2024-03-01T09:00:00")), task("暂搁置", Value("soon")),
                                task("暂搁置", Value("2024-03-01T09:00:00")), task("待处理", Value("2024-01-01T00:00:00")),
                                task("暂搁置", Value("2024-04-01T00:00:00"))});
        };
        // Two separate lists, because a release edits the list it is given.
        Value plain = make(), kept = make();
        EXPECT_EQ(refresh::release_on_hold(kept, at, &times), refresh::release_on_hold(plain, at)) << at;
        EXPECT_EQ(kept, plain) << at;
        // Asked again with the same texts: the kept instants, the same answers.
        Value again = make();
        refresh::release_on_hold(again, at, &times);
        EXPECT_EQ(again, plain) << at;
    }
}

TEST(ReleaseOnHold, AnotherTimeZoneReadsTheResumeTimesAgain) {
    refresh::ResumeTimes times;
    const int64_t nine_utc = kBase + 9 * 3600;
    Value tasks = Value::list({task("暂搁置", Value("2024-03-01T09:00:00"))});
    // Half past eight: nothing is released, so the task is still on hold for the second call, and
    // the cache now has the UTC reading of its text.
    EXPECT_FALSE(refresh::release_on_hold(tasks, nine_utc - 1800, &times));
    {
        // Local 09:00 in UTC+8 is 01:00 UTC: long past half past eight UTC.
        ScopedTz zone("Asia/Shanghai");
        // Same task, instant and cache; only the zone differs. Reusing the kept UTC reading would
        // answer false.
        EXPECT_TRUE(refresh::release_on_hold(tasks, nine_utc - 1800, &times));
    }
}

}  // namespace
