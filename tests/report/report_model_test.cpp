// The report's rules without a workbook: texts, the options map, the candidate filter, the
// cells of a task row and the records chosen for the record sheet.
#include <gtest/gtest.h>

#include "core/scoped_tz.h"
#include "report_fixture.h"

using core::Value;
using report::ExportError;

namespace {

std::string repeat(std::string_view s, size_t n) {
    std::string out;
    // Appends whole copies, so a multi-byte character is never split; n = 0 gives an empty text.
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

size_t code_points(std::string_view s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, which leaves one count per
    // character: the three bytes of 中 count as 1.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(ReportText, RefusedControlCharactersAreRemovedAndTheRestKept) {
    struct Case {
        std::string in, cleaned;
        bool refused;
    };
    // The literal "a\x0c" "b" is split because a hex escape takes in every hex digit that follows,
    // and b is one. The text with the zero byte needs its explicit length 3, or it would end at x.
    const Case cases[] = {
        {"计划\t第一步\r\n第二步", "计划\t第一步\r\n第二步", false},
        {"a\x0c" "b", "ab", true},
        {"\x0b", "", true},
        {std::string("x\0y", 3), "xy", true},
        {"\x01\x08\x0e\x1f|\x7f", "|\x7f", true},  // DEL is allowed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report::has_refused_char(c.in), c.refused) << c.in;
        EXPECT_EQ(report::preprocess_value(c.in), c.cleaned) << c.in;
    }
}

TEST(ReportText, CutIsByCodePointsAndComesBeforeTheCleaning) {
    EXPECT_EQ(report::cut_text(std::string(40000, 'x')).size(), 32767u);
    const std::string wide = repeat("中", 40000);
    // The result is a view into `wide`, which therefore has to be a named variable that outlives
    // it.
    const std::string_view cut = report::cut_text(wide);
    EXPECT_EQ(code_points(cut), 32767u);
    EXPECT_EQ(cut.size(), 3u * 32767);  // no character split
    // A text of exactly the limit is returned whole.
    EXPECT_EQ(report::cut_text(repeat("中", 32767)).size(), 3u * 32767);

    // The form feed stands inside the first 32767 characters and goes; the result is shorter.
    const std::string late = std::string(32766, 'x') + "\x0c" + "tail";
    // The cut keeps 32766 x and the form feed, 32767 characters, and the cleaning then removes the
    // form feed. In the opposite order the t of "tail" would have moved up and been kept.
    EXPECT_EQ(report::preprocess_value(late), std::string(32766, 'x'));
    // Past the cut it is never seen.
    EXPECT_FALSE(report::has_refused_char(report::cut_text(std::string(32767, 'x') + "\x0c")));
}

TEST(ReportOptions, TheMapHoldsFourKeysInOrder) {
    const Value d = report::export_options(true, false, true, int64_t(1715270400));
    std::vector<std::string> keys;
    // Walking the map checks the order of the keys as well as their presence.
    for (const auto& [k, v] : d.as_dict()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"include_tasks", "include_focus_time", "include_archived_tasks",
                                              "export_date"}));
    EXPECT_EQ(d.as_dict().at("include_tasks"), Value(true));
    EXPECT_EQ(d.as_dict().at("include_focus_time"), Value(false));
    EXPECT_EQ(d.as_dict().at("export_date"), Value(int64_t(1715270400)));
    // Without a start date the key is still there and holds none, which differs from an absent
    // key: reading that one fails.
    EXPECT_TRUE(report::export_options(false, true, false, std::nullopt).as_dict().at("export_date").is_none());
}

TEST(ReportOptions, TheStartDateIsLocalMidnightInWholeSeconds) {
    ScopedTz tz("Asia/Shanghai");
    EXPECT_EQ(report::local_midnight_of(2024, 5, 10), int64_t(1715270400));  // 2024-05-09T16:00:00Z
    // 30 February gives no value instead of rolling over into March.
    EXPECT_EQ(report::local_midnight_of(2024, 2, 30), std::nullopt);
}

