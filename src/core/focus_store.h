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

// Parses a record.json text and normalises it the way loading does: elements with fewer than two
// values or a null start are dropped, the rest become 7-slot records (missing slots the int 0,
// values past the seventh dropped), and an identity of 0 becomes the start. Throws
// json::ParseError when the text is not JSON, or its value is not an array of arrays.
Value records_from_json_text(std::string_view text);

// Converts the lines of the older record.txt into records [s, e, e-s, [], e-s+1, 0, 0]; lines
// that do not give two local date-times add nothing.
Value records_from_legacy_text(std::string_view text);

// Loads the records in dir: record.json when it exists, else record.txt converted (and written to
// record.json at once), else an empty list. An unreadable record.json is moved aside, the user is
// told once through tell_user, and "[]" takes its place. now names the moved file.
Value TomatosLoad(const std::filesystem::path& dir, const std::function<void(const std::string&)>& tell_user,
                  std::time_t now);

// Writes the whole list to dir/record.json atomically; throws SaveError (the old file stays).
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
