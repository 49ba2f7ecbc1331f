/*
 * Rules that turn a stored task into editor values and editor values back into a task, with no
 * window or other state of their own. load_task reads the slots leniently, so odd or missing
 * values become plain defaults, and write_back stores the edited fields in the same slots. In
 * between, small functions keep fields in step: importance and urgency with a quadrant, note
 * markers with progress, status with the date it needs. Settings and tasks are changed in place
 * through the references passed in.
 */
#include "tasklist/task_editor_rules.h"

#include <algorithm>

#include "core/constants.h"
#include "core/helpers.h"

namespace tasklist {

namespace {

constexpr std::string_view kMidnight = "T00:00:00";

// Each search resumes after the previous match, so matches never overlap. The part must not be
// empty: an empty one is found again at the same place and the loop would not end.
size_t count_of(std::string_view text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Rows from a file or the service may hold anything in a number slot; only an int or a digit
// text is a number, the rest reads as 0.
int64_t number_of(const core::Value& v) {
    if (v.is_int()) return v.as_int_clamped();
    if (v.is_str()) return core::to_int(v);
    return 0;
}

// Levels may be stored as integers or as texts; both come out as text, integers of any size in
// full. Other types give the empty text.
std::string text_of(const core::Value& v) {
    if (v.is_str()) return v.as_str();
    if (v.is_int()) return v.to_big().to_decimal();
    return std::string();
}

std::string utf8(const wxString& s) {
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

}  // namespace

// The threshold itself counts as high: (5, 4) gives 1 and (4, 5) gives 2.
int quadrant_of(int64_t importance, int64_t urgency) {
    const bool important = importance >= kQuadrantThreshold;
    const bool urgent = urgency >= kQuadrantThreshold;
    if (important) return urgent ? 0 : 1;
    return urgent ? 2 : 3;
}

std::optional<Levels> levels_of_quadrant(std::string_view quadrant) {
    // Runs parallel to C_URGENT_IMPORTANT_LIST and in the numbering of quadrant_of, so {7, 2} at
    // index 1 maps back to 1. Reordering or lengthening that list means changing this table too.
    static constexpr Levels levels[] = {{7, 7}, {7, 2}, {2, 7}, {2, 2}};
    for (size_t i = 0; i < core::C_URGENT_IMPORTANT_LIST.size(); ++i)
        if (core::C_URGENT_IMPORTANT_LIST[i] == quadrant) return levels[i];
    return std::nullopt;
}

Milestones count_milestones(std::string_view note) {
    // Neither marker can overlap itself or the other, so counting each apart is exact.
    return {static_cast<int>(count_of(note, core::C_SYMBOL_OPEN_ITEM)),
            static_cast<int>(count_of(note, core::C_SYMBOL_DONE_ITEM))};
}

AutoProgress auto_progress(std::string_view note, bool ticked) {
    const Milestones m = count_milestones(note);
    const int total = m.open + m.done;
    // Without milestones the box is reported as unticked even if it came in ticked, and this
    // return also keeps the division below from a zero total.
    if (total == 0) return {false, false, std::nullopt};
    AutoProgress out{true, ticked, std::nullopt};
    // Widened before the multiplication so that a large count cannot overflow; the division
    // truncates, so 1 done of 3 gives 33.
    if (ticked) out.progress = static_cast<int>(static_cast<int64_t>(m.done) * 100 / total);
    return out;
}

DateRow date_row_of(std::string_view status) {
    if (status == core::C_STATUS_DONE) return DateRow::completion;
    if (status == core::C_STATUS_ON_HOLD) return DateRow::resume;
    return DateRow::hidden;
}

std::string date_row_label(DateRow row) {
    switch (row) {
        case DateRow::completion: return "实际完成时间";
        case DateRow::resume: return "暂时搁置到";
        case DateRow::hidden: break;
    }
    return std::string();
}

std::optional<wxDateTime> parse_moment(const core::Value& stored) {
    if (!stored.is_str() || stored.as_str().empty()) return std::nullopt;
    wxDateTime t;
    if (!t.ParseISOCombined(wxString::FromUTF8(stored.as_str()), 'T')) return std::nullopt;
    return t;
}

std::string compose_moment(const wxDateTime& date, const wxDateTime& time) {
    // The first ten characters are the day and the rest starts at the 'T', so 2024-03-05 from one
    // and T14:30:00 from the other join without a separator. Both arguments must be valid dates.
    return utf8(date.FormatISOCombined('T').Left(10)) + utf8(time.FormatISOCombined('T').Mid(10));
}

std::string plan_date_text(const wxDateTime& date) {
    if (!date.IsValid()) return std::string();
    // A date picker may hand back a time of day as well; a plan date is the day only.
    return utf8(date.FormatISODate()) + std::string(kMidnight);
}

void store_moment(std::string_view status, const std::string& composed, core::Value& actual_end,
                  core::Value& pending_to) {
    switch (date_row_of(status)) {
        case DateRow::completion: actual_end = core::Value(composed); break;
        case DateRow::resume: pending_to = core::Value(composed); break;
        case DateRow::hidden: break;
    }
}

bool focus_note_first(std::string_view task_name) { return task_name != "新任务" && !task_name.empty(); }

std::optional<std::string> close_question(bool name_modified, bool note_modified) {
    std::string part;
    if (name_modified) part = "任务名称";
    if (note_modified) part = "行动注解、日志";
    if (part.empty()) return std::nullopt;
    return part + "已经修改，您确定不保存退出吗？";
}

// A missing or wrongly typed level on the way to the path gives the empty text, the same answer as
// for a task without a folder.
std::string folder_of(const core::Value& settings, std::string_view uuid) {
    if (!settings.is_dict()) return std::string();
    const core::Value* folders = settings.as_dict().find("local_folders");
    if (!folders || !folders->is_dict()) return std::string();
    const core::Value* path = folders->as_dict().find(uuid);
    return path && path->is_str() ? path->as_str() : std::string();
}

// Settings must already be a dict here, unlike in folder_of. A "local_folders" entry of another
// type is replaced by an empty dict.
void set_folder(core::Value& settings, std::string_view uuid, const std::string& path) {
    core::Dict& all = settings.as_dict();
    core::Value* folders = all.find("local_folders");
    if (!folders || !folders->is_dict()) {
        all.set("local_folders", core::Value::dict());
        // Looked up again because the earlier pointer was null or referred to the value just
        // replaced.
        folders = all.find("local_folders");
    }
    folders->as_dict().set(uuid, core::Value(path));
}

// Both sides derive from the width alone: 1010 gives 949 by 586.
EditorSize editor_size(double window_width) {
    const double width = window_width * 0.94;
    const double height = window_width * 0.618 * 0.94;
    return {static_cast<int>(width), static_cast<int>(height)};
}

EditorLoad load_task(const core::Value& task) {
    using core::slot;
    EditorLoad out;
    out.name = text_of(slot(task, core::C_TASK_NAME));
    out.sponsor = text_of(slot(task, core::C_SPONSER));
    out.status = text_of(slot(task, core::C_TASK_STATUS));
    out.importance = text_of(slot(task, core::C_IMPORTANCE));
    out.urgency = text_of(slot(task, core::C_URGENCY));
    const int64_t risk = number_of(slot(task, core::C_RISK));
    // Stored values between the steps round up to the next position: 3 reads as 1 and 7 as 2,
    // which risk_text turns into 10 on saving.
    out.risk = risk <= 0 ? 0 : risk <= 5 ? 1 : 2;
    // Clamped while still 64 bits wide, so narrowing to int cannot change the value; 250 becomes
    // 100.
    out.progress = static_cast<int>(std::clamp<int64_t>(number_of(slot(task, core::C_PROGRESS)), 0, 100));
    out.auto_progress = core::equals_true(slot(task, core::C_AUTO_PROGRESS));
    out.note = text_of(slot(task, core::C_ACTION_NOTE));
    out.category = text_of(slot(task, core::C_CATEGORY));
    out.actual_end = slot(task, core::C_ACTUAL_END);
    out.pending_to = slot(task, core::C_PENDING_TO);
    out.plan_start = parse_moment(slot(task, core::C_PLAN_START));
    out.plan_end = parse_moment(slot(task, core::C_PLAN_END));
    // Whatever day the slot holds counts as pinned; it is not compared with today.
    out.pinned = !core::is_empty_text(slot(task, core::C_MUST_TODAY));
    return out;
}

// A text matching neither upper level falls back to "0".
std::string risk_text(std::string_view risk_name) {
    if (risk_name == core::C_RISK_LEVEL_LIST[2]) return "10";
    if (risk_name == core::C_RISK_LEVEL_LIST[1]) return "5";
    return "0";
}

void write_back(core::Value& task, const EditorFields& f, const std::string& today, int64_t stamp) {
    using core::set_slot;
    using core::Value;
    std::string name = f.name;
    // Line breaks are dropped, not replaced by spaces, so the words on either side join up.
    std::erase(name, '\n');
    set_slot(task, core::C_TASK_NAME, Value(std::move(name)));
    set_slot(task, core::C_SPONSER, Value(f.sponsor));
    set_slot(task, core::C_TASK_STATUS, Value(f.status));
    set_slot(task, core::C_IMPORTANCE, Value(std::to_string(f.importance)));
    set_slot(task, core::C_URGENCY, Value(std::to_string(f.urgency)));
    set_slot(task, core::C_RISK, Value(risk_text(f.risk)));
    set_slot(task, core::C_AUTO_PROGRESS, Value(f.auto_progress));
    set_slot(task, core::C_PROGRESS, Value(std::to_string(f.progress)));
    set_slot(task, core::C_ACTION_NOTE, Value(f.note));
    set_slot(task, core::C_CATEGORY, Value(f.category));
    set_slot(task, core::C_PLAN_START, Value(plan_date_text(f.plan_start)));
    set_slot(task, core::C_PLAN_END, Value(plan_date_text(f.plan_end)));
    // Both moments go back as carried, so a value that parse_moment cannot read survives a save. A
    // newly chosen moment has to be put into the fields through store_moment beforehand.
    set_slot(task, core::C_ACTUAL_END, f.actual_end);
    set_slot(task, core::C_PENDING_TO, f.pending_to);
    // Saving a task that is still pinned replaces its earlier pin date with today.
    set_slot(task, core::C_MUST_TODAY, f.pinned ? Value(today) : core::empty_text());
    set_slot(task, core::C_UPDATED_TIME, Value(stamp));
}

// The task stays in its list with the deleted status, and the new stamp records when that
// happened.
void mark_removed(core::Value& task, int64_t stamp) {
    core::set_slot(task, core::C_TASK_STATUS, core::Value(core::C_STATUS_DELETED));
    core::set_slot(task, core::C_UPDATED_TIME, core::Value(stamp));
}

}  // namespace tasklist
