// Reports written from prepared data and read back from the .xlsx: cells, formats, fills,
// widths, the comment, the filter, sheet order and the active sheet; and failed exports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/files.h"
#include "core/scoped_tz.h"
#include "../scratch_dir.h"
#include "report_fixture.h"

using core::Value;
namespace fs = std::filesystem;

namespace {

constexpr double kWidthPad = 0.7109375;  // the library stores a width with Excel's padding
constexpr double kSerialTolerance = 1e-9;  // days: well below a millisecond
constexpr size_t kMaxCell = report::kMaxCellChars;

class ReportWriter : public testing::Test {
protected:
    ScopedTz tz{"Asia/Shanghai"};  // local time apart from UTC, so a UTC slip shows
    ReportCase c;

    std::vector<std::string> task_names() const {
        const Xlsx x = c.write();
        return column(x.sheet("Tasks"), 'B');
    }
};

TEST_F(ReportWriter, TaskSheetCellsFormatsAndLayout) {
    // 2024-05-10 01:01:01 in Shanghai.
    c.tasks = tasks_of({{.name = "写周报", .status = "已完成", .importance = "7", .urgency = "2", .progress = "100",
                         .note = "第一步\n第二步", .plan_start = "2024-05-10T00:00:00", .plan_end = "2024-05-12T18:30:00",
                         .category = "工作", .updated = int64_t(1715270400 + 3661), .sponser = "老板", .created = ""}});
    const Xlsx x = c.write();
    EXPECT_EQ(x.sheet_names(), (std::vector<std::string>{"Tasks", "Time Records"}));
    const XlsxSheet& s = x.sheet("Tasks");

    const std::vector<std::string> headers = {"任务类别", "任务名",   "需求人",   "重要度",   "状态(颜色为风险程度）",
                                              "紧急度",   "计划开始", "进度",     "行动注解、日志", "计划完成",
                                              "实际完成", "更新时间", "创建时间"};
    for (size_t i = 0; i < headers.size(); ++i) {
        const std::string ref = std::string(1, char('A' + i)) + "1";
        EXPECT_EQ(shown(s, ref), headers[i]);
        const XlsxStyle& st = s.at(ref).style;
        EXPECT_EQ(st.fill, "909090") << ref;
        EXPECT_EQ(st.fill_bg, "909090") << ref;
        EXPECT_FALSE(st.thin_border) << ref;
        EXPECT_EQ(st.vertical, "") << ref;
        EXPECT_EQ(st.num_format, "General") << ref;
    }

    EXPECT_EQ(shown(s, "A2"), "工作");
    EXPECT_EQ(shown(s, "B2"), "写周报");
    EXPECT_EQ(shown(s, "C2"), "老板");
    EXPECT_EQ(s.at("D2").type, "");  // a number
    EXPECT_EQ(s.at("D2").number(), 7);
    EXPECT_EQ(shown(s, "E2"), "已完成");
    EXPECT_EQ(s.at("F2").number(), 2);
    EXPECT_NEAR(s.at("G2").number(), serial(2024, 5, 10), kSerialTolerance);
    EXPECT_EQ(s.at("H2").number(), 100);
    EXPECT_EQ(shown(s, "I2"), "第一步\n第二步");
    EXPECT_NEAR(s.at("J2").number(), serial(2024, 5, 12, 18, 30), kSerialTolerance);
    EXPECT_FALSE(s.at("K2").has_value);
    EXPECT_NEAR(s.at("L2").number(), serial(2024, 5, 10, 1, 1, 1), kSerialTolerance);
    EXPECT_FALSE(s.at("M2").has_value);

    for (char col = 'A'; col <= 'M'; ++col) {
        const XlsxStyle& st = s.at(std::string(1, col) + "2").style;
        EXPECT_TRUE(st.thin_border) << col;
        EXPECT_EQ(st.vertical, "top") << col;
        EXPECT_EQ(st.wrap, col == 'B' || col == 'I') << col;
        const bool dated = col == 'G' || col == 'J' || col == 'K' || col == 'L';
        EXPECT_EQ(st.num_format, dated ? "m/d;@" : "General") << col;
    }
    EXPECT_EQ(s.at("E2").style.fill, "50FF50");
    EXPECT_EQ(s.at("A2").style.fill, "");

    EXPECT_EQ(s.widths, (std::map<int, double>{{2, 30 + kWidthPad}, {9, 60 + kWidthPad}}));
    EXPECT_TRUE(s.heights.empty());
    EXPECT_EQ(s.autofilter, "A1:M1048576");
    EXPECT_EQ(s.tab_color, "9090FF");
    EXPECT_EQ(s.last_row, 2);
}

TEST_F(ReportWriter, ACreationTimeIsALocalDateTimeWithTheDateFormat) {
    c.tasks = tasks_of({{.created = int64_t(1715270400 + 86399)}});
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Tasks");
    EXPECT_NEAR(s.at("M2").number(), serial(2024, 5, 10, 23, 59, 59), kSerialTolerance);
    EXPECT_EQ(s.at("M2").style.num_format, "m/d;@");
}

TEST_F(ReportWriter, TextsThatLookLikeFormulasStayTexts) {
    c.tasks = tasks_of({{.name = "=HYPERLINK(\"http://x\")", .category = "+1", .sponser = "@SUM(A1)"}});
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Tasks");
    for (const char* ref : {"A2", "B2", "C2"}) EXPECT_EQ(s.at(ref).type, "s") << ref;
    EXPECT_EQ(shown(s, "B2"), "=HYPERLINK(\"http://x\")");
}

TEST_F(ReportWriter, RowsFollowTheCandidatesWithoutGaps) {
    c.tasks = tasks_of({{.name = "a"}, {.name = "b", .status = "删除"}, {.name = "c", .show_hide = "hide"},
                        {.name = "d", .category = "生活"}, {.name = "e"}});
    EXPECT_EQ(task_names(), (std::vector<std::string>{"a", "d", "e"}));

    c.filter = "生活";
    EXPECT_EQ(task_names(), (std::vector<std::string>{"d"}));

    c.filter = std::string(core::C_FILTER_ALL);
    c.show_hide = "show_archived";
    EXPECT_EQ(task_names(), (std::vector<std::string>{"c"}));

    c.options = report::export_options(true, true, true, std::nullopt);
    EXPECT_EQ(task_names(), (std::vector<std::string>{"a", "c", "d", "e"}));
}

TEST_F(ReportWriter, TickedRowsAloneInRowOrderStillFiltered) {
    c.tasks = tasks_of({{.name = "a"}, {.name = "b"}, {.name = "c", .show_hide = "hide"}, {.name = "d"}});
    c.ticked = std::vector<size_t>{3, 0, 2};
    EXPECT_EQ(task_names(), (std::vector<std::string>{"d", "a"}));

    // Ticks whose tasks are all gone export no task rather than every task.
    c.ticked = std::vector<size_t>{};
    EXPECT_TRUE(task_names().empty());
}

TEST_F(ReportWriter, NoCandidateLeavesTheHeaderWithFilterAndTabColour) {
    c.tasks = tasks_of({{.status = "删除"}});
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Tasks");
    EXPECT_EQ(s.last_row, 1);
    EXPECT_EQ(s.autofilter, "A1:M1048576");
    EXPECT_EQ(s.tab_color, "9090FF");
}

TEST_F(ReportWriter, StatusFillsByRiskAndTallRowsForLongLogs) {
    std::string seven, eight;
    for (int i = 0; i < 7; ++i) seven += "步\n";
    eight = seven + "步\n";
    c.tasks = tasks_of({{.note = eight, .risk = "10"}, {.note = seven, .risk = "5"}, {.risk = ""}, {.risk = "4"}});
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Tasks");
    EXPECT_EQ(s.at("E2").style.fill, "FF5050");
    EXPECT_EQ(s.at("E3").style.fill, "FFFF50");
    EXPECT_EQ(s.at("E4").style.fill, "50FF50");
    EXPECT_EQ(s.at("E5").style.fill, "50FF50");
    EXPECT_TRUE(s.at("E2").style.thin_border);
    EXPECT_EQ(s.heights, (std::map<int, double>{{2, 120.0}}));
}

TEST_F(ReportWriter, LongAndRefusedNotesAreCutAndCleaned) {
    c.tasks = tasks_of({{.note = std::string(40000, 'n')}, {.note = "计划\x0c完成"}});
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Tasks");
    EXPECT_EQ(shown(s, "I2"), std::string(32767, 'n'));
    EXPECT_EQ(shown(s, "I3"), "计划完成");
}

// What a user may type that a reader of the workbook could take for the format's own escape of a
// character ("_xHHHH_"), in every text cell of both sheets.
TEST_F(ReportWriter, TextsShapedLikeTheFormatsEscapeReadBackAsTyped) {
    const std::vector<std::string> typed = {
        "_x0041_",
        "_xabcd_ 与 _xABCD_",  // hexadecimal digits of either case
        "_X0041_",             // no escape: its x is upper case
        "a_x00_b",
        "_x004g_",
        "止于_x004",
        "_x005F_",
        "__x0041__",
        "_x0041_x0042_",  // two runs sharing an underscore
        "_x0041\r",       // closed by a carriage return, which the library writes escaped
        "行\r\n_x000D_",
    };
    const double start = 1715218200;
    std::vector<ReportTask> tasks;
    c.tomatos = Value::list();
    for (size_t i = 0; i < typed.size(); ++i) {
        const std::string& t = typed[i];
        const std::string uuid = "u" + std::to_string(i);
        tasks.push_back({.name = t, .status = Value(t), .note = Value(t), .category = Value(t), .uuid = uuid,
                         .sponser = Value(t)});
        c.tomatos.push_back(record_of(start + 60.0 * i, start + 60.0 * i + 30, 1500, {{t, Value(uuid)}}, Value(t)));
    }
    c.tasks = tasks_of(tasks);
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Tasks");
    const XlsxSheet& r = x.sheet("Time Records");
    for (size_t i = 0; i < typed.size(); ++i) {
        const std::string task_row = std::to_string(2 + i), record_row = std::to_string(1 + typed.size() - i);
        for (const char* col : {"A", "B", "C", "E", "I"}) EXPECT_EQ(shown(s, col + task_row), typed[i]) << col << i;
        for (const char* col : {"E", "F", "G"}) EXPECT_EQ(shown(r, col + record_row), typed[i]) << col << i;
    }
}

TEST_F(ReportWriter, ANoteCleanedOfControlCharactersReadsBackAsCleaned) {
    const std::vector<std::pair<std::string, std::string>> notes = {
        {"\x0c_x0041_", "_x0041_"},
        {"_x0041\x0b_", "_x0041_"},  // an escape's shape only once cleaned
        {"_x0041\x01", "_x0041"},
    };
    std::vector<ReportTask> tasks;
    for (const auto& [note, cleaned] : notes) {
        tasks.push_back({.note = Value(note)});
        c.tomatos.push_back(record_of(1715218200, 1715218260, 1500, {}, Value(note)));
    }
    c.tasks = tasks_of(tasks);
    const Xlsx x = c.write();
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(shown(x.sheet("Tasks"), "I" + std::to_string(2 + i)), notes[i].second) << i;
        // Newest first: the last record on row 2.
        EXPECT_EQ(shown(x.sheet("Time Records"), "F" + std::to_string(1 + notes.size() - i)), notes[i].second) << i;
    }
}

