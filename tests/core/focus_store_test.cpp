#include "core/focus_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/files.h"
#include "core/json.h"
#include "scoped_tz.h"
#include "scratch.h"

using core::Value;
namespace json = core::json;

namespace {

// Epoch seconds of Europe/Berlin local times (python3's time.mktime).
constexpr double kMar5_0900 = 1583395200.0;   // 2020-03-05 09:00:00 CET
constexpr double kJun15_0000 = 1623708000.0;  // 2021-06-15 00:00:00 CEST
constexpr double kJun15_1400 = 1623758400.0;  // 2021-06-15 14:00:00 CEST

struct Told {
    std::vector<std::string> messages;
    std::function<void(const std::string&)> fn() {
        return [this](const std::string& m) { messages.push_back(m); };
    }
};

// 2021-06-15 14:00:00 local, as time_t, for the moved-aside name.
constexpr std::time_t kNow = 1623758400;

TEST(FocusStore, IdleRecordsAreFreshAndIndependent) {
    Value a = core::new_idle_record();
    Value b = core::new_idle_record();
    EXPECT_EQ(json::dump(a), "[null, null, null, [], 0, 0, 0]");
    a[3].push_back(Value::list({"x", Value()}));
    EXPECT_EQ(b[3].size(), 0u);
    EXPECT_TRUE(b[4].is_int() && b[5].is_int() && b[6].is_int());
}

TEST(FocusStore, RecordsFromJsonTextNormalises) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"[]", "[]"},
        {"[[1.5, 2.5, 1500]]", "[[1.5, 2.5, 1500, 0, 0, 0, 1.5]]"},
        {"[[1.5], [], [null, 2.0, 3, [], 0, 0, 7.0]]", "[]"},
        {"[[1.5, null]]", "[[1.5, null, 0, 0, 0, 0, 1.5]]"},
        {"[[1.5, 2.5, 1500, [], 1500, 0, 0]]", "[[1.5, 2.5, 1500, [], 1500, 0, 1.5]]"},
        {"[[1.5, 2.5, 1500, [], 1500, 0, 0.0]]", "[[1.5, 2.5, 1500, [], 1500, 0, 1.5]]"},
        {"[[1.5, 2.5, 1500, [], 1500, \"n\", 9.5]]", "[[1.5, 2.5, 1500, [], 1500, \"n\", 9.5]]"},
        {"[[1.5, 2.5, 1500, [], 1500, 0, 0, \"extra\", 8]]", "[[1.5, 2.5, 1500, [], 1500, 0, 1.5]]"},
        // A false identity is not the number zero.
        {"[[1.5, 2.5, 1500, [], 1500, 0, false]]", "[[1.5, 2.5, 1500, [], 1500, 0, false]]"},
        {"[[1.5, 2.5], [null], [3.5, 4.5]]", "[[1.5, 2.5, 0, 0, 0, 0, 1.5], [3.5, 4.5, 0, 0, 0, 0, 3.5]]"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::dump(core::records_from_json_text(c.in)), c.out) << c.in;

    Value recs = core::records_from_json_text("[[1.0, 2.0, 1500, [], 1500, 0, 1.0]]");
    EXPECT_TRUE(recs[0][0].is_float());
    EXPECT_TRUE(recs[0][2].is_int());
    EXPECT_TRUE(recs[0][5].is_int());
}

TEST(FocusStore, RecordsFromJsonTextRejectsOtherShapes) {
    for (const char* text : {"", "garbage", "{}", "1", "NaN", "[[1.5, 2.5]", "[[1.5, NaNa]]", "[[1.5, Inf]]"})
        EXPECT_THROW(core::records_from_json_text(text), json::ParseError) << text;
}

