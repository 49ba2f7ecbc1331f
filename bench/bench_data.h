// Synthetic data of a long-time user: many tasks with long action logs, many focus records.
#pragma once

#include "core/value.h"

namespace bench {

core::Value make_tasks(int count, size_t note_bytes);
core::Value make_records(int count);

}  // namespace bench
