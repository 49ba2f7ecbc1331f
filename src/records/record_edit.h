// The rules of the focus record dialog and the record list dialog, window-free: what the form
// shows of a record, and how a save, a delete and a repeat find and change the main window's
// records. Timers keep running while the dialogs are open, so a record is always looked up again
// by its C_T_ID at the moment of the action, never kept by position.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace records {

// Title of the record list dialog (and the focus record dialog's default): the focus record
// dialog knows the list dialog as its parent by it.
inline constexpr std::string_view kRecordDialogTitle = "专注时间记录";
bool is_record_list_title(std::string_view title);

// "专注时长:" and to_hours of the minutes from start to end (a division cut toward zero), the
// hours text padded on the left with blanks to four characters: "专注时长: 5分钟".
std::string duration_label(double start, double end);
// The working view's label in the break: the word above the focused duration shown before.
std::string resting_label(std::string_view shown);
inline constexpr std::string_view kFocusingLabel = "正在专注中";

// A stored moment that a date picker can show: a number within the years 1 to 9999 (a foreign
// record.json may hold anything). Nothing otherwise.
std::optional<double> shown_moment(const core::Value& v);

// The first of a record's focus items: its text (empty when the stored text is not a text) and
// whether it names a task (its second element is not none). Nothing when there is no item or
// the first is not a list.
struct FirstItem {
    std::string text;
    bool bound = false;
};
std::optional<FirstItem> first_item(const core::Value& items);

// What showing a record does to it: a note that is an int (the 0 that stands for no note; a bool
// is not an int here) becomes the empty text in the record itself. Returns the text the note box
// shows; a note of another wrong kind shows empty and stays as it is.
std::string take_note(core::Value& t);

// ---- Save
enum class SaveFrom {
    button,        // "保存记录" in the dialog
    period_close,  // the timer's close saves the working dialog (OnOK(0)): note and item only
};
struct SaveFields {
    double start = 0, end = 0;  // the pickers, whole epoch seconds
    bool end_shown = false;     // the end pickers were filled from the record's own end
    std::string note;
    std::string item_text;  // the item box, taken for a free-text first item only
};
enum class SaveResult { saved, not_found, end_before_start };
struct SaveOutcome {
    SaveResult result = SaveResult::not_found;
    core::Value record;  // the record found (and changed when saved)
};

// The record a save changes: curr_tomato when its identity equals id, else the first record
// with that identity among the last 200 of tomatos, oldest first. Null when there is none.
const core::Value* find_for_save(const core::Value& tomatos, const core::Value& curr_tomato, const core::Value& id);

// Changes the record found in place by its state now: from the close only the note; a running
// record (no end) its start and note; a finished one its start, end, duration (end - start, a
// float) and note. A record that had no end when the dialog showed it and has finished since
// keeps its stored end (the hidden end pickers hold nothing of it). A finished record whose end
// would come before its start is left alone. A free-text first item takes item_text.
SaveOutcome save_record(const core::Value& tomatos, const core::Value& curr_tomato, const core::Value& id,
                        const SaveFields& fields, SaveFrom from);

// Removes the first record of the whole of tomatos whose identity equals id. False when none
// does (the running record is never an element of tomatos).
bool delete_record(core::Value& tomatos, const core::Value& id);

// ---- Repeat
// What a repeat starts on: the task named by the first item's identity, found in tasks
// whatever its status, or else the item's stored text. Nothing when the record has no item.
struct RepeatTarget {
    core::Value task;  // a task row, or none for free text
    std::string text;
};
std::optional<RepeatTarget> repeat_target(const core::Value& t, const core::Value& tasks);

// ---- Record list dialog
// The last 200 stored records, the newest first; the running record is never among them.
std::vector<core::Value> listed_records(const core::Value& tomatos);
// Column widths for the dialog's outer width: 120, 60, 60, 120, 200 and what is left of it after
// 560 (never below 0; the list control would take a negative width for "fit the text").
std::array<int, 6> list_dialog_widths(int outer_width);

}  // namespace records