// What gives no record is left out and counted; what merely holds odd kinds stays.
TEST(FocusStore, RecordsFromJsonTextSkipsElementsThatGiveNoRecord) {
    struct Case { const char* in; const char* out; size_t skipped; };
    const Case cases[] = {
        {"[1]", "[]", 1},
        {"[[1.5, 2.5], 3]", "[[1.5, 2.5, 0, 0, 0, 0, 1.5]]", 1},
        {"[[1.5, 2.5], {\"a\": 1}, \"x\", null, true, 2.5]", "[[1.5, 2.5, 0, 0, 0, 0, 1.5]]", 5},
        {"[NaN, [1.5, 2.5], -Infinity]", "[[1.5, 2.5, 0, 0, 0, 0, 1.5]]", 2},
        {"[[NaN, 2.5], [Infinity, 1.0], [-Infinity, 1.0], [1e400, 1.0], [1.5, 2.5]]",
         "[[1.5, 2.5, 0, 0, 0, 0, 1.5]]", 4},
        // The silent drops of the file format are no skips.
        {"[[1.5], [], [null, 2.0]]", "[]", 0},
        // Odd kinds stay; a non-finite value in another slot becomes null, in the identity the start.
        {"[[1.5, NaN, Infinity, [[\"a\", null]], -Infinity, \"n\", NaN]]", "[[1.5, null, null, [[\"a\", null]], null, \"n\", 1.5]]", 0},
        {"[[\"text start\", true, \"25\", {\"k\": 1}, [], [], null]]", "[[\"text start\", true, \"25\", {\"k\": 1}, [], [], null]]", 0},
    };
    for (const auto& c : cases) {
        size_t skipped = 99;
        EXPECT_EQ(json::dump(core::records_from_json_text(c.in, &skipped)), c.out) << c.in;
        EXPECT_EQ(skipped, c.skipped) << c.in;
    }
}

TEST(FocusStore, WriteGivesTheExactFileForm) {
    ScratchDir dir;
    core::TomatosWrite(dir.path(), Value::list());
    EXPECT_EQ(read_bytes(dir / "record.json"), "[]");

    Value rec = Value::list({1583398800.0, 1583400300.0, 1500, Value::list({Value::list({"专注 \"一\"\n", Value()})}),
                             1500, 0, 1583398800.0});
    core::TomatosWrite(dir.path(), Value::list({rec}));
    EXPECT_EQ(read_bytes(dir / "record.json"),
              R"([[1583398800.0, 1583400300.0, 1500, [["\u4e13\u6ce8 \"\u4e00\"\n", null]], 1500, 0, 1583398800.0]])");

    // Kinds come back as written: a whole-second float start and an int duration and note.
    Told told;
    Value back = core::TomatosLoad(dir.path(), told.fn(), kNow);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], rec);
    EXPECT_TRUE(told.messages.empty());
}

TEST(FocusStore, WriteIntoAMissingFolderThrowsSaveError) {
    ScratchDir dir;
    EXPECT_THROW(core::TomatosWrite(dir / "missing", Value::list()), core::SaveError);
}

TEST(FocusLegacy, LinesConvertInLocalTime) {
    ScopedTz tz("Europe/Berlin");
    struct Case { const char* line; double start; double end; };
    const Case cases[] = {
        {"2020,03,05,09,00,00|2020,03,05,09,25,00|第三段\r\n", kMar5_0900, kMar5_0900 + 1500},
        {"2020,3,5,9,0,0|2020,3,5,9,25,0", kMar5_0900, kMar5_0900 + 1500},
        {"  2020,03,05,09,00,00 | 2020,03,05,09,25,00 \n", kMar5_0900, kMar5_0900 + 1500},
        // Spring forward: 01:00 CET to 04:00 CEST is two hours.
        {"2021,03,28,01,00,00|2021,03,28,04,00,00\n", 1616889600.0, 1616896800.0},
        // Autumn: 01:30 CEST to 03:30 CET is three hours.
        {"2021,10,31,01,30,00|2021,10,31,03,30,00\n", 1635636600.0, 1635647400.0},
    };
    for (const auto& c : cases) {
        Value out = core::records_from_legacy_text(c.line);
        ASSERT_EQ(out.size(), 1u) << c.line;
        const Value& r = out[0];
        EXPECT_EQ(r, Value::list({c.start, c.end, c.end - c.start, Value::list(), c.end - c.start + 1, 0, 0})) << c.line;
        EXPECT_TRUE(r[0].is_float() && r[2].is_float() && r[4].is_float() && r[5].is_int() && r[6].is_int());
    }
}