TEST_F(ReportWriter, ANoteWhoseEscapesOutgrowTheCellLosesItsLastCharacters) {
    // A full cell's worth of text: escaped, it is longer than the library takes.
    const std::string note = std::string(kMaxCell - 7, 'n') + "_x0041_";
    c.tasks = tasks_of({{.note = note}});
    c.tomatos = Value::list({record_of(1715218200, 1715218260, 1500, {}, Value(note))});
    const Xlsx x = c.write();
    // Without its last underscore it is no escape, and fits.
    EXPECT_EQ(shown(x.sheet("Tasks"), "I2"), note.substr(0, note.size() - 1));
    EXPECT_EQ(shown(x.sheet("Time Records"), "F2"), note.substr(0, note.size() - 1));
}

// Records of three days, stored oldest first, and the tasks their items name.
class RecordSheet : public ReportWriter {
protected:
    const double day1 = 1715218200;  // 2024-05-09 09:30:00 in Shanghai
    const double day2 = day1 + 86400, day3 = day2 + 86400;

    void SetUp() override {
        c.tasks = tasks_of({{.name = "写周报", .category = "旧类别", .uuid = "u-1"},
                            {.name = "写周报", .status = "删除", .category = "工作", .uuid = "u-1"}});
        c.tomatos = Value::list({
            record_of(day1, day1 + 1500.4, 1500, {{"读书", Value()}}),
            record_of(day2, day2 + 1499.6, 1500),
            record_of(day2 + 3600.25, day2 + 3600.25 + 1500.4, 1500, {{"写周报", Value("u-1")}, {"读书", Value()}},
                      Value("一\x0b二")),
            record_of(day3, day3 + 600, 0, {{"自由事项", Value()}}, Value("备注")),
        });
    }
};

