// The task editor's rules without its window: how the fields agree with each other, how a task
// fills the editor and how the editor's fields go back into the task.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <wx/datetime.h>

#include "core/value.h"

namespace tasklist {

// ---- Quadrant: a view of importance and urgency; a level of 5 already counts as high.
inline constexpr int kQuadrantThreshold = 5;

// Position in C_URGENT_IMPORTANT_LIST.
int quadrant_of(int64_t importance, int64_t urgency);

struct Levels {
    int importance = 0;
    int urgency = 0;
    bool operator==(const Levels&) const = default;
};
// The levels a chosen quadrant stands for; nullopt for a text that names no quadrant.
std::optional<Levels> levels_of_quadrant(std::string_view quadrant);

// ---- Milestones in the action log: "【】" open, "【✔】" done; nothing else counts.
struct Milestones {
    int open = 0;
    int done = 0;
    bool operator==(const Milestones&) const = default;
};
Milestones count_milestones(std::string_view note);

// The automatic-progress box and the progress after counting the note's milestones.
struct AutoProgress {
    bool enabled = false;
    bool ticked = false;
    std::optional<int> progress;  // nullopt: the progress stays as it is
    bool operator==(const AutoProgress&) const = default;
};
AutoProgress auto_progress(std::string_view note, bool ticked);

// ---- The completion / resume row, which only "已完成" and "暂搁置" show.
enum class DateRow { hidden, completion, resume };
DateRow date_row_of(std::string_view status);
std::string date_row_label(DateRow row);  // empty for hidden

// A stored moment (C_ACTUAL_END, C_PENDING_TO, plan dates) as wxDateTime reads it; nullopt for
// no value, the empty text, a non-text or a text that is not an ISO 8601 combined date-time.
std::optional<wxDateTime> parse_moment(const core::Value& stored);

// The date of one picker and the time of day of another as one "YYYY-MM-DDTHH:MM:SS" text.
std::string compose_moment(const wxDateTime& date, const wxDateTime& time);

// A plan date as stored: the day at 00:00:00, or the empty text without a date.
std::string plan_date_text(const wxDateTime& date);

// After the save button with a composed moment: the status decides which carried text it
// replaces ("已完成" the completion, "暂搁置" the resume); other statuses leave both alone.
void store_moment(std::string_view status, const std::string& composed, core::Value& actual_end,
                  core::Value& pending_to);

// The focus goes to the action log only for a task named by the user.
bool focus_note_first(std::string_view task_name);

// The question before closing without saving; nullopt when neither the name nor the log was
// edited, so the editor closes at once.
std::optional<std::string> close_question(bool name_modified, bool note_modified);

// ---- The task folder (settings["local_folders"], task C_UUID -> path).
std::string folder_of(const core::Value& settings, std::string_view uuid);
void set_folder(core::Value& settings, std::string_view uuid, const std::string& path);

// ---- The editor's size: 0.94 of the window width by 0.618 * 0.94 of it, each truncated.
struct EditorSize {
    int width = 0;
    int height = 0;
    bool operator==(const EditorSize&) const = default;
};
EditorSize editor_size(double window_width);

// ---- The task in the editor and back.
// What the opener puts into the controls.
struct EditorLoad {
    std::string name, sponsor, status;
    std::string importance, urgency;  // the stored texts, handed to the spins as they are
    int risk = 0;                     // position in C_RISK_LEVEL_LIST
    int progress = 0;
    bool auto_progress = false;
    std::string note, category;
    core::Value actual_end, pending_to;  // carried unparsed
    std::optional<wxDateTime> plan_start, plan_end;
    bool pinned = false;
};
EditorLoad load_task(const core::Value& task);

// What the controls hold after a save.
struct EditorFields {
    std::string name, sponsor, status;
    int importance = 0, urgency = 0;
    std::string risk;  // the risk box's text
    bool auto_progress = false;
    int progress = 0;
    std::string note, category;
    wxDateTime plan_start, plan_end;  // invalid: no date
    core::Value actual_end, pending_to;
    bool pinned = false;
};
// Writes every field into the live task, then the change stamp; `today` is str_today().
void write_back(core::Value& task, const EditorFields& fields, const std::string& today, int64_t stamp);
// A removal keeps every other field as it was.
void mark_removed(core::Value& task, int64_t stamp);

// Stored risk (0, 5, 10) from the risk box's text.
std::string risk_text(std::string_view risk_name);

}  // namespace tasklist
