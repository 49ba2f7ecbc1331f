// The focus record store: `tomatos` loaded from record.json (or converted from the older
// record.txt), written back after each change, and today's records for the time bar and summary.
// The main window's TomatosLoad/TomatosWrite/GetTodayFocusedTomatos are thin wrappers.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <string_view>

#include "core/value.h"

namespace core {

// A fresh idle record [None, None, None, [], 0, 0, 0] with its own item list.
Value new_idle_record();

// Parses a record.json text (NaN and Infinity read as Python writes them) and normalises it the way
// loading does: elements with fewer than two values or a null start are dropped, the rest become
// 7-slot records (missing slots the int 0, values past the seventh dropped, NaN and infinities
// null), and an identity of 0 becomes the start. Elements that give no record (not an array, or a
// start that is NaN or infinite) are left out and counted in *skipped. Throws json::ParseError
// when the text is not JSON or its value is not an array.
Value records_from_json_text(std::string_view text, size_t* skipped = nullptr);

// Converts the lines of the older record.txt into records [s, e, e-s, [], e-s+1, 0, 0]; lines
// that do not give two local date-times add nothing.
Value records_from_legacy_text(std::string_view text);

// Loads the records in dir: record.json when it exists, else record.txt converted (and written to
// record.json at once), else an empty list. An unreadable record.json is moved aside, the user is
// told once through tell_user, and "[]" takes its place; one with skipped elements is moved aside
// too, and the records it gave take its place. now names the moved file.
// FinishRecords(ReadRecords(…)).
Value TomatosLoad(const std::filesystem::path& dir, const std::function<void(const std::string&)>& tell_user,
                  std::time_t now);

// The part of TomatosLoad that only reads, for a worker: nothing is written and nobody is told.
struct RecordsRead {
    enum class State {
        Absent,      // neither record.json nor a readable record.txt
        Loaded,      // record.json parsed; records holds what it gave
        Unreadable,  // record.json cannot be read, is no JSON array, or gave not one record
        Converted,   // no record.json: records holds record.txt converted, to be written
    };
    State state = State::Absent;
    Value records = Value::list();  // normalised, but for Converted: as the file will hold them
    size_t skipped = 0;             // elements of record.json that gave no record
};
RecordsRead ReadRecords(const std::filesystem::path& dir);
// The writes and messages of TomatosLoad for what ReadRecords found, in its order; returns
// tomatos. Waits for the start-up backup before writing.
Value FinishRecords(const std::filesystem::path& dir, RecordsRead read,
                    const std::function<void(const std::string&)>& tell_user, std::time_t now);

// Writes the whole list to dir/record.json atomically; throws SaveError (the old file stays).
// Waits for the start-up backup first.
void TomatosWrite(const std::filesystem::path& dir, const Value& tomatos);
// record.json in dir, and its content for tomatos in pieces (for a write on another thread).
std::filesystem::path TomatosFile(const std::filesystem::path& dir);
std::vector<std::string> TomatosText(const Value& tomatos);

// The stored records (the same values) that started after the local midnight of now and have a
// duration other than 0, plus a snapshot of curr_tomato while a period runs.
Value GetTodayFocusedTomatos(const Value& tomatos, const Value& curr_tomato, double now);
// Its two halves: the positions of today's stored records, and the running period's snapshot
// (appended to today while a period with a start and a non-zero duration runs).
std::vector<size_t> today_positions(const Value& tomatos, double midnight);
void append_running_snapshot(Value& today, const Value& curr_tomato, double now);

}  // namespace core