TEST_F(RecordSheet, HeaderCommentWidthsAndTab) {
    const Xlsx x = c.write();
    EXPECT_EQ(x.active_tab(), 1);
    EXPECT_FALSE(x.sheet("Tasks").selected);
    const XlsxSheet& s = x.sheet("Time Records");
    EXPECT_TRUE(s.selected);
    const std::vector<std::string> headers = {"日期", "开始时间", "结束时间", "分钟数", "专注事项", "进展记录", "类别"};
    for (size_t i = 0; i < headers.size(); ++i) {
        const std::string ref = std::string(1, char('A' + i)) + "1";
        EXPECT_EQ(shown(s, ref), headers[i]);
        EXPECT_EQ(s.at(ref).style.fill, "909090");
        EXPECT_FALSE(s.at(ref).style.thin_border);
    }
    ASSERT_EQ(s.comments.size(), 1u);
    EXPECT_EQ(s.comments[0].ref, "D1");
    EXPECT_EQ(s.comments[0].author, "");
    EXPECT_EQ(s.comments[0].text, "标红代表专注时长达到初定时长");
    EXPECT_EQ(s.widths, (std::map<int, double>{{2, 10 + kWidthPad}, {3, 10 + kWidthPad}, {5, 55 + kWidthPad},
                                               {6, 55 + kWidthPad}}));
    EXPECT_EQ(s.autofilter, "");
    EXPECT_TRUE(s.heights.empty());
    EXPECT_EQ(s.tab_color, "FF9090");
}

