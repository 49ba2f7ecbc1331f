// Task rows for the sync tests: a name, an identity and an update stamp, every other slot the
// empty text. A shorter row (slots) stands for one from an older installation.
#pragma once

#include <string>

#include "core/constants.h"
#include "core/value.h"

inline core::Value row(const std::string& name, const std::string& uuid, core::Value stamp,
                       size_t slots = core::C_TASK_SLOTS) {
    core::Value t = core::Value::list();
    for (size_t i = 0; i < slots; ++i) t.push_back(core::Value(""));
    t.items()[core::C_TASK_NAME] = core::Value(name);
    t.items()[core::C_UUID] = core::Value(uuid);
    if (slots > core::C_UPDATED_TIME) t.items()[core::C_UPDATED_TIME] = std::move(stamp);
    return t;
}
