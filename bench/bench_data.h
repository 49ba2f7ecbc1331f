// Synthetic data of a long-time user: many tasks with long action logs, many focus records.
#pragma once

#include <ctime>

#include "core/value.h"

namespace bench {

// count tasks, every one listed in the normal view under "<-全部->" (to do, on hold, done and
// cancelled; none deleted or archived), plan times around `today`, action logs of about
// note_bytes with milestones.
core::Value make_tasks(int count, size_t note_bytes, std::time_t today = std::time(nullptr));

// count focus records, one every `spacing` seconds, the newest ending shortly before `end`: a
// history that ends today. With tasks, two in three records name one of them.
core::Value make_records(int count, double spacing = 1800, std::time_t end = std::time(nullptr),
                         const core::Value* tasks = nullptr);

}  // namespace bench
