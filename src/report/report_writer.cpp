#include "report/report_writer.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include "core/files.h"
#include "report/report_model.h"
#include "report/xlsx_library.h"

namespace report {

namespace fs = std::filesystem;

namespace {

const XlsxLibrary& xlsx() { return xlsx_library(); }

constexpr lxw_color_t kHeaderFill = 0x909090;
constexpr lxw_color_t kTaskTab = 0x9090FF;
constexpr lxw_color_t kRecordTab = 0xFF9090;
constexpr lxw_color_t kDayFill = 0xE0E0E0;
constexpr lxw_color_t kPlanFill = 0xFFD0D0;
constexpr lxw_color_t kRiskFills[] = {0x50FF50, 0xFFFF50, 0xFF5050};  // by RiskFill

void check(lxw_error err) {
    if (err != LXW_NO_ERROR) throw ExportError(std::string("表格库拒绝写入：") + xlsx().lxw_strerror(err));
}

// A folder only this export uses, removed with everything in it.
class PrivateFolder {
public:
    PrivateFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvanta-report-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw ExportError(std::string("无法创建临时文件夹：") + std::strerror(errno));
        path_ = pattern;
    }
    ~PrivateFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

lxw_format* solid(lxw_format* f, lxw_color_t colour) {
    xlsx().format_set_pattern(f, LXW_PATTERN_SOLID);
    xlsx().format_set_fg_color(f, colour);
    xlsx().format_set_bg_color(f, colour);
    return f;
}

// The cell styles of both sheets, made once per workbook.
struct Formats {
    explicit Formats(lxw_workbook* wb) : wb_(wb) {
        header = solid(add(), kHeaderFill);
        task_cell = bordered();
        task_wrap = bordered();
        xlsx().format_set_text_wrap(task_wrap);
        task_date = bordered();
        xlsx().format_set_num_format(task_date, "m/d;@");
        for (size_t i = 0; i < 3; ++i) status[i] = solid(bordered(), kRiskFills[i]);

        record_day = add();
        xlsx().format_set_num_format(record_day, "mm/dd;@");
        record_day_shaded = solid(add(), kDayFill);
        xlsx().format_set_num_format(record_day_shaded, "mm/dd;@");
        record_time = add();
        xlsx().format_set_num_format(record_time, "hh:mm;@");
        record_time_shaded = solid(add(), kDayFill);
        xlsx().format_set_num_format(record_time_shaded, "hh:mm;@");
        day_fill = solid(add(), kDayFill);
        plan_fill = solid(add(), kPlanFill);
    }

    lxw_format *header, *task_cell, *task_wrap, *task_date, *status[3];
    lxw_format *record_day, *record_day_shaded, *record_time, *record_time_shaded, *day_fill, *plan_fill;

private:
    lxw_format* add() {
        lxw_format* f = xlsx().workbook_add_format(wb_);
        if (!f) throw ExportError("表格库内存不足");
        return f;
    }
    lxw_format* bordered() {
        lxw_format* f = add();
        xlsx().format_set_border(f, LXW_BORDER_THIN);
        xlsx().format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        return f;
    }
    lxw_workbook* wb_;
};

lxw_datetime to_lxw(const LocalTime& t) { return lxw_datetime{t.year, t.month, t.day, t.hour, t.minute, t.second}; }

class SheetWriter {
public:
    explicit SheetWriter(lxw_worksheet* ws) : ws_(ws) {}

    void cell(lxw_row_t row, lxw_col_t col, const Cell& c, lxw_format* f) {
        switch (c.kind) {
            case Cell::Kind::empty:
                if (f) check(xlsx().worksheet_write_blank(ws_, row, col, f));
                break;
            case Cell::Kind::text:
                text(row, col, c.text(), f);
                break;
            case Cell::Kind::number:
                check(xlsx().worksheet_write_number(ws_, row, col, c.number, f));
                break;
            case Cell::Kind::boolean:
                check(xlsx().worksheet_write_boolean(ws_, row, col, c.flag, f));
                break;
        }
    }
    void text(lxw_row_t row, lxw_col_t col, std::string_view s, lxw_format* f) {
        // Terminated, as the library takes texts; a cut text is not.
        check(xlsx().worksheet_write_string(ws_, row, col, stored_text(s, scratch_).c_str(), f));
    }
    void number(lxw_row_t row, lxw_col_t col, double v, lxw_format* f) {
        check(xlsx().worksheet_write_number(ws_, row, col, v, f));
    }
    void time(lxw_row_t row, lxw_col_t col, const std::optional<LocalTime>& t, lxw_format* f) {
        if (!t) {
            check(xlsx().worksheet_write_blank(ws_, row, col, f));
            return;
        }
        lxw_datetime dt = to_lxw(*t);
        check(xlsx().worksheet_write_datetime(ws_, row, col, &dt, f));
    }
    void width(lxw_col_t col, double w) { check(xlsx().worksheet_set_column(ws_, col, col, w, nullptr)); }