TEST(FocusLegacy, LinesWithoutTwoTimesAddNothing) {
    ScopedTz tz("Europe/Berlin");
    const char* lines[] = {
        "",
        "2020,03,05,09,00,00",                       // one piece
        "2020,03,05,09,00,00|ab",                    // short second piece
        "ab|2020,03,05,09,25,00",                    // short first piece
        "2020,03,05,09,00,00|2020,03,05,09,25,00x",  // trailing garbage
        "2020,13,05,09,00,00|2020,03,05,09,25,00",   // month 13
        "2020,02,30,09,00,00|2020,03,05,09,25,00",   // 30 February
        "20,03,05,09,00,00|2020,03,05,09,25,00",     // two-digit year
        "2020,003,05,09,00,00|2020,03,05,09,25,00",  // three-digit month
        "2020,03,05,09,00|2020,03,05,09,25,00",      // no seconds
        "2020-03-05 09:00:00|2020-03-05 09:25:00",
    };
    for (const char* line : lines) EXPECT_EQ(core::records_from_legacy_text(line).size(), 0u) << line;
    // Every line-end convention, and no line end at the end.
    const char* good = "2020,03,05,09,00,00|2020,03,05,09,25,00";
    std::string text = std::string(good) + "\r" + good + "\r\n\n" + "junk\n" + good;
    EXPECT_EQ(core::records_from_legacy_text(text).size(), 3u);
}

TEST(FocusLoad, NoFilesGivesEmptyAndWritesNothing) {
    ScratchDir dir;
    Told told;
    EXPECT_EQ(core::TomatosLoad(dir.path(), told.fn(), kNow), Value::list());
    EXPECT_EQ(listing(dir.path()), "");
    EXPECT_TRUE(told.messages.empty());
}

TEST(FocusLoad, ConvertsRecordTxtAndWritesRecordJson) {
    ScopedTz tz("Europe/Berlin");
    ScratchDir dir;
    const std::string legacy = "2020,03,05,09,00,00|2020,03,05,09,25,00|x\r\n\r\n";
    write_bytes(dir / "record.txt", legacy);
    Told told;
    Value recs = core::TomatosLoad(dir.path(), told.fn(), kNow);
    // In memory the identity is the start; the file keeps 0 until the next write.
    EXPECT_EQ(json::dump(recs), "[[1583395200.0, 1583396700.0, 1500.0, [], 1501.0, 0, 1583395200.0]]");
    EXPECT_EQ(read_bytes(dir / "record.json"), "[[1583395200.0, 1583396700.0, 1500.0, [], 1501.0, 0, 0]]");
    EXPECT_EQ(read_bytes(dir / "record.txt"), legacy);
    EXPECT_TRUE(told.messages.empty());
}

TEST(FocusLoad, RecordJsonPresentIgnoresRecordTxt) {
    ScopedTz tz("Europe/Berlin");
    ScratchDir dir;
    write_bytes(dir / "record.json", "[[5.5, 6.5, 60]]");
    write_bytes(dir / "record.txt", "2020,03,05,09,00,00|2020,03,05,09,25,00\n2021,03,05,09,00,00|2021,03,05,09,25,00\n");
    Told told;
    EXPECT_EQ(json::dump(core::TomatosLoad(dir.path(), told.fn(), kNow)), "[[5.5, 6.5, 60, 0, 0, 0, 5.5]]");
    EXPECT_EQ(read_bytes(dir / "record.json"), "[[5.5, 6.5, 60]]");
}

TEST(FocusLoad, RecordTxtWithoutUsableLinesLeavesEmptyRecordJson) {
    ScopedTz tz("Europe/Berlin");
    ScratchDir dir;
    write_bytes(dir / "record.txt", "\nab|cd\nnot a date|neither\n");
    Told told;
    EXPECT_EQ(core::TomatosLoad(dir.path(), told.fn(), kNow), Value::list());
    EXPECT_EQ(read_bytes(dir / "record.json"), "[]");
    // The next start reads record.json, whatever record.txt holds by then.
    write_bytes(dir / "record.txt", "2020,03,05,09,00,00|2020,03,05,09,25,00\n");
    EXPECT_EQ(core::TomatosLoad(dir.path(), told.fn(), kNow), Value::list());
}

TEST(FocusLoad, AcceptsALeadingByteOrderMark) {
    ScratchDir dir;
    write_bytes(dir / "record.json", "\xEF\xBB\xBF[[1.5, 2.5, 60]]");
    Told told;
    EXPECT_EQ(core::TomatosLoad(dir.path(), told.fn(), kNow).size(), 1u);
    EXPECT_TRUE(told.messages.empty());
}

