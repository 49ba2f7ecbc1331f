// Tasks and focus records for the report tests, the date serial values a workbook should hold,
// and a report written from them and read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/value.h"
#include "report/report_model.h"
#include "report/report_writer.h"
#include "xlsx_reader.h"

struct ReportTask {
    std::string name = "任务";
    core::Value status = "待处理";
    core::Value importance = "7";
    core::Value urgency = "2";
    core::Value progress = "0";
    core::Value note = "";
    core::Value show_hide = "";
    core::Value plan_start = "";
    core::Value plan_end = "";
    core::Value risk = "0";
    core::Value category = "";
    std::string uuid = "";
    core::Value updated = int64_t(1700000000);
    core::Value actual_end = "";
    core::Value sponser = "";
    core::Value created = int64_t(1690000000);
};

inline core::Value task_of(const ReportTask& f) {
    using namespace core;
    Value t = Value::list();
    for (size_t i = 0; i < C_TASK_SLOTS; ++i) t.push_back(empty_text());
    set_slot(t, C_TASK_NAME, Value(f.name));
    set_slot(t, C_TASK_STATUS, f.status);
    set_slot(t, C_IMPORTANCE, f.importance);
    set_slot(t, C_URGENCY, f.urgency);
    set_slot(t, C_PROGRESS, f.progress);
    set_slot(t, C_ACTION_NOTE, f.note);
    set_slot(t, C_SHOW_HIDE, f.show_hide);
    set_slot(t, C_PLAN_START, f.plan_start);
    set_slot(t, C_PLAN_END, f.plan_end);
    set_slot(t, C_RISK, f.risk);
    set_slot(t, C_CATEGORY, f.category);
    set_slot(t, C_UUID, Value(f.uuid.empty() ? "uuid-" + f.name : f.uuid));
    set_slot(t, C_UPDATED_TIME, f.updated);
    set_slot(t, C_ACTUAL_END, f.actual_end);
    set_slot(t, C_SPONSER, f.sponser);
    set_slot(t, C_CREATE_TIME, f.created);
    return t;
}

// One focus record: items are (text, task identity or none).
inline core::Value record_of(double start, double end, double plan = 1500,
                             std::vector<std::pair<std::string, core::Value>> items = {},
                             core::Value note = int64_t(0)) {
    core::Value list = core::Value::list();
    for (auto& [text, id] : items) list.push_back(core::Value::list({core::Value(text), id}));
    return core::Value::list({start, end, plan, list, plan, note, start});
}

// The 1900 date system's serial value of a wall-clock reading.
inline double serial(int y, int m, int d, int hh = 0, int mm = 0, double ss = 0) {
    auto days = [](int64_t yy, int64_t mo, int64_t dd) {
        yy -= mo <= 2;
        const int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
        const int64_t yoe = yy - era * 400;
        const int64_t doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
        return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    };
    return double(days(y, m, d) - days(1899, 12, 30)) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

inline core::Value tasks_of(const std::vector<ReportTask>& fields) {
    core::Value out = core::Value::list();
    for (const ReportTask& f : fields) out.push_back(task_of(f));
    return out;
}

// Everything a report reads, with the options of the dialog's defaults after ticking both sheets.
struct ReportCase {
    core::Value tasks = core::Value::list();
    core::Value tomatos = core::Value::list();
    core::Value options = report::export_options(true, true, false, std::nullopt);
    std::optional<std::vector<size_t>> ticked;
    std::string show_hide = "hide_archived";
    std::string filter = std::string(core::C_FILTER_ALL);

    report::ReportInput input() const { return {tasks, tomatos, options, ticked, show_hide, filter}; }
    Xlsx write() const { return Xlsx(report::build_workbook(input())); }
};

// The text or number a cell shows, for compact expectations.
inline std::string shown(const XlsxSheet& s, const std::string& ref) {
    const XlsxCell* c = s.find(ref);
    return c && c->has_value ? c->value : std::string();
}

// Column A of rows 2 … last, the order the rows came out in.
inline std::vector<std::string> column(const XlsxSheet& s, char col) {
    std::vector<std::string> out;
    for (int r = 2; r <= s.last_row; ++r) out.push_back(shown(s, std::string(1, col) + std::to_string(r)));
    return out;
}
