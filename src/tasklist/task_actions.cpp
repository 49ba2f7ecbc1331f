/*
 * Works on a task record slot by slot: menu_items reads the status, pin and archive slots to
 * choose entries, and the other calls write such slots in place or fill a new record. Pin and
 * archive state are texts in their slots, so each toggle tests the present text and writes its
 * opposite. resume_on_hold and toggle_archive finish through stamp, while toggle_pin leaves the
 * change time alone.
 */
#include "tasklist/task_actions.h"

#include "core/constants.h"

namespace tasklist {

namespace {

// The type test comes first, so a slot holding something other than text simply fails to match.
bool text_is(const core::Value& v, std::string_view s) { return v.is_str() && v.as_str() == s; }

}  // namespace

// A status that matches no branch yields the folder entry alone, or an empty list. A to-do task
// during a running period keeps its pin entry but loses both start entries.
std::vector<MenuItem> menu_items(const core::Value& task, bool period_running, bool folder_exists) {
    std::vector<MenuItem> items;
    const core::Value& status = core::slot(task, core::C_TASK_STATUS);
    if (text_is(status, core::C_STATUS_TODO)) {
        if (!period_running) {
            items.push_back({MenuCommand::start_tomato, "专注该任务，开始一个番茄" + core::C_SYMBOL_TOMATO});
            items.push_back({MenuCommand::start_timing, "专注该任务，开始正向计时" + core::C_SYMBOL_CLOCK});
        }
        const bool pinned = !core::is_empty_text(core::slot(task, core::C_MUST_TODAY));
        items.push_back({MenuCommand::must_today, pinned ? "☆取消该任务置顶" : "★设置该任务置顶"});
    } else if (text_is(status, core::C_STATUS_ON_HOLD)) {
        items.push_back({MenuCommand::set_as_todo, "◀转为待处理"});
    } else if (text_is(status, core::C_STATUS_DONE) || text_is(status, core::C_STATUS_CANCELLED)) {
        const bool archived = text_is(core::slot(task, core::C_SHOW_HIDE), "hide");
        items.push_back({MenuCommand::archive, archived ? "◀重审该任务" : "✪归档该任务"});
    }
    if (folder_exists) items.push_back({MenuCommand::folder, "📁打开资料库"});
    return items;
}

std::string local_folder(const core::Value& settings, const core::Value& task) {
    if (!settings.is_dict()) return {};
    const core::Value* folders = settings.as_dict().find("local_folders");
    const core::Value& uuid = core::slot(task, core::C_UUID);
    if (!folders || !folders->is_dict() || !uuid.is_str()) return {};
    const core::Value* path = folders->as_dict().find(uuid.as_str());
    return path && path->is_str() ? path->as_str() : std::string();
}

// The stored day is not compared with today: a pin from an earlier day is removed, not renewed.
void toggle_pin(core::Value& task, const std::string& today) {
    const bool pinned = !core::is_empty_text(core::slot(task, core::C_MUST_TODAY));
    core::set_slot(task, core::C_MUST_TODAY, pinned ? core::empty_text() : core::Value(today));
}

// False means nothing was written, not even the stamp.
bool resume_on_hold(core::Value& task, int64_t now) {
    if (!text_is(core::slot(task, core::C_TASK_STATUS), core::C_STATUS_ON_HOLD)) return false;
    core::set_slot(task, core::C_TASK_STATUS, core::Value(core::C_STATUS_TODO));
    stamp(task, now);
    return true;
}

void toggle_archive(core::Value& task, int64_t now) {
    const bool archived = text_is(core::slot(task, core::C_SHOW_HIDE), "hide");
    core::set_slot(task, core::C_SHOW_HIDE, archived ? core::empty_text() : core::Value("hide"));
    stamp(task, now);
}

void stamp(core::Value& task, int64_t now) { core::set_slot(task, core::C_UPDATED_TIME, core::Value(now)); }

core::Value new_task_record(const std::string& filter, const std::string& uuid, int64_t updated, int64_t created) {
    // Sized by the highest index used here: 19 slots means C_CREATE_TIME is 18. Slots not assigned
    // below stay the empty text.
    core::List slots(core::C_CREATE_TIME + 1, core::empty_text());
    slots[core::C_TASK_NAME] = core::Value("新任务");
    slots[core::C_TASK_STATUS] = core::Value(core::C_STATUS_TODO);
    slots[core::C_IMPORTANCE] = core::Value("7");
    slots[core::C_URGENCY] = core::Value("2");
    slots[core::C_CATEGORY] = filter == core::C_FILTER_ALL ? core::empty_text() : core::Value(filter);
    slots[core::C_UUID] = core::Value(uuid);
    slots[core::C_UPDATED_TIME] = core::Value(updated);
    slots[core::C_CREATE_TIME] = core::Value(created);
    return core::Value::list(std::move(slots));
}

}  // namespace tasklist