TEST(ReportOptions, MissingKeysDefaultOrFailWhenRead) {
    // Building the options from an empty map succeeds. The two sheet flags then default to true,
    // while the archive flag and the date throw when they are read.
    const report::Options empty(Value::dict());
    EXPECT_TRUE(empty.include_tasks());
    EXPECT_TRUE(empty.include_focus_time());
    EXPECT_THROW(empty.include_archived_tasks(), ExportError);
    EXPECT_THROW(empty.export_date(), ExportError);
    // Only the value true widens the archive test.
    const Value d = Value::dict({{"include_archived_tasks", Value("yes")}, {"export_date", Value()}});
    // The text "yes" is neither converted nor reported as an error; it counts as false.
    EXPECT_FALSE(report::Options(d).include_archived_tasks());
    EXPECT_EQ(report::Options(d).export_date(), std::nullopt);
}

TEST(ReportFilter, CandidatesPassByStatusArchiveCategoryAndCreation) {
    const double midnight = 1715270400;
    struct Case {
        const char* what;
        ReportTask task;
        report::TaskFilter filter;
        bool passes;
    };
    // The fields are, in order: archived tasks included, the view, the category and the earliest
    // creation time. An empty optional switches that test off.
    const report::TaskFilter normal{false, "hide_archived", std::nullopt, std::nullopt};
    const report::TaskFilter archive{false, "show_archived", std::nullopt, std::nullopt};
    const report::TaskFilter all{true, "show_archived", std::nullopt, std::nullopt};
    const report::TaskFilter work{false, "hide_archived", std::string("工作"), std::nullopt};
    const report::TaskFilter since{false, "hide_archived", std::nullopt, midnight};
    // Deletion wins over everything, even with archived tasks included. The creation time passes
    // when it is a number not below the limit: midnight - 1 fails, midnight passes, and the text
    // "1715270400" fails although its digits equal the limit. Without a start date an unknown
    // creation time does no harm.
    const Case cases[] = {
        {"to do", {}, normal, true},
        {"done", {.status = "已完成"}, normal, true},
        {"deleted", {.status = "删除"}, normal, false},
        {"deleted, everything asked", {.status = "删除"}, all, false},
        {"archived in the normal view", {.show_hide = "hide"}, normal, false},
        {"archived in the archive view", {.show_hide = "hide"}, archive, true},
        {"not archived in the archive view", {}, archive, false},
        {"archived, archived included", {.show_hide = "hide"}, all, true},
        {"not archived, archived included", {}, all, true},
        {"category chosen", {.category = "工作"}, work, true},
        {"other category", {.category = "生活"}, work, false},
        {"empty category", {.category = ""}, work, false},
        {"created a second early", {.created = int64_t(midnight) - 1}, since, false},
        {"created at midnight", {.created = int64_t(midnight)}, since, true},
        {"created later, as a float", {.created = midnight + 0.5}, since, true},
        {"creation unknown", {.created = ""}, since, false},
        {"creation a text", {.created = "1715270400"}, since, false},
        {"creation unknown, no start date", {.created = ""}, normal, true},
    };
    for (const Case& c : cases) EXPECT_EQ(report::passes(task_of(c.task), c.filter), c.passes) << c.what;
}

TEST(ReportFilter, TheFilterBoxTextSelectsACategoryUnlessItIsAll) {
    const Value d = report::export_options(true, true, false, std::nullopt);
    // "<-全部->" is the entry for all categories, so it must become an absent category and not be
    // compared with the tasks' own.
    EXPECT_EQ(report::task_filter(report::Options(d), "hide_archived", "<-全部->").category, std::nullopt);
    EXPECT_EQ(report::task_filter(report::Options(d), "hide_archived", "工作").category, std::string("工作"));
}

