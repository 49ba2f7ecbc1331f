/*
 * Finds one stored focus record by its identity and reads or changes it in place. A save goes
 * through find_for_save, which tries the running record before the recent stored ones, and then
 * writes into the node it found, so the caller's lists show the change without being handed a new
 * record. Deleting searches the full list instead, and a repeat only reads. Nothing here writes to
 * disk or keeps state between calls; the caller must store the lists afterwards.
 */
#include "records/record_edit.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"
#include "core/helpers.h"
#include "records/focus_rows.h"
#include "records/record_values.h"

namespace records {

namespace {

using core::Value;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
// character: "5分钟" is 7 bytes but 3 code points.
size_t code_points(std::string_view utf8) {
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The item's task identity: its second element, none when it has none.
const Value& item_task(const Value& item) {
    // Static, because the function returns a reference and a local none would be gone by the time
    // the caller reads it.
    static const Value none;
    return item.size() >= 2 ? item[1] : none;
}

// The first focus item itself (a list with at least its text), or null.
const Value* first_of(const Value& items) {
    if (!items.is_sequence() || items.size() == 0) return nullptr;
    const Value& item = items[0];
    if (!item.is_sequence() || item.size() == 0) return nullptr;
    return &item;
}

const Value* first_item_value(const Value& t) { return first_of(core::slot(t, core::C_T_TASK_UUID)); }

bool has_identity(const Value& record, const Value& id) {
    return record.is_sequence() && same_id(core::slot(record, core::C_T_ID), id);
}

}  // namespace

bool is_record_list_title(std::string_view title) { return title.starts_with(kRecordDialogTitle); }

std::string duration_label(double start, double end) {
    constexpr double limit = 1e15;
    const double minutes = (end - start) / 60.0;
    // NaN is tested first because clamp lets it through, and the clamp comes before the cast
    // because a double outside the int64_t range has no defined conversion. An end 90 s before the
    // start gives -1.5 and is cut to -1.
    const int64_t whole = std::isnan(minutes) ? 0 : static_cast<int64_t>(std::trunc(std::clamp(minutes, -limit, limit)));
    std::string hours = core::to_hours(whole);
    const size_t n = code_points(hours);
    // The test keeps the unsigned 4 - n from wrapping for longer texts. With 3 code points one
    // blank goes in front.
    if (n < 4) hours.insert(0, 4 - n, ' ');
    return "专注时长:" + hours;
}

std::string resting_label(std::string_view shown) { return "休息时间\n\n" + std::string(shown); }

std::optional<double> shown_moment(const Value& v) {
    const std::optional<double> x = number(v);
    // 0001-01-01 and 9999-12-31 give or take a day for any zone.
    constexpr double first = -62135596800.0 + 86400, last = 253402300799.0 - 86400;
    // NaN compares false with both bounds, so without isfinite it would pass as a valid moment.
    if (!x || !std::isfinite(*x) || *x < first || *x > last) return std::nullopt;
    return x;
}

std::optional<FirstItem> first_item(const Value& items) {
    const Value* item = first_of(items);
    if (!item) return std::nullopt;
    const Value& text = (*item)[0];
    return FirstItem{text.is_str() ? text.as_str() : std::string(), !item_task(*item).is_none()};
}

std::string take_note(Value& t) {
    const Value& note = core::slot(t, core::C_T_NOTE);
    if (note.is_int()) {
        core::set_slot(t, core::C_T_NOTE, core::empty_text());
        return {};
    }
    return note.is_str() ? note.as_str() : std::string();
}

const Value* find_for_save(const Value& tomatos, const Value& curr_tomato, const Value& id) {
    // The idle record's identity 0 names no record.
    if (curr_tomato.is_sequence() && !core::equals_false(core::slot(curr_tomato, core::C_T_ID)) &&
        has_identity(curr_tomato, id))
        return &curr_tomato;
    if (!tomatos.is_sequence()) return nullptr;
    const core::List& all = tomatos.items();
    // Starts at the index recent_from gives, so an older record with this identity is not found
    // even though delete_record would reach it.
    for (size_t i = recent_from(all); i < all.size(); ++i)
        if (has_identity(all[i], id)) return &all[i];
    return nullptr;
}

SaveOutcome save_record(const Value& tomatos, const Value& curr_tomato, const Value& id, const SaveFields& f,
                        SaveFrom from) {
    const Value* found = find_for_save(tomatos, curr_tomato, id);
    if (!found) return {SaveResult::not_found, Value()};
    Value record = *found;  // the same node: changes reach the stored record
    const Value& stored_end = core::slot(record, core::C_T_END);
    if (from == SaveFrom::button) {
        if (stored_end.is_none()) {
            core::set_slot(record, core::C_T_START, Value(f.start));
        } else {
            const std::optional<double> kept = number(stored_end);
            // The form's end counts if it was filled from the record, or if the stored end is no
            // number. Otherwise the stored one wins: a record shown while running that has since
            // ended at 5000 keeps 5000, whatever the hidden pickers say.
            const double end = f.end_shown || !kept ? f.end : *kept;
            // Stands before the first set_slot, so a refused save leaves even the note unchanged.
            // An end equal to the start is accepted and gives a duration of 0.
            if (end < f.start) return {SaveResult::end_before_start, record};
            core::set_slot(record, core::C_T_START, Value(f.start));
            core::set_slot(record, core::C_T_END, Value(end));
            core::set_slot(record, core::C_T_DURATION, Value(end - f.start));
        }
    }
    core::set_slot(record, core::C_T_NOTE, Value(f.note));
    if (first_item_value(record)) {
        // Like record above, item shares its node with the stored one, so assigning item[0]
        // changes the record. An item bound to a task keeps its text whatever the box holds.
        Value item = core::slot(record, core::C_T_TASK_UUID)[0];
        if (item_task(item).is_none()) item[0] = Value(f.item_text);
    }
    return {SaveResult::saved, record};
}

bool delete_record(Value& tomatos, const Value& id) {
    if (!tomatos.is_sequence()) return false;
    core::List& all = tomatos.items();
    // Stops at the first match, so a later record with the same identity stays in the list.
    const auto it = std::find_if(all.begin(), all.end(), [&](const Value& r) { return has_identity(r, id); });
    if (it == all.end()) return false;
    all.erase(it);
    return true;
}

std::optional<RepeatTarget> repeat_target(const Value& t, const Value& tasks) {
    const Value* item = first_item_value(t);
    if (!item) return std::nullopt;
    const Value& text = (*item)[0];
    // The text is filled in even when a task is found below, so it is still there when the named
    // task is no longer in tasks.
    RepeatTarget target{Value(), text.is_str() ? text.as_str() : std::string()};
    const Value& uuid = item_task(*item);
    if (!uuid.is_none() && tasks.is_sequence()) {
        for (const Value& task : tasks.items()) {
            if (task.is_sequence() && core::slot(task, core::C_UUID) == uuid) {
                target.task = task;
                break;
            }
        }
    }
    return target;
}

std::vector<Value> listed_records(const Value& tomatos) {
    std::vector<Value> out = recent_records(tomatos, Value());  // without the running one
    std::reverse(out.begin(), out.end());
    return out;
}

// 560 is the sum of the five fixed columns: an outer width of 800 leaves 240 for the last one, and
// 500 leaves 0.
std::array<int, 6> list_dialog_widths(int outer_width) { return {120, 60, 60, 120, 200, std::max(0, outer_width - 560)}; }

}  // namespace records