    lxw_worksheet* ws() const { return ws_; }

private:
    lxw_worksheet* ws_;
    std::string scratch_;
};

lxw_worksheet* add_sheet(lxw_workbook* wb, const char* name) {
    lxw_worksheet* ws = xlsx().workbook_add_worksheet(wb, name);
    if (!ws) throw ExportError("表格库无法添加工作表");
    return ws;
}

void write_task_sheet(lxw_workbook* wb, const Formats& fmt, const ReportInput& in, const Options& options) {
    SheetWriter w(add_sheet(wb, "Tasks"));
    w.width(1, 30);
    w.width(8, 60);
    for (size_t c = 0; c < kTaskColumns; ++c) w.text(0, lxw_col_t(c), kTaskHeaders[c], fmt.header);

    const TaskFilter filter = task_filter(options, in.show_hide, in.filter);
    lxw_row_t r = 1;
    auto write = [&](const core::Value& task) {
        if (!task.is_sequence()) throw ExportError("任务列表中有一项不是任务");
        if (!passes(task, filter)) return;
        const TaskRow row = task_row(task);
        w.cell(r, 0, row.category, fmt.task_cell);
        w.cell(r, 1, row.name, fmt.task_wrap);
        w.cell(r, 2, row.sponser, fmt.task_cell);
        w.number(r, 3, double(row.importance), fmt.task_cell);
        w.cell(r, 4, row.status, fmt.status[static_cast<int>(row.risk)]);
        w.number(r, 5, double(row.urgency), fmt.task_cell);
        w.time(r, 6, row.plan_start, fmt.task_date);
        w.number(r, 7, double(row.progress), fmt.task_cell);
        w.cell(r, 8, row.note, fmt.task_wrap);
        w.time(r, 9, row.plan_end, fmt.task_date);
        w.time(r, 10, row.actual_end, fmt.task_date);
        w.time(r, 11, row.updated, fmt.task_date);
        if (row.created)
            w.time(r, 12, row.created, fmt.task_date);
        else
            check(xlsx().worksheet_write_blank(w.ws(), r, 12, fmt.task_cell));
        if (row.tall) check(xlsx().worksheet_set_row(w.ws(), r, kTallRowHeight, nullptr));
        if (r == LXW_ROW_MAX - 1) throw ExportError("任务太多，一张工作表放不下");
        ++r;
    };
    const core::List& tasks = in.tasks.items();
    if (in.ticked) {
        for (size_t pos : *in.ticked)
            if (pos < tasks.size()) write(tasks[pos]);
    } else {
        for (const core::Value& task : tasks) write(task);
    }
    // The library cannot write a whole-column range; all rows of A to M filter the same columns.
    check(xlsx().worksheet_autofilter(w.ws(), 0, 0, LXW_ROW_MAX - 1, lxw_col_t(kTaskColumns - 1)));
    xlsx().worksheet_set_tab_color(w.ws(), kTaskTab);
}

void write_record_sheet(lxw_workbook* wb, const Formats& fmt, const ReportInput& in, const Options& options) {
    // Rows first: a record the sheet cannot hold ends the export before anything is added.
    const std::vector<RecordRow> rows = record_rows(in.tomatos, in.tasks, options.export_date());
    SheetWriter w(add_sheet(wb, "Time Records"));
    xlsx().worksheet_set_tab_color(w.ws(), kRecordTab);
    for (size_t c = 0; c < kRecordColumns; ++c) w.text(0, lxw_col_t(c), kRecordHeaders[c], fmt.header);
    w.width(1, 10);
    w.width(2, 10);
    w.width(4, 55);
    w.width(5, 55);
    lxw_comment_options comment{};
    char no_author[] = "";
    comment.author = no_author;
    std::string comment_text;
    stored_text(kMinutesComment, comment_text);
    check(xlsx().worksheet_write_comment_opt(w.ws(), 0, 3, comment_text.c_str(), &comment));

    lxw_row_t r = 1;
    for (const RecordRow& row : rows) {
        const bool shaded = row.day_fill;
        w.time(r, 0, row.date, shaded ? fmt.record_day_shaded : fmt.record_day);
        w.time(r, 1, row.start, shaded ? fmt.record_time_shaded : fmt.record_time);
        w.time(r, 2, row.end, shaded ? fmt.record_time_shaded : fmt.record_time);
        w.number(r, 3, row.minutes, row.plan_fill ? fmt.plan_fill : shaded ? fmt.day_fill : nullptr);
        if (row.has_items) {
            w.cell(r, 4, row.items, shaded ? fmt.day_fill : nullptr);
            w.cell(r, 6, row.category, nullptr);
        } else if (shaded) {
            check(xlsx().worksheet_write_blank(w.ws(), r, 4, fmt.day_fill));
        }
        w.cell(r, 5, row.note, nullptr);
        ++r;
    }
    xlsx().worksheet_activate(w.ws());
}

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { xlsx().lxw_workbook_free(wb); }
};

}  // namespace

std::string build_workbook(const ReportInput& in) {
    if (!in.tasks.is_sequence()) throw ExportError("任务列表无效");
    const Options options(in.options);
    PrivateFolder folder;
    const fs::path file = folder.path() / "report.xlsx";
    std::string tmpdir = folder.path().string();
    lxw_workbook_options opt{};
    opt.tmpdir = tmpdir.data();
    std::unique_ptr<lxw_workbook, WorkbookFree> wb(xlsx().workbook_new_opt(file.c_str(), &opt));
    if (!wb) throw ExportError("表格库无法创建工作簿");

    const Formats fmt(wb.get());
    const bool tasks_sheet = options.include_tasks();
    const bool record_sheet = options.include_focus_time();
    if (tasks_sheet) write_task_sheet(wb.get(), fmt, in, options);
    if (record_sheet) write_record_sheet(wb.get(), fmt, in, options);
    if (!tasks_sheet && !record_sheet) add_sheet(wb.get(), nullptr);

    check(xlsx().workbook_close(wb.release()));  // frees the workbook whatever it returns
    std::optional<std::string> bytes = core::read_file(file);
    if (!bytes) throw ExportError("表格库没有写出工作簿");
    return std::move(*bytes);
}

void write_report(const fs::path& path, const ReportInput& in) {
    const std::string bytes = build_workbook(in);
    core::write_file_atomic(path, bytes);
}

}  // namespace report
