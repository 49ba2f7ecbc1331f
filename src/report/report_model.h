// The report's content without a window or a workbook: the export options map, which tasks and
// focus records go in, and what each cell of their rows holds. The workbook writer
// (report_writer.h) turns these rows into cells and styles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace report {

// The report cannot be built from the data as it stands; what() says why, in Chinese, for the
// message box. Nothing has been written when it is thrown.
struct ExportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxCellChars = 32767;  // code points a text cell holds
inline constexpr size_t kRecordRows = 200;      // newest focus records on the record sheet
inline constexpr size_t kTallRowLineFeeds = 8;  // a note with this many line feeds gets a tall row
inline constexpr double kTallRowHeight = 120;   // points

// ---- Texts

// The first kMaxCellChars code points of a UTF-8 text (a cut never splits a character).
std::string_view cut_text(std::string_view utf8);
// True when the text holds a control character that a cell refuses: U+0000 to U+0008, U+000B,
// U+000C, U+000E to U+001F (tab, line feed and carriage return are allowed).
bool has_refused_char(std::string_view utf8);
// The cut text with every refused control character removed.
std::string preprocess_value(std::string_view utf8);
// The text as the library is to be given it, in out, which it returns. A reader takes "_xHHHH_"
// (four hexadecimal digits) for the character U+HHHH, so the underscore that opens such a run
// goes in as "_x005F_"; the library writes a control character as such a run itself, so a run
// closed by one is opened too. The library refuses more than kMaxCellChars code points as given,
// escapes included: a text whose escapes take it past them loses its last characters.
const std::string& stored_text(std::string_view text, std::string& out);

// ---- The export options map

// {"include_tasks", "include_focus_time", "include_archived_tasks", "export_date"}, in this
// order; export_date is the chosen day's local midnight in whole seconds, or none.
core::Value export_options(bool include_tasks, bool include_focus_time, bool include_archived_tasks,
                           std::optional<int64_t> export_date);
// Whole seconds since the epoch of local midnight starting that calendar day; nullopt when the
// fields name no day.
std::optional<int64_t> local_midnight_of(int year, int month, int day);

// The options as the writer reads them. A key that is needed and missing (or of a wrong kind)
// throws ExportError when it is read, not before.
class Options {
public:
    explicit Options(const core::Value& map);
    bool include_tasks() const;       // true when absent
    bool include_focus_time() const;  // true when absent
    bool include_archived_tasks() const;
    std::optional<double> export_date() const;

private:
    const core::Value& need(std::string_view key) const;
    core::Value map_;  // shares the map's node
};

// ---- Cells

// A local date and time with its fraction of a second, as the workbook stores it.
struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
    double second = 0;
};
// The machine's local time of epoch seconds; nullopt when the calendar cannot hold it (outside
// the years 1 to 9999, or not finite).
std::optional<LocalTime> local_time(double epoch);
// The local calendar day only (time 00:00:00).
LocalTime day_of(const LocalTime& t);

// A cell's value as a stored value reads: a text, a number, a boolean or nothing. A text views
// the stored value (which outlives the row) or holds a text made for the cell.
struct Cell {
    enum class Kind { empty, text, number, boolean } kind = Kind::empty;
    double number = 0;
    bool flag = false;

    std::string_view text() const { return owns_ ? std::string_view(owned_) : borrowed_; }
    void set_text(std::string_view stored) {
        kind = Kind::text;
        borrowed_ = stored;
        owns_ = false;
    }
    void set_own_text(std::string made) {
        kind = Kind::text;
        owned_ = std::move(made);
        owns_ = true;
    }

private:
    std::string_view borrowed_;
    std::string owned_;
    bool owns_ = false;
};

// ---- The task sheet

inline constexpr size_t kTaskColumns = 13;
extern const std::array<std::string_view, kTaskColumns> kTaskHeaders;

struct TaskFilter {
    bool include_archived = false;
    std::string show_hide;                // "hide_archived" or "show_archived"
    std::optional<std::string> category;  // none when the filter shows every category
    std::optional<double> export_date;
};
// The filter of one export: the filter box's text (C_FILTER_ALL for every category).
TaskFilter task_filter(const Options& options, std::string show_hide, const std::string& filter_text);
// Whether a candidate task gets a row.
bool passes(const core::Value& task, const TaskFilter& filter);

enum class RiskFill { green, yellow, red };
RiskFill risk_fill(int64_t risk);  // 9 up red, 5 to 8 yellow, below 5 green

struct TaskRow {
    Cell category, name, sponser, status, note;  // A, B, C, E, I
    int64_t importance = 0, urgency = 0, progress = 0;  // D, F, H
    std::optional<LocalTime> plan_start, plan_end, actual_end;  // G, J, K (empty but formatted)
    LocalTime updated;                                          // L
    std::optional<LocalTime> created;                           // M, written only when present
    RiskFill risk = RiskFill::green;
    bool tall = false;  // the raw note has kTallRowLineFeeds line feeds or more
};
// The row views the task's texts: keep the task while the row is used. Throws ExportError for
// data the sheet cannot hold (see report_model.cpp).
TaskRow task_row(const core::Value& task);

// ---- The record sheet

inline constexpr size_t kRecordColumns = 7;
extern const std::array<std::string_view, kRecordColumns> kRecordHeaders;
inline constexpr std::string_view kMinutesComment = "标红代表专注时长达到初定时长";

struct RecordRow {
    LocalTime date, start, end;  // A (the day alone), B, C
    double minutes = 0;          // D
    bool day_fill = false;       // A to E shaded: an even count of days so far
    bool plan_fill = false;      // D red: the focus reached its planned length
    bool has_items = false;      // E and G are written only then
    Cell items, note, category;  // E, F, G
};
// The newest kRecordRows records, newest first, less those that started before the start date.
// The rows view the records' and tasks' texts. Throws ExportError for data the sheet cannot hold.
std::vector<RecordRow> record_rows(const core::Value& tomatos, const core::Value& tasks,
                                   std::optional<double> export_date);

}  // namespace report