TEST(FocusLoad, UnreadableRecordJsonIsMovedAsideAndReplacedByAnEmptyList) {
    ScopedTz tz("Europe/Berlin");
    const std::string bad[] = {"[[1.5, 2.5, 60]", "[[\"\xff\", 1.0]]", "{\"a\": 1}", "[1.5]", ""};
    for (const std::string& bytes : bad) {
        ScratchDir dir;
        write_bytes(dir / "record.json", bytes);
        write_bytes(dir / "record.txt", "2020,03,05,09,00,00|2020,03,05,09,25,00\n");
        Told told;
        EXPECT_EQ(core::TomatosLoad(dir.path(), told.fn(), kNow), Value::list()) << bytes;
        const std::string aside = "record.json.unreadable-20210615-140000";
        EXPECT_EQ(listing(dir.path()), "record.json;" + aside + ";record.txt;") << bytes;
        EXPECT_EQ(read_bytes(dir / aside), bytes);
        EXPECT_EQ(read_bytes(dir / "record.json"), "[]");
        ASSERT_EQ(told.messages.size(), 1u);
        EXPECT_EQ(told.messages[0], "专注记录文件 record.json 无法读取，已另存为 “" + aside + "”，专注记录将从空白开始。");
    }
}

TEST(FocusLoad, ReadableRecordsOfAFileWithBadElementsAreKept) {
    ScopedTz tz("Europe/Berlin");
    std::string good;
    for (int i = 0; i < 200; ++i)
        good += (i ? ", " : "") + json::dump(Value::list({1.6e9 + i * 3600.0, 1.6e9 + i * 3600.0 + 1500, 1500,
                                                          Value::list(), 1500, 0, 1.6e9 + i * 3600.0}));
    const std::string aside = "record.json.unreadable-20210615-140000";
    const std::string told = "专注记录文件 record.json 中有 1 项无法读取，已跳过；原文件已另存为 “" + aside + "”，其余 200 条专注记录已载入。";
    for (const std::string bad : {"7", "NaN", "\"x\"", "[NaN, 1.0, 60]"}) {
        SCOPED_TRACE(bad);
        ScratchDir dir;
        const std::string bytes = "[" + good + ", " + bad + "]";
        write_bytes(dir / "record.json", bytes);
        Told first;
        Value recs = core::TomatosLoad(dir.path(), first.fn(), kNow);
        EXPECT_EQ(recs.size(), 200u);
        EXPECT_EQ(first.messages, std::vector<std::string>{told});
        EXPECT_EQ(read_bytes(dir / aside), bytes);
        EXPECT_EQ(read_bytes(dir / "record.json"), json::dump(recs));
        // The next start finds a file in order.
        Told second;
        EXPECT_EQ(core::TomatosLoad(dir.path(), second.fn(), kNow), recs);
        EXPECT_TRUE(second.messages.empty());
    }
}

TEST(FocusLoad, RecordJsonThatCannotBeReadIsMovedAside) {
    ScratchDir dir;
    fs::create_directory(dir / "record.json");
    Told told;
    EXPECT_EQ(core::TomatosLoad(dir.path(), told.fn(), kNow), Value::list());
    EXPECT_EQ(read_bytes(dir / "record.json"), "[]");
    EXPECT_EQ(told.messages.size(), 1u);
}

TEST(FocusLoad, RecordJsonThatCannotBeMovedIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
    ScratchDir dir;
    write_bytes(dir / "record.json", "not json");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    Told told;
    Value recs = core::TomatosLoad(dir.path(), told.fn(), kNow);
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(recs, Value::list());
    EXPECT_EQ(listing(dir.path()), "record.json;");
    EXPECT_EQ(read_bytes(dir / "record.json"), "not json");
    EXPECT_EQ(told.messages.size(), 1u);
}

// ---------------------------------------------------------------- today's records

Value record(Value start, Value duration) {
    return Value::list({start, 2e9, duration, Value::list(), 1500, 0, start});
}

