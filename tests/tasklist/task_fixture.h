// Task rows for the task-list tests: a full 20-slot row with the fields a case names.
#pragma once

#include <string>

#include "core/constants.h"
#include "core/value.h"

// Defaults make an ordinary, unpinned to-do with no start date. Cases name fields by designated
// initializers, which must follow the declaration order, so moving a field here breaks cases that
// name several.
struct TaskFields {
    std::string name = "任务";
    core::Value status = "待处理";
    core::Value importance = "7";
    core::Value urgency = "2";
    core::Value progress = "";
    core::Value note = "";
    core::Value show_hide = "";
    core::Value plan_start = "";
    core::Value plan_end = "";
    core::Value risk = "0";
    core::Value pin = "";
    core::Value category = "";
    std::string uuid = "";
    core::Value updated = 1700000000;
    core::Value pending_to = "";
};

inline core::Value make_row(const TaskFields& f) {
    using namespace core;
    Value t = Value::list();
    // Each slot is filled first, so the row has C_TASK_SLOTS entries even where no field of
    // TaskFields covers a slot.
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
    set_slot(t, C_MUST_TODAY, f.pin);
    set_slot(t, C_CATEGORY, f.category);
    // Without a uuid the name stands in: {.name = "b"} gets the uuid "b". Two rows of the same
    // name then share an identity unless the case gives uuids.
    set_slot(t, C_UUID, Value(f.uuid.empty() ? f.name : f.uuid));
    set_slot(t, C_UPDATED_TIME, f.updated);
    set_slot(t, C_PENDING_TO, f.pending_to);
    return t;
}

inline std::string name_of(const core::Value& t) { return core::slot(t, core::C_TASK_NAME).as_str(); }