TEST(ReportRows, RiskBands) {
    using report::RiskFill;
    // Both ends of each band are listed: 0 to 4 is green, 5 to 8 yellow, 9 and 10 red.
    const std::pair<int64_t, RiskFill> cases[] = {{0, RiskFill::green},  {4, RiskFill::green}, {5, RiskFill::yellow},
                                                  {8, RiskFill::yellow}, {9, RiskFill::red},   {10, RiskFill::red}};
    for (auto [risk, fill] : cases) EXPECT_EQ(report::risk_fill(risk), fill) << risk;
    // The stored forms: the empty text reads as 0.
    EXPECT_EQ(report::task_row(task_of({.risk = ""})).risk, RiskFill::green);
    // The stored risk is a text, so "10" has to be read as a number; compared as text it would
    // sort before "5".
    EXPECT_EQ(report::task_row(task_of({.risk = "5"})).risk, RiskFill::yellow);
    EXPECT_EQ(report::task_row(task_of({.risk = "10"})).risk, RiskFill::red);
}

TEST(ReportRows, EightLineFeedsMakeATallRowAndSevenDoNot) {
    // Seven line feeds make eight lines and stay normal; the eighth feed, giving nine lines, makes
    // the row tall.
    EXPECT_FALSE(report::task_row(task_of({.note = repeat("行\n", 7) + "末"})).tall);
    EXPECT_TRUE(report::task_row(task_of({.note = repeat("行\n", 8) + "末"})).tall);
}