TEST(FocusToday, StoredRecordsAfterMidnightWithADuration) {
    ScopedTz tz("Europe/Berlin");
    Value tomatos = Value::list({
        record(kJun15_0000, 1500),          // exactly midnight: not today
        record(kJun15_0000 + 1, 1500),      // a second later: today
        record(kJun15_0000 + 60, 0),        // duration 0
        record(kJun15_0000 + 60, 0.0),      // duration 0.0
        record(kJun15_0000 - 3600, 1500),   // yesterday
        record(kJun15_0000 + 120, 1500.5),  // an edited record's float duration
        record(int64_t(kJun15_0000) + 180, 1500),
        record("text", 1500),               // foreign kinds do not throw
        record(kJun15_0000 + 240, "1500"),
        Value::list({kJun15_0000 + 300}),   // short rows read as empty text
    });
    Value today = core::GetTodayFocusedTomatos(tomatos, core::new_idle_record(), kJun15_1400);
    ASSERT_EQ(today.size(), 3u);
    EXPECT_TRUE(today[0].same_instance(tomatos[1]));
    EXPECT_TRUE(today[1].same_instance(tomatos[5]));
    EXPECT_TRUE(today[2].same_instance(tomatos[6]));
}

TEST(FocusToday, RunningPeriodAddsASnapshot) {
    ScopedTz tz("Europe/Berlin");
    Value items = Value::list({Value::list({"写代码", Value()})});
    struct Case { Value start; Value end; Value duration; bool added; double expected_end; };
    const Case cases[] = {
        {kJun15_1400 - 600, Value(), -1, true, kJun15_1400 + 0.25},           // forward count: end is now
        {kJun15_1400 - 1800, kJun15_1400 - 300, 1500, true, kJun15_1400 - 300},  // break: stored end
        {kJun15_0000 - 600, Value(), 1500, true, kJun15_1400 + 0.25},         // began before midnight
        {kJun15_1400 - 600, Value(), 0, false, 0},                            // zero target
        {Value(), Value(), 1500, false, 0},                                   // idle
    };
    for (const auto& c : cases) {
        Value curr = Value::list({c.start, c.end, c.duration, items, 1500, "笔记", c.start});
        Value today = core::GetTodayFocusedTomatos(Value::list(), curr, kJun15_1400 + 0.25);
        ASSERT_EQ(today.size(), c.added ? 1u : 0u) << c.start.debug_string();
        if (!c.added) continue;
        const Value& snap = today[0];
        EXPECT_EQ(snap, Value::list({c.start, c.expected_end, c.duration, items, 1500, "笔记", c.start}));
        EXPECT_TRUE(snap[1].is_float());
        EXPECT_FALSE(snap.same_instance(curr));
        EXPECT_TRUE(snap[3].same_instance(items));
    }
}

}  // namespace

namespace {

// The half that runs on a worker at start-up only reads; FinishRecords then does the writes and
// tells what the whole load tells.
TEST(FocusLoad, TheReadingHalfWritesNothing) {
    using State = core::RecordsRead::State;
    struct Case {
        const char* what;
        const char* json;    // nullptr: no record.json
        const char* legacy;  // nullptr: no record.txt
        State state;
        size_t told;
    };
    const Case cases[] = {
        {"unreadable", "[[1.5, 2.5", nullptr, State::Unreadable, 1},
        {"a bad element", "[[1.5, 2.5, 1500], 7]", nullptr, State::Loaded, 1},
        {"legacy log", nullptr, "2020,3,5,9,0,0|2020,3,5,9,25,0|x\n", State::Converted, 0},
        {"nothing", nullptr, nullptr, State::Absent, 0},
    };
    ScopedTz tz("Europe/Berlin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        if (c.json) write_bytes(dir / "record.json", c.json);
        if (c.legacy) write_bytes(dir / "record.txt", c.legacy);
        const std::string before = listing(dir.path());
        core::RecordsRead read = core::ReadRecords(dir.path());
        EXPECT_EQ(listing(dir.path()), before);
        if (c.json) {
            EXPECT_EQ(read_bytes(dir / "record.json"), c.json);
        }
        EXPECT_EQ(read.state, c.state);

        Told told;
        const Value records = core::FinishRecords(dir.path(), std::move(read), told.fn(), kNow);
        EXPECT_EQ(told.messages.size(), c.told);
        if (c.json || c.legacy) {
            // What the file holds now loads as what the load gave.
            EXPECT_EQ(core::TomatosLoad(dir.path(), Told().fn(), kNow), records);
        } else {
            EXPECT_EQ(records, Value::list());
            EXPECT_FALSE(fs::exists(dir / "record.json"));
        }
    }
}

}  // namespace