TEST_F(RecordSheet, RowsNewestFirstShadedByDayWithPlanFill) {
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Time Records");
    ASSERT_EQ(s.last_row, 5);

    // Row 2: day 3, unshaded; a forward count always reached its plan.
    EXPECT_NEAR(s.at("A2").number(), serial(2024, 5, 11), kSerialTolerance);
    EXPECT_EQ(s.at("A2").style.num_format, "mm/dd;@");
    EXPECT_NEAR(s.at("B2").number(), serial(2024, 5, 11, 9, 30), kSerialTolerance);
    EXPECT_EQ(s.at("B2").style.num_format, "hh:mm;@");
    EXPECT_NEAR(s.at("C2").number(), serial(2024, 5, 11, 9, 40), kSerialTolerance);
    EXPECT_EQ(s.at("C2").style.num_format, "hh:mm;@");
    EXPECT_EQ(s.at("D2").number(), 10);
    EXPECT_EQ(s.at("D2").style.fill, "FFD0D0");
    EXPECT_EQ(s.at("A2").style.fill, "");
    EXPECT_EQ(shown(s, "E2"), "自由事项");
    EXPECT_EQ(shown(s, "F2"), "备注");
    EXPECT_EQ(shown(s, "G2"), "");

    // Row 3: day 2, shaded A to E; the plan fill replaces the shading on D; two items; the
    // category of the later task of that identity, deleted or not; the vertical tab goes.
    for (const char* ref : {"A3", "B3", "C3", "E3"}) EXPECT_EQ(s.at(ref).style.fill, "E0E0E0") << ref;
    EXPECT_NEAR(s.at("B3").number(), serial(2024, 5, 10, 10, 30, 0.25), kSerialTolerance);
    EXPECT_EQ(s.at("D3").number(), 25);
    EXPECT_EQ(s.at("D3").style.fill, "FFD0D0");
    EXPECT_EQ(shown(s, "E3"), "写周报,读书");
    EXPECT_EQ(shown(s, "F3"), "一二");
    EXPECT_EQ(shown(s, "G3"), "工作");
    EXPECT_EQ(s.at("G3").style.fill, "");

    // Row 4: the same day, still shaded; short of the plan; no items leave E blank but
    // shaded, and G absent; a note of 0 leaves F empty.
    EXPECT_DOUBLE_EQ(s.at("D4").number(), 1499.0 / 60);
    EXPECT_EQ(s.at("D4").style.fill, "E0E0E0");
    EXPECT_FALSE(s.at("E4").has_value);
    EXPECT_EQ(s.at("E4").style.fill, "E0E0E0");
    EXPECT_EQ(s.find("F4"), nullptr);
    EXPECT_EQ(s.find("G4"), nullptr);

    // Row 5: day 1, unshaded again; 1500.4 s of 1500 planned.
    EXPECT_EQ(s.at("A5").style.fill, "");
    EXPECT_EQ(s.at("D5").number(), 25);
    EXPECT_EQ(s.at("D5").style.fill, "FFD0D0");
    EXPECT_EQ(shown(s, "G5"), "");
}