TEST(ReportRows, DataTheSheetCannotHoldFailsWithAReason) {
    struct Case {
        const char* what;
        ReportTask task;
        // The field label that must occur in the error, so that the user can tell which value to
        // correct.
        const char* mentions;
    };
    // Each task has a single bad field and otherwise valid defaults, so the label in the message
    // can be traced to that field. The cases cover a month 13, a number where a date text belongs,
    // an instant too large for the calendar and a fractional risk.
    const Case cases[] = {
        {"plan start not a date", {.plan_start = "2024-13-01T00:00:00"}, "计划开始"},
        {"plan end of a wrong kind", {.plan_end = int64_t(5)}, "计划完成"},
        {"actual end garbled", {.actual_end = "yesterday"}, "实际完成"},
        {"update time a text", {.updated = "1700000000"}, "更新时间"},
        {"update time missing", {.updated = Value()}, "更新时间"},
        {"update time past the calendar", {.updated = 1e300}, "更新时间"},
        {"creation time a text", {.created = "soon"}, "创建时间"},
        {"control character in the name", {.name = "周\x01报"}, "任务名"},
        {"control character in the category", {.category = "工\x0b作"}, "任务类别"},
        {"importance of a wrong kind", {.importance = Value()}, "重要度"},
        {"risk of a wrong kind", {.risk = 1.5}, "风险"},
    };
    for (const Case& c : cases) {
        // Caught by hand because the text of the error matters too; ADD_FAILURE records a case
        // that did not throw and lets the loop go on.
        try {
            report::task_row(task_of(c.task));
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const ExportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(ReportRows, ANoteTheSheetRefusesIsCleanedAndOtherFieldsStay) {
    const Value task = task_of({.name = "写\t周报", .note = "一\x0c二\n三"});
    const report::TaskRow row = report::task_row(task);  // views the task's texts
    // In the note the form feed is dropped and the line feed stays, whereas a refused character in
    // the name or category makes the row fail.
    EXPECT_EQ(row.note.text(), "一二\n三");
    EXPECT_EQ(row.name.text(), "写\t周报");
}

TEST(ReportRows, DatesReadAsWrittenAndInstantsInLocalTime) {
    ScopedTz tz("Asia/Shanghai");
    const report::TaskRow row = report::task_row(
        task_of({.plan_start = "2024-05-10T00:00:00", .updated = int64_t(1715270400) + 3661, .created = ""}));
    ASSERT_TRUE(row.plan_start);
    EXPECT_EQ(std::tie(row.plan_start->year, row.plan_start->month, row.plan_start->day, row.plan_start->hour),
              std::make_tuple(2024, 5, 10, 0));
    EXPECT_EQ(row.plan_end, std::nullopt);
    // 3661 seconds after local midnight is one hour, one minute and one second, hence 01:01:01 on
    // the 10th.
    EXPECT_EQ(std::tie(row.updated.day, row.updated.hour, row.updated.minute), std::make_tuple(10, 1, 1));
    EXPECT_EQ(row.updated.second, 1.0);
    EXPECT_EQ(row.created, std::nullopt);

    const std::optional<report::LocalTime> t = report::local_time(1715270400.75);
    // An ASSERT, because the lines below dereference the value.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->hour, 0);
    EXPECT_DOUBLE_EQ(t->second, 0.75);
    // A time that is not a number gives no value instead of a meaningless date.
    EXPECT_EQ(report::local_time(std::nan("")), std::nullopt);
}

TEST(ReportRecords, TheNewest200NewestFirstAndTheStartDateOnlyAmongThem) {
    Value tomatos = Value::list();
    // Record i starts i hours after the base and lasts 25 minutes, so the list runs from oldest to
    // newest.
    for (int i = 0; i < 250; ++i) tomatos.push_back(record_of(1e9 + i * 3600.0, 1e9 + i * 3600.0 + 1500));
    auto rows = report::record_rows(tomatos, Value::list(), std::nullopt);
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows.front().start.hour, report::local_time(1e9 + 249 * 3600.0)->hour);
    // Of records 0 to 249 the newest 200 are 249 down to 50. The two ends lie 199 hours apart, 8
    // days and 7 hours, so comparing the hour alone is enough to tell them apart.
    EXPECT_EQ(rows.back().start.hour, report::local_time(1e9 + 50 * 3600.0)->hour);

    // Record 10 lies after this start date but is not among the newest 200.
    rows = report::record_rows(tomatos, Value::list(), 1e9 + 240 * 3600.0);
    // Records 240 to 249 remain, so a record starting exactly at the limit is included. A
    // millisecond earlier changes nothing; a millisecond later drops record 240 and leaves 9.
    EXPECT_EQ(rows.size(), 10u);
    rows = report::record_rows(tomatos, Value::list(), 1e9 + 240 * 3600.0 - 0.001);
    EXPECT_EQ(rows.size(), 10u);
    rows = report::record_rows(tomatos, Value::list(), 1e9 + 240 * 3600.0 + 0.001);
    EXPECT_EQ(rows.size(), 9u);
}

TEST(ReportRecords, BadRecordsFailUnlessTheStartDateSkipsThem) {
    Value no_start = Value::list({record_of(0, 0)});
    core::set_slot(no_start[0], core::C_T_START, Value("昨天"));
    EXPECT_THROW(report::record_rows(no_start, Value::list(), std::nullopt), ExportError);
    // With a start date, even 0, a record whose start is no number cannot pass the comparison and
    // is skipped before its start has to be converted.
    EXPECT_TRUE(report::record_rows(no_start, Value::list(), 0.0).empty());

    Value no_end = Value::list({record_of(1e9, 0)});
    // The start is valid here, so the record is chosen and the absent end makes it fail.
    core::set_slot(no_end[0], core::C_T_END, Value());
    EXPECT_THROW(report::record_rows(no_end, Value::list(), std::nullopt), ExportError);

    // A refused character in an item's text fails the whole sheet, while in the note below it is
    // just removed.
    const Value bad_item = Value::list({record_of(1e9, 1e9 + 60, 60, {{"读\x01书", Value()}})});
    EXPECT_THROW(report::record_rows(bad_item, Value::list(), std::nullopt), ExportError);

    const Value bad_note = Value::list({record_of(1e9, 1e9 + 60, 60, {}, Value("a\x0b" "b"))});
    EXPECT_EQ(report::record_rows(bad_note, Value::list(), std::nullopt).at(0).note.text(), "ab");
}

}  // namespace
