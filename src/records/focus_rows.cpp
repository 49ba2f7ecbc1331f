/*
 * Picks the records a focus list shows and turns them into cell texts, colours and identities.
 * recent_records and find_recent cover the same range, the newest stored records plus a current
 * one with a non-zero identity, so an identity taken from a row can be traced back to its record.
 * focus_rows carries the previous date and the dates seen from row to row, so its output depends
 * on the order given.
 */
#include "records/focus_rows.h"

#include <algorithm>
#include <optional>
#include <set>

#include "core/constants.h"
#include "core/helpers.h"
#include "records/record_values.h"

namespace records {

namespace {

std::string items_text(const core::Value& items, bool keep_line_feeds) {
    std::string out;
    if (!items.is_sequence()) return out;
    bool first = true;
    for (const core::Value& item : items.items()) {
        if (!first) out += ',';
        first = false;
        // The comma is already written when an item is passed over, so "a", an item without a text
        // and "b" give "a,,b".
        if (!item.is_sequence() || item.size() == 0 || !item[0].is_str()) continue;
        for (char c : item[0].as_str())
            if (c != '\n' || keep_line_feeds) out += c;
    }
    return out;
}

std::string note_text(const core::Value& note) {
    if (!note.is_str()) return {};  // the int 0 stands for no note
    std::string out = note.as_str();
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

}  // namespace

std::array<int, 6> focus_list_widths(int outer_width) {
    // An outer width of 1001 leaves 631, giving 315 for each text column; 300 leaves -70, which is
    // raised to 0.
    const int wide = static_cast<int>(std::max<int64_t>(0, core::floor_div(int64_t(outer_width) - 370, 2)));
    return {120, 60, 60, 120, wide, wide};
}

std::vector<core::Value> recent_records(const core::Value& tomatos, const core::Value& curr_tomato) {
    std::vector<core::Value> out;
    if (tomatos.is_sequence()) {
        const core::List& all = tomatos.items();
        out.assign(all.begin() + static_cast<std::ptrdiff_t>(recent_from(all)), all.end());
    }
    // Python's "!= 0": 0.0 and False count as 0 too.
    if (curr_tomato.is_sequence() && !core::equals_false(core::slot(curr_tomato, core::C_T_ID)))
        out.push_back(curr_tomato);
    return out;
}

// The result points into the caller's own data, so it holds only until that data changes.
const core::Value* find_recent(const core::Value& tomatos, const core::Value& curr_tomato, const core::Value& id) {
    if (tomatos.is_sequence()) {
        const core::List& all = tomatos.items();
        for (size_t i = recent_from(all); i < all.size(); ++i)
            if (all[i].is_sequence() && same_id(core::slot(all[i], core::C_T_ID), id)) return &all[i];
    }
    if (curr_tomato.is_sequence()) {
        const core::Value& own = core::slot(curr_tomato, core::C_T_ID);
        // The zero test keeps an id of 0 from matching a curr_tomato that recent_records leaves
        // out.
        if (!core::equals_false(own) && same_id(own, id)) return &curr_tomato;
    }
    return nullptr;
}

std::vector<FocusRow> focus_rows(const std::vector<core::Value>& newest_first, double now, RowStyle style) {
    const std::string today = local_date(now);
    std::vector<FocusRow> rows;
    rows.reserve(newest_first.size());
    std::optional<std::string> previous_date;
    std::set<std::string> seen_dates;
    for (const core::Value& rec : newest_first) {
        FocusRow row;
        const std::optional<double> start = number(core::slot(rec, core::C_T_START));
        const std::string date = start ? local_date(*start) : std::string();
        seen_dates.insert(date);
        if (date != previous_date) {
            row.cells[0] = date;
            previous_date = date;
        }
        if (start) row.cells[1] = local_text(*start, "%H:%M");
        const std::optional<double> end = number(core::slot(rec, core::C_T_END));
        if (end) {
            row.cells[2] = local_text(*end, "%H:%M");
            // Without a start the end is subtracted from itself, so the length is worked out from
            // 0 seconds.
            row.cells[3] = core::to_hours(whole_minutes(*end - start.value_or(*end)));
        }
        row.cells[4] = items_text(core::slot(rec, core::C_T_TASK_UUID), style.keep_item_line_feeds);
        // Shades alternate with the count of distinct dates so far: when the newest records are
        // from today, the next older date is the second and gets #E0E0E0, the one after it the
        // third and gets #C0C0C0.
        row.colour = date == today ? core::C_PINK : seen_dates.size() % 2 == 0 ? "#E0E0E0" : "#C0C0C0";
        row.cells[5] = note_text(core::slot(rec, core::C_T_NOTE));
        row.id = core::slot(rec, core::C_T_ID);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace records