TEST_F(RecordSheet, AStartDateLeavesOutEarlierRecordsAndTheirDays) {
    c.options = report::export_options(false, true, false, int64_t(day2));
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Time Records");
    EXPECT_EQ(column(s, 'F'), (std::vector<std::string>{"备注", "一二", ""}));
    EXPECT_EQ(s.at("A3").style.fill, "E0E0E0");
}

TEST_F(ReportWriter, TwoHundredFiftyRecordsGiveTheNewest200) {
    for (int i = 0; i < 250; ++i) c.tomatos.push_back(record_of(1.7e9 + i * 600.0, 1.7e9 + i * 600.0 + 300));
    const Xlsx x = c.write();
    const XlsxSheet& s = x.sheet("Time Records");
    EXPECT_EQ(s.last_row, 201);
    const auto start = [](int i) {
        const report::LocalTime t = *report::local_time(1.7e9 + i * 600.0);
        return serial(t.year, t.month, t.day, t.hour, t.minute, t.second);
    };
    EXPECT_NEAR(s.at("B2").number(), start(249), kSerialTolerance);
    EXPECT_NEAR(s.at("B201").number(), start(50), kSerialTolerance);
}

TEST_F(ReportWriter, EitherSheetAloneIsTheActiveOne) {
    c.tasks = tasks_of({{.name = "a"}});
    c.tomatos = Value::list({record_of(1.7e9, 1.7e9 + 60)});
    c.options = report::export_options(false, true, false, std::nullopt);
    Xlsx x = c.write();
    EXPECT_EQ(x.sheet_names(), (std::vector<std::string>{"Time Records"}));
    EXPECT_EQ(x.active_tab(), 0);
    EXPECT_EQ(x.sheet("Time Records").last_row, 2);

    c.options = report::export_options(true, false, false, std::nullopt);
    x = c.write();
    EXPECT_EQ(x.sheet_names(), (std::vector<std::string>{"Tasks"}));
    EXPECT_EQ(x.active_tab(), 0);

    c.options = report::export_options(false, false, false, std::nullopt);
    EXPECT_EQ(c.write().sheet_names().size(), 1u);
}

// A failed export leaves the file it would have replaced as it was, and nothing behind.
class FailedExport : public ReportWriter {
protected:
    void SetUp() override {
        fs::create_directories(dir / "tmp");
        old_tmpdir = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
        setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        target = dir / "report.xlsx";
        core::write_file_atomic(target, "the previous report");
        c.tasks = tasks_of({{.name = "a"}});
    }
    void TearDown() override {
        if (old_tmpdir)
            setenv("TMPDIR", old_tmpdir->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::vector<std::string> entries(const fs::path& p) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(p)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    ScratchDir scratch{"orvanta-report-test"};
    fs::path dir = scratch.path(), target;
    std::optional<std::string> old_tmpdir;
};

TEST_F(FailedExport, DataTheWriterRefusesLeavesTheTargetWhole) {
    c.tasks = tasks_of({{.name = "a"}, {.name = "b\x02"}});
    EXPECT_THROW(report::write_report(target, c.input()), report::ExportError);
    EXPECT_EQ(*core::read_file(target), "the previous report");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"report.xlsx", "tmp"}));
    EXPECT_TRUE(entries(dir / "tmp").empty());
}

TEST_F(FailedExport, AParentThatIsAFileLeavesEverythingWhole) {
    const fs::path blocker = dir / "blocker";
    core::write_file_atomic(blocker, "a file, not a folder");
    EXPECT_THROW(report::write_report(blocker / "report.xlsx", c.input()), core::SaveError);
    EXPECT_EQ(*core::read_file(blocker), "a file, not a folder");
    EXPECT_EQ(*core::read_file(target), "the previous report");
    EXPECT_TRUE(entries(dir / "tmp").empty());
}

TEST_F(FailedExport, ASuccessfulExportReplacesTheTargetAndLeavesNoTemporaryFile) {
    report::write_report(target, c.input());
    const Xlsx x(*core::read_file(target));
    EXPECT_EQ(x.sheet("Tasks").last_row, 2);
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"report.xlsx", "tmp"}));
    EXPECT_TRUE(entries(dir / "tmp").empty());
}

}  // namespace
